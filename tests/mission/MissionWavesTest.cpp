// Jyin waves, rock refills and the recycling of the field around the camera.
#include "MissionFixture.h"

#include "world/CraftClasses.h"
#include "world/Debris.h"
#include "world/Player.h"

#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
// Fills the enemy list with count scouts far from the spawn point.
void ListEnemies(CMission& mission, int count)
{
    for (int i = 0; i < count; ++i)
    {
        CJyinScout* scout = new CJyinScout;
        // Scouts stand at x = 20000, 20100 and so on, well outside the wave square that reaches
        // 1000 either way from the spawn point, so they fill slots without taking up places for
        // new craft.
        scout->SetPosition(D3DXVECTOR3(20000.0f + 100.0f * i, 0.0f, 0.0f));
        mission.EnemyList.Add(scout);
    }
}

float HorizontalDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // The y difference is left out on purpose: the field's limits and the refill ring are measured
    // on the plane, whatever height a rock has.
    return std::hypot(a.x - b.x, a.z - b.z);
}
} // namespace

TEST_F(MissionTest, AWaveBringsFiveCraftOrOneAsTheSlotsAndTheTotalAllow)
{
    struct Case
    {
        int listed;
        int destroyed;
        int arriving;
        const char* trace;
    };
    // The rows pin two caps, 20 craft listed at once and 120 listed plus destroyed. With 10 listed
    // and 105 destroyed, 115 are used and a full five still fit; with 18 and 100 only two are
    // left, and a single craft comes instead of a short wave.
    const Case cases[] = {
        {10, 30, 5, "Leaving CMission::RefillJyinForces!"},
        {10, 105, 5, "Leaving CMission::RefillJyinForces!"}, // exactly five left to come
        {15, 30, 5, "Leaving CMission::RefillJyinForces!"},  // exactly five free slots
        {18, 100, 1, "Leaving CMission::RefillJyinForces!"}, // two left to come
        {17, 50, 1, "Leaving CMission::RefillJyinForces!"},  // three free slots
        {20, 0, 0, "List Full - Leaving RefillJyinForces!"},
        {15, 105, 0, "Limit Reached - Leaving RefillJyinForces!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.listed << " listed, " << c.destroyed << " destroyed");
        CMission& mission = Bare();
        ListEnemies(mission, c.listed);
        mission.JyinDestroyed = c.destroyed;
        // A wave time equal to the current tick count is already due, so only the two caps decide
        // what arrives.
        mission.NextWaveTime = GetTickCount();
        Forget();
        // The argument is an assignment: it sets the mission's own spawn point and passes the same
        // value, so both agree whichever of them the refill reads.
        mission.RefillJyinForces(mission.JyinSpawnPoint = D3DXVECTOR3(-500.0f, 0.0f, -1000.0f), 0);

        EXPECT_EQ(mission.EnemyList.GetCount(), c.listed + c.arriving);
        // New craft are appended, so starting at index c.listed skips the scouts; GetAt gives null
        // past the end, which stops the loop.
        for (int i = c.listed; CEntity* craft = mission.EnemyList.GetAt(i); ++i)
        {
            // Adding 500 undoes the spawn x of -500, so x must lie in [-1500, 500]; likewise z
            // must lie in [-2000, 0].
            EXPECT_LE(std::fabs(craft->Position.x + 500.0f), 1000.0f);
            EXPECT_LE(std::fabs(craft->Position.z + 1000.0f), 1000.0f);
            EXPECT_EQ(craft->WarpState, kWarpIn);
        }
        // The sound belongs to the wave, not to the craft: five arrivals still play effect 10
        // once, and a refused wave plays nothing.
        EXPECT_EQ(EffectPlays(10), c.arriving > 0 ? 1 : 0);
        EXPECT_THAT(Traces("CMission::RefillJyinForces"),
                    ElementsAre("Entering CMission::RefillJyinForces!", c.trace));
        if (c.arriving > 0)
        {
            // The unsigned difference is cast to int so that a next wave time in the past shows up
            // as a negative delay. The next wave is due a whole number of seconds later, 0 to 5,
            // and the exact multiple of 1000 needs a tick count that stands still since the call.
            const int delay = static_cast<int>(mission.NextWaveTime - GetTickCount());
            EXPECT_TRUE(delay % 1000 == 0 && delay >= 0 && delay <= 5000) << delay;
        }
    }
}

TEST_F(MissionTest, NoWaveComesBeforeItsTimeAtAnyTickCount)
{
    // A wave due a second later: just after boot, and due across 2^31 and across the wrap at 2^32.
    for (const DWORD made : {0x00000010u, 0x7ffffe0cu, 0xfffffe0cu})
    {
        SCOPED_TRACE(made);
        Clock().SetTickCount(made);
        CMission& mission = Bare();
        // For 0xfffffe0c, which is 500 below 2^32, the sum wraps round to 500. A plain "now <
        // NextWaveTime" would then call the wave due at once; the refill has to judge by the
        // wrapped difference.
        mission.NextWaveTime = made + 1000;
        // 999 is the last tick before the wave is due, so together with the check at 1000 below
        // this fixes the boundary to the millisecond.
        for (const DWORD early : {0u, 999u})
        {
            Clock().SetTickCount(made + early);
            Forget();
            mission.RefillJyinForces(mission.JyinSpawnPoint, 0);
            EXPECT_EQ(mission.EnemyList.GetCount(), 0) << early;
            EXPECT_THAT(
                Traces("CMission::RefillJyinForces"),
                ElementsAre("Entering CMission::RefillJyinForces!", "Too Soon - Leaving RefillJyinForces!"));
            EXPECT_EQ(EffectPlays(10), 0);
        }

        // Exactly at the due tick the wave comes; the refused calls before it must have left
        // NextWaveTime alone, or this call would be too soon as well.
        Clock().SetTickCount(made + 1000);
        Forget();
        mission.RefillJyinForces(mission.JyinSpawnPoint, 0);
        EXPECT_EQ(mission.EnemyList.GetCount(), 5);
        EXPECT_EQ(EffectPlays(10), 1);
    }
}

TEST_F(MissionTest, AWaveWithNoFreePlaceGivesUpInsteadOfHanging)
{
    CMission& mission = Bare();
    // A big rock over the whole wave square around the spawn point.
    CDebris* rock = new CDebris(0);
    rock->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    rock->Radius = 5000.0f;
    mission.RockList.Add(rock);
    // The corners of the wave square are about 1414 from the spawn point and the rock reaches
    // 5000, so each place tried is taken. Coming back from this call at all is half of the test.
    mission.RefillJyinForces(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(mission.EnemyList.GetCount(), 0);

    // Likewise a rock refill finds no place on a ring inside a huge rock, and tries again later.
    rock->Radius = 20000.0f;
    mission.RefillRegularRocks(0);
    // The one rock counted is the huge one itself: nothing was added.
    EXPECT_EQ(mission.RockList.GetCount(), 1);
}

TEST_F(MissionTest, RecyclingReplacesSmallRocksLeftBeyondTheFieldOnTheRingAroundTheCamera)
{
    CMission& mission = Bare();
    // The same craft is both the mission's Player and a member of the alliance list. RecycleField
    // leaves early without a player, so this must be set before the call.
    mission.AllianceList.Add(mission.Player = new CPlayer(TemplatePlayer));
    // The next wave is put 100 seconds off, so the pass deals with rocks only.
    mission.NextWaveTime = GetTickCount() + 100000;
    mission.Eye = D3DXVECTOR3(100.0f, 40.0f, 200.0f);
    const D3DXVECTOR3 foot(100.0f, 0.0f, 200.0f);

    struct Placed
    {
        float radius;
        float distance;
        bool stays;
    };
    // A rock goes only if it is both small (radius under 100) and more than 10000 away. The third
    // row is far beyond the edge but exactly 100 in radius, so it stays.
    const Placed placed[] = {
        {80.0f, 10000.0f, true},  // exactly on the edge
        {80.0f, 10000.5f, false}, // just beyond
        {100.0f, 15000.0f, true}, // not small
        {50.0f, 3000.0f, true},
    };
    // A deleted rock's memory may serve a new one: rocks are told apart by their places.
    std::vector<D3DXVECTOR3> spots;
    for (const Placed& p : placed)
    {
        CDebris* rock = new CDebris(2);
        rock->Radius = p.radius;
        // The height of 300 shows that distance is taken on the plane: in space the first rock
        // would be about 10003 from the eye and would be dropped, though it must stay.
        spots.push_back(foot + D3DXVECTOR3(p.distance, 300.0f, 0.0f));
        rock->SetPosition(spots.back());
        mission.RockList.Add(rock);
    }
    CBackDebris* farBackRock = new CBackDebris(2);
    const D3DXVECTOR3 backSpot = foot + D3DXVECTOR3(0.0f, 500.0f, 12000.0f);
    farBackRock->SetPosition(backSpot);
    // The radius is read before the pass, because the pass may delete this rock and the pointer
    // must not be used afterwards. At 12000 it is beyond the edge, so its size alone decides
    // whether it stays.
    const bool backRockSmall = farBackRock->GetRadius() < 100.0f;
    mission.BackRockList.Add(farBackRock);

    ASSERT_EQ(mission.RecycleField(), S_OK);
    // The refill tops the list up to a fixed total: three of the four placed rocks stay, so 57 of
    // these 60 are new.
    EXPECT_EQ(mission.RockList.GetCount(), 60);
    EXPECT_EQ(mission.BackRockList.GetCount(), 120);
    // Exact float comparison is right here, since a rock that stays is not moved and keeps the
    // very coordinates it was given.
    auto at = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    { return a.x == b.x && a.y == b.y && a.z == b.z; };
    for (std::size_t i = 0; i < spots.size(); ++i)
    {
        bool listed = false;
        for (int j = 0; CObject* rock = mission.RockList.GetAt(j); ++j)
            listed = listed || at(rock->Position, spots[i]);
        EXPECT_EQ(listed, placed[i].stays) << "rock " << i;
    }
    bool backRockListed = false;
    for (int j = 0; CBackDebris* rock = mission.BackRockList.GetAt(j); ++j)
        backRockListed = backRockListed || at(rock->Position, backSpot);
    EXPECT_EQ(backRockListed, !backRockSmall);

    // Every new rock lies on the ring 9900 from the camera's foot point.
    for (int j = 0; CObject* rock = mission.RockList.GetAt(j); ++j)
    {
        if (std::any_of(spots.begin(), spots.end(),
                        [&](const D3DXVECTOR3& s) { return at(rock->Position, s); }))
            continue;
        EXPECT_NEAR(HorizontalDistance(rock->Position, foot), 9900.0f, 0.5f);
        // A new rock lies on the plane or keeps at least two radii away from it, above or below:
        // one of radius 50 may sit at 0, or at 100 and more, but not at 60.
        EXPECT_TRUE(rock->Position.y == 0.0f || std::fabs(rock->Position.y) >= 2.0f * rock->Radius);
    }
    // Every new background rock lies on the plane or above the play space, 400 to 800 over its radius.
    int raised = 0;
    for (int j = 0; CBackDebris* rock = mission.BackRockList.GetAt(j); ++j)
    {
        if (at(rock->Position, backSpot))
            continue;
        const float r = rock->GetRadius();
        const float y = rock->Position.y;
        // For a radius of 50 a raised rock lies above 450 and at most at 850.
        EXPECT_TRUE(y == 0.0f || (y > r + 400.0f && y <= r + 800.0f)) << y << " over radius " << r;
        raised += y > 0.0f ? 1 : 0;
    }
    // Without this the loop would also pass if each new background rock lay on the plane.
    EXPECT_GT(raised, 0);
    EXPECT_THAT(Traces("CMission::RecycleField"),
                ElementsAre("Entering CMission::RecycleField!", "Leaving CMission::RecycleField!"));
}

TEST_F(MissionTest, WithoutAPlayerCraftTheFieldStaysAsItIs)
{
    CMission& mission = Bare();
    mission.NextWaveTime = GetTickCount();
    CDebris* rock = new CDebris(2);
    rock->Radius = 50.0f;
    // This rock is small and far out, and a wave is due, so with a player both lists would change.
    // That neither does shows the player check comes before the recycling and the refills.
    rock->SetPosition(D3DXVECTOR3(50000.0f, 0.0f, 0.0f));
    mission.RockList.Add(rock);

    ASSERT_EQ(mission.RecycleField(), S_OK);
    EXPECT_EQ(mission.RockList.GetCount(), 1);
    EXPECT_EQ(mission.EnemyList.GetCount(), 0);
    EXPECT_THAT(Traces("CMission::RecycleField"),
                ElementsAre("Entering CMission::RecycleField!", "Player Dead - Leaving RecycleField!"));
}
