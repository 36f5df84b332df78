/*
 * Fills the shell's hook table with lambdas that forward to the global MyDInput when they are
 * called, so wiring itself touches no device.
 */
#include "input/InputLayer.h"

#include "input/MyDInput.h"
#include "shell/GameLayers.h"

void WireInputLayer(GameLayers& layers)
{
    layers.InitializeInput = [] { return MyDInput.Initialize(); };
    layers.UpdateInput = [] { return MyDInput.Update(); };
    layers.LoadInputDynamics = [] { return MyDInput.LoadDynamics(); };
    layers.UnloadInputDynamics = [] { return MyDInput.UnloadDynamics(); };
    layers.LoadInputDynamics = [] { return MyDInput.LoadDynamics(); };
    layers.UnloadInputDynamics = [] { return MyDInput.UnloadDynamics(); };
    layers.ReleaseDirectInput = []
    {
        MyDInput.ReleaseDirectInput();
        return S_OK;
    };
    // The range test runs first, so a code outside 0 to 255 reads as up and never indexes past
    // KeyState.
    layers.KeyDown = [](int scanCode)
    { return scanCode >= 0 && scanCode < 256 && (MyDInput.Keyboard.KeyState[scanCode] & kKeyDown) != 0; };
    layers.JoystickPresent = [] { return MyDInput.Joystick.IsPresent() != 0; };
    layers.InitializeJoystick = [] { return MyDInput.Joystick.Initialize(); };
}
