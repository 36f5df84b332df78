// The mission's frame over a hand-built field: what a paused frame keeps still, the screen flash
// and low-health pulse, the line-of-aim search and forward line, a failing step ending the frame,
// and the logic half's order.
#include "PlayFixture.h"

#include "graphics/CameraState.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "shell/Game.h"
#include "shell/GameState.h"

#include <algorithm>
#include <cstring>

// Runs the two halves of a mission's frame and checks what each changes. RenderAndRunScreen draws
// and also moves the objects and runs the collisions, so the tests call it between BeginScene and
// EndScene or in the scene opened by SetUp; RunScreen moves the camera and counts the timers down.
// Pausing keeps a hand-placed scene still while it is drawn, which lets many tests compare exact
// values. Screens, pause and mission state are shared static values, so the tests set what they
// rely on.
class FrameTest : public MissionPlayTest
{
protected:
    void SetUp() override
    {
        MissionPlayTest::SetUp();
        Field();
        BeginScene();
    }
    // The gamma switch and the colour shift are static and outlive the test, so they are put back
    // before the base fixture is torn down.
    void TearDown() override
    {
        D3DState::FullscreenGamma = 0;
        ResetScreenColorShift();
        MissionPlayTest::TearDown();
    }
    HRESULT Render()
    {
        const HRESULT hr = m_field->RenderAndRunScreen();
        // An expectation rather than an assertion: a failed frame is reported with its errors, and
        // the test goes on to its own checks.
        EXPECT_EQ(hr, S_OK) << ::testing::PrintToString(ReportedErrors());
        return hr;
    }
    int ForwardLines() const
    {
        int lines = 0;
        // The forward line starts dark red at the player's nose.
        for (const d3dtest::Draw& draw : d3dtest::Draws())
        {
            DWORD color = 0;
            if (draw.type != D3DPT_LINELIST || draw.fvf != (D3DFVF_XYZ | D3DFVF_DIFFUSE) ||
                draw.vertices.size() < 16)
                continue;
            // A vertex is three floats of position and then the colour, 12 + 4 = 16 bytes, so the
            // first vertex's colour starts at byte 12. The size check above keeps the copy inside
            // the data.
            std::memcpy(&color, draw.vertices.data() + 12, sizeof color);
            lines += color == 0xc0800000 ? 1 : 0;
        }
        return lines;
    }
};

TEST_F(FrameTest, APausedFrameDrawsButMovesNothing)
{
    CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -800.0f));
    enemy->SetVelocity(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    m_field->ExplosionList.Add(new CExplosion(0.0f, 0.0f, -600.0f, 50.0f));
    SetPauseState(1);
    // Two frames, so that a change made by the first paused frame would also show in the second.
    // The paused part has to come first, as the later check expects no collision trace so far.
    Render();
    Render();
    EXPECT_EQ(enemy->Position, D3DXVECTOR3(0.0f, 0.0f, -800.0f));
    EXPECT_EQ(m_field->ExplosionList.GetAt(0)->Frame, 0);
    EXPECT_EQ(enemy->Visible, 1) << "still drawn";
    EXPECT_TRUE(Traces("CMission::RunCollisionDetection").empty());
    EXPECT_FALSE(m_sprite.Events.empty()) << "the display is drawn";

    SetPauseState(0);
    Render();
    EXPECT_GT(enemy->Position.x, 0.0f);
    EXPECT_FALSE(Traces("CMission::RunCollisionDetection").empty());
}

TEST_F(FrameTest, NearExplosionsFlashTheScreen)
{
    // The eye is at (0, 40, 160); the explosions lie ahead of it along -z.
    struct Case
    {
        // Distance from the eye and alpha both count: half alpha at 100 gives 12, less than the 15
        // of full alpha at 200, and at 400 nothing is left. The 0 after the 15 also shows that the
        // flash is worked out afresh for each frame.
        float distance;
        int alpha;
        int flash;
    } cases[] = {{200.0f, 255, 15}, {400.0f, 255, 0}, {100.0f, 128, 12}};
    for (const Case& c : cases)
    {
        m_field->ExplosionList.RemoveAll();
        auto* explosion = new CExplosion(0.0f, 40.0f, 160.0f - c.distance, 10.0f);
        explosion->Alpha = c.alpha;
        m_field->ExplosionList.Add(explosion);
        SetPauseState(1); // keeps the explosion as it is
        Render();
        EXPECT_EQ(m_field->FlashLevel, c.flash) << c.distance;
    }
}

TEST_F(FrameTest, ManyExplosionsDoNotWrapTheFlashWithoutGamma)
{
    D3DState::FullscreenGamma = 0;
    for (int i = 0; i < 12; ++i)
        m_field->ExplosionList.Add(new CExplosion(0.0f, 40.0f, 100.0f, 10.0f));
    SetPauseState(1);
    Render();
    // The sum must pass 255 for this test to mean anything, because the quad's alpha has only
    // eight bits: a flash of 300 cut to its low byte would be 44, a weak flash instead of a full
    // one.
    ASSERT_GT(m_field->FlashLevel, 255);
    EXPECT_EQ(D3DState::ScreenQuad[0].Color >> 24, 255u);
}

