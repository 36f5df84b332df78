// The mission's set-up, the placement test, the objectives and the ending.
#include "mission/Mission.h"

#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "shell/core/GameControl.h"
#include "shell/core/GameState.h"
#include "shell/core/Ticks.h"
#include "shell/core/Trace.h"
#include "world/CraftClasses.h"
#include "world/Debris.h"
#include "world/Player.h"
#include "world/Random.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// Builds the starting scene, then decides when and how the mission ends. Fixed objects go in
// before random ones, because a random place is tested against the objectives and rocks already
// there. A loss travels in two steps: the objective update nulls the target of a dead craft, and
// the objective check reads that null as a failed defence. The check then sets EndingTime and
// MissionState, which both the messages and the change of screen read. An object that its list
// refuses is deleted here.
constexpr DWORD kEndingDelay = 5000;
// 225 degrees in radians (five quarters of pi).
constexpr float kDockingPointYaw = 3.926991f;
// Separate from kSmallRockRadius: a rock of radius 150 is too large to be recycled, yet too small
// to count in a test for big rocks only.
constexpr float kBigRockRadius = 250.0f;
constexpr int kFighterCount = 3;
constexpr D3DCOLOR kMessageColor = 0xff00ff00;

// Fills the next empty objective slot with a defend objective on craft.
void AddDefendObjective(CMission& mission, CEntity* craft, const char* name)
{
    // Taken slots are left alone; when none is empty the loop runs out and the craft simply gets
    // no objective.
    for (MissionObjective*& slot : mission.Objectives)
    {
        if (slot)
            continue;
        slot = new MissionObjective;
        // A plain pointer to a craft that the alliance list also holds, so UpdateObjectives has to
        // null it once the craft is dead.
        slot->Target = craft;
        slot->Type = kObjectiveDefend;
        std::snprintf(slot->Name, sizeof slot->Name, "%s", name);
        return;
    }
}

// A docking point at the position, a blocker turned to its fixed heading, with its objective.
void AddDockingPoint(CMission& mission, const D3DXVECTOR3& position, const char* name)
{
    CDockingPoint* point = new (std::nothrow) CDockingPoint;
    if (!point)
        return;
    point->SetPosition(position);
    point->Blocker = 1;
    point->Yaw = kDockingPointYaw;
    // The objective comes only after the list has taken the point; added earlier, it would keep a
    // pointer to a deleted object when the list refuses.
    if (!mission.AllianceList.Add(point))
    {
        delete point;
        return;
    }
    AddDefendObjective(mission, point, name);
}

// Uses debris kind 0, which the refills never draw: they pick only kinds 1 and 2.
void AddBigRock(CMission& mission, const D3DXVECTOR3& position)
{
    CDebris* rock = new (std::nothrow) CDebris(0);
    if (!rock)
        return;
    rock->SetPosition(position);
    if (!mission.RockList.Add(rock))
        delete rock;
}

// Puts the craft exactly where it is told, without an overlap test. If memory or list space runs
// out, the mission goes on without it.
template <typename Craft> void AddAllianceCraft(CMission& mission, const D3DXVECTOR3& position)
{
    Craft* craft = new (std::nothrow) Craft;
    if (!craft)
        return;
    craft->SetPosition(position);
    if (!mission.AllianceList.Add(craft))
        delete craft;
}

// An MS Fighter somewhere in the square around the docking centre clear of the objectives and the
// big rocks; one that finds no clear place is given up.
void AddFighter(CMission& mission)
{
    // Made before a place is sought, because the overlap test needs its radius.
    CMSFighter* fighter = new (std::nothrow) CMSFighter;
    if (!fighter)
        return;
    auto spot = [&mission]
    {
        // A fraction of 0 gives +500, 0.25 gives +250 and 1 gives -500, so the square reaches 500
        // units to each side of the centre.
        const float x = 500.0f - 1000.0f * RandomFraction();
        const float z = 500.0f - 1000.0f * RandomFraction();
        return mission.DockingCentre + D3DXVECTOR3(x, 0.0f, z);
    };
    D3DXVECTOR3 position;
    if (mission.FindClearPlace(fighter->Radius, 1, spot, position))
    {
        fighter->SetPosition(position);
        if (mission.AllianceList.Add(fighter))
            return;
    }
    // Reached both when no clear place was found and when the list refused the fighter.
    delete fighter;
}

