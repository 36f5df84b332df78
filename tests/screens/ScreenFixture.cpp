/*
 * Runs one screen at a time against a recording Direct3D device, scripted input, offline audio and
 * a clock that moves only on request, and turns what was recorded into values a test can compare.
 * SetUp builds these layers and TearDown takes them apart, ending with a check that no device
 * object is left. A frame is drawn first, then the input is read, then the screen runs, so the
 * recorded draws show the state from before that run. Draws are kept for the latest Render only,
 * while debug lines pile up and are read from m_mark on.
 */
#include "ScreenFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "audio/testing.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/FastFont.h"
#include "graphics/TextureManager.h"
#include "input/InputDevices.h"
#include "input/MyDInput.h"
#include "platform/dmusic/testing.h"
#include "platform/dshow/testing.h"
#include "screens/ScreenHelpers.h"
#include "shell/Game.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "shell/core/Screen.h"
#include "tests/shell/ShellFixture.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{
// Texture ids of the two font images. A draw with either bound counts as one print.
constexpr int kSmallFont = 100;
constexpr int kLargeFont = 101;

// Copies the bytes because a vertex buffer of raw bytes may not be read through a float pointer.
float FloatAt(const std::uint8_t* bytes)
{
    float value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

void ScreenTest::SetUp()
{
    ShellFixture::SetUp();
    m_clock = &Clock();
    // The step comes before any screen is made, so the clock readings a screen takes start from
    // here.
    m_clock->Step(10000);
    // Time moves only when a test says so.
    m_clock->SetCounterReadStep(0);
    m_mark = 0;
    AppState::TraceOn = 1;
    // With an error already stored, reports go to the debugger output only, not to an error file.
    std::snprintf(GameState::ErrorText, sizeof GameState::ErrorText, "%s", "screen test");
    AppState::Instance = win32::ThisModule();
    // A made-up handle; no window is created here.
    AppState::MainWindow = reinterpret_cast<HWND>(0x100);
    // The archives are linked into the test's install folder, not copied, so a test must not write
    // to them.
    for (const char* archive : {"dat.001", "dat.002", "dat.003", "dat.004"})
        std::filesystem::create_symlink(std::string(BRAKMOOR_TINY_CONTENT_DIR) + "/" + archive,
                                        InstallPath(archive));

    d3dtest::ResetControls();
    // The backend is chosen before the device is created, and the fonts are loaded after it
    // because they need a device.
    d3dtest::UseBackend(d3dtest::Backend::Recording);
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
    ASSERT_EQ(CFastFont::LoadDynamics(), S_OK);

    m_input = std::make_unique<dinput::testing::ScriptedInput>();
    ASSERT_EQ(MyDInput.Initialize(), S_OK);
    ASSERT_EQ(MyDInput.LoadDynamics(), S_OK);
    ASSERT_EQ(MyDInput.Update(), S_OK);
    screens::HoldDownKeys(); // nothing is held when a test starts
    // The key maps belong to the global MyDInput, so a test that rebinds keys would otherwise
    // change the next one. TearDown restores them for the same reason.
    std::memcpy(MyDInput.KeyboardMap, kDefaultKeyboardMap, sizeof MyDInput.KeyboardMap);
    std::memcpy(MyDInput.JoystickMap, kDefaultJoystickMap, sizeof MyDInput.JoystickMap);

    mixer::testing::UseOfflineOutput();
    dmusic::testing::Reset();
    dshow::testing::UseFakeGraph();
    ASSERT_EQ(AudioSFX.InitializeAudio(100), S_OK);
    ASSERT_EQ(Audio.InitAudioBGM(), S_OK);
    // Last of all, what the set-up itself played, drew and logged is dropped.
    ClearEffects();
    d3dtest::ClearLog();
    ClearLines();
}

void ScreenTest::TearDown()
{
    // The screen goes first, while the device, audio and input it may still use are up.
    delete m_screen;
    m_screen = nullptr;
    GameState::CurrentScreen = nullptr;
    // A test can stop in the middle of a scene. The device is checked too, because SetUp may have
    // failed before making one.
    if (D3DState::Device && d3dtest::StateOf(D3DState::Device).inScene)
        D3DState::Device->EndScene();
    Audio.ShutdownAudioBGM();
    AudioSFX.ShutdownAudio();
    mixer::testing::UseDeviceOutput();
    MyDInput.UnloadDynamics();
    MyDInput.ReleaseDirectInput();
    MyDInput.Joystick.Release();
    MyDInput.Mouse.Release();
    MyDInput.Keyboard.Release();
    std::memset(MyDInput.Keyboard.KeyState, 0, sizeof MyDInput.Keyboard.KeyState);
    std::memcpy(MyDInput.KeyboardMap, kDefaultKeyboardMap, sizeof MyDInput.KeyboardMap);
    std::memcpy(MyDInput.JoystickMap, kDefaultJoystickMap, sizeof MyDInput.JoystickMap);
    m_input.reset();
    dshow::testing::UseRealGraph();
    CFastFont::UnloadDynamics();
    // Textures are released before the device, and the report after ShutdownD3D must be empty, so
    // a leaked object fails the test that leaked it.
    TextureManager.ReleaseAll();
    ShutdownD3D();
    EXPECT_EQ(d3dtest::LiveObjectReport(), "");
    d3dtest::ResetControls();
    ShellFixture::TearDown();
}

// Opens a screen through the game's own transition, not by CreateScreen alone. The fixture deletes
// the result, here or in TearDown.
void ScreenTest::Open(int id)
{
    delete m_screen; // a test that deletes its screen itself clears the pointer
    m_screen = nullptr;
    GameState::CurrentScreen = nullptr;
    // The current id must differ from the one asked for, or there would be no change to carry out.
    // Splash serves for every screen but itself.
    GameState::CurrentScreenId = id == SCREEN_SPLASH ? SCREEN_PRESENTATION : SCREEN_SPLASH;
    GameState::NextScreenId = id;
    ASSERT_EQ(GameStateTransition(), S_OK) << GameState::ErrorText;
    m_screen = GameState::CurrentScreen;
    // Only the draws are dropped; the debug lines of the load stay for the test to check.
    d3dtest::ClearLog();
}

void ScreenTest::Frame()
{
    RunFrame(*m_screen);
}

// Takes two frames, one with the key down and one with it up. The second lets the release be
// noticed, so that the next Tap is a new press.
void ScreenTest::Tap(int code)
{
    m_input->SetKey(code, true);
    Frame();
    m_input->SetKey(code, false);
    Frame();
}

// Released keys are forgotten between the read and the run, so the screen decides on the input of
// this very frame.
void ScreenTest::RunFrame(CScreen& screen)
{
    ASSERT_EQ(Render(screen), S_OK) << GameState::ErrorText;
    ASSERT_EQ(MyDInput.Update(), S_OK);
    screens::ForgetReleasedKeys();
    ASSERT_EQ(screen.RunScreen(), S_OK) << GameState::ErrorText;
}

// Clears the log first, so Draws holds one frame. The scene is ended even when the screen fails,
// and the screen's own result is returned.
HRESULT ScreenTest::Render(CScreen& screen)
{
    d3dtest::ClearLog();
    D3DState::Device->BeginScene();
    const HRESULT result = screen.RenderScreen();
    D3DState::Device->EndScene();
    return result;
}

// The clock moves after each frame: 3 frames with a step of 100 run at 0, 100 and 200 ms and leave
// it at 300.
void ScreenTest::RunFrames(CScreen& screen, int count, DWORD step)
{
    for (int frame = 0; frame < count; ++frame)
    {
        RunFrame(screen);
        m_clock->Step(step);
    }
}

void ScreenTest::PointAt(int x, int y)
{
    // The scripted mouse takes a distance, not a position: from 100 to 300 is a move of 200.
    m_input->MoveMouse(x - MyDInput.Mouse.CursorX, y - MyDInput.Mouse.CursorY);
}

std::vector<ScreenTest::Print> ScreenTest::Prints() const
{
    return harness::RecordedPrints({TextureManager.GetTexture(kSmallFont), TextureManager.GetTexture(kLargeFont)});
}

// Joins each print to its face by position in the drawing order, which holds only while both lists
// are equally long. A difference is reported, and the shorter list sets the end.
std::vector<ScreenTest::Text> ScreenTest::Texts() const
{
    // One print a font draw, in drawing order: the draw tells the face.
    IDirect3DBaseTexture8* const small = TextureManager.GetTexture(kSmallFont);
    IDirect3DBaseTexture8* const large = TextureManager.GetTexture(kLargeFont);
    std::vector<bool> faces;
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        if (draw.state.textures[0] == small || draw.state.textures[0] == large)
            faces.push_back(draw.state.textures[0] == large);
    }
    const std::vector<Print> prints = Prints();
    EXPECT_EQ(prints.size(), faces.size());
    std::vector<Text> texts;
    for (std::size_t i = 0; i < prints.size() && i < faces.size(); ++i)
        texts.push_back({prints[i].text, prints[i].x, prints[i].y, prints[i].color, faces[i]});
    return texts;
}

