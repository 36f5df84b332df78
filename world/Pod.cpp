/*
 * Launches drifting gun pods and lets each one pick and shoot its own targets. A pod begins in
 * LaunchPod, which builds it from the Firer's position and heading and hands it to the pod list,
 * its owner from then on. Each Update fires from where the pod stood, then blinks and moves it,
 * using up the thrust that AddThrust gathered since the last tick. Pods and launchers only observe
 * craft, and both let go of one that is no longer alive.
 */
#include "world/Pod.h"

#include "audio/AudioSFX.h"
#include "graphics/Billboard.h"
#include "graphics/Color.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"
#include "world/Entity.h"
#include "world/Shot.h"
#include "world/SpeedLimit.h"

#include <algorithm>
#include <new>

namespace
{
constexpr float kPodMass = 5.0f;
constexpr float kPodRadius = 6.0f;
constexpr int kPodTexture = 301;
constexpr SfxId kPodLaunchSound = 5;

// Whether the blocker stands between the pod and a target at the given centre distance: near
// enough to matter, not behind the target, ahead of the pod and across the line of fire.
bool Blocks(const CEntity& blocker, const CEntity& target, float targetDistance, const D3DXVECTOR3& pod,
            float range)
{
    const D3DXVECTOR3 toBlocker = blocker.Position - pod;
    const float blockerDistance = D3DXVec3Length(&toBlocker);
    // The gap between the surfaces, not the centres: a blocker of radius 20 whose centre is 100
    // away leaves 100 - (6 + 20) = 74. A target with a smaller gap lies in front of it and is not
    // hidden.
    const float blockerSurface = blockerDistance - (kPodRadius + blocker.Radius);
    if (blockerSurface > range)
        return false;
    if (targetDistance - (kPodRadius + target.Radius) < blockerSurface)
        return false;
    D3DXVECTOR3 blockerDirection;
    D3DXVec3Normalize(&blockerDirection, &toBlocker);
    D3DXVECTOR3 targetDirection = target.Position - pod;
    D3DXVec3Normalize(&targetDirection, &targetDirection);
    if (D3DXVec3Dot(&blockerDirection, &targetDirection) <= 0.0f)
        return false;
    // Pythagoras gives the squared distance of the blocker's centre from the line of fire, which
    // needs targetDirection at unit length. With the target along x and the blocker at (100, 0,
    // 15), along is 100 and the result is 10225 - 10000 = 225; a radius of 20 allows 400, so the
    // line is blocked.
    const float along = D3DXVec3Dot(&targetDirection, &toBlocker);
    const float offLineSquared = D3DXVec3LengthSq(&toBlocker) - along * along;
    return offLineSquared <= blocker.Radius * blocker.Radius;
}
} // namespace

CPod::CPod(CEntity* owner) : Owner(owner)
{
    TraceMessage("Entering CPod Default Constructor!", "CPod", 1);
    Weapon.SetType(kWeaponBeam);
    Weapon.SetNumBarrels(1);
    Weapon.SetDamageLevel(10);
    // A fresh pod waits one reload before its first shot.
    Weapon.ReloadCounter = Weapon.ReloadTime;
    TraceMessage("Leaving CPod Default Constructor!", "CPod", 0);
}

CPod::~CPod() = default;

void CPod::SetSystem(int system)
{
    System = system;
    Weapon.SetType(kWeaponBeam);
    Weapon.SetNumBarrels(1);
    Weapon.SetDamageLevel(0);
    Ammunition = kPodAmmunition;
}

void CPod::SetVelocity(const D3DXVECTOR3& velocity)
{
    Velocity = LimitLength(velocity);
}

void CPod::AddThrust(const D3DXVECTOR3& thrust)
{
    Thrust += thrust;
    // Height is removed before the limit is applied, so a vertical push takes no share of the
    // allowed thrust.
    Thrust.y = 0.0f;
    Thrust = LimitLength(Thrust);
}

const float* CPod::GetMass()
{
    static const float mass = kPodMass;
    return &mass;
}

const float* CPod::GetRadius()
{
    static const float radius = kPodRadius;
    return &radius;
}

void CPod::ForgetCraft(const CEntity* craft)
{
    // Update reads Owner->LifeState, so a pointer left to a deleted craft would be followed on the
    // next tick. The pod itself lives on without an owner.
    if (Owner == craft)
        Owner = nullptr;
}

