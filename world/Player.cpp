/*
 * Flies the player's craft on top of the shared craft behaviour, adding the HLW and the pod
 * launcher. Both constructors go through one set-up helper, then give the weapons their own
 * settings. Firing is by request: FireHLWFlag, PodLaunchFlag or FireFlag is raised, and FireShots
 * later clears each one and tries its weapon once. In the demo MakeDecision raises the HLW flag
 * and collects the locks itself, so it has to run before FireShots for that volley to leave in the
 * same frame.
 */
#include "world/Player.h"

#include "world/ClassDynamics.h"

#include "shell/core/GameState.h"
#include "shell/core/Trace.h"

#include <cstdio>

namespace
{
constexpr float kPlayerMass = 50.0f;
constexpr int kPlayerHitPoints = 500;
constexpr float kPlayerShield = 250.0f;
constexpr int kPlayerDyingFrames = 120;
constexpr int kPlayerKillValue = 50000;
constexpr int kPrimaryBarrels = 2;
constexpr int kHLWBarrels = 4;
constexpr float kPlayerExhaustScale = 0.725f;
constexpr int kPlayerTexture = 703;
constexpr float kDemoLockSpread = 750.0f;

const ClassDynamicsInfo PlayerInfo{"LoadPlayerDynamics",
                                   "UnloadPlayerDynamics",
                                   kPlayerTexture,
                                   401,
                                   2.0f,
                                   "Load Player Texture Failed!",
                                   "Load Player Dynamics Failed!",
                                   "Scale Player Mesh Failed!"};

// Constant-initialised, so that the template player, built at program start in another file, can
// read the class radius whatever the order in which the files' globals are built.
constinit CClassDynamics PlayerClass;

// What every player craft is, whether built afresh or copied from the template: the player's
// kind, side, kill value, dying time, exhaust, class radius and texture, full health of the given
// size, no pending HLW volley or pod launch, and its own pod launcher.
void MakePlayerCraft(CPlayer& player, float mass, int hitPoints, float shield)
{
    player.Kind = kKindPlayer;
    player.SetMass(mass);
    player.SetMaxHitPoints(hitPoints);
    player.SetHitPoints(hitPoints);
    player.SetMaxShield(shield);
    player.SetShield(shield);
    player.DyingFrames = kPlayerDyingFrames;
    player.Side = kSideAlliance;
    player.KillValue = kPlayerKillValue;
    // A copied launcher still names the template as its Firer, so it is pointed at the craft being
    // built. Without this line pods would leave from the template's position.
    player.SpWeapon.Firer = &player;
    player.ExhaustScale = kPlayerExhaustScale;
    player.FireHLWFlag = 0;
    player.PodLaunchFlag = 0;
    // Read from the class for each craft, so a mission copy gets the radius the class holds when
    // it is made, not the one the template took at program start.
    player.Radius = PlayerClass.Radius;
    player.BaseRadius = PlayerClass.Radius;
    player.TextureId = kPlayerTexture;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 gap = a - b;
    return D3DXVec3Length(&gap);
}
} // namespace

CPlayer::CPlayer() : CEntity(&PlayerClass.Mesh)
{
    TraceMessage("Entering CPlayer Default Constructor!", "CPlayer::CPlayer", 1);
    MakePlayerCraft(*this, kPlayerMass, kPlayerHitPoints, kPlayerShield);
    Weapon.SetType(kWeaponBeam);
    Weapon.SetNumBarrels(kPrimaryBarrels);
    Weapon.SetDamageLevel(0);
    Weapon.Alternate = 1;
    SpWeapon.Init(kPodSystemBeam);
    HLW.SetType(kWeaponHomingLock);
    HLW.SetNumBarrels(kHLWBarrels);
    HLW.SetDamageLevel(0);
    TraceMessage("Leaving CPlayer Default Constructor!", "CPlayer::CPlayer", 0);
}

CPlayer::CPlayer(const CPlayer& templatePlayer) : CEntity(templatePlayer), SpWeapon(templatePlayer.SpWeapon)
{
    TraceMessage("Entering CPlayer Copy Constructor!", "CPlayer::CPlayer", 1);
    // The maxima are passed, not the current values: a template standing at 120 of 500 hit points
    // still gives a craft with 500.
    MakePlayerCraft(*this, templatePlayer.Mass, templatePlayer.MaxHitPoints, templatePlayer.MaxShield);
    Weapon.CopyFrom(templatePlayer.Weapon);
    HLW.CopyFrom(templatePlayer.HLW);
    TraceMessage("Leaving CPlayer Copy Constructor!", "CPlayer::CPlayer", 0);
}

CPlayer::~CPlayer() = default;

void CPlayer::Update()
{
    constexpr const char* name = "CPlayer::Update";
    TraceMessage("Entering CPlayer::Update!", name, 1);
    // Whatever stun a hit gave since the last update is dropped: the player's craft never tumbles.
    StunFrames = 0;
    try
    {
        HLW.Update();
        HLW.PruneLocks(Position, 1);
        SpWeapon.Update();
    }
    catch (...)
    {
        // The error is reported but passed on, so the shared update below is skipped.
        // FireSecondaryWeapon, by contrast, keeps its errors to itself.
        ReportError("Player Update Error!", name);
        throw;
    }
    CEntity::Update();
    TraceMessage("Leaving CPlayer::Update!", name, 0);
}

void CPlayer::AddLockTarget(CEntity* craft)
{
    // Locks are taken only with the HLW fully reloaded; a request made during the reload is
    // dropped without notice, as is a null craft.
    if (craft && HLW.ReloadCounter == 0)
        HLW.AddLock(craft);
}

bool CPlayer::IsTargetLocked(CEntity* craft)
{
    return craft && HLW.IsLocked(craft) != 0;
}

