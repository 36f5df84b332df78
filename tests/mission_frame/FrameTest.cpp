// The mission's frame over a hand-built field: what a paused frame keeps still, the screen flash
// and low-health pulse, the line-of-aim search and forward line, a failing step ending the frame,
// and the logic half's order.
#include "PlayFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/CameraState.h"
#include "graphics/D3DState.h"
#include "graphics/Mesh.h"
#include "graphics/RenderStates.h"
#include "platform/dshow/testing.h"
#include "shell/Game.h"
#include "shell/core/GameState.h"
#include "world/CraftClasses.h"
#include "world/Debris.h"
#include "world/Trail.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>

// Drives mission frames against a logged test device and checks what reaches the device, the
// display sprite, the error reports and the traces. The fixture builds a field and opens a scene
// before each test. A test then arranges bodies, runs the drawing half through Render() or
// RenderAndRunScreen(), or the logic half through RunScreen(), and reads the result from m_field
// or the logs. Many tests pause first, so that the arranged world is still as it was when they
// check it. D3DState, GameState and AudioSFX are shared beyond one test, so changes to them have
// to be put back. The device log grows until it is cleared, so checks on a single frame clear it
// first.
class FrameTest : public MissionPlayTest
{
protected:
    // The base fixture comes first because Field() and the scene build on it. The scene stays open
    // for the test body, since Direct3D 8 expects draw calls between BeginScene and EndScene.
    void SetUp() override
    {
        MissionPlayTest::SetUp();
        Field();
        BeginScene();
    }
    void TearDown() override
    {
        // Gamma mode and the colour shift live in D3DState rather than in the fixture, so a test
        // that set them would otherwise tint the next test's frames.
        D3DState::FullscreenGamma = 0;
        ResetScreenColorShift();
        MissionPlayTest::TearDown();
    }
    // Runs the drawing half for tests that expect it to succeed. The check is non-fatal and prints
    // the reported errors, so a broken frame names its failing step and the test goes on. Tests
    // that provoke a failure call RenderAndRunScreen() directly instead.
    HRESULT Render()
    {
        const HRESULT hr = m_field->RenderAndRunScreen();
        EXPECT_EQ(hr, S_OK) << ::testing::PrintToString(ReportedErrors());
        return hr;
    }
    // Counts logged draws, not single lines. Stars and dust are line lists of the same vertex
    // format, so only the colour of the first vertex tells the forward line apart. The count
    // covers the whole log, so per-case counts need a log emptied before each case.
    int ForwardLines() const
    {
        int lines = 0;
        // The forward line starts dark red at the player's nose.
        for (const d3dtest::Draw& draw : d3dtest::Draws())
        {
            DWORD color = 0;
            // A vertex of this format is 16 bytes, three floats and then the colour. The size
            // check keeps the copy of bytes 12 to 15 below inside the buffer.
            if (draw.type != D3DPT_LINELIST || draw.fvf != (D3DFVF_XYZ | D3DFVF_DIFFUSE) ||
                draw.vertices.size() < 16)
                continue;
            std::memcpy(&color, draw.vertices.data() + 12, sizeof color);
            // The colour is ARGB: alpha 0xc0, red 0x80, no green and no blue.
            lines += color == 0xc0800000 ? 1 : 0;
        }
        return lines;
    }
};

// The same field is run paused and then unpaused. The second half gives the first its meaning: it
// shows that the enemy would have moved and that the collision trace does appear when the step
// runs.
TEST_F(FrameTest, APausedFrameDrawsButMovesNothing)
{
    CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -800.0f));
    // Without a velocity the enemy would stay put in either state and the position check would
    // prove nothing.
    enemy->SetVelocity(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    m_field->ExplosionList.Add(new CExplosion(0.0f, 0.0f, -600.0f, 50.0f));
    SetPauseState(1);
    Render();
    Render();
    EXPECT_EQ(enemy->Position, D3DXVECTOR3(0.0f, 0.0f, -800.0f));
    EXPECT_EQ(m_field->ExplosionList.GetAt(0)->Frame, 0);
    EXPECT_EQ(enemy->Visible, 1) << "still drawn";
    EXPECT_TRUE(Traces("CMission::RunCollisionDetection").empty());
    EXPECT_FALSE(m_sprite.Events.empty()) << "the display is drawn";

    SetPauseState(0);
    Render();
    // One unpaused frame is enough, because the velocity of 1 along x carries the enemy off x = 0.
    EXPECT_GT(enemy->Position.x, 0.0f);
    EXPECT_FALSE(Traces("CMission::RunCollisionDetection").empty());
}

TEST_F(FrameTest, NearExplosionsFlashTheScreen)
{
    // The eye is at (0, 40, 160); the explosions lie ahead of it along -z.
    struct Case
    {
        // The level falls with distance and also with the explosion's alpha. The last row shows
        // the second effect: at 100 the explosion is twice as near as in the first row, yet at
        // about half the alpha it gives 12 instead of 15. At 400 nothing is left.
        float distance;
        int alpha;
        int flash;
    } cases[] = {{200.0f, 255, 15}, {400.0f, 255, 0}, {100.0f, 128, 12}};
    for (const Case& c : cases)
    {
        // Every explosion in the list adds to the flash, so one left from the previous row would
        // raise this row's level.
        m_field->ExplosionList.RemoveAll();
        // The explosion sits at the eye's own height and x, so the distance is exact along z: for
        // 200 it lies at z = 160 - 200 = -40.
        auto* explosion = new CExplosion(0.0f, 40.0f, 160.0f - c.distance, 10.0f);
        explosion->Alpha = c.alpha;
        m_field->ExplosionList.Add(explosion);
        SetPauseState(1); // keeps the explosion as it is
        Render();
        EXPECT_EQ(m_field->FlashLevel, c.flash) << c.distance;
    }
}

// The flash level is an int that may pass 255, while the quad's alpha has only eight bits. The
// level has to be capped before it is packed: 260 cut to eight bits would be 4, which turns the
// strongest flash into almost none.
TEST_F(FrameTest, ManyExplosionsDoNotWrapTheFlashWithoutGamma)
{
    D3DState::FullscreenGamma = 0;
    // Each explosion is only 60 from the eye, so twelve of them together go past 255.
    for (int i = 0; i < 12; ++i)
        m_field->ExplosionList.Add(new CExplosion(0.0f, 40.0f, 100.0f, 10.0f));
    SetPauseState(1);
    Render();
    // Fatal on purpose: with a level of 255 or less the check below would pass even without a cap.
    ASSERT_GT(m_field->FlashLevel, 255);
    // Alpha is the top byte of the ARGB colour, so the shift by 24 leaves it alone.
    EXPECT_EQ(D3DState::ScreenQuad[0].Color >> 24, 255u);
}

// With gamma available the pulse goes into the colour shift, red up and green and blue down by the
// same amount. No explosion is in the field, so the pulse is the only thing that moves the shift.
TEST_F(FrameTest, TheLowHealthPulseThroughTheGammaShift)
{
    D3DState::FullscreenGamma = 1;
    // A fifth of the maximum is low enough to start the pulse.
    m_player->SetHitPoints(m_player->GetMaxHitPoints() / 5);
    std::vector<int> pulse;
    for (int frame = 0; frame < 30; ++frame)
    {
        // Clearing the shift before each frame makes the values read below this frame's own
        // contribution.
        ResetScreenColorShift();
        Render();
        pulse.push_back(m_field->PulseLevel);
        EXPECT_EQ(D3DState::ColorShift.Red, m_field->PulseLevel);
        EXPECT_EQ(D3DState::ColorShift.Green, -m_field->PulseLevel);
        EXPECT_EQ(D3DState::ColorShift.Blue, -m_field->PulseLevel);
    }
    // The level climbs by one a frame, from 1 on the first frame to 25 on the twenty-fifth, then
    // steps down again: 24 on the next and 20 on the thirtieth.
    EXPECT_EQ(pulse[0], 1);
    EXPECT_EQ(pulse[24], 25);
    EXPECT_EQ(pulse[25], 24);
    EXPECT_EQ(pulse[29], 20);

    // A healthier craft keeps the pulse where it is; without a player it is gone.
    m_player->SetHitPoints(m_player->GetMaxHitPoints());
    Render();
    // The last low-health frame left 20. Regained health neither resets the level nor lets it run
    // on, so a later drop in health would continue from there.
    EXPECT_EQ(m_field->PulseLevel, 20);
    m_field->Player = nullptr;
    Render();
    EXPECT_EQ(m_field->PulseLevel, 0);
    // Only the field's pointer was taken away; the craft itself still exists, so putting the
    // pointer back restores the field.
    m_field->Player = m_player;
}

