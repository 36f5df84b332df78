// The removal of dead objects and the remains they leave.
#include "MissionFixture.h"

#include "graphics/Camera.h"
#include "world/CraftClasses.h"
#include "world/Debris.h"
#include "world/Player.h"
#include "world/Shot.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
// Sums the three kinds of remains; a destroyed craft leaves 50 chunks and 5 smoke puffs, 55 in
// all.
int JunkCount(const CJunkList& junk)
{
    return junk.Points.GetCount() + junk.Chunks.GetCount() + junk.Smoke.GetCount();
}

// The shot is allocated here and handed to the mission's ShotList; the tests do not delete it
// themselves.
CShot* NewShot(ShotState state)
{
    CShot* shot = new CShot;
    shot->State = state;
    return shot;
}
} // namespace

// Two dead shots lie side by side ahead of a live one. If the list closes the gap by shifting,
// removing entry 0 puts the second dead shot at index 0, and a loop that moved on to index 1 would
// miss it. The survivor is fading, which does not yet count as dead.
TEST_F(MissionTest, DeadShotsGoAndAShotMovedIntoAHoleIsExaminedAgain)
{
    CMission& mission = Bare();
    CShot* live = NewShot(kShotFading);
    mission.ShotList.Add(NewShot(kShotDead));
    mission.ShotList.Add(NewShot(kShotDead));
    mission.ShotList.Add(live);

    ASSERT_EQ(mission.RemoveDeadStuff(), S_OK);
    EXPECT_EQ(mission.ShotList.GetCount(), 1);
    EXPECT_EQ(mission.ShotList.GetAt(0), live);
    EXPECT_THAT(Traces("CMission::RemoveDeadStuff"),
                ElementsAre("Entering CMission::RemoveDeadStuff!", "Leaving CMission::RemoveDeadStuff!"));
}

TEST_F(MissionTest, SpentEffectsGoAndLiveOnesStay)
{
    CMission& mission = Bare();
    CExplosion* burning = new CExplosion(0.0f, 0.0f, 0.0f, 10.0f);
    CExplosion* spent = new CExplosion(0.0f, 0.0f, 0.0f, 10.0f);
    // An alpha of 0 is already spent. The faded impact below has -3, so falling past zero must
    // count as well as landing on it.
    spent->Alpha = 0;
    mission.ExplosionList.Add(spent);
    mission.ExplosionList.Add(burning);
    CImpact* faded = new CImpact(1.0f, 1.0f, 1.0f, 1.0f, 0, 0.0f, 0.0f, 0.0f, 5.0f);
    faded->Alpha = -3;
    mission.ImpactList.Add(faded);
    CShockWave* wave = new CShockWave(0.0f, 0.0f, 0.0f, 10.0f);
    wave->Alpha = 0;
    mission.ShockWaveList.Add(wave);

    ASSERT_EQ(mission.RemoveDeadStuff(), S_OK);
    EXPECT_EQ(mission.ExplosionList.GetCount(), 1);
    EXPECT_EQ(mission.ExplosionList.GetAt(0), burning);
    EXPECT_EQ(mission.ImpactList.GetCount(), 0);
    EXPECT_EQ(mission.ShockWaveList.GetCount(), 0);
}

// For a pod, running out of ammunition is what ends it; no LifeState is set here. The second pod
// keeps the ammunition it was built with and must stay, without adding to the explosion or the
// chunks.
TEST_F(MissionTest, APodOutOfAmmunitionBurstsIntoAnExplosionAndTenChunks)
{
    CMission& mission = Bare();
    CPod* pod = new CPod(nullptr);
    pod->Position = D3DXVECTOR3(10.0f, 20.0f, 30.0f);
    pod->Ammunition = 0;
    mission.PodList.Add(pod);
    CPod* armed = new CPod(nullptr);
    mission.PodList.Add(armed);

    ASSERT_EQ(mission.RemoveDeadStuff(), S_OK);
    EXPECT_EQ(mission.PodList.GetCount(), 1);
    EXPECT_EQ(mission.PodList.GetAt(0), armed);
    ASSERT_EQ(mission.ExplosionList.GetCount(), 1);
    EXPECT_FLOAT_EQ(mission.ExplosionList.GetAt(0)->Size, 60.0f);
    EXPECT_EQ(EffectPlays(7), 1);
    ASSERT_EQ(mission.JunkList.Chunks.GetCount(), 10);
    for (int i = 0; CJunk* chunk = mission.JunkList.Chunks.GetAt(i); ++i)
        EXPECT_LE(chunk->Size, 3.0f);
}

