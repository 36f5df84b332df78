// Feeds arbitrary bytes to the archive readers as a whole archive: the directory and every number in
// it come from the input. Any crash, hang or sanitizer report is a fault.
#include "platform/win32/testing.h"
#include "platform/win32/win32.h"
#include "shell/core/AppState.h"
#include "shell/core/Archive.h"
#include "shell/core/ArchiveFormat.h"
#include "shell/core/GameState.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
const std::string& Folder()
{
    static const std::string folder = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-archive-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/";
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    AppState::InstallFolder = Folder();
    win32test::Reset(); // keeps the captured error lines from piling up
    win32test::CaptureDebugOutput(true);
    // The stored archive is the input; the looked-up name is the first entry's name when it has one.
    std::string name = "grid.tga";
    if (size >= archive::kEntrySize)
    {
        archive::Entry first{};
        std::copy(data, data + archive::kEntrySize, first.begin());
        UnscrambleDATEntry(first.data(), archive::kTextureKey);
        if (const auto entryName = archive::EntryName(first.data()))
            name = std::string(*entryName);
    }
    if (std::FILE* file = std::fopen((Folder() + "dat.002").c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::unique_ptr<BYTE[]> stored;
    DWORD length = 0;
    GameState::ErrorText[0] = '\0';
    if (ParseTextureFromDAT(name.c_str(), stored, length) == S_OK && length > 0)
    {
        volatile BYTE last = stored[length - 1];
        (void)last;
    }
    return 0;
}
