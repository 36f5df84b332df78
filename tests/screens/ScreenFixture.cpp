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
#include "shell/AppState.h"
#include "shell/GameState.h"
#include "shell/Screen.h"
#include "tests/shell/ShellFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{
constexpr DWORD kTextFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

float FloatAt(const std::uint8_t* bytes)
{
    float value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

void ScreenTest::SetUp()
{
    CHarnessTest::SetUp();
    m_clock = &Clock();
    m_clock->Step(10000);
    m_mark = 0;
    ResetShellGlobals();
    AppState::InstallFolder = InstallFolder();
    AppState::TraceOn = 1;
    AppState::Instance = win32::ThisModule();
    AppState::MainWindow = reinterpret_cast<HWND>(0x100);
    for (const char* archive : {"dat.001", "dat.002", "dat.003", "dat.004"})
        std::filesystem::create_symlink(std::string(BRAKMOOR_TINY_CONTENT_DIR) + "/" + archive,
                                        InstallPath(archive));

    d3dtest::ResetControls();
    d3dtest::UseBackend(d3dtest::Backend::Recording);
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
    ASSERT_EQ(CFastFont::LoadDynamics(), S_OK);

    m_input = std::make_unique<dinput::testing::ScriptedInput>();
    ASSERT_EQ(MyDInput.Initialize(), S_OK);
    ASSERT_EQ(MyDInput.LoadDynamics(), S_OK);
    std::memcpy(MyDInput.KeyboardMap, kDefaultKeyboardMap, sizeof MyDInput.KeyboardMap);
    std::memcpy(MyDInput.JoystickMap, kDefaultJoystickMap, sizeof MyDInput.JoystickMap);

    mixer::testing::UseOfflineOutput();
    dmusic::testing::Reset();
    dshow::testing::UseFakeGraph();
    ASSERT_EQ(AudioSFX.InitializeAudio(100), S_OK);
    ASSERT_EQ(Audio.InitAudioBGM(), S_OK);
    ClearEffects();
    d3dtest::ClearLog();
    ClearLines();
}

void ScreenTest::TearDown()
{
    Audio.ShutdownAudioBGM();
    AudioSFX.ShutdownAudio();
    mixer::testing::UseDeviceOutput();
    MyDInput.UnloadDynamics();
    MyDInput.ReleaseDirectInput();
    MyDInput.Joystick.Release();
    MyDInput.Mouse.Release();
    MyDInput.Keyboard.Release();
    std::memset(MyDInput.Keyboard.KeyState, 0, sizeof MyDInput.Keyboard.KeyState);
    m_input.reset();
    CFastFont::UnloadDynamics();
    ShutdownD3D();
    d3dtest::ResetControls();
    ResetShellGlobals();
    CHarnessTest::TearDown();
}

void ScreenTest::RunFrame(CScreen& screen)
{
    ASSERT_EQ(Render(screen), S_OK) << GameState::ErrorText;
    ASSERT_EQ(MyDInput.Update(), S_OK);
    ASSERT_EQ(screen.RunScreen(), S_OK) << GameState::ErrorText;
}

HRESULT ScreenTest::Render(CScreen& screen)
{
    d3dtest::ClearLog();
    D3DState::Device->BeginScene();
    const HRESULT result = screen.RenderScreen();
    D3DState::Device->EndScene();
    return result;
}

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
    m_input->MoveMouse(x - MyDInput.Mouse.CursorX, y - MyDInput.Mouse.CursorY);
}

std::vector<ScreenTest::Text> ScreenTest::Texts() const
{
    IDirect3DBaseTexture8* large = TextureManager.GetTexture(101);
    IDirect3DBaseTexture8* small = TextureManager.GetTexture(100);
    std::vector<Text> texts;
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        const bool isLarge = draw.state.textures[0] == large;
        if (draw.fvf != kTextFormat || (!isLarge && draw.state.textures[0] != small))
            continue;
        // Each character is a quad of six vertices; the second is its top-left corner, and its
        // texture coordinates name the glyph's cell in the 16 by 16 grid.
        Text text{"", 0, 0, 0, isLarge};
        for (UINT quad = 0; quad < draw.primitiveCount / 2; ++quad)
        {
            const std::uint8_t* corner = draw.vertices.data() + (quad * 6 + 1) * draw.stride;
            if (quad == 0)
            {
                text.x = static_cast<int>(FloatAt(corner));
                text.y = static_cast<int>(FloatAt(corner + 4));
                std::memcpy(&text.color, corner + 16, sizeof text.color);
            }
            const int column = static_cast<int>(std::lround(FloatAt(corner + 20) * 16.0f));
            const int row = static_cast<int>(std::lround(FloatAt(corner + 24) * 16.0f));
            text.text.push_back(static_cast<char>(row * 16 + column));
        }
        texts.push_back(text);
    }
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
        if (texture && draw.state.textures[0] == texture)
            draws.push_back(draw);
    }
    return draws;
}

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
        if (line.rfind(prefix, 0) == 0)
            errors.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    }
    return errors;
}

void ScreenTest::ClearLines()
{
    m_mark = DebugLines().size();
}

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

void ScreenTest::ClearEffects()
{
    dmusic::testing::Reset();
}
