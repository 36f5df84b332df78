// The keyboard, mouse and joystick over DirectInput. Each device recovers from lost input by
// acquiring it again a bounded number of times; a joystick that cannot be acquired again is dropped
// until the next CJoystick::Initialize.
#pragma once

#include "platform/dinput/dinput.h"

// The DirectInput object (created and released by the input owner) and the one joystick device that
// every CJoystick uses; none when null.
extern LPDIRECTINPUT8 DInputInterface;
extern LPDIRECTINPUTDEVICE8 JoystickDevice;

// Key-state bytes are indexed by DirectInput scan code; bit 7 is set while the key is down.
constexpr BYTE kKeyDown = 0x80;

class CKeyboard
{
public:
    CKeyboard();
    ~CKeyboard();
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    // Creates, formats and acquires the keyboard (read in the background). 0 or E_FAIL.
    HRESULT Initialize(LPDIRECTINPUT8 input);
    // Reads the key state, acquiring the keyboard again when its input was lost. 0 or E_FAIL.
    HRESULT Update();
    // Unacquires and releases the device.
    void Release();

    LPDIRECTINPUTDEVICE8 Device;
    BYTE KeyState[256];
};

class CMouse
{
public:
    CMouse();
    ~CMouse();
    CMouse(const CMouse&) = delete;
    CMouse& operator=(const CMouse&) = delete;

    // Creates, formats and acquires the mouse (foreground) and puts the cursor at the screen centre.
    // 0 or E_FAIL.
    HRESULT Initialize(LPDIRECTINPUT8 input);
    // Reads the state, acquiring the mouse again when its input was lost. A state that cannot be read
    // reads as no motion and no buttons. 0, or E_FAIL for an unexpected read error.
    HRESULT Poll();
    // Moves the cursor by the last motion, one pixel per mouse count, kept on the screen.
    void UpdateCursor();
    // 1 while the button (0 left, 1 right) was down in the last state, else 0.
    int IsButtonDown(int button) const;
    void GetCursorPosition(int* x, int* y) const;
    // Unacquires and releases the device and clears it.
    void Release();

    LPDIRECTINPUTDEVICE8 Device;
    DIMOUSESTATE State;
    int CursorX;
    int CursorY;
};

// The twelve joystick controls, in the order of CJoystick::ControlActive.
enum JoystickCode : int
{
    JOYSTICK_UP = 800,
    JOYSTICK_DOWN = 801,
    JOYSTICK_LEFT = 802,
    JOYSTICK_RIGHT = 803,
    JOYSTICK_BUTTON0 = 804, // buttons 0 to 7 are 804 to 811
    JOYSTICK_BUTTON7 = 811,
};
constexpr int kJoystickControls = 12;

class CJoystick
{
public:
    CJoystick();
    ~CJoystick();
    CJoystick(const CJoystick&) = delete;
    CJoystick& operator=(const CJoystick&) = delete;

    // Takes the first attached game controller that can be created and sets its axes to -1000..1000;
    // it is acquired by its first update. 0 also when none is attached; E_FAIL without a DirectInput
    // object; else the failing call's code.
    HRESULT Initialize();
    // Polls and reads the joystick into the twelve controls. Always 0.
    HRESULT UpdateInputState();
    int IsPresent() const;
    // 1 when a joystick is held and the control of code (800..811) is active, else 0.
    int IsControlActive(int code) const;
    // Unacquires and releases the joystick device and clears it.
    void Release();

    static BOOL EnumDevicesCallback(LPCDIDEVICEINSTANCE instance, LPVOID ref);
    static BOOL EnumAxesCallback(LPCDIDEVICEOBJECTINSTANCE object, LPVOID ref);

    DIJOYSTATE2 State;
    int ControlActive[kJoystickControls];
};
