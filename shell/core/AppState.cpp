/*
 * Defines the storage for the process globals, which start out zero, null or empty.
 */
#include "shell/core/AppState.h"

namespace AppState
{
int AlreadyRunning = 0;
HWND MainWindow = nullptr;
HINSTANCE Instance = nullptr;
std::int16_t WindowClosed = 0;
int TraceOn = 0;
std::FILE* TraceFile = nullptr;
int TraceLevel = 0;
int TraceDepth = 0;
std::string InstallFolder;
} // namespace AppState
