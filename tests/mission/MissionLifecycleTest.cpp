// The mission's construction, loading, device reset and tear-down.
#include "MissionFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/TextureManager.h"
#include "platform/dshow/testing.h"
#include "platform/win32/testing.h"
#include "shell/Game.h"
#include "shell/core/GameState.h"
#include "world/Player.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

TEST_F(MissionTest, ConstructionStartsTheMissionCountersAndOnlyTheDemoHasAnEnd)
{
    const DWORD now = GetTickCount();
    GameState::MissionState = 2;
    // Whatever the template player was given before, a new mission arms it with four barrels.
    TemplatePlayer.HLW.SetNumBarrels(2);
    CMission& normal = Make();
    EXPECT_EQ(GameState::MissionState, 0);
    EXPECT_EQ(GameState::TimeCounter, 18000);
    EXPECT_EQ(normal.InputTime, now);
    EXPECT_EQ(normal.NextWaveTime, now);
    EXPECT_EQ(normal.EndingTime, std::nullopt);
    EXPECT_EQ(TemplatePlayer.HLW.Barrels, 4);
    EXPECT_THAT(Traces("CMission::CMission"),
                ElementsAre("Entering CMission Constructor!", "Leaving CMission Constructor!"));

    GameState::EyeCatch = 1;
    EXPECT_EQ(Make().EndingTime, now + 45000);
}

