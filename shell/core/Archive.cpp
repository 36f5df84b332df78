/*
 * Fetches one named file from an asset archive into memory or, for music, into a file on disk. The
 * four public readers differ in the archive and messages they hand to ReadStoredFile, which opens,
 * searches, checks and reads. CreateTempAudioFileFromDAT then writes the bytes out and records the
 * path in WrittenAudioFiles, which DeleteTempAudioFile consults before deleting.
 * AppState::InstallFolder must be set before the first read.
 */
#include "shell/core/Archive.h"

#include "platform/win32/SafeFile.h"
#include "shell/core/AppState.h"
#include "shell/core/ArchiveFormat.h"
#include "shell/core/Trace.h"

#include <cstdio>
#include <fcntl.h>
#include <new>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// What one reader reports, besides the opening failure.
struct ReaderMessages
{
    const char* readerName;
    // For a stream error within the directory; a directory that merely ends early leads to
    // noMatch.
    const char* readError;
    const char* noMatch;
    // Also reported for a stored offset outside the archive.
    const char* seekFailure;
    // Also reported for an unacceptable stored length and for a failed allocation.
    const char* readFailure;
};

constexpr ReaderMessages kTextureMessages{"ParseTextureFromDAT", "Locate Texture Failed!",
                                          "Locate Texture Data Failed!", "Texture Data Offsetting Failed!",
                                          "Texture Data Retrieval Failed!"};
constexpr ReaderMessages kMeshMessages{"ParseMeshFromDAT", "Locate Mesh Failed!", "Locate Mesh Data Failed!",
                                       "Mesh Data Offsetting Failed!", "Mesh Data Retrieval Failed!"};
constexpr ReaderMessages kSfxMessages{"ParseSfxFromDAT", "Locate Sfx Failed!", "Locate Sfx Data Failed!",
                                      "Sfx Data Offsetting Failed!", "Sfx Data Retrieval Failed!"};
constexpr ReaderMessages kAudioMessages{"CreateTempAudioFileFromDAT", "Locate Audio Track Failed!",
                                        "Locate Audio Data Failed!", "Audio Data Offsetting Failed!",
                                        "Audio Data Retrieval Failed!"};

// unique_ptr calls this only for a non-null stream, and fclose also closes the descriptor beneath
// it.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The music files this run has written, the only ones it deletes again.
std::set<std::string>& WrittenAudioFiles()
{
    static std::set<std::string> written;
    return written;
}

// Opens an archive for reading, or nothing when it is not a regular file: the open does not wait on
// a FIFO or a device, and nothing but a regular file is read.
FilePtr OpenArchive(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info
    {
    };
    // The check uses the open descriptor, not the path, so the file tested is the file read.
    // O_NONBLOCK mattered only for the open and is taken off again.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return nullptr;
    }
    // From here the stream owns the descriptor; only when fdopen fails must it be closed by hand.
    FilePtr file(::fdopen(fd, "rb"));
    if (!file)
        ::close(fd);
    return file;
}

