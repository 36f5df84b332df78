#include "shell/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* OpenFileForWriting(const std::string& path, WriteMode mode)
{
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    flags |= mode == WriteMode::Append ? O_APPEND : O_TRUNC;
    const mode_t permissions = mode == WriteMode::Private ? 0600 : 0644;
    const int fd = ::open(path.c_str(), flags, permissions);
    if (fd < 0)
        return nullptr;
    struct stat info
    {
    };
    const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                       (mode != WriteMode::Private || info.st_nlink == 1);
    std::FILE* file = plain ? ::fdopen(fd, mode == WriteMode::Append ? "ab" : "wb") : nullptr;
    if (!file)
        ::close(fd);
    return file;
}