// Every pointer to the player must be cleared when it is removed, or it would dangle: the
// mission's own, the hunter's target, the shot's target and the pod's owner. Pointers to the
// living hunter must survive the same pass, which is why the shot's firer and the lined-up target
// are checked too.
TEST_F(MissionTest, ADestroyedPlayerIsForgottenEverywhereAndLeavesItsRemains)
{
    CMission& mission = Bare();
    CPlayer* player = new CPlayer(TemplatePlayer);
    mission.AllianceList.Add(player);
    mission.Player = player;
    CJyinScout* hunter = new CJyinScout;
    hunter->Target = player;
    mission.EnemyList.Add(hunter);
    CShot* shot = NewShot(kShotFlying);
    shot->Firer = hunter;
    shot->Target = player;
    mission.ShotList.Add(shot);
    CPod* pod = new CPod(player);
    mission.PodList.Add(pod);
    mission.LinedUpTarget = hunter;
    player->LifeState = kDead;
    // Copied now, because the player must not be read once it has been removed.
    const float radius = player->Radius;

    ASSERT_EQ(mission.RemoveDeadStuff(), S_OK);
    EXPECT_EQ(mission.Player, nullptr);
    EXPECT_EQ(mission.AllianceList.GetCount(), 0);
    EXPECT_EQ(hunter->Target, nullptr);
    EXPECT_EQ(shot->Target, nullptr);
    EXPECT_EQ(shot->Firer, hunter);
    EXPECT_EQ(pod->Owner, nullptr);
    EXPECT_EQ(mission.LinedUpTarget, hunter);
    // Explosion, 50 chunks, 5 smoke puffs and a shock wave.
    EXPECT_EQ(mission.ExplosionList.GetCount(), 1);
    EXPECT_EQ(mission.JunkList.Chunks.GetCount(), 50);
    EXPECT_EQ(mission.JunkList.Smoke.GetCount(), 5);
    ASSERT_EQ(mission.ShockWaveList.GetCount(), 1);
    EXPECT_FLOAT_EQ(mission.ShockWaveList.GetAt(0)->Radius, 0.1f * radius);
    // The dead craft came from the alliance list, so the count of destroyed Jyin stays put.
    EXPECT_EQ(mission.JyinDestroyed, 0);
}

// The first and the last of three scouts die, so the removal has to work around a live one between
// them. Each dead scout is held by something else: the first by the player's lock, the last by the
// objective and the fighter.
TEST_F(MissionTest, DestroyedJyinCraftAreCountedAndAnObjectiveForgetsItsCraft)
{
    CMission& mission = Bare();
    for (int i = 0; i < 3; ++i)
        mission.EnemyList.Add(new CJyinScout);
    mission.Objectives[0] = new MissionObjective{mission.EnemyList.GetAt(2), kObjectiveDestroy, "Scout"};
    // Starts above zero to show that the pass adds to the count: 7 + 2 = 9.
    mission.JyinDestroyed = 7;
    // The player's homing lock and a fighter's target on the craft about to go.
    CPlayer* player = new CPlayer(TemplatePlayer);
    mission.AllianceList.Add(mission.Player = player);
    player->AddLockTarget(mission.EnemyList.GetAt(0));
    ASSERT_EQ(player->GetLockCount(), 1);
    CMSFighter* fighter = new CMSFighter;
    fighter->Target = mission.EnemyList.GetAt(2);
    mission.AllianceList.Add(fighter);
    mission.EnemyList.GetAt(0)->LifeState = kDead;
    mission.EnemyList.GetAt(2)->LifeState = kDead;

    ASSERT_EQ(mission.RemoveDeadStuff(), S_OK);
    EXPECT_EQ(mission.EnemyList.GetCount(), 1);
    EXPECT_EQ(mission.JyinDestroyed, 9);
    EXPECT_EQ(mission.Objectives[0]->Target, nullptr);
    EXPECT_EQ(player->GetLockCount(), 0);
    EXPECT_EQ(fighter->Target, nullptr);
}