// Without gamma the same pulse is drawn as a tinted quad over the screen, so the check reads the
// colour of the quad's first vertex.
TEST_F(FrameTest, TheLowHealthPulseTintsTheScreenWithoutGamma)
{
    D3DState::FullscreenGamma = 0;
    m_player->SetHitPoints(m_player->GetMaxHitPoints() / 5);
    for (int frame = 0; frame < 3; ++frame)
        Render();
    // Pulse 3, no flash: alpha 3, red 255, green and blue 255 - 8 x 3.
    ASSERT_EQ(m_field->PulseLevel, 3);
    // 255 - 8 x 3 is 231, which is 0xe7, in both green and blue.
    EXPECT_EQ(D3DState::ScreenQuad[0].Color, 0x03ffe7e7u);
}

// Each row puts one enemy straight ahead of a player at the origin and checks the highlight, the
// in-range mark, the target, the gap and the forward line together. The highlight depends only on
// the line, while the target and the forward line also depend on range.
TEST_F(FrameTest, LineOfAimSearch)
{
    struct Case
    {
        const char* what;
        // Distance from the player's centre along -z, the way the craft points.
        float ahead;
        bool target;
        int inRange;
        int lines;
    } cases[] = {
        {"in range on the line", 1000.0f, true, 1, 1},
        {"beyond range on the line", 3000.0f, false, 0, 0},
        {"touching the player: no gap left to draw", 10.0f, true, 1, 0},
    };
    for (const Case& c : cases)
    {
        // The line count below covers everything logged, so the previous row's forward line has to
        // be gone first. Otherwise the second row would still see the first row's line.
        Forget();
        m_field->EnemyList.RemoveAll();
        CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -c.ahead));
        SetPauseState(1);
        Render();
        EXPECT_EQ(enemy->AimHighlight, 255) << c.what;
        EXPECT_EQ(enemy->AimInRange, c.inRange) << c.what;
        EXPECT_EQ(m_player->Target, c.target ? enemy : nullptr) << c.what;
        EXPECT_EQ(m_field->LinedUpTarget, c.target ? enemy : nullptr) << c.what;
        // The gap runs from hull to hull: at 1000 it is 1000 less both radii. With nothing in
        // range it stays at the full 2000. The touching row uses the same formula, so the gap is
        // not held at zero when the hulls overlap, and the line is simply not drawn.
        const float gap = c.target ? c.ahead - (m_player->Radius + enemy->Radius) : 2000.0f;
        EXPECT_FLOAT_EQ(m_field->LinedUpGap, gap) << c.what;
        EXPECT_EQ(ForwardLines(), c.lines) << c.what;
    }
}

// Trails are drawn before the shots move, and a failed step returns at once. The shot's unchanged
// position and the untouched display sprite show that nothing after the trails ran.
TEST_F(FrameTest, AFailedTrailStepEndsTheFrameBeforeTheShotsMove)
{
    auto* shot = new CShot();
    shot->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -100.0f));
    // The shot would stand at z = -110 after a completed frame.
    shot->SetVelocity(D3DXVECTOR3(0.0f, 0.0f, -10.0f));
    m_field->ShotList.Add(shot);
    // Culling is on at this point of every frame, so turning it off reaches the device.
    d3dtest::FailCall(Refusal("SetRenderState", E_FAIL, D3DRS_CULLMODE));
    EXPECT_EQ(m_field->RenderAndRunScreen(), E_FAIL);
    // Errors are listed from the inside out: first the helper that met the device failure, then
    // the caller that gave up on it.
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"TurnOffBackFaceCulling", "Turn off Back Face Culling Failed!"},
                                          {"CMission::Render", "Turn Off Back Face Culling Failed!"}}));
    EXPECT_EQ(shot->Position, D3DXVECTOR3(0.0f, 0.0f, -100.0f));
    EXPECT_TRUE(m_sprite.Events.empty());
    // The trace at the end of the frame is missing, which marks the early return.
    EXPECT_EQ(Traces("CMission::RenderAndRunScreen"),
              (std::vector<std::string>{"Entering CMission::RenderAndRunScreen!"}));
}

// RunScreen() is run paused, unpaused and with an ending pending. The counters and the eye start
// from known values, so each run shows which of them advanced and by how much.
TEST_F(FrameTest, TheLogicHalfMovesTheCameraOnlyWhenUnpaused)
{
    GameState::TimeCounter = 100;
    m_field->StartMessageFrames = 10;
    SetPauseState(1);
    // Kept by value, because the field's own eye changes in the unpaused run and the old position
    // is compared with PreviousEye.
    const D3DXVECTOR3 eye = m_field->Eye;
    ASSERT_EQ(m_field->RunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
    EXPECT_EQ(m_field->Eye, eye);
    EXPECT_EQ(GameState::TimeCounter, 100);
    EXPECT_EQ(m_field->StartMessageFrames, 10);
    EXPECT_EQ(CameraState::Eye, eye) << "the view is set every frame";

    SetPauseState(0);
    ASSERT_EQ(m_field->RunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
    // The old eye is saved before the camera moves. The star and dust streaks are drawn from the
    // difference of the two, so saving it after the move would leave no streaks.
    EXPECT_EQ(m_field->PreviousEye, eye);
    EXPECT_NE(m_field->Eye, eye);
    EXPECT_EQ(CameraState::Eye, m_field->Eye);
    EXPECT_EQ(GameState::TimeCounter, 99);
    EXPECT_EQ(m_field->StartMessageFrames, 9);
    const std::vector<std::string> traces = Traces("CMission::RunScreen");
    EXPECT_EQ(traces.back(), "Leaving CMission::RunScreen!");

    // Once an ending is set the counter stops where it is.
    m_field->EndingTime = GetTickCount() + 100000;
    ASSERT_EQ(m_field->RunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
    EXPECT_EQ(GameState::TimeCounter, 99);
    // The start message goes on counting, 9 to 8, although the time counter has stopped at 99.
    EXPECT_EQ(m_field->StartMessageFrames, 8);
}

// A whole mission as the shell runs it: set up by LoadScreen, then frame after frame the drawing
// half inside the scene and the logic half after it.
class MissionRunTest : public MissionPlayTest
{
};

// A broad run through the real order of a frame: clock, scene, drawing half, end of scene, logic
// half. Its limits are loose on purpose, since it checks that flying, firing and the following
// camera work together and not exact positions.
TEST_F(MissionRunTest, ALoadedMissionFliesAndFightsFrameAfterFrame)
{
    CMission& mission = Loaded();
    ASSERT_NE(mission.Player, nullptr);
    const D3DXVECTOR3 start = mission.Player->Position;
    // The actions are set once and stay held through the whole run, so the craft thrusts, fires
    // and turns on every frame.
    Action(ACTION_FORWARD, true);
    Action(ACTION_FIRE, true);
    Action(ACTION_LEFT, true);
    int mostShots = 0;
    // 240 frames of 16 ms make 3.84 seconds. The loop also ends if the player craft is lost, so
    // that the check after it reports the loss instead of the loop running on without a player.
    for (int frame = 0; frame < 240 && mission.Player; ++frame)
    {
        Clock().Step(16);
        ASSERT_EQ(D3DState::Device->BeginScene(), S_OK);
        ASSERT_EQ(mission.RenderAndRunScreen(), S_OK) << frame << ::testing::PrintToString(ReportedErrors());
        ASSERT_EQ(D3DState::Device->EndScene(), S_OK);
        ASSERT_EQ(mission.RunScreen(), S_OK) << frame << ::testing::PrintToString(ReportedErrors());
        // The peak is kept because shots can be gone again by the last frame, when the list's
        // count alone might be zero.
        mostShots = std::max(mostShots, mission.ShotList.GetCount());
    }
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());
    ASSERT_NE(mission.Player, nullptr);
    // This is the straight line from the start and not the length of the path, which is longer for
    // a craft that keeps turning. It needs a named variable because D3DXVec3Length takes a
    // pointer.
    const D3DXVECTOR3 flown = mission.Player->Position - start;
    EXPECT_GT(D3DXVec3Length(&flown), 100.0f);
    EXPECT_GT(mostShots, 0);
    // The camera trails the craft it follows.
    const D3DXVECTOR3 gap = mission.Eye - mission.Player->Position;
    EXPECT_LT(D3DXVec3Length(&gap), 400.0f);
}

// Whether an enemy decides is read from its Target: a fresh enemy has none, and gets one only if
// MakeDecision ran with the player craft in reach.
TEST_F(FrameTest, WhileASuccessIsPendingTheJyinHoldStill)
{
    struct Case
    {
        const char* what;
        // 0xffffffff is the highest tick count, so an ending set to it is pending but does not
        // come due during the test.
        std::optional<DWORD> endingTime;
        int missionState;
        bool decides;
    } cases[] = {
        {"no ending set", std::nullopt, 0, true},
        {"success pending", 0xffffffff, 0, false},
        {"failure pending", 0xffffffff, 1, true},
    };
    for (const Case& c : cases)
    {
        m_field->EnemyList.RemoveAll();
        // A new enemy for each row, so that a target chosen in an earlier row cannot count for
        // this one.
        CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -300.0f));
        m_field->EndingTime = c.endingTime;
        GameState::MissionState = c.missionState;
        ASSERT_EQ(m_field->RunScreen(), S_OK) << c.what << ::testing::PrintToString(ReportedErrors());
        EXPECT_EQ(enemy->Target != nullptr, c.decides) << c.what;
    }
    // The mission state is global and the last row leaves it at 1, so it goes back to 0.
    GameState::MissionState = 0;
}