TEST_F(MissionTest, LoadingBuildsTheFieldStartsTheSoundsAndUnloadingFreesIt)
{
    CMission& mission = Make();
    ASSERT_EQ(mission.LoadScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
    EXPECT_TRUE(ReportedErrors().empty());
    EXPECT_TRUE(AudioSFX.IsDroneActive(0));
    EXPECT_TRUE(AudioSFX.IsDroneActive(1));
    EXPECT_EQ(Audio.GetCurrentTrack(), kMissionTrack);
    EXPECT_NE(mission.HudSprite, nullptr);
    EXPECT_NE(TextureManager.GetTexture(108), nullptr);
    EXPECT_NE(TextureManager.GetTexture(109), nullptr);
    const std::vector<std::string> traces = Traces("CMission::LoadScreen");
    ASSERT_FALSE(traces.empty());
    EXPECT_EQ(traces.front(), "Entering CMission::LoadScreen!");
    EXPECT_EQ(traces.back(), "Leaving CMission::LoadScreen!");

    // The sun and the fog range the frame relies on.
    const std::vector<d3dtest::Call> lights = d3dtest::CallsNamed("SetLight");
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(mission.Light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_NEAR(mission.Light.Direction.x, -1.0f / 1.4361406f, 1e-5f);
    EXPECT_FLOAT_EQ(mission.Light.Diffuse.r, 0.6f);

    ASSERT_EQ(mission.UnloadScreen(), S_OK);
    EXPECT_FALSE(AudioSFX.IsDroneActive(0));
    EXPECT_FALSE(AudioSFX.IsDroneActive(1));
    EXPECT_EQ(mission.Player, nullptr);
    EXPECT_EQ(mission.HudSprite, nullptr);
    for (MissionObjective* objective : mission.Objectives)
        EXPECT_EQ(objective, nullptr);
    EXPECT_EQ(mission.AllianceList.GetCount() + mission.EnemyList.GetCount() + mission.RockList.GetCount() +
                  mission.BackRockList.GetCount(),
              0);
    EXPECT_EQ(TextureManager.GetTexture(108), nullptr);
}

TEST_F(MissionTest, AFailingDynamicsStepStopsTheLoadBeforeTheSetUp)
{
    struct Case
    {
        D3DRENDERSTATETYPE state;
        const char* message;
        std::vector<ReportedError> before; // what the failing call reported itself
    };
    const Case cases[] = {
        {D3DRS_FOGSTART, "Set Fog Start Failed!", {}},
        {D3DRS_FOGEND, "Set Fog End Failed!", {}},
        {D3DRS_FOGCOLOR, "Set Fog Color Failed!", {}},
        {D3DRS_FOGENABLE, "Turn Off Fog Failed!", {{"TurnOffFog", "Turn off Fog Failed!"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        d3dtest::ClearFailures();
        d3dtest::FailCall(Refusal("SetRenderState", E_FAIL, c.state));
        ClearErrors();
        CMission& mission = Make();
        D3DState::Fog = 1; // fog left on, so that turning it off reaches the device
        EXPECT_EQ(mission.LoadScreen(), E_FAIL);
        std::vector<ReportedError> expected = c.before;
        expected.push_back({"CMission::LoadDynamics", c.message});
        expected.push_back({"CMission::LoadScreen", "Load Mission Dynamics Failed!"});
        EXPECT_EQ(ReportedErrors(), expected);
        EXPECT_EQ(mission.Player, nullptr);
        EXPECT_EQ(mission.AllianceList.GetCount(), 0);
        EXPECT_FALSE(AudioSFX.IsDroneActive(0));
    }
}

TEST_F(MissionTest, ADeviceResetKeepsTheWorldAndRebuildsTheDeviceResources)
{
    CMission& mission = Loaded();
    CPlayer* player = mission.Player;
    CEntity* dockingPoint = mission.AllianceList.GetAt(1);
    const int rocks = mission.RockList.GetCount();

    ASSERT_EQ(mission.UnloadDynamics(), S_OK);
    EXPECT_EQ(mission.HudSprite, nullptr);
    EXPECT_EQ(TextureManager.GetTexture(108), nullptr);
    EXPECT_THAT(Traces("CMission::UnloadDynamics"),
                ElementsAre("Entering CMission::UnloadDynamics!", "Leaving CMission::UnloadDynamics!"));
    // A second unload, with nothing held, still runs every step: it writes what the first wrote.
    const std::vector<std::string>& output = win32test::DebugOutput();
    ASSERT_EQ(mission.LoadDynamics(), S_OK);
    const std::size_t loadEnd = output.size();
    ASSERT_EQ(mission.UnloadDynamics(), S_OK);
    const std::vector<std::string> firstUnload(output.begin() + loadEnd, output.end());
    const std::size_t secondStart = output.size();
    ASSERT_EQ(mission.UnloadDynamics(), S_OK);
    const std::vector<std::string> secondUnload(output.begin() + secondStart, output.end());
    EXPECT_GT(firstUnload.size(), 2u);
    EXPECT_EQ(secondUnload, firstUnload);

    Forget();
    ASSERT_EQ(mission.LoadDynamics(), S_OK);
    EXPECT_NE(mission.HudSprite, nullptr);
    EXPECT_EQ(d3dtest::CallCount("SetLight"), 1);
    EXPECT_EQ(mission.Player, player);
    EXPECT_EQ(mission.AllianceList.GetAt(1), dockingPoint);
    EXPECT_EQ(mission.RockList.GetCount(), rocks);
}

TEST_F(MissionTest, DeletingALoadedMissionWithoutUnloadingFreesEverything)
{
    const std::size_t before = d3dtest::LiveObjects().size();
    CMission& mission = Loaded();
    EXPECT_GT(d3dtest::LiveObjects().size(), before);
    ASSERT_NE(mission.Objectives[0], nullptr);
    Forget();
    // Every device object the mission made is released; the leak checker checks the craft, rocks
    // and objective records.
    Delete();
    EXPECT_EQ(d3dtest::LiveObjects().size(), before) << d3dtest::LiveObjectReport();
    EXPECT_EQ(TextureManager.GetTexture(108), nullptr);
    EXPECT_THAT(Traces("CMission::UnloadDynamics"),
                ElementsAre("Entering CMission::UnloadDynamics!", "Leaving CMission::UnloadDynamics!"));
}

TEST_F(MissionTest, RenderScreenDrawsNothing)
{
    CMission& mission = Make();
    Forget();
    EXPECT_EQ(mission.RenderScreen(), S_OK);
    EXPECT_TRUE(d3dtest::Calls().empty());
}

TEST_F(MissionTest, ALostPlayerCraftEndsARunningMissionForTheAdvertisement)
{
    CMission& mission = Loaded();
    auto frame = [&](int index)
    {
        ASSERT_EQ(D3DState::Device->BeginScene(), S_OK);
        ASSERT_EQ(mission.RenderAndRunScreen(), S_OK) << "frame " << index << ": " << GameState::ErrorText;
        ASSERT_EQ(D3DState::Device->EndScene(), S_OK);
        ASSERT_EQ(mission.RunScreen(), S_OK) << "frame " << index << ": " << GameState::ErrorText;
        Clock().Step(16);
    };
    for (int i = 0; i < 60; ++i)
        ASSERT_NO_FATAL_FAILURE(frame(i));
    EXPECT_EQ(mission.StartMessageFrames, 300 - 60);
    EXPECT_EQ(GameState::TimeCounter, 18000 - 60);
    EXPECT_EQ(mission.RockList.GetCount(), 60);
    EXPECT_EQ(mission.BackRockList.GetCount(), 120);
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());

    // The player craft is destroyed: it dies, is removed, and five seconds later the mission
    // leaves for the advertisement.
    mission.Player->TakeDamage(1000000);
    int frames = 0;
    while (GameState::NextScreenId != SCREEN_ADVERTISEMENT && frames < 2000)
        ASSERT_NO_FATAL_FAILURE(frame(frames++));
    EXPECT_EQ(GameState::NextScreenId, SCREEN_ADVERTISEMENT);
    EXPECT_EQ(mission.Player, nullptr);
    EXPECT_EQ(GameState::MissionState, 2);
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());
}

TEST_F(MissionTest, TheShellMakesLoadsAndRunsTheMissionScreen)
{
    GameState::CurrentScreen = nullptr;
    GameState::CurrentScreenId = SCREEN_CONFIG;
    SetNextScreen(SCREEN_MISSION);
    ASSERT_EQ(GameStateTransition(), S_OK) << ::testing::PrintToString(ReportedErrors());
    auto* mission = dynamic_cast<CMission*>(GameState::CurrentScreen);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(GameState::CurrentScreenId, SCREEN_MISSION);
    EXPECT_NE(mission->Player, nullptr);
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_EQ(GameLogic(), S_OK) << "frame " << i << ": " << ::testing::PrintToString(ReportedErrors());
        Clock().Step(16);
    }
    EXPECT_EQ(GameState::TimeCounter, 18000 - 10);
    // Shut-down deletes the current screen without unloading it.
    delete GameState::CurrentScreen;
    GameState::CurrentScreen = nullptr;
}

TEST_F(MissionTest, AMusicFailureEndsLoadingOrUnloadingWithItsMessage)
{
    dshow::testing::Config().renderFile = E_FAIL;
    CMission& mission = Make();
    EXPECT_TRUE(FAILED(mission.LoadScreen()));
    ASSERT_FALSE(ReportedErrors().empty());
    EXPECT_EQ(ReportedErrors().back(), (ReportedError{"CMission::LoadScreen", "Mission BGM Failed!"}));
    // The field and the drones came before the music.
    EXPECT_NE(mission.Player, nullptr);
    EXPECT_TRUE(AudioSFX.IsDroneActive(0));
    EXPECT_NE(Traces("CMission::LoadScreen").back(), "Leaving CMission::LoadScreen!");

    dshow::testing::Config().renderFile = S_OK;
    CMission& loaded = Loaded();
    dshow::testing::Config().stop = E_FAIL;
    EXPECT_TRUE(FAILED(loaded.UnloadScreen()));
    ASSERT_FALSE(ReportedErrors().empty());
    EXPECT_EQ(ReportedErrors().back(), (ReportedError{"CMission::UnloadScreen", "Stop Mission BGM Failed!"}));
    // Nothing after the music was undone: the device resources and the field stay for the destructor.
    EXPECT_NE(loaded.HudSprite, nullptr);
    EXPECT_EQ(loaded.AllianceList.GetCount(), 8);
    dshow::testing::Config().stop = S_OK;
}