bool HasTarget(const MissionObjective* objective)
{
    return objective && objective->Target;
}

// A null craft counts as not dead.
bool IsDeadCraft(CEntity* craft)
{
    return craft && craft->LifeState == kDead;
}

// The line centred across the screen at y.
HRESULT PrintCentred(const char* text, int y)
{
    const int length = static_cast<int>(std::strlen(text));
    // Assumes every character has the same width: 20 characters of 10 pixels on a 640 pixel screen
    // start at (640 - 200) / 2 = 220.
    const int x = (D3DState::ScreenWidth - length * GetFastFontCharWidth()) / 2;
    return PrintFastFontText(text, x, y, kMessageColor);
}
} // namespace

// The order matters: the lists are sized before anything is added, and the docking points and big
// rocks stand before the fighters, Jyin craft and small rocks are placed around them.
HRESULT CMission::MissionControllerSetup()
{
    static const char* const kName = "CMission::MissionControllerSetup";
    TraceMessage("Entering CMission::MissionControllerSetup!", kName, 1);
    JyinDestroyed = 0;
    JyinTotal = 120;
    EnemyCapacity = 20;
    // Exactly enough for the set-up below: the player, two docking points, two strikers and three
    // fighters. Another allied craft needs a larger value here.
    AllianceCapacity = 8;

    Player = nullptr;
    LinedUpTarget = nullptr;
    AllianceList.Resize(AllianceCapacity);
    EnemyList.Resize(EnemyCapacity);
    RockList.Resize(60);
    BackRockList.Resize(120);

    DockingCentre = D3DXVECTOR3(500.0f, 0.0f, 0.0f);
    JyinSpawnPoint = D3DXVECTOR3(-500.0f, 0.0f, -1000.0f);

    CPlayer* player = new (std::nothrow) CPlayer(TemplatePlayer);
    if (!player)
    {
        ReportError("Player Creation Failed!", "CMission::LoadScreen");
        return E_FAIL;
    }
    const D3DXVECTOR3 start(0.0f, 0.0f, 3000.0f);
    player->SetPosition(start);
    AllianceList.Add(player);
    Player = player;

    AddDockingPoint(*this, DockingCentre, "D.Point A");
    AddDockingPoint(*this, DockingCentre + D3DXVECTOR3(500.0f, 0.0f, -1500.0f), "D.Point B");

    AddBigRock(*this, D3DXVECTOR3(1000.0f, 0.0f, 1000.0f));
    AddBigRock(*this, D3DXVECTOR3(500.0f, 0.0f, -2500.0f));

    AddAllianceCraft<CZeziZirevStriker>(*this, start + D3DXVECTOR3(100.0f, 0.0f, -200.0f));
    AddAllianceCraft<CZeziZirevStriker>(*this, start + D3DXVECTOR3(-100.0f, 0.0f, -200.0f));

    for (int i = 0; i < kFighterCount; ++i)
        AddFighter(*this);

    // The camera starts 160 units behind the player and 40 above the plane, looking at a point 48
    // units ahead of the craft.
    Eye = Player->Position - Player->Forward * 160.0f;
    Eye.y = 40.0f;
    LookAt = Player->Position + Player->Forward * 48.0f;
    PreviousEye = Eye;

    // The initial flag skips the wait between waves and fills all 20 enemy slots at once; for the
    // rocks it scatters them over the start square instead of the ring around the camera.
    RefillJyinForces(JyinSpawnPoint, 1);
    RefillRegularRocks(1);
    RefillBackgroundRocks(1);
    TraceMessage("Leaving CMission::MissionControllerSetup!", kName, 0);
    return S_OK;
}

