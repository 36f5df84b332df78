/*
 * Reads an action from the keyboard first and the joystick second, and advances the hold counters
 * that callers pass in by reference, one step per call.
 */
#include "mission/PlayerInput.h"

#include "input/MyDInput.h"

PlayerInputState PlayerInput;

int IsActionActive(int action)
{
    if (action < 0 || action >= kPlayerActions)
        return 0;
    const int key = MyDInput.KeyboardMap[action];
    // The range check keeps an unbound or odd key code from reading outside KeyState.
    if (key >= 0 && key < 256 && (MyDInput.Keyboard.KeyState[key] & kKeyDown) != 0)
        return 1;
    return MyDInput.Joystick.IsControlActive(MyDInput.JoystickMap[action]) ? 1 : 0;
}

int RaiseTurnRamp(int& ramp)
{
    if (ramp < 0)
        ramp = 0;
    if (ramp < playerinput::kRampTop)
        ++ramp;
    // Integer division: ramp 1 gives 0, 2 gives 1 and 6 gives 3.
    return ramp / 2;
}

bool RunCruiseLatch(bool held, int& hold, int& oppositeHold)
{
    if (held || hold == playerinput::kCruiseHold)
    {
        oppositeHold = 0;
        if (hold < playerinput::kCruiseHold)
            ++hold;
        return true;
    }
    hold = 0;
    return false;
}