int CPlayer::GetLockCount()
{
    return HLW.GetLockCount();
}

HRESULT CPlayer::RenderEffects()
{
    TraceMessage("Entering CPlayer::RenderEffects!", "CPlayer::RenderEffects", 1);
    // The HLW's flashes show even when the craft itself is out of view.
    const HRESULT hr = HLW.RenderMuzzleFlashes();
    if (FAILED(hr))
    {
        ReportError("Render HLW Muzzle Flashes Failed!", "CEntity::RenderEffects");
        return hr;
    }
    TraceMessage("Leaving CPlayer::RenderEffects!", "CPlayer::RenderEffects", 0);
    return CEntity::RenderEffects();
}

void CPlayer::FireShots(CPointerList<CShot>& shots, CPointerList<CPod>& pods)
{
    constexpr const char* name = "CPlayer::FireShots";
    TraceMessage("Entering CPlayer::FireShots!", name, 1);
    if (FireHLWFlag)
    {
        // Cleared before firing, so a raised flag gives one attempt and is not kept for later if
        // the weapon cannot fire.
        FireHLWFlag = 0;
        HLW.FireHLW(shots, this);
    }
    FireSecondaryWeapon(shots, pods);
    if (FireFlag)
    {
        FireFlag = 0;
        if (Weapon.ReloadCounter == 0)
            Weapon.Fire(shots, this);
    }
    TraceMessage("Leaving CPlayer::FireShots!", name, 0);
}

void CPlayer::FireSecondaryWeapon(CPointerList<CShot>& /*shots*/, CPointerList<CPod>& pods)
{
    constexpr const char* name = "CPlayer::FireSecondaryWeapon";
    TraceMessage("Entering CPlayer::FireSecondaryWeapon!", name, 1);
    if (!PodLaunchFlag)
    {
        TraceMessage("Don't want to fire - Leaving FireSecondaryWeapon!", name, 0);
        return;
    }
    PodLaunchFlag = 0;
    try
    {
        SpWeapon.LaunchPod(pods);
    }
    catch (...)
    {
        // The exception stops here, so FireShots still goes on to the primary weapon.
        ReportError("Player: Fire Secondary Weapon Error", name);
    }
    TraceMessage("Leaving CPlayer::FireSecondaryWeapon!", name, 0);
}

void CPlayer::MakeDecision(CPointerList<CEntity>& own, CPointerList<CEntity>& opposing,
                           CPointerList<CObject>& rocks, CPointerList<CPod>& pods)
{
    constexpr const char* name = "CPlayer::MakeDecision";
    TraceMessage("Entering CPlayer::MakeDecision!", name, 1);
    if (GameState::EyeCatch)
    {
        // Runs first because the HLW test below uses Target as this call leaves it.
        CEntity::MakeDecision(own, opposing, rocks, pods);
        if (Target && Distance(Position, Target->Position) < HLW.Range && Target->Visible)
        {
            FireHLWFlag = 1;
            CEntity* target = Target;
            AddLockTarget(target);
            // Half as many locks as barrels are wanted: 4 barrels ask for 2. While the HLW reloads
            // no lock is added, so a count below that lets the loop run to the end of the list.
            const int wanted = HLW.Barrels / 2;
            for (int i = 0; CEntity* craft = opposing.GetAt(i); ++i)
            {
                if (GetLockCount() == wanted)
                    break;
                // Measured from the main target, not from the player: a craft 600 from the target
                // qualifies even when it lies beyond HLW.Range.
                if (Distance(craft->Position, target->Position) <= kDemoLockSpread)
                    AddLockTarget(craft);
            }
        }
    }
    TraceMessage("Leaving CPlayer::MakeDecision!", name, 0);
}

void CPlayer::GetDisplayInfo(char* hlwText, std::size_t hlwTextSize, std::uint32_t& hlwColor, char* podText,
                             std::size_t podTextSize, std::uint32_t& podColor)
{
    constexpr const char* name = "CPlayer::GetDisplayInfo";
    TraceMessage("Entering CPlayer::GetDisplayInfo!", name, 1);
    // Kept for a weapon with no reload time, which would divide by zero below. Otherwise the share
    // is rounded down: with 180 to reload and 45 left, 135 * 100 / 180 gives 75, and with 1 left
    // it gives 99, so 100 appears only once the counter is at zero.
    int charge = 100;
    if (HLW.ReloadTime > 0)
        charge = (HLW.ReloadTime - HLW.ReloadCounter) * 100 / HLW.ReloadTime;
    std::snprintf(hlwText, hlwTextSize, "HLW: %03d%%", charge);
    hlwColor = HLW.ReloadCounter == 0 ? kDisplayReady : kDisplayNotReady;
    std::snprintf(podText, podTextSize, "B.POD: %d", SpWeapon.PodsLeft);
    // Matches the Cooldown and PodsLeft tests in LaunchPod; change them together, or the colour
    // will promise a launch that is refused.
    podColor = SpWeapon.Cooldown == 0 && SpWeapon.PodsLeft > 0 ? kDisplayReady : kDisplayNotReady;
    TraceMessage("Leaving CPlayer::GetDisplayInfo!", name, 0);
}

void CPlayer::ForgetCraft(const CEntity* craft)
{
    CEntity::ForgetCraft(craft);
    HLW.ForgetCraft(craft);
}

HRESULT LoadPlayerDynamics()
{
    // A craft copies PlayerClass.Radius when it is built, so one made before this call keeps the
    // earlier value even if loading changes it.
    return PlayerClass.Load(PlayerInfo);
}

void UnloadPlayerDynamics()
{
    PlayerClass.Unload(PlayerInfo);
}
