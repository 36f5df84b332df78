#include "ShellFixture.h"

#include "platform/win32/win32.h"
#include "shell/AppState.h"
#include "shell/GameState.h"
#include "shell/TraceLog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
std::vector<std::string> g_debuggerLines;
std::vector<Box> g_boxes;
} // namespace

// Stand-ins for the debugger output, message boxes and file deletion, used only until the platform provides
// them (a platform definition takes precedence over these weak ones).
__attribute__((weak)) void OutputDebugStringA(LPCSTR text)
{
    g_debuggerLines.emplace_back(text);
}

__attribute__((weak)) BOOL DeleteFileA(LPCSTR fileName)
{
    return ::unlink(fileName) == 0 ? TRUE : FALSE;
}

__attribute__((weak)) int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    g_boxes.push_back({text, caption, flags, owner});
    return 1;
}

const std::vector<Box>& Boxes()
{
    return g_boxes;
}

const std::vector<std::string>& DebuggerLines()
{
    return g_debuggerLines;
}

void ClearDebuggerLines()
{
    g_debuggerLines.clear();
    g_boxes.clear();
}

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
    GameState::CurrentScreenId = 3;
    GameState::NextScreenId = 3;
    GameState::PrimaryWeaponType = 1;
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
    ResetShellGlobals();
    ClearDebuggerLines();
    std::string pattern = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    AppState::InstallFolder = m_folder.string() + "/";
}

void ShellFixture::TearDown()
{
    ResetShellGlobals();
    std::filesystem::remove_all(m_folder);
}

std::string ShellFixture::ReadInstallFile(const std::string& name) const
{
    std::ifstream in(m_folder / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
