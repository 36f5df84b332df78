/*
 * Checks that EnumWindows shows the windows a second start of the game has to find: this process's
 * own, ones injected by the test, and those of another running process. VisitWindows gathers title
 * and style through a callback, and CountRunningCopies filters that list. RunningCopy forks a
 * child that holds a window open and uses two pipes to agree with it on when to look and when to
 * end. Several tests also check that the runtime folder is empty once a window is gone, or was
 * never written to.
 */
#include "platform/win32/testing.h"
#include "platform/win32/win32.h"
#include "tests/harness/Harness.h"
#include "tests/win32/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct CVisited
{
    std::string title;
    DWORD style;
};

// The LPARAM carries the address of the caller's vector. Returning TRUE keeps the enumeration
// going, so no window is left out.
BOOL CollectWindow(HWND window, LPARAM param)
{
    // Longer titles are cut to 31 characters. The title searched for has 13, so the exact
    // comparison in CountRunningCopies is not affected.
    char title[32];
    GetWindowTextA(window, title, sizeof(title));
    reinterpret_cast<std::vector<CVisited>*>(param)->push_back(
        {title, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE))});
    return TRUE;
}

std::vector<CVisited> VisitWindows()
{
    std::vector<CVisited> visited;
    // EnumWindows calls back before it returns, so handing out the address of a local vector is
    // fine. It answers TRUE because CollectWindow never stops it.
    EXPECT_TRUE(EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&visited)));
    return visited;
}

// The game's test: a popup window titled like the game.
int CountRunningCopies()
{
    // The && yields a bool, so each window adds 0 or 1 whatever the numeric value of WS_POPUP.
    int copies = 0;
    for (const CVisited& window : VisitWindows())
        copies += (window.style & WS_POPUP) && window.title == "Brakmoor Dazu";
    return copies;
}

using InstanceTest = harness::CHarnessTest;

TEST_F(InstanceTest, EnumWindowsSeesOwnAndInjectedWindows)
{
    win32test::AddForeignWindow("Brakmoor Dazu", WS_VISIBLE); // same title, no WS_POPUP
    win32test::AddForeignWindow("An Editor With A Long Title Of Many Words", WS_POPUP);
    // Each injected window meets one half of the condition, the first the title and the second the
    // style, so neither counts.
    EXPECT_EQ(CountRunningCopies(), 0);

    win32tests::MakeWindow("Brakmoor Dazu", WS_POPUP | WS_VISIBLE);
    const std::vector<CVisited> visited = VisitWindows();
    ASSERT_EQ(visited.size(), 3u);
    // The own window comes first although it was made last, followed by the injected ones in the
    // order they were added.
    EXPECT_EQ(visited[0].title, "Brakmoor Dazu");
    EXPECT_EQ(visited[0].style, WS_POPUP);
    EXPECT_EQ(visited[1].style, WS_VISIBLE);
    EXPECT_EQ(visited[2].title, std::string("An Editor With A Long Title Of Many Words").substr(0, 31))
        << "a 32-character buffer takes 31 characters and the zero";
    EXPECT_EQ(CountRunningCopies(), 1);
}

TEST_F(InstanceTest, EnumWindowsStopsWhenTheCallbackSaysSo)
{
    win32test::AddForeignWindow("one", WS_POPUP);
    win32test::AddForeignWindow("two", WS_POPUP);
    int visits = 0;
    // A lambda without captures converts to the callback pointer EnumWindows takes, so the counter
    // has to travel through the LPARAM.
    const auto stopAtFirst = [](HWND, LPARAM param) -> BOOL
    {
        ++*reinterpret_cast<int*>(param);
        return FALSE;
    };
    EXPECT_FALSE(EnumWindows(stopAtFirst, reinterpret_cast<LPARAM>(&visits)));
    EXPECT_EQ(visits, 1);
    // The buffer starts as "x" so that the empty string afterwards proves the call wrote a
    // terminating zero even for a handle that names no window.
    char title[8] = "x";
    EXPECT_EQ(GetWindowTextA(reinterpret_cast<HWND>(0x7), title, sizeof(title)), 0);
    EXPECT_STREQ(title, "");
}