// The demo ends by asking for another screen, so the loop watches NextScreenId and counts the
// frames until it changes.
TEST_F(MissionRunTest, TheAttractDemoFliesItselfUntilItsTimeIsUp)
{
    GameState::EyeCatch = 1;
    // Both ids name the mission screen before the loop, whose condition would otherwise be false
    // at once and run no frame.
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
    // The bounds leave a few frames around 450, because the exact one depends on when the start is
    // taken and how the time limit is compared.
    EXPECT_GE(frames, 449);
    EXPECT_LE(frames, 452);
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());
    GameState::NextScreenId = GameState::CurrentScreenId = 0;
}

namespace
{
// The device light calls for the object lights (index 1 and up), in order: "set 1", "on 1", "off 1".
std::vector<std::string> ObjectLightCalls()
{
    // Turns the device log into short words, so that a whole frame's light traffic can be compared
    // as one list. Light 0 is left out because it is not one of the objects' lights.
    std::vector<std::string> calls;
    for (const d3dtest::Call& call : d3dtest::Calls())
    {
        if (call.name == "SetLight" && call.args[0] >= 1)
            calls.push_back("set " + std::to_string(call.args[0]));
        else if (call.name == "LightEnable" && call.args[0] >= 1)
            calls.push_back((call.args[1] ? "on " : "off ") + std::to_string(call.args[0]));
    }
    return calls;
}

// Rebuilds the light from the bytes logged with a SetLight call. The light starts zeroed and the
// copy takes the smaller size, so a short record leaves zeros and a long one cannot overrun it.
D3DLIGHT8 LightOfCall(const d3dtest::Call& call)
{
    D3DLIGHT8 light{};
    std::memcpy(&light, call.data.data(), std::min(call.data.size(), sizeof light));
    return light;
}

// After a lit body all seven object lights are turned off, however few were on. This keeps one
// body's lights from shining on the next.
const std::vector<std::string> kAllObjectLightsOff = {"off 1", "off 2", "off 3", "off 4",
                                                      "off 5", "off 6", "off 7"};
} // namespace

// Checks the order of the light calls around each body. Lights offered to a body are sorted by
// nearness and go to device lights 1, 2 and so on; after the draw the object lights are switched
// off.
TEST_F(FrameTest, EachDrawnBodyGetsItsOfferedLightsAsDeviceLightsFromOne)
{
    auto* rock = new CDebris(kDebrisSmall);
    rock->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -300.0f));
    m_field->RockList.Add(rock);
    const D3DCOLORVALUE white{1.0f, 1.0f, 1.0f, 1.0f};
    // This light is 50 from the rock and the next one 70, so this one takes the first slot.
    rock->AddLight(D3DXVECTOR3(0.0f, 0.0f, -250.0f), 100.0f, white);
    rock->AddLight(D3DXVECTOR3(0.0f, 0.0f, -370.0f), 100.0f, white); // farther: the second slot
    SetPauseState(1);
    // Cleared after the setup so that the log holds the calls of one frame only.
    d3dtest::ClearLog();
    Render();

    // The rock's two lights, then the player craft's engine light.
    std::vector<std::string> expected = {"set 1", "on 1", "set 2", "on 2"};
    expected.insert(expected.end(), kAllObjectLightsOff.begin(), kAllObjectLightsOff.end());
    expected.insert(expected.end(), {"set 1", "on 1"});
    expected.insert(expected.end(), kAllObjectLightsOff.begin(), kAllObjectLightsOff.end());
    EXPECT_EQ(ObjectLightCalls(), expected);
    const std::vector<d3dtest::Call> sets = d3dtest::CallsNamed("SetLight");
    // Fatal, because the checks below index the list. Three is the rock's two lights plus the
    // engine light.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(LightOfCall(sets[0]).Position.z, -250.0f);
    EXPECT_EQ(LightOfCall(sets[1]).Position.z, -370.0f);
    // The craft is at the origin and points along -z, so one unit past its radius on the +z side
    // is just behind the tail.
    EXPECT_FLOAT_EQ(LightOfCall(sets[2]).Position.z, m_player->Radius + 1.0f);
}

TEST_F(FrameTest, TheEngineLightLightsTheTailOnceOnEveryFrame)
{
    // Unpaused, the player craft's tail is lit from just behind it before the craft moves.
    d3dtest::ClearLog();
    Render();
    const std::vector<d3dtest::Call> sets = d3dtest::CallsNamed("SetLight");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].args[0], 1u);
    const D3DLIGHT8 engine = LightOfCall(sets[0]);
    // The light sits one unit behind the hull, and its range is the same length, so it reaches
    // exactly to the craft's centre.
    const float reach = m_player->Radius + 1.0f;
    EXPECT_EQ(engine.Position.x, 0.0f);
    EXPECT_EQ(engine.Position.y, 0.0f);
    EXPECT_FLOAT_EQ(engine.Position.z, reach); // behind a craft heading along -z
    EXPECT_FLOAT_EQ(engine.Range, reach);
    EXPECT_EQ(engine.Diffuse.r, 0.5f);
    EXPECT_EQ(engine.Diffuse.g, 0.5f);
    EXPECT_EQ(engine.Diffuse.b, 0.5f);

    // Paused frames run no update to empty the slots: each draws the tail with the one engine
    // light, which does not pile up there.
    SetPauseState(1);
    d3dtest::ClearLog();
    for (int frame = 0; frame < 3; ++frame)
        Render();
    const std::vector<d3dtest::Call> pausedSets = d3dtest::CallsNamed("SetLight");
    // Three frames with one light each. A light added anew on every paused frame would give 1 + 2
    // + 3 = 6 calls instead.
    ASSERT_EQ(pausedSets.size(), 3u);
    for (const d3dtest::Call& set : pausedSets)
    {
        EXPECT_EQ(set.args[0], 1u);
        EXPECT_FLOAT_EQ(LightOfCall(set).Position.z, reach);
    }
    // The slots themselves show the same: after three paused frames only the first is taken.
    EXPECT_TRUE(m_player->Lights[0].Used);
    EXPECT_FALSE(m_player->Lights[1].Used);
}

