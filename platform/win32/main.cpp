// Process entry: builds the command-line text the way the game expects it (the arguments after the
// program name, joined by blanks) and runs WinMain. A failing WinMain gives a non-zero exit code.
#include "platform/win32/win32.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    const int result = WinMain(win32::ThisModule(), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    return result == 0 ? 0 : 1;
}