// Finds name in the archive's directory and reads the stored file into data.
HRESULT ReadStoredFile(const archive::Archive& source, const ReaderMessages& messages, const char* name,
                       std::unique_ptr<BYTE[]>& data, DWORD& length)
{
    // No separator is added because InstallFolder already ends in one.
    FilePtr file = OpenArchive(AppState::InstallFolder + source.fileName);
    if (!file)
    {
        char message[64];
        std::snprintf(message, sizeof message, "Error opening file %s!", source.fileName);
        ReportError(message, messages.readerName);
        return E_FAIL;
    }

    const std::string_view wanted(name);
    archive::Entry entry{};
    bool found = false;
    // A match stops the loop before the next read, so entry still holds the matching entry for the
    // number fields below. Of two entries with the same name, the first wins.
    for (std::size_t i = 0; i < source.entryCount && !found; ++i)
    {
        if (std::fread(entry.data(), 1, entry.size(), file.get()) != entry.size())
        {
            if (std::ferror(file.get()))
            {
                ReportError(messages.readError, messages.readerName);
                return E_FAIL;
            }
            break; // a short directory ends the search
        }
        UnscrambleDATEntry(entry.data(), source.key);
        const std::optional<std::string_view> entryName = archive::EntryName(entry.data());
        // An entry without a NUL in its name field has no name and cannot match. The comparison is
        // case-sensitive.
        found = entryName && *entryName == wanted;
    }
    if (!found)
    {
        ReportError(messages.noMatch, messages.readerName);
        return E_FAIL;
    }

    // The numbers come from the file: both must lie inside the archive before anything is allocated.
    const std::int64_t offset = archive::ParseNumberField(entry.data() + archive::kDataOffsetOffset);
    const std::int64_t size = archive::ParseNumberField(entry.data() + archive::kDataLengthOffset);
    struct stat info
    {
    };
    // An offset equal to the archive's size passes, since an empty stored file may sit at the very
    // end.
    if (::fstat(fileno(file.get()), &info) != 0 || offset < 0 || offset > info.st_size)
    {
        ReportError(messages.seekFailure, messages.readerName);
        return E_FAIL;
    }
    // Subtracting cannot go negative after the offset check. With an archive of 1000 bytes and
    // offset 900, a size of 100 passes and 101 fails.
    if (size < 0 || size > kMaxStoredFileLength || size > info.st_size - offset)
    {
        ReportError(messages.readFailure, messages.readerName);
        return E_FAIL;
    }

    // A failed allocation gives null instead of throwing, so it is reported like other failures. A
    // size of 0 still gives a non-null buffer, and the read below then succeeds with 0 bytes.
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[static_cast<std::size_t>(size)]);
    if (!buffer)
    {
        ReportError(messages.readFailure, messages.readerName);
        return E_FAIL;
    }
    if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
    {
        ReportError(messages.seekFailure, messages.readerName);
        return E_FAIL;
    }
    if (std::fread(buffer.get(), 1, static_cast<std::size_t>(size), file.get()) !=
        static_cast<std::size_t>(size))
    {
        ReportError(messages.readFailure, messages.readerName);
        return E_FAIL;
    }
    data = std::move(buffer);
    // The cast loses nothing, as size is at most kMaxStoredFileLength.
    length = static_cast<DWORD>(size);
    return S_OK;
}
} // namespace

void UnscrambleDATEntry(BYTE* entry, const char* key)
{
    archive::UnscrambleEntry(entry, key);
}

HRESULT ParseTextureFromDAT(const char* name, std::unique_ptr<BYTE[]>& data, DWORD& length)
{
    return ReadStoredFile(archive::kTextureArchive, kTextureMessages, name, data, length);
}

HRESULT ParseMeshFromDAT(const char* name, std::unique_ptr<BYTE[]>& data, DWORD& length)
{
    return ReadStoredFile(archive::kMeshArchive, kMeshMessages, name, data, length);
}

HRESULT ParseSfxFromDAT(const char* name, std::unique_ptr<BYTE[]>& data, DWORD& length)
{
    return ReadStoredFile(archive::kEffectArchive, kSfxMessages, name, data, length);
}

// The track is read completely before the output is opened, so a missing track leaves outputPath
// untouched.
HRESULT CreateTempAudioFileFromDAT(const char* name, const char* outputPath)
{
    std::unique_ptr<BYTE[]> track;
    DWORD length = 0;
    const HRESULT result = ReadStoredFile(archive::kMusicArchive, kAudioMessages, name, track, length);
    if (FAILED(result))
        return result;

    std::FILE* output = win32::OpenSafeStream(outputPath, win32::FileMode::Private);
    if (!output)
    {
        ReportError("Audio Data File Initialization Failed!", kAudioMessages.readerName);
        return E_FAIL;
    }
    // Recorded before writing, so a file left incomplete by a failed write can still be deleted.
    WrittenAudioFiles().insert(outputPath);
    // One write of the whole track as one item: an empty track writes no item and fails.
    const bool written = length > 0 && std::fwrite(track.get(), length, 1, output) == 1;
    // Closed even after a failed write. Buffered bytes may reach the disk only here, so a full
    // disk can first show up in this result.
    const bool closed = std::fclose(output) == 0;
    if (!written || !closed)
    {
        ReportError("Audio Data Preparation Failed!", kAudioMessages.readerName);
        return E_FAIL;
    }
    return S_OK;
}

void DeleteTempAudioFile(const std::string& outputPath)
{
    // erase also forgets the path, so a second call does nothing. The path must be spelled exactly
    // as it was when written.
    if (WrittenAudioFiles().erase(outputPath) > 0)
        DeleteFileA(outputPath.c_str());
}
