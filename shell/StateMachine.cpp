// The screen state machine, the device resources of the shell's objects and the device check.
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "screens/ScreenHelpers.h"
#include "screens/SubMenu.h"
#include "shell/Game.h"
#include "shell/ScreenFactory.h"
#include "shell/core/GameState.h"
#include "shell/core/Guard.h"
#include "shell/core/Screen.h"
#include "shell/core/Trace.h"

namespace
{
// No joystick held: look for one again.
void ProbeJoystick()
{
    if (!MyDInput.Joystick.IsPresent())
        MyDInput.Joystick.Initialize();
}

// Replaces the current screen with the one NextScreenId names. The old screen is unloaded and
// deleted before the new one is created, so a failure after the delete leaves no old screen to
// return to.
HRESULT RunTransition()
{
    TraceMessage("Entering GameStateTransition!", "GameStateTransition", 1);
    if (GameState::NextScreenId == GameState::CurrentScreenId)
    {
        ReportError("Next Screen is Current Screen!", "GameStateTransition");
        return E_FAIL;
    }
    // No current screen is accepted: a transition that failed after the delete leaves none, and
    // the next attempt goes straight to creating one.
    if (GameState::CurrentScreen)
    {
        const HRESULT result = GameState::CurrentScreen->UnloadScreen();
        if (FAILED(ReportIfFailed(result, "Unload Screen Failed!", "GameStateTransition")))
            return result;
        delete GameState::CurrentScreen;
        // Cleared at once because the checks below can return early, and LoadDynamics and
        // UnloadDynamics would otherwise call into the deleted screen.
        GameState::CurrentScreen = nullptr;
    }
    // Ids 0 to 7 except 6 pass, so 6 or 8 stops here. CreateScreen can still answer null for an id
    // that passes, hence the second check.
    if (!IsScreenId(GameState::NextScreenId))
    {
        ReportError("Invalid Screen Transition!", "GameStateTransition");
        return E_FAIL;
    }
    CScreen* screen = CreateScreen(GameState::NextScreenId);
    if (!screen)
    {
        ReportError("Create New Screen Failed!", "GameStateTransition");
        return E_FAIL;
    }
    // Stored before loading, so the object still has an owner when LoadScreen fails.
    GameState::CurrentScreen = screen;
    const HRESULT result = screen->LoadScreen();
    if (FAILED(ReportIfFailed(result, "Load Screen Failed!", "GameStateTransition")))
        return result;
    // The id changes only after a successful load. Until then it names the previous screen, so
    // asking again for the screen that failed is not rejected as a transition to the current one.
    GameState::CurrentScreenId = GameState::NextScreenId;
    // A key still down from the last screen is not a choice on this one.
    screens::HoldDownKeys();
    ProbeJoystick();
    TraceMessage("Leaving GameStateTransition!", "GameStateTransition", 0);
    return S_OK;
}

// Rebuilds the device resources, the shared ones first and the current screen's last. The first
// failure ends the work and leaves the earlier steps loaded.
HRESULT LoadDynamics()
{
    TraceMessage("Entering GameLoadDynamics!", "GameLoadDynamics", 1);
    if (!D3DState::Device)
    {
        ReportError("No D3D Device!", "GameLoadDynamics");
        return E_FAIL;
    }
    // Resetting a Direct3D 8 device discards its render states, so they are set again here.
    HRESULT result = ResetD3DOptions();
    if (FAILED(ReportIfFailed(result, "Reset D3D Options Failed!", "GameLoadDynamics")))
        return result;
    result = MyDInput.LoadDynamics();
    if (FAILED(ReportIfFailed(result, "Load Direct Input Dynamics Failed!", "GameLoadDynamics")))
        return result;
    result = CFastFont::LoadDynamics();
    if (FAILED(ReportIfFailed(result, "Create Fast Font Failed!", "GameLoadDynamics")))
        return result;
    result = SubMenu.LoadDynamics();
    if (FAILED(ReportIfFailed(result, "Load SubMenu Screen Dynamics Failed!", "GameLoadDynamics")))
        return result;
    if (GameState::CurrentScreen)
    {
        result = GameState::CurrentScreen->LoadDynamics();
        if (FAILED(ReportIfFailed(result, "Load Screen Dynamics Failed!", "GameLoadDynamics")))
            return result;
    }
    TraceMessage("Leaving GameLoadDynamics!", "GameLoadDynamics", 0);
    return S_OK;
}

HRESULT UnloadDynamics()
{
    TraceMessage("Entering GameUnloadDynamics!", "GameUnloadDynamics", 1);
    // The device keeps a reference to a texture set on a stage, so it is unset before the owners
    // release theirs.
    HRESULT result = TextureManager.SetTexture(1000); // no texture on stage 0
    if (FAILED(ReportIfFailed(result, "Set No Texture Failed!", "GameUnloadDynamics")))
        return result;
    MyDInput.UnloadDynamics();
    CFastFont::UnloadDynamics();
    result = SubMenu.UnloadDynamics();
    if (FAILED(ReportIfFailed(result, "Unload SubMenu Screen Dynamics Failed!", "GameUnloadDynamics")))
        return result;
    if (GameState::CurrentScreen)
    {
        result = GameState::CurrentScreen->UnloadDynamics();
        if (FAILED(ReportIfFailed(result, "Unload Screen Dynamics Failed!", "GameUnloadDynamics")))
            return result;
    }
    TraceMessage("Leaving GameUnloadDynamics!", "GameUnloadDynamics", 0);
    return S_OK;
}

// Releases and rebuilds everything around a reset of a device that can be reset.
HRESULT ResetDevice(IDirect3DDevice8* device)
{
    // Direct3D 8 refuses a reset while resources in the default memory pool exist, so everything
    // is unloaded first.
    HRESULT result = GameUnloadDynamics();
    if (FAILED(ReportIfFailed(result, "Unload Game Dynamics Failed!", "ValidateDevice")))
        return result;
    // A held back buffer reference also makes the reset fail. The null keeps a later pass from
    // releasing it twice.
    if (D3DState::BackBuffer)
    {
        D3DState::BackBuffer->Release();
        D3DState::BackBuffer = nullptr;
    }
    result = device->Reset(&D3DState::PresentParameters);
    if (FAILED(ReportIfFailed(result, "Reset Device Failed!", "ValidateDevice")))
    {
        // The failure code travels in the quit message and becomes the program's exit code. The
        // later clear and reload failures return without posting one.
        PostQuitMessage(result);
        return result;
    }
    result = device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &D3DState::BackBuffer);
    if (FAILED(ReportIfFailed(result, "Reacquire the Back Buffer Failed!", "ValidateDevice")))
    {
        D3DState::BackBuffer = nullptr;
        PostQuitMessage(result); // the run ended on an error: the exit code says so
        return result;
    }
    result = ClearBackBuffer(0xff000000u);
    if (FAILED(ReportIfFailed(result, "Clear Back Buffer Failed!", "ValidateDevice")))
        return result;
    result = GameLoadDynamics();
    if (FAILED(ReportIfFailed(result, "Reload Dynamics Failed!", "ValidateDevice")))
        return result;
    // In the mission the player resumes; elsewhere the game goes on at once.
    if (GameState::CurrentScreenId != SCREEN_MISSION)
        SetPauseState(0);
    return S_OK;
}

