/*
 * Opens the file first and tests the open descriptor rather than the path, so the checks hold for
 * the very file that is then written through the returned stream.
 */
#include "shell/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* OpenFileForWriting(const std::string& path, WriteMode mode)
{
    // Truncation waits until the file is known to be a plain one of ours.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    if (mode == WriteMode::Append)
        flags |= O_APPEND;
    const mode_t permissions = mode == WriteMode::Private ? 0600 : 0644;
    const int fd = ::open(path.c_str(), flags, permissions);
    if (fd < 0)
        return nullptr;
    struct stat info
    {
    };
    // Emptying comes last in the chain, so a file that fails the type or link test keeps its
    // contents.
    const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                       (mode != WriteMode::Private || info.st_nlink == 1) &&
                       (mode == WriteMode::Append || ::ftruncate(fd, 0) == 0);
    std::FILE* file = plain ? ::fdopen(fd, mode == WriteMode::Append ? "ab" : "wb") : nullptr;
    // Only a successful fdopen takes over the descriptor.
    if (!file)
        ::close(fd);
    return file;
}
