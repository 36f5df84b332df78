// The mission's input handling over a hand-built field: pause, the attract demo's end, turning
// and strafing, the cruise latch, fire flags, the objective choice and the homing locks, and the
// chase camera that follows the player.
#include "PlayFixture.h"

#include "mission/ChaseCamera.h"
#include "mission/PlayerInput.h"
#include "shell/Game.h"
#include "shell/core/GameState.h"

#include <cmath>

// Drives CMission::HandleInput frame by frame over the field built in SetUp. A test presses keys
// or actions, Frame() moves the clock and runs the input once, and the test then reads the player,
// the mission or the global PlayerInput counters. Keys stay down until the test releases them, and
// the timed repeats depend on the milliseconds given to Frame().
class MissionInputTest : public MissionPlayTest
{
protected:
    void SetUp() override
    {
        MissionPlayTest::SetUp();
        Field();
    }
    // One frame of input after the clock moved on by step milliseconds.
    void Frame(DWORD step = 16)
    {
        // The clock moves before the input runs, so the first frame already sees a later tick than
        // the set-up. A failed ASSERT_EQ leaves only this helper, not the calling test.
        Clock().Step(step);
        ASSERT_EQ(m_field->HandleInput(), S_OK) << ::testing::PrintToString(ReportedErrors());
    }
};

TEST_F(MissionInputTest, F1TogglesThePauseOncePer500Milliseconds)
{
    Key(playerinput::kPauseKey, true);
    // Made just after boot, either side of 2^31 and across the wrap at 2^32.
    for (const DWORD made : {0x00000000u, 0x7ffffe00u, 0x80000010u, 0xfffffe00u})
    {
        // 0x7ffffe00 and 0xfffffe00 lie 512 ms before their boundary, so it is crossed between the
        // fifth frame (500 ms) and the sixth (600 ms), while the wait is being measured.
        SCOPED_TRACE(made);
        Clock().SetTickCount(made);
        m_field->InputTime = made;
        SetPauseState(0);
        Forget();
        std::vector<int> states;
        for (int frame = 0; frame < 8; ++frame)
        {
            Frame(100);
            states.push_back(GetPauseState());
        }
        // The first frame, at 100 ms, pauses. The next four come 100 to 400 ms later and change
        // nothing; the sixth comes exactly 500 ms later and resumes. Another toggle would be due
        // at 1100 ms, after the last frame.
        EXPECT_EQ(states, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0}));
        EXPECT_EQ(Traces("CMission::HandleInput")[1], "Paused - Leaving HandleInput!");
    }

    // A paused frame handles no action.
    SetPauseState(1);
    // F1 must be up, or the frames below could toggle the state set by hand.
    Key(playerinput::kPauseKey, false);
    Action(ACTION_FIRE, true);
    Frame();
    EXPECT_EQ(m_player->FireFlag, 0);
    SetPauseState(0);
    Frame();
    EXPECT_EQ(m_player->FireFlag, 1);
}

TEST_F(MissionInputTest, InTheAttractDemoAnyKeyEndsTheDemo)
{
    GameState::EyeCatch = 1;
    Frame();
    EXPECT_EQ(m_field->EndingTime, std::nullopt);
    // The pause key is the telling choice: it has to end the demo without also pausing, so the
    // demo is handled ahead of the pause toggle.
    Key(playerinput::kPauseKey, true);
    Frame();
    EXPECT_EQ(m_field->EndingTime, GetTickCount());
    EXPECT_EQ(GetPauseState(), 0);
    EXPECT_EQ(Traces("CMission::HandleInput").back(), "EyeCatch KeyPress - Leaving HandleInput!");
}

TEST_F(MissionInputTest, TurningBuildsUpAndLeansTheCamera)
{
    Action(ACTION_LEFT, true);
    std::vector<int> amounts;
    for (int frame = 0; frame < 8; ++frame)
    {
        const float yaw = m_player->Yaw;
        Frame();
        // Turning left lowers Yaw in units of 0.01, so the old yaw minus the new one gives the
        // ramp's amount; rounding removes the float error.
        amounts.push_back(static_cast<int>(std::lround((yaw - m_player->Yaw) / 0.01f)));
    }
    EXPECT_EQ(amounts, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 3}));
    EXPECT_FLOAT_EQ(m_field->CameraYaw, chase::kYawLimit);
    // The camera leans from the first frame, in which the craft does not turn yet: eight frames
    // give eight roll steps, while the yaw has already stopped at its limit.
    EXPECT_FLOAT_EQ(m_field->CameraRoll, 8 * chase::kRollStep);

    // Released for one frame the ramp starts over; RIGHT leans the other way.
    Action(ACTION_LEFT, false);
    Frame();
    EXPECT_EQ(PlayerInput.LeftRamp, 0);
    Action(ACTION_RIGHT, true);
    Frame();
    EXPECT_EQ(PlayerInput.RightRamp, 1);
    // Two frames have passed since the release, yet one step is expected in all, so a camera that
    // also swung back during the idle frame would fail here.
    EXPECT_FLOAT_EQ(m_field->CameraYaw, chase::kYawLimit - chase::kYawStep);
}

