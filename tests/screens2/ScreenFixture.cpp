/*
 * Builds a complete front end in memory for screen tests: a recording graphics device, scripted
 * input, fake music and effect output, and a clock the test steps itself. Setting up installs each
 * substitute before the layer that uses it starts, and tearing down releases the layers before the
 * substitutes go. In between, a test opens one screen, feeds it input frame by frame, and asks
 * what was drawn, played or logged. Sounds and log lines are never erased for this; two marks
 * remember how far a test has already looked, and queries start from there.
 */
#include "ScreenFixture.h"

#include "audio/Audio.h"
#include "audio/testing.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/FastFont.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "platform/dmusic/testing.h"
#include "platform/dshow/testing.h"
#include "shell/AppState.h"
#include "shell/GameState.h"
#include "shell/ScreenFactory.h"

#include <cstring>
#include <filesystem>

void ScreenTest::SetUp()
{
    ShellFixture::SetUp();
    for (const char* archive : {"dat.001", "dat.002", "dat.003", "dat.004"})
        std::filesystem::create_symlink(std::string(BRAKMOOR_TINY_CONTENT_DIR) + "/" + archive,
                                        InstallPath(archive));
    AppState::TraceOn = 1;
    // With an error already stored, reports go to the debugger output only, not to an error file.
    std::snprintf(GameState::ErrorText, sizeof GameState::ErrorText, "%s", "screen test");
    Clock().Step(5000);
    // Time moves only when a test says so.
    Clock().SetCounterReadStep(0);

    d3dtest::ResetControls();
    // The backend must be chosen before the device is made, or the draws would not reach the log
    // that Prints and Images read.
    d3dtest::UseBackend(d3dtest::Backend::Recording);
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
    ASSERT_EQ(CFastFont::LoadDynamics(), S_OK);

    // The scripted input has to exist before the input owner initializes, and it outlives the
    // owner's devices in TearDown.
    m_input = std::make_unique<dinput::testing::ScriptedInput>();
    AppState::Instance = win32::ThisModule();
    AppState::MainWindow = reinterpret_cast<HWND>(0x100);
    ASSERT_EQ(MyDInput.Initialize(), S_OK);
    ASSERT_EQ(MyDInput.LoadDynamics(), S_OK);

    dshow::testing::UseFakeGraph();
    mixer::testing::UseOfflineOutput();
    dmusic::testing::Reset();
    ASSERT_EQ(Audio.InitAudioBGM(), S_OK);
    ASSERT_EQ(AudioSFX.InitializeAudio(100), S_OK);
    // The journal was just reset, so its mark is zero. The log already holds set-up lines, so its
    // mark moves past them.
    m_soundMark = 0;
    ForgetLines();
}

void ScreenTest::TearDown()
{
    // The screen goes first, while the device, textures and audio it may use still exist.
    delete m_screen;
    m_screen = nullptr;
    // A test that stopped between BeginScene and EndScene leaves the scene open, so it is closed
    // before shutdown.
    if (D3DState::Device && d3dtest::StateOf(D3DState::Device).inScene)
        D3DState::Device->EndScene();
    AudioSFX.ShutdownAudio();
    Audio.ShutdownAudioBGM();
    dshow::testing::UseRealGraph();
    mixer::testing::UseDeviceOutput();
    MyDInput.UnloadDynamics();
    MyDInput.Joystick.Release();
    MyDInput.Mouse.Release();
    MyDInput.Keyboard.Release();
    MyDInput.ReleaseDirectInput();
    // The input owner is global, so a key map changed by one test would otherwise carry over into
    // the next.
    std::memcpy(MyDInput.KeyboardMap, kDefaultKeyboardMap, sizeof MyDInput.KeyboardMap);
    std::memcpy(MyDInput.JoystickMap, kDefaultJoystickMap, sizeof MyDInput.JoystickMap);
    m_input.reset();
    CFastFont::UnloadDynamics();
    TextureManager.ReleaseAll();
    ShutdownD3D();
    // This is meaningful only after fonts, textures and device are released: whatever is still
    // listed has leaked.
    EXPECT_EQ(d3dtest::LiveObjectReport(), "");
    d3dtest::ResetControls();
    ShellFixture::TearDown();
}

