#include "platform/win32/entry.h"

#include <string>

std::string win32::CommandLineOf(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

int win32::ExitCodeOf(int winMainResult)
{
    // A failure (a negative result) or any other non-zero code must not look like success.
    return winMainResult == 0 ? 0 : 1;
}