void CPod::Update(CPointerList<CShot>& shots, CPointerList<CEntity>& targets, CPointerList<CEntity>& blockers)
{
    TraceMessage("Entering CPod::Update!", "CPod::Update", 1);
    if (Owner != nullptr && Owner->LifeState != kAlive)
        Owner = nullptr;

    if (Weapon.ReloadCounter == 0 && !shots.IsFull())
    {
        const CEntity* walls[kPodMaxBlockers] = {};
        int wallCount = 0;
        for (int i = 0; CEntity* craft = blockers.GetAt(i); ++i)
        {
            // Only the first six blockers in list order count, whatever their distance.
            if (wallCount == kPodMaxBlockers)
                break;
            if (craft->Blocker != 0)
                walls[wallCount++] = craft;
        }
        float best = kPodEngageRange;
        CEntity* chosen = nullptr;
        for (int i = 0; CEntity* craft = targets.GetAt(i); ++i)
        {
            if (craft->LifeState != kAlive)
                continue;
            const D3DXVECTOR3 offset = craft->Position - Position;
            const float distance = D3DXVec3Length(&offset);
            // Ties keep the earlier craft, and a distance of 2001 or more never qualifies. Written
            // as a negation, the test also turns away a distance that is not a number.
            if (!(distance < best))
                continue;
            bool blocked = false;
            for (int w = 0; w < wallCount && !blocked; ++w)
                blocked = Blocks(*walls[w], *craft, distance, Position, Weapon.Range);
            // The limit shrinks only for a craft in clear view: with one hidden at 500 and one
            // clear at 800, the second is chosen.
            if (!blocked)
            {
                chosen = craft;
                best = distance;
            }
        }
        if (chosen != nullptr)
            Weapon.FireFromPod(shots, this, chosen);
    }

    if (BlinkRising != 0)
    {
        // A triangle wave: from 0 it takes 16 ticks up to 127 and 16 down again. The upper clamp
        // matters to Render, where 128 + 128 would wrap to 0 in a byte.
        Blink += 8;
        if (Blink > 127)
        {
            Blink = 127;
            BlinkRising = 0;
        }
    }
    else
    {
        Blink -= 8;
        if (Blink < 0)
        {
            Blink = 0;
            BlinkRising = 1;
        }
    }

    Weapon.Update();
    // Drag comes after the limit, and the pod moves by the reduced velocity: coasting at 30, if
    // that is within the limit, it moves 29.1 and then 28.227. Thrust is cleared below, so a push
    // acts for one tick.
    Velocity = LimitLength(Velocity + Thrust) * 0.97f;
    Position += Velocity;
    Thrust = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    TraceMessage("Leaving CPod::Update!", "CPod::Update", 0);
}

HRESULT CPod::Render()
{
    TraceMessage("Entering CPod::Render!", "CPod::Render", 1);
    const D3DCOLOR color = PackColor(255, (Blink + 128) & 0xFF, (128 - Blink) & 0xFF, (128 - Blink) & 0xFF);
    Billboard.AddBillboard(kPodTexture, Position, color, D3DXVECTOR3(kPodRadius, kPodRadius, kPodRadius),
                           D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
    const HRESULT result = Weapon.RenderMuzzleFlashes();
    if (FAILED(result))
    {
        ReportError("Render Muzzle Flash Failed!", "CPod::Render");
        return result;
    }
    TraceMessage("Leaving CPod::Render!", "CPod::Render", 0);
    return 0;
}

HRESULT LoadPodDynamics()
{
    TraceMessage("Entering LoadPodDynamics!", "LoadPodDynamics", 1);
    const HRESULT result = TextureManager.LoadTexture(kPodTexture);
    if (FAILED(result))
    {
        ReportError("Load Pod Texture Failed!", "LoadPodDynamics");
        return result;
    }
    TraceMessage("Leaving LoadPodDynamics!", "LoadPodDynamics", 0);
    return 0;
}

void UnloadPodDynamics()
{
    TraceMessage("Entering UnloadPodDynamics!", "UnloadPodDynamics", 1);
    TextureManager.UnloadTexture(kPodTexture);
    TraceMessage("Leaving UnloadPodDynamics!", "UnloadPodDynamics", 0);
}

CSpWeapon::CSpWeapon()
{
    Init(kPodSystemBeam);
}

CSpWeapon::CSpWeapon(const CSpWeapon& source) : Firer(source.Firer), System(source.System)
{
    // Only Firer and System are taken over; a copy starts with four pods and no cooldown, however
    // much the source has used.
    Init(System);
}

void CSpWeapon::Init(int system)
{
    // Cooldown and Firer are left as they are, so restocking does not cut a running reload short.
    System = system;
    ReloadTime = 180;
    Capacity = 4;
    PodsLeft = 4;
}

void CSpWeapon::Update()
{
    TraceMessage("Entering CSpWeapon::Update!", "CSpWeapon::Update", 1);
    if (Firer != nullptr && Firer->LifeState != kAlive)
        Firer = nullptr;
    if (Cooldown > 0)
        --Cooldown;
    TraceMessage("Leaving CSpWeapon::Update!", "CSpWeapon::Update", 0);
}

void CSpWeapon::LaunchPod(CPointerList<CPod>& pods)
{
    constexpr const char* name = "CSpWeapon::LaunchPod";
    TraceMessage("Entering CSpWeapon::LaunchPod!", name, 1);
    if (System != kPodSystemBeam)
    {
        TraceMessage("Incorrect System - Leaving LaunchPod!", name, 0);
        return;
    }
    if (Firer == nullptr)
    {
        TraceMessage("No Firer - Leaving LaunchPod!", name, 0);
        return;
    }
    if (Cooldown > 0)
    {
        TraceMessage("Not Ready - Leaving LaunchPod!", name, 0);
        return;
    }
    if (PodsLeft <= 0)
    {
        TraceMessage("No Pods - Leaving LaunchPod!", name, 0);
        return;
    }
    CPod* pod = new (std::nothrow) CPod(Firer);
    if (pod == nullptr)
    {
        ReportError("Create Pod Failed!", name);
        return;
    }
    pod->SetSystem(kPodSystemBeam);
    pod->Position = Firer->Position + Firer->Forward * Firer->Radius;
    pod->SetVelocity(Firer->Forward * 35.0f);
    // The list owns the pod once it takes it; a full one leaves it to be deleted here, so the
    // pointer must not be used after this.
    if (!pods.Add(pod))
        delete pod;
    Cooldown = ReloadTime;
    --PodsLeft;
    AudioSFX.PlayAudioSFX(kPodLaunchSound, Firer->Position);
    TraceMessage("Leaving CSpWeapon::LaunchPod!", name, 0);
}
