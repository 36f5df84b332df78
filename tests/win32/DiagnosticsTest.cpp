// Message boxes, debugger output, the platform probe and the process entry.
#include "platform/win32/entry.h"
#include "platform/win32/testing.h"
#include "platform/win32/win32.h"
#include "tests/harness/Harness.h"
#include "tests/win32/TestWindow.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using DiagnosticsTest = harness::CHarnessTest;

// The two boxes differ on purpose: the first has no owner and a line break in its text, the second
// has a window as owner and a single line. Both calls must return IDOK without anyone pressing a
// button.
TEST_F(DiagnosticsTest, MessageBoxesAreRecordedAndWrittenToStderr)
{
    HWND window = win32tests::MakeWindow();
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "DirectX 8.1 is not installed!\nInstall it from the CD and try again.",
                          "Verify DirectX:", MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR),
              IDOK);
    EXPECT_EQ(MessageBoxA(window, "Device lost", "Initialization Failed!", MB_ICONERROR), IDOK);
    const std::string stderrText = testing::internal::GetCapturedStderr();

    // On stderr a box is caption, colon, space, text. The first caption already ends in a colon,
    // hence the double one, and the line break in its text becomes a space, while the record
    // checked below keeps the break.
    EXPECT_EQ(stderrText,
              "Verify DirectX:: DirectX 8.1 is not installed! Install it from the CD and try again.\n"
              "Initialization Failed!: Device lost\n")
        << "one line per box";
    // This has to be an ASSERT, because the lines below index both records and must not run when
    // one is absent.
    ASSERT_EQ(MessageBoxes().size(), 2u);
    const win32test::MessageBoxRecord& first = MessageBoxes()[0];
    EXPECT_EQ(first.text, "DirectX 8.1 is not installed!\nInstall it from the CD and try again.");
    EXPECT_EQ(first.caption, "Verify DirectX:");
    EXPECT_EQ(first.flags, MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR);
    EXPECT_EQ(first.owner, nullptr);
    EXPECT_EQ(MessageBoxes()[1].owner, window);
}

TEST_F(DiagnosticsTest, DebuggerOutputIsCapturedInOrderOrGoesToStderr)
{
    OutputDebugStringA("*MESSAGE* - GameInit: start\n");
    OutputDebugStringA("*ERROR* - GameInit: failed\n");
    // A null string is accepted and leaves no entry, so three calls give two lines.
    OutputDebugStringA(nullptr);
    EXPECT_EQ(DebugLines(),
              (std::vector<std::string>{"*MESSAGE* - GameInit: start\n", "*ERROR* - GameInit: failed\n"}));

    // With capturing off the same call goes to stderr unchanged, with no line end added to the
    // text's own.
    win32test::CaptureDebugOutput(false);
    testing::internal::CaptureStderr();
    OutputDebugStringA("*MESSAGE* - x: y\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*MESSAGE* - x: y\n");
}

TEST_F(DiagnosticsTest, LibraryProbeAnswersWhetherThePlatformStarts)
{
    HMODULE probe = LoadLibraryA("dpnhpast.dll");
    ASSERT_NE(probe, nullptr) << "offscreen video and dummy audio start";
    EXPECT_TRUE(FreeLibrary(probe));
    // One load is matched by one free, so the second FreeLibrary on the same handle answers FALSE.
    EXPECT_FALSE(FreeLibrary(probe));

    win32test::FailLibraryProbe(true);
    EXPECT_EQ(LoadLibraryA("dpnhpast.dll"), nullptr);
    // The forced failure is taken back before the death test, which has to see the probe refuse
    // because of the video driver alone.
    win32test::FailLibraryProbe(false);

    // A platform that does not start, as at the game's start: in a fresh process, since SDL's
    // video, once started by an earlier test, stays up to the end of this one.
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // The threadsafe style runs this test again from its start in the child, up to this statement.
    // There the child reports through its exit code, 0 for a refused probe and 1 for a loaded one,
    // and its stderr must match the pattern too.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            const bool refused = LoadLibraryA("dpnhpast.dll") == nullptr;
            // The fresh process made a test folder of its own, which _Exit would leave behind.
            std::filesystem::remove_all(Folder().Path());
            std::_Exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "LoadLibraryA\\(dpnhpast.dll\\): the platform does not start");
}

TEST(Entry, CommandLineAndExitCode)
{
    // These are writable arrays because argv holds plain char pointers, which string literals
    // don't convert to.
    char program[] = "brakmoor-dazu", d[] = "-d", five[] = "5";
    char* none[] = {program, nullptr};
    char* two[] = {program, d, five, nullptr};
    EXPECT_EQ(win32::CommandLineOf(1, none), "");
    EXPECT_EQ(win32::CommandLineOf(3, two), "-d 5");

    // Any result but 0 has to end as 1. A process status keeps just the low eight bits, so 256
    // passed on as it is would arrive as 0 and look like success.
    const struct
    {
        int result;
        int exitCode;
    } cases[] = {{0, 0}, {static_cast<int>(0x80004005u), 1}, {2, 1}, {256, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(win32::ExitCodeOf(c.result), c.exitCode) << c.result;
}
} // namespace