TEST_F(FrameTest, TheLowHealthPulseThroughTheGammaShift)
{
    D3DState::FullscreenGamma = 1;
    // A fifth of full structure is low enough to start the pulse.
    m_player->SetHitPoints(m_player->GetMaxHitPoints() / 5);
    std::vector<int> pulse;
    for (int frame = 0; frame < 30; ++frame)
    {
        // The shift is reset before each frame so that it holds this frame's pulse alone. Red
        // rises by the level while green and blue fall by the same amount.
        ResetScreenColorShift();
        Render();
        pulse.push_back(m_field->PulseLevel);
        EXPECT_EQ(D3DState::ColorShift.Red, m_field->PulseLevel);
        EXPECT_EQ(D3DState::ColorShift.Green, -m_field->PulseLevel);
        EXPECT_EQ(D3DState::ColorShift.Blue, -m_field->PulseLevel);
    }
    EXPECT_EQ(pulse[0], 1);
    // The level climbs by one a frame to 25 in the 25th frame and then falls by one: 24 in the
    // next, and 25 - 5 = 20 in the 30th.
    EXPECT_EQ(pulse[24], 25);
    EXPECT_EQ(pulse[25], 24);
    EXPECT_EQ(pulse[29], 20);

    // A healthier craft keeps the pulse where it is; without a player it is gone.
    m_player->SetHitPoints(m_player->GetMaxHitPoints());
    Render();
    EXPECT_EQ(m_field->PulseLevel, 20);
    // Just the field's pointer is cleared; the same craft is put back at the end of the test.
    m_field->Player = nullptr;
    Render();
    EXPECT_EQ(m_field->PulseLevel, 0);
    m_field->Player = m_player;
}

TEST_F(FrameTest, LineOfAimSearch)
{
    struct Case
    {
        const char* what;
        float ahead;
        bool target;
        int inRange;
        int lines;
    } cases[] = {
        {"in range on the line", 1000.0f, true, 1, 1},
        {"beyond range on the line", 3000.0f, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The second case expects no forward line, so one drawn in the first must not be counted
        // again.
        Forget();
        m_field->EnemyList.RemoveAll();
        CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -c.ahead));
        SetPauseState(1);
        Render();
        // The highlight is given at any distance on the line; being in range is what adds the
        // target and the forward line.
        EXPECT_EQ(enemy->AimHighlight, 255) << c.what;
        EXPECT_EQ(enemy->AimInRange, c.inRange) << c.what;
        // The second case follows one that set a target, so the search must also drop a target it
        // no longer finds.
        EXPECT_EQ(m_player->Target, c.target ? enemy : nullptr) << c.what;
        EXPECT_EQ(m_field->LinedUpTarget, c.target ? enemy : nullptr) << c.what;
        // The gap runs from hull to hull, so both radii come off the distance. With nothing in
        // range it stays at 2000.
        const float gap = c.target ? c.ahead - (m_player->Radius + enemy->Radius) : 2000.0f;
        EXPECT_FLOAT_EQ(m_field->LinedUpGap, gap) << c.what;
        EXPECT_EQ(ForwardLines(), c.lines) << c.what;
    }
}

TEST_F(FrameTest, AFailedTrailStepEndsTheFrameBeforeTheShotsMove)
{
    auto* shot = new CShot();
    shot->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -100.0f));
    shot->SetVelocity(D3DXVECTOR3(0.0f, 0.0f, -10.0f));
    m_field->ShotList.Add(shot);
    // Culling is on at this point of every frame, so turning it off reaches the device.
    d3dtest::FailCall(Refusal("SetRenderState", E_FAIL, D3DRS_CULLMODE));
    EXPECT_EQ(m_field->RenderAndRunScreen(), E_FAIL);
    // The refusal is reported twice, by the function that sets the state and then by the frame
    // that called it.
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"TurnOffBackFaceCulling", "Turn off Back Face Culling Failed!"},
                                          {"CMission::Render", "Turn Off Back Face Culling Failed!"}}));
    EXPECT_EQ(shot->Position, D3DXVECTOR3(0.0f, 0.0f, -100.0f));
    // The display comes after the failed step, so no sprite batch was begun. The missing leaving
    // trace shows the early return.
    EXPECT_TRUE(m_sprite.Events.empty());
    EXPECT_EQ(Traces("CMission::RenderAndRunScreen"),
              (std::vector<std::string>{"Entering CMission::RenderAndRunScreen!"}));
}

