/*
 * Runs WinMain from start to exit on a simulated platform and checks the exit code, message boxes,
 * debugger lines, prints and shut-downs. The start goes through the search for a running copy, the
 * install folder, the window class and window, and then the device and the screen; frames follow,
 * and after an error the error display. Each test breaks one of these stages and checks what ran
 * before it and what was cleaned up after it. Failures are armed before the run, or from an action
 * hooked to a screen call when the start-up must get past the same step first.
 */
#include "GameFixture.h"

#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "platform/win32/crt.h"
#include "platform/win32/RegistryStore.h"
#include "platform/win32/entry.h"
#include "shell/Game.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
// Compared as a whole, so a lost or an added flag fails the test.
constexpr UINT kBoxFlags = MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR;

class WinMainTest : public GameFixture
{
protected:
    // The base set-up comes first, and then the device and the install folder are taken away
    // again. What a test finds in either after a run is thus the work of WinMain itself.
    void SetUp() override
    {
        GameFixture::SetUp();
        StartOn(SCREEN_PRESENTATION);
        ShutdownD3D();                   // GameInit makes the device
        AppState::InstallFolder.clear(); // WinMain finds it
    }

    // WinMain takes a writable command line, so the text is copied into a string that lives until
    // the call returns. A test may run it more than once.
    int Run(const char* commandLine = "")
    {
        std::string text = commandLine;
        return WinMain(win32::ThisModule(), nullptr, text.data(), SW_SHOWDEFAULT);
    }
};

// Title and popup style must both match. The first case ends quietly; the other two lack the style
// or have a longer title, so they go on to the failed library probe and its box.
TEST_F(WinMainTest, RunningCopyEndsTheStartSilentlyOnlyWhenItIsThePopupWindow)
{
    struct Case
    {
        const char* title;
        DWORD style;
        bool running;
    };
    const Case cases[] = {
        {"Brakmoor Dazu", WS_POPUP | WS_VISIBLE, true},
        {"Brakmoor Dazu", WS_VISIBLE, false},
        {"Brakmoor Dazu 2", WS_POPUP, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.title << " " << c.style);
        // Without the reset, the matching window of the first case would still be found in the
        // next two. The settings below have to follow it.
        win32test::Reset();
        // The test's own announcements folder again: a game running on this machine stays out.
        win32test::UseRuntimeDirectory(Folder() / "run");
        win32test::RecordMessageBoxes(true);
        win32test::UseSdlWindows(false);
        win32test::FailLibraryProbe(true); // stops a start that gets past the test
        // Cleared by hand so that the 1 left by the first case is not taken for a result of the
        // second.
        AppState::AlreadyRunning = 0;
        ClearDebuggerLines();
        win32test::AddForeignWindow(c.title, c.style);
        // Both outcomes return the same code, so only the flag and the number of boxes tell them
        // apart.
        EXPECT_EQ(Run(), E_FAIL);
        EXPECT_EQ(AppState::AlreadyRunning, c.running ? 1 : 0);
        EXPECT_EQ(Boxes().size(), c.running ? 0u : 1u);
    }
}

// One reason for the start to be refused: what to break beforehand, and the box that must then
// appear. The first field also names the generated test.
struct RefusalCase
{
    const char* what;
    // A plain function pointer, so the lambdas given for it cannot capture anything and reach the
    // fixture through the argument.
    void (*arrange)(WinMainTest&);
    const char* text;
    const char* caption;
};

// The helpers are made public here because the lambdas in the table stand outside the class. They
// receive the base type and cast it down to this one, which holds because each test of this suite
// derives from it.
class WinMainRefusalTest : public WinMainTest, public testing::WithParamInterface<RefusalCase>
{
public:
    // The fixture's helpers, for the cases' arrangements.
    using WinMainTest::Folder;
    using WinMainTest::InstallFolder;
    using WinMainTest::RegistryFile;
    using WinMainTest::RemoveRegistryValue;
    using WinMainTest::SetRegistryValue;
};

