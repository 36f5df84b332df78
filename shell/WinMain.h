// The program entry's window procedures.
#pragma once

#include "platform/win32/win32.h"

// EnumWindows callback of the running-copy test: a popup window titled as the game's marks a
// running copy. Visits every window.
BOOL FindInstanceWindowProc(HWND window, LPARAM parameter);

// The game window's procedure: its destruction posts the quit message.
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
