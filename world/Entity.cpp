/*
 * Advances a craft one tick at a time and draws the effects around it. Steering calls change
 * velocity, roll and yaw between ticks; Update then damps the motion, regenerates the shield,
 * steps through the alive, dying and dead states and hands over to CObject::Update. TakeDamage
 * drains the shield first and passes only the excess to the hull; the next Update notices that the
 * hit points are gone. RenderEffects draws from the Previous fields, so these must be refreshed
 * with SavePreviousState before the craft moves on.
 */
#include "world/Entity.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/Color.h"
#include "graphics/D3DState.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"
#include "world/Angles.h"
#include "world/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kHalfPi = 1.5707964f;
constexpr int kEngineTexture = 500;
constexpr int kWarpTexture = 404;
constexpr float kEffectDistance = 4000.0f;
constexpr float kMaxEngineGlow = 16.0f;

// One tick of regeneration: a 900th of the maximum, held there. A shield less than half a step
// short counts as full, so that rounding in the sum cannot add a tick: empty to full is 900 ticks.
float RegeneratedShield(float shield, float maxShield)
{
    // With a maximum of 900 the step is 1: a shield of 898.6 would reach 899.6, which is above
    // 899.5, and so becomes exactly 900.
    const float step = maxShield / 900.0f;
    const float regenerated = shield + step;
    return regenerated > maxShield - 0.5f * step ? maxShield : regenerated;
}
} // namespace

CEntity::CEntity(CProgressiveMesh* mesh) : CObject(mesh)
{
    TraceMessage("Entering CEntity Default Constructor!", "CEntity", 1);
    Acceleration = 20.0f / Mass;
    StartAfresh();
    TraceMessage("Leaving CEntity Default Constructor!", "CEntity", 0);
}

CEntity::CEntity(const CEntity& source)
    : CObject(source), Acceleration(source.Acceleration), Shield(source.Shield), MaxShield(source.MaxShield),
      Side(source.Side)
{
    TraceMessage("Entering CEntity Copy Constructor!", "CEntity", 1);
    // Fields not named in the initializer list, such as Target, LifeState and StunFrames, take
    // their in-class defaults, so the copy begins alive, without target or stun.
    Weapon.CopyFrom(source.Weapon);
    StartAfresh();
    TraceMessage("Leaving CEntity Copy Constructor!", "CEntity", 0);
}

CEntity::~CEntity() = default;

void CEntity::StartAfresh()
{
    Kind = kKindEntity;
    // Random, so that craft destroyed together do not all vanish on the same tick; a fraction of
    // 0.5 gives 62.
    DyingFrames = 2 + static_cast<int>(120.0f * RandomFraction());
    D3DXQuaternionRotationYawPitchRoll(&EffectRotation, 0.0f, 0.0f, RandomFraction() * kTwoPi);
    // Effects drawn before the first save see the craft where it is.
    PreviousPosition = Position;
    PreviousForward = Forward;
    PreviousWorldMatrix = WorldMatrix;
}

void CEntity::SetMass(float mass)
{
    CObject::SetMass(mass);
    // Mass is read back after the base call, so Acceleration follows the value the base has
    // stored.
    Acceleration = 20.0f / Mass;
}

bool CEntity::IsDead()
{
    // A craft with no hit points left is not dead yet; it first has to use up its dying frames.
    return LifeState == kDead;
}