TEST_P(WinMainRefusalTest, ShowsItsBoxAndExitsNonZero)
{
    GetParam().arrange(*this);
    EXPECT_NE(Run(), 0);
    // Stops the test here when there is no box, since the lines below index the first one.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, GetParam().text);
    EXPECT_EQ(Boxes()[0].caption, GetParam().caption);
    EXPECT_EQ(Boxes()[0].flags, kBoxFlags);
    // No window exists yet at any of these stages, so the box has no owner.
    EXPECT_EQ(Boxes()[0].owner, nullptr);
    EXPECT_TRUE(m_log.calls.empty()) << "the game itself never started";
}

// Shared by the seven cases in which no usable install folder is found, from a missing key to a
// path that is too long.
constexpr char kReinstall[] = "Please Reinstall Brakmoor Dazu!";
constexpr char kInvalid[] = "Invalid Installation:";

INSTANTIATE_TEST_SUITE_P(
    Start, WinMainRefusalTest,
    testing::Values(RefusalCase{"NoPlatform", [](WinMainTest&) { win32test::FailLibraryProbe(true); },
                                "DirectX 8.1 is not installed!\nInstall it from the CD and try again.",
                                "Verify DirectX:"},
                    RefusalCase{"NoKey",
                                [](WinMainTest& t) {
                                    // Points the registry at another file in the test's folder, so
                                    // the lookup fails at the key and does not get as far as the
                                    // value.
                                    win32test::UseRegistryFile(static_cast<WinMainRefusalTest&>(t).Folder() /
                                                               "no-registry");
                                },
                                kReinstall, kInvalid},
                    RefusalCase{"NoValue",
                                [](WinMainTest& t)
                                { static_cast<WinMainRefusalTest&>(t).RemoveRegistryValue("Location"); },
                                kReinstall, kInvalid},
                    RefusalCase{"ValueOfSizeZero",
                                [](WinMainTest& t) {
                                    // The missing text stands for a value of size zero, kept apart
                                    // from the empty string in the next case. Both are refused
                                    // alike.
                                    static_cast<WinMainRefusalTest&>(t).SetRegistryValue("Location",
                                                                                         std::nullopt);
                                },
                                kReinstall, kInvalid},
                    RefusalCase{"EmptyValue",
                                [](WinMainTest& t)
                                { static_cast<WinMainRefusalTest&>(t).SetRegistryValue("Location", ""); },
                                kReinstall, kInvalid},
                    RefusalCase{"NoSuchFolder",
                                [](WinMainTest& t)
                                {
                                    auto& f = static_cast<WinMainRefusalTest&>(t);
                                    f.SetRegistryValue("Location", f.InstallFolder() + "gone");
                                },
                                kReinstall, kInvalid},
                    RefusalCase{"AFileNotAFolder",
                                [](WinMainTest& t)
                                {
                                    auto& f = static_cast<WinMainRefusalTest&>(t);
                                    // This path exists but is a file, so a test for mere existence
                                    // would let it through.
                                    f.SetRegistryValue("Location", f.RegistryFile());
                                },
                                kReinstall, kInvalid},
                    RefusalCase{"TooLong",
                                [](WinMainTest& t)
                                {
                                    // An existing folder, one character past the limit.
                                    auto& f = static_cast<WinMainRefusalTest&>(t);
                                    f.SetRegistryValue("Location", f.Folder().MakeFolderOfLength(
                                                                       win32::GameLocationMaxLength + 1));
                                },
                                kReinstall, kInvalid},
                    RefusalCase{"WindowClass", [](WinMainTest&) { win32test::FailClassRegistration(true); },
                                "Window Class Registration Failed!", "WinMain"},
                    RefusalCase{"Window", [](WinMainTest&) { win32test::FailWindowCreation(true); },
                                "Window Creation Failed!", "WinMain"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.what); });

