/*
 * Checks the armed pod, from its launch by a CSpWeapon to its choice of target, its shots, its
 * motion and its billboard. A pod's Update takes the shot list to fill, the craft it may aim at
 * and the craft that may stand in the way; it counts down the reload, picks the nearest target
 * with a clear line and fires in the owner's name. Pod and launcher each point to a craft they do
 * not own and drop it once it is no longer alive.
 */
#include "tests/world_support/WorldFixture.h"

#include "graphics/Billboard.h"

namespace
{
// Holds a pod, its owner and the three lists that Update needs, with helpers that reduce a
// targeting test to placing craft and asking whom the pod shoots at.
class PodTest : public WorldTest
{
protected:
    // A pod with its weapon ready, at the origin.
    CPod& ReadyPod()
    {
        m_pod.SetSystem(kPodSystemBeam);
        // Must follow SetSystem, which starts a reload of 10 updates.
        m_pod.Weapon.ReloadCounter = 0;
        return m_pod;
    }
    CEntity& Add(CPointerList<CEntity>& list, const D3DXVECTOR3& position, float radius = 10.0f)
    {
        auto* craft = new CEntity(nullptr);
        PlaceCraft(*craft, position, radius);
        list.Add(craft);
        return *craft;
    }
    // The target of the pod's next shot, or null when it does not fire.
    const CEntity* ShotAt()
    {
        // Old shots are removed so that entry 0 can only be the new one. This runs a real Update,
        // so every call also advances the pod's other state, and SetSystem must have been called
        // before.
        m_shots.RemoveAll();
        m_pod.Weapon.ReloadCounter = 0;
        m_pod.Update(m_shots, m_targets, m_blockers);
        const CShot* shot = m_shots.GetAt(0);
        return shot != nullptr ? shot->Target : nullptr;
    }

