// Platform-internal: how the other stand-ins reach the SDL side of a Win32 window.
// Game code never includes this header.
#pragma once

#include "platform/win32/win32.h"

#include <SDL.h>

#include <functional>

namespace win32
{
// The SDL window behind a window handle; null for an unknown or destroyed window and for a window
// made without SDL (tests can ask for windows without SDL, see testing.h).
SDL_Window* SdlWindowOf(HWND window);

// Keeps the SDL window of a window alive past DestroyWindow (an OpenGL context made on it may outlive
// the window: the game releases its device after the window is gone). A destroyed window's retained
// SDL window is hidden; it is destroyed when the last retain is released. Null for a window without
// an SDL window.
SDL_Window* RetainSdlWindow(HWND window);
void ReleaseSdlWindow(SDL_Window* window);

// Every SDL event that PeekMessageA takes from SDL is shown to the listeners first, in the order they
// were added. Listeners must not add or remove listeners.
using SdlEventListener = std::function<void(const SDL_Event&)>;
int AddSdlEventListener(SdlEventListener listener);
void RemoveSdlEventListener(int id);
} // namespace win32