// Treats everything as spheres and compares full 3D distances, so height counts; spheres that just
// touch do not overlap. Only objective targets and RockList are tested, not other craft or
// background rocks.
int CMission::CheckForPlacementOverlap(const D3DXVECTOR3& position, float radius, int bigRocksOnly)
{
    static const char* const kName = "CMission::CheckForPlacementOverlap";
    TraceMessage("Entering CMission::CheckForPlacementOverlap!", kName, 1);
    for (MissionObjective* objective : Objectives)
    {
        if (!HasTarget(objective))
            continue;
        const D3DXVECTOR3 gap = objective->Target->Position - position;
        if (D3DXVec3Length(&gap) < radius + objective->Target->Radius)
        {
            TraceMessage("Objective Overlap - Leaving CheckForPlacementOverlap!", kName, 0);
            return 1;
        }
    }
    for (int i = 0; CObject* rock = RockList.GetAt(i); ++i)
    {
        // Lets craft start among smaller rocks, while rocks themselves are tested against every
        // rock in the list.
        if (bigRocksOnly && rock->Radius < kBigRockRadius)
            continue;
        const D3DXVECTOR3 gap = rock->Position - position;
        if (D3DXVec3Length(&gap) < radius + rock->Radius)
        {
            TraceMessage("Object Overlap - Leaving CheckForPlacementOverlap!", kName, 0);
            return 1;
        }
    }
    TraceMessage("Leaving CMission::CheckForPlacementOverlap!", kName, 0);
    return 0;
}

// Draws a spot up to kPlacementAttempts times and takes the first clear one. On failure place
// still holds the last rejected spot, so use it only when the result is true.
bool CMission::FindClearPlace(float radius, int bigRocksOnly, const std::function<D3DXVECTOR3()>& spot,
                              D3DXVECTOR3& place)
{
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt)
    {
        place = spot();
        if (!CheckForPlacementOverlap(place, radius, bigRocksOnly))
            return true;
    }
    return false;
}

// Starts the ending at most once per cause, testing the causes by priority: player lost, defended
// target lost, destroy targets gone, all Jyin destroyed. MissionState is 0 for success, 1 for a
// lost objective and 2 for a lost player.
void CMission::CheckMissionObjectives()
{
    static const char* const kName = "CMission::CheckMissionObjectives";
    TraceMessage("Entering CMission::CheckMissionObjectives!", kName, 1);
    const DWORD now = GetTickCount();

    // Comes before the test for an ending already set, so the player's death overrides a success
    // or failure still counting down. The test on state 2 keeps the delay from restarting on every
    // call.
    if ((!Player || Player->LifeState == kDead) && GameState::MissionState != 2)
    {
        GameState::MissionState = 2;
        EndingTime = now + kEndingDelay;
        TraceMessage("Player Dead - Leaving CheckMissionObjectives!", kName, 0);
        return;
    }
    if (!GameState::EyeCatch && EndingTime)
    {
        TraceMessage("Ending Already Set - Leaving CheckMissionObjectives!", kName, 0);
        return;
    }
    // The demo's fixed end is counted as close when five seconds or less remain.
    if (GameState::EyeCatch && EndingTime && !TickIsPast(*EndingTime, now + kEndingDelay))
    {
        TraceMessage("EyeCatch Close to End - Leaving CheckMissionObjectives!", kName, 0);
        return;
    }
    for (int slot = 0; slot < kObjectiveSlots; ++slot)
    {
        const MissionObjective* objective = Objectives[slot];
        if (objective && objective->Type == kObjectiveDefend && !objective->Target)
        {
            // Selects the lost objective so that DrawMissionMessages prints its name.
            CurrentObjective = slot;
            GameState::MissionState = 1;
            EndingTime = now + kEndingDelay;
            TraceMessage("Failure - Leaving CheckMissionObjectives!", kName, 0);
            return;
        }
    }
    bool anyDestroy = false;
    bool destroyLeft = false;
    for (const MissionObjective* objective : Objectives)
    {
        if (!objective || objective->Type != kObjectiveDestroy)
            continue;
        anyDestroy = true;
        destroyLeft = destroyLeft || objective->Target;
    }
    // Without anyDestroy, a mission that has only defend objectives would count as won at once.
    if (anyDestroy && !destroyLeft)
    {
        GameState::MissionState = 0;
        EndingTime = now + kEndingDelay;
        TraceMessage("Objectives Destroyed - Leaving CheckMissionObjectives!", kName, 0);
        return;
    }
    if (JyinDestroyed == JyinTotal)
    {
        EndingTime = now + kEndingDelay;
        TraceMessage("All Enemies Destroyed - Leaving CheckMissionObjectives!", kName, 0);
        return;
    }
    TraceMessage("Leaving CMission::CheckMissionObjectives!", kName, 0);
}

