#include "GameFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/Device.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "platform/com/testing.h"
#include "platform/dmusic/testing.h"
#include "platform/dshow/testing.h"
#include "screens/SubMenu.h"
#include "shell/Game.h"
#include "shell/ScreenFactory.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "shell/core/Guard.h"
#include "shell/testing.h"
#include "tests/harness/ContentInstall.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kScreenNames[] = {"splash",  "config",  "mission", "presentation",
                                    "results", "credits", "",        "advertisement"};
} // namespace

void ResetSubMenu()
{
    SubMenu.UnloadDynamics();
    SubMenu.InputTime = 0;
    SubMenu.Selection = 0;
    SubMenu.Page = CSubMenu::OptionsPage;
    SubMenu.FromConfig = 0;
    SubMenu.SoundBalance = 2;
    SubMenu.KeyboardShown = 1;
    SubMenu.Active = 0;
}

int CallLog::Count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void GameFixture::SetUp()
{
    ShellFixture::SetUp();
    m_clock = &Clock();
    m_clock->Step(10000);
    shell::ClearShutDownMark();
    for (int id = 0; id < 8; ++id)
    {
        if (IsScreenId(id))
            RegisterScreen(id, [this, id] { return new CTestScreen(m_log, kScreenNames[id]); });
    }
    ResetSubMenu();

    // The tiny content as the installation's archives, for the fonts, the cursor and the sounds.
    harness::LinkArchives(BRAKMOOR_TINY_CONTENT_DIR, InstallFolder());

    // The real graphics layer over the recording device.
    d3dtest::ResetControls();
    d3dtest::UseBackend(d3dtest::Backend::Recording);
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
    // The overlay menu's panel loaded, as the start-up leaves it; stage 0 holds it, as after any
    // drawing, so the binding the texture manager remembers from an earlier test goes with it and
    // the first unbind of this test reaches the device.
    ASSERT_EQ(SubMenu.LoadDynamics(), S_OK);
    ASSERT_EQ(TextureManager.SetTexture(4), S_OK);
    d3dtest::ClearLog();

    // Input and audio over their test backends; the start-up or RunningGameFixture brings them up.
    m_input = std::make_unique<dinput::testing::ScriptedInput>();
    mixer::testing::UseOfflineOutput();
    dmusic::testing::Reset();
    dshow::testing::UseFakeGraph();
    AppState::Instance = win32::ThisModule();
    AppState::MainWindow = reinterpret_cast<HWND>(0x100); // the devices need a window to work with
}

void GameFixture::TearDown()
{
    delete GameState::CurrentScreen;
    GameState::CurrentScreen = nullptr;
    ResetSubMenu();

    // Whatever the test left up goes down.
    MyDInput.UnloadDynamics();
    MyDInput.ReleaseDirectInput();
    MyDInput.Joystick.Release();
    MyDInput.Mouse.Release();
    MyDInput.Keyboard.Release();
    std::fill(std::begin(MyDInput.Keyboard.KeyState), std::end(MyDInput.Keyboard.KeyState), BYTE{0});
    m_input.reset();
    if (Audio.HasGraph())
        Audio.ShutdownAudioBGM();
    if (AudioSFX.GetPerformance())
        AudioSFX.ShutdownAudio();
    // The effect player keeps its pause across a shut-down; the next test starts unpaused.
    if (AudioSFX.IsPaused())
        AudioSFX.TogglePause();
    dshow::testing::UseRealGraph();
    mixer::testing::UseDeviceOutput();
    comtest::Reset();

    ShutdownD3D();
    d3dtest::ResetControls();
    for (int id = 0; id < 8; ++id)
        RegisterScreen(id, {});
    shell::ClearShutDownMark();
    ShellFixture::TearDown();
}

void GameFixture::StartOn(int id)
{
    delete GameState::CurrentScreen;
    GameState::CurrentScreen = CreateScreen(id);
    GameState::CurrentScreenId = id;
    GameState::NextScreenId = id;
    m_log.Clear();
    d3dtest::ClearLog();
}

void GameFixture::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(GameLogic(), S_OK) << "frame " << i << ": " << GameState::ErrorText;
}

std::string GameFixture::LayersUp()
{
    std::string up;
    auto add = [&up](bool isUp, const char* name)
    {
        if (isUp)
            up += up.empty() ? name : std::string(" ") + name;
    };
    add(DInputInterface != nullptr, "input");
    add(Audio.HasGraph(), "music");
    add(AudioSFX.GetPerformance() != nullptr, "effects");
    return up;
}

int GameFixture::ShutDowns() const
{
    const std::vector<DWORD>& sleeps = m_clock->Sleeps();
    return static_cast<int>(std::count(sleeps.begin(), sleeps.end(), 1250u));
}

int GameFixture::JoystickProbes() const
{
    return static_cast<int>(std::count(m_input->Log().begin(), m_input->Log().end(),
                                       std::string("DirectInput.EnumDevices -> DI_OK")));
}

void RunningGameFixture::SetUp()
{
    GameFixture::SetUp();
    ASSERT_EQ(MyDInput.Initialize(), S_OK);
    ASSERT_EQ(Audio.InitAudioBGM(), S_OK);
    ASSERT_EQ(AudioSFX.InitializeAudio(100), S_OK);
    ASSERT_EQ(MyDInput.LoadDynamics(), S_OK);
    // The track is set up paused, as a screen sets it up; the first frame would resume it.
    ASSERT_EQ(Audio.SetupAudioBGM(kTitleTrack), S_OK);
    ASSERT_EQ(Audio.PauseAudioBGM(), S_OK);
    ASSERT_FALSE(Audio.IsPaused());
    m_input->ClearLog();
    dshow::testing::ClearLog();
    d3dtest::ClearLog();
}

std::vector<GameFixture::Print> GameFixture::Prints() const
{
    return harness::RecordedPrints();
}