// A second process runs a copy with its popup window; this process, like a second start of the game,
// must see it while it runs and not after it ended, however it ended.
class RunningCopy
{
public:
    // Returns once the child has reported on its window, so a count made right after construction
    // does not race with the child's start.
    RunningCopy()
    {
        // The ready pipe carries one byte from child to parent. Nothing is ever written to the
        // stop pipe: closing the parent's end is the signal.
        int ready[2], stop[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(stop), 0);
        m_child = fork();
        if (m_child == 0)
        {
            // The child has to drop its own copy of the stop pipe's write end. While that stayed
            // open, its read below would not see the end of the pipe and the child would not exit.
            close(ready[0]);
            close(stop[1]);
            const bool made = win32tests::MakeWindow("Brakmoor Dazu", WS_POPUP | WS_VISIBLE) != nullptr;
            char byte = made ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            (void)!read(stop[0], &byte, 1);
            // _exit skips the destructors and exit handlers inherited from the test process, and
            // leaves the window undestroyed, as a process that simply ends would.
            _exit(0);
        }
        // With the parent's write end closed, a child that dies early makes the read below return
        // 0 instead of blocking for ever.
        close(ready[1]);
        close(stop[0]);
        m_stop = stop[1];
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'y');
        close(ready[0]);
    }
    ~RunningCopy() { End(SIGKILL); }

    // Ends the copy: 0 lets it exit on its own (its window is left to process exit), else a signal.
    void End(int signal)
    {
        // A second call does nothing, so the destructor may follow an explicit End. The test also
        // covers a failed fork: kill with -1 would signal every process this user may signal.
        if (m_child <= 0)
            return;
        if (signal)
            kill(m_child, signal);
        // The pipe must be closed before the wait, since with signal 0 that is what lets the child
        // exit. The wait then makes sure the process is gone before the caller counts again.
        close(m_stop);
        waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    int m_stop = -1;
};

TEST_F(InstanceTest, RunningCopySeenFromAnotherProcess)
{
    const struct
    {
        const char* how;
        int signal;
    } endings[] = {{"exits", 0}, {"is killed", SIGKILL}};
    for (const auto& ending : endings)
    {
        SCOPED_TRACE(ending.how);
        RunningCopy copy;
        EXPECT_EQ(CountRunningCopies(), 1);
        copy.End(ending.signal);
        EXPECT_EQ(CountRunningCopies(), 0);
        // Nothing is left behind in the runtime folder.
        EXPECT_TRUE(std::filesystem::is_empty(Folder() / "run"));
    }
}

TEST_F(InstanceTest, OwnWindowIsNotAnotherCopy)
{
    HWND window = win32tests::MakeWindow();
    const std::vector<CVisited> visited = VisitWindows();
    EXPECT_EQ(visited.size(), 1u) << "the own announcement is not seen a second time";
    // Destroying the window must also withdraw its announcement, without waiting for the process
    // to end.
    DestroyWindow(window);
    EXPECT_TRUE(std::filesystem::is_empty(Folder() / "run"));
}

TEST_F(InstanceTest, UnsafeRuntimeFolderIsNotUsed)
{
    const std::string open = Folder() / "open";
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    // Set before the child is forked, so that both processes work with the same folder.
    win32test::UseRuntimeDirectory(open);
    win32test::CaptureDebugOutput(true);
    RunningCopy copy;
    // The copy is running, yet it is not found: a folder open to all users is neither written to
    // nor read for announcements. The second look is there to show that the message is not
    // repeated.
    EXPECT_EQ(CountRunningCopies(), 0);
    EXPECT_EQ(CountRunningCopies(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(open));
    const std::string skipped =
        "Single-copy check skipped: the runtime folder " + open + " is not a folder private to this user.\n";
    EXPECT_EQ(std::count(win32test::DebugOutput().begin(), win32test::DebugOutput().end(), skipped), 1)
        << "said once, however often the folder is looked at";

    // A folder that cannot be made (its parent is a file) is said the same way.
    const std::string unmakeable = Folder() / "file/run";
    {
        std::ofstream(Folder() / "file") << "x";
    }
    // Changing the folder brings a new message, although one about the earlier folder was already
    // given.
    win32test::UseRuntimeDirectory(unmakeable);
    EXPECT_EQ(CountRunningCopies(), 0);
    EXPECT_EQ(win32test::DebugOutput().back(),
              "Single-copy check skipped: the runtime folder " + unmakeable + " cannot be created.\n");
    win32test::CaptureDebugOutput(false);
}
} // namespace
