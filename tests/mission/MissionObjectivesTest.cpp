// The mission's set-up, the placement test, the verdict, the ending and the mission messages.
#include "MissionFixture.h"

#include "graphics/D3DState.h"
#include "shell/core/GameState.h"
#include "shell/core/Ticks.h"
#include "world/CraftClasses.h"
#include "world/Debris.h"
#include "world/Player.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // The difference is stored in a named vector because D3DXVec3Length takes a pointer, and the
    // address of a temporary cannot be passed.
    const D3DXVECTOR3 gap = a - b;
    return D3DXVec3Length(&gap);
}

// Each axis is checked on its own, so a failure tells which component is off. EXPECT_FLOAT_EQ
// allows a few units in the last place, which the computed camera positions need. A failure is
// reported at a line in this helper, not at the caller's.
void ExpectAt(const D3DXVECTOR3& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}
} // namespace

// The lists are read by index, so the order in which the set-up adds its craft is itself under
// test: the player at 0, the docking points at 1 and 2, two more craft at 3 and 4, and the
// fighters from 5 to 7. Changing that order breaks this test even if the same craft are placed.
TEST_F(MissionTest, SetUpPlacesEveryCraftAndRockOfTheMission)
{
    CMission& mission = Loaded();
    EXPECT_EQ(mission.JyinTotal, 120);
    EXPECT_EQ(mission.JyinDestroyed, 0);

    // The alliance list, full, in the order of the set-up.
    ASSERT_EQ(mission.AllianceList.GetCount(), 8);
    CEntity* player = mission.AllianceList.GetAt(0);
    EXPECT_EQ(player, mission.Player);
    EXPECT_TRUE(player->IsKindOf(kKindPlayer));
    ExpectAt(player->Position, 0.0f, 0.0f, 3000.0f);
    // Spot i, name i and objective slot i belong together, and the craft itself is entry 1 + i of
    // the alliance list, since the player holds entry 0.
    const D3DXVECTOR3 dockingSpots[] = {{500.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, -1500.0f}};
    const char* const names[] = {"D.Point A", "D.Point B"};
    for (int i = 0; i < 2; ++i)
    {
        CEntity* point = mission.AllianceList.GetAt(1 + i);
        EXPECT_TRUE(point->IsKindOf(kKindDockingPoint));
        ExpectAt(point->Position, dockingSpots[i].x, dockingSpots[i].y, dockingSpots[i].z);
        EXPECT_EQ(point->Blocker, 1);
        EXPECT_FLOAT_EQ(point->Yaw, 3.926991f);
        // ASSERT rather than EXPECT, because the lines below dereference the objective.
        ASSERT_NE(mission.Objectives[i], nullptr);
        EXPECT_EQ(mission.Objectives[i]->Target, point);
        EXPECT_EQ(mission.Objectives[i]->Type, kObjectiveDefend);
        EXPECT_STREQ(mission.Objectives[i]->Name, names[i]);
    }
    for (int slot = 2; slot < kObjectiveSlots; ++slot)
        EXPECT_EQ(mission.Objectives[slot], nullptr);
    // The cast gives null for any other class, so this checks the concrete type of the craft.
    EXPECT_NE(dynamic_cast<CZeziZirevStriker*>(mission.AllianceList.GetAt(3)), nullptr);
    ExpectAt(mission.AllianceList.GetAt(3)->Position, 100.0f, 0.0f, 2800.0f);
    ExpectAt(mission.AllianceList.GetAt(4)->Position, -100.0f, 0.0f, 2800.0f);
    for (int i = 5; i < 8; ++i)
    {
        CEntity* fighter = mission.AllianceList.GetAt(i);
        EXPECT_NE(dynamic_cast<CMSFighter*>(fighter), nullptr);
        // The fighters are scattered over x from 0 to 1000 and z from -500 to 500. Docking point A
        // at (500, 0, 0) lies in the middle of that square, so a random spot can hit it unless the
        // set-up tests for overlap.
        EXPECT_LE(std::fabs(fighter->Position.x - 500.0f), 500.0f);
        EXPECT_LE(std::fabs(fighter->Position.z), 500.0f);
        for (int point = 1; point <= 2; ++point)
        {
            const CEntity* dock = mission.AllianceList.GetAt(point);
            // Touching is allowed: a distance equal to the sum of the two radii passes.
            EXPECT_GE(Distance(fighter->Position, dock->Position), fighter->Radius + dock->Radius);
        }
    }

    // The first Jyin complement, without warp-in.
    ASSERT_EQ(mission.EnemyList.GetCount(), 20);
    // This loop and the ones below end on the null that GetAt gives past the last entry. The count
    // is asserted first, because a list that came out empty would otherwise pass without a single
    // check.
    for (int i = 0; CEntity* craft = mission.EnemyList.GetAt(i); ++i)
    {
        // The offsets centre the square on (-500, -1000), so x runs from -3500 to 2500 and z from
        // -4000 to 2000.
        EXPECT_LE(std::fabs(craft->Position.x + 500.0f), 3000.0f);
        EXPECT_LE(std::fabs(craft->Position.z + 1000.0f), 3000.0f);
        EXPECT_EQ(craft->WarpState, kWarpNone);
    }
    EXPECT_FALSE(TickIsPast(mission.NextWaveTime, GetTickCount() + 5000));

    // Two big rocks first, then the field scattered over the start square.
    ASSERT_EQ(mission.RockList.GetCount(), 60);
    ExpectAt(mission.RockList.GetAt(0)->Position, 1000.0f, 0.0f, 1000.0f);
    ExpectAt(mission.RockList.GetAt(1)->Position, 500.0f, 0.0f, -2500.0f);
    for (int i = 2; CObject* rock = mission.RockList.GetAt(i); ++i)
    {
        EXPECT_LE(std::fabs(rock->Position.x), 7500.0f);
        EXPECT_LE(std::fabs(rock->Position.z), 7500.0f);
        const float y = rock->Position.y;
        // A rock lies either exactly in the plane y = 0 or well clear of it. With a radius of 50
        // it must be at least 100 above or below, which leaves a gap of at least one radius
        // between its edge and the plane.
        EXPECT_TRUE(y == 0.0f || std::fabs(y) >= 2.0f * rock->Radius) << y << " radius " << rock->Radius;
    }
    ASSERT_EQ(mission.BackRockList.GetCount(), 120);
    for (int i = 0; CBackDebris* rock = mission.BackRockList.GetAt(i); ++i)
    {
        EXPECT_LE(std::fabs(rock->Position.x), 7500.0f);
        // The radius is taken off first, so the range applies to the lowest point of the rock.
        // With a radius of 100, a raised rock has its centre between 500 and 900, and a negative y
        // fails.
        const float height = rock->Position.y - rock->GetRadius();
        EXPECT_TRUE(rock->Position.y == 0.0f || (height >= 400.0f && height <= 800.0f)) << rock->Position.y;
    }

    // The camera behind the player, looking ahead of it.
    ExpectAt(mission.Eye, player->Position.x - player->Forward.x * 160.0f, 40.0f,
             player->Position.z - player->Forward.z * 160.0f);
    // The look-at point follows all three components of Forward, while the eye above is checked
    // against a fixed height of 40.
    ExpectAt(mission.LookAt, player->Position.x + player->Forward.x * 48.0f,
             player->Position.y + player->Forward.y * 48.0f, player->Position.z + player->Forward.z * 48.0f);
    // Both eye positions start out equal, so the difference between them is zero before the first
    // camera update.
    ExpectAt(mission.PreviousEye, mission.Eye.x, mission.Eye.y, mission.Eye.z);
}

