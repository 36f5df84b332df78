// The mission's chase camera: it trails the player craft from behind and above with a springy lag,
// leans into the turns the player's input asks for, and circles the wreck once the craft is dying.
#pragma once

#include "platform/d3dx/d3dx8math.h"

// The camera values the mission keeps between frames.
struct ChaseCameraState
{
    D3DXVECTOR3& Eye;
    D3DXVECTOR3& LookAt;
    D3DXVECTOR3& Up;
    D3DXVECTOR3& LookDirection;
    float& Yaw;  // yaw offset from straight behind the craft, radians
    float& Roll; // lean of the up vector about the look direction, radians
};

namespace chase
{
constexpr float kFollowDistance = 160.0f;
constexpr float kEyeHeight = 40.0f;
constexpr float kHermiteStep = 0.15f;
constexpr float kLookAhead = 48.0f;
constexpr float kLookAtCatchUp = 0.25f;
constexpr float kLeastLookDistance = 125.0f;
constexpr float kYawDecay = 0.99f;
constexpr float kRollDecay = 0.96f;
constexpr float kYawStep = 0.05f;
constexpr float kYawLimit = 0.3926991f; // pi / 8
constexpr float kRollStep = 0.025f;
constexpr float kRollLimit = 0.31415927f; // pi / 10
constexpr float kOrbitRadius = 300.0f;
constexpr float kOrbitHeight = 125.0f;
constexpr float kOrbitStep = 0.02617994f; // pi / 120
} // namespace chase

// One frame of the camera behind a craft at position heading along forward: following it while it
// is alive, orbiting it otherwise.
void MoveChaseCamera(ChaseCameraState camera, const D3DXVECTOR3& position, const D3DXVECTOR3& forward,
                     bool alive);

// The lean a held turn key gives the camera: left turns raise yaw and roll, right turns lower them,
// each kept within its limit.
void LeanChaseCamera(float& yaw, float& roll, bool left);
