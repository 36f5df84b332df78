// Arbitrary bytes as one of the four archives (the first byte chooses which), read entry by entry
// through its reader: every name in the directory is looked up, and what a reader hands over must be
// exactly the bytes its first entry of that name points at. Any crash, hang, sanitizer report or
// wrong payload is a fault.
#include "platform/win32/testing.h"
#include "shell/core/AppState.h"
#include "shell/core/Archive.h"
#include "shell/core/ArchiveFormat.h"
#include "shell/core/GameState.h"
#include "tests/harness/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace
{
using fuzzing::Require;

const std::string& Folder()
{
    return fuzzing::PrivateFolder();
}

using Reader = HRESULT (*)(const char*, std::unique_ptr<BYTE[]>&, DWORD&);

// The music reader writes its file; read it back to compare it like the others.
HRESULT ReadTrack(const char* name, std::unique_ptr<BYTE[]>& data, DWORD& length)
{
    const std::string path = Folder() + "00000001.tmp";
    const HRESULT result = CreateTempAudioFileFromDAT(name, path.c_str());
    if (FAILED(result))
        return result;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    data.reset(new BYTE[bytes.size() + 1]);
    std::memcpy(data.get(), bytes.data(), bytes.size());
    length = static_cast<DWORD>(bytes.size());
    return result;
}

const Reader kReaders[4] = {ReadTrack, ParseTextureFromDAT, ParseMeshFromDAT, ParseSfxFromDAT};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize == 0)
        return 0;
    const std::size_t which = input[0] % 4;
    const archive::Archive& source = archive::kArchives[which];
    const std::uint8_t* data = input + 1;
    const std::size_t size = inputSize - 1;

    AppState::InstallFolder = Folder();
    win32test::Reset(); // keeps the captured error lines from piling up
    win32test::CaptureDebugOutput(true);
    if (std::FILE* file = std::fopen((Folder() + source.fileName).c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }

    std::set<std::string> looked;
    for (std::size_t i = 0; i < source.entryCount && (i + 1) * archive::kEntrySize <= size; ++i)
    {
        archive::Entry entry{};
        std::memcpy(entry.data(), data + i * archive::kEntrySize, archive::kEntrySize);
        UnscrambleDATEntry(entry.data(), source.key);
        const auto name = archive::EntryName(entry.data());
        if (!name || !looked.insert(std::string(*name)).second)
            continue; // the reader finds only a name's first entry
        std::unique_ptr<BYTE[]> stored;
        DWORD length = 0;
        GameState::ErrorText[0] = '\0';
        const HRESULT result = kReaders[which](std::string(*name).c_str(), stored, length);
        if (result != S_OK)
        {
            Require(result == E_FAIL && GameState::ErrorText[0] != '\0'); // every failure is reported
            continue;
        }
        const std::int64_t offset = archive::ParseNumberField(entry.data() + archive::kDataOffsetOffset);
        const std::int64_t expected = archive::ParseNumberField(entry.data() + archive::kDataLengthOffset);
        Require(offset >= 0 && expected == std::int64_t(length) && std::size_t(offset) + length <= size);
        Require(length == 0 || std::memcmp(stored.get(), data + offset, length) == 0);
    }
    DeleteTempAudioFile(Folder() + "00000001.tmp");
    return 0;
}