// WinMain appends the separator without looking at the end of the value. A value that already ends
// in one gets a second, and the length limit applies to the value before anything is appended.
TEST_F(WinMainTest, FolderGetsTheSeparatorAppendedEvenWhenItHasOne)
{
    // Registration comes after the folder has been stored, so each of the three runs ends early
    // and still leaves the folder to check.
    win32test::FailClassRegistration(true);
    Run();
    EXPECT_EQ(AppState::InstallFolder, InstallFolder());
    SetRegistryValue("Location", InstallFolder());
    Run();
    EXPECT_EQ(AppState::InstallFolder, InstallFolder() + "/");
    // The result is one character longer than the limit and is still accepted. One more character
    // in the value itself is refused, as the TooLong case shows.
    const std::string longest = Folder().MakeFolderOfLength(win32::GameLocationMaxLength);
    SetRegistryValue("Location", longest);
    Run();
    EXPECT_EQ(AppState::InstallFolder, longest + "/") << "a folder of the longest length is accepted";
}

// A command line and the trace level it must lead to. Zero is free to mean off because the lowest
// level a digit can give is 3.
struct TraceSwitchCase
{
    const char* name;
    const char* commandLine;
    int level; // 0: tracing off
};

class WinMainTraceSwitchTest : public WinMainTest, public testing::WithParamInterface<TraceSwitchCase>
{
};

// The whole command line has to match, so a second digit, a capital letter or a leading blank
// leaves tracing off instead of being partly accepted.
TEST_P(WinMainTraceSwitchTest, IsExactlyDashLowerDAndADigit)
{
    d3dtest::FailCall("CreateDevice", D3DERR_NOTAVAILABLE); // stop after the switch
    EXPECT_TRUE(FAILED(Run(GetParam().commandLine)));
    EXPECT_EQ(AppState::TraceOn, GetParam().level ? 1 : 0);
    if (GetParam().level)
    {
        EXPECT_EQ(AppState::TraceLevel, GetParam().level);
        // Searching backwards from position 0 can match only at the very start, so this checks
        // what the log begins with.
        EXPECT_EQ(ReadInstallFile("debug.log").rfind("Entering GameInit!\n", 0), 0u);
    }
}

// The level is the digit plus 3: -d0 gives 3, -d5 gives 8 and -d9 gives 12.
INSTANTIATE_TEST_SUITE_P(
    Start, WinMainTraceSwitchTest,
    testing::Values(TraceSwitchCase{"None", "", 0}, TraceSwitchCase{"NoDigit", "-d", 0},
                    TraceSwitchCase{"Five", "-d5", 8}, TraceSwitchCase{"Zero", "-d0", 3},
                    TraceSwitchCase{"Nine", "-d9", 12}, TraceSwitchCase{"TwoDigits", "-d12", 0},
                    TraceSwitchCase{"Letter", "-dx", 0}, TraceSwitchCase{"UpperCase", "-D5", 0},
                    TraceSwitchCase{"LeadingBlank", " -d5", 0}),
    [](const testing::TestParamInfo<TraceSwitchCase>& info) { return std::string(info.param.name); });

// The random numbers (rock field, waves, stars) are seeded from the tick count at start, so two
// starts at different times play different fields.
TEST_F(WinMainTest, StartSeedsTheRandomNumbersFromTheTickCount)
{
    std::vector<int> firstNumbers;
    for (const DWORD tick : {0x12345678u, 0xFFFFFF00u})
    {
        SCOPED_TRACE(tick);
        m_clock->SetTickCount(tick);
        win32test::FailClassRegistration(true); // ends the start right after the seed
        EXPECT_EQ(Run(), E_FAIL);
        win32test::FailClassRegistration(false);
        // Drawn before the reseeding below. Seeding by hand with the same tick must give the same
        // first number, which shows both that the tick was the seed and that the start left the
        // sequence at its beginning.
        const int number = GameRand();
        GameSrand(tick);
        EXPECT_EQ(number, GameRand());
        firstNumbers.push_back(number);
    }
    // Without this check a generator that ignores its seed would pass as well.
    EXPECT_NE(firstNumbers[0], firstNumbers[1]);
}