// A usable device leaves the pause state alone. A lost one is only reported, and one ready for a
// reset is rebuilt by ResetDevice.
HRESULT CheckDevice()
{
    TraceMessage("Entering ValidateDevice!", "ValidateDevice", 1);
    IDirect3DDevice8* device = D3DState::Device;
    if (!device)
    {
        TraceMessage("No Device - Leaving ValidateDevice", "ValidateDevice", 0);
        return E_FAIL;
    }
    HRESULT result = device->TestCooperativeLevel();
    if (SUCCEEDED(result))
    {
        TraceMessage("Leaving ValidateDevice!", "ValidateDevice", 0);
        return S_OK;
    }
    // The pause comes before the cause is sorted out, and ResetDevice lifts it only at its very
    // end, so a lost device or a failed rebuild keeps the game paused.
    SetPauseState(1);
    // A lost device cannot be reset yet. Direct3D answers D3DERR_DEVICENOTRESET once it can, so
    // nothing is released before then.
    if (result == D3DERR_DEVICELOST)
    {
        TraceMessage("Device Lost - Leaving ValidateDevice", "ValidateDevice", 0);
        return result;
    }
    if (result == D3DERR_DEVICENOTRESET)
    {
        result = ResetDevice(device);
        if (FAILED(result))
            return result;
    }
    TraceMessage("Leaving ValidateDevice!", "ValidateDevice", 0);
    return S_OK;
}
} // namespace

// This function and the three below pass the bodies above to RunGuarded. ResetDevice calls these
// outer forms, so its unload and reload each run under their own guard inside ValidateDevice's.
HRESULT GameStateTransition()
{
    return shell::RunGuarded("Game Screen Transition Error", "GameStateTransition", RunTransition);
}

HRESULT GameLoadDynamics()
{
    return shell::RunGuarded("Load Game Dynamics Error", "GameLoadDynamics", LoadDynamics);
}

HRESULT GameUnloadDynamics()
{
    return shell::RunGuarded("UnloadGame Dynamics Error", "GameUnloadDynamics", UnloadDynamics);
}

HRESULT ValidateDevice()
{
    return shell::RunGuarded("Device Validation Error", "ValidateDevice", CheckDevice);
}
