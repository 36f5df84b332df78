// brakmoor-registry set-location DIR: records DIR (made absolute) as the game's installation folder.
#include "platform/win32/RegistryStore.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// Exit status 2 marks a wrong command line; the failures in main return 1.
int Usage()
{
    std::fprintf(stderr, "usage: brakmoor-registry set-location DIR\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    // The count is tested first, so argv[1] and argv[2] are read only when both were given.
    if (argc != 3 || std::strcmp(argv[1], "set-location") != 0 || argv[2][0] == '\0')
        return Usage();
    std::error_code error;
    // Normalising works on the text alone and does not resolve symbolic links. It keeps a trailing
    // separator: /games/x/../y/ becomes /games/y/, which the loop below trims.
    std::string location = std::filesystem::absolute(argv[2], error).lexically_normal().string();
    if (error)
    {
        std::fprintf(stderr, "brakmoor-registry: %s: %s\n", argv[2], error.message().c_str());
        return 1;
    }
    // The game adds the separator itself.
    while (location.size() > 1 && location.back() == '/')
        location.pop_back();

    // The game refuses a folder that does not exist or whose paths would not fit: so does the tool.
    if (location.size() > win32::GameLocationMaxLength)
    {
        // Shows the absolute path, since that is what the limit applies to: a short relative DIR
        // can still be too long.
        std::fprintf(stderr, "brakmoor-registry: %s: longer than %zu characters\n", location.c_str(),
                     win32::GameLocationMaxLength);
        return 1;
    }
    // With an error code passed in, a missing or unreachable folder gives false instead of an
    // exception.
    if (!std::filesystem::is_directory(location, error))
    {
        std::fprintf(stderr, "brakmoor-registry: %s: not a folder\n", location.c_str());
        return 1;
    }

    const std::string path = win32::RegistryStorePath();
    if (path.empty())
    {
        std::fprintf(stderr,
                     "brakmoor-registry: no place for the registry store (set HOME or BRAKMOOR_REGISTRY)\n");
        return 1;
    }
    win32::CRegistryStore store;
    // Load comes before SetValue and Save, and a failure returns at once, so a store that could
    // not be read is not saved over.
    if (!store.Load(path))
    {
        std::fprintf(stderr, "brakmoor-registry: cannot read %s\n", path.c_str());
        return 1;
    }
    if (!store.SetValue(win32::GameRegistryKey, win32::GameLocationValue, location))
    {
        std::fprintf(stderr, "brakmoor-registry: a folder name with a line break cannot be recorded\n");
        return 1;
    }
    if (!store.Save(path))
    {
        std::fprintf(stderr, "brakmoor-registry: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("Location %s recorded in %s\n", location.c_str(), path.c_str());
    return 0;
}
