/*
 * Builds a complete mission environment around a recording device and takes it down again in
 * dependency order. SetUp brings up graphics, font and audio, then drops the traces and errors
 * this caused. Make, Loaded and Bare each replace the mission held in m_mission, so a reference
 * from an earlier call dies with the next one. Traces and EffectPlays count from the positions
 * that Forget last stored.
 */
#include "MissionFixture.h"

#include "tests/harness/DebugText.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/Billboard.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/FastFont.h"
#include "graphics/TextureManager.h"
#include "platform/com/testing.h"
#include "platform/dmusic/testing.h"
#include "platform/dshow/testing.h"
#include "platform/win32/crt.h"
#include "shell/core/AppState.h"
#include "tests/harness/ContentInstall.h"

#include <cstring>

void MissionTest::SetUp()
{
    ShellFixture::SetUp();
    Clock().Step(100000);
    harness::LinkArchives(BRAKMOOR_TINY_CONTENT_DIR, InstallFolder());

    d3dtest::ResetControls();
    d3dtest::UseBackend(d3dtest::Backend::Recording);
    ResetGraphicsGlobals();
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
    ASSERT_EQ(CFastFont::LoadDynamics(), S_OK);

    mixer::testing::UseOfflineOutput();
    dmusic::testing::Reset();
    dshow::testing::UseFakeGraph();
    AppState::MainWindow = reinterpret_cast<HWND>(0x100);
    ASSERT_EQ(Audio.InitAudioBGM(), S_OK);
    ASSERT_EQ(AudioSFX.InitializeAudio(100), S_OK);

    AppState::TraceOn = 1;
    GameSrand(1234);
    ClearErrors();
    Forget();
}

void MissionTest::TearDown()
{
    // A test that drew, or stopped in the middle of a frame, can leave its scene open.
    if (D3DState::Device && d3dtest::StateOf(D3DState::Device).inScene)
        D3DState::Device->EndScene();
    // The mission's destructor unloads device resources, so it must run while the texture manager
    // and the device still exist.
    m_mission.reset();
    CFastFont::UnloadDynamics();
    Billboard.UnloadDynamics();
    TextureManager.ReleaseAll();
    if (Audio.HasGraph())
        Audio.ShutdownAudioBGM();
    if (AudioSFX.GetPerformance())
        AudioSFX.ShutdownAudio();
    dshow::testing::UseRealGraph();
    mixer::testing::UseDeviceOutput();
    comtest::Reset();
    ShutdownD3D();
    // With everything shut down, a device object still alive is a leak and fails the test.
    EXPECT_EQ(d3dtest::LiveObjectReport(), "");
    ResetGraphicsGlobals();
    d3dtest::ResetControls();
    ShellFixture::TearDown();
}

void MissionTest::BeginScene()
{
    ASSERT_EQ(D3DState::Device->BeginScene(), S_OK);
}

CMission& MissionTest::Make()
{
    // The old mission goes first: its unload frees the class resources the new one loads.
    m_mission.reset();
    m_mission = std::make_unique<CMission>();
    return *m_mission;
}

CMission& MissionTest::Loaded()
{
    CMission& mission = Make();
    // ASSERT macros return void and cannot be used in a function that returns a reference, so a
    // failed load is recorded and the test goes on.
    EXPECT_EQ(mission.LoadScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
    ClearErrors();
    Forget();
    return mission;
}

CMission& MissionTest::Bare()
{
    CMission& mission = Make();
    EXPECT_EQ(mission.LoadDynamics(), S_OK) << ::testing::PrintToString(ReportedErrors());
    mission.AllianceList.Resize(8);
    mission.EnemyList.Resize(20);
    mission.RockList.Resize(60);
    mission.BackRockList.Resize(120);
    mission.JyinTotal = 120;
    ClearErrors();
    Forget();
    return mission;
}

std::vector<std::string> MissionTest::Traces(const std::string& name) const
{
    return harness::TraceTexts(name, m_firstTrace);
}

int MissionTest::EffectPlays(int effect) const
{
    const auto& plays = dmusic::testing::GetJournal().plays;
    int count = 0;
    // The journal keeps earlier plays; starting at m_firstPlay leaves them out of the count.
    for (std::size_t i = m_firstPlay; i < plays.size(); ++i)
        count += plays[i].segment == AudioSFX.GetEffect(effect) ? 1 : 0;
    return count;
}

void MissionTest::Forget()
{
    // Traces and plays are only marked by position, while the device log is really emptied.
    m_firstTrace = DebugLines().size();
    m_firstPlay = dmusic::testing::GetJournal().plays.size();
    d3dtest::ClearLog();
}

std::vector<MissionTest::Print> MissionTest::Prints() const
{
    return harness::RecordedPrints();
}