TEST_F(MissionInputTest, StrafingLeavesTheCameraAlone)
{
    Action(ACTION_LEFT, true);
    Action(ACTION_STRAFE, true);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(m_field->CameraYaw, 0.0f);
    EXPECT_EQ(m_field->CameraRoll, 0.0f);
    // With STRAFE held, LEFT goes into the velocity and must not feed the ramp, or a later turn
    // would start part way up.
    EXPECT_EQ(PlayerInput.LeftRamp, 0);
    EXPECT_EQ(m_player->Yaw, 0.0f);
    EXPECT_GT(D3DXVec3Length(&m_player->Velocity), 0.0f);
}

TEST_F(MissionInputTest, TheCruiseLatchHoldsUntilReverseOrACollision)
{
    Action(ACTION_FORWARD, true);
    // Ninety frames is the least that latches.
    for (int frame = 0; frame < 90; ++frame)
        Frame();
    Action(ACTION_FORWARD, false);
    // The craft heads along -z, so the negated z velocity is its forward speed.
    const float speed = -m_player->Velocity.z;
    Frame();
    EXPECT_GT(-m_player->Velocity.z, speed) << "keeps accelerating after release";
    EXPECT_EQ(PlayerInput.ForwardHold, 90);

    // A push from a collision breaks it.
    m_player->Thrust = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(PlayerInput.ForwardHold, 0);
    // The push is taken away again so that the next frame shows the latch itself is gone: with no
    // key down the speed stays exactly the same.
    m_player->Thrust = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float after = -m_player->Velocity.z;
    Frame();
    EXPECT_EQ(-m_player->Velocity.z, after);
}

TEST_F(MissionInputTest, FireAndSpecialRaiseTheirFlags)
{
    Action(ACTION_FIRE, true);
    Action(ACTION_SPECIAL, true);
    Frame();
    EXPECT_EQ(m_player->FireFlag, 1);
    EXPECT_EQ(m_player->PodLaunchFlag, 1);
}

TEST_F(MissionInputTest, ObjectiveChoiceSkipsEmptySlotsAtMostOncePer250Milliseconds)
{
    AddObjective(0, kObjectiveDefend, nullptr, "A");
    AddObjective(1, kObjectiveDefend, nullptr, "B");
    Action(ACTION_OBJ, true);
    std::vector<int> shown;
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame(100);
        shown.push_back(m_field->CurrentObjective);
    }
    // The first switch comes at 100 ms. At 300 ms only 200 have passed, at 400 ms 300 have, so the
    // fourth frame moves on, past the empty slots and round to slot 0.
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 0, 0, 0}));
}

TEST_F(MissionInputTest, HoldingHLWLocksTheWeakestInRangeThenReleaseFires)
{
    ASSERT_EQ(m_player->HLW.Barrels, 4);
    // Ahead of the player and in view: the weakest is chosen first.
    CEntity* strong = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
    CEntity* weak = AddEnemy(D3DXVECTOR3(50.0f, 0.0f, -1200.0f));
    CEntity* third = AddEnemy(D3DXVECTOR3(-50.0f, 0.0f, -800.0f));
    // The weakest is also the farthest, so locking it first shows that hit points decide, not
    // distance.
    weak->SetHitPoints(10);
    for (CEntity* enemy : {strong, weak, third})
        enemy->CentreInView = 1;
    Action(ACTION_HLW, true);
    Frame();
    EXPECT_TRUE(m_player->IsTargetLocked(weak));
    EXPECT_EQ(m_player->GetLockCount(), 1);
    EXPECT_EQ(EffectPlays(2), 1);
    EXPECT_EQ(m_field->HlwArmed, 1);
    Frame(50);
    EXPECT_EQ(m_player->GetLockCount(), 1) << "the next lock waits 100 ms";
    // 50 + 60 = 110 ms after the first lock, so the second is due.
    Frame(60);
    EXPECT_EQ(m_player->GetLockCount(), 2);
    // A third enemy is free and the wait is long over, so only the limit of 4 / 2 = 2 locks holds
    // it back.
    Frame(200);
    EXPECT_EQ(m_player->GetLockCount(), 2) << "half the barrels at most";

    Action(ACTION_HLW, false);
    Frame();
    EXPECT_EQ(m_player->FireHLWFlag, 1);
    EXPECT_EQ(m_field->HlwArmed, 0);
    // Cleared by hand, so a flag seen after the next frame could only have been raised anew.
    m_player->FireHLWFlag = 0;
    Frame();
    EXPECT_EQ(m_player->FireHLWFlag, 0) << "fires once per release";
}

