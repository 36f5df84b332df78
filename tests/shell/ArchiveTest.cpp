/*
 * Checks the four archive readers (textures, meshes, effects, music) against archives that the
 * tests build entry by entry and against prepared content folders. A table gives each reader the
 * same call shape, so one loop can run a case through all of them. An archive is a directory of
 * scrambled, fixed-size entries (name, offset, length) followed by the stored bytes. The readers
 * report failure through their result and GameState::ErrorText, which stays set until cleared, so
 * tests empty it before a failing read they want to check.
 */
#include "ShellFixture.h"

#include "shell/core/AppState.h"
#include "shell/core/Archive.h"
#include "shell/core/ArchiveFormat.h"
#include "shell/core/GameState.h"
#include "tests/harness/ContentInstall.h"
#include "tools/content/Content.h"
#include "tools/content/HostileArchives.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace
{
// One reader of the four, seen through the memory-reader shape.
struct Reader
{
    // Also the prefix of the reader's error line in the debugger output, so it must match the
    // function's own name exactly.
    const char* name;
    // Gives the archive's file name, its scrambling key and the number of entries in its
    // directory.
    archive::Archive source;
    // Fills the buffer and its length on success. The caller owns the buffer.
    HRESULT (*read)(const char*, std::unique_ptr<BYTE[]>&, DWORD&);
    // The next three are the texts left in GameState::ErrorText when the name is not in the
    // directory, when the offset is refused and when the length is refused.
    const char* noMatch;
    const char* seekFailure;
    const char* readFailure;
};

// The music reader writes a file; read it back so every reader can be checked the same way.
HRESULT ReadTrack(const char* name, std::unique_ptr<BYTE[]>& data, DWORD& length)
{
    const std::string path = AppState::InstallFolder + "00000001.tmp";
    // On failure the result goes straight back, with data and length untouched, as callers that
    // check for an empty result rely on.
    const HRESULT result = CreateTempAudioFileFromDAT(name, path.c_str());
    if (FAILED(result))
        return result;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. Reading in
    // binary keeps NULs and line feeds as they are.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    data.reset(new BYTE[bytes.size()]);
    std::memcpy(data.get(), bytes.data(), bytes.size());
    length = static_cast<DWORD>(bytes.size());
    return result;
}

// The order is relied on: the tiny content test pairs this table with its job lists by index.
const Reader kReaders[] = {
    {"ParseTextureFromDAT", archive::kTextureArchive, ParseTextureFromDAT, "Locate Texture Data Failed!",
     "Texture Data Offsetting Failed!", "Texture Data Retrieval Failed!"},
    {"ParseMeshFromDAT", archive::kMeshArchive, ParseMeshFromDAT, "Locate Mesh Data Failed!",
     "Mesh Data Offsetting Failed!", "Mesh Data Retrieval Failed!"},
    {"ParseSfxFromDAT", archive::kEffectArchive, ParseSfxFromDAT, "Locate Sfx Data Failed!",
     "Sfx Data Offsetting Failed!", "Sfx Data Retrieval Failed!"},
    {"CreateTempAudioFileFromDAT", archive::kMusicArchive, ReadTrack, "Locate Audio Data Failed!",
     "Audio Data Offsetting Failed!", "Audio Data Retrieval Failed!"},
};

// A plain entry with raw number fields, so hostile texts can be written.
archive::Entry PlainEntry(const std::string& name, const std::string& offset, const std::string& length)
{
    // The entry starts zeroed, so a text shorter than its field ends in a NUL. A text that fills
    // the field is cut to its size and gets no NUL, which is how an unterminated name is made.
    archive::Entry entry{};
    std::memcpy(entry.data(), name.data(), std::min(name.size(), archive::kNameSize));
    std::memcpy(entry.data() + archive::kDataOffsetOffset, offset.data(),
                std::min(offset.size(), archive::kNumberSize));
    std::memcpy(entry.data() + archive::kDataLengthOffset, length.data(),
                std::min(length.size(), archive::kNumberSize));
    return entry;
}

// Fixture that writes archives into the test's installation folder, under the file names the
// readers look for.
class ArchiveTest : public ShellFixture
{
protected:
    // Writes an archive: the given plain entries scrambled with key, then the stored bytes, which
    // start right after a directory of the archive's full size unless directoryEntries says less.
    void WriteArchive(const archive::Archive& source, const std::vector<archive::Entry>& entries,
                      const std::string& stored, const char* key = nullptr, std::size_t directoryEntries = 0)
    {
        // Opening truncates, so each call replaces the archive written before it under the same
        // name.
        std::ofstream out(InstallPath(source.fileName), std::ios::binary);
        // Zero stands for the full directory. A smaller count cuts it short, and entries given
        // beyond that count are then not written at all.
        const std::size_t count = directoryEntries ? directoryEntries : source.entryCount;
        for (std::size_t i = 0; i < count; ++i)
        {
            // The rest of the directory is filled with entries of one dummy name, so the stored
            // bytes begin where a full directory ends.
            archive::Entry plain = i < entries.size() ? entries[i] : PlainEntry("unused", "0", "0");
            archive::Entry scrambled{};
            // ScrambleEntry answers with an empty text when it succeeds, otherwise with what went
            // wrong. A key passed in replaces the archive's own, which makes an archive its reader
            // cannot decode.
            ASSERT_EQ(archive::ScrambleEntry(plain.data(), key ? key : source.key, scrambled.data()), "");
            out.write(reinterpret_cast<const char*>(scrambled.data()), scrambled.size());
        }
        // The stored bytes are written as they are; only the directory is scrambled. Writing a
        // std::string keeps the NULs inside it.
        out << stored;
    }

    // An archive of two stored files, "first.tga" then "second.tga".
    void WriteTwoFiles(const archive::Archive& source)
    {
        // Offsets count from the start of the file, so the first stored byte lies at the
        // directory's size. The first file takes 5 bytes from base on, and the second takes 3 from
        // base + 5.
        const std::size_t base = archive::DirectorySize(source);
        WriteArchive(source,
                     {PlainEntry("first.tga", std::to_string(base), "5"),
                      PlainEntry("second.tga", std::to_string(base + 5), "3")},
                     std::string("ABCDE") + std::string("\0\nZ", 3));
    }
};

TEST_F(ArchiveTest, EveryReaderFindsItsFilesByteForByte)
{
    for (const Reader& reader : kReaders)
    {
        SCOPED_TRACE(reader.name);
        WriteTwoFiles(reader.source);
        std::unique_ptr<BYTE[]> data;
        DWORD length = 0;
        // The second file is read first, so a reader that ignored the offset would return the
        // wrong bytes. Its content starts with a NUL and a line feed, which text handling would
        // cut or change.
        ASSERT_EQ(reader.read("second.tga", data, length), S_OK);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), length), std::string("\0\nZ", 3));
        // The same buffer and length are used again; the read must replace both, here 3 bytes by
        // 5.
        ASSERT_EQ(reader.read("first.tga", data, length), S_OK);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), length), "ABCDE");
        EXPECT_STREQ(GameState::ErrorText, "");
    }
}

