// The screen state machine, the device resources of the shell's objects and the device check.
#include "shell/Game.h"
#include "shell/GameLayers.h"
#include "shell/GameState.h"
#include "shell/Guard.h"
#include "shell/Screen.h"
#include "shell/ScreenFactory.h"
#include "shell/Trace.h"

namespace
{
// No joystick held: look for one again.
void ProbeJoystick()
{
    GameLayers& layers = Layers();
    if (!CallLayer(layers.JoystickPresent, false))
        CallLayer(layers.InitializeJoystick, S_OK);
}
} // namespace

int SetNextScreen(int id)
{
    GameState::NextScreenId = id;
    return id;
}

HRESULT GameStateTransition()
{
    return shell::RunGuarded("Game Screen Transition Error", "GameStateTransition",
                             []() -> HRESULT
                             {
                                 TraceMessage("Entering GameStateTransition!", "GameStateTransition", 1);
                                 if (GameState::NextScreenId == GameState::CurrentScreenId)
                                 {
                                     ReportError("Next Screen is Current Screen!", "GameStateTransition");
                                     return E_FAIL;
                                 }
                                 if (GameState::CurrentScreen)
                                 {
                                     const HRESULT result = GameState::CurrentScreen->UnloadScreen();
                                     if (FAILED(result))
                                     {
                                         ReportError("Unload Screen Failed!", "GameStateTransition");
                                         return result;
                                     }
                                     delete GameState::CurrentScreen;
                                     GameState::CurrentScreen = nullptr;
                                 }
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
                                 GameState::CurrentScreen = screen;
                                 const HRESULT result = screen->LoadScreen();
                                 if (FAILED(result))
                                 {
                                     ReportError("Load Screen Failed!", "GameStateTransition");
                                     return result;
                                 }
                                 GameState::CurrentScreenId = GameState::NextScreenId;
                                 ProbeJoystick();
                                 TraceMessage("Leaving GameStateTransition!", "GameStateTransition", 0);
                                 return S_OK;
                             });
}

HRESULT GameLoadDynamics()
{
    return shell::RunGuarded("Load Game Dynamics Error", "GameLoadDynamics",
                             []() -> HRESULT
                             {
                                 TraceMessage("Entering GameLoadDynamics!", "GameLoadDynamics", 1);
                                 GameLayers& layers = Layers();
                                 if (!CallLayer(layers.HasDevice, false))
                                 {
                                     ReportError("No D3D Device!", "GameLoadDynamics");
                                     return E_FAIL;
                                 }
                                 struct Step
                                 {
                                     const std::function<HRESULT()>& hook;
                                     const char* failure;
                                 };
                                 const Step steps[] = {
                                     {layers.ResetD3DOptions, "Reset D3D Options Failed!"},
                                     {layers.LoadInputDynamics, "Load Direct Input Dynamics Failed!"},
                                     {layers.LoadFontDynamics, "Create Fast Font Failed!"},
                                 };
                                 for (const Step& step : steps)
                                 {
                                     const HRESULT result = CallLayer(step.hook, S_OK);
                                     if (FAILED(result))
                                     {
                                         ReportError(step.failure, "GameLoadDynamics");
                                         return result;
                                     }
                                 }
                                 if (CScreen* menu = CallLayer<CScreen*>(layers.OverlayMenu, nullptr))
                                 {
                                     const HRESULT result = menu->LoadDynamics();
                                     if (FAILED(result))
                                     {
                                         ReportError("Load SubMenu Screen Dynamics Failed!",
                                                     "GameLoadDynamics");
                                         return result;
                                     }
                                 }
                                 if (GameState::CurrentScreen)
                                 {
                                     const HRESULT result = GameState::CurrentScreen->LoadDynamics();
                                     if (FAILED(result))
                                     {
                                         ReportError("Load Screen Dynamics Failed!", "GameLoadDynamics");
                                         return result;
                                     }
                                 }
                                 TraceMessage("Leaving GameLoadDynamics!", "GameLoadDynamics", 0);
                                 return S_OK;
                             });
}

