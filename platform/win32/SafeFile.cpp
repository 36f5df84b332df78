#include "platform/win32/SafeFile.h"
#include "platform/win32/win32.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
int Fail(int fd, int error)
{
    // close can overwrite errno, so the error arrives by value and is stored afterwards.
    close(fd);
    errno = error;
    return -1;
}
} // namespace

int win32::OpenSafeFile(const std::string& path, FileMode mode)
{
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK; // a FIFO must not block the open
    if (mode == FileMode::Append)
        flags |= O_APPEND;
    const mode_t permissions = mode == FileMode::Private ? 0600 : 0644;
    const int fd = open(path.c_str(), flags, permissions);
    if (fd < 0)
        return -1;
    struct stat status
    {
    };
    if (fstat(fd, &status) != 0)
        return Fail(fd, errno);
    if (!S_ISREG(status.st_mode))
        return Fail(fd, EINVAL);
    // A second name (a hard link) leads elsewhere just like a symbolic link does.
    if (status.st_nlink != 1)
        return Fail(fd, EPERM);
    if (mode == FileMode::Private)
    {
        if (status.st_uid != geteuid())
            return Fail(fd, EPERM);
        if ((status.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)
            return Fail(fd, errno);
    }
    // Emptied only now that it is known to be a regular file.
    if (mode != FileMode::Append && ftruncate(fd, 0) != 0)
        return Fail(fd, errno);
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return Fail(fd, errno);
    return fd;
}

std::FILE* win32::OpenSafeStream(const std::string& path, FileMode mode)
{
    const int fd = OpenSafeFile(path, mode);
    if (fd < 0)
        return nullptr;
    // fdopen's "w" does not truncate; OpenSafeFile has already emptied the file.
    std::FILE* stream = fdopen(fd, mode == FileMode::Append ? "a+b" : "w+b");
    if (!stream)
        Fail(fd, errno);
    return stream;
}

bool win32::WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool win32::CommitStream(std::FILE* stream)
{
    // fflush must come first, since fsync does not see bytes still in the C library's buffer.
    return stream && std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
}

BOOL DeleteFileA(LPCSTR fileName)
{
    // unlink removes a link itself, never what it points at.
    return fileName && unlink(fileName) == 0 ? TRUE : FALSE;
}
