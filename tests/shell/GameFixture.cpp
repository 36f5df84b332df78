#include "GameFixture.h"

#include "shell/Game.h"
#include "shell/GameState.h"
#include "shell/Guard.h"
#include "shell/ScreenFactory.h"

#include <algorithm>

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

    GameLayers& layers = Layers();
    auto hook = [this](const char* name) { return [this, name] { return m_log.Record(name); }; };
    layers.InitDirect3DDevice = [this](HWND, int width, int height, int windowed)
    {
        return m_log.Record("InitDirect3DDevice " + std::to_string(width) + "x" + std::to_string(height) +
                            (windowed ? " windowed" : " full screen"));
    };
    layers.ShutdownD3D = [this]
    {
        m_log.Record("ShutdownD3D");
        m_deviceExists = false;
    };
    layers.HasDevice = [this] { return m_deviceExists; };
    layers.TestCooperativeLevel = [this]
    {
        m_log.Record("TestCooperativeLevel");
        return m_cooperativeLevel;
    };
    layers.ResetDevice = hook("ResetDevice");
    layers.ReacquireBackBuffer = hook("ReacquireBackBuffer");
    layers.ResetD3DOptions = hook("ResetD3DOptions");
    layers.ClearBackBuffer = [this](DWORD color)
    { return m_log.Record(color == 0xff000000u ? "ClearBackBuffer black" : "ClearBackBuffer"); };
    layers.SetWorldIdentity = hook("SetWorldIdentity");
    layers.BeginScene = hook("BeginScene");
    layers.EndScene = hook("EndScene");
    layers.PresentScene = hook("PresentScene");
    layers.AdjustScreenColor = [this](DWORD color)
    {
        m_shades.push_back(color);
        return m_log.Record("AdjustScreenColor");
    };
    layers.TurnOffLighting = hook("TurnOffLighting");
    layers.SetNormalAlphaBlending = hook("SetNormalAlphaBlending");
    layers.TurnOffFog = hook("TurnOffFog");
    layers.SetTexture = [this](DWORD id) { return m_log.Record("SetTexture " + std::to_string(id)); };
    layers.LoadFontDynamics = hook("LoadFontDynamics");
    layers.UnloadFontDynamics = hook("UnloadFontDynamics");
    layers.PrintSmallFastFontText = [this](int x, int y, const char* text, DWORD color)
    {
        m_prints.push_back({text, x, y, color});
        return m_log.Record(std::string("PrintSmall ") + text);
    };
    layers.PrintFastFontText = [this](int x, int y, const char* text, DWORD color)
    {
        m_prints.push_back({text, x, y, color});
        return m_log.Record(std::string("Print ") + text);
    };
    layers.GetSmallFastFontCharWidth = [] { return 12; };
    layers.GetSmallFastFontLineHeight = [] { return 16; };
    layers.GetFastFontCharWidth = [] { return 20; };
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
    Layers() = GameLayers{};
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
}

void GameFixture::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(GameLogic(), S_OK) << "frame " << i << ": " << GameState::ErrorText;
}
