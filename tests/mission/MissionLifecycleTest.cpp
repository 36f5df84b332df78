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

#include <algorithm>

using ::testing::ElementsAre;

// Builds one normal and one demo mission and compares their start values. The times can be
// compared exactly because the fake clock stands still unless a test steps it.
TEST_F(MissionTest, ConstructionStartsTheMissionCountersAndOnlyTheDemoHasAnEnd)
{
    const DWORD now = GetTickCount();
    // A value other than 0 is set first, so that the check below proves the constructor resets it.
    GameState::MissionState = 2;
    // Whatever the template player was given before, a new mission arms it with four barrels.
    TemplatePlayer.HLW.SetNumBarrels(2);
    CMission& normal = Make();
    EXPECT_EQ(GameState::MissionState, 0);
    EXPECT_EQ(GameState::TimeCounter, 18000);
    EXPECT_EQ(normal.InputTime, now);
    EXPECT_EQ(normal.NextWaveTime, now);
    // An empty optional means the mission has no time limit.
    EXPECT_EQ(normal.EndingTime, std::nullopt);
    EXPECT_EQ(TemplatePlayer.HLW.Barrels, 4);
    EXPECT_THAT(Traces("CMission::CMission"),
                ElementsAre("Entering CMission Constructor!", "Leaving CMission Constructor!"));

    GameState::EyeCatch = 1;
    // With EyeCatch set, the mission ends 45000 ms, or 45 seconds, after its construction. This
    // Make also deletes the first mission, so normal must not be used from here on.
    EXPECT_EQ(Make().EndingTime, now + 45000);
}

// Follows one mission through LoadScreen and UnloadScreen, and checks that what the first puts in
// place the second takes away: drones, textures, lists, objectives and the player.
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
    // Must be an ASSERT: front and back on an empty vector are undefined.
    ASSERT_FALSE(traces.empty());
    EXPECT_EQ(traces.front(), "Entering CMission::LoadScreen!");
    EXPECT_EQ(traces.back(), "Leaving CMission::LoadScreen!");

    // The sun and the fog range the frame relies on.
    const std::vector<d3dtest::Call> lights = d3dtest::CallsNamed("SetLight");
    // The device log still holds the load's calls, as nothing has called Forget since; the load
    // sets its light exactly once.
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(mission.Light.Type, D3DLIGHT_DIRECTIONAL);
    // The direction is stored normalised: an x of -1 divided by the vector's length 1.4361406
    // gives about -0.6963.
    EXPECT_NEAR(mission.Light.Direction.x, -1.0f / 1.4361406f, 1e-5f);
    EXPECT_FLOAT_EQ(mission.Light.Diffuse.r, 0.6f);

    ASSERT_EQ(mission.UnloadScreen(), S_OK);
    EXPECT_FALSE(AudioSFX.IsDroneActive(0));
    EXPECT_FALSE(AudioSFX.IsDroneActive(1));
    EXPECT_EQ(mission.Player, nullptr);
    EXPECT_EQ(mission.HudSprite, nullptr);
    // The pointers themselves must be cleared, not just the records freed, or later code could
    // follow a dangling one.
    for (MissionObjective* objective : mission.Objectives)
        EXPECT_EQ(objective, nullptr);
    // Counts are not negative, so a sum of 0 means that all four lists are empty.
    EXPECT_EQ(mission.AllianceList.GetCount() + mission.EnemyList.GetCount() + mission.RockList.GetCount() +
                  mission.BackRockList.GetCount(),
              0);
    EXPECT_EQ(TextureManager.GetTexture(108), nullptr);
}

