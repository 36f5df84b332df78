#include "tests/content/ContentFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<UnpackedFile> Unpack(const std::string& folder, const archive::Archive& archive)
{
    const std::vector<std::uint8_t> data = ReadWholeFile(folder + "/" + archive.fileName);
    std::vector<UnpackedFile> files;
    for (std::size_t i = 0; i < archive.entryCount; ++i)
    {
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

std::vector<std::uint8_t> Fetch(const std::string& folder, const archive::Archive& archive,
                                const std::string& name)
{
    for (UnpackedFile& f : Unpack(folder, archive))
        if (f.name == name)
            return std::move(f.bytes);
    ADD_FAILURE() << name << " is not in " << folder << "/" << archive.fileName;
    return {};
}

std::vector<ContentFolder> ContentFolders()
{
    std::vector<ContentFolder> folders{{"tiny", BRAKMOOR_TINY_CONTENT_DIR}};
#ifdef BRAKMOOR_FULL_CONTENT_DIR
    folders.push_back({"full", BRAKMOOR_FULL_CONTENT_DIR});
#endif
    return folders;
}