// The explosion list is filled to its limit of 300 before the scout dies. The new explosion is
// turned away, yet the effect still plays once and the junk and shock wave still appear, so these
// must not depend on the explosion having been added.
TEST_F(MissionTest, AFullExplosionListRefusesTheExplosionButTheRemainsStillCome)
{
    CMission& mission = Bare();
    while (!mission.ExplosionList.IsFull())
        mission.ExplosionList.Add(new CExplosion(0.0f, 0.0f, 0.0f, 1.0f));
    CJyinScout* scout = new CJyinScout;
    scout->LifeState = kDead;
    mission.EnemyList.Add(scout);
    Forget();

    ASSERT_EQ(mission.RemoveDeadStuff(), S_OK);
    EXPECT_EQ(mission.ExplosionList.GetCount(), 300);
    EXPECT_EQ(EffectPlays(7), 1);
    EXPECT_EQ(JunkCount(mission.JunkList), 55);
    EXPECT_EQ(mission.ShockWaveList.GetCount(), 1);
}

TEST_F(MissionTest, ADyingCraftBurstsAboutOneFrameInTen)
{
    struct Case
    {
        bool allied;
        float baseRadius;
        int chunksPerBurst;
    };
    // The chunk count depends on the side and, for the allied craft, on the base radius: 12 at 150
    // and 11 at 100, against 10 for the enemy craft at 150.
    const Case cases[] = {{true, 150.0f, 12}, {true, 100.0f, 11}, {false, 150.0f, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.baseRadius);
        CMission& mission = Bare();
        // The cast gives the conditional a common type, as the two class pointers do not convert
        // to each other.
        CEntity* craft = c.allied ? static_cast<CEntity*>(new CMSFighter) : new CJyinScout;
        craft->BaseRadius = c.baseRadius;
        craft->LifeState = kDying;
        (c.allied ? mission.AllianceList : mission.EnemyList).Add(craft);

        int bursts = 0;
        for (int frame = 0; frame < 200; ++frame)
        {
            // The chunks pile up over the frames, so a burst is measured as the difference between
            // the counts before and after the call.
            const int before = mission.JunkList.Chunks.GetCount();
            const int explosions = mission.ExplosionList.GetCount();
            ASSERT_EQ(mission.RemoveDeadStuff(), S_OK);
            const int made = mission.JunkList.Chunks.GetCount() - before;
            if (mission.ExplosionList.GetCount() > explosions)
            {
                ++bursts;
                EXPECT_EQ(made, c.chunksPerBurst);
                // The count before the call is also the index of the first explosion added by it.
                EXPECT_FLOAT_EQ(mission.ExplosionList.GetAt(explosions)->Size, c.baseRadius);
            }
            else
            {
                EXPECT_EQ(made, 0);
            }
            mission.ExplosionList.RemoveAll();
        }
        // The bursts are random. One in ten over 200 frames averages 20, and the wide limits leave
        // room for chance.
        EXPECT_GT(bursts, 5);
        EXPECT_LT(bursts, 40);
        // A dying craft stays in its list however often it bursts; only a dead one is removed.
        EXPECT_EQ((c.allied ? mission.AllianceList : mission.EnemyList).GetCount(), 1);
    }
}

