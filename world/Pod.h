// Beam pods: small drifting turrets the player's special weapon launches, which hunt the nearest
// enemy craft on their own and fire beams at it until their ammunition is spent; and CSpWeapon,
// the launcher with its reload and the pods it has left.
#pragma once

#include "world/PointerList.h"
#include "world/Weapon.h"

#include "platform/com/com.h"
#include "platform/d3dx/d3dx8math.h"

class CEntity;
class CShot;

constexpr int kPodSystemBeam = 0; // the beam pod, the only special-weapon system
constexpr int kPodAmmunition = 100;
constexpr int kPodMaxBlockers = 6;
constexpr float kPodEngageRange = 2001.0f;

class CPod
{
public:
    explicit CPod(CEntity* owner);
    ~CPod();
    CPod(const CPod&) = delete;
    CPod& operator=(const CPod&) = delete;

    void SetSystem(int system);
    void SetVelocity(const D3DXVECTOR3& velocity);
    void AddThrust(const D3DXVECTOR3& thrust);
    // The constants shared by every pod.
    static const float* GetMass();
    static const float* GetRadius();
    // One tick: aim at the nearest living target not hidden behind a blocker, fire, blink, move.
    void Update(CPointerList<CShot>& shots, CPointerList<CEntity>& targets, CPointerList<CEntity>& blockers);
    HRESULT Render();
    // Drops the owner when it is this craft (before the craft is deleted).
    void ForgetCraft(const CEntity* craft);

    D3DXVECTOR3 Position;
    D3DXVECTOR3 Velocity;
    D3DXVECTOR3 Thrust;
    int System = kPodSystemBeam;
    int Ammunition = kPodAmmunition;
    CWeapon Weapon;
    CEntity* Owner = nullptr; // observed, not owned; its shots are credited to it
    int Blink = 0;            // 0..127, drives the billboard's colour
    int BlinkRising = 1;
};

HRESULT LoadPodDynamics();
void UnloadPodDynamics();

class CSpWeapon
{
public:
    CSpWeapon();
    CSpWeapon(const CSpWeapon& source);
    CSpWeapon& operator=(const CSpWeapon&) = delete;

    void Init(int system);
    void Update();
    void LaunchPod(CPointerList<CPod>& pods);

    CEntity* Firer = nullptr; // observed, not owned
    int System = kPodSystemBeam;
    int ReloadTime = 180;
    int Cooldown = 0;
    int Capacity = 4;
    int PodsLeft = 4;
};