TEST_F(ArchiveTest, EveryReaderReportsAMissingNameAndAMissingArchive)
{
    for (const Reader& reader : kReaders)
    {
        SCOPED_TRACE(reader.name);
        WriteTwoFiles(reader.source);
        std::unique_ptr<BYTE[]> data;
        DWORD length = 0;
        // Emptied before each failing read, so that a message left by the step before cannot pass
        // for the new one.
        GameState::ErrorText[0] = '\0';
        EXPECT_EQ(reader.read("First.tga", data, length), E_FAIL); // names are case-sensitive
        EXPECT_STREQ(GameState::ErrorText, reader.noMatch);

        std::filesystem::remove(InstallPath(reader.source.fileName));
        GameState::ErrorText[0] = '\0';
        ClearDebuggerLines();
        EXPECT_EQ(reader.read("first.tga", data, length), E_FAIL);
        // All four readers word this failure alike, apart from the file name.
        const std::string message = std::string("Error opening file ") + reader.source.fileName + "!";
        EXPECT_EQ(GameState::ErrorText, message);
        ASSERT_FALSE(DebuggerLines().empty());
        // The debugger line carries the same message, with the reader's name in front.
        EXPECT_EQ(DebuggerLines().back(), std::string("*ERROR* - ") + reader.name + ": " + message + "\n");

        // Only a regular file is an archive: a FIFO (which would block the open) and a folder are not.
        ASSERT_EQ(mkfifo(InstallPath(reader.source.fileName).c_str(), 0600), 0);
        GameState::ErrorText[0] = '\0';
        EXPECT_EQ(reader.read("first.tga", data, length), E_FAIL);
        EXPECT_EQ(GameState::ErrorText, message) << "FIFO";
        // The FIFO has to go first, since the folder is made under the same path.
        std::filesystem::remove(InstallPath(reader.source.fileName));
        std::filesystem::create_directory(InstallPath(reader.source.fileName));
        GameState::ErrorText[0] = '\0';
        EXPECT_EQ(reader.read("first.tga", data, length), E_FAIL);
        EXPECT_EQ(GameState::ErrorText, message) << "folder";
        std::filesystem::remove(InstallPath(reader.source.fileName));
    }
}

