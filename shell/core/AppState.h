// The shell's process globals: the window, the module, tracing and the installation folder.
#pragma once

#include "platform/win32/win32.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace AppState
{
// A running copy of the game was found at start-up.
extern int AlreadyRunning;
// The game window; the device, input and effect-player set-up and CloseGameWindow use it.
extern HWND MainWindow;
// The module handle handed to WinMain; the DirectInput set-up uses it.
extern HINSTANCE Instance;
// Set by CloseGameWindow; GameLogic then fails at once.
extern std::int16_t WindowClosed;
// Tracing: switched on by the command line, the open trace log (or none), the level below which
// lines reach the log, and the nesting depth of traced calls.
extern int TraceOn;
extern std::FILE* TraceFile;
extern int TraceLevel;
extern int TraceDepth;
// The installation folder, ending in the path separator.
extern std::string InstallFolder;
} // namespace AppState
