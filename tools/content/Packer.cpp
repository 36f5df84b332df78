/*
 * Builds complete archives in memory, a scrambled directory followed by the raw file bytes, and
 * writes them to disk. PackArchive lays out well-formed archives, while HostileArchive repeats
 * that layout and damages one chosen aspect of it. Both hand finished plain entries to
 * AppendScrambled, and both depend on data being appended in the same order in which offsets were
 * assigned. WriteHostileArchives runs every case against every archive and saves the results
 * through WriteFile.
 */
#include "tools/content/Packer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tools/content/HostileArchives.h"

namespace content
{

void AppendScrambled(std::vector<std::uint8_t>& out, const archive::Entry& plain, const char* key)
{
    archive::Entry stored{};
    const std::string error = archive::ScrambleEntry(plain.data(), key, stored.data());
    // An empty string means success. Throwing before the insert keeps a failed entry out of the
    // output.
    if (!error.empty())
        throw std::runtime_error(error);
    out.insert(out.end(), stored.begin(), stored.end());
}

std::vector<std::uint8_t> PackArchive(const archive::Archive& archive, const std::vector<StoredFile>& files)
{
    // The directory size comes from the archive alone, so any other number of files would shift
    // the data away from the recorded offsets.
    if (files.size() != archive.entryCount)
    {
        throw std::runtime_error(std::string(archive.fileName) + " needs " +
                                 std::to_string(archive.entryCount) + " files, got " +
                                 std::to_string(files.size()));
    }
    std::vector<std::uint8_t> out;
    // Offsets count from the start of the archive. With a directory of D bytes and files of 10 and
    // 5 bytes, the entries get D and D + 10.
    std::uint64_t offset = archive::DirectorySize(archive);
    for (const StoredFile& file : files)
    {
        archive::Entry plain;
        const std::string error = archive::MakeEntry(file.name, offset, file.bytes.size(), plain);
        if (!error.empty())
            throw std::runtime_error(error);
        AppendScrambled(out, plain, archive.key);
        offset += file.bytes.size();
    }
    for (const StoredFile& file : files)
        out.insert(out.end(), file.bytes.begin(), file.bytes.end());
    return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + temporary);
    // fwrite returns 0 for a zero-sized item, so empty input skips it and still counts as success.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
    // fclose comes first in the test so the file is closed even after a failed write; it also
    // reports errors from flushing buffered data.
    if (std::fclose(f) != 0 || !ok)
        throw std::runtime_error("cannot write " + temporary);
    std::filesystem::rename(temporary, path);
}

namespace
{

// Sets a number field to exactly the given text (NUL-padded when shorter than the field).
void SetField(archive::Entry& entry, std::size_t at, const std::string& text)
{
    // Clearing the whole field first removes leftover digits. Text that fills the field leaves no
    // NUL, and longer text is cut.
    std::memset(entry.data() + at, 0, archive::kNumberSize);
    std::memcpy(entry.data() + at, text.data(), std::min(text.size(), archive::kNumberSize));
}

std::vector<std::uint8_t> HostileArchive(const archive::Archive& archive, const std::string& fault)
{
    // The stored files, with their names, in entry order.
    std::vector<StoredFile> files;
    for (std::size_t i = 0; i < archive.entryCount; ++i)
    {
        char name[32], text[32];
        std::snprintf(name, sizeof name, "filler-%02zu.bin", i);
        std::snprintf(text, sizeof text, "filler %02zu", i);
        files.push_back({name, std::vector<std::uint8_t>(text, text + std::strlen(text))});
    }
    const std::vector<std::uint8_t> target(kHostileTargetData,
                                           kHostileTargetData + std::strlen(kHostileTargetData));
    // The target normally sits in entry 0, but moves to 1 when entry 0 is the one whose name gets
    // ruined.
    std::size_t targetIndex = 0;
    if (fault == "unterminated-name")
        targetIndex = 1;
    if (fault != "truncated-directory")
        files[targetIndex] = {kHostileTargetName, target};
    // The two entries share a name but hold different data, which shows which one a lookup picked.
    if (fault == "duplicate-names")
        files[1] = {kHostileTargetName, {'S', 'E', 'C', 'O', 'N', 'D'}};

    // Entries stay plain until the faults are applied, because SetField and ParseNumberField work
    // on unscrambled fields.
    std::vector<archive::Entry> entries(archive.entryCount);
    std::uint64_t offset = archive::DirectorySize(archive);
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const std::string error =
            archive::MakeEntry(files[i].name, offset, files[i].bytes.size(), entries[i]);
        if (!error.empty())
            throw std::runtime_error(error);
        offset += files[i].bytes.size();
    }
    const std::uint64_t total = offset;
    archive::Entry& t = entries[targetIndex];
    if (fault == "unterminated-name")
        std::memset(entries[0].data(), 'A', archive::kNameSize);
    if (fault == "eleven-digits")
    {
        char text[16];
        std::snprintf(text, sizeof text, "%011llu",
                      static_cast<unsigned long long>(
                          archive::ParseNumberField(t.data() + archive::kDataOffsetOffset)));
        SetField(t, archive::kDataOffsetOffset, text);
        SetField(t, archive::kDataLengthOffset, "00000000016");
    }
    if (fault == "huge-length")
        SetField(t, archive::kDataLengthOffset, "99999999999");
    if (fault == "negative-length")
        SetField(t, archive::kDataLengthOffset, "-5");
    if (fault == "negative-offset")
        SetField(t, archive::kDataOffsetOffset, "-100");
    if (fault == "offset-past-end")
        SetField(t, archive::kDataOffsetOffset, std::to_string(total + 1000));
    if (fault == "length-past-end")
        SetField(t, archive::kDataLengthOffset, "1000");
    if (fault == "empty-length")
        SetField(t, archive::kDataLengthOffset, "");

    const char* key = archive.key;
    // This compares pointers, not text, so archive.key must point at the constant itself for the
    // other key to be chosen.
    if (fault == "wrong-key")
        key = archive.key == archive::kMusicKey ? archive::kTextureKey : archive::kMusicKey;
    std::vector<std::uint8_t> out;
    for (const archive::Entry& e : entries)
        AppendScrambled(out, e, key);
    for (const StoredFile& f : files)
        out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    // Keeps two and a half entries, dropping the rest of the directory and all file data.
    if (fault == "truncated-directory")
        out.resize(2 * archive::kEntrySize + archive::kEntrySize / 2);
    return out;
}

} // namespace

void WriteHostileArchives(const std::string& folder)
{
    for (const HostileCase& c : kHostileCases)
    {
        // The folder name doubles as the fault selector, so renaming a case means changing
        // HostileArchive too; a name it doesn't match yields an undamaged archive.
        const std::filesystem::path dir = std::filesystem::path(folder) / c.folder;
        std::filesystem::create_directories(dir);
        for (const archive::Archive& a : archive::kArchives)
            WriteFile((dir / a.fileName).string(), HostileArchive(a, c.folder));
    }
}

} // namespace content