// Directory entries a packer would never write; each names "bad.tga".
struct HostileCase
{
    const char* what;
    std::string offset; // relative to the end of the directory, unless it starts with '!'
    std::string length;
    // Also the index into the table of messages in the test below, so the two must stay in step.
    int outcome; // 0 found, 1 no match, 2 offsetting, 3 retrieval
    std::string expected;
};

TEST_F(ArchiveTest, HostileNumbersAreRefusedBeforeAnythingIsAllocated)
{
    // The position of the first stored byte. Eight bytes follow it, "DATAMORE", so the file ends
    // at base + 8, and the limits in the cases are worked out from that.
    const std::size_t base = archive::DirectorySize(archive::kTextureArchive);
    const std::string at = std::to_string(base);
    // Numbers are read leniently: leading blanks and a plus sign are skipped, digits count up to
    // the first other character, and an empty field is 0, so "  4x9" gives 4. The offset is judged
    // before the length: base + 9 is refused even with nothing to read, while base + 8 with length
    // 0 is an empty file. From base, 8 bytes can be read and 9 cannot. The ull makes the sum above
    // the cap 64 bits wide, so it cannot wrap.
    const HostileCase cases[] = {
        {"plain", at, "4", 0, "DATA"},
        {"blanks, sign and trailing text", " \t+" + at, "  4x9", 0, "DATA"},
        {"empty length", at, "", 0, ""},
        {"length ended by a letter", at, "2junk", 0, "DA"},
        {"eleven-digit offset", "99999999999", "4", 2, ""},
        {"negative offset", "-1", "4", 2, ""},
        {"offset past the end", std::to_string(base + 9), "0", 2, ""},
        {"offset at the end, nothing to read", std::to_string(base + 8), "0", 0, ""},
        {"negative length", at, "-4", 3, ""},
        {"eleven-digit length", at, "99999999999", 3, ""},
        {"length past the end", at, "9", 3, ""},
        {"length above the cap", "0", std::to_string(kMaxStoredFileLength + 1ull), 3, ""},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteArchive(archive::kTextureArchive, {PlainEntry("bad.tga", c.offset, c.length)}, "DATAMORE");
        GameState::ErrorText[0] = '\0';
        std::unique_ptr<BYTE[]> data;
        // A value no case expects. For the empty files the reader must set the length to 0 itself,
        // or the comparison below would run over 77 bytes.
        DWORD length = 77;
        const HRESULT result = ParseTextureFromDAT("bad.tga", data, length);
        if (c.outcome == 0)
        {
            ASSERT_EQ(result, S_OK);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), length), c.expected);
            continue;
        }
        EXPECT_EQ(result, E_FAIL);
        // A refused entry hands over no buffer.
        EXPECT_EQ(data, nullptr);
        const char* messages[] = {"", "Locate Texture Data Failed!", "Texture Data Offsetting Failed!",
                                  "Texture Data Retrieval Failed!"};
        EXPECT_STREQ(GameState::ErrorText, messages[c.outcome]);
    }
}

