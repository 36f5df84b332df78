// The program entry: start-up checks, the window, the message loop that runs one frame whenever no
// message waits, and the fatal-error display that takes over after the first error.
#include "shell/WinMain.h"

#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "input/MyDInput.h"
#include "platform/com/com.h"
#include "platform/win32/RegistryStore.h"
#include "platform/win32/crt.h"
#include "shell/Display.h"
#include "shell/Game.h"
#include "shell/Scene.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "shell/core/Trace.h"
#include "shell/core/TraceLog.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr char kTitle[] = "Brakmoor Dazu";
constexpr char kRegistryKey[] = "Software\\Quillmark\\Brakmoor Dazu";
constexpr UINT kBoxFlags = MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR;
constexpr int kReturnKey = 28;
constexpr DWORD kTextColor = 0xff00ffffu;
// The longest installation folder accepted, without its trailing separator: every path built from it
// then fits the fixed path buffers, so the limit is checked here once.
constexpr std::size_t kMaxFolderLength = win32::GameLocationMaxLength;

// Reads the installation folder from the registry into AppState::InstallFolder. Answers 0, the
// registry's error code, or E_FAIL for a value that is not a usable folder.
LONG ReadInstallFolder()
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer the query yields only type and size. The size normally counts the
    // terminating null, hence the limit of 1022 + 1 bytes.
    result = RegQueryValueExA(key, "Location", nullptr, &type, nullptr, &size);
    std::vector<char> value;
    if ((result == ERROR_SUCCESS || result == ERROR_MORE_DATA) && size > 0 && type == REG_SZ &&
        size <= kMaxFolderLength + 1)
    {
        // A registry string may be stored without its null. The extra zero byte is not offered to
        // the second query, so the text always ends inside the buffer.
        value.assign(size + 1, '\0');
        result =
            RegQueryValueExA(key, "Location", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    }
    else if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA)
    {
        result = E_FAIL; // empty, too long or not a string
    }
    // Closed before any result is looked at, so no return below leaks the key. A query error takes
    // precedence over a close error.
    const LONG closed = RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return result;
    if (closed != ERROR_SUCCESS)
        return closed;

    const std::string folder(value.data(), strnlen(value.data(), value.size()));
    std::error_code error;
    // A value that starts with a null byte ends up empty here. The error argument makes
    // is_directory answer false instead of throwing.
    if (folder.empty() || folder.size() > kMaxFolderLength || !std::filesystem::is_directory(folder, error))
        return E_FAIL;
    // The separator lets callers append a bare file name, as OpenTraceLog does.
    AppState::InstallFolder = folder + "/";
    return ERROR_SUCCESS;
}

// The trace switch: exactly "-d" and a decimal digit.
void ReadTraceSwitch(const char* commandLine)
{
    if (commandLine && std::strlen(commandLine) == 3 && commandLine[0] == '-' && commandLine[1] == 'd' &&
        commandLine[2] >= '0' && commandLine[2] <= '9')
    {
        AppState::TraceOn = 1;
        // "-d4" gives level 7, so lines at depths 0 to 6 reach the log.
        AppState::TraceLevel = commandLine[2] - '0' + 3;
    }
}

// The stored error and how to leave, in the small font.
HRESULT PrintFatalError()
{
    const int charWidth = GetSmallFastFontCharWidth();
    const char* error = GameState::ErrorText;
    HRESULT result =
        ReportIfFailed(PrintSmallFastFontText(error, shell::CentredX(error, charWidth), 300, kTextColor),
                       "Output ErrorMessage Failed!", "WinMain");
    if (FAILED(result))
        return result;
    const char* close = "Press RETURN to Abort Game.";
    const int closeY = 300 + 4 * GetSmallFastFontLineHeight();
    return ReportIfFailed(
        PrintSmallFastFontText(close, shell::CentredX(close, charWidth), closeY, kTextColor),
        "Output CloseMessage Failed!", "WinMain");
}

// One frame of the fatal-error display; answers the first failing step's result.
HRESULT DrawFatalError()
{
    const struct
    {
        HRESULT (*call)();
        const char* failure;
    } states[] = {
        {[] { return ClearBackBuffer(0xff000000u); }, "Clear Back Buffer Failed!"},
        {TurnOffLighting, "Turn Off Lighting Failed!"},
        {SetNormalAlphaBlending, "Set Alpha Blending Mode Failed!"},
        {TurnOffFog, "Turn Off Fog Failed!"},
    };
    for (const auto& state : states)
    {
        if (const HRESULT result = ReportIfFailed(state.call(), state.failure, "WinMain"); FAILED(result))
            return result;
    }
    if (const HRESULT result = shell::DrawInScene("WinMain", PrintFatalError); FAILED(result))
        return result;
    return ReportIfFailed(PresentScene(), "Present Back Buffer to Screen Failed!", "WinMain");
}