int CEntity::TakeDamage(int damage)
{
    const float amount = static_cast<float>(damage);
    if (amount <= 0.0f)
        return 0;
    Shield -= amount;
    if (Shield >= 0.0f)
        return 0;
    const float overflow = -Shield;
    Shield = 0.0f;
    const float maxHitPoints = static_cast<float>(MaxHitPoints);
    // Only damage that gets past the shield can stun, and only above a tenth of the full hull.
    // With shield 30, damage 80 and 200 maximum hit points, 50 gets through, which is more than
    // 20, and adds 50 / 200 * 1200 = 300 frames.
    if (overflow > 0.1f * maxHitPoints)
    {
        // Stun from a huge hit, or from many, is held at the largest count the field holds.
        const double stun = static_cast<double>(StunFrames) + std::floor(overflow / maxHitPoints * 1200.0f);
        StunFrames = static_cast<int>(std::min(stun, static_cast<double>(std::numeric_limits<int>::max())));
    }
    // More than the hull holds takes the hull; no larger number is needed to destroy it.
    const float hull = static_cast<float>(std::max(HitPoints, 0));
    // The cast drops any fraction, which a partly regenerated shield can leave in the overflow.
    return CObject::TakeDamage(static_cast<int>(std::min(overflow, hull)));
}

void CEntity::Update()
{
    TraceMessage("Entering CEntity::Update!", "CEntity::Update", 1);
    if (WarpState == kWarpIn)
    {
        // The flash starts at 1 and ends on the 34th update, when 0.01 is left and the subtraction
        // would go below zero.
        WarpFade -= 0.03f;
        if (WarpFade <= 0.0f)
        {
            WarpFade = 0.0f;
            WarpState = kWarpNone;
        }
    }
    if (AimHighlight > 0)
        AimHighlight = std::max(AimHighlight - 3, 0);
    if (Target != nullptr && Target->LifeState != kAlive)
        Target = nullptr;
    if (Weapon.Type == kWeaponHomingLock)
        Weapon.PruneLocks(Position, 0);

    if (HitPoints > 0)
    {
        // Drag caps the speed: with one Accelerate per update on a fixed heading, it alone levels
        // the velocity off near 32 times Acceleration.
        Velocity *= 0.97f;
        if (StunFrames == 0)
        {
            Roll = std::clamp(Roll * 0.95f, -kHalfPi, kHalfPi);
            Pitch *= 0.95f;
            if (Shield < MaxShield)
                Shield = RegeneratedShield(Shield, MaxShield);
        }
        else
        {
            // While stunned the craft spins faster each tick, and neither its shield nor its level
            // attitude recovers.
            YawRate *= 1.05f;
            PitchRate *= 1.05f;
            RollRate *= 1.05f;
        }
    }
    else if (LifeState == kAlive)
    {
        LifeState = kDying;
    }
    else if (LifeState == kDying)
    {
        // Counting starts on the update after the one that set kDying, so a count of 62 makes the
        // craft dead 62 updates later.
        --DyingFrames;
        if (DyingFrames <= 0)
            LifeState = kDead;
    }

    Weapon.Update();
    // Lowered only after the test above has used it, so a stun of 300 affects 300 updates.
    if (StunFrames > 0)
        --StunFrames;
    // Tests the state set above, so the growing spin begins on the same update in which the craft
    // starts to die.
    if (LifeState == kDying)
    {
        YawRate *= 1.1f;
        PitchRate *= 1.1f;
        RollRate *= 1.1f;
    }
    if (++FlickerCounter == 16)
        FlickerCounter = 0;
    // The lower bound catches what Decelerate takes below zero. The upper one matters under steady
    // thrust: gaining 1 per update, the decay alone would only settle at 19.
    EngineGlow = std::clamp(EngineGlow * 0.95f, 0.0f, kMaxEngineGlow);
    CObject::Update();
    TraceMessage("Leaving CEntity::Update!", "CEntity::Update", 0);
}

float CEntity::GetShield()
{
    return Shield;
}

float CEntity::GetMaxShield()
{
    return MaxShield;
}

void CEntity::SetShield(float shield)
{
    // Cannot raise the maximum: with MaxShield 100, a request for 150 stores 100. To raise both,
    // call SetMaxShield first.
    Shield = std::max(0.0f, std::min(shield, MaxShield));
}

void CEntity::SetMaxShield(float maxShield)
{
    if (maxShield < 0.0f)
        return;
    MaxShield = maxShield;
    if (Shield > maxShield)
        Shield = maxShield;
}