namespace
{
// One object light a body was drawn with: position, range and colour.
using DrawnLight = std::tuple<float, float, float, float, float, float, float>;

// The object lights (device lights 1 to 7) in force at the first lit draw placed at the body's
// position: the body's own draw.
std::vector<DrawnLight> LightsDrawnWith(const CObject& body)
{
    // Finds a body's draw by comparing the translation row of the world matrix with its position.
    // Exact float comparison works because the matrix takes the position unchanged. Unlit draws at
    // the same place are passed over, since object lights mean nothing to them.
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        const D3DMATRIX& world = draw.state.transforms[D3DTS_WORLD];
        if (!draw.state.renderStates[D3DRS_LIGHTING] || world._41 != body.Position.x ||
            world._42 != body.Position.y || world._43 != body.Position.z)
            continue;
        std::vector<DrawnLight> lights;
        // Reading by rising index keeps the slot order, so the first entry is the light nearest to
        // the body.
        for (int i = 1; i < 8; ++i)
            if (draw.state.lightEnabled[i])
            {
                const D3DLIGHT8& light = draw.state.lights[i];
                lights.emplace_back(light.Position.x, light.Position.y, light.Position.z, light.Range,
                                    light.Diffuse.r, light.Diffuse.g, light.Diffuse.b);
            }
        return lights;
    }
    // A missing draw fails the test without ending it; the empty list then fails the caller's
    // comparison too.
    ADD_FAILURE() << "no draw at the body's position";
    return {};
}
} // namespace

// Takes the lights of a moving frame as the reference and requires paused frames, and the first
// frame after the pause, to match them exactly. All craft are at rest, so any difference comes
// from the lighting and not from motion.
TEST_F(FrameTest, PausedFramesLightTheAlliedTailsAsTheLastMovingFrameDid)
{
    // Two allied fighters at rest, one of them turned, and the player craft, each lit by the
    // other two.
    CEntity* fighter = new CMSFighter();
    fighter->SetPosition(D3DXVECTOR3(-60.0f, 0.0f, -200.0f));
    m_field->AllianceList.Add(fighter);
    CEntity* striker = new CZeziZirevStriker();
    // The turn takes the tail off the z axis. A tail light placed simply along +z would pass for
    // the other two craft but not for this one.
    striker->Yaw = 0.6f;
    striker->SetPosition(D3DXVECTOR3(80.0f, 0.0f, -300.0f));
    m_field->AllianceList.Add(striker);
    Render(); // the craft take their headings

    // Walks the alliance list until GetAt returns null past its end. The player craft is listed
    // first, then the fighter and the striker, which gives index 2 for the striker below.
    auto lightsOfEachCraft = [this]
    {
        std::vector<std::vector<DrawnLight>> lights;
        for (int i = 0; CEntity* craft = m_field->AllianceList.GetAt(i); ++i)
            lights.push_back(LightsDrawnWith(*craft));
        return lights;
    };
    d3dtest::ClearLog();
    Render();
    const auto moving = lightsOfEachCraft();
    ASSERT_EQ(moving.size(), 3u);
    // Each tail's engine light, nearest of all, then the grey lights the craft give each other.
    for (const auto& lights : moving)
    {
        // One engine light of its own and one light from each of the two other craft.
        ASSERT_EQ(lights.size(), 3u);
        // Field 4 of the tuple is the red part of the colour; 0.5 is the engine light's value.
        EXPECT_EQ(std::get<4>(lights[0]), 0.5f);
    }
    // The turned striker's tail light lies off the z axis, behind it.
    EXPECT_GT(std::get<0>(moving[2][0]), striker->Position.x);
    // Fields 0 and 2 are x and z. Both lie past the striker's position, so the light is behind it
    // and to the side.
    EXPECT_GT(std::get<2>(moving[2][0]), striker->Position.z);

    SetPauseState(1);
    for (int frame = 0; frame < 3; ++frame)
    {
        // LightsDrawnWith() stops at the first matching draw, so an uncleared log would return an
        // older frame's lights and hide a change.
        d3dtest::ClearLog();
        Render();
        EXPECT_EQ(lightsOfEachCraft(), moving) << "paused frame " << frame;
    }
    // Moving on again, each tail keeps a single engine light.
    SetPauseState(0);
    d3dtest::ClearLog();
    Render();
    EXPECT_EQ(lightsOfEachCraft(), moving) << "first moving frame after the pause";
}

// Refuses one line of text at a time and checks that the frame stops with that line's own message.
// The texts are told apart only by their triangle count, so each row depends on the exact length
// of its text.
TEST_F(FrameTest, AFailedMissionMessageEndsTheFrame)
{
    struct Case
    {
        const char* message;
        bool ending;    // a lost mission's ending is pending
        // Spaces count as well: "- Mission Failure -" has 19 characters and so 38 triangles. A
        // change to one of these texts has to be matched here, or the refusal hits no draw.
        UINT triangles; // two a character of the refused line
    } cases[] = {
        {"Draw Mission Status Failed!", true, 2 * 19},    // "- Mission Failure -"
        {"Draw Secondary Message Failed!", true, 2 * 16}, // "Player Destroyed"
        {"Draw Starting Message Failed!", false, 2 * 25}, // "- Defend Docking Points -"
    };
    m_field->Player = nullptr; // no display texts, only the messages
    // The starting message is made from the objective, and a defend objective gives the text of
    // the last row.
    AddObjective(0, kObjectiveDefend, nullptr, "D.Point A");
    GameState::MissionState = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The ending texts need a pending ending, while the starting message shows only without
        // one, so each row sets or clears the time itself.
        if (c.ending)
            m_field->EndingTime = GetTickCount() + 1000;
        else
            m_field->EndingTime.reset();
        // The previous row's refusal has to go first, or it could stop the frame at an earlier
        // text.
        d3dtest::ClearFailures();
        d3dtest::FailCall(Refusal("DrawPrimitiveUP", E_FAIL, D3DPT_TRIANGLELIST, c.triangles));
        Forget();
        ClearErrors();
        EXPECT_EQ(m_field->RenderAndRunScreen(), E_FAIL);
        EXPECT_EQ(ReportedErrors(),
                  (std::vector<ReportedError>{{"PrintFastFontText", "Render Fast Font Failed!"},
                                              {"CMission::RenderScreen", c.message}}));
        EXPECT_EQ(Traces("CMission::RenderAndRunScreen"),
                  (std::vector<std::string>{"Entering CMission::RenderAndRunScreen!"}));
    }
    d3dtest::ClearFailures();
    m_field->Player = m_player;
    GameState::MissionState = 0;
}