// Two boxes appear, one for the device and one for the failed start, and both show the stored
// first error. The window exists by now, so unlike the refusals above they have an owner, and it
// is the same for both.
TEST_F(WinMainTest, FailedStartShowsTheFirstErrorInABoxOwnedByTheWindow)
{
    d3dtest::FailCall("CreateDevice", D3DERR_NOTAVAILABLE);
    EXPECT_TRUE(FAILED(Run()));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].caption, "Video Card Does Not Support This Game!");
    EXPECT_EQ(Boxes()[1].caption, "Initialization Failed!");
    EXPECT_EQ(Boxes()[1].text, GameState::ErrorText);
    EXPECT_EQ(Boxes()[0].text, GameState::ErrorText);
    EXPECT_EQ(Boxes()[1].flags, kBoxFlags);
    EXPECT_NE(Boxes()[1].owner, nullptr);
    EXPECT_EQ(Boxes()[1].owner, Boxes()[0].owner);
    EXPECT_EQ(ShutDowns(), 1);
    EXPECT_EQ(D3DState::Device, nullptr);
}

TEST_F(WinMainTest, RunShowsTheWindowAfterStartUpAndEndsWhenItCloses)
{
    // Starts as true, so the check after the run also fails if the action was not called at all.
    bool shownDuringStart = true;
    m_log.actions["presentation.LoadScreen"] = [&]
    { shownDuringStart = win32test::IsWindowShown(AppState::MainWindow); };
    int frames = 0;
    m_log.actions["presentation.RunScreen"] = [&]
    {
        EXPECT_TRUE(win32test::IsWindowShown(AppState::MainWindow));
        // Closing the window in the third frame must end the loop without a fourth, which the
        // frame count confirms after the run.
        if (++frames == 3)
            CloseGameWindow();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(shownDuringStart);
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(win32test::IsLiveWindow(AppState::MainWindow));
    // The screen object must be destroyed exactly once on the way out.
    EXPECT_EQ(m_log.Count("presentation.~"), 1);
    EXPECT_EQ(ShutDowns(), 1);
    EXPECT_EQ(D3DState::Device, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(WinMainTest, FirstErrorHandsOverToTheErrorDisplayUntilReturnIsPressed)
{
    // RETURN goes down in the failing frame, but the first pass of the display reads no keys.
    m_log.failures = {{"presentation.RunScreen", E_OUTOFMEMORY}};
    m_log.actions["presentation.RunScreen"] = [&]
    {
        m_input->SetKey(28, true);
        // The key is already down, but this failed read hides it from the first pass. The display
        // therefore has to go round again, which proves that it keeps running until it sees the
        // key.
        m_input->FailCall(dinput::testing::DeviceKind::Keyboard, dinput::testing::DeviceCall::GetDeviceState,
                          DIERR_NOTACQUIRED);
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_STREQ(GameState::ErrorText, "Run Screen Failed!");
    EXPECT_EQ(m_log.Count("presentation.RunScreen"), 1) << "no frame runs after the error";
    const std::vector<Print> prints = Prints();
    // Each pass prints two lines, so two passes make four. Had the first pass seen the key, there
    // would be two.
    ASSERT_EQ(prints.size(), 4u) << "two passes of the display";
    EXPECT_EQ(prints[0].text, "Run Screen Failed!");
    // Centred on a width of 800 with 8 per character: 18 characters take 144, which leaves 656 and
    // puts the start at 328.
    EXPECT_EQ(prints[0].x, (800 - 18 * 8) / 2);
    EXPECT_EQ(prints[0].y, 300);
    EXPECT_EQ(prints[0].color, 0xff00ffffu);
    EXPECT_EQ(prints[1].text, "Press RETURN to Abort Game.");
    // 27 characters take 216, so this line starts at 292. It stands 40 below the first, at 340.
    EXPECT_EQ(prints[1].x, (800 - 27 * 8) / 2);
    EXPECT_EQ(prints[1].y, 300 + 4 * 10);
    EXPECT_EQ(prints[1].color, 0xff00ffffu);
    EXPECT_EQ(ShutDowns(), 1);
    EXPECT_EQ(D3DState::Device, nullptr);
}

// The step and the stored error can differ. When an inner call fails, its text is reported first
// and stored, and the text of the step follows only as a debugger line.
struct ResetFailureCase
{
    const char* name;
    const char* step;         // the reset's step that failed
    d3dtest::Failure failure; // armed once the start-up has loaded everything
    const char* error;        // the first failure's text, which the display shows
};

class WinMainResetFailureTest : public WinMainTest, public testing::WithParamInterface<ResetFailureCase>
{
};

// A reset unloads the fonts; when its clear or its reload of the dynamics (failing before the fonts)
// then fails, the error display loads them again and prints its text with them instead of solid
// blocks.
TEST_P(WinMainResetFailureTest, ErrorDisplayAfterAFailedResetPrintsWithTheFonts)
{
    // Armed from inside the load and not before the run, so the start-up's own calls to the same
    // functions succeed and the failure meets the reset.
    m_log.actions["presentation.LoadDynamics"] = [&]
    {
        // This answer makes the device check attempt a reset, which is where the armed failure
        // strikes.
        d3dtest::ScriptCooperativeLevel({D3DERR_DEVICENOTRESET});
        m_input->SetKey(28, true);             // RETURN, read by the display's first pass
        d3dtest::FailCall(GetParam().failure); // from the reset on
    };
    EXPECT_EQ(Run(), 1);
    // The debugger lines keep each error, so the failed step can be found there even when an
    // earlier text holds the stored place.
    EXPECT_THAT(DebuggerLines(),
                testing::Contains(std::string("*ERROR* - ValidateDevice: ") + GetParam().step + "\n"));
    EXPECT_STREQ(GameState::ErrorText, GetParam().error);
    std::vector<std::string> texts;
    for (const Print& print : Prints())
    {
        texts.push_back(print.text);
    }
    // Exactly two texts mean a single pass: the key was already down and readable.
    EXPECT_THAT(texts, ElementsAre(GetParam().error, "Press RETURN to Abort Game."));
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        // Picks out the draws in the vertex format of the prints, which is already in screen
        // coordinates and has one texture. Other draws may go without a texture and are skipped.
        if (draw.fvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1))
        {
            EXPECT_NE(draw.state.textures[0], nullptr) << "a print without its font";
        }
    }
    EXPECT_EQ(ShutDowns(), 1);
}

// For the clear, step and error are the same text. For the reload, the render state fails first
// and its text is stored, while the reload's own text arrives second. The failure must not outlast
// the reset, because the display clears the screen too.
INSTANTIATE_TEST_SUITE_P(
    Reset, WinMainResetFailureTest,
    testing::Values(ResetFailureCase{"Clear",
                                     "Clear Back Buffer Failed!",
                                     {"Clear", E_INVALIDARG, std::nullopt, std::nullopt, 0, 1},
                                     "Clear Back Buffer Failed!"},
                    // A render state the reload sets before it loads the fonts.
                    ResetFailureCase{"ReloadDynamics",
                                     "Reload Dynamics Failed!",
                                     {"SetRenderState", E_INVALIDARG, D3DRS_FILLMODE, std::nullopt, 0, 1},
                                     "Set Fillmode Failed!"}),
    [](const testing::TestParamInfo<ResetFailureCase>& info) { return std::string(info.param.name); });

// Fonts that cannot be loaded leave nothing to show the error with: the game ends with the error
// in a message box.
TEST_F(WinMainTest, ErrorDisplayWithoutItsFontsEndsWithTheErrorInABox)
{
    // The folder is changed only now because the start-up needed the real one. From here on the
    // fonts that the reset unloaded cannot be loaded again.
    m_log.actions["presentation.LoadDynamics"] = [&]
    {
        d3dtest::ScriptCooperativeLevel({D3DERR_DEVICENOTRESET});
        AppState::InstallFolder = Folder() / "nowhere/"; // no archives to load from
        m_input->SetKey(28, true);                       // RETURN, should the display show
    };
    d3dtest::FailCall({"Clear", E_INVALIDARG, std::nullopt, std::nullopt, 1, 1}); // the reset's clear
    // A failure code comes back here, unlike the 1 returned when the display was shown and ended
    // with RETURN.
    EXPECT_TRUE(FAILED(Run()));
    EXPECT_THAT(DebuggerLines(), testing::Contains("*ERROR* - WinMain: Create Fast Font Failed!\n"));
    // The font error comes second, so it reaches the debugger but does not replace the stored
    // text. The box therefore names the original cause.
    EXPECT_STREQ(GameState::ErrorText, "Clear Back Buffer Failed!");
    EXPECT_TRUE(Prints().empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Clear Back Buffer Failed!");
    EXPECT_EQ(Boxes()[0].caption, "Brakmoor Dazu");
    EXPECT_EQ(Boxes()[0].flags, kBoxFlags);
    EXPECT_EQ(ShutDowns(), 1);
    EXPECT_EQ(D3DState::Device, nullptr);
}

// The failed frame leads to the error display, and then the display's own clear fails. The run
// returns the result of that clear, neither the frame's error nor 1, and still shuts down once.
TEST_F(WinMainTest, FailingErrorDisplayStepShutsDownAndAnswersItsResult)
{
    m_log.failures = {{"presentation.RunScreen", E_OUTOFMEMORY}};
    d3dtest::FailCall(
        {"Clear", E_INVALIDARG, std::nullopt, std::nullopt, 1}); // the start-up's clear succeeds
    EXPECT_EQ(Run(), E_INVALIDARG);
    EXPECT_EQ(ShutDowns(), 1);
    EXPECT_EQ(D3DState::Device, nullptr);
    EXPECT_THAT(DebuggerLines(), testing::Contains("*ERROR* - WinMain: Clear Back Buffer Failed!\n"));
}

// Names the call that throws and the full debugger line that must follow. The line includes its
// newline because it is compared whole.
struct ExceptionCase
{
    const char* name;
    const char* throwing;
    const char* errorLine;
};

class WinMainExceptionTest : public WinMainTest, public testing::WithParamInterface<ExceptionCase>
{
};

// An exception ends the run differently from a failed result: the error display is not entered,
// even for one thrown in a frame. Exactly one shut-down must be counted, so WinMain may not repeat
// one already done when the exception was handled.
TEST_P(WinMainExceptionTest, EndsTheRunWithoutDrawingOrASecondShutDown)
{
    m_log.throwOn = GetParam().throwing;
    EXPECT_NE(Run(), 0);
    EXPECT_THAT(DebuggerLines(), testing::Contains(GetParam().errorLine));
    EXPECT_EQ(ShutDowns(), 1);
    EXPECT_EQ(D3DState::Device, nullptr);
    EXPECT_TRUE(Prints().empty()) << "nothing is drawn after the shut-down";
}

// One case throws in a frame and the other while the screen loads. The function named in each line
// is the one that reports the exception.
INSTANTIATE_TEST_SUITE_P(Run, WinMainExceptionTest,
                         testing::Values(ExceptionCase{"InFrame", "presentation.RunScreen",
                                                       "*ERROR* - RunGameFrame: Game Frame Error\n"},
                                         ExceptionCase{"InStart", "presentation.LoadScreen",
                                                       "*ERROR* - GameInit: Game Initialization Error\n"}),
                         [](const testing::TestParamInfo<ExceptionCase>& info)
                         { return std::string(info.param.name); });
} // namespace