HRESULT GameUnloadDynamics()
{
    return shell::RunGuarded(
        "UnloadGame Dynamics Error", "GameUnloadDynamics",
        []() -> HRESULT
        {
            TraceMessage("Entering GameUnloadDynamics!", "GameUnloadDynamics", 1);
            GameLayers& layers = Layers();
            HRESULT result = CallLayer(layers.SetTexture, S_OK, DWORD{1000}); // no texture on stage 0
            if (FAILED(result))
            {
                ReportError("Set No Texture Failed!", "GameUnloadDynamics");
                return result;
            }
            CallLayer(layers.UnloadInputDynamics, S_OK);
            CallLayer(layers.UnloadFontDynamics, S_OK);
            if (CScreen* menu = CallLayer<CScreen*>(layers.OverlayMenu, nullptr))
            {
                result = menu->UnloadDynamics();
                if (FAILED(result))
                {
                    ReportError("Unload SubMenu Screen Dynamics Failed!", "GameUnloadDynamics");
                    return result;
                }
            }
            if (GameState::CurrentScreen)
            {
                result = GameState::CurrentScreen->UnloadDynamics();
                if (FAILED(result))
                {
                    ReportError("Unload Screen Dynamics Failed!", "GameUnloadDynamics");
                    return result;
                }
            }
            TraceMessage("Leaving GameUnloadDynamics!", "GameUnloadDynamics", 0);
            return S_OK;
        });
}

HRESULT ValidateDevice()
{
    return shell::RunGuarded(
        "Device Validation Error", "ValidateDevice",
        []() -> HRESULT
        {
            TraceMessage("Entering ValidateDevice!", "ValidateDevice", 1);
            GameLayers& layers = Layers();
            if (!CallLayer(layers.HasDevice, false))
            {
                TraceMessage("No Device - Leaving ValidateDevice", "ValidateDevice", 0);
                return E_FAIL;
            }
            HRESULT result = CallLayer(layers.TestCooperativeLevel, S_OK);
            if (SUCCEEDED(result))
            {
                TraceMessage("Leaving ValidateDevice!", "ValidateDevice", 0);
                return S_OK;
            }
            SetPauseState(1);
            if (result == D3DERR_DEVICELOST)
            {
                TraceMessage("Device Lost - Leaving ValidateDevice", "ValidateDevice", 0);
                return result;
            }
            if (result != D3DERR_DEVICENOTRESET)
            {
                TraceMessage("Leaving ValidateDevice!", "ValidateDevice", 0);
                return S_OK;
            }

            result = GameUnloadDynamics();
            if (FAILED(result))
            {
                ReportError("Unload Game Dynamics Failed!", "ValidateDevice");
                return result;
            }
            result = CallLayer(layers.ResetDevice, S_OK);
            if (FAILED(result))
            {
                ReportError("Reset Device Failed!", "ValidateDevice");
                PostQuitMessage(result);
                return result;
            }
            result = CallLayer(layers.ReacquireBackBuffer, S_OK);
            if (FAILED(result))
            {
                ReportError("Reacquire the Back Buffer Failed!", "ValidateDevice");
                PostQuitMessage(result); // the run ended on an error: the exit code says so
                return result;
            }
            result = CallLayer(layers.ClearBackBuffer, S_OK, DWORD{0xff000000u});
            if (FAILED(result))
            {
                ReportError("Clear Back Buffer Failed!", "ValidateDevice");
                return result;
            }
            result = GameLoadDynamics();
            if (FAILED(result))
            {
                ReportError("Reload Dynamics Failed!", "ValidateDevice");
                return result;
            }
            if (GameState::CurrentScreenId != SCREEN_MISSION)
                SetPauseState(0);
            TraceMessage("Leaving ValidateDevice!", "ValidateDevice", 0);
            return S_OK;
        });
}