    CEntity m_owner{nullptr};
    // Declared after the owner, so the craft it points to is built before the pod and outlives it.
    CPod m_pod{&m_owner};
    CPointerList<CShot> m_shots{10};
    CPointerList<CEntity> m_targets{10};
    CPointerList<CEntity> m_blockers{10};
};

TEST_F(PodTest, ANewPodWaitsOneReloadThenFiresItsAmmunition)
{
    EXPECT_EQ(m_pod.Ammunition, 100);
    EXPECT_EQ(m_pod.Weapon.DamageLevel, 10);
    m_pod.SetSystem(kPodSystemBeam);
    EXPECT_EQ(m_pod.Weapon.Damage, 40);
    EXPECT_EQ(m_pod.Weapon.ReloadCounter, 10);
    CEntity& target = Add(m_targets, D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    CPointerList<CShot> shots(200);
    int firstShot = 0;
    // The reload starts at 10, so ten updates count it down and the eleventh fires. The loop ends
    // at the first shot, leaving exactly one to inspect.
    for (int update = 1; update <= 11 && firstShot == 0; ++update)
    {
        m_pod.Update(shots, m_targets, m_blockers);
        if (shots.GetCount() > 0)
            firstShot = update;
    }
    EXPECT_EQ(firstShot, 11);
    const CShot* shot = shots.GetAt(0);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Target, &target);
    EXPECT_EQ(shot->Firer, &m_owner);
    EXPECT_TRUE(Near(shot->Position, D3DXVECTOR3(0.0f, 0.0f, -6.0f))); // one pod radius out
    EXPECT_TRUE(Near(shot->Velocity, D3DXVECTOR3(0.0f, 0.0f, -50.0f)));
    EXPECT_EQ(m_pod.Ammunition, 99);

    // Even at 11 updates a round the remaining 99 rounds take 1089, well within 2000. Emptying the
    // list each time keeps a full list from refusing shots.
    for (int update = 0; update < 2000 && m_pod.Ammunition > 0; ++update)
    {
        shots.RemoveAll();
        m_pod.Update(shots, m_targets, m_blockers);
    }
    EXPECT_EQ(m_pod.Ammunition, 0);
    // With the reload done and the target still in reach, only the empty magazine holds fire, and
    // the count stays at 0 instead of going negative.
    m_pod.Weapon.ReloadCounter = 0;
    m_pod.Update(shots, m_targets, m_blockers);
    EXPECT_EQ(m_pod.Ammunition, 0);
}

TEST_F(PodTest, ThePodPicksTheNearestLivingTargetWithinReach)
{
    ReadyPod();
    CEntity& dying = Add(m_targets, D3DXVECTOR3(0.0f, 0.0f, -100.0f));
    dying.LifeState = kDying;
    CEntity& first = Add(m_targets, D3DXVECTOR3(300.0f, 0.0f, 0.0f));
    Add(m_targets, D3DXVECTOR3(-300.0f, 0.0f, 0.0f)); // as near: the earlier one stays chosen
    EXPECT_EQ(ShotAt(), &first);

    m_targets.RemoveAll();
    // Reach is measured to the target's centre and includes 2000. This craft's surface is only
    // 1991 away, yet it is refused.
    Add(m_targets, D3DXVECTOR3(2001.0f, 0.0f, 0.0f));
    EXPECT_EQ(ShotAt(), nullptr);
    CEntity& reachable = Add(m_targets, D3DXVECTOR3(0.0f, 0.0f, 2000.0f));
    EXPECT_EQ(ShotAt(), &reachable);
}

// A blocker stops a shot when it is marked, lies between pod and target, and its centre is closer
// to the line of fire than its radius: 45 against 50 blocks, 60 does not.
TEST_F(PodTest, DockingPointsBlockTheLineOfFire)
{
    struct Case
    {
        D3DXVECTOR3 Blocker;
        float Radius;
        bool Blocks;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, -300.0f}, 50.0f, true},   // on the line, nearer than the target
        {{45.0f, 0.0f, -300.0f}, 50.0f, true},  // off the line by less than its radius
        {{60.0f, 0.0f, -300.0f}, 50.0f, false}, // off the line by more
        {{0.0f, 0.0f, 300.0f}, 50.0f, false},   // behind the pod
        {{0.0f, 0.0f, -1200.0f}, 50.0f, false}, // behind the target
    };
    for (const Case& c : cases)
    {
        m_targets.RemoveAll();
        m_blockers.RemoveAll();
        ReadyPod();
        CEntity& target = Add(m_targets, D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
        CEntity& blocker = Add(m_blockers, c.Blocker, c.Radius);
        blocker.Blocker = 1;
        EXPECT_EQ(ShotAt(), c.Blocks ? nullptr : &target) << c.Blocker.x << " " << c.Blocker.z;

        // The same scene with the mark removed must give a shot, which proves that the blocker
        // alone held fire before.
        blocker.Blocker = 0; // only marked blockers count
        EXPECT_EQ(ShotAt(), &target);
    }

    // A blocker whose surface is more than the beam's range away never blocks.
    m_targets.RemoveAll();
    m_blockers.RemoveAll();
    CEntity& far = Add(m_targets, D3DXVECTOR3(0.0f, 0.0f, -1990.0f), 1.0f);
    // It sits right on the line, but its surface is 1560 - 50 = 1510 away, while the target at
    // 1990 is still within reach.
    Add(m_blockers, D3DXVECTOR3(0.0f, 0.0f, -1560.0f), 50.0f).Blocker = 1;
    EXPECT_EQ(ShotAt(), &far);

    // A blocked near target gives way to a clear farther one.
    m_targets.RemoveAll();
    m_blockers.RemoveAll();
    Add(m_targets, D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
    CEntity& clear = Add(m_targets, D3DXVECTOR3(1500.0f, 0.0f, 0.0f));
    Add(m_blockers, D3DXVECTOR3(0.0f, 0.0f, -300.0f), 50.0f).Blocker = 1;
    EXPECT_EQ(ShotAt(), &clear);
}

TEST_F(PodTest, OnlyTheFirstSixBlockersCount)
{
    ReadyPod();
    CEntity& target = Add(m_targets, D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
    // These six are far from the line and block nothing, yet they use up the six places. The
    // seventh, squarely in the way, is then not considered.
    for (int i = 0; i < 6; ++i)
        Add(m_blockers, D3DXVECTOR3(5000.0f, 0.0f, 0.0f)).Blocker = 1;
    Add(m_blockers, D3DXVECTOR3(0.0f, 0.0f, -300.0f), 50.0f).Blocker = 1; // the seventh
    EXPECT_EQ(ShotAt(), &target);
}

TEST_F(PodTest, MotionBlinkAndOwner)
{
    m_pod.AddThrust(D3DXVECTOR3(30.0f, 20.0f, 40.0f));
    EXPECT_EQ(m_pod.Thrust.y, 0.0f);
    // The sum is (60, 0, 80), of length 100, so the limit of 50 halves it.
    m_pod.AddThrust(D3DXVECTOR3(30.0f, 0.0f, 40.0f));
    EXPECT_TRUE(Near(m_pod.Thrust, D3DXVECTOR3(30.0f, 0.0f, 40.0f))); // cut to 50
    // Clears the thrust so that the speed below comes from SetVelocity alone.
    m_pod.Thrust = D3DXVECTOR3();
    m_pod.SetVelocity(D3DXVECTOR3(0.0f, 0.0f, 35.0f));
    m_pod.Update(m_shots, m_targets, m_blockers);
    // Damping comes before the move: both speed and distance are 35 x 0.97 = 33.95.
    EXPECT_FLOAT_EQ(m_pod.Velocity.z, 35.0f * 0.97f);
    EXPECT_FLOAT_EQ(m_pod.Position.z, 35.0f * 0.97f);
    EXPECT_EQ(m_pod.Blink, 8);

    std::vector<int> blinks;
    for (int i = 0; i < 20; ++i)
    {
        m_pod.Update(m_shots, m_targets, m_blockers);
        blinks.push_back(m_pod.Blink);
    }
    // Blink rises by 8 per update and was 8 before the loop, so entry 14 is the sixteenth step.
    // From the limit it turns round and falls by 8.
    EXPECT_EQ(blinks[14], 127); // 8 x 16 = 128 is held at 127
    EXPECT_EQ(blinks[15], 119);

    m_owner.LifeState = kDying;
    m_pod.Update(m_shots, m_targets, m_blockers);
    EXPECT_EQ(m_pod.Owner, nullptr);
    EXPECT_EQ(*CPod::GetMass(), 5.0f);
    EXPECT_EQ(*CPod::GetRadius(), 6.0f);
}

TEST_F(PodTest, RenderQueuesTheBlinkingBillboard)
{
    struct Case
    {
        int Blink;
        D3DCOLOR Color;
    };
    // Blink is added to the red of a mid grey and taken from green and blue: 128 + 127 = 255 and
    // 128 - 127 = 1.
    for (const Case c : {Case{0, 0xFF808080u}, Case{127, 0xFFFF0101u}})
    {
        Billboard.ResetAllEntries(1);
        m_pod.Blink = c.Blink;
        m_pod.Position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
        ASSERT_EQ(m_pod.Render(), 0);
        ASSERT_EQ(Billboard.GetCount(), 1);
        EXPECT_EQ(Billboard.GetEntry(0).TextureId, 301);
        EXPECT_EQ(Billboard.GetEntry(0).Color, c.Color);
        EXPECT_EQ(Billboard.GetEntry(0).Size, D3DXVECTOR3(6.0f, 6.0f, 6.0f));
    }
    m_pod.Weapon.FlashAlphas[0] = 192;
    ASSERT_EQ(m_pod.Render(), 0);
    // The queue is not reset here, so the entry from the last case stays and this render adds the
    // pod and its muzzle flash.
    EXPECT_EQ(Billboard.GetCount(), 3);
}

// Sets up a launcher on a craft of radius 20 at x = 10. LaunchPod returns no result to check, so
// the tests look at its last trace, the pod list and the launcher's counters.
class LauncherTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        PlaceCraft(m_firer, D3DXVECTOR3(10.0f, 0.0f, 0.0f), 20.0f);
        m_launcher.Firer = &m_firer;
    }
    std::string LastLaunchTrace() const { return Traces("CSpWeapon::LaunchPod").back(); }

    CEntity m_firer{nullptr};
    CSpWeapon m_launcher;
    CPointerList<CPod> m_pods{10};
};

