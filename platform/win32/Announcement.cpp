// Single-instance announcements. Each running copy holds an exclusive flock on one file per popup
// window in the per-user runtime directory; the file holds the window's title. A file whose lock can
// be taken belongs to a copy that has ended (it crashed or was killed) and is removed.
#include "platform/win32/SafeFile.h"
#include "platform/win32/detail.h"
#include "platform/win32/testing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr char kPrefix[] = "window.";
constexpr std::size_t kTitleLimit = 255;

std::string g_directoryOverride;
unsigned g_announcementCount = 0;

// A directory only this user can use: a real directory (not a link), owned by the user, closed to
// everyone else.
bool IsPrivateDirectory(const std::string& path)
{
    struct stat status
    {
    };
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & 077) == 0;
}

// The folder for announcements, created on first use; empty when it cannot be used safely.
std::string RuntimeDirectory()
{
    std::string directory;
    if (!g_directoryOverride.empty())
        directory = g_directoryOverride;
    else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        directory = std::string(runtime) + "/brakmoor-dazu";
    else
        directory = "/tmp/brakmoor-dazu-" + std::to_string(geteuid());
    const bool made = mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
    if (made && IsPrivateDirectory(directory))
        return directory;
    // The check goes on without the folder; the debugger output says why, once per folder.
    static std::string reported;
    if (reported != directory)
    {
        reported = directory;
        const std::string line =
            "Single-copy check skipped: the runtime folder " + directory +
            (made ? " is not a folder private to this user.\n" : " cannot be created.\n");
        OutputDebugStringA(line.c_str());
    }
    return {};
}

bool IsOwnFile(const std::string& name)
{
    // window.<pid>.<number>
    const std::string pid = std::to_string(getpid());
    return name.compare(sizeof(kPrefix) - 1, pid.size(), pid) == 0 &&
           name.size() > sizeof(kPrefix) - 1 + pid.size() && name[sizeof(kPrefix) - 1 + pid.size()] == '.';
}
} // namespace

win32::detail::CAnnouncement::~CAnnouncement()
{
    unlink(m_path.c_str());
    close(m_fd);
}

std::unique_ptr<win32::detail::CAnnouncement> win32::detail::AnnounceWindow(const std::string& title)
{
    const std::string directory = RuntimeDirectory();
    if (directory.empty())
        return nullptr;
    const std::string id = std::to_string(getpid()) + "." + std::to_string(++g_announcementCount);
    const std::string draft = directory + "/.draft." + id;
    const std::string path = directory + "/" + kPrefix + id;
    // Locked before it gets its name, so no other copy ever sees it unlocked.
    const int fd = open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        !win32::WriteAll(fd, title.data(), std::min(title.size(), kTitleLimit)) ||
        rename(draft.c_str(), path.c_str()) != 0)
    {
        unlink(draft.c_str());
        close(fd);
        return nullptr;
    }
    return std::make_unique<CAnnouncement>(fd, path);
}

std::vector<std::string> win32::detail::AnnouncedWindowTitles()
{
    std::vector<std::string> titles;
    const std::string directory = RuntimeDirectory();
    if (directory.empty())
        return titles;
    DIR* listing = opendir(directory.c_str());
    if (!listing)
        return titles;
    while (const dirent* entry = readdir(listing))
    {
        const std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) != 0 || IsOwnFile(name))
            continue;
        const std::string path = directory + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat status
        {
        };
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        {
            if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            {
                // Held: a running copy.
                char title[kTitleLimit];
                const ssize_t n = pread(fd, title, sizeof(title), 0);
                titles.emplace_back(title, n > 0 ? static_cast<std::size_t>(n) : 0);
            }
            else
            {
                // Nobody holds it: remove it, unless the name already stands for another file.
                struct stat named
                {
                };
                if (lstat(path.c_str(), &named) == 0 && named.st_ino == status.st_ino &&
                    named.st_dev == status.st_dev)
                    unlink(path.c_str());
            }
        }
        close(fd);
    }
    closedir(listing);
    return titles;
}

void win32::detail::SetRuntimeDirectory(const std::string& directory)
{
    g_directoryOverride = directory;
}

void win32test::UseRuntimeDirectory(const std::string& directory)
{
    win32::detail::SetRuntimeDirectory(directory);
}

void win32::detail::ResetAnnouncements()
{
    g_directoryOverride.clear();
}
