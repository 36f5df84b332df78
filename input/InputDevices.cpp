/*
 * Turns DirectInput devices into stored snapshots of keys, mouse and stick. Each device is
 * created, given its data format and then its cooperative level before it is acquired; after that
 * one update per frame refreshes the snapshot, and the query methods answer from it. The keyboard
 * and the mouse each hold their own device, while the joystick works on the two globals, which its
 * enumeration callbacks also use. The main window must exist before any Initialize, and the screen
 * size must be known before the mouse's.
 */
#include "input/InputDevices.h"

#include "graphics/D3DState.h"
#include "shell/core/AppState.h"
#include "shell/core/Trace.h"

#include <algorithm>
#include <cstring>

LPDIRECTINPUT8 DInputInterface = nullptr;
LPDIRECTINPUTDEVICE8 JoystickDevice = nullptr;

namespace
{

// Acquire attempts after lost input: the keyboard and the mouse try this many times in all, the
// joystick this many more after its first.
constexpr int kAcquireAttempts = 51;

// The stick reads as pushed beyond this distance from the centre of its -1000..1000 range.
constexpr LONG kDeadZone = 250;
// Each axis is given this range, so the dead zone is a quarter of the travel to either side
// whatever the stick's native units are.
constexpr LONG kAxisMin = -1000;
constexpr LONG kAxisMax = 1000;

// position + motion, kept within 0..size - 1 (0 while there is no screen yet).
int KeepWithin(int position, LONG motion, int size)
{
    // The sum is formed in 64 bits so that it cannot overflow. With size 640, position 630 and
    // motion 25 give 655, cut to 639; position 5 and motion -20 give 0. For size 0 the upper bound
    // is -1, and the outer max turns that into 0.
    const long long moved = static_cast<long long>(position) + motion;
    return static_cast<int>(std::max(0LL, std::min(moved, static_cast<long long>(size) - 1)));
}

// Takes the pointer by reference so that the owner's own variable becomes null, which makes
// repeated releases do nothing.
void ReleaseDevice(LPDIRECTINPUTDEVICE8& device)
{
    if (device)
    {
        device->Unacquire();
        device->Release();
        device = nullptr;
    }
}

} // namespace

// --- keyboard ---

CKeyboard::CKeyboard() : Device(nullptr), KeyState{} {}

CKeyboard::~CKeyboard()
{
    Release();
}

