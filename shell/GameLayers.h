// The calls the shell makes into the layers that are not part of the game yet: input, audio and
// the overlay options menu.
//
// Each layer wires its own functions in here as it joins the game (and the wiring then moves to a
// direct call); a call with nothing wired in succeeds without doing anything. Tests wire in
// recording stand-ins.
#pragma once

#include "platform/com/com.h"

#include <functional>

class CScreen;

struct GameLayers
{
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
