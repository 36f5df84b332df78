// The base of every craft: a regenerating shield in front of the hit points, one primary weapon,
// the life cycle alive - dying - dead, a target, a side, the stun a heavy hit causes, the banked
// manoeuvres of the decision logic and the player's input, and the effects drawn around a craft
// (muzzle flashes, engine glow, exhaust cone, warp-in flash).
#pragma once

#include "world/Exhaust.h"
#include "world/Object.h"
#include "world/PointerList.h"
#include "world/Weapon.h"

#include <cstdint>

class CShot;
class CPod;

using LifeState = std::int32_t;
constexpr LifeState kAlive = 0;
constexpr LifeState kDying = 1; // the hit points are 0; the dying frames count down
constexpr LifeState kDead = 2;  // the mission's removal pass deletes the craft

using Side = std::int32_t;
constexpr Side kSideAlliance = 0; // the player's side, the allied craft and the docking points
constexpr Side kSideJyin = 1;

constexpr std::int32_t kWarpNone = 0;
constexpr std::int32_t kWarpIn = 1; // warping in after BeginWarpEffect

class CEntity : public CObject
{
public:
    explicit CEntity(CProgressiveMesh* mesh);
    // Copies the CObject part, acceleration, shield, maximum shield, side and the weapon's set-up;
    // the rest starts as in a new craft.
    CEntity(const CEntity& source);

    ~CEntity() override;
    void SetMass(float mass) override;
    bool IsDead() override;
    int TakeDamage(int damage) override;
    void Update() override;

    virtual float GetShield();
    virtual float GetMaxShield();
    virtual void AddLockTarget(CEntity* craft);
    virtual bool IsTargetLocked(CEntity* craft);
    virtual int GetLockCount();
    virtual HRESULT RenderEffects();
    virtual void EmptyOperation();
    virtual void TurnLeft(int amount);
    virtual void TurnRight(int amount);
    virtual void Accelerate();
    virtual void Decelerate();
    virtual void StrafeLeft(float amount);
    virtual void StrafeRight(float amount);
    virtual void FireShots(CPointerList<CShot>& shots, CPointerList<CPod>& pods);
    // The craft's decision logic over the mission's lists (read only): its own side (which may
    // hold the craft itself), the other side, the rocks and the beam pods.
    virtual void MakeDecision(CPointerList<CEntity>& own, CPointerList<CEntity>& opposing,
                              CPointerList<CObject>& rocks, CPointerList<CPod>& pods);

    void SetShield(float shield);
    void SetMaxShield(float maxShield);
    float GetAcceleration() const { return Acceleration; }
    void BeginWarpEffect();
    void SavePreviousState();
    // One turn step toward (toward true) or away from the point.
    void TurnToward(const D3DXVECTOR3& point, bool toward);
    int GetStrengthClass(int strength) const;
    // How this craft rates the enemy as its match in the decision logic (lower is better): the
    // gap of the strength classes, tipped by score and acceleration, plus the distance bands and
    // the pods near the enemy, less the bonuses for an enemy ahead, one targeting a blocker or
    // this craft, a stunned one and the current target.
    int RateEnemy(CEntity& enemy, CPointerList<CPod>& pods);
    // Where the weapon aims for the target: a docking point's centre, any other craft's lead point.
    D3DXVECTOR3 AimPoint(const CEntity& target) const;
    // Drops the target and the weapon's locks when they are this craft (before it is deleted);
    // craft with further weapons drop their locks too.
    virtual void ForgetCraft(const CEntity* craft);

    float Acceleration = 0.0f; // velocity gained per Accelerate: 20 / mass
    float Shield = 100.0f;
    float MaxShield = 100.0f;
    int FireFlag = 0;
    CWeapon Weapon;
    std::int32_t LifeState = kAlive;
    CEntity* Target = nullptr; // observed, not owned
    std::int32_t Side = kSideAlliance;
    int FlickerCounter = 0;
    int AimHighlight = 0; // 0..255
    int AimInRange = 0;
    int DyingFrames = 0;
    CExhaust Exhaust;
    float EngineGlow = 0.0f;
    float ExhaustScale = 1.0f; // distance of the engine glow behind the centre, in base radii
    std::int32_t WarpState = kWarpNone;
    float WarpFade = 0.0f;
    D3DXQUATERNION EffectRotation{0.0f, 0.0f, 0.0f, 1.0f};
    int StunFrames = 0;
    int StayNearPlayer = 0;
    int KillValue = 1;
    std::uint32_t Score = 0;
    D3DXVECTOR3 PreviousPosition;
    D3DXVECTOR3 PreviousForward;
    D3DXMATRIX PreviousWorldMatrix;

private:
    // The fields every new craft starts with, copy or not.
    void StartAfresh();
};

HRESULT LoadEntityDynamics();
void UnloadEntityDynamics();
