// The calls the shell makes into the graphics, input and audio layers and the overlay options menu.
//
// Each layer wires its own functions in here as it joins the game (and the wiring then moves to a
// direct call); a call with nothing wired in succeeds without doing anything, and the device hooks
// answer that there is no device. Tests wire in recording stand-ins.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"
#include "shell/DeviceReport.h"

#include <functional>

class CScreen;

// What the error report reads of the graphics layer: its Direct3D object and device (either may be
// missing) and the device's settings.
struct GraphicsForReport
{
    IDirect3D8* direct3D = nullptr;
    IDirect3DDevice8* device = nullptr;
    DeviceDescription description;
};

struct GameLayers
{
    // Graphics: the device and the drawing helpers.
    std::function<HRESULT(HWND window, int width, int height, int windowed)> InitDirect3DDevice;
    std::function<void()> ShutdownD3D;
    std::function<bool()> HasDevice;
    std::function<HRESULT()> TestCooperativeLevel;
    // Releases the back buffer, resets the device with its present parameters and takes the back
    // buffer again; the two steps answer separately.
    std::function<HRESULT()> ResetDevice;
    std::function<HRESULT()> ReacquireBackBuffer;
    std::function<HRESULT()> ResetD3DOptions;
    std::function<HRESULT(DWORD color)> ClearBackBuffer;
    std::function<HRESULT()> SetWorldIdentity;
    std::function<HRESULT()> BeginScene;
    std::function<HRESULT()> EndScene;
    std::function<HRESULT()> PresentScene;
    std::function<HRESULT(DWORD color)> AdjustScreenColor;
    std::function<HRESULT()> TurnOffLighting;
    std::function<HRESULT()> SetNormalAlphaBlending;
    std::function<HRESULT()> TurnOffFog;
    std::function<HRESULT(DWORD textureId)> SetTexture;
    std::function<GraphicsForReport()> ReportedGraphics;
    // Fonts.
    std::function<HRESULT()> LoadFontDynamics;
    std::function<HRESULT()> UnloadFontDynamics;
    std::function<HRESULT(int x, int y, const char* text, DWORD color)> PrintSmallFastFontText;
    std::function<HRESULT(int x, int y, const char* text, DWORD color)> PrintFastFontText;
    std::function<int()> GetSmallFastFontCharWidth;
    std::function<int()> GetSmallFastFontLineHeight;
    std::function<int()> GetFastFontCharWidth;

    // Input.
    std::function<HRESULT()> InitializeInput;
    std::function<HRESULT()> UpdateInput;
    std::function<HRESULT()> LoadInputDynamics;
    std::function<HRESULT()> UnloadInputDynamics;
    std::function<HRESULT()> ReleaseDirectInput;
    std::function<bool(int scanCode)> KeyDown;
    std::function<bool()> JoystickPresent;
    std::function<HRESULT()> InitializeJoystick;

    // Audio: the music and the effect player.
    std::function<HRESULT()> InitAudioBGM;
    std::function<HRESULT()> ShutdownAudioBGM;
    std::function<bool()> MusicPaused;
    std::function<HRESULT()> PauseAudioBGM;
    std::function<HRESULT(int volume)> InitializeEffects;
    std::function<HRESULT()> ShutdownEffects;
    std::function<bool()> EffectsPaused;
    std::function<void()> ToggleEffectsPause;

    // The overlay options menu: the screen itself and its page and flags.
    std::function<CScreen*()> OverlayMenu;
    std::function<int()> OverlayMenuPage;
    std::function<int()> OverlayMenuActive;
    std::function<void(int active, int fromConfig)> SetOverlayMenuFlags;
};

// The wiring in force.
GameLayers& Layers();

// Calls a wired hook, or answers fallback when nothing is wired in.
template <typename Result, typename Hook, typename... Args>
Result CallLayer(const Hook& hook, Result fallback, Args&&... args)
{
    return hook ? hook(std::forward<Args>(args)...) : fallback;
}
