/*
 * Tests the functions that open, write and delete files on disk, using real files in a temporary
 * folder per test. The first test runs each file mode against a new and an existing file, the
 * second offers names that must be refused, and the third covers large writes, failing descriptors
 * and deletion. Results are checked by reading contents and permission bits back from disk, not
 * from return values alone.
 */
#include "platform/win32/SafeFile.h"
#include "platform/win32/win32.h"
#include "tests/harness/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using win32::FileMode;

// Gives an empty string for a file that can't be opened too, so an empty result does not prove
// that the file exists.
std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

mode_t PermissionsOf(const std::string& path)
{
    // The empty braces zero the structure, so a failed stat yields 0 and not leftover memory.
    struct stat status
    {
    };
    stat(path.c_str(), &status);
    // Drops the file type and keeps the permission, set-id and sticky bits.
    return status.st_mode & 07777;
}

TEST(SafeFile, ModesCreateEmptyOrAppend)
{
    harness::CTempFolder folder;
    const struct
    {
        FileMode mode;
        mode_t permissions;
        // Contents after "new" is written to a file holding "old": appending gives "oldnew", the
        // other modes empty the file first.
        const char* after;
    } cases[] = {
        {FileMode::Truncate, 0644, "new"},
        {FileMode::Append, 0644, "oldnew"},
        {FileMode::Private, 0600, "new"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const std::string created = folder / "created";
        const std::string existing = folder / "existing";
        // The modes share one folder, so the file made in the round before has to go for this
        // round to create it again.
        std::remove(created.c_str());
        Write(existing, "old");
        // chmod is not subject to the umask, so the file surely starts open to everyone and the
        // private mode has to narrow it to 0600.
        chmod(existing.c_str(), 0666);

        const int fd = win32::OpenSafeFile(created, c.mode);
        ASSERT_GE(fd, 0);
        // The descriptor must not pass to programs the process starts.
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        close(fd);
        EXPECT_EQ(PermissionsOf(created), c.permissions & ~static_cast<mode_t>(umask(umask(0))));

        std::FILE* stream = win32::OpenSafeStream(existing, c.mode);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(std::fwrite("new", 1, 3, stream), 3u);
        EXPECT_TRUE(win32::CommitStream(stream));
        std::fclose(stream);
        EXPECT_EQ(Contents(existing), c.after);
        if (c.mode == FileMode::Private)
        {
            EXPECT_EQ(PermissionsOf(existing), 0600u) << "an existing temp file is made private";
        }
    }
}

TEST(SafeFile, RefusesLinksAndOtherFiles)
{
    harness::CTempFolder folder;
    const std::string target = folder / "target";
    Write(target, "keep");
    const std::string link = folder / "link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string hardLink = folder / "second-name";
    ASSERT_EQ(::link(target.c_str(), hardLink.c_str()), 0);
    const std::string fifo = folder / "fifo";
    // Nobody reads from this FIFO, so an ordinary blocking open for writing would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (FileMode mode : {FileMode::Truncate, FileMode::Append, FileMode::Private})
    {
        // Cleared so that the code checked next comes from this call and not from an earlier one.
        errno = 0;
        EXPECT_EQ(win32::OpenSafeFile(link, mode), -1) << "symbolic link";
        EXPECT_EQ(errno, ELOOP);
        EXPECT_EQ(win32::OpenSafeFile(fifo, mode), -1) << "a FIFO neither blocks nor opens";
        EXPECT_EQ(win32::OpenSafeFile(folder.Path(), mode), -1) << "a folder";
        errno = 0;
        // A hard link is an ordinary file to open, so only its link count tells it apart. Writing
        // through it would change "target" too.
        EXPECT_EQ(win32::OpenSafeFile(hardLink, mode), -1) << "a file with a second name";
        EXPECT_EQ(errno, EPERM);
    }
    EXPECT_EQ(win32::OpenSafeStream(link, FileMode::Truncate), nullptr);
    EXPECT_EQ(Contents(target), "keep") << "nothing emptied through a refused name";
}

TEST(SafeFile, WriteAllAndDelete)
{
    harness::CTempFolder folder;
    const std::string path = folder / "music.tmp";
    const int fd = win32::OpenSafeFile(path, FileMode::Private);
    ASSERT_GE(fd, 0);
    // 1,048,576 bytes, all of which must arrive, since a single write call may take fewer than it
    // is given.
    const std::string big(1 << 20, 'm');
    EXPECT_TRUE(win32::WriteAll(fd, big.data(), big.size()));
    close(fd);
    EXPECT_EQ(Contents(path).size(), big.size());
    // This has to come before the next open, which could be given the same descriptor number and
    // make the write valid again.
    EXPECT_FALSE(win32::WriteAll(fd, "x", 1)) << "a closed descriptor fails";

    const int readOnly = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_FALSE(win32::WriteAll(readOnly, "x", 1));
    close(readOnly);

    const std::string link = folder / "link";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    // The name itself is removed and the link is not followed.
    EXPECT_TRUE(DeleteFileA(link.c_str()));
    EXPECT_EQ(access(path.c_str(), F_OK), 0) << "deleting a link leaves its target";
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
}
} // namespace
