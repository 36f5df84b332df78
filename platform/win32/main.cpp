/*
 * Hands main's arguments to WinMain as one writable string.
 */
#include "platform/win32/entry.h"

int main(int argc, char** argv)
{
    std::string commandLine = win32::CommandLineOf(argc, argv);
    return win32::ExitCodeOf(WinMain(win32::ThisModule(), nullptr, commandLine.data(), SW_SHOWDEFAULT));
}