TEST_F(LauncherTest, ALaunchPutsAPodAtTheNose)
{
    m_launcher.LaunchPod(m_pods);
    ASSERT_EQ(m_pods.GetCount(), 1);
    const CPod* pod = m_pods.GetAt(0);
    // The pod appears one firer radius ahead along the heading, -z, already armed with the beam.
    EXPECT_TRUE(Near(pod->Position, D3DXVECTOR3(10.0f, 0.0f, -20.0f)));
    EXPECT_TRUE(Near(pod->Velocity, D3DXVECTOR3(0.0f, 0.0f, -35.0f)));
    EXPECT_EQ(pod->Owner, &m_firer);
    EXPECT_EQ(pod->Weapon.Damage, 40);
    EXPECT_EQ(m_launcher.Cooldown, 180);
    EXPECT_EQ(m_launcher.PodsLeft, 3);
    EXPECT_EQ(SoundsPlayed(), 1);
    EXPECT_EQ(LastLaunchTrace(), "Leaving CSpWeapon::LaunchPod!");
}

TEST_F(LauncherTest, RefusalsOnlyTrace)
{
    struct Case
    {
        int System;
        bool Firer;
        int Cooldown;
        int PodsLeft;
        const char* Trace;
    };
    // Each row breaks one condition and keeps the others valid, so the trace names the check that
    // refused. A refusal must cost no pod and play no sound.
    const Case cases[] = {
        {1, true, 0, 4, "Incorrect System - Leaving LaunchPod!"},
        {0, false, 0, 4, "No Firer - Leaving LaunchPod!"},
        {0, true, 1, 4, "Not Ready - Leaving LaunchPod!"},
        {0, true, 0, 0, "No Pods - Leaving LaunchPod!"},
    };
    for (const Case& c : cases)
    {
        m_launcher.System = c.System;
        m_launcher.Firer = c.Firer ? &m_firer : nullptr;
        m_launcher.Cooldown = c.Cooldown;
        m_launcher.PodsLeft = c.PodsLeft;
        m_launcher.LaunchPod(m_pods);
        EXPECT_EQ(LastLaunchTrace(), c.Trace);
        EXPECT_EQ(m_pods.GetCount(), 0);
        EXPECT_EQ(m_launcher.PodsLeft, c.PodsLeft);
    }
    EXPECT_EQ(SoundsPlayed(), 0);
}

