/*
 * Puts the shell's globals back to one fixed state before and after each test, and gives a test
 * just the debugger lines and message boxes that came after its last mark. The marks are indexes
 * into the harness's records, so clearing moves the marks forward and erases nothing.
 */
#include "ShellFixture.h"

#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "shell/core/Screen.h"
#include "shell/core/TraceLog.h"

void ResetShellGlobals()
{
    CloseTraceLog();
    AppState::AlreadyRunning = 0;
    AppState::MainWindow = nullptr;
    AppState::Instance = nullptr;
    AppState::WindowClosed = 0;
    AppState::TraceOn = 0;
    AppState::TraceLevel = 0;
    AppState::TraceDepth = 0;
    AppState::InstallFolder.clear();
    // Both ids are equal, so no screen change is pending when a test begins.
    GameState::CurrentScreenId = 3;
    GameState::NextScreenId = 3;
    GameState::PrimaryWeaponType = 1;
    // The first screen, made before the tests run, goes with the first reset.
    delete GameState::CurrentScreen;
    // Cleared at once, so a second reset does not delete the same screen again.
    GameState::CurrentScreen = nullptr;
    GameState::OverlayMenuShown = 0;
    GameState::FadeLevel = 0;
    GameState::MissionState = 0;
    GameState::EyeCatch = 0;
    GameState::MissionScore = 0;
    GameState::TimeCounter = 0;
    GameState::BestScore = 0;
    GameState::BeamStrength = 0;
    GameState::BeamBarrels = 0;
    GameState::ShieldLevel = 0;
    GameState::ErrorText[0] = '\0';
    GameState::Paused = 0;
    GameState::CounterFrequency = 0;
    GameState::PreviousCounter = 0;
    GameState::CurrentCounter = 0;
    GameState::EscapeTime = 0;
}

void ShellFixture::SetUp()
{
    CHarnessTest::SetUp();
    ResetShellGlobals();
    // Has to follow the reset, which empties the folder name.
    AppState::InstallFolder = InstallFolder();
    m_debugMark = 0;
    m_boxMark = 0;
}

void ShellFixture::TearDown()
{
    ResetShellGlobals();
    CHarnessTest::TearDown();
}

std::vector<std::string> ShellFixture::DebuggerLines() const
{
    // Copies the tail of the record: with a mark of 3 and 5 lines recorded, the last two come
    // back.
    return {DebugLines().begin() + static_cast<std::ptrdiff_t>(m_debugMark), DebugLines().end()};
}

std::vector<win32test::MessageBoxRecord> ShellFixture::Boxes() const
{
    return {MessageBoxes().begin() + static_cast<std::ptrdiff_t>(m_boxMark), MessageBoxes().end()};
}

void ShellFixture::ClearDebuggerLines()
{
    m_debugMark = DebugLines().size();
    m_boxMark = MessageBoxes().size();
}