// Checks the drawn scale and the vertex count that follows from it. Small rocks shrink with
// distance in the far half of the field, which also lowers their detail; big rocks keep their full
// size.
TEST_F(FrameTest, SmallRocksBeyondHalfTheFieldAreDrawnSmallerAndCoarser)
{
    // The test rocks: small ones of radius 40, big ones of 375, small background ones of 80; the
    // small rock's mesh keeps 3 to 42 vertices (3 is the fewest at which its collapses leave a face).
    struct Case
    {
        const char* what;
        int size;
        float distance; // straight ahead of the eye, across the plane
        // The values fit (10000 - distance) / 5000, at most 1: 0.5 at 7500, 0.2 at 9000 and 1 at
        // 5000.
        float scale;
        // For the small rock at 7500: 25 x 40 / 7500 x 0.5 is about 0.067, and 3 + 39 x 0.067 is
        // 5.6, cut to 5. For the big rock 25 x 375 / 7500 is 1.25, which goes past the top and
        // gives 42.
        DWORD vertices; // 3 + 39 x (25 x radius / distance x scale), at most 42
    } cases[] = {
        {"small rock at 7500", kDebrisSmall, 7500.0f, 0.5f, 5},
        {"small rock at 9000", kDebrisSmall, 9000.0f, 0.2f, 3},
        {"small rock at 5000", kDebrisSmall, 5000.0f, 1.0f, 10},
        {"big rock at 7500", kDebrisBig, 7500.0f, 1.0f, 42},
    };
    SetPauseState(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_field->RockList.RemoveAll();
        auto* rock = new CDebris(c.size);
        // Placed from the eye's z and not the player's, because the scale depends on the distance
        // to the eye.
        rock->SetPosition(D3DXVECTOR3(0.0f, 0.0f, m_field->Eye.z - c.distance));
        m_field->RockList.Add(rock);
        Render();
        // A rock that was not drawn would still show the scale and vertex count from before, so
        // the checks below need it visible.
        ASSERT_EQ(rock->Visible, 1);
        EXPECT_FLOAT_EQ(rock->DistanceScale, c.scale);
        EXPECT_EQ(rock->Mesh->Mesh->GetNumVertices(), c.vertices);
    }

    struct BackCase
    {
        const char* what;
        float distance;
        float scale;
        // At 5000: 25 x 80 / 5000 is 0.4, and 3 + 15.6 is cut to 18. At 7500 the 5 comes out when
        // the scale counts twice, once for the radius and once for the detail: 25 x 80 / 7500 x
        // 0.5 x 0.5 is about 0.067, as for the small rock. Counted once it would give 8.
        DWORD vertices;
    } backCases[] = {{"at 7500", 7500.0f, 0.5f, 5}, {"at 5000", 5000.0f, 1.0f, 18}};
    for (const BackCase& c : backCases)
    {
        SCOPED_TRACE(c.what);
        m_field->BackRockList.RemoveAll();
        auto* rock = new CBackDebris(1);
        rock->SetPosition(D3DXVECTOR3(0.0f, 0.0f, m_field->Eye.z - c.distance));
        m_field->BackRockList.Add(rock);
        Render();
        EXPECT_FLOAT_EQ(rock->Scale, c.scale);
        // The count is read from the shared background mesh, where it stays as the last draw set
        // it. That works because the list holds just one rock.
        EXPECT_EQ(BackDebrisSmallMesh.Mesh->GetNumVertices(), c.vertices);
    }
}

// No row may end with a target, but for different reasons: the first three fail the search
// altogether, and the last two are out of range. The highlight separates them, since an enemy near
// enough to the line is lit up even out of range.
TEST_F(FrameTest, TheLineOfAimSearchLeavesOutWhatCannotBeAimedAt)
{
    struct Case
    {
        const char* what;
        D3DXVECTOR3 offset; // from the player, heading along -z; x in the enemy's radii past its edge
        int lifeState;
        bool lookAway;
        int highlight;
    } cases[] = {
        {"behind the player, ahead of the eye", {0.0f, 40.0f, 60.0f}, kAlive, false, 0},
        {"dying on the line", {0.0f, 0.0f, -1000.0f}, kDying, false, 0},
        {"on the line out of view", {0.0f, 0.0f, -1000.0f}, kAlive, true, 0},
        // Beyond 2000 the tolerance widens by 0.15 per unit: about 150 more at 3000.
        {"3000 ahead, 140 past its edge", {140.0f, 0.0f, -3000.0f}, kAlive, false, 255},
        {"3000 ahead, 160 past its edge", {160.0f, 0.0f, -3000.0f}, kAlive, false, 0},
    };
    SetPauseState(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_field->EnemyList.RemoveAll();
        CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        // An x offset counts from the enemy's edge, so its radius is added: 140 means radius + 140
        // from the line. Rows with no x offset stay centred.
        enemy->SetPosition(c.offset + D3DXVECTOR3(c.offset.x != 0.0f ? enemy->Radius : 0.0f, 0.0f, 0.0f));
        enemy->LifeState = c.lifeState;
        // Turning only the view leaves the player's heading alone, so in that row the enemy is
        // still on the line of aim and only out of sight.
        m_field->LookDirection = D3DXVECTOR3(0.0f, 0.0f, c.lookAway ? 1.0f : -1.0f);
        m_field->LookAt = m_field->Eye + m_field->LookDirection;
        Look();
        // The target is set beforehand, so the null below proves that the search clears an old
        // target and does not merely fail to set a new one.
        m_player->Target = enemy;
        Render();
        EXPECT_EQ(enemy->AimHighlight, c.highlight);
        EXPECT_EQ(m_player->Target, nullptr);
        EXPECT_EQ(m_field->LinedUpTarget, nullptr);
    }
}

// Separates two choices that agree when there is one enemy. The target is the in-range enemy
// closest to the line, even if another is nearer to the craft. The forward line ends at the
// nearest enemy that the line touches, even off centre.
TEST_F(FrameTest, TheNearestToTheLineIsTheTargetAndTheNearestLinedUpEndsTheForwardLine)
{
    CEntity* nearButOff = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    // Moved after it is created, because the offset needs its radius. Half a radius off, the line
    // still passes through the hull.
    nearButOff->SetPosition(D3DXVECTOR3(nearButOff->Radius / 2.0f, 0.0f, -500.0f));
    CEntity* onTheLine = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -1500.0f));
    // It lies as exactly on the line as the 1500 one, but past the 2000 range, so it is
    // highlighted and cannot be the target.
    CEntity* beyond = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -2500.0f));
    SetPauseState(1);
    Render();
    EXPECT_EQ(m_player->Target, onTheLine);
    EXPECT_EQ(m_field->LinedUpTarget, nearButOff);
    const D3DXVECTOR3 toNear = nearButOff->Position - m_player->Position;
    // The gap uses the true distance between the centres, slightly more than 500 because of the
    // sideways offset.
    EXPECT_FLOAT_EQ(m_field->LinedUpGap, D3DXVec3Length(&toNear) - (m_player->Radius + nearButOff->Radius));
    for (CEntity* enemy : {nearButOff, onTheLine, beyond})
        EXPECT_EQ(enemy->AimHighlight, 255);
    EXPECT_EQ(nearButOff->AimInRange, 1);
    EXPECT_EQ(onTheLine->AimInRange, 1);
    EXPECT_EQ(beyond->AimInRange, 0);
    EXPECT_EQ(ForwardLines(), 1);
}

