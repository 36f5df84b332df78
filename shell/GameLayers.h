// The calls the shell makes into the overlay options menu, which is not part of the game yet.
//
// The menu wires its functions in here when it joins the game (and the wiring then moves to a
// direct call); a call with nothing wired in succeeds without doing anything. Tests wire in
// recording stand-ins.
#pragma once

#include "platform/com/com.h"

#include <functional>

class CScreen;

struct GameLayers
{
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
