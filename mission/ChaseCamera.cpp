#include "mission/ChaseCamera.h"

#include <algorithm>

namespace
{
// v turned about the vertical axis by angle, then normalised.
D3DXVECTOR3 TurnedAboutVertical(const D3DXVECTOR3& v, float angle)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, angle);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &v, &turn);
    D3DXVec3Normalize(&turned, &turned);
    return turned;
}

void FollowCraft(ChaseCameraState& camera, const D3DXVECTOR3& position, const D3DXVECTOR3& forward)
{
    using namespace chase;
    camera.Yaw *= kYawDecay;
    const D3DXVECTOR3 behind = TurnedAboutVertical(-forward, camera.Yaw);
    D3DXVECTOR3 follow = position + behind * kFollowDistance;
    follow.y = kEyeHeight;

    // The eye swings along a curve that leaves in the current look direction and arrives along the
    // craft's heading, a little of the way each frame.
    const D3DXVECTOR3 eye = camera.Eye;
    const D3DXVECTOR3 lookDirection = camera.LookDirection;
    D3DXVec3Hermite(&camera.Eye, &eye, &lookDirection, &follow, &forward, kHermiteStep);

    const D3DXVECTOR3 ahead = position + forward * kLookAhead;
    camera.LookAt += (ahead - camera.LookAt) * kLookAtCatchUp;

    // Seen from the eye's foot point, the look-at must stay some way off so the view never tips
    // straight down onto the craft.
    D3DXVECTOR3 gap(camera.LookAt.x - camera.Eye.x, camera.LookAt.y, camera.LookAt.z - camera.Eye.z);
    if (D3DXVec3Length(&gap) < kLeastLookDistance)
    {
        D3DXVec3Normalize(&gap, &gap);
        camera.LookAt = camera.Eye + gap * kLeastLookDistance;
        camera.LookAt.y = 0.0f;
    }
}

void OrbitWreck(ChaseCameraState& camera, const D3DXVECTOR3& position)
{
    using namespace chase;
    camera.Yaw += kOrbitStep;
    const D3DXVECTOR3 around = TurnedAboutVertical(D3DXVECTOR3(0.0f, 0.0f, -1.0f), camera.Yaw);
    camera.Eye = position + around * kOrbitRadius;
    camera.Eye.y = kOrbitHeight;
    camera.LookAt = position;
}
} // namespace

void MoveChaseCamera(ChaseCameraState camera, const D3DXVECTOR3& position, const D3DXVECTOR3& forward,
                     bool alive)
{
    if (alive)
        FollowCraft(camera, position, forward);
    else
        OrbitWreck(camera, position);

    const D3DXVECTOR3 sight = camera.LookAt - camera.Eye;
    D3DXVec3Normalize(&camera.LookDirection, &sight);
    camera.Roll *= chase::kRollDecay;
    D3DXMATRIX lean;
    D3DXMatrixRotationAxis(&lean, &camera.LookDirection, camera.Roll);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVec3TransformCoord(&camera.Up, &up, &lean);
    D3DXVec3Normalize(&camera.Up, &camera.Up);
}

void LeanChaseCamera(float& yaw, float& roll, bool left)
{
    using namespace chase;
    if (left)
    {
        yaw = std::min(yaw + kYawStep, kYawLimit);
        roll = std::min(roll + kRollStep, kRollLimit);
    }
    else
    {
        yaw = std::max(yaw - kYawStep, -kYawLimit);
        roll = std::max(roll - kRollStep, -kRollLimit);
    }
}