TEST_F(MissionInputTest, HLWWhileReloadingNeitherLocksNorArms)
{
    AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
    m_player->HLW.ReloadCounter = 60;
    Action(ACTION_HLW, true);
    Frame();
    EXPECT_EQ(m_player->GetLockCount(), 0);
    EXPECT_EQ(m_field->HlwArmed, 0);
}

TEST_F(MissionInputTest, LockRangeIsFrom200To2000)
{
    struct Case
    {
        float distance;
        bool locked;
    } cases[] = {{199.0f, false}, {200.0f, true}, {2000.0f, true}, {2001.0f, false}};
    for (const Case& c : cases)
    {
        // Locks go before the enemies, so that none refers to an enemy already taken off the list.
        m_player->HLW.Locks.RemoveAll();
        m_field->EnemyList.RemoveAll();
        CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -c.distance));
        Action(ACTION_HLW, true);
        // 200 ms is more than the wait between locks, so a lock made in the previous case cannot
        // hold this one back and distance alone decides.
        Frame(200);
        EXPECT_EQ(m_player->IsTargetLocked(enemy), c.locked) << c.distance;
    }
}

TEST_F(MissionInputTest, TheCameraCirclesTheDeadCraftStillListed)
{
    m_player->LifeState = kDead;
    m_player->SetPosition(D3DXVECTOR3(100.0f, 0.0f, 100.0f));
    m_field->RunChaseCamera();
    EXPECT_EQ(m_field->Eye.y, 125.0f);
    // Only the horizontal radius is checked; the angle on the circle is left open.
    EXPECT_NEAR(std::hypot(m_field->Eye.x - 100.0f, m_field->Eye.z - 100.0f), 300.0f, 0.01f);
    EXPECT_EQ(m_field->LookAt, m_player->Position);

    // A dying craft handles no input.
    Action(ACTION_FIRE, true);
    Frame();
    EXPECT_EQ(m_player->FireFlag, 0);
}

TEST_F(MissionInputTest, TheRepeatWaitsHoldAtAnyTickCount)
{
    AddObjective(0, kObjectiveDefend, nullptr, "A");
    AddObjective(1, kObjectiveDefend, nullptr, "B");
    CEntity* first = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
    CEntity* second = AddEnemy(D3DXVECTOR3(50.0f, 0.0f, -1200.0f));
    first->SetHitPoints(10);
    // Just after boot, either side of 2^31 and across the wrap at 2^32.
    for (const DWORD start : {0x00000000u, 0x7fffff80u, 0x80000010u, 0xffffff80u})
    {
        // 0x7fffff80 and 0xffffff80 are 128 ms short of their boundary, which falls between the
        // second frame (76 ms) and the third (136 ms), with both waits running.
        SCOPED_TRACE(start);
        // Times kept from the previous start would mean nothing after the clock jumps.
        PlayerInput = PlayerInputState{};
        m_field->CurrentObjective = 0;
        m_player->HLW.Locks.RemoveAll();
        Clock().SetTickCount(start);
        Action(ACTION_OBJ, true);
        Action(ACTION_HLW, true);
        std::vector<int> shown;
        std::vector<int> locks;
        for (int frame = 0; frame < 6; ++frame)
        {
            // Counted from the first frame, the others come at 60, 120, 180, 240 and 300 ms: the
            // lock is due at 120, the objective at 300.
            Frame(frame == 0 ? 16 : 60);
            shown.push_back(m_field->CurrentObjective);
            locks.push_back(m_player->GetLockCount());
        }
        // OBJ again after more than 250 ms, the second lock after more than 100 ms.
        EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 1, 1, 0}));
        EXPECT_EQ(locks, (std::vector<int>{1, 1, 2, 2, 2, 2}));
        EXPECT_TRUE(m_player->IsTargetLocked(first));
        EXPECT_TRUE(m_player->IsTargetLocked(second));
    }
}
