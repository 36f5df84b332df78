/*
 * Moves a shot one frame at a time and decides when it steers, fades and dies. Update settles whom
 * the shot still refers to, turns it, advances its state and then moves it, leaving in Velocity
 * the step just flown, from which the collision code rebuilds the flown segment. Direction is
 * derived from Orientation, so both change together through SetOrientation.
 */
#include "world/Shot.h"

#include "shell/core/Trace.h"
#include "world/Entity.h"
#include "world/SpeedLimit.h"

#include <algorithm>

CShot::CShot()
{
    TraceMessage("Entering CShot Default Constructor!", "CShot", 1);
    TraceMessage("Leaving CShot Default Constructor!", "CShot", 0);
}

CShot::~CShot()
{
    Firer = nullptr;
}

void CShot::SetType(WeaponType type)
{
    // The width scales both the trail's cross-section and the range of the shot's light, so it has
    // to be set before the first Update stores a cross-section.
    Type = type;
    const bool cannon = type == kWeaponJyinLight || type == kWeaponJyinMedium || type == kWeaponJyinHeavy;
    Width = cannon ? 1.0f : 2.0f;
}

D3DCOLORVALUE CShot::MeanColor() const
{
    return {(Color1.r + Color2.r) * 0.5f, (Color1.g + Color2.g) * 0.5f, (Color1.b + Color2.b) * 0.5f, 1.0f};
}

void CShot::SetOrientation(const D3DXQUATERNION& orientation)
{
    Orientation = orientation;
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &Orientation);
    const D3DXVECTOR3 ahead(0.0f, 0.0f, -1.0f);
    D3DXVec3TransformCoord(&Direction, &ahead, &rotation);
    D3DXVec3Normalize(&Direction, &Direction);
}

void CShot::SetPosition(const D3DXVECTOR3& position)
{
    Position = position;
}

void CShot::SetVelocity(const D3DXVECTOR3& velocity)
{
    Velocity = LimitLength(velocity);
}

void CShot::ForgetCraft(const CEntity* craft)
{
    if (Firer == craft)
        Firer = nullptr;
    if (Target == craft)
        Target = nullptr;
}

void CShot::ComputeCrossSection(D3DXVECTOR3 (&points)[kCrossSectionPoints]) const
{
    // a1 is horizontal and a2 is perpendicular to it and to the heading. For Direction (0, 0, -1)
    // they are (1, 0, 0) and (0, -1, 0), so points 1 and 2 lie one Width below and above the
    // centre.
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 a1;
    D3DXVec3Cross(&a1, &Direction, &up);
    D3DXVec3Normalize(&a1, &a1);
    D3DXVECTOR3 a2;
    D3DXVec3Cross(&a2, &Direction, &a1);
    D3DXVec3Normalize(&a2, &a2);
    points[0] = Position;
    points[1] = Position + a2 * Width;
    points[2] = Position - a2 * Width;
    points[3] = Position + a1 * Width;
    points[4] = Position - a1 * Width;
}

void CShot::Update()
{
    TraceMessage("Entering CShot::Update!", "CShot::Update", 1);
    // Once the firer is dropped, a later hit credits no one.
    if (Firer != nullptr && Firer->LifeState != kAlive)
        Firer = nullptr;
    // The fraction of the range flown before this move.
    const float flown = Travelled / Range;
    if (Target != nullptr && (Target->LifeState != kAlive || Type != kWeaponHomingLock))
        Target = nullptr;

    if (Target != nullptr)
    {
        D3DXVECTOR3 toTarget = Target->Position - Position;
        D3DXVec3Normalize(&toTarget, &toTarget);
        const float bearing = D3DXVec3Dot(&toTarget, &Direction);
        // The bearing is the cosine of the angle to the target. Its change from positive to
        // negative means the missile has flown past, so the chase ends.
        if (bearing < 0.0f && LastBearing > 0.0f)
        {
            Target = nullptr;
            State = kShotFading;
        }
        else
        {
            LastBearing = bearing;
            const D3DXQUATERNION arc = AimRotation(Direction, toTarget);
            if (Type == kWeaponHomingLock)
            {
                // The share of the turn made in one frame grows with the range flown: 0.2 at
                // launch, 0.7 at half range, at most 0.9.
                const float t = std::min(flown + 0.2f, 0.9f);
                D3DXQUATERNION turned;
                D3DXQuaternionMultiply(&turned, &Orientation, &arc);
                D3DXQUATERNION blended;
                D3DXQuaternionSlerp(&blended, &Orientation, &turned, t);
                SetOrientation(blended);
            }
        }
    }

    if (State == kShotFlying && flown > 1.0f)
        State = kShotFading;
    // A fading shot still flies on. From 255, Alpha reaches -5 after 13 updates, and the 14th
    // marks the shot dead without moving it.
    if (State == kShotFading)
    {
        if (Alpha <= 0)
        {
            State = kShotDead;
            TraceMessage("Just Died - Leaving CShot::Update!", "CShot::Update", 0);
            return;
        }
        Alpha -= 20;
    }

    float speed = Speed;
    // A missile starts at 40% of Speed and gains the rest over its range: with Speed 10 and half
    // the range flown, 4 + 6 * 0.5 = 7.
    if (Type == kWeaponHomingLock)
        speed = 0.4f * Speed + (Speed - 0.4f * Speed) * flown;
    // Taken before the first move, so that the first trail segment begins at the launch point.
    if (Travelled == 0.0f)
        ComputeCrossSection(CrossSection);
    Velocity = Direction * speed;
    Position += Velocity;
    Travelled += speed;
    TraceMessage("Leaving CShot::Update!", "CShot::Update", 0);
}
