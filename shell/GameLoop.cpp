// Start-up, shut-down and the frame: fade, screen changes, drawing, logic and pacing.
#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "input/MyDInput.h"
#include "screens/ScreenHelpers.h"
#include "screens/SubMenu.h"
#include "shell/Display.h"
#include "shell/Game.h"
#include "shell/Scene.h"
#include "shell/core/AppState.h"
#include "shell/core/Archive.h"
#include "shell/core/GameState.h"
#include "shell/core/Guard.h"
#include "shell/core/Screen.h"
#include "shell/core/Ticks.h"
#include "shell/core/Trace.h"
#include "shell/core/TraceLog.h"
#include "shell/testing.h"

#include <algorithm>

namespace
{
// Added or taken off once per frame. A full fade from 0 to 255 takes 26 frames: 25 steps reach 250
// and the last is cut to 255.
constexpr int kFadeStep = 10;
constexpr DWORD kOpaqueBlack = 0xff000000u;
constexpr DWORD kTextColor = 0xff00ffffu;
constexpr DWORD kPauseColor = 0xff00ff00u;
constexpr int kEscapeKey = 1;
constexpr DWORD kEscapeLockout = 250;
constexpr UINT kBoxFlags = MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR;

// Set by ReportAndShutDown and read through GameWasShutDown; it stays set until ClearShutDownMark.
bool g_shutDown = false;

HRESULT PrintLoadingMessage()
{
    const char* text = "LOADING...";
    return ReportIfFailed(
        PrintSmallFastFontText(text, shell::CentredX(text, GetSmallFastFontCharWidth()), 300, kTextColor),
        "Display Loading Message Failed!", "GameLogic");
}

// "LOADING..." on a black screen, shown before the mission is built.
HRESULT ShowLoadingMessage()
{
    HRESULT result = ReportIfFailed(ClearBackBuffer(kOpaqueBlack), "Clear Back Buffer Failed!", "GameLogic");
    if (FAILED(result))
        return result;
    result = shell::DrawInScene("GameLogic", PrintLoadingMessage);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(PresentScene(), "Present Back Buffer to Screen Failed!", "GameLogic");
    if (FAILED(result))
        return result;
    // The message has been presented by now, so it stays visible for this half second and while
    // the mission is built.
    Sleep(500);
    return S_OK;
}

// Puts the overlay menu back on its main page and first item, active, and says whether it is over
// the configuration screen; done whenever it opens or closes, by any path. Keys held now act on
// what shows next only once pressed again.
void ResetOverlayMenu()
{
    SubMenu.Page = CSubMenu::OptionsPage;
    SubMenu.Selection = 0;
    SubMenu.Active = 1;
    // Reflects the screen that is current at the call. During a screen change that is still the
    // old one, but opening the menu runs this again and gets a fresh value.
    SubMenu.FromConfig = GameState::CurrentScreenId == SCREEN_CONFIG ? 1 : 0;
    screens::HoldDownKeys();
}

// Waits, spinning on the performance counter, until a 60th of a second has passed since the last frame.
void PaceFrame()
{
    // The last reading of the previous frame is the starting point, so the time spent drawing and
    // running this frame counts towards its length.
    GameState::PreviousCounter = GameState::CurrentCounter;
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    GameState::CurrentCounter = counter.QuadPart;
    GameState::CounterFrequency = frequency.QuadPart;
    // With a counter of 10000000 ticks per second a frame lasts 166666 ticks. A frame that already
    // took longer skips the loop, and the lost time is not made up, since the next frame counts
    // from this reading.
    const LONGLONG frameLength = GameState::CounterFrequency / 60;
    while (GameState::CurrentCounter - GameState::PreviousCounter < frameLength)
    {
        QueryPerformanceCounter(&counter);
        GameState::CurrentCounter = counter.QuadPart;
    }
}

HRESULT GameInitBody()
{
    TraceMessage("Entering GameInit!", "GameInit", 1);
    HRESULT result = InitDirect3DDevice(AppState::MainWindow, shell::kScreenWidth, shell::kScreenHeight, 0);
    if (FAILED(result))
    {
        ReportError("Device Initialization Failed!", "GameInit");
        MessageBoxA(AppState::MainWindow, GameState::ErrorText, "Video Card Does Not Support This Game!",
                    kBoxFlags);
        return result;
    }
    struct Step
    {
        std::function<HRESULT()> call;
        const char* failure;
    };
    // Run in this order, stopping at the first failure. CurrentScreen must already be set when
    // GameInit is called, as a null one counts as a failed step.
    const Step steps[] = {
        {[] { return MyDInput.Initialize(); }, "Initialize DirectInput Failed!"},
        {[] { return Audio.InitAudioBGM(); }, "Initialize BGM Audio Failed!"},
        {[] { return AudioSFX.InitializeAudio(100); }, "Initialize SFX Audio Failed!"},
        {[] { return SubMenu.LoadScreen(); }, "Load SubMenu Screen Failed!"},
        {[] { return GameState::CurrentScreen ? GameState::CurrentScreen->LoadScreen() : E_FAIL; },
         "Load Initial Screen Failed!"},
        {GameLoadDynamics, "Load Dynamic Elements Failed!"},
    };
    for (const Step& step : steps)
    {
        result = ReportIfFailed(step.call(), step.failure, "GameInit");
        if (FAILED(result))
            return result;
    }
    // The ESC lock-out starts out over: the tick count counts from the machine's start and may
    // stand anywhere, so the lock-out's starting 0 could lie ahead of it.
    GameState::EscapeTime = GetTickCount();
    TraceMessage("Leaving GameInit!", "GameInit", 0);
    return S_OK;
}

HRESULT GameLogicBody()
{
    TraceMessage("Entering GameLogic!", "GameLogic", 1);
    if (AppState::WindowClosed)
    {
        TraceMessage("Window Closed - Leaving GameLogic!", "GameLogic", 0);
        return E_FAIL;
    }
    HRESULT result = ValidateDevice();
    // E_FAIL must be tested before the general failure check. It ends the run, while other failure
    // codes mean a lost device: the frame is skipped and S_OK lets the loop try again.
    if (result == E_FAIL)
    {
        ReportError("Validate Device Failed!", "GameLogic");
        return E_FAIL;
    }
    if (FAILED(result))
    {
        TraceMessage("Invalid Device - Leaving GameLogic!", "GameLogic", 0);
        return S_OK;
    }

    if (GameState::CurrentScreenId != GameState::NextScreenId)
    {
        // While a change is pending the old screen goes on being drawn and run as it darkens. The
        // frame that reaches 255 is still drawn, fully black, and the next one makes the change.
        // The level is then still 255, so the new screen fades in through the branch below.
        if (GameState::FadeLevel < 255)
        {
            GameState::FadeLevel = std::min(255, GameState::FadeLevel + kFadeStep);
        }
        else
        {
            if (GameState::NextScreenId == SCREEN_MISSION)
            {
                result = ShowLoadingMessage();
                if (FAILED(result))
                    return result;
            }
            // Closes the menu before the change, so that it does not stay open over the new
            // screen.
            GameState::OverlayMenuShown = 0;
            ResetOverlayMenu();
            if (FAILED(GameStateTransition()))
            {
                ReportError("GameStateTransition Failed!", "GameLogic");
                return E_FAIL;
            }
            TraceMessage("Just Ran Transition - Leaving GameLogic", "GameLogic", 0);
            return S_OK;
        }
    }
    else if (GameState::FadeLevel > 0)
    {
        GameState::FadeLevel = std::max(0, GameState::FadeLevel - kFadeStep);
    }

    // Drawing comes before logic, so input is handled against the layout just drawn, such as the
    // title menu's rectangles. The results of that logic show in the next frame.
    result = ReportIfFailed(RenderGameFrame(), "RenderGameFrame Failed!", "GameLogic");
    if (FAILED(result))
        return result;
    result = ReportIfFailed(RunGameFrame(), "RunGameFrame Failed!", "GameLogic");
    if (FAILED(result))
        return result;
    PaceFrame();
    TraceMessage("Leaving GameLogic!", "GameLogic", 0);
    return S_OK;
}

HRESULT RunGameFrameBody()
{
    TraceMessage("Entering RunGameFrame!", "RunGameFrame", 1);
    // Sound is brought back here rather than where the pause ends, so it resumes whichever path
    // cleared the Paused flag.
    if (!GameState::Paused && Audio.IsPaused())
    {
        const HRESULT result =
            ReportIfFailed(Audio.PauseAudioBGM(), "UnPause Audio BGM Failed!", "RunGameFrame");
        if (FAILED(result))
            return result;
    }
    if (!GameState::Paused && AudioSFX.IsPaused())
        AudioSFX.TogglePause();
    // The new key state has to be read first, because the held keys are then checked for release
    // against it.
    MyDInput.Update();
    screens::ForgetReleasedKeys();

    CScreen* screen = GameState::CurrentScreen;
    const int id = GameState::CurrentScreenId;
    const DWORD now = GetTickCount();
    if ((MyDInput.Keyboard.KeyState[kEscapeKey] & kKeyDown) &&
        (id == SCREEN_CONFIG || id == SCREEN_MISSION) && !GameState::EyeCatch &&
        TickIsPast(now, GameState::EscapeTime))
    {
        // On any other page ESC is left to that page, which uses it to go back, as SoundInput
        // does. The lock-out below is renewed all the same; otherwise the same key press would
        // close the whole menu in the next frame.
        if (SubMenu.Page == CSubMenu::OptionsPage)
        {
            GameState::OverlayMenuShown = !GameState::OverlayMenuShown;
            ResetOverlayMenu();
            // Only a mission is paused by the menu; the configuration screen is not.
            if (id == SCREEN_MISSION)
                SetPauseState(GameState::OverlayMenuShown);
            // Opening or closing the menu is also the chance to pick up a joystick that was not
            // found earlier.
            if (!MyDInput.Joystick.IsPresent())
                MyDInput.Joystick.Initialize();
            // Keeps the screen underneath from reacting at once to the input that toggled the
            // menu.
            if (screen)
                screen->InputTime = now + kEscapeLockout;
        }
        GameState::EscapeTime = now + kEscapeLockout;
    }

    // While the menu is open it takes the place of the screen's RunScreen call, though DrawFrame
    // still draws the screen behind it.
    if (GameState::OverlayMenuShown)
    {
        if (!SubMenu.Active)
        {
            // The menu closed itself; the game stays paused until its resume item lifts it.
            GameState::OverlayMenuShown = 0;
            ResetOverlayMenu();
            if (screen)
                screen->InputTime = now + kEscapeLockout;
            GameState::EscapeTime = now + kEscapeLockout;
        }
        else
        {
            const HRESULT result =
                ReportIfFailed(SubMenu.RunScreen(), "Run SubMenu Screen Failed!", "RunGameFrame");
            if (FAILED(result))
                return result;
        }
    }
    else if (screen)
    {
        const HRESULT result = ReportIfFailed(screen->RunScreen(), "Run Screen Failed!", "RunGameFrame");
        if (FAILED(result))
            return result;
    }
    TraceMessage("Leaving RunGameFrame!", "RunGameFrame", 0);
    return S_OK;
}

// What the frame draws inside its scene: the screen, the pause text, the fade and the overlay menu.
HRESULT DrawFrame()
{
    if (CScreen* screen = GameState::CurrentScreen)
    {
        // A mission advances as well as draws in this call. The other screens only draw here and
        // do their work in RunGameFrameBody.
        const HRESULT result =
            ReportIfFailed(GameState::CurrentScreenId == SCREEN_MISSION ? screen->RenderAndRunScreen()
                                                                        : screen->RenderScreen(),
                           "Render Screen Failed!", "RenderGameFrame");
        if (FAILED(result))
            return result;
    }
    if (GameState::Paused)
    {
        if (GameState::CurrentScreenId == SCREEN_MISSION)
        {
            const char* text = "- PAUSED -";
            const HRESULT result = ReportIfFailed(
                PrintFastFontText(text, shell::CentredX(text, GetFastFontCharWidth()), 400, kPauseColor),
                "Output Pause Message Failed!", "RenderGameFrame");
            if (FAILED(result))
                return result;
        }
        else
        {
            // A pause has no meaning outside a mission, so one left over is lifted here. The logic
            // step later in the same frame then finds Paused cleared and resumes the sound.
            SetPauseState(0);
        }
    }
    if (GameState::FadeLevel != 0)
    {
        // Moves the level into the alpha byte over black: 10 gives 0x0a000000 and 255 gives
        // 0xff000000, fully opaque.
        const DWORD shade = static_cast<DWORD>(GameState::FadeLevel) << 24;
        const HRESULT result =
            ReportIfFailed(AdjustScreenColor(shade), "Darken Screen Failed!", "RenderGameFrame");
        if (FAILED(result))
            return result;
    }
    // Drawn after the fade, so the menu itself is not darkened.
    if (GameState::OverlayMenuShown)
    {
        const HRESULT result =
            ReportIfFailed(SubMenu.RenderScreen(), "Render SubMenu Screen Failed!", "RenderGameFrame");
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

HRESULT RenderGameFrameBody()
{
    TraceMessage("Entering RenderGameFrame!", "RenderGameFrame", 1);
    const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    // The world matrix is device state that persists between frames, so each frame starts by
    // resetting it.
    D3DState::Device->SetTransform(D3DTS_WORLD, &identity);
    HRESULT result = shell::DrawInScene("RenderGameFrame", DrawFrame);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(PresentScene(), "Present Back Buffer to Screen Failed!", "RenderGameFrame");
    if (FAILED(result))
        return result;
    TraceMessage("Leaving RenderGameFrame!", "RenderGameFrame", 0);
    return S_OK;
}

} // namespace

namespace shell
{
// GameShutdown turns its own exceptions into E_FAIL, so the mark is normally set even when the
// shutdown breaks off early.
void ReportAndShutDown(const char* message, const char* name)
{
    ReportError(message, name);
    GameShutdown();
    g_shutDown = true;
}

void ClearShutDownMark()
{
    g_shutDown = false;
}
} // namespace shell

bool GameWasShutDown()
{
    return g_shutDown;
}

HRESULT GameInit()
{
    return shell::RunGuarded("Game Initialization Error", "GameInit", GameInitBody);
}

// A step that fails is only reported and the next still runs, whereas an exception skips all that
// remain.
HRESULT GameShutdown()
{
    try
    {
        TraceMessage("Entering GameShutdown!", "GameShutdown", 1);
        ReportIfFailed(GameUnloadDynamics(), "Unload Game Dynamics Failed!", "GameShutdown");
        ReportIfFailed(Audio.ShutdownAudioBGM(), "Shutdown BGM audio Failed!", "GameShutdown");
        ReportIfFailed(AudioSFX.ShutdownAudio(), "Shutdown SFX audio Failed!", "GameShutdown");
        MyDInput.ReleaseDirectInput();
        if (GameState::CurrentScreen)
        {
            // The screen must go before Direct3D does, since its destructor may still release
            // device resources, as CSplash does with its texture and sprite. Clearing the pointer
            // keeps a second shutdown from deleting it again.
            delete GameState::CurrentScreen;
            GameState::CurrentScreen = nullptr;
        }
        ShutdownD3D();
        DeleteTempAudioFile(AppState::InstallFolder + "00000001.tmp");
        CloseTraceLog();
        TraceMessage("Leaving GameShutdown!", "GameShutdown", 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Game Shutdown Error", "GameShutdown");
        return E_FAIL;
    }
}

HRESULT GameLogic()
{
    return shell::RunGuarded("Game Logic Error", "GameLogic", GameLogicBody);
}

HRESULT RunGameFrame()
{
    return shell::RunGuarded("Game Frame Error", "RunGameFrame", RunGameFrameBody);
}

HRESULT RenderGameFrame()
{
    return shell::RunGuarded("Game Render Error", "RenderGameFrame", RenderGameFrameBody);
}
