// The DirectInput 8 interface the game reads its keyboard, mouse and joystick through: immediate
// (unbuffered) device states, cooperative levels, acquisition and axis ranges. Implemented over SDL2
// (real backend) or a scripted test backend (platform/dinput/testing.h).
#pragma once

#include "platform/com/com.h"
#include "platform/win32/win32.h"

// --- results ---

constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = S_FALSE; // success, nothing to do (already acquired, no polling needed)
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8D1E0001u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8D1E0002u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x8D1E0003u);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x8D1E0004u);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x8D1E0005u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x8D1E0006u);
constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x8D1E0007u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x8D1E0008u);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8D1E0009u);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x8D1E000Au);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x8D1E000Bu);

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// --- enumeration ---

constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Device classes for EnumDevices.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_DEVICE = 1;
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;

// Enumeration flags.
constexpr DWORD DIEDFL_ALLDEVICES = 0x0;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x1;

// Device types reported in DIDEVICEINSTANCE::dwDevType (low byte).
constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;

// Object types: the low byte of DIDEVICEOBJECTINSTANCE::dwType says what the object is, bits 8..23
// number it among the objects of its kind. DIDFT_ALL selects every object in EnumObjects.
constexpr DWORD DIDFT_ALL = 0x00000000;
constexpr DWORD DIDFT_RELAXIS = 0x00000001;
constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
constexpr DWORD DIDFT_AXIS = DIDFT_RELAXIS | DIDFT_ABSAXIS;
constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
constexpr DWORD DIDFT_TGLBUTTON = 0x00000008;
constexpr DWORD DIDFT_BUTTON = DIDFT_PSHBUTTON | DIDFT_TGLBUTTON;
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n)
{
    return (n & 0xffffu) << 8;
}
constexpr DWORD DIDFT_GETTYPE(DWORD type)
{
    return type & 0xffu;
}
constexpr DWORD DIDFT_GETINSTANCE(DWORD type)
{
    return (type >> 8) & 0xffffu;
}

struct DIDEVICEINSTANCEA
{
    DWORD dwSize;
    GUID guidInstance; // names this device to CreateDevice
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[MAX_PATH];
    CHAR tszProductName[MAX_PATH];
};
using DIDEVICEINSTANCE = DIDEVICEINSTANCEA;
using LPCDIDEVICEINSTANCEA = const DIDEVICEINSTANCEA*;
using LPCDIDEVICEINSTANCE = LPCDIDEVICEINSTANCEA;

struct DIDEVICEOBJECTINSTANCEA
{
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;  // offset of the object's value in the device state
    DWORD dwType; // DIDFT_* kind and instance number; the object's id for DIPH_BYID
    DWORD dwFlags;
    CHAR tszName[MAX_PATH];
};
using DIDEVICEOBJECTINSTANCE = DIDEVICEOBJECTINSTANCEA;
using LPCDIDEVICEOBJECTINSTANCEA = const DIDEVICEOBJECTINSTANCEA*;
using LPCDIDEVICEOBJECTINSTANCE = LPCDIDEVICEOBJECTINSTANCEA;

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(LPCDIDEVICEINSTANCEA instance, LPVOID ref);
using LPDIENUMDEVICESCALLBACK = LPDIENUMDEVICESCALLBACKA;
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID ref);
using LPDIENUMDEVICEOBJECTSCALLBACK = LPDIENUMDEVICEOBJECTSCALLBACKA;

// --- device states and data formats ---

// Keyboard: BYTE[256] indexed by scan code, bit 7 set while the key is down.

struct DIMOUSESTATE
{
    LONG lX; // motion since the previous read, in mouse counts
    LONG lY;
    LONG lZ;            // wheel
    BYTE rgbButtons[4]; // left, right, middle, fourth; bit 7 = pressed
};

struct DIJOYSTATE2
{
    LONG lX; // axes, within the range set with DIPROP_RANGE (0..65535 until then)
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128]; // bit 7 = pressed
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};

// A device state layout; the game uses only the three predefined ones below.
struct DIDATAFORMAT
{
    DWORD dwSize;
    DWORD dwDataSize; // size of the state GetDeviceState fills
};
using LPCDIDATAFORMAT = const DIDATAFORMAT*;

extern const DIDATAFORMAT c_dfDIKeyboard;  // 256 bytes
extern const DIDATAFORMAT c_dfDIMouse;     // DIMOUSESTATE, 16 bytes
extern const DIDATAFORMAT c_dfDIJoystick2; // DIJOYSTATE2, 272 bytes

// --- cooperative levels ---

constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4; // readable only while the window is in front
constexpr DWORD DISCL_BACKGROUND = 0x8; // readable at any time

// --- properties ---

struct DIPROPHEADER
{
    DWORD dwSize;       // of the whole property record
    DWORD dwHeaderSize; // of this header
    DWORD dwObj;        // object id (DIPH_BYID), state offset (DIPH_BYOFFSET) or 0 (DIPH_DEVICE)
    DWORD dwHow;
};
using LPCDIPROPHEADER = const DIPROPHEADER*;

struct DIPROPRANGE
{
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;

extern const GUID DIPROP_RANGE;

// --- GUIDs ---

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const IID IID_IDirectInput8A;
extern const IID IID_IDirectInputDevice8A;
#define IID_IDirectInput8 IID_IDirectInput8A
#define IID_IDirectInputDevice8 IID_IDirectInputDevice8A

// --- interfaces ---

struct IDirectInputDevice8A : IUnknown
{
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    virtual HRESULT Poll() = 0;
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) = 0;
    virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
};
using IDirectInputDevice8 = IDirectInputDevice8A;
using LPDIRECTINPUTDEVICE8A = IDirectInputDevice8A*;
using LPDIRECTINPUTDEVICE8 = IDirectInputDevice8*;

// Devices keep working (and can be unacquired and released) after their DirectInput object is gone.
struct IDirectInput8A : IUnknown
{
    virtual HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, IUnknown* outer) = 0;
    // Calls back once per device of the class, inside the call, until the callback answers DIENUM_STOP.
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                                DWORD flags) = 0;
};
using IDirectInput8 = IDirectInput8A;
using LPDIRECTINPUT8A = IDirectInput8A*;
using LPDIRECTINPUT8 = IDirectInput8*;

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* object, IUnknown* outer);