std::vector<ScreenTest::Text> ScreenTest::TextsOfColor(D3DCOLOR color) const
{
    std::vector<Text> texts;
    for (const Text& text : Texts())
    {
        if (text.color == color)
            texts.push_back(text);
    }
    return texts;
}

std::vector<d3dtest::Draw> ScreenTest::DrawsWithTexture(int id) const
{
    std::vector<d3dtest::Draw> draws;
    IDirect3DBaseTexture8* texture = TextureManager.GetTexture(id);
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        // An id that is not loaded gives a null texture, which would otherwise match every draw
        // made with none bound.
        if (texture && draw.state.textures[0] == texture)
            draws.push_back(draw);
    }
    return draws;
}

// Reads vertices of position (x and y at bytes 0 and 4), colour at 16 and texture coordinates at
// 20 and 24. The bounds start inside out, so the first vertex sets them all; a draw without
// vertices returns them unchanged. The colour is that of the last vertex.
ScreenTest::Quad ScreenTest::QuadOf(const d3dtest::Draw& draw)
{
    Quad quad{1e9f, 1e9f, -1e9f, -1e9f, 0, 1e9f, 1e9f, -1e9f, -1e9f};
    for (std::size_t offset = 0; offset + 28 <= draw.vertices.size(); offset += draw.stride)
    {
        const std::uint8_t* vertex = draw.vertices.data() + offset;
        const float x = FloatAt(vertex);
        const float y = FloatAt(vertex + 4);
        const float u = FloatAt(vertex + 20);
        const float v = FloatAt(vertex + 24);
        quad.left = std::min(quad.left, x);
        quad.top = std::min(quad.top, y);
        quad.right = std::max(quad.right, x);
        quad.bottom = std::max(quad.bottom, y);
        quad.u0 = std::min(quad.u0, u);
        quad.v0 = std::min(quad.v0, v);
        quad.u1 = std::max(quad.u1, u);
        quad.v1 = std::max(quad.v1, v);
        std::memcpy(&quad.color, vertex + 16, sizeof quad.color);
    }
    return quad;
}