namespace
{
// The device call refused: the one numbered skip (from 0) of its kind during the load.
d3dtest::Failure NthCall(std::string call, int skip)
{
    d3dtest::Failure failure = Refusal(std::move(call), E_FAIL);
    // The first skip matching calls succeed and the next one fails: NthCall("CreateTexture", 3)
    // lets the sky, glow and warp textures through and refuses the player's.
    failure.skip = skip;
    // Only one call is refused, so a load that wrongly carried on would succeed in its later calls
    // and show up in the log.
    failure.times = 1;
    return failure;
}

// The two errors a refused texture leaves, in the order they are reported: the texture manager's
// with the file name, then the one of the loader that asked for it.
std::vector<ReportedError> TextureRefused(const char* file, ReportedError loader)
{
    return {{"CTextureManager::LoadTexture", std::string("Create Texture From File Failed:  '") + file + "'"},
            std::move(loader)};
}

// The same pair for a mesh, whose first error comes from CProgressiveMesh.
std::vector<ReportedError> MeshRefused(const char* file, ReportedError loader)
{
    return {{"CProgressiveMesh::LoadMesh", std::string("Load Mesh From File Failed:  '") + file + "'"},
            std::move(loader)};
}

// The device creates or sets nothing after the refused call.
bool NothingMadeAfterTheRefusal()
{
    const std::vector<d3dtest::Call>& calls = d3dtest::Calls();
    auto refused =
        std::find_if(calls.begin(), calls.end(), [](const d3dtest::Call& c) { return FAILED(c.result); });
    // If no call was refused, the planned failure never took place; returning false keeps such a
    // case from passing unnoticed.
    if (refused == calls.end())
        return false;
    // The search starts one past the refused call, since that call is itself a Create or a Set.
    // Other calls, such as releases, are allowed after it.
    return std::none_of(refused + 1, calls.end(),
                        [](const d3dtest::Call& c) {
                            // Create may stand anywhere in the name, but Set must be its
                            // beginning: rfind with position 0 can only match at the start.
                            return c.name.find("Create") != std::string::npos || c.name.rfind("Set", 0) == 0;
                        });
}
} // namespace

