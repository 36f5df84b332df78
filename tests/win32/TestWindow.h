// A window made the way the game makes its own, over a procedure that records what it is sent.
#pragma once

#include "platform/win32/testing.h"
#include "platform/win32/win32.h"

#include <vector>

namespace win32tests
{
struct CSeen
{
    UINT message;
    bool windowLive; // the handle still valid while the message was handled
};

// Filled by GameLikeProcedure.
inline std::vector<CSeen> g_seen;

// The game's procedure: WM_DESTROY posts quit code 0, everything else goes to DefWindowProcA.
inline LRESULT GameLikeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back({message, win32test::IsLiveWindow(window)});
    if (message == WM_DESTROY)
    {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

inline HWND MakeWindow(const char* name = "Brakmoor Dazu", DWORD style = WS_POPUP | WS_VISIBLE)
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = GameLikeProcedure;
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, name, name, style, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, nullptr,
                           nullptr, nullptr);
}
} // namespace win32tests