HRESULT CMission::UpdateObjectives()
{
    try
    {
        const MissionObjective* current = Objectives[CurrentObjective];
        if (HasTarget(current) && IsDeadCraft(current->Target))
        {
            // Searches onward with wrap-around from the last slot to the first. After
            // kObjectiveSlots steps it is back where it began, so the loop ends even when no other
            // slot has a target.
            for (int step = 0; step < kObjectiveSlots; ++step)
            {
                CurrentObjective = (CurrentObjective + 1) % kObjectiveSlots;
                if (HasTarget(Objectives[CurrentObjective]))
                    break;
            }
        }
        // Runs after the search above, which needs the current target still set to notice its
        // death. The null left here is what CheckMissionObjectives takes as a loss.
        for (MissionObjective* objective : Objectives)
            if (HasTarget(objective) && IsDeadCraft(objective->Target))
                objective->Target = nullptr;
        return S_OK;
    }
    catch (...)
    {
        ReportError("Update Objectives Error", "CMission::RenderAndRunScreen");
        return E_FAIL;
    }
}

void CMission::RunEnding()
{
    // EndingTime is optional, so an empty value means no ending, and any tick count, even 0, is a
    // valid time.
    if (!EndingTime || !TickIsPast(GetTickCount(), *EndingTime))
        return;
    if (GameState::EyeCatch)
    {
        SetNextScreen(SCREEN_ADVERTISEMENT);
        return;
    }
    // Only success leads to the results screen; both kinds of failure go to the advertisement
    // screen. Without a player the score is 0.
    SetNextScreen(GameState::MissionState == 0 ? SCREEN_RESULTS : SCREEN_ADVERTISEMENT);
    GameState::MissionScore = Player ? Player->Score : 0;
}

HRESULT CMission::DrawMissionMessages()
{
    static const char* const kName = "CMission::RenderScreen";
    if (GameState::EyeCatch)
        return S_OK;
    const int middle = D3DState::ScreenHeight / 2;
    const MissionObjective* current = Objectives[CurrentObjective];
    // The ending text takes precedence over the starting message, and it needs a current objective
    // because the failure line reads its name.
    if (EndingTime && current)
    {
        const char* status = "- Mission Successful -";
        // The success text stands unless one of the failure states below replaces it.
        char secondary[96] = "All Objectives Achieved";
        if (GameState::MissionState == 2)
        {
            status = "- Mission Failure -";
            std::snprintf(secondary, sizeof secondary, "Player Destroyed");
        }
        else if (GameState::MissionState == 1)
        {
            status = "- Mission Failure -";
            std::snprintf(secondary, sizeof secondary, "\"%s\" Destroyed", current->Name);
        }
        if (HRESULT hr = PrintCentred(status, middle); FAILED(hr))
        {
            ReportError("Draw Mission Status Failed!", kName);
            return hr;
        }
        if (HRESULT hr = PrintCentred(secondary, middle + 32); FAILED(hr))
        {
            ReportError("Draw Secondary Message Failed!", kName);
            return hr;
        }
        return S_OK;
    }
    if (StartMessageFrames > 0)
    {
        if (HRESULT hr = PrintCentred("- Defend Docking Points -", middle); FAILED(hr))
        {
            ReportError("Draw Starting Message Failed!", kName);
            return hr;
        }
    }
    return S_OK;
}