void CEntity::AddLockTarget(CEntity* craft)
{
    if (Weapon.Type == kWeaponHomingLock && Weapon.ReloadCounter == 0)
        Weapon.AddLock(craft);
}

bool CEntity::IsTargetLocked(CEntity* craft)
{
    return craft != nullptr && Weapon.Type == kWeaponHomingLock && Weapon.IsLocked(craft) != 0;
}

int CEntity::GetLockCount()
{
    return Weapon.Type == kWeaponHomingLock ? Weapon.GetLockCount() : 0;
}

HRESULT CEntity::RenderEffects()
{
    TraceMessage("Entering CEntity::RenderEffects!", "CEntity::RenderEffects", 1);
    if (Visible == 0)
    {
        TraceMessage("Not On Screen - Leaving RenderEffects!", "CEntity::RenderEffects", 0);
        return 0;
    }
    // Being off screen or too far away counts as success, so callers see a failed result only when
    // drawing itself fails.
    const D3DXVECTOR3 camera = *GetCameraPosition();
    D3DXVECTOR3 toCamera = camera - PreviousPosition;
    if (D3DXVec3Length(&toCamera) > kEffectDistance)
    {
        TraceMessage("Too Far Away - Leaving RenderEffects!", "CEntity::RenderEffects", 0);
        return 0;
    }
    if (Side == kSideAlliance)
    {
        const HRESULT result = Weapon.RenderMuzzleFlashes();
        if (FAILED(result))
        {
            ReportError("Render Muzzle Flash Failed!", "CEntity::RenderEffects");
            return result;
        }
    }
    if (Side == kSideAlliance && Kind != kKindDockingPoint)
    {
        const D3DXVECTOR3 tail = PreviousPosition - PreviousForward * (BaseRadius * ExhaustScale);
        D3DXVECTOR3 toEye = camera - tail;
        D3DXVec3Normalize(&toEye, &toEye);
        // Moved a quarter radius toward the camera, so that the glow stands in front of the tail
        // from any viewing angle.
        const D3DXVECTOR3 glow = tail + toEye * (BaseRadius * 0.25f);
        Billboard.AddBillboard(kEngineTexture, glow, 0xA0FFFFFFu, D3DXVECTOR3(4.0f, 4.0f, 4.0f),
                               D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
        // The cone is built in the craft's own space, so the world transform has to be set before
        // Exhaust.Render.
        D3DState::Device->SetTransform(D3DTS_WORLD, &PreviousWorldMatrix);
        // The flicker adds up to 3.75: radius 10, glow 16 and counter 15 give a length of 29.75.
        Exhaust.Length = BaseRadius + EngineGlow + static_cast<float>(FlickerCounter) * 0.25f;
        const HRESULT result = Exhaust.Render();
        if (FAILED(result))
        {
            ReportError("Render Exhaust Failed!", "CEntity::RenderEffects");
            return result;
        }
    }
    if (WarpState == kWarpIn)
    {
        // The flash sits this far from the centre on the camera's side and shrinks as it fades.
        // For radius 8 that is 14 units; at WarpFade 0.5 it is 7 in size with alpha 127.
        const float s = BaseRadius * 1.75f;
        D3DXVec3Normalize(&toCamera, &toCamera);
        const D3DCOLOR color = PackColor(static_cast<int>(255.0f * WarpFade), 255, 255, 255);
        Billboard.AddBillboard(kWarpTexture, PreviousPosition + toCamera * s, color,
                               D3DXVECTOR3(s, s, s) * WarpFade, EffectRotation);
    }
    TraceMessage("Leaving CEntity::RenderEffects!", "CEntity::RenderEffects", 0);
    return 0;
}

void CEntity::EmptyOperation() {}

void CEntity::TurnLeft(int amount)
{
    // Update takes back 5% of the roll each tick but leaves the yaw alone, so the bank levels out
    // while the new heading stays.
    Roll -= 0.025f * static_cast<float>(amount);
    Yaw -= 0.01f * static_cast<float>(amount);
}

void CEntity::TurnRight(int amount)
{
    Roll += 0.025f * static_cast<float>(amount);
    Yaw += 0.01f * static_cast<float>(amount);
}

void CEntity::Accelerate()
{
    Velocity += Forward * Acceleration;
    EngineGlow += 1.0f;
}

void CEntity::Decelerate()
{
    Velocity -= Forward * (Acceleration * 0.5f);
    EngineGlow -= 0.5f;
}

namespace
{
// The forward axis turned about y by the angle, as a unit vector.
D3DXVECTOR3 SideDirection(const D3DXVECTOR3& forward, float angle)
{
    // A forward axis of (0, 0, 1) turned by +kHalfPi gives (1, 0, 0), the right-hand side.
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, angle);
    D3DXVECTOR3 side;
    D3DXVec3TransformCoord(&side, &forward, &turn);
    D3DXVec3Normalize(&side, &side);
    return side;
}
} // namespace