std::vector<ScreenTest::Image> ScreenTest::Images(int textureId) const
{
    std::vector<Image> images;
    for (const d3dtest::Draw& draw : DrawsWithTexture(textureId))
    {
        // Fewer than four vertices cannot form a quad.
        if (draw.vertices.size() < 4 * draw.stride)
            continue;
        const Quad quad = QuadOf(draw);
        // Adding half a pixel undoes the sprite's shift, giving the position the screen asked for.
        images.push_back({quad.left + 0.5f, quad.top + 0.5f, quad.color});
    }
    return images;
}

// Needs the whole line to match, ending included, where Logged accepts any part of one.
bool ScreenTest::Traced(const std::string& name, const std::string& message) const
{
    const std::string line = "*MESSAGE* - " + name + ": " + message + "\n";
    return std::find(DebugLines().begin() + static_cast<std::ptrdiff_t>(m_mark), DebugLines().end(), line) !=
           DebugLines().end();
}

bool ScreenTest::Logged(const std::string& text) const
{
    for (std::size_t i = m_mark; i < DebugLines().size(); ++i)
    {
        if (DebugLines()[i].find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::vector<std::string> ScreenTest::Errors() const
{
    const std::string prefix = "*ERROR* - ";
    std::vector<std::string> errors;
    for (std::size_t i = m_mark; i < DebugLines().size(); ++i)
    {
        const std::string& line = DebugLines()[i];
        // Cuts the prefix and the closing line break, so "*ERROR* - A: B" comes back as "A: B".
        if (line.rfind(prefix, 0) == 0)
            errors.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    }
    return errors;
}

std::vector<std::string> ScreenTest::Errors(const std::string& name) const
{
    const std::string prefix = name + ": ";
    std::vector<std::string> messages;
    for (const std::string& error : Errors())
    {
        if (error.rfind(prefix, 0) == 0)
            messages.push_back(error.substr(prefix.size()));
    }
    return messages;
}

// Erases nothing: the mark moves to the end, and the readers start from there.
void ScreenTest::ClearLines()
{
    m_mark = DebugLines().size();
}

// Lists effect ids in the order played. A play is matched by its segment, so two ids sharing one
// segment would both be listed.
std::vector<int> ScreenTest::VoiceEffects() const
{
    std::vector<int> ids;
    for (const dmusic::testing::PlayRecord& play : dmusic::testing::GetJournal().plays)
    {
        if (play.path != audiotest::EffectPlayerAccess::Path(AudioSFX, audiotest::SfxPath::Voice))
            continue;
        for (int id = 0; id < kSfxCount; ++id)
        {
            if (play.segment == AudioSFX.GetEffect(id))
                ids.push_back(id);
        }
    }
    return ids;
}

int ScreenTest::VoicePlays(int id) const
{
    const std::vector<int> ids = VoiceEffects();
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

void ScreenTest::ClearEffects()
{
    dmusic::testing::Reset();
}