// Checks which mode each drone is in after a frame: drone 0 is the engine and drone 1 the alarm.
TEST_F(FrameTest, TheDronesFollowThePlayerCraft)
{
    AudioSFX.EnableDrone(0);
    AudioSFX.EnableDrone(1);
    // The engine drone by the eye's distance from the craft, in a range of 500: (500 - 270) / 270.
    m_field->Eye = D3DXVECTOR3(0.0f, 0.0f, 270.0f);
    Render();
    EXPECT_EQ(AudioSFX.GetDroneMode(0), kDroneByDistance);
    EXPECT_FLOAT_EQ(AudioSFX.GetDroneFactor(0), 230.0f / 270.0f);
    EXPECT_EQ(AudioSFX.GetDroneMode(1), kDroneLowest);

    // At a quarter of its structure the alarm sounds in full.
    m_player->SetHitPoints(m_player->GetMaxHitPoints() / 4 + 1);
    Render();
    EXPECT_EQ(AudioSFX.GetDroneMode(1), kDroneLowest);
    m_player->SetHitPoints(m_player->GetMaxHitPoints() / 4);
    Render();
    EXPECT_EQ(AudioSFX.GetDroneMode(1), kDroneFull);

    // Without a player craft both fall silent.
    m_field->Player = nullptr;
    Render();
    EXPECT_EQ(AudioSFX.GetDroneMode(0), kDroneLowest);
    EXPECT_EQ(AudioSFX.GetDroneMode(1), kDroneLowest);
    m_field->Player = m_player;
    // AudioSFX outlives the test, so the drones enabled at the start are reset for whichever test
    // follows.
    AudioSFX.ResetDrones();
}

namespace
{
// Lets the first matching calls through and fails the one after them: with a skip of 1 the second
// match fails. It reaches a step whose device call looks the same as an earlier step's. The
// failure is passed by value, so only the returned copy changes.
d3dtest::Failure Skipping(d3dtest::Failure failure, int skip)
{
    failure.skip = skip;
    return failure;
}
} // namespace