// A step that fails after CreateDevice leaves Device set, so a non-null Device does not prove that
// the setup finished. Release or the next Initialize frees it.
HRESULT CKeyboard::Initialize(LPDIRECTINPUT8 input)
{
    static const char* const kName = "CKeyboard::Initialize";
    TraceMessage("Entering CKeyboard::Initialize!", kName, 1);
    if (!input)
    {
        TraceMessage("No DInput Interface - Leaving Initialize!", kName, 0);
        return E_FAIL;
    }
    // Frees the device of an earlier call, whose pointer CreateDevice would otherwise overwrite
    // and leak.
    ReleaseDevice(Device);
    if (FAILED(input->CreateDevice(GUID_SysKeyboard, &Device, nullptr)))
    {
        ReportError("CreateDevice failed", kName);
        return E_FAIL;
    }
    if (FAILED(Device->SetDataFormat(&c_dfDIKeyboard)))
    {
        ReportError("Set keyboard data format failed", kName);
        return E_FAIL;
    }
    if (FAILED(Device->SetCooperativeLevel(AppState::MainWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
    {
        ReportError("Set keyboard cooperative level failed", kName);
        return E_FAIL;
    }
    if (FAILED(Device->Acquire()))
    {
        ReportError("Unable to acquire keyboard", kName);
        return E_FAIL;
    }
    TraceMessage("Leaving CKeyboard::Initialize!", kName, 0);
    return S_OK;
}

// The failure paths do not clear KeyState, unlike the mouse's, so after E_FAIL the array must not
// be taken for the current keys.
HRESULT CKeyboard::Update()
{
    static const char* const kName = "CKeyboard::Update";
    TraceMessage("Entering CKeyboard::Update!", kName, 1);
    if (!Device)
    {
        TraceMessage("Keyboard not Initialized - Leaving Update!", kName, 0);
        return E_FAIL;
    }
    HRESULT result = Device->GetDeviceState(sizeof KeyState, KeyState);
    if (SUCCEEDED(result))
    {
        TraceMessage("Leaving CKeyboard::Update!", kName, 0);
        return S_OK;
    }
    if (result != DIERR_INPUTLOST)
    {
        TraceMessage("Error Getting Keyboard State - Leaving Update!", kName, 0);
        return E_FAIL;
    }
    int attempts = 0;
    // Only lost input repeats the loop: success or any other error ends it after that call, and 51
    // lost results in a row give up.
    do
    {
        result = Device->Acquire();
        ++attempts;
    } while (result == DIERR_INPUTLOST && attempts < kAcquireAttempts);
    if (FAILED(result))
    {
        TraceMessage("Keyboard not Acquired - Leaving Update!", kName, 0);
        return E_FAIL;
    }
    // Reading again here gives the caller keys in the same frame as the recovery.
    Device->GetDeviceState(sizeof KeyState, KeyState);
    TraceMessage("Leaving CKeyboard::Update!", kName, 0);
    return S_OK;
}

void CKeyboard::Release()
{
    ReleaseDevice(Device);
}

// --- mouse ---

CMouse::CMouse() : Device(nullptr), State{}, CursorX(0), CursorY(0) {}

CMouse::~CMouse()
{
    Release();
}

HRESULT CMouse::Initialize(LPDIRECTINPUT8 input)
{
    static const char* const kName = "CMouse::Initialize";
    TraceMessage("Entering CMouse::Initialize!", kName, 1);
    if (!input)
    {
        TraceMessage("No DInput Interface - Leaving Initialize!", kName, 0);
        return E_FAIL;
    }
    ReleaseDevice(Device);
    if (FAILED(input->CreateDevice(GUID_SysMouse, &Device, nullptr)))
    {
        ReportError("CreateDevice Mouse Failed!", kName);
        return E_FAIL;
    }
    if (FAILED(Device->SetDataFormat(&c_dfDIMouse)))
    {
        ReportError("SetDataFormat Failed!", kName);
        return E_FAIL;
    }
    // At the foreground level DirectInput takes the mouse away when the window loses the focus,
    // which is why Poll has to be ready to acquire it again.
    if (FAILED(Device->SetCooperativeLevel(AppState::MainWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
    {
        ReportError("CMouse SetCooperativeLevel Failed!", kName);
        return E_FAIL;
    }
    if (FAILED(Device->Acquire()))
    {
        ReportError("Acquire mouse Failed!", kName);
        return E_FAIL;
    }
    // The device reports motion, not a position, so the cursor needs a starting point of its own:
    // a 640 by 480 screen gives 320, 240.
    CursorX = D3DState::ScreenWidth / 2;
    CursorY = D3DState::ScreenHeight / 2;
    TraceMessage("Leaving CMouse::Initialize!", kName, 0);
    return S_OK;
}

HRESULT CMouse::Poll()
{
    static const char* const kName = "CMouse::Poll";
    TraceMessage("Entering CMouse::Poll!", kName, 1);
    if (!Device)
    {
        // Nothing to read from: no motion and no buttons.
        State = {};
        TraceMessage("Mouse not Initialized - Leaving Poll!", kName, 0);
        return E_FAIL;
    }
    HRESULT result = Device->GetDeviceState(sizeof State, &State);
    if (SUCCEEDED(result))
    {
        TraceMessage("Leaving CMouse::Poll!", kName, 0);
        return S_OK;
    }
    // A state that cannot be read must not repeat the last motion or keep a button held.
    State = {};
    // Both codes mean that the device must be acquired again: lost input is reported when the
    // mouse is taken away, not acquired on reads after that.
    if (result != DIERR_INPUTLOST && result != DIERR_NOTACQUIRED)
    {
        TraceMessage("Error Getting Mouse Data - Leaving Poll!", kName, 0);
        return E_FAIL;
    }
    int attempts = 0;
    do
    {
        result = Device->Acquire();
        ++attempts;
    } while ((result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) && attempts < kAcquireAttempts);
    // Another program holding the mouse is an ordinary situation, not an error. State is already
    // zeroed, so the caller sees an idle mouse.
    if (result == DIERR_OTHERAPPHASPRIO)
    {
        TraceMessage("Other App Has Mouse - Leaving Poll!", kName, 0);
        return S_OK;
    }
    if (FAILED(result))
    {
        TraceMessage("Mouse Reacquire Failed - Leaving Poll!", kName, 0);
        return S_OK;
    }
    Device->GetDeviceState(sizeof State, &State);
    TraceMessage("Leaving CMouse::Poll!", kName, 0);
    return S_OK;
}

// State holds the motion since the previous read, so this belongs once after each Poll; a second
// call would apply the same motion again.
void CMouse::UpdateCursor()
{
    CursorX = KeepWithin(CursorX, State.lX, D3DState::ScreenWidth);
    CursorY = KeepWithin(CursorY, State.lY, D3DState::ScreenHeight);
}

int CMouse::IsButtonDown(int button) const
{
    // The button array holds one byte per button, so its size in bytes is also its count: 0 to 3
    // are valid, and other numbers read as not pressed.
    if (button < 0 || button >= static_cast<int>(sizeof State.rgbButtons))
    {
        return 0;
    }
    return (State.rgbButtons[button] & kKeyDown) ? 1 : 0;
}

void CMouse::GetCursorPosition(int* x, int* y) const
{
    // Either pointer may be null when only one coordinate is wanted.
    if (x)
    {
        *x = CursorX;
    }
    if (y)
    {
        *y = CursorY;
    }
}

void CMouse::Release()
{
    ReleaseDevice(Device);
}

// --- joystick ---

CJoystick::CJoystick() : State{}, ControlActive{} {}

// The device is shared, so destroying any CJoystick takes it away from the others as well.
CJoystick::~CJoystick()
{
    Release();
}

// Runs inside EnumDevices, once per attached controller, until one can be created. The result
// travels through JoystickDevice, which must stay null after a failure because Initialize tests it
// to learn whether a joystick was found.
BOOL CJoystick::EnumDevicesCallback(LPCDIDEVICEINSTANCE instance, LPVOID)
{
    if (FAILED(DInputInterface->CreateDevice(instance->guidInstance, &JoystickDevice, nullptr)))
    {
        JoystickDevice = nullptr;
        return DIENUM_CONTINUE;
    }
    return DIENUM_STOP;
}

BOOL CJoystick::EnumAxesCallback(LPCDIDEVICEOBJECTINSTANCE object, LPVOID)
{
    if (!(object->dwType & DIDFT_AXIS))
    {
        return DIENUM_CONTINUE;
    }
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // With DIPH_BYID the object's type value, which includes its instance number, selects this
    // single axis rather than the whole device.
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = DIPH_BYID;
    range.lMin = kAxisMin;
    range.lMax = kAxisMax;
    if (FAILED(JoystickDevice->SetProperty(DIPROP_RANGE, &range.diph)))
    {
        return DIENUM_STOP;
    }
    return DIENUM_CONTINUE;
}

// Enumeration comes first because it supplies the device that the later steps configure.
// EnumDevices also succeeds when it finds nothing, hence the separate null test after it.
HRESULT CJoystick::Initialize()
{
    static const char* const kName = "CJoystick::Initialize";
    TraceMessage("Entering CJoystick::Initialize!", kName, 1);
    if (!DInputInterface)
    {
        TraceMessage("No DInput Interface - Leaving Initialize!", kName, 0);
        return E_FAIL;
    }
    ReleaseDevice(JoystickDevice);
    HRESULT result = DInputInterface->EnumDevices(DI8DEVCLASS_GAMECTRL, &CJoystick::EnumDevicesCallback, this,
                                                  DIEDFL_ATTACHEDONLY);
    if (FAILED(result))
    {
        ReportError("Enum Joystick devices Failed!", kName);
        return result;
    }
    if (!JoystickDevice)
    {
        TraceMessage("No Joystick - Leaving Initialize!", kName, 0);
        return S_OK;
    }
    if (FAILED(result = JoystickDevice->SetDataFormat(&c_dfDIJoystick2)))
    {
        ReportError("Set Joystick Data Format Failed!", kName);
        return result;
    }
    if (FAILED(result = JoystickDevice->SetCooperativeLevel(AppState::MainWindow,
                                                            DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
    {
        ReportError("Set Joystick Cooperative Level Failed!", kName);
        return result;
    }
    // The ranges are set while the device is still unacquired, as DirectInput refuses such
    // property changes on an acquired one.
    if (FAILED(result = JoystickDevice->EnumObjects(&CJoystick::EnumAxesCallback, this, DIDFT_ALL)))
    {
        ReportError("Enumerate Joystick Objects Failed!", kName);
        return result;
    }
    TraceMessage("Leaving CJoystick::Initialize!", kName, 0);
    return S_OK;
}

HRESULT CJoystick::UpdateInputState()
{
    static const char* const kName = "CJoystick::UpdateInputState";
    TraceMessage("Entering CJoystick::UpdateInputState!", kName, 1);
    if (!JoystickDevice)
    {
        TraceMessage("No Device Ptr - Leaving UpdateInputState!", kName, 0);
        return S_OK;
    }
    // Poll also fails on a device that is not yet acquired, so the first update after Initialize
    // normally acquires the stick and reports no controls; readings start with the next one.
    if (FAILED(JoystickDevice->Poll()))
    {
        HRESULT result = JoystickDevice->Acquire();
        for (int retry = 0; result == DIERR_INPUTLOST && retry < kAcquireAttempts; ++retry)
        {
            result = JoystickDevice->Acquire();
        }
        // Errors other than lost input skip the retries. Whatever failure remains drops the
        // device, and later updates then stop at the null check above.
        if (FAILED(result))
        {
            ReleaseDevice(JoystickDevice);
        }
        // No reading this frame: nothing stays pressed from an older one.
        std::fill(std::begin(ControlActive), std::end(ControlActive), 0);
        TraceMessage("Poll Problem - Leaving UpdateInputState!", kName, 0);
        return S_OK;
    }
    // Unlike a failed acquire, a failed read keeps the device, so the next update simply tries
    // again.
    if (FAILED(JoystickDevice->GetDeviceState(sizeof State, &State)))
    {
        std::fill(std::begin(ControlActive), std::end(ControlActive), 0);
        TraceMessage("Read Joystick Problem - Leaving UpdateInputState!", kName, 0);
        return S_OK;
    }
    // The button loop only ever sets entries, so released buttons have to be cleared beforehand.
    std::fill(std::begin(ControlActive), std::end(ControlActive), 0);
    for (int button = 0; button < 8; ++button)
    {
        if (State.rgbButtons[button] & kKeyDown)
        {
            // Entries are indexed by code minus 800: button 3 lands at 804 - 800 + 3 = 7, the
            // place of code 807.
            ControlActive[JOYSTICK_BUTTON0 - JOYSTICK_UP + button] = 1;
        }
    }
    // Both comparisons are strict: an lX of -400 sets left, while exactly 250 sets neither side.
    // Negative lY is up. The axes are tested separately, so a diagonal push activates two
    // controls.
    ControlActive[JOYSTICK_LEFT - JOYSTICK_UP] = State.lX < -kDeadZone;
    ControlActive[JOYSTICK_RIGHT - JOYSTICK_UP] = State.lX > kDeadZone;
    ControlActive[JOYSTICK_UP - JOYSTICK_UP] = State.lY < -kDeadZone;
    ControlActive[JOYSTICK_DOWN - JOYSTICK_UP] = State.lY > kDeadZone;
    TraceMessage("Leaving CJoystick::UpdateInputState!", kName, 0);
    return S_OK;
}

int CJoystick::IsPresent() const
{
    return JoystickDevice ? 1 : 0;
}

int CJoystick::IsControlActive(int code) const
{
    // Release leaves ControlActive as it was, so the device test keeps old presses from being
    // reported. The range test keeps the index within 0 to 11.
    if (!JoystickDevice || code < JOYSTICK_UP || code > JOYSTICK_BUTTON7)
    {
        return 0;
    }
    return ControlActive[code - JOYSTICK_UP] ? 1 : 0;
}

void CJoystick::Release()
{
    ReleaseDevice(JoystickDevice);
}