// Refuses one device call per case, each in a different step of LoadDynamics, and expects the load
// to stop there with its errors in order. The skip numbers depend on the load order: a texture or
// mesh added to an early step shifts the numbers of the later ones. The Pointy and Artillery steps
// reuse the Scout's hull texture and create none, so they are reached through vertex buffers: the
// sky makes 2, the player and Scout 3 each, which puts the first Pointy buffer at number 8 and the
// first Artillery buffer at 11.
TEST_F(MissionTest, AFailingDynamicsStepStopsTheLoadBeforeTheSetUp)
{
    struct Case
    {
        const char* message;
        d3dtest::Failure failure;
        // Left empty where LoadDynamics makes the refused call directly and no inner function
        // reports.
        std::vector<ReportedError> before; // what the failing step reported itself
    };
    // The textures the load creates, in order: the sky, the engine glow, the warp, the player, the
    // Jyin hull (shared by the three Jyin classes), the MS Fighter, the Striker, the docking point,
    // the rock (shared with the background rocks), the muzzle flash, the explosion, the shock wave,
    // the spark, the trail, three fog puffs, the junk, the pod and the two display textures.
    const Case cases[] = {
        {"Load SkyGlobe Dynamics Failed!", NthCall("CreateTexture", 0),
         TextureRefused("Sky06.tga", {"CSkyGlobe::LoadDynamics", "Load Sky Image Failed!"})},
        {"Load Entity Dynamics Failed!", NthCall("CreateTexture", 1),
         TextureRefused("BkCollisionShieldNew.dds",
                        {"CEntity::LoadDynamics", "Load Engine Texture Failed!"})},
        {"Load Player Dynamics Failed!", NthCall("CreateTexture", 3),
         TextureRefused("Player.tga", {"LoadPlayerDynamics", "Load Player Texture Failed!"})},
        {"Load Jyin Scout Dynamics Failed!", NthCall("CreateTexture", 4),
         TextureRefused("pat13b.bmp", {"LoadJyinScoutDynamics", "Load Jyin Scout Texture Failed!"})},
        // The sky's mesh makes two vertex buffers, every later mesh three.
        {"Load Jyin Pointy Dynamics Failed!", NthCall("CreateVertexBuffer", 8),
         MeshRefused("JyinSpiny_BC.x", {"LoadJyinPointyDynamics", "Load Jyin Pointy Dynamics Failed!"})},
        {"Load Jyin Artillery Dynamics Failed!", NthCall("CreateVertexBuffer", 11),
         MeshRefused("JyinArtillery06_BC.x",
                     {"LoadJyinArtilleryDynamics", "Load Jyin Artillery Dynamics Failed!"})},
        {"Load MS Fighter Dynamics Failed!", NthCall("CreateTexture", 5),
         TextureRefused("MSFighter.tga", {"LoadMSFighterDynamics", "Load MS Fighter Texture Failed!"})},
        {"Load ZeziZirev Striker Dynamics Failed!", NthCall("CreateTexture", 6),
         TextureRefused("ZeziZirevStriker.tga",
                        {"LoadZeziZirevStrikerDynamics", "Load ZeziZirev Striker Texture Failed!"})},
        {"Load Docking Point Dynamics Failed!", NthCall("CreateTexture", 7),
         TextureRefused("NewDockingPoint.tga",
                        {"LoadDockingPointDynamics", "Load Docking Point Texture Failed!"})},
        {"Load Debris Dynamics Failed!", NthCall("CreateTexture", 8),
         TextureRefused("Rock03.bmp", {"LoadDebrisDynamics", "Load Debris Texture Failed!"})},
        {"Load Back Debris Dynamics Failed!", NthCall("CreateVertexBuffer", 32),
         MeshRefused("rock05_BC.x", {"CBackDebris::LoadDynamics", "Load Debris Dynamics Failed!"})},
        {"Load Star Dynamics Failed!",
         NthCall("CreateVertexBuffer", 38),
         {{"LoadStarDynamics", "Create Star Vertex Buffer Failed!"}}},
        {"Load Dust Dynamics Failed!",
         NthCall("CreateVertexBuffer", 39),
         {{"LoadDustDynamics", "Create Dust Vertex Buffer Failed!"}}},
        // The engine glow is already there; the muzzle flash is new.
        {"Load Weapon Dynamics Failed!", NthCall("CreateTexture", 9),
         TextureRefused("BkMuzzleFlash3_AMF5.dds",
                        {"LoadWeaponDynamics", "Load Muzzle Flash Texture Failed!"})},
        {"Load Billboard Dynamics Failed!",
         NthCall("CreateVertexBuffer", 40),
         {{"CBillboard::LoadDynamics", "Create Billboard Vertex Buffer Failed!"}}},
        {"Load Explosion Dynamics Failed!", NthCall("CreateTexture", 10),
         TextureRefused("BkExplosionSheetB.dds",
                        {"LoadExplosionDynamics", "Load Explosion Texture Failed!"})},
        {"Load ShockWave Dynamics Failed!", NthCall("CreateTexture", 11),
         TextureRefused("BkShockwave8.dds", {"LoadShockWaveDynamics", "Load ShockWave Texture Failed!"})},
        {"Load Impact Dynamics Failed!", NthCall("CreateTexture", 12),
         TextureRefused("BkGreyScaleCollisionLight.dds",
                        {"LoadImpactDynamics", "Load Spark Texture Failed!"})},
        {"Load Trail Dynamics Failed!",
         NthCall("CreateVertexBuffer", 41),
         {{"CTrailList::LoadDynamics", "Create Trail Vertex Buffer Failed!"}}},
        {"Load Fog Dynamics Failed!", NthCall("CreateTexture", 14),
         TextureRefused("BkCloud_AT1.dds", {"CFog::LoadDynamics", "Load Fog Texture 1 Failed!"})},
        {"Load Junk Dynamics Failed!", NthCall("CreateTexture", 17),
         TextureRefused("BkJunkDebNew4.dds", {"LoadJunkDynamics", "Load Junk Texture Failed!"})},
        {"Load Pod Dynamics Failed!", NthCall("CreateTexture", 18),
         TextureRefused("BkPod4.dds", {"LoadPodDynamics", "Load Pod Texture Failed!"})},
        {"Load Main HUD Texture Failed!",
         NthCall("CreateTexture", 19),
         {{"CTextureManager::LoadTexture", "Create Texture From File Failed:  'BkNewHud7GA_Main.dds'"}}},
        {"Load HUD Pieces Texture Failed!",
         NthCall("CreateTexture", 20),
         {{"CTextureManager::LoadTexture", "Create Texture From File Failed:  'BkNewHud7CA2.dds'"}}},
        {"Set Fog Start Failed!", Refusal("SetRenderState", E_FAIL, D3DRS_FOGSTART), {}},
        {"Set Fog End Failed!", Refusal("SetRenderState", E_FAIL, D3DRS_FOGEND), {}},
        {"Set Fog Color Failed!", Refusal("SetRenderState", E_FAIL, D3DRS_FOGCOLOR), {}},
        {"Turn Off Fog Failed!",
         Refusal("SetRenderState", E_FAIL, D3DRS_FOGENABLE),
         {{"TurnOffFog", "Turn off Fog Failed!"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Replaces the mission of the previous case first, so that the resources of its broken
        // load are gone. A texture still held would not be created again, and the skip numbers
        // would be off.
        CMission& mission = Make();
        d3dtest::ClearFailures();
        // Armed only after Make, so that neither the old mission's unload nor the new constructor
        // can use up the refusal.
        d3dtest::FailCall(c.failure);
        D3DState::Fog = 1; // fog left on, so that turning it off reaches the device
        // Empties the device log, so that the check for calls after the refusal sees this load
        // alone.
        Forget();
        ClearErrors();
        EXPECT_EQ(mission.LoadScreen(), E_FAIL);
        // Errors run from the innermost function outwards: the step's own, then LoadDynamics, then
        // LoadScreen. For the refused fog start, only the last two remain.
        std::vector<ReportedError> expected = c.before;
        expected.push_back({"CMission::LoadDynamics", c.message});
        expected.push_back({"CMission::LoadScreen", "Load Mission Dynamics Failed!"});
        EXPECT_EQ(ReportedErrors(), expected);
        EXPECT_TRUE(NothingMadeAfterTheRefusal());
        // The leaving trace is written on success only, so a load that stopped early must end on
        // some other line.
        EXPECT_NE(Traces("CMission::LoadDynamics").back(), "Leaving CMission::LoadDynamics!");
        // LoadScreen builds the field and starts the drones after LoadDynamics, so none of that
        // may exist yet.
        EXPECT_EQ(mission.Player, nullptr);
        EXPECT_EQ(mission.AllianceList.GetCount(), 0);
        EXPECT_FALSE(AudioSFX.IsDroneActive(0));
    }
    // Withdraws the last refusal before the tear-down uses the device.
    d3dtest::ClearFailures();
}

// Unloads and reloads the device resources of a running mission, as a reset requires, and checks
// that the craft and rocks are left alone.
TEST_F(MissionTest, ADeviceResetKeepsTheWorldAndRebuildsTheDeviceResources)
{
    CMission& mission = Loaded();
    // The raw pointers are kept to compare identity later: an equal but newly built craft would
    // not pass.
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
    // output refers to the live capture, which grows with each call. Positions are therefore kept
    // as indices, since a stored iterator could be invalidated, and each unload's lines are copied
    // out before the next one runs.
    const std::size_t loadEnd = output.size();
    ASSERT_EQ(mission.UnloadDynamics(), S_OK);
    const std::vector<std::string> firstUnload(output.begin() + loadEnd, output.end());
    const std::size_t secondStart = output.size();
    ASSERT_EQ(mission.UnloadDynamics(), S_OK);
    const std::vector<std::string> secondUnload(output.begin() + secondStart, output.end());
    // The mission's own entering and leaving traces make two lines; more than that shows that the
    // inner steps wrote as well, so the comparison below covers them.
    EXPECT_GT(firstUnload.size(), 2u);
    EXPECT_EQ(secondUnload, firstUnload);

    Forget();
    ASSERT_EQ(mission.LoadDynamics(), S_OK);
    EXPECT_NE(mission.HudSprite, nullptr);
    // The light belongs to the device state and has to be set again by LoadDynamics, once.
    EXPECT_EQ(d3dtest::CallCount("SetLight"), 1);
    EXPECT_EQ(mission.Player, player);
    EXPECT_EQ(mission.AllianceList.GetAt(1), dockingPoint);
    EXPECT_EQ(mission.RockList.GetCount(), rocks);
}

// Deletes a mission straight after loading, without UnloadScreen, and relies on the destructor to
// release what the load made.
TEST_F(MissionTest, DeletingALoadedMissionWithoutUnloadingFreesEverything)
{
    // The fixture's own device objects are already alive here, so the test compares with this
    // count and not with 0.
    const std::size_t before = d3dtest::LiveObjects().size();
    CMission& mission = Loaded();
    // Shows that the load really created objects; otherwise the equal count at the end would prove
    // nothing.
    EXPECT_GT(d3dtest::LiveObjects().size(), before);
    ASSERT_NE(mission.Objectives[0], nullptr);
    Forget();
    // Every device object the mission made is released; the leak checker checks the craft, rocks
    // and objective records.
    Delete();
    EXPECT_EQ(d3dtest::LiveObjects().size(), before) << d3dtest::LiveObjectReport();
    EXPECT_EQ(TextureManager.GetTexture(108), nullptr);
    // The destructor goes through UnloadDynamics, and does so exactly once.
    EXPECT_THAT(Traces("CMission::UnloadDynamics"),
                ElementsAre("Entering CMission::UnloadDynamics!", "Leaving CMission::UnloadDynamics!"));
}

// RenderScreen must succeed without touching the device, even on a mission that has loaded
// nothing.
TEST_F(MissionTest, RenderScreenDrawsNothing)
{
    CMission& mission = Make();
    Forget();
    EXPECT_EQ(mission.RenderScreen(), S_OK);
    EXPECT_TRUE(d3dtest::Calls().empty());
}

// Runs a loaded mission for 60 quiet frames, then destroys the player craft and keeps running
// until the mission asks for the next screen.
TEST_F(MissionTest, ALostPlayerCraftEndsARunningMissionForTheAdvertisement)
{
    CMission& mission = Loaded();
    // One frame in the order used here: drawing inside a scene, then the logic after it, then 16
    // ms on the clock. Without the step, no delay measured in time would ever run out.
    auto frame = [&](int index)
    {
        ASSERT_EQ(D3DState::Device->BeginScene(), S_OK);
        ASSERT_EQ(mission.RenderAndRunScreen(), S_OK) << "frame " << index << ": " << GameState::ErrorText;
        ASSERT_EQ(D3DState::Device->EndScene(), S_OK);
        ASSERT_EQ(mission.RunScreen(), S_OK) << "frame " << index << ": " << GameState::ErrorText;
        Clock().Step(16);
    };
    // An ASSERT inside the lambda leaves only the lambda; this wrapper makes the test itself stop
    // at the failed frame.
    for (int i = 0; i < 60; ++i)
        ASSERT_NO_FATAL_FAILURE(frame(i));
    // Both counters drop by one per frame: 300 becomes 240 and 18000 becomes 17940.
    EXPECT_EQ(mission.StartMessageFrames, 300 - 60);
    EXPECT_EQ(GameState::TimeCounter, 18000 - 60);
    EXPECT_EQ(mission.RockList.GetCount(), 60);
    EXPECT_EQ(mission.BackRockList.GetCount(), 120);
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());

    // The player craft is destroyed: it dies, is removed, and five seconds later the mission
    // leaves for the advertisement.
    mission.Player->TakeDamage(1000000);
    int frames = 0;
    // Five seconds are about 313 frames of 16 ms. The limit of 2000 frames, or 32 seconds, ends
    // the loop if the screen never changes, and the check after it then fails.
    while (GameState::NextScreenId != SCREEN_ADVERTISEMENT && frames < 2000)
        ASSERT_NO_FATAL_FAILURE(frame(frames++));
    EXPECT_EQ(GameState::NextScreenId, SCREEN_ADVERTISEMENT);
    EXPECT_EQ(mission.Player, nullptr);
    // The state was 0 at construction; it stands at 2 once the mission has been lost.
    EXPECT_EQ(GameState::MissionState, 2);
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());
}

// Goes through the shell's own screen change in place of the fixture's Make, so m_mission stays
// empty and the test has to delete the mission itself.
TEST_F(MissionTest, TheShellMakesLoadsAndRunsTheMissionScreen)
{
    GameState::CurrentScreen = nullptr;
    GameState::CurrentScreenId = SCREEN_CONFIG;
    SetNextScreen(SCREEN_MISSION);
    ASSERT_EQ(GameStateTransition(), S_OK) << ::testing::PrintToString(ReportedErrors());
    // The shell holds the screen through a base pointer; the cast gives null if another kind of
    // screen was made.
    auto* mission = dynamic_cast<CMission*>(GameState::CurrentScreen);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(GameState::CurrentScreenId, SCREEN_MISSION);
    EXPECT_NE(mission->Player, nullptr);
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_EQ(GameLogic(), S_OK) << "frame " << i << ": " << ::testing::PrintToString(ReportedErrors());
        Clock().Step(16);
    }
    // GameLogic takes one count per call, so ten calls leave 17990.
    EXPECT_EQ(GameState::TimeCounter, 18000 - 10);
    // Shut-down deletes the current screen without unloading it.
    delete GameState::CurrentScreen;
    // The global would otherwise still point at the deleted mission during the tear-down.
    GameState::CurrentScreen = nullptr;
}

