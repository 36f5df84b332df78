/*
 * Runs the trace and error functions against a throwaway install folder and compares what reaches
 * three places: the debugger lines, the debug.log file and the stored error text. The calls share
 * the depth, switch and level in AppState, so one message decides how the next is indented or
 * whether it is logged. Tests that look at the log open it first, send their messages and then
 * read it back through a helper that closes it. The last test covers the separate dated error log
 * in the same folder.
 */
#include "ShellFixture.h"

#include "shell/core/AppState.h"
#include "shell/core/ErrorLog.h"
#include "shell/core/GameState.h"
#include "shell/core/Trace.h"
#include "shell/core/TraceLog.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

namespace
{
class TraceTest : public ShellFixture
{
protected:
    // Tracing on at the given level with the trace log open.
    void StartTracing(int level)
    {
        // Switch and level are set by hand because no command line is parsed here. The assertion
        // on the open leaves only this helper when it fails, and the test itself carries on.
        AppState::TraceOn = 1;
        AppState::TraceLevel = level;
        ASSERT_TRUE(OpenTraceLog());
    }

    // Closes the log before reading it, so call it after the last message whose line is expected
    // in the file.
    std::string TraceLog()
    {
        CloseTraceLog();
        return ReadInstallFile("debug.log");
    }
};

TEST_F(TraceTest, OffTracesNothingButErrorsStillReachTheDebuggerAndAreStored)
{
    // Starts at 2 so that a change in either direction would show. From 0 a wrong decrease would
    // go unseen, because the depth stops there.
    AppState::TraceDepth = 2;
    TraceMessage("Entering GameInit!", "GameInit", 1);
    TraceMessage("Leaving GameInit!", "GameInit", 0);
    EXPECT_TRUE(DebuggerLines().empty());
    EXPECT_EQ(AppState::TraceDepth, 2);

    ReportError("Load Dynamic Elements Failed!", "GameInit");
    EXPECT_THAT(DebuggerLines(), ElementsAre("*ERROR* - GameInit: Load Dynamic Elements Failed!\n"));
    EXPECT_STREQ(GameState::ErrorText, "Load Dynamic Elements Failed!");
    // The error takes one level off, 2 to 1, even with tracing off.
    EXPECT_EQ(AppState::TraceDepth, 1);
}

// The last argument is 1 on entering and 0 on leaving. Entering writes its line and then deepens;
// leaving steps back first and then writes. Each pair therefore lines up: depths 0, 1 and 2 give
// 0, 3 and 6 blanks.
TEST_F(TraceTest, NestedCallsIndentThreeBlanksPerLevelAndTheDebuggerGetsTaggedLines)
{
    StartTracing(12);
    TraceMessage("Entering GameLogic!", "GameLogic", 1);
    TraceMessage("Entering RenderGameFrame!", "RenderGameFrame", 1);
    TraceMessage("Entering CFastFont::Print!", "CFastFont::Print", 1);
    TraceMessage("Leaving CFastFont::Print!", "CFastFont::Print", 0);
    TraceMessage("Leaving RenderGameFrame!", "RenderGameFrame", 0);
    TraceMessage("Leaving GameLogic!", "GameLogic", 0);
    EXPECT_EQ(AppState::TraceDepth, 0);
    EXPECT_EQ(TraceLog(), "Entering GameLogic!\n"
                          "   Entering RenderGameFrame!\n"
                          "      Entering CFastFont::Print!\n"
                          "      Leaving CFastFont::Print!\n"
                          "   Leaving RenderGameFrame!\n"
                          "Leaving GameLogic!\n");
    ASSERT_EQ(DebuggerLines().size(), 6u);
    EXPECT_EQ(DebuggerLines()[0], "*MESSAGE* - GameLogic: Entering GameLogic!\n");
    // Index 3 is the first leaving line. It sits six blanks deep in the log but has no indentation
    // in the debugger.
    EXPECT_EQ(DebuggerLines()[3], "*MESSAGE* - CFastFont::Print: Leaving CFastFont::Print!\n");
}

TEST_F(TraceTest, LevelLimitsTheLogButNotTheDebugger)
{
    StartTracing(3); // the switch digit 0
    // Five entries without a leave, written at depths 0 to 4. Level 3 lets depths 0, 1 and 2 into
    // the log and drops 3 and 4.
    for (int depth = 0; depth < 5; ++depth)
        TraceMessage("Entering X!", "X", 1);
    EXPECT_EQ(TraceLog(), "Entering X!\n   Entering X!\n      Entering X!\n");
    EXPECT_EQ(DebuggerLines().size(), 5u);
}

TEST_F(TraceTest, LeavingAndErrorsAtDepthZeroStayAtZero)
{
    StartTracing(12);
    TraceMessage("Leaving GameLogic!", "GameLogic", 0);
    EXPECT_EQ(AppState::TraceDepth, 0);
    ReportError("Run Screen Failed!", "RunGameFrame");
    EXPECT_EQ(AppState::TraceDepth, 0);
    // An error adds a second newline in the log, which leaves a blank line after it.
    EXPECT_EQ(TraceLog(), "Leaving GameLogic!\n*ERROR* - RunGameFrame: Run Screen Failed!\n\n");
}

// A function that fails reports an error instead of its leaving message, so the error has to lower
// the depth. Two entries raise it to 2 and the two errors bring it back to 0.
TEST_F(TraceTest, ErrorStandsInForTheMissingLeavingTraceAndIsNotIndented)
{
    StartTracing(12);
    TraceMessage("Entering GameInit!", "GameInit", 1);
    TraceMessage("Entering InitDirect3DDevice!", "InitDirect3DDevice", 1);
    ReportError("Create Device Failed!", "InitDirect3DDevice");
    ReportError("Device Initialization Failed!", "GameInit");
    EXPECT_EQ(AppState::TraceDepth, 0);
    EXPECT_EQ(TraceLog(), "Entering GameInit!\n"
                          "   Entering InitDirect3DDevice!\n"
                          "*ERROR* - InitDirect3DDevice: Create Device Failed!\n\n"
                          "*ERROR* - GameInit: Device Initialization Failed!\n\n");
}

TEST_F(TraceTest, OnlyTheFirstErrorIsStoredAndAnEmptyOneDoesNotCount)
{
    // Storing an empty text leaves the buffer empty, so the next error still finds it free and
    // becomes the stored one.
    ReportError("", "A");
    EXPECT_STREQ(GameState::ErrorText, "");
    ReportError("First Failed!", "B");
    ReportError("Second Failed!", "C");
    EXPECT_STREQ(GameState::ErrorText, "First Failed!");
    EXPECT_EQ(DebuggerLines().size(), 3u);
    EXPECT_EQ(DebuggerLines()[2], "*ERROR* - C: Second Failed!\n");
}

TEST_F(TraceTest, LongTextIsCutToTheLineAndErrorBuffers)
{
    StartTracing(12);
    const std::string longText(600, 'x');
    AppState::TraceDepth = 200; // deeper than a line is wide
    // Has to exceed the depth of 200, or the line would be left out of the log instead of being
    // cut.
    AppState::TraceLevel = 1000;
    TraceMessage(longText.c_str(), "Deep", 1);
    ReportError(longText.c_str(), "Deep");
    for (const std::string& line : DebuggerLines())
    {
        // The newline survives the cut and is counted: 254 characters and the line end.
        EXPECT_EQ(line.size(), 255u);
        EXPECT_EQ(line.back(), '\n');
    }
    // The stored text carries no prefix and no newline, so all 255 characters come from the
    // message.
    EXPECT_EQ(std::string(GameState::ErrorText), longText.substr(0, 255));
    const std::string log = TraceLog();
    const std::string firstLine = log.substr(0, log.find('\n'));
    EXPECT_EQ(firstLine.size(), 254u);
    // 200 levels ask for 600 blanks, of which 252 are kept. That leaves room for two characters of
    // text before the newline.
    EXPECT_EQ(firstLine.find_first_not_of(' '), 252u); // the indentation is cut too
}

// Percent signs in the message and in the function name must come out unchanged. Used as a format,
// they would read arguments that were not passed.
TEST_F(TraceTest, TextIsNeverUsedAsAFormat)
{
    StartTracing(12);
    TraceMessage("100%s %n done", "Odd%d", 1);
    ReportError("50%% %s", "Odd%d");
    EXPECT_EQ(DebuggerLines()[0], "*MESSAGE* - Odd%d: 100%s %n done\n");
    EXPECT_STREQ(GameState::ErrorText, "50%% %s");
    EXPECT_EQ(TraceLog(), "100%s %n done\n*ERROR* - Odd%d: 50%% %s\n\n");
}

TEST_F(TraceTest, TraceLogIsTruncatedOnOpenAndNeverFollowsALink)
{
    {
        std::ofstream(InstallPath("debug.log")) << "old frame\n";
    }
    StartTracing(12);
    TraceMessage("Entering GameLogic!", "GameLogic", 1);
    EXPECT_EQ(TraceLog(), "Entering GameLogic!\n");
    CloseTraceLog(); // a second close is harmless
    EXPECT_EQ(AppState::TraceFile, nullptr);

    // The old log has to go first, because creating a link fails when the name is taken.
    std::filesystem::remove(InstallPath("debug.log"));
    {
        std::ofstream(InstallPath("victim")) << "keep";
    }
    std::filesystem::create_symlink(InstallPath("victim"), InstallPath("debug.log"));
    EXPECT_FALSE(OpenTraceLog());
    EXPECT_EQ(ReadInstallFile("victim"), "keep");
}

TEST_F(TraceTest, ErrorLogAppendsDatedEntriesAndSkipsWhatItCannotOpen)
{
    CErrorLog log;
    EXPECT_EQ(log.Path(), AppState::InstallFolder + "error.log");
    // The log puts date, time and a blank before the text and a newline after it. The caller's own
    // newline therefore produces the empty line expected below.
    log.LogMessage(" - %s\n", "first");
    // The second %s is part of an argument, so it stays as written.
    log.LogMessage("%s", "second %s");
    EXPECT_THAT(log.Date(), MatchesRegex("[01][0-9]/[0-3][0-9]/[0-9][0-9]"));
    EXPECT_THAT(log.Time(), MatchesRegex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"));
    EXPECT_THAT(ReadInstallFile("error.log"),
                MatchesRegex("../../.. ..:..:..  - first\n\n../../.. ..:..:.. second %s\n"));

    std::filesystem::remove(InstallPath("error.log"));
    // The target does not exist, so a log that followed the link would create it.
    std::filesystem::create_symlink(InstallPath("victim"), InstallPath("error.log"));
    CErrorLog().LogMessage("lost");
    EXPECT_FALSE(std::filesystem::exists(InstallPath("victim")));

    AppState::InstallFolder = InstallFolder() + "missing/";
    CErrorLog().LogMessage("lost");
    EXPECT_FALSE(std::filesystem::exists(InstallFolder() + "missing"));

    AppState::InstallFolder.clear(); // no installation yet: not the working folder either
    // The working folder may already hold such a file, so the check is that nothing changed, not
    // that it is absent.
    const bool before = std::filesystem::exists("error.log");
    CErrorLog().LogMessage("lost");
    EXPECT_EQ(std::filesystem::exists("error.log"), before);
}
} // namespace