// Runs one failing frame for each step of the drawing half and checks the two messages, whether
// the world had been drawn by then, and that the frame ended early. Between rows a clean frame
// brings the device states back. A new step that makes the same device call earlier in the frame
// shifts the skip counts in this table.
TEST_F(FrameTest, AFailedStepEndsTheFrameWithItsMessage)
{
    // Declared outside the table because two lambdas share it by reference: one creates the trail
    // and the other retires it.
    CTrail* trail = nullptr;
    struct Case
    {
        const char* what;
        d3dtest::Failure failure;
        // State changes that match the cached value do not go to the device. The sky steps turn
        // off what the previous frame already left off, so without this their refused call would
        // not happen and the frame would succeed.
        int* forced; // a render-state cache set to 1 so that the step reaches the device
        int sprite;  // the display's failing draw, -1 for none
        // Innermost first: the helper that failed, then the step that called it.
        std::vector<ReportedError> errors;
        bool worldDrawn;
        // An empty function tests false, so rows without special needs can leave both members out.
        std::function<void()> arrange = {}; // sets up what the step needs to reach its failing call
        std::function<void()> undo = {};
    } cases[] = {
        {"music",
         {},
         nullptr,
         -1,
         {{"CAudio::LoopAudioBGM", "GetCurrentPosition Failure!"},
          {"RunMissionScreen", "Loop Mission BGM Failed!"}},
         false,
         [] { dshow::testing::Config().getCurrentPosition = E_FAIL; },
         [] { dshow::testing::Config().getCurrentPosition = S_OK; }},
        {"sky lighting",
         Refusal("SetRenderState", E_FAIL, D3DRS_LIGHTING, FALSE),
         &D3DState::Lighting,
         -1,
         {{"TurnOffLighting", "Turn off Lighting Failed!"},
          {"CMission::RenderScreen", "Turn Off Lighting Failed!"}},
         false},
        {"sky blending",
         Refusal("SetRenderState", E_FAIL, D3DRS_ALPHABLENDENABLE, FALSE),
         &D3DState::AlphaBlending,
         -1,
         {{"SetNoAlphaBlending", "Turn off Alpha Blending Failed!"},
          {"CMission::RenderScreen", "Set Alpha Blending Mode Failed!"}},
         false},
        {"stars blending",
         Refusal("SetRenderState", E_FAIL, D3DRS_ALPHABLENDENABLE, TRUE),
         nullptr,
         -1,
         {{"SetReinforcedAlphaBlending", "Turn on Alpha Blending Failed!"},
          {"CMission::RenderScreen", "Set Alpha Blending Mode Failed!"}},
         false},
        {"world lighting",
         Refusal("SetRenderState", E_FAIL, D3DRS_LIGHTING, TRUE),
         nullptr,
         -1,
         {{"TurnOnLighting", "Turn on Lighting Failed!"},
          {"CMission::RenderScreen", "Turn On Lighting Failed!"}},
         false},
        {"world specular",
         Refusal("SetRenderState", E_FAIL, D3DRS_SPECULARENABLE, TRUE),
         nullptr,
         -1,
         {{"TurnOnSpecular", "Turn On Specular Lighting Failed!"},
          {"CMission::RenderScreen", "Turn On Specular Failed!"}},
         false},
        {"world fog",
         Refusal("SetRenderState", E_FAIL, D3DRS_FOGENABLE, TRUE),
         nullptr,
         -1,
         {{"TurnOnFog", "Turn on Fog Failed!"}, {"CMission::RenderScreen", "Turn On Fog Failed!"}},
         false},
        {"world blending",
         Refusal("SetRenderState", E_FAIL, D3DRS_ALPHABLENDENABLE, FALSE),
         nullptr,
         -1,
         {{"SetNoAlphaBlending", "Turn off Alpha Blending Failed!"},
          {"CMission::RenderScreen", "Set Alpha Blending Mode Failed!"}},
         false},
        {"world depth writes",
         Refusal("SetRenderState", E_FAIL, D3DRS_ZWRITEENABLE, TRUE),
         nullptr,
         -1,
         {{"TurnOnZBufferWrites", "Turn on Z Buffer Writes Failed!"},
          {"CMission::RenderScreen", "Turn On ZBuffer Writes Failed!"}},
         false},
        {"overlay fog",
         Refusal("SetRenderState", E_FAIL, D3DRS_FOGENABLE, FALSE),
         nullptr,
         -1,
         {{"TurnOffFog", "Turn off Fog Failed!"}, {"CMission::RenderScreen", "Turn Off Fog Failed!"}},
         true},
        {"overlay lighting",
         Refusal("SetRenderState", E_FAIL, D3DRS_LIGHTING, FALSE),
         nullptr,
         -1,
         {{"TurnOffLighting", "Turn off Lighting Failed!"},
          {"CMission::RenderScreen", "Turn Off Lighting Failed!"}},
         true},
        {"overlay specular",
         Refusal("SetRenderState", E_FAIL, D3DRS_SPECULARENABLE, FALSE),
         nullptr,
         -1,
         {{"TurnOffSpecular", "Turn Off Specular Lighting Failed!"},
          {"CMission::RenderScreen", "Turn Off Specular Failed!"}},
         true},
        {"overlay blending",
         Skipping(Refusal("SetRenderState", E_FAIL, D3DRS_ALPHABLENDENABLE, TRUE), 1),
         nullptr,
         -1,
         {{"SetReinforcedAlphaBlending", "Turn on Alpha Blending Failed!"},
          {"CMission::RenderScreen", "Set Alpha Blending Mode Failed!"}},
         true},
        {"overlay depth writes",
         Refusal("SetRenderState", E_FAIL, D3DRS_ZWRITEENABLE, FALSE),
         nullptr,
         -1,
         {{"TurnOffZBufferWrites", "Turn off Z Buffer Writes Failed!"},
          {"CMission::RenderScreen", "Turn Off ZBuffer Writes Failed!"}},
         true},
        {"clear",
         Refusal("Clear", E_FAIL),
         nullptr,
         -1,
         {{"ClearBackBuffer", "Clear Back Buffer Failed!"},
          {"CMission::RenderScreen", "Clear Back Buffer Failed!"}},
         false},
        // The stars set the line's vertex format and no texture first.
        {"line shader",
         Skipping(Refusal("SetVertexShader", E_FAIL, D3DFVF_XYZ | D3DFVF_DIFFUSE), 1),
         nullptr,
         -1,
         {{"SetVertexShader", "Set Vertex Shader Failed!"},
          {"CMission::Render", "Set Vertex Shader Failed!"}},
         true},
        {"line texture",
         Skipping(Refusal("SetTexture", E_FAIL, 0, 0), 1),
         nullptr,
         -1,
         {{"CTextureManager::SetTexture", "Set No Texture Failed!"},
          {"CMission::Render", "Set No Texture Failed!"}},
         true},
        {"line smoothing on",
         Skipping(Refusal("SetRenderState", E_FAIL, D3DRS_EDGEANTIALIAS, TRUE), 1),
         &D3DState::EdgeAntiAliasSupported,
         -1,
         {{"TurnOnEdgeAntiAliasing", "Turn on Edge AntiAliasing Failed!"},
          {"CMission::Render", "Turn On Edge AntiAliasing Failed!"}},
         true},
        {"line smoothing off",
         Skipping(Refusal("SetRenderState", E_FAIL, D3DRS_EDGEANTIALIAS, FALSE), 1),
         &D3DState::EdgeAntiAliasSupported,
         -1,
         {{"TurnOffEdgeAntiAliasing", "Turn off Edge AntiAliasing Failed!"},
          {"CMission::Render", "Turn Off Edge AntiAliasing Failed!"}},
         true},
        {"line draw",
         Refusal("DrawPrimitiveUP", E_FAIL, D3DPT_LINELIST, 1),
         nullptr,
         -1,
         {{"CMission::Render", "Render Forward Line Failed!"}},
         true},
        // The stars and the dust lock their buffers twice each first.
        {"billboards",
         Skipping(Refusal("VertexBuffer::Lock", E_FAIL), 4),
         nullptr,
         -1,
         {{"CBillboard::Render", "Lock Vertex Buffer Failed!"},
          {"CMission::RenderScreen", "Render Billboards Failed!"}},
         true},
        {"trail culling off",
         Refusal("SetRenderState", E_FAIL, D3DRS_CULLMODE, D3DCULL_NONE),
         nullptr,
         -1,
         {{"TurnOffBackFaceCulling", "Turn off Back Face Culling Failed!"},
          {"CMission::Render", "Turn Off Back Face Culling Failed!"}},
         true},
        {"trails",
         Skipping(Refusal("VertexBuffer::Lock", E_FAIL), 5),
         nullptr,
         -1,
         {{"CTrailList::Render", "Lock Vertex Buffer Failed!"},
          {"CMission::Render", "Render Trails Failed!"}},
         true,
         [this, &trail]
         {
             // Without a trail the list has no vertices to write and no buffer to lock. The skip
             // of 5 counts the locks before it: four for the stars and dust and one for the
             // billboards.
             trail = new CTrail(255, 1, D3DXVECTOR3(0.0f, 0.0f, -100.0f));
             m_field->TrailList.AddTrail(trail);
         },
         [this, &trail]
         {
             // An alpha of 0 marks the trail as dead, so RemoveDead() then takes it out of the
             // list and later rows run without it.
             trail->Alpha = 0;
             m_field->TrailList.RemoveDead();
         }},
        {"trail culling on",
         Refusal("SetRenderState", E_FAIL, D3DRS_CULLMODE, D3DCULL_CCW),
         &D3DState::CullingSupported,
         -1,
         {{"TurnOnBackFaceCulling", "Turn on Back Face Culling Failed!"},
          {"CMission::Render", "Turn On Back Face Culling Failed!"}},
         true},
        {"display filtering off",
         Refusal("SetTextureStageState", E_FAIL, 0, D3DTSS_MAGFILTER),
         nullptr,
         -1,
         {{"TurnOffTextureFiltering", "Turn off Mag Texture Filter Failed!"},
          {"CMission::RenderScreen", "Turn Off Texture Filtering Failed!"}},
         true},
        {"display filtering on",
         Skipping(Refusal("SetTextureStageState", E_FAIL, 0, D3DTSS_MAGFILTER), 1),
         nullptr,
         -1,
         {{"TurnOnTextureFiltering", "Turn on Mag Texture Filter Failed!"},
          {"CMission::RenderScreen", "Turn On Texture Filtering Failed!"}},
         true,
         // Without a player craft the display prints nothing that would turn the filtering on.
         [this] { m_field->Player = nullptr; },
         [this] { m_field->Player = m_player; }},
        {"last blending",
         Skipping(Refusal("SetRenderState", E_FAIL, D3DRS_ALPHABLENDENABLE, FALSE), 1),
         nullptr,
         -1,
         {{"SetNoAlphaBlending", "Turn off Alpha Blending Failed!"},
          {"CMission::RenderScreen", "Set Alpha Blending Mode Failed!"}},
         true},
        {"display",
         {},
         nullptr,
         0,
         {{"CMission::DrawHUD", "Draw target Overlay Failed!"},
          {"CMission::RenderScreen", "Draw HUD Failed!"}},
         true},
    };
    // An enemy lined up ahead, so that the forward line is drawn.
    AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
    ASSERT_EQ(Audio.SetupAudioBGM(kMissionTrack), S_OK); // music playing, so that the frame loops it
    Render();                                            // every cached state as a frame leaves it
    // Paused, so that the enemy stays lined up while a row runs.
    SetPauseState(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        d3dtest::ClearFailures();
        // The music and display rows have no device failure; they fail through the sound settings
        // and the sprite instead.
        if (!c.failure.call.empty())
            d3dtest::FailCall(c.failure);
        const int wasForced = c.forced ? *c.forced : 0;
        // For the smoothing and culling-on rows this is a Supported flag and not a cached state.
        // Set to 1, it lets those steps make their device call at all.
        if (c.forced)
            *c.forced = 1;
        if (c.arrange)
            c.arrange();
        m_sprite.Draws.clear();
        m_sprite.FailAt = c.sprite;
        // Drawing sets this flag, so clearing it first turns it into a sign of whether this frame
        // got as far as the bodies. It also works in the row without a Player, because the craft
        // is still in the alliance list.
        m_player->Visible = 0;
        Forget();
        ClearErrors();
        EXPECT_EQ(m_field->RenderAndRunScreen(), E_FAIL);
        EXPECT_EQ(ReportedErrors(), c.errors);
        EXPECT_EQ(m_player->Visible, c.worldDrawn ? 1 : 0);
        EXPECT_EQ(Traces("CMission::RenderAndRunScreen"),
                  (std::vector<std::string>{"Entering CMission::RenderAndRunScreen!"}));
        // The next frame starts over from a frame's own states.
        d3dtest::ClearFailures();
        if (c.undo)
            c.undo();
        if (c.forced)
            *c.forced = wasForced;
        m_sprite.FailAt = -1;
        // An unpaused, complete frame brings every cached state back to what a frame leaves
        // behind, which is what the next row's skip counts start from.
        SetPauseState(0);
        Render();
        SetPauseState(1);
    }
}

namespace
{
// A Jyin scout that throws from one of its operations.
class CThrowingScout : public CJyinScout
{
public:
    // Picks the one operation that throws. The other overrides pass straight on to CJyinScout, so
    // the scout acts normally until the frame reaches that operation.
    enum Where
    {
        Drawing,
        Deciding,
        BeingPushed,
        Forgetting
    };
    explicit CThrowingScout(Where where) : m_where(where) {}
    HRESULT Render(float detail) override
    {
        if (m_where == Drawing)
            throw std::runtime_error("drawing");
        return CJyinScout::Render(detail);
    }
    void MakeDecision(CPointerList<CEntity>& own, CPointerList<CEntity>& opposing,
                      CPointerList<CObject>& rocks, CPointerList<CPod>& pods) override
    {
        if (m_where == Deciding)
            throw std::runtime_error("deciding");
        CJyinScout::MakeDecision(own, opposing, rocks, pods);
    }
    void AddThrust(const D3DXVECTOR3& thrust) override
    {
        if (m_where == BeingPushed)
            throw std::runtime_error("pushed");
        CJyinScout::AddThrust(thrust);
    }
    void ForgetCraft(const CEntity* craft) override
    {
        if (m_where == Forgetting)
            throw std::runtime_error("forgetting");
        CJyinScout::ForgetCraft(craft);
    }

private:
    Where m_where;
};

// Throws whenever it is told to accelerate, which happens while input is handled. It is copied
// from a template craft and is otherwise an ordinary player.
class CThrowingPlayer : public CPlayer
{
public:
    explicit CThrowingPlayer(const CPlayer& templatePlayer) : CPlayer(templatePlayer) {}
    void Accelerate() override { throw std::runtime_error("accelerating"); }
};
} // namespace

