// The game's input owner: the DirectInput object, the keyboard, mouse and joystick, the mouse
// cursor, and the bindings of the nine player actions to one key and one joystick control each.
#pragma once

#include "input/InputDevices.h"
#include "platform/d3dx/d3dx8.h"

// The index of an action in the binding maps.
enum PlayerAction : int
{
    ACTION_FORWARD = 0,
    ACTION_REVERSE = 1,
    ACTION_LEFT = 2,
    ACTION_RIGHT = 3,
    ACTION_FIRE = 4,
    ACTION_SPECIAL = 5,
    ACTION_HLW = 6,
    ACTION_STRAFE = 7,
    ACTION_OBJ = 8,
};
constexpr int kPlayerActions = 9;

// The bindings a new game starts with: the arrows, F, G, S, D and N; the stick and buttons 0, 1, 3,
// 6 and 7.
constexpr int kDefaultKeyboardMap[kPlayerActions] = {200, 208, 203, 205, 33, 34, 31, 32, 49};
constexpr int kDefaultJoystickMap[kPlayerActions] = {800, 801, 802, 803, 804, 805, 807, 810, 811};

// The text of an unnamed (and so unbindable) control.
constexpr const char* kNoControlName = "------";

class CMyDInput
{
public:
    CMyDInput();
    ~CMyDInput();
    CMyDInput(const CMyDInput&) = delete;
    CMyDInput& operator=(const CMyDInput&) = delete;

    // Creates the DirectInput object, then the keyboard, the mouse and the joystick. 0 or the failing
    // code.
    HRESULT Initialize();
    // Reads the keyboard, the mouse (and moves the cursor) and the joystick. 0 or the failing code.
    HRESULT Update();
    // Releases the DirectInput object; the remaining reference count, 0 when none was held.
    ULONG ReleaseDirectInput();

    // Loads the cursor texture and makes the cursor sprite (when none is held). 0 or a failure code.
    HRESULT LoadDynamics();
    // Unloads the cursor texture and releases the sprite.
    HRESULT UnloadDynamics();
    // Draws the cursor image with its top-left corner at the cursor position. 0 or E_FAIL.
    HRESULT RenderCursor();

    // Copies the name of a control code (at most 6 characters and the terminator) into text; nothing
    // when text is null.
    static void GetControlName(int code, char* text);
    // 1 when the code may be bound on the keyboard (keyboard 1) or the joystick (keyboard 0).
    static int IsBindableControl(int code, int keyboard);

    // Bind the action to a keyboard code (keyboard 1) or a joystick code (keyboard 0); code -1 takes
    // the control held now. 1 when a binding was made, 0 when nothing changed.
    int SetForwardControl(int keyboard, int code) { return SetControl(ACTION_FORWARD, keyboard, code); }
    int SetReverseControl(int keyboard, int code) { return SetControl(ACTION_REVERSE, keyboard, code); }
    int SetLeftControl(int keyboard, int code) { return SetControl(ACTION_LEFT, keyboard, code); }
    int SetRightControl(int keyboard, int code) { return SetControl(ACTION_RIGHT, keyboard, code); }
    int SetFireControl(int keyboard, int code) { return SetControl(ACTION_FIRE, keyboard, code); }
    int SetSpecialControl(int keyboard, int code) { return SetControl(ACTION_SPECIAL, keyboard, code); }
    int SetHLWControl(int keyboard, int code) { return SetControl(ACTION_HLW, keyboard, code); }
    int SetStrafeControl(int keyboard, int code) { return SetControl(ACTION_STRAFE, keyboard, code); }
    int SetObjectiveControl(int keyboard, int code) { return SetControl(ACTION_OBJ, keyboard, code); }

    CKeyboard Keyboard;
    CMouse Mouse;
    CJoystick Joystick;
    ID3DXSprite* CursorSprite;
    // The scan code and the joystick code bound to each action, -1 when none.
    int KeyboardMap[kPlayerActions];
    int JoystickMap[kPlayerActions];

private:
    int SetControl(int action, int keyboard, int code);
    // The control held now on that device, -1 when none.
    int CaptureControl(int keyboard) const;
};

// The one input owner of the game, built before WinMain with the default bindings.
extern CMyDInput MyDInput;
