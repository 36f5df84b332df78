/*
 * Reads a whole archive into memory, unscrambles its directory one entry at a time and copies out
 * the bytes each entry points to. Problems are reported as non-fatal test failures, so callers
 * still get a result, possibly shorter or empty, and must not take its size for granted.
 * UnpackByName and Stored build on Unpack for tests that look files up by name.
 */
#include "tests/content/ContentFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        ADD_FAILURE() << "cannot open " << path;
        return bytes;
    }
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    // The read asks for one item of the full size, so a short read returns 0 and fails. An empty
    // file skips the call, since fread returns 0 for a zero size.
    EXPECT_TRUE(bytes.empty() || std::fread(bytes.data(), bytes.size(), 1, f) == 1) << path;
    std::fclose(f);
    return bytes;
}

std::vector<UnpackedFile> Unpack(const std::string& folder, const archive::Archive& archive)
{
    const std::vector<std::uint8_t> data = ReadWholeFile(folder + "/" + archive.fileName);
    std::vector<UnpackedFile> files;
    for (std::size_t i = 0; i < archive.entryCount; ++i)
    {
        // Entry i ends at (i + 1) * kEntrySize, so this check has to come before the copy.
        if ((i + 1) * archive::kEntrySize > data.size())
        {
            ADD_FAILURE() << archive.fileName << ": directory cut short at entry " << i;
            break;
        }
        archive::Entry entry;
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i * archive::kEntrySize), archive::kEntrySize,
                    entry.begin());
        archive::UnscrambleEntry(entry.data(), archive.key);
        const auto name = archive::EntryName(entry.data());
        const std::int64_t offset = archive::ParseNumberField(entry.data() + archive::kDataOffsetOffset);
        const std::int64_t length = archive::ParseNumberField(entry.data() + archive::kDataLengthOffset);
        // The numbers stay signed so that negative ones are rejected here, before they become
        // iterator offsets.
        if (!name || offset < static_cast<std::int64_t>(archive::DirectorySize(archive)) || length < 0 ||
            offset + length > static_cast<std::int64_t>(data.size()))
        {
            ADD_FAILURE() << archive.fileName << ": entry " << i << " is not a valid entry";
            continue;
        }
        files.push_back({std::string(*name),
                         std::vector<std::uint8_t>(data.begin() + offset, data.begin() + offset + length)});
    }
    return files;
}

ArchiveFiles UnpackByName(const std::string& folder, const archive::Archive& archive)
{
    ArchiveFiles files;
    // emplace leaves an existing key alone, which keeps the first of two equal names.
    for (UnpackedFile& f : Unpack(folder, archive))
        files.emplace(f.name, std::move(f.bytes));
    return files;
}

const std::vector<std::uint8_t>& Stored(const ArchiveFiles& files, const std::string& name)
{
    // Static, so the returned reference outlives the call.
    static const std::vector<std::uint8_t> none;
    const auto it = files.find(name);
    if (it != files.end())
        return it->second;
    ADD_FAILURE() << name << " is not in the archive";
    return none;
}

std::vector<ContentFolder> ContentFolders()
{
    std::vector<ContentFolder> folders{{"tiny", BRAKMOOR_TINY_CONTENT_DIR}};
#ifdef BRAKMOOR_FULL_CONTENT_DIR
    folders.push_back({"full", BRAKMOOR_FULL_CONTENT_DIR});
#endif
    return folders;
}
