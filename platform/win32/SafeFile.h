// Opening the files the game writes in its installation folder without being led astray: a symbolic
// link in the file's place is refused (O_NOFOLLOW), so is a file with a second name (a hard link) and
// anything but a regular file, and the music temp file must be the user's own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace win32
{
enum class FileMode
{
    Truncate, // read and write, emptied, created 0644 (the trace log)
    Append,   // read and append, created 0644 (the error report)
    Private,  // read and write, emptied, 0600, owned by the user (the temp file)
};

// A descriptor (close-on-exec) or -1 with errno set.
int OpenSafeFile(const std::string& path, FileMode mode);
// The same as a C stream, or null with errno set.
std::FILE* OpenSafeStream(const std::string& path, FileMode mode);
// Writes every byte, retrying short writes and interruptions; false on any failure.
bool WriteAll(int fd, const void* data, std::size_t size);
// Flushes the stream and commits it to the disk.
bool CommitStream(std::FILE* stream);
} // namespace win32