TEST_F(FrameTest, TheLogicHalfMovesTheCameraOnlyWhenUnpaused)
{
    GameState::TimeCounter = 100;
    m_field->StartMessageFrames = 10;
    // The paused frame comes first, while both counters still have their starting values.
    SetPauseState(1);
    const D3DXVECTOR3 eye = m_field->Eye;
    ASSERT_EQ(m_field->RunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
    EXPECT_EQ(m_field->Eye, eye);
    EXPECT_EQ(GameState::TimeCounter, 100);
    EXPECT_EQ(m_field->StartMessageFrames, 10);
    EXPECT_EQ(CameraState::Eye, eye) << "the view is set every frame";

    SetPauseState(0);
    ASSERT_EQ(m_field->RunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
    // The position before the move is kept alongside the new one.
    EXPECT_EQ(m_field->PreviousEye, eye);
    EXPECT_NE(m_field->Eye, eye);
    EXPECT_EQ(CameraState::Eye, m_field->Eye);
    EXPECT_EQ(GameState::TimeCounter, 99);
    EXPECT_EQ(m_field->StartMessageFrames, 9);
    const std::vector<std::string> traces = Traces("CMission::RunScreen");
    EXPECT_EQ(traces.back(), "Leaving CMission::RunScreen!");
}

// A whole mission as the shell runs it: set up by LoadScreen, then frame after frame the drawing
// half inside the scene and the logic half after it.
class MissionRunTest : public MissionPlayTest
{
};

TEST_F(MissionRunTest, ALoadedMissionFliesAndFightsFrameAfterFrame)
{
    CMission& mission = Loaded();
    ASSERT_NE(mission.Player, nullptr);
    const D3DXVECTOR3 start = mission.Player->Position;
    Action(ACTION_FORWARD, true);
    Action(ACTION_FIRE, true);
    Action(ACTION_LEFT, true);
    int mostShots = 0;
    // The second condition ends the loop if the player's craft is lost, since the checks below
    // read its position.
    for (int frame = 0; frame < 240 && mission.Player; ++frame)
    {
        Clock().Step(16);
        ASSERT_EQ(D3DState::Device->BeginScene(), S_OK);
        ASSERT_EQ(mission.RenderAndRunScreen(), S_OK) << frame << ::testing::PrintToString(ReportedErrors());
        ASSERT_EQ(D3DState::Device->EndScene(), S_OK);
        ASSERT_EQ(mission.RunScreen(), S_OK) << frame << ::testing::PrintToString(ReportedErrors());
        // The highest count is kept because shots can be gone again by the last frame.
        mostShots = std::max(mostShots, mission.ShotList.GetCount());
    }
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());
    ASSERT_NE(mission.Player, nullptr);
    const D3DXVECTOR3 flown = mission.Player->Position - start;
    EXPECT_GT(D3DXVec3Length(&flown), 100.0f);
    EXPECT_GT(mostShots, 0);
    // The camera trails the craft it follows.
    const D3DXVECTOR3 gap = mission.Eye - mission.Player->Position;
    EXPECT_LT(D3DXVec3Length(&gap), 400.0f);
}

TEST_F(FrameTest, WhileASuccessIsPendingTheJyinHoldStill)
{
    // Enemies stop choosing targets just for one combination: an ending time is set and the
    // mission state is 0. A pending failure, state 1, leaves them fighting.
    struct Case
    {
        const char* what;
        DWORD endingTime;
        int missionState;
        bool decides;
    } cases[] = {
        {"no ending set", 0, 0, true},
        {"success pending", 0xffffffff, 0, false},
        {"failure pending", 0xffffffff, 1, true},
    };
    for (const Case& c : cases)
    {
        m_field->EnemyList.RemoveAll();
        // A new craft for each case, so a target chosen in an earlier case cannot be mistaken for
        // this one's decision.
        CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -300.0f));
        m_field->EndingTime = c.endingTime;
        GameState::MissionState = c.missionState;
        ASSERT_EQ(m_field->RunScreen(), S_OK) << c.what << ::testing::PrintToString(ReportedErrors());
        EXPECT_EQ(enemy->Target != nullptr, c.decides) << c.what;
    }
    // The mission state is static and would otherwise carry over into the next test.
    GameState::MissionState = 0;
}

TEST_F(MissionRunTest, TheAttractDemoFliesItselfUntilItsTimeIsUp)
{
    GameState::EyeCatch = 1;
    // Both ids start on the mission screen, so the loop below runs until the mission itself asks
    // for another screen.
    GameState::NextScreenId = GameState::CurrentScreenId = SCREEN_MISSION;
    CMission& mission = Loaded();
    int frames = 0;
    // 100 ms a frame: the demo's 45 seconds pass in 450 frames.
    for (; frames < 600 && GameState::NextScreenId == SCREEN_MISSION; ++frames)
    {
        Clock().Step(100);
        ASSERT_EQ(D3DState::Device->BeginScene(), S_OK);
        ASSERT_EQ(mission.RenderAndRunScreen(), S_OK) << frames << ::testing::PrintToString(ReportedErrors());
        ASSERT_EQ(D3DState::Device->EndScene(), S_OK);
        ASSERT_EQ(mission.RunScreen(), S_OK) << frames << ::testing::PrintToString(ReportedErrors());
    }
    EXPECT_EQ(GameState::NextScreenId, SCREEN_ADVERTISEMENT);
    // 45 seconds at 100 ms are 450 frames; the range allows for the frame in which the time limit
    // is noticed. The loop's limit of 600 keeps a demo that does not end from running on.
    EXPECT_GE(frames, 449);
    EXPECT_LE(frames, 452);
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());
    GameState::NextScreenId = GameState::CurrentScreenId = 0;
}
