/*
 * Turns an eye, a look-at point and an up vector into the matrices in CameraState and hands the
 * view and projection to the device. The getters return pointers to that shared state, so a held
 * pointer shows the next camera as soon as it is set.
 */
#include "graphics/Camera.h"

#include "graphics/D3DState.h"

namespace
{
constexpr float FieldOfView = 0.7853982f; // pi/4, vertical
constexpr float NearPlane = 1.0f;
constexpr float FarPlane = 1000000.0f;
} // namespace

void SetupViewMatrix(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up)
{
    CameraState::Eye = eye;
    CameraState::LookAt = at;
    CameraState::Up = up;

    D3DXVECTOR3 direction = at - eye;
    D3DXVec3Normalize(&CameraState::ViewDirection, &direction);

    D3DXMatrixLookAtLH(&CameraState::ViewMatrix, &eye, &at, &up);
    // The matrices are stored even without a device; only the transform call is skipped.
    if (D3DState::Device)
        D3DState::Device->SetTransform(D3DTS_VIEW, &CameraState::ViewMatrix);

    // The billboard rotation always keeps world y up, whatever roll the camera has.
    const D3DXVECTOR3 worldUp(0.0f, 1.0f, 0.0f);
    D3DXMATRIX upright;
    D3DXMatrixLookAtLH(&upright, &eye, &at, &worldUp);
    // Transposing inverts the rotation part, turning camera axes back into world axes.
    D3DXMatrixTranspose(&CameraState::BillboardMatrix, &upright);
}

HRESULT SetupProjectionMatrix()
{
    // Both sizes become float before dividing: 640 by 480 gives 1.333, where integer division
    // would give 1.
    const float aspect =
        static_cast<float>(D3DState::ScreenWidth) / static_cast<float>(D3DState::ScreenHeight);
    D3DXMatrixPerspectiveFovLH(&CameraState::ProjectionMatrix, FieldOfView, aspect, NearPlane, FarPlane);
    if (!D3DState::Device)
        return E_FAIL;
    return D3DState::Device->SetTransform(D3DTS_PROJECTION, &CameraState::ProjectionMatrix);
}

const D3DXMATRIX* GetViewMatrix()
{
    return &CameraState::ViewMatrix;
}
const D3DXVECTOR3* GetCameraPosition()
{
    return &CameraState::Eye;
}
const D3DXVECTOR3* GetCameraUp()
{
    return &CameraState::Up;
}
const D3DXVECTOR3* GetViewDirection()
{
    return &CameraState::ViewDirection;
}
const D3DXMATRIX* GetProjectionMatrix()
{
    return &CameraState::ProjectionMatrix;
}
const D3DXMATRIX* GetBillboardMatrix()
{
    return &CameraState::BillboardMatrix;
}