TEST_F(LauncherTest, ARefusedPodStillCountsAndTheLauncherRestocks)
{
    // A list with room for none refuses the pod, but the launcher has already spent it: the stock
    // drops to 3 and the cooldown starts.
    CPointerList<CPod> full(0);
    m_launcher.LaunchPod(full);
    EXPECT_EQ(m_launcher.PodsLeft, 3);
    EXPECT_EQ(m_launcher.Cooldown, 180);
    m_launcher.LaunchPod(m_pods);
    EXPECT_EQ(LastLaunchTrace(), "Not Ready - Leaving LaunchPod!");
    // The cooldown of 180 loses one per update, so the launcher is ready again after exactly this
    // many.
    for (int tick = 0; tick < 180; ++tick)
        m_launcher.Update();
    m_launcher.LaunchPod(m_pods);
    EXPECT_EQ(m_pods.GetCount(), 1);

    // Two pods are gone by now, but the copy starts with a full stock and no cooldown while
    // keeping the firer. Init restocks the original in the same way.
    const CSpWeapon copy(m_launcher);
    EXPECT_EQ(copy.Firer, &m_firer);
    EXPECT_EQ(copy.Cooldown, 0);
    EXPECT_EQ(copy.PodsLeft, 4);
    m_launcher.Init(0);
    EXPECT_EQ(m_launcher.PodsLeft, 4);

    m_firer.LifeState = kDying;
    m_launcher.Update();
    EXPECT_EQ(m_launcher.Firer, nullptr);
}
} // namespace