TEST_F(ArchiveTest, DirectoryOddities)
{
    const std::size_t base = archive::DirectorySize(archive::kMeshArchive);
    const std::string at = std::to_string(base);
    std::unique_ptr<BYTE[]> data;
    DWORD length = 0;

    // A name filling its whole field without a NUL matches nothing, not even its own first bytes.
    archive::Entry unterminated = PlainEntry(std::string(256, 'n'), at, "1");
    WriteArchive(archive::kMeshArchive, {unterminated}, "X");
    EXPECT_EQ(ParseMeshFromDAT(std::string(256, 'n').c_str(), data, length), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Locate Mesh Data Failed!");

    // Two entries of one name: the first wins.
    WriteArchive(archive::kMeshArchive,
                 {PlainEntry("a.x", at, "1"), PlainEntry("a.x", std::to_string(base + 1), "1")}, "12");
    ASSERT_EQ(ParseMeshFromDAT("a.x", data, length), S_OK);
    // The two entries point at different bytes, '1' and '2', so the content tells which of them
    // was used.
    EXPECT_EQ(data[0], '1');

    // A directory cut short ends the search without a match.
    WriteArchive(archive::kMeshArchive, {PlainEntry("a.x", "0", "1"), PlainEntry("b.x", "0", "1")}, "",
                 nullptr, 1);
    GameState::ErrorText[0] = '\0';
    // The file holds a single entry, so "b.x" was never written. Running into the end of the file
    // is reported like any other name that is not there.
    EXPECT_EQ(ParseMeshFromDAT("b.x", data, length), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Locate Mesh Data Failed!");
    // The entry before the cut still works. Its offset 0 and length 1 lie inside the file, so the
    // byte read is the first of the directory itself.
    ASSERT_EQ(ParseMeshFromDAT("a.x", data, length), S_OK);

    // Scrambled with another archive's key, the names come out as noise.
    WriteArchive(archive::kMeshArchive, {PlainEntry("a.x", at, "1")}, "1", archive::kTextureKey);
    GameState::ErrorText[0] = '\0';
    // The file opens as usual, and only the names fail to match, so the result is a missing name,
    // not a missing archive.
    EXPECT_EQ(ParseMeshFromDAT("a.x", data, length), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Locate Mesh Data Failed!");
}

TEST_F(ArchiveTest, UnscramblingTopBitAndLineFeedRules)
{
    const char* key = archive::kTextureKey;
    BYTE entry[archive::kEntrySize];
    // Each byte is 'A' combined by XOR with its key byte, so the same XOR in UnscrambleDATEntry
    // gives back 'A'. The first three bytes are then replaced to reach the special rules.
    for (std::size_t i = 0; i < archive::kEntrySize; ++i)
        entry[i] = static_cast<BYTE>('A' ^ key[i]);
    entry[0] = 200;                            // top bit set: cleared, key unused
    entry[1] = static_cast<BYTE>(10 ^ key[1]); // would unscramble to a line feed
    entry[2] = 138;                            // a stored line feed
    // A byte with its top bit set only loses that bit: 200 - 128 = 72, and 138 - 128 = 10, so a
    // line feed can be stored as 138. A byte whose XOR would give 10 is not decoded but comes out
    // as the stored byte plus 128. All others, such as entry[3], are plain XOR.
    UnscrambleDATEntry(entry, key);
    EXPECT_EQ(entry[0], 72);
    EXPECT_EQ(entry[1], static_cast<BYTE>((10 ^ key[1]) + 128));
    EXPECT_EQ(entry[2], 10);
    EXPECT_EQ(entry[3], 'A');
    EXPECT_EQ(entry[277], 'A');
}

TEST_F(ArchiveTest, MusicFileIsPrivateNeverFollowsALinkAndAnEmptyTrackFails)
{
    // The second entry has an empty length field, which reads as 0. It is found in the directory,
    // but there is nothing to write.
    const std::size_t base = archive::DirectorySize(archive::kMusicArchive);
    WriteArchive(archive::kMusicArchive,
                 {PlainEntry("track.mp3", std::to_string(base), "3"), PlainEntry("empty.mp3", "0", "")},
                 "MP3");
    const std::string path = AppState::InstallFolder + "00000001.tmp";

    ASSERT_EQ(CreateTempAudioFileFromDAT("track.mp3", path.c_str()), S_OK);
    EXPECT_EQ(ReadInstallFile("00000001.tmp"), "MP3");
    const auto permissions = std::filesystem::status(path).permissions();
    // Reading and writing for the owner and nothing for group or others, which is mode 0600.
    EXPECT_EQ(permissions & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The memory readers accept an empty file; the music reader treats it as a failure with a
    // message of its own.
    EXPECT_EQ(CreateTempAudioFileFromDAT("empty.mp3", path.c_str()), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Audio Data Preparation Failed!");

    // The file was written by CreateTempAudioFileFromDAT in this run, so the clean-up removes it.
    // That also frees the path for the link below.
    DeleteTempAudioFile(path);
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        std::ofstream(InstallPath("victim")) << "keep";
    }
    // The link stands where the track would be written. Creating the file must fail instead of
    // writing through it, and the victim's unchanged text shows that nothing was written.
    std::filesystem::create_symlink(InstallPath("victim"), path);
    GameState::ErrorText[0] = '\0';
    EXPECT_EQ(CreateTempAudioFileFromDAT("track.mp3", path.c_str()), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Audio Data File Initialization Failed!");
    EXPECT_EQ(ReadInstallFile("victim"), "keep");
    // This removes the link itself, not the file it points to.
    std::filesystem::remove(path);

    // A file of that name the run did not write survives the clean-up.
    {
        std::ofstream(path) << "someone else's";
    }
    // The path is the same one the run wrote earlier, but that file has already been deleted, so
    // the one there now does not count as its own. The name alone is not enough to have a file
    // removed.
    DeleteTempAudioFile(path);
    EXPECT_TRUE(std::filesystem::exists(path));
}
// The stored files of an archive as its directory gives them, read without the readers.
std::map<std::string, std::string> Unpack(const std::string& path, const archive::Archive& source)
{
    // Decodes the directory with the archive helpers and takes the whole file into memory, which
    // gives the tests a second way to the content to compare the readers with.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> files;
    for (std::size_t i = 0; i < source.entryCount; ++i)
    {
        archive::Entry entry{};
        // Needs a file that holds the full directory, as the copy is not checked against its size.
        // It is used on the tiny content, not on the damaged archives.
        std::memcpy(entry.data(), bytes.data() + i * archive::kEntrySize, archive::kEntrySize);
        archive::UnscrambleEntry(entry.data(), source.key);
        const auto name = archive::EntryName(entry.data());
        const auto offset =
            static_cast<std::size_t>(archive::ParseNumberField(entry.data() + archive::kDataOffsetOffset));
        const auto length =
            static_cast<std::size_t>(archive::ParseNumberField(entry.data() + archive::kDataLengthOffset));
        // An entry without a usable name is passed over, and of two entries with one name the
        // first is kept, as the readers do. substr throws if the offset lies past the end of the
        // file and shortens a length that runs over it.
        if (name && !files.count(std::string(*name)))
            files[std::string(*name)] = bytes.substr(offset, length);
    }
    return files;
}

// Fixture for tests that read prepared archives in place of ones written entry by entry.
class ArchiveContentTest : public ArchiveTest
{
protected:
    // Makes the archives of folder the installation's (links, so nothing is copied or written there).
    void InstallArchivesOf(const std::string& folder)
    {
        harness::LinkArchives(folder, InstallFolder());
    }
};

TEST_F(ArchiveContentTest, EveryAssetOfTheTinyContentIsFoundByteForByte)
{
    InstallArchivesOf(BRAKMOOR_TINY_CONTENT_DIR);
    // In the order of kReaders, as the loop takes a job list and a reader by the same index.
    const std::vector<content::Job> jobs[] = {
        content::TextureJobs(content::EProfile::Tiny), content::MeshJobs(content::EProfile::Tiny),
        content::SoundJobs(content::EProfile::Tiny), content::MusicJobs(content::EProfile::Tiny)};
    for (std::size_t r = 0; r < 4; ++r)
    {
        const Reader& reader = kReaders[r];
        SCOPED_TRACE(reader.name);
        const std::map<std::string, std::string> stored =
            Unpack(std::string(BRAKMOOR_TINY_CONTENT_DIR) + "/" + reader.source.fileName, reader.source);
        // There are as many jobs as directory entries, so reading all jobs covers the whole
        // directory if their names are distinct.
        ASSERT_EQ(jobs[r].size(), reader.source.entryCount);
        for (const content::Job& job : jobs[r])
        {
            SCOPED_TRACE(job.name);
            std::unique_ptr<BYTE[]> data;
            DWORD length = 0;
            ASSERT_EQ(reader.read(job.name.c_str(), data, length), S_OK);
            ASSERT_GT(length, 0u);
            // at() throws when the directory lacks the name, which fails the test instead of
            // comparing with an empty text.
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), length), stored.at(job.name));
        }
    }
    // Checked once after all reads: an error text set by one of them would still be there.
    EXPECT_STREQ(GameState::ErrorText, "");
}

TEST_F(ArchiveContentTest, HostileArchivesAreReadSafely)
{
    enum Outcome
    {
        Target,   // the 16 bytes of the target
        Empty,    // an empty file: the memory readers hand it over, the music reader cannot write it
        NoMatch,  // the no-match message
        Offset,   // the offsetting message
        Retrieval // the retrieval message
    };
    // Keyed by the folder that holds the case. The result is the same for all four readers, except
    // that Empty is a failure for music.
    const std::map<std::string, Outcome> expected = {
        {"valid", Target},
        {"unterminated-name", Target},
        {"eleven-digits", Target},
        {"huge-length", Retrieval},
        {"negative-length", Retrieval},
        {"negative-offset", Offset},
        {"offset-past-end", Offset},
        {"length-past-end", Retrieval},
        {"empty-length", Empty},
        {"truncated-directory", NoMatch},
        {"duplicate-names", Target},
        {"wrong-key", NoMatch},
    };
    for (const content::HostileCase& hostile : content::kHostileCases)
    {
        SCOPED_TRACE(hostile.folder);
        // A folder with no expected outcome stops the test here with its fault printed, before
        // at() below could throw.
        ASSERT_TRUE(expected.count(hostile.folder)) << hostile.fault;
        InstallArchivesOf(std::string(BRAKMOOR_HOSTILE_CONTENT_DIR) + "/" + hostile.folder);
        for (const Reader& reader : kReaders)
        {
            SCOPED_TRACE(reader.name);
            GameState::ErrorText[0] = '\0';
            std::unique_ptr<BYTE[]> data;
            DWORD length = 0;
            const HRESULT result = reader.read(content::kHostileTargetName, data, length);
            // Only the music reader goes through ReadTrack, so comparing the function pointer is
            // enough to tell it apart.
            const bool music = reader.read == ReadTrack;
            switch (expected.at(hostile.folder))
            {
            case Target:
                ASSERT_EQ(result, S_OK);
                EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), length),
                          content::kHostileTargetData);
                break;
            case Empty:
                EXPECT_EQ(result, music ? E_FAIL : S_OK);
                EXPECT_STREQ(GameState::ErrorText, music ? "Audio Data Preparation Failed!" : "");
                // For music the read fails before ReadTrack sets the length, so this is still the
                // 0 it started with; the other readers set it themselves.
                EXPECT_EQ(length, 0u);
                break;
            case NoMatch:
                EXPECT_EQ(result, E_FAIL);
                EXPECT_STREQ(GameState::ErrorText, reader.noMatch);
                break;
            case Offset:
                EXPECT_EQ(result, E_FAIL);
                EXPECT_STREQ(GameState::ErrorText, reader.seekFailure);
                break;
            case Retrieval:
                EXPECT_EQ(result, E_FAIL);
                EXPECT_STREQ(GameState::ErrorText, reader.readFailure);
                break;
            }
        }
    }
}
} // namespace