// An exception from a body must come out as E_FAIL with a message and not leave the frame. Each
// row picks the half of the frame that calls the throwing operation.
TEST_F(FrameTest, AnExceptionEndsItsStepWithItsMessage)
{
    struct Case
    {
        const char* what;
        CThrowingScout::Where where;
        std::function<HRESULT(CMission&)> run;
        // One entry where the half itself catches the exception, two where an inner step catches
        // it and returns a failure that its caller reports again.
        std::vector<ReportedError> errors;
    } cases[] = {
        {"drawing",
         CThrowingScout::Drawing,
         [](CMission& m) { return m.RenderAndRunScreen(); },
         {{"CMission::RenderScreen", "Mission Screen Rendering Error"}}},
        {"deciding",
         CThrowingScout::Deciding,
         [](CMission& m) { return m.RunScreen(); },
         {{"CMission::RunScreen", "Mission Screen Logic Error"}}},
        {"being pushed",
         CThrowingScout::BeingPushed,
         [](CMission& m) { return m.RenderAndRunScreen(); },
         {{"CMission::RunCollisionDetection", "Collision Detection Error"},
          {"RenderAndRunScreen", "Collision Detection Failed!"}}},
        // A dead craft beside it is forgotten by every other craft before it is removed.
        {"forgetting",
         CThrowingScout::Forgetting,
         [](CMission& m) { return m.RunScreen(); },
         {{"CMission::RemoveDeadStuff", "Mission Screen Remove Dead Stuff Error"},
          {"RunMissionScreen", "Remove Dead Stuff Failed!"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous row's scout would throw again from its own operation, so it has to go.
        m_field->EnemyList.RemoveAll();
        // Touching the player craft and closing in on it, in view.
        auto* scout = new CThrowingScout(c.where);
        // Five from the player's centre the hulls overlap, and the velocity of +1 along z closes
        // the distance. Both are needed for the collision step to push the scout. The game is not
        // paused, since a paused frame skips that step.
        scout->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -5.0f));
        scout->SetVelocity(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        m_field->EnemyList.Add(scout);
        // Far from the other two craft, so it takes no part in the collision. Its removal is what
        // makes the logic half call ForgetCraft on the scout.
        AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -2000.0f))->LifeState = kDead;
        ClearErrors();
        EXPECT_EQ(c.run(*m_field), E_FAIL);
        EXPECT_EQ(ReportedErrors(), c.errors);
    }

    // No throwing scout may be left, or RunScreen() below could report an error other than the
    // input's.
    m_field->EnemyList.RemoveAll();
    auto* player = new CThrowingPlayer(TemplatePlayer);
    m_field->AllianceList.Add(player);
    m_field->Player = player;
    // The exception comes only if the input handling calls Accelerate(), which needs the forward
    // action held.
    Action(ACTION_FORWARD, true);
    ClearErrors();
    // Called directly there is one message. Through RunScreen() below the same failure gets a
    // second one from the caller.
    EXPECT_EQ(m_field->HandleInput(), E_FAIL);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CMission::HandleInput", "Mission Screen Input Handling Error"}}));
    ClearErrors();
    EXPECT_EQ(m_field->RunScreen(), E_FAIL);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CMission::HandleInput", "Mission Screen Input Handling Error"},
                                          {"RunMissionScreen", "Mission Input Failed!"}}));
    m_field->Player = m_player;
}

namespace
{
// What a frame drew: each draw's primitives, vertices, world transform and enabled lights.
std::vector<std::vector<std::uint8_t>> Picture()
{
    // Reduces each draw to a string of bytes, so that two frames can be compared exactly, one draw
    // at a time and in order.
    std::vector<std::vector<std::uint8_t>> picture;
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        std::vector<std::uint8_t> bytes(draw.vertices);
        auto append = [&bytes](const void* data, std::size_t size)
        {
            const auto* begin = static_cast<const std::uint8_t*>(data);
            bytes.insert(bytes.end(), begin, begin + size);
        };
        append(&draw.primitiveCount, sizeof draw.primitiveCount);
        append(&draw.state.transforms[D3DTS_WORLD], sizeof(D3DMATRIX));
        // Only enabled lights are added. A disabled light may still hold old values, which do not
        // change what is seen.
        for (int light = 0; light < 8; ++light)
            if (draw.state.lightEnabled[light])
                append(&draw.state.lights[light], sizeof(D3DLIGHT8));
        picture.push_back(bytes);
    }
    return picture;
}
} // namespace

// Compares two paused frames byte by byte. The bodies have velocities and an explosion lights
// them, so a step that moved something or added its light again would change the picture.
TEST_F(FrameTest, PausedFramesDrawTheSamePicture)
{
    AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -300.0f))->SetVelocity(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    auto* rock = new CDebris(kDebrisSmall);
    rock->SetPosition(D3DXVECTOR3(60.0f, 0.0f, -100.0f));
    rock->SetVelocity(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    m_field->RockList.Add(rock);
    m_field->ExplosionList.Add(new CExplosion(0.0f, 0.0f, -100.0f, 60.0f));
    Render(); // moves the world and lights the bodies around the explosion
    SetPauseState(1);
    // The moving frame's draws have to go, or the first picture would hold two frames and the
    // second only one.
    d3dtest::ClearLog();
    Render();
    const auto first = Picture();
    d3dtest::ClearLog();
    Render();
    // Two empty pictures would also be equal, so the first must contain something.
    EXPECT_FALSE(first.empty());
    // Compared with == inside EXPECT_TRUE, so a mismatch does not print every byte of both frames.
    EXPECT_TRUE(Picture() == first);
}

// Reads the streak length from the vertices drawn. No enemy is lined up, so there is no forward
// line and the only line lists in the frame are the stars and the dust.
TEST_F(FrameTest, StarsAndDustStreakWithTheCameraMotion)
{
    // The camera moved 4 along x since the last frame: stars streak a quarter of that, dust ten times.
    m_field->PreviousEye = m_field->Eye - D3DXVECTOR3(4.0f, 0.0f, 0.0f);
    SetPauseState(1);
    d3dtest::ClearLog();
    Render();
    std::vector<std::pair<UINT, float>> streaks; // (lines, x of the first line's end - its start)
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        // A line needs two 16-byte vertices, so 32 bytes are the least that the two reads below
        // can use.
        if (draw.type != D3DPT_LINELIST || draw.stride != 16 || draw.vertices.size() < 32)
            continue;
        float start = 0.0f;
        float end = 0.0f;
        std::memcpy(&start, draw.vertices.data(), sizeof start);
        // The second vertex starts at byte 16 and its x comes first.
        std::memcpy(&end, draw.vertices.data() + 16, sizeof end);
        streaks.emplace_back(draw.primitiveCount, end - start);
    }
    ASSERT_EQ(streaks.size(), 2u);
    EXPECT_EQ(streaks[0].first, 500u);
    // For a camera motion of 4, a quarter is 1 and ten times is 40. The stars are drawn before the
    // dust, so they are the first entry.
    EXPECT_FLOAT_EQ(streaks[0].second, 1.0f);
    EXPECT_EQ(streaks[1].first, 1000u);
    EXPECT_FLOAT_EQ(streaks[1].second, 40.0f);
}
