// One projectile in flight: a beam bolt, a Jyin cannon bolt or a homing missile. It flies at its
// speed until it has covered its range and then fades; a missile speeds up and turns toward its
// target until it passes it. It is seen only through the trail segments it leaves each frame.
#pragma once

#include "world/Weapon.h"

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8math.h"

#include <cstdint>

class CEntity;
class CTrailList;

using ShotState = std::int32_t;
constexpr ShotState kShotFlying = 0;
constexpr ShotState kShotFading = 1;
constexpr ShotState kShotDead = 2;

// The points of a shot's trail cross-section: the centre, then one width along +a2, -a2, +a1, -a1.
constexpr int kCrossSectionPoints = 5;

class CShot
{
public:
    CShot();
    ~CShot();
    CShot(const CShot&) = delete;
    CShot& operator=(const CShot&) = delete;

    void SetType(WeaponType type);
    void SetOrientation(const D3DXQUATERNION& orientation);
    void SetPosition(const D3DXVECTOR3& position);
    void SetVelocity(const D3DXVECTOR3& velocity);
    void Update();
    void CreateNewTrailSegment(CTrailList& trails);
    // Drops the firer and target when they are this craft (before the craft is deleted).
    void ForgetCraft(const CEntity* craft);
    // The mean of the two colours, opaque: the colour of the shot's muzzle flash and of its light.
    D3DCOLORVALUE MeanColor() const;

    WeaponType Type = kWeaponBeam;
    int Damage = 0;
    D3DXQUATERNION Orientation{0.0f, 0.0f, 0.0f, 1.0f};
    float Range = 0.0f;
    float Speed = 0.0f;
    float Travelled = 0.0f;
    CEntity* Firer = nullptr; // observed, not owned
    int Alpha = 255;
    float Width = 5.0f;        // half-width of the trail ribbon
    CEntity* Target = nullptr; // observed, not owned; kept only by homing shots
    float LastBearing = 0.0f;
    D3DXVECTOR3 CrossSection[kCrossSectionPoints];
    int FirstSegment = 1;
    D3DCOLORVALUE Color1{}; // the ribbon's edges
    D3DCOLORVALUE Color2{}; // its centre line
    D3DXVECTOR3 Position;
    D3DXVECTOR3 Velocity;
    D3DXVECTOR3 Direction;
    ShotState State = kShotFlying;

private:
    // The cross-section at the current position and direction.
    void ComputeCrossSection(D3DXVECTOR3 (&points)[kCrossSectionPoints]) const;
};