// The pieces of a big rock are not new objects: small rocks out of sight are moved to where it
// was. That takes a radius above 250, as exactly 250 borrows nothing, and a big rock that is in
// view.
TEST_F(MissionTest, ABigRockDestroyedInViewBorrowsUnseenSmallRocksAsItsPieces)
{
    struct Case
    {
        const char* name;
        float radius;
        int visible;
        int borrowed;
    };
    const Case cases[] = {
        {"big rock in view", 400.0f, 1, 3},
        {"big rock out of view", 400.0f, 0, 0},
        {"rock of exactly 250", 250.0f, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMission& mission = Bare();
        SetupViewMatrix(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f),
                        D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        CDebris* big = new CDebris(0);
        big->Radius = c.radius;
        big->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 3000.0f));
        big->Visible = c.visible;
        big->HitPoints = 0;
        // Read before the removal, as the big rock is gone afterwards. The explosion is sized by
        // this value and not by the Radius set above.
        const float baseRadius = big->BaseRadius;
        mission.RockList.Add(big);
        struct Small
        {
            D3DXVECTOR3 position;
            int visible;
            bool borrowable;
        };
        // A small rock may be borrowed only if it is not visible and more than 500 from the camera
        // at the origin. Three of the five qualify, which is the count expected for the first
        // case.
        const Small smalls[] = {
            {{0.0f, 0.0f, 600.0f}, 0, true},
            {{0.0f, 0.0f, 500.0f}, 0, false}, // exactly 500 from the camera
            {{0.0f, 0.0f, 4000.0f}, 1, false},
            {{8000.0f, 0.0f, 0.0f}, 0, true},
            {{-8000.0f, 0.0f, 0.0f}, 0, true},
        };
        std::vector<CDebris*> rocks;
        for (const Small& s : smalls)
        {
            CDebris* rock = new CDebris(2);
            rock->Radius = 50.0f;
            rock->SetPosition(s.position);
            rock->Visible = s.visible;
            // Serves as a mark: a borrowed rock gets its full hit points back, so one still at 3
            // was left alone.
            rock->HitPoints = 3;
            mission.RockList.Add(rock);
            rocks.push_back(rock);
        }

        ASSERT_EQ(mission.RemoveDeadStuff(), S_OK);
        // Six rocks less the destroyed one; borrowing moves rocks and adds none.
        EXPECT_EQ(mission.RockList.GetCount(), 5);
        EXPECT_FLOAT_EQ(mission.ExplosionList.GetAt(0)->Size, 2.5f * baseRadius);
        int borrowed = 0;
        for (std::size_t i = 0; i < rocks.size(); ++i)
        {
            CDebris* rock = rocks[i];
            const D3DXVECTOR3 fromCentre = rock->Position - D3DXVECTOR3(0.0f, 0.0f, 3000.0f);
            const bool moved = rock->HitPoints == rock->GetMaxHitPoints();
            if (!moved)
            {
                EXPECT_EQ(rock->HitPoints, 3);
                continue;
            }
            ++borrowed;
            EXPECT_TRUE(smalls[i].borrowable) << i;
            // A borrowed rock lands in a cube around the old centre, reaching one radius of the
            // big rock along each axis.
            EXPECT_LE(std::fabs(fromCentre.x), c.radius);
            EXPECT_LE(std::fabs(fromCentre.y), c.radius);
            EXPECT_LE(std::fabs(fromCentre.z), c.radius);
            const float speed = D3DXVec3Length(&rock->Velocity);
            EXPECT_LE(speed, 10.0f);
            if (speed > 0.0f)
            {
                // A positive dot product means that the piece flies away from the centre. A piece
                // at rest has no direction, so it is left out.
                EXPECT_GT(D3DXVec3Dot(&rock->Velocity, &fromCentre), 0.0f);
            }
        }
        EXPECT_EQ(borrowed, c.borrowed);
    }
}