void ScreenTest::Open(int id)
{
    m_screen = CreateScreen(id);
    ASSERT_NE(m_screen, nullptr);
    ASSERT_EQ(m_screen->LoadScreen(), S_OK);
    // With both ids equal, a later difference in NextScreenId means the screen asked for a change.
    GameState::CurrentScreenId = GameState::NextScreenId = id;
    d3dtest::ClearLog();
}

void ScreenTest::Frame()
{
    ASSERT_EQ(MyDInput.Update(), S_OK);
    ASSERT_EQ(D3DState::Device->BeginScene(), D3D_OK);
    // The result is kept until the scene is closed, so a failed draw does not leave it open.
    const HRESULT rendered = m_screen->RenderScreen();
    D3DState::Device->EndScene();
    ASSERT_EQ(rendered, S_OK);
    ASSERT_EQ(m_screen->RunScreen(), S_OK);
}

void ScreenTest::PointAt(int x, int y)
{
    int cursorX = 0;
    int cursorY = 0;
    MyDInput.Mouse.GetCursorPosition(&cursorX, &cursorY);
    // The mouse reports relative movement, so the distance is sent: from 400,300 to 525,106 that
    // is 125,-194.
    m_input->MoveMouse(x - cursorX, y - cursorY);
    ASSERT_EQ(MyDInput.Update(), S_OK);
}

void ScreenTest::Tap(int code)
{
    m_input->SetKey(code, true);
    Frame();
    m_input->SetKey(code, false);
    Frame();
}

int ScreenTest::VoicePlays(SfxId id) const
{
    const auto& plays = dmusic::testing::GetJournal().plays;
    int count = 0;
    for (std::size_t i = m_soundMark; i < plays.size(); ++i)
    {
        // Both must match, so the same effect played on another path is not counted.
        if (plays[i].segment == AudioSFX.GetEffect(id) &&
            plays[i].path == audiotest::EffectPlayerAccess::Path(AudioSFX, audiotest::SfxPath::Voice))
            ++count;
    }
    return count;
}

void ScreenTest::ForgetSounds()
{
    m_soundMark = dmusic::testing::GetJournal().plays.size();
}

std::vector<ScreenTest::Print> ScreenTest::Prints() const
{
    return harness::RecordedPrints({TextureManager.GetTexture(100), TextureManager.GetTexture(101)});
}

std::vector<ScreenTest::Image> ScreenTest::Images(int textureId) const
{
    IDirect3DTexture8* const texture = TextureManager.GetTexture(textureId);
    std::vector<Image> images;
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        // A null texture would otherwise match draws that have no texture bound. Sizes are in
        // bytes, and four whole vertices are needed.
        if (!texture || draw.state.textures[0] != texture || draw.vertices.size() < 4 * draw.stride)
            continue;
        float left = 1e9f;
        float top = 1e9f;
        for (std::size_t v = 0; v < 4; ++v)
        {
            float x = 0;
            float y = 0;
            std::memcpy(&x, draw.vertices.data() + v * draw.stride, sizeof x);
            std::memcpy(&y, draw.vertices.data() + v * draw.stride + 4, sizeof y);
            // Taking the minimum finds the corner whatever order the vertices come in, as with
            // flipped sprites.
            left = std::min(left, x);
            top = std::min(top, y);
        }
        D3DCOLOR color = 0;
        // The colour follows the four position floats, hence offset 16.
        std::memcpy(&color, draw.vertices.data() + 16, sizeof color);
        images.push_back({left + 0.5f, top + 0.5f, color});
    }
    return images;
}

std::vector<std::string> ScreenTest::Errors(const std::string& name) const
{
    const std::string prefix = "*ERROR* - " + name + ": ";
    std::vector<std::string> errors;
    const auto& lines = DebugLines();
    for (std::size_t i = m_lineMark; i < lines.size(); ++i)
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (lines[i].rfind(prefix, 0) != 0)
            continue;
        std::string message = lines[i].substr(prefix.size());
        if (!message.empty() && message.back() == '\n')
            message.pop_back();
        errors.push_back(message);
    }
    return errors;
}

bool ScreenTest::Traced(const std::string& name, const std::string& message) const
{
    const std::string line = "*MESSAGE* - " + name + ": " + message + "\n";
    const auto& lines = DebugLines();
    for (std::size_t i = m_lineMark; i < lines.size(); ++i)
    {
        // The whole line must match, including its newline, unlike Errors, which strips it.
        if (lines[i] == line)
            return true;
    }
    return false;
}

void ScreenTest::ForgetLines()
{
    m_lineMark = DebugLines().size();
}
