#include "GameFixture.h"

#include "graphics/Device.h"
#include "shell/Game.h"
#include "shell/GameState.h"
#include "shell/Guard.h"
#include "shell/ScreenFactory.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace
{
const char* const kScreenNames[] = {"splash",  "config",  "mission", "presentation",
                                    "results", "credits", "",        "advertisement"};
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
    m_menu = new CTestScreen(m_log, "menu");

    // The tiny content as the installation's archives, for the fonts.
    for (const char* archive : {"dat.001", "dat.002", "dat.003", "dat.004"})
        std::filesystem::create_symlink(std::string(BRAKMOOR_TINY_CONTENT_DIR) + "/" + archive,
                                        InstallPath(archive));

    // The real graphics layer over the recording device.
    d3dtest::ResetControls();
    d3dtest::UseBackend(d3dtest::Backend::Recording);
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
    d3dtest::ClearLog();

    m_savedLayers = Layers();
    GameLayers& layers = Layers();
    auto hook = [this](const char* name) { return [this, name] { return m_log.Record(name); }; };
    layers.InitializeInput = hook("InitializeInput");
    layers.UpdateInput = hook("UpdateInput");
    layers.LoadInputDynamics = hook("LoadInputDynamics");
    layers.UnloadInputDynamics = hook("UnloadInputDynamics");
    layers.ReleaseDirectInput = hook("ReleaseDirectInput");
    layers.KeyDown = [this](int scanCode)
    { return (scanCode == 1 && m_escapeDown) || (scanCode == 28 && m_returnDown); };
    layers.JoystickPresent = [this] { return m_joystickPresent; };
    layers.InitializeJoystick = hook("InitializeJoystick");
    layers.InitAudioBGM = hook("InitAudioBGM");
    layers.ShutdownAudioBGM = hook("ShutdownAudioBGM");
    layers.MusicPaused = [this] { return m_musicPaused; };
    layers.PauseAudioBGM = [this]
    {
        m_musicPaused = !m_musicPaused;
        return m_log.Record("PauseAudioBGM");
    };
    layers.InitializeEffects = [this](int volume)
    { return m_log.Record("InitializeEffects " + std::to_string(volume)); };
    layers.ShutdownEffects = hook("ShutdownEffects");
    layers.EffectsPaused = [this] { return m_effectsPaused; };
    layers.ToggleEffectsPause = [this]
    {
        m_effectsPaused = !m_effectsPaused;
        m_log.Record("ToggleEffectsPause");
    };
    layers.OverlayMenu = [this] { return m_menu; };
    layers.OverlayMenuPage = [this] { return m_menuPage; };
    layers.OverlayMenuActive = [this] { return m_menuActive; };
    layers.SetOverlayMenuFlags = [this](int active, int fromConfig)
    {
        m_menuActive = active;
        m_menuFromConfig = fromConfig;
    };
}

void GameFixture::TearDown()
{
    delete GameState::CurrentScreen;
    GameState::CurrentScreen = nullptr;
    delete m_menu;
    Layers() = m_savedLayers;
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

std::vector<GameFixture::Print> GameFixture::Prints() const
{
    constexpr DWORD kTextFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    std::vector<Print> prints;
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        if (draw.fvf != kTextFormat || draw.vertices.size() < 2 * draw.stride)
            continue;
        // The second vertex of a character quad is its top-left corner.
        const std::uint8_t* corner = draw.vertices.data() + draw.stride;
        float x = 0;
        float y = 0;
        DWORD color = 0;
        std::memcpy(&x, corner, sizeof x);
        std::memcpy(&y, corner + 4, sizeof y);
        std::memcpy(&color, corner + 16, sizeof color);
        prints.push_back({draw.primitiveCount / 2, static_cast<int>(x), static_cast<int>(y), color});
    }
    return prints;
}
