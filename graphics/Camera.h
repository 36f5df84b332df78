// The camera: view and billboard matrices from an eye point, a look-at point and an up vector,
// the perspective projection, and pointers to the stored values for everything that reads them.
#pragma once

#include "graphics/CameraState.h"
#include "platform/com/com.h"

// Stores the camera, derives its view direction, view matrix and camera-facing billboard matrix,
// and sets the view transform on the device.
void SetupViewMatrix(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up);

// Builds the projection for the screen's aspect and sets it on the device.
HRESULT SetupProjectionMatrix();

const D3DXMATRIX* GetViewMatrix();
const D3DXVECTOR3* GetCameraPosition();
const D3DXVECTOR3* GetCameraUp();
const D3DXVECTOR3* GetViewDirection();
const D3DXMATRIX* GetProjectionMatrix();
const D3DXMATRIX* GetBillboardMatrix();