// One objective, one small rock and one big rock are set far apart, so each case can meet only one
// of them. All cases test a radius of 50, and the trace tells which branch gave the answer.
TEST_F(MissionTest, PlacementOverlapCountsOnlyStrictOverlapWithObjectivesAndRocks)
{
    CMission& mission = Bare();
    CDockingPoint* point = new CDockingPoint;
    point->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    point->Radius = 100.0f;
    mission.AllianceList.Add(point);
    // The objective sits in slot 3, so it is found only if the search goes on to that slot.
    mission.Objectives[3] = new MissionObjective{point, kObjectiveDefend, "Point"};
    CDebris* small = new CDebris(2);
    small->SetPosition(D3DXVECTOR3(5000.0f, 0.0f, 0.0f));
    small->Radius = 50.0f;
    mission.RockList.Add(small);
    CDebris* big = new CDebris(0);
    big->SetPosition(D3DXVECTOR3(-5000.0f, 0.0f, 0.0f));
    big->Radius = 250.0f;
    mission.RockList.Add(big);

    struct Case
    {
        D3DXVECTOR3 position;
        int bigRocksOnly;
        int overlap;
        const char* trace;
    };
    // The limit is the sum of the radii, and reaching it exactly is no overlap. For the objective
    // it is 100 + 50 = 150: 149.9 overlaps, 150 does not, and that case lies along y to show that
    // height counts. The small rock's limit is 100, so a point 90 away overlaps, but only when
    // small rocks are included. The big rock's limit is 300: 299 away overlaps, 300 does not.
    const Case cases[] = {
        {{149.9f, 0.0f, 0.0f}, 1, 1, "Objective Overlap - Leaving CheckForPlacementOverlap!"},
        {{0.0f, 150.0f, 0.0f}, 1, 0, "Leaving CMission::CheckForPlacementOverlap!"},
        {{5090.0f, 0.0f, 0.0f}, 0, 1, "Object Overlap - Leaving CheckForPlacementOverlap!"},
        {{5090.0f, 0.0f, 0.0f}, 1, 0, "Leaving CMission::CheckForPlacementOverlap!"},
        {{-5299.0f, 0.0f, 0.0f}, 1, 1, "Object Overlap - Leaving CheckForPlacementOverlap!"},
        {{-5300.0f, 0.0f, 0.0f}, 1, 0, "Leaving CMission::CheckForPlacementOverlap!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position.x);
        // ElementsAre wants exactly two traces in this order, so those of the case before must be
        // gone before the call.
        Forget();
        EXPECT_EQ(mission.CheckForPlacementOverlap(c.position, 50.0f, c.bigRocksOnly), c.overlap);
        EXPECT_THAT(Traces("CMission::CheckForPlacementOverlap"),
                    ElementsAre("Entering CMission::CheckForPlacementOverlap!", c.trace));
    }
}

// The rows pin down the precedence. A dead or absent player comes before everything, even a
// pending ending; a pending ending comes before a lost docking point. A success leaves
// MissionState at 0 and shows only in the ending time, whereas a lost docking point gives 1 and a
// lost player 2.
TEST_F(MissionTest, TheVerdictTakesTheFirstRowThatApplies)
{
    struct Case
    {
        const char* name;
        int eyeCatch;
        std::function<void(CMission&)> arrange;
        int missionState;
        // True if the check must set the ending to five seconds from now; false if it must leave
        // EndingTime as it was, including having no value.
        bool endingMoved;
        int currentObjective;
        const char* trace;
    };
    const Case cases[] = {
        {"nothing decided", 0, [](CMission&) {}, 0, false, 0, "Leaving CMission::CheckMissionObjectives!"},
        {"player dead", 0, [](CMission& m) { m.Player->LifeState = kDead; }, 2, true, 0,
         "Player Dead - Leaving CheckMissionObjectives!"},
        {"player dying", 0, [](CMission& m) { m.Player->LifeState = kDying; }, 0, false, 0,
         "Leaving CMission::CheckMissionObjectives!"},
        {"player gone", 0, [](CMission& m) { m.Player = nullptr; }, 2, true, 0,
         "Player Dead - Leaving CheckMissionObjectives!"},
        {"docking point B lost", 0, [](CMission& m) { m.Objectives[1]->Target = nullptr; }, 1, true, 1,
         "Failure - Leaving CheckMissionObjectives!"},
        {"every Jyin destroyed", 0, [](CMission& m) { m.JyinDestroyed = 120; }, 0, true, 0,
         "All Enemies Destroyed - Leaving CheckMissionObjectives!"},
        {"destroy objective achieved", 0,
         [](CMission& m) {
             // A null target means the opposite for the two objective types: a destroy objective
             // is achieved by it, a defend objective is lost.
             m.Objectives[2] = new MissionObjective{nullptr, kObjectiveDestroy, "Base"};
         },
         0, true, 0, "Objectives Destroyed - Leaving CheckMissionObjectives!"},
        {"ending already set", 0,
         [](CMission& m)
         {
             // With 90 ms of the pending ending left at the check, the lost docking point no
             // longer changes the state or the time.
             m.EndingTime = GetTickCount() + 100;
             m.Objectives[0]->Target = nullptr;
         },
         0, false, 0, "Ending Already Set - Leaving CheckMissionObjectives!"},
        {"success pending, then the player dies", 0,
         [](CMission& m)
         {
             // The same pending ending does not protect the player: the state becomes 2 and the
             // ending starts again at the full five seconds.
             m.EndingTime = GetTickCount() + 100;
             m.Player->LifeState = kDead;
         },
         2, true, 0, "Player Dead - Leaving CheckMissionObjectives!"},
        {"demo far from its end", 1, [](CMission& m) { m.Objectives[0]->Target = nullptr; }, 1, true, 0,
         "Failure - Leaving CheckMissionObjectives!"},
        {"demo close to its end", 1,
         [](CMission& m)
         {
             // At the check 4990 ms remain, which counts as close to the end, so the lost docking
             // point brings no verdict. The row above keeps the ending time from the set-up and
             // does fail.
             m.EndingTime = GetTickCount() + 5000;
             m.Objectives[0]->Target = nullptr;
         },
         0, false, 0, "EyeCatch Close to End - Leaving CheckMissionObjectives!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before Loaded, so the set-up already runs with the demo flag of this case.
        GameState::EyeCatch = c.eyeCatch;
        CMission& mission = Loaded();
        c.arrange(mission);
        const std::optional<DWORD> endingBefore = mission.EndingTime;
        // The step keeps an untouched ending apart from a rewritten one. In the last row the
        // ending is the old tick + 5000; without the step, a wrong reset to now + 5000 would give
        // the same value and pass.
        Clock().Step(10);
        mission.CheckMissionObjectives();
        EXPECT_EQ(GameState::MissionState, c.missionState);
        EXPECT_EQ(mission.EndingTime,
                  c.endingMoved ? std::optional<DWORD>(GetTickCount() + 5000) : endingBefore);
        EXPECT_EQ(mission.CurrentObjective, c.currentObjective);
        EXPECT_THAT(Traces("CMission::CheckMissionObjectives"),
                    ElementsAre("Entering CMission::CheckMissionObjectives!", c.trace));
    }
}

// Follows one loss through the whole chain: UpdateObjectives clears the target of the dead craft,
// CheckMissionObjectives reads that null as a failure, DrawMissionMessages names the lost
// objective, and RunEnding changes the screen. The calls must come in this order, as each works on
// what the one before left.
TEST_F(MissionTest, ALostDockingPointFailsTheMissionAndLeavesForTheAdvertisement)
{
    CMission& mission = Loaded();
    CEntity* pointA = mission.AllianceList.GetAt(1);
    mission.Player->Score = 777;
    pointA->LifeState = kDead;

    ASSERT_EQ(mission.UpdateObjectives(), S_OK);
    EXPECT_EQ(mission.Objectives[0]->Target, nullptr);
    EXPECT_EQ(mission.CurrentObjective, 1);

    mission.CheckMissionObjectives();
    EXPECT_EQ(GameState::MissionState, 1);
    // The verdict turns CurrentObjective back from 1 to the lost slot 0, and the message below
    // names "D.Point A".
    EXPECT_EQ(mission.CurrentObjective, 0);
    EXPECT_EQ(mission.EndingTime, GetTickCount() + 5000);

    // Direct3D accepts draw calls only between BeginScene and EndScene.
    BeginScene();
    Forget();
    ASSERT_EQ(mission.DrawMissionMessages(), S_OK);
    const std::vector<Print> prints = Prints();
    ASSERT_EQ(prints.size(), 2u);
    // "- Mission Failure -" and "\"D.Point A\" Destroyed", centred on the 16-pixel face.
    EXPECT_EQ(prints[0].text, "- Mission Failure -");
    // 19 characters of 16 pixels are 304 wide, so the text starts at x = 248. The second line has
    // 21 characters and starts at 232.
    EXPECT_EQ(prints[0].x, (800 - 16 * 19) / 2);
    EXPECT_EQ(prints[0].y, 300);
    EXPECT_EQ(prints[0].color, 0xff00ff00u);
    EXPECT_EQ(prints[1].text, "\"D.Point A\" Destroyed");
    EXPECT_EQ(prints[1].x, (800 - 16 * 21) / 2);
    EXPECT_EQ(prints[1].y, 332);

    // The hand-over waits until the ending time has passed.
    Clock().Step(5000);
    mission.RunEnding();
    // At exactly the ending tick nothing happens yet; the comparison is strict, and one tick more
    // hands over.
    EXPECT_EQ(GameState::NextScreenId, 3);
    Clock().Step(1);
    mission.RunEnding();
    EXPECT_EQ(GameState::NextScreenId, SCREEN_ADVERTISEMENT);
    EXPECT_EQ(GameState::MissionScore, 777u);
}

TEST_F(MissionTest, TheVerdictMessages)
{
    struct Case
    {
        const char* what;
        // Only arranges the mission; the verdict itself comes from CheckMissionObjectives in the
        // loop.
        std::function<void(CMission&)> verdict;
        const char* status;
        const char* secondary;
    } cases[] = {
        {"every Jyin destroyed", [](CMission& m) { m.JyinDestroyed = 120; }, "- Mission Successful -",
         "All Objectives Achieved"},
        {"the player craft dead", [](CMission& m) { m.Player->LifeState = kDead; }, "- Mission Failure -",
         "Player Destroyed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMission& mission = Loaded();
        c.verdict(mission);
        mission.CheckMissionObjectives();
        BeginScene();
        Forget();
        ASSERT_EQ(mission.DrawMissionMessages(), S_OK);
        const std::vector<Print> prints = Prints();
        ASSERT_EQ(prints.size(), 2u);
        EXPECT_EQ(prints[0].text, c.status);
        EXPECT_EQ(prints[1].text, c.secondary);
        // Centred on the 16-pixel face, 32 pixels below the middle.
        EXPECT_EQ(prints[1].x, (800 - 16 * static_cast<int>(std::strlen(c.secondary))) / 2);
        EXPECT_EQ(prints[1].y, 332);
        // Closes the scene of this case, since Direct3D refuses a BeginScene inside an open one.
        D3DState::Device->EndScene();
    }
}

TEST_F(MissionTest, ASuccessHandsTheScoreToTheResults)
{
    CMission& mission = Loaded();
    mission.JyinDestroyed = 120;
    mission.Player->Score = 1234;
    mission.CheckMissionObjectives();
    // One tick beyond the 5000 of the verdict, as the ending must have passed and not just been
    // reached.
    Clock().Step(5001);
    mission.RunEnding();
    EXPECT_EQ(GameState::NextScreenId, SCREEN_RESULTS);
    EXPECT_EQ(GameState::MissionScore, 1234u);
    // Without a player craft the score handed over is 0.
    mission.Player = nullptr;
    // The ending time is still past, so a second call hands over again and reads the score anew.
    mission.RunEnding();
    EXPECT_EQ(GameState::MissionScore, 0u);
}

// Tick counts are 32 bits wide and wrap to 0, so the time left cannot be judged by a plain
// comparison. 0xffffec78 + 5000 gives exactly 0, which must count as a real ending time and not as
// none; 0xfffff000 + 5000 wraps to 0x388, below the tick of the verdict.
TEST_F(MissionTest, TheEndingComesFiveSecondsAfterTheVerdictAtAnyTickCount)
{
    // Just after boot, either side of 2^31, an ending that falls on tick 0 itself, and across the wrap.
    for (const DWORD verdict : {0x00000010u, 0x7ffff000u, 0x80000010u, 0xffffec78u, 0xfffff000u})
    {
        SCOPED_TRACE(verdict);
        // Undoes the screen change of the previous pass, without which the "not before" check
        // below would fail.
        GameState::NextScreenId = GameState::CurrentScreenId = SCREEN_MISSION;
        CMission& mission = Loaded();
        Clock().SetTickCount(verdict);
        mission.Player->LifeState = kDead;
        mission.CheckMissionObjectives();
        ASSERT_EQ(mission.EndingTime, static_cast<DWORD>(verdict + 5000));
        Clock().Step(5000);
        ASSERT_EQ(mission.RunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
        EXPECT_EQ(GameState::NextScreenId, SCREEN_MISSION) << "not before the five seconds are over";
        Clock().Step(1);
        ASSERT_EQ(mission.RunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
        EXPECT_EQ(GameState::NextScreenId, SCREEN_ADVERTISEMENT);
    }
    // These are globals that outlive the fixture's mission, so they are put back for the tests
    // that follow.
    GameState::NextScreenId = GameState::CurrentScreenId = 0;
}

TEST_F(MissionTest, TheStartingMessageShowsUntilItsFramesRunOut)
{
    CMission& mission = Loaded();
    BeginScene();
    ASSERT_EQ(mission.DrawMissionMessages(), S_OK);
    std::vector<Print> prints = Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].text, "- Defend Docking Points -");
    EXPECT_EQ(prints[0].x, (800 - 16 * 25) / 2);

    // No verdict has been reached, so with the frames used up nothing is left to print.
    mission.StartMessageFrames = 0;
    Forget();
    ASSERT_EQ(mission.DrawMissionMessages(), S_OK);
    EXPECT_TRUE(Prints().empty());

    // The attract demo shows no message at all.
    mission.StartMessageFrames = 300;
    GameState::EyeCatch = 1;
    ASSERT_EQ(mission.DrawMissionMessages(), S_OK);
    EXPECT_TRUE(Prints().empty());
}