void CEntity::StrafeLeft(float amount)
{
    Roll -= 0.1f * amount;
    Velocity += SideDirection(Forward, -kHalfPi) * (Acceleration * amount);
}

void CEntity::StrafeRight(float amount)
{
    Roll += 0.1f * amount;
    Velocity += SideDirection(Forward, kHalfPi) * (Acceleration * amount);
}

void CEntity::FireShots(CPointerList<CShot>& shots, CPointerList<CPod>& /*pods*/)
{
    TraceMessage("Entering CEntity::FireShots!", "CEntity::FireShots", 1);
    if (FireFlag == 0)
    {
        TraceMessage("Don't Want to Fire - Leaving FireShots!", "CEntity::FireShots", 0);
        return;
    }
    // Cleared before firing, so one request leads to one attempt, whatever the weapon does with
    // it.
    FireFlag = 0;
    if (Weapon.Type == kWeaponHomingLock)
        Weapon.FireHLW(shots, this);
    else
        Weapon.Fire(shots, this);
    TraceMessage("Leaving CEntity::FireShots!", "CEntity::FireShots", 0);
}

void CEntity::BeginWarpEffect()
{
    WarpState = kWarpIn;
    WarpFade = 1.0f;
}

void CEntity::SavePreviousState()
{
    PreviousPosition = Position;
    PreviousForward = Forward;
    PreviousWorldMatrix = WorldMatrix;
}

void CEntity::ForgetCraft(const CEntity* craft)
{
    // Target is not owned, and Update reads its LifeState. A pointer kept past the deletion of
    // that craft would be followed into freed memory.
    if (Target == craft)
        Target = nullptr;
    Weapon.ForgetCraft(craft);
}

HRESULT LoadEntityDynamics()
{
    TraceMessage("Entering LoadEntityDynamics!", "LoadEntityDynamics", 1);
    HRESULT result = TextureManager.LoadTexture(kEngineTexture);
    if (FAILED(result))
    {
        ReportError("Load Engine Texture Failed!", "CEntity::LoadDynamics");
        return result;
    }
    result = TextureManager.LoadTexture(kWarpTexture);
    if (FAILED(result))
    {
        ReportError("Load Warp Texture Failed!", "CEntity::LoadDynamics");
        return result;
    }
    TraceMessage("Leaving LoadEntityDynamics!", "LoadEntityDynamics", 0);
    return 0;
}

void UnloadEntityDynamics()
{
    TraceMessage("Entering UnloadEntityDynamics!", "UnloadEntityDynamics", 1);
    TextureManager.UnloadTexture(kEngineTexture);
    TextureManager.UnloadTexture(kWarpTexture);
    TraceMessage("Leaving UnloadEntityDynamics!", "UnloadEntityDynamics", 0);
}