// One pass of the fatal-error display: the stored error and how to leave, until RETURN is pressed.
// A failing step shuts the game down and answers its result. A device reset that failed half-way
// has unloaded the fonts, so they are loaded again first (nothing is done while they are loaded);
// without them nothing can show the error, and it goes into a message box instead.
HRESULT ShowFatalError()
{
    if (const HRESULT fonts =
            ReportIfFailed(CFastFont::LoadDynamics(), "Create Fast Font Failed!", "WinMain");
        FAILED(fonts))
    {
        GameShutdown();
        MessageBoxA(nullptr, GameState::ErrorText, kTitle, kBoxFlags);
        return fonts;
    }
    if (const HRESULT result = DrawFatalError(); FAILED(result))
    {
        GameShutdown();
        return result;
    }
    MyDInput.Update();
    if (MyDInput.Keyboard.KeyState[kReturnKey] & kKeyDown)
        CloseGameWindow();
    return S_OK;
}

// The start-up and the message loop; the catch-all is around it.
int RunGame(HINSTANCE instance, LPSTR commandLine, int showCommand)
{
    EnumWindows(FindInstanceWindowProc, 0);
    if (AppState::AlreadyRunning)
        return E_FAIL;

    if (HMODULE probe = LoadLibraryA("dpnhpast.dll"))
    {
        FreeLibrary(probe);
    }
    else
    {
        MessageBoxA(nullptr, "DirectX 8.1 is not installed!\nInstall it from the CD and try again.",
                    "Verify DirectX:", kBoxFlags);
        return E_FAIL;
    }

    if (const LONG result = ReadInstallFolder(); result != ERROR_SUCCESS)
    {
        MessageBoxA(nullptr, "Please Reinstall Brakmoor Dazu!", "Invalid Installation:", kBoxFlags);
        return result;
    }

    GameSrand(GetTickCount());

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, reinterpret_cast<LPCSTR>(std::uintptr_t{101}));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kTitle;
    if (!RegisterClassExA(&windowClass))
    {
        ReportError("Window Class Registration Failed!", "WinMain");
        MessageBoxA(nullptr, "Window Class Registration Failed!", "WinMain", kBoxFlags);
        return E_FAIL;
    }
    SetCursor(nullptr);
    ShowCursor(FALSE);

    HWND window =
        CreateWindowExA(0, kTitle, kTitle, WS_POPUP | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                        shell::kScreenWidth, shell::kScreenHeight, nullptr, nullptr, instance, nullptr);
    if (!window)
    {
        ReportError("Window Creation Failed!", "WinMain");
        MessageBoxA(nullptr, GameState::ErrorText, "WinMain", kBoxFlags);
        return E_FAIL;
    }
    AppState::MainWindow = window;
    AppState::Instance = instance;

    ReadTraceSwitch(commandLine);
    if (AppState::TraceOn && !OpenTraceLog())
    {
        ReportError("Create: Error opening file", "WinMain");
        return E_FAIL;
    }

    if (const HRESULT result = GameInit(); FAILED(result))
    {
        ReportError("Initialization Failed!", "WinMain");
        MessageBoxA(window, GameState::ErrorText, "Initialization Failed!", kBoxFlags);
        if (!GameWasShutDown())
            GameShutdown();
        return result;
    }
    CloseTraceLog();
    ShowWindow(window, showCommand);

    MSG message{};
    for (;;)
    {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        else if (GameState::ErrorText[0] == '\0')
        {
            if (AppState::TraceOn && !OpenTraceLog())
            {
                ReportError("Create: Error opening file", "WinMain");
                GameShutdown();
                return E_FAIL;
            }
            if (FAILED(GameLogic()))
                ReportError("GameLogic Failed!", "WinMain");
            CloseTraceLog();
        }
        else if (GameWasShutDown() || !D3DState::Device)
        {
            // Nothing left to draw the error with: it is on the debugger output; end the run.
            if (!GameWasShutDown())
                GameShutdown();
            return E_FAIL;
        }
        else if (const HRESULT result = ShowFatalError(); FAILED(result))
        {
            return result;
        }
    }

    if (FAILED(GameShutdown()))
        ReportError("Game Shutdown Failed!", "WinMain");
    if (message.wParam != 0)
        return static_cast<int>(message.wParam);
    return GameState::ErrorText[0] != '\0' ? 1 : 0;
}
} // namespace

BOOL FindInstanceWindowProc(HWND window, LPARAM)
{
    if (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_POPUP)
    {
        // Longer titles are cut to 31 characters, which leaves room for the 13 of the game's
        // title.
        char title[32] = {};
        GetWindowTextA(window, title, sizeof title);
        if (std::strcmp(title, kTitle) == 0)
            AppState::AlreadyRunning = 1;
    }
    return TRUE;
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
    {
        PostQuitMessage(0);
        return 0;
    }
    // WM_CLOSE ends up here too: the default handling destroys the window, which brings WM_DESTROY
    // back to the branch above.
    return DefWindowProcA(window, message, wParam, lParam);
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand)
{
    try
    {
        return RunGame(instance, commandLine, showCommand);
    }
    catch (...)
    {
        // Keeps an earlier error text if there is one; the exception may also have come after a
        // shutdown, hence the test.
        ReportError("Unknown Fatal Error", "WinMain");
        if (!GameWasShutDown())
            GameShutdown();
        return E_FAIL;
    }
}