// Lets the music fail once while loading and once while unloading. What was done before the music
// step stays done, and what follows it is not reached.
TEST_F(MissionTest, AMusicFailureEndsLoadingOrUnloadingWithItsMessage)
{
    dshow::testing::Config().renderFile = E_FAIL;
    CMission& mission = Make();
    EXPECT_TRUE(FAILED(mission.LoadScreen()));
    ASSERT_FALSE(ReportedErrors().empty());
    // Only the last error is compared, because lower layers may report their own before it.
    EXPECT_EQ(ReportedErrors().back(), (ReportedError{"CMission::LoadScreen", "Mission BGM Failed!"}));
    // The field and the drones came before the music.
    EXPECT_NE(mission.Player, nullptr);
    EXPECT_TRUE(AudioSFX.IsDroneActive(0));
    EXPECT_NE(Traces("CMission::LoadScreen").back(), "Leaving CMission::LoadScreen!");

    dshow::testing::Config().renderFile = S_OK;
    // Needs rendering to work again, hence the reset above. Loaded also deletes the first mission,
    // so the reference mission is dead from here on.
    CMission& loaded = Loaded();
    dshow::testing::Config().stop = E_FAIL;
    EXPECT_TRUE(FAILED(loaded.UnloadScreen()));
    ASSERT_FALSE(ReportedErrors().empty());
    EXPECT_EQ(ReportedErrors().back(), (ReportedError{"CMission::UnloadScreen", "Stop Mission BGM Failed!"}));
    // Nothing after the music was undone: the device resources and the field stay for the destructor.
    EXPECT_NE(loaded.HudSprite, nullptr);
    // All 8 alliance entries are still in the list, as UnloadScreen returned before emptying it.
    EXPECT_EQ(loaded.AllianceList.GetCount(), 8);
    // Stopping must work again before the tear-down shuts the music down.
    dshow::testing::Config().stop = S_OK;
}
