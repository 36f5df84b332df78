// The one camera of the program: eye, look-at point and up vector as last set, and the matrices
// derived from them.
#pragma once

#include "platform/d3dx/d3dx8math.h"

namespace CameraState
{
inline D3DXVECTOR3 Eye = {0.0f, 0.0f, 0.0f};
inline D3DXVECTOR3 LookAt = {0.0f, 0.0f, 0.0f};
inline D3DXVECTOR3 Up = {0.0f, 0.0f, 0.0f};
inline D3DXVECTOR3 ViewDirection = {0.0f, 0.0f, 0.0f};
inline D3DXMATRIX ViewMatrix = {};
inline D3DXMATRIX BillboardMatrix = {};
inline D3DXMATRIX ProjectionMatrix = {};
} // namespace CameraState
