// Process entry: the command-line text the game expects (the arguments after the program name,
// joined by blanks), WinMain, and the process exit code.
#pragma once

#include "platform/win32/win32.h"

#include <string>

namespace win32
{
std::string CommandLineOf(int argc, char** argv);
int ExitCodeOf(int winMainResult);
} // namespace win32
