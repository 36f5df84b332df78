// What the DirectInput objects need from the machine: key, mouse and joystick states and window
// focus. One backend serves all objects; the SDL one is the default, tests install a scripted one.
#pragma once

#include "platform/dinput/dinput.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dinput
{

enum class DeviceKind
{
    Keyboard,
    Mouse,
    Joystick,
};

// Device calls a backend may answer in place of the device (scripted failures).
enum class DeviceCall
{
    SetDataFormat,
    SetCooperativeLevel,
    Acquire,
    GetDeviceState,
    Poll,
    EnumObjects,
    SetProperty,
};

// One attached game controller as the backend lists it.
struct JoystickEntry
{
    std::uint32_t id; // stable while it stays plugged in
    std::string name;
};

// An opened game controller. Axis positions are raw 16-bit values (-32768..32767) that the device
// scales into the range set on the axis.
class JoystickSource
{
public:
    virtual ~JoystickSource() = default;
    virtual bool IsAttached() = 0;
    virtual void Update() = 0; // take a fresh reading
    virtual int AxisCount() = 0;
    virtual int ButtonCount() = 0;
    virtual std::int16_t Axis(int axis) = 0;
    virtual bool Button(int button) = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;

    // Whether the program's window is the one in front (foreground devices need it).
    virtual bool IsForeground() = 0;
    // Brings pending system input into the states below.
    virtual void PumpInput() {}
    virtual void ReadKeyboard(BYTE state[256]) = 0;
    // Motion and wheel since the previous read (consumed by the read), and the buttons.
    virtual void ReadMouse(DIMOUSESTATE* state) = 0;
    virtual void DiscardMouseMotion() = 0;
    virtual std::vector<JoystickEntry> ListJoysticks() = 0;
    // Null when the controller is gone or cannot be opened.
    virtual std::unique_ptr<JoystickSource> OpenJoystick(std::uint32_t id) = 0;

    // A scripted answer that replaces the call, or nothing to run it normally.
    virtual std::optional<HRESULT> Intercept(DeviceKind, DeviceCall) { return std::nullopt; }
    virtual std::optional<HRESULT> InterceptCreateDevice(DeviceKind, std::uint32_t /*joystickId*/)
    {
        return std::nullopt;
    }
    virtual std::optional<HRESULT> InterceptCreate() { return std::nullopt; }
    // Every device and DirectInput call with its answer, for tests that check call order.
    virtual void Record(const std::string&) {}
    // Live objects by kind ("DirectInput", "Keyboard", "Mouse", "Joystick"), for tests of releases.
    virtual void CountObject(const char* /*kind*/, int /*delta*/) {}
    // A foreground mouse is acquired (true) or let go (false): the SDL backend then takes relative
    // motion from the pointer.
    virtual void CaptureMouse(bool) {}
    // The range set on a joystick axis (object instance number).
    virtual void RangeSet(std::uint32_t /*joystickId*/, DWORD /*axis*/, LONG /*min*/, LONG /*max*/) {}
};

// The backend in use: the installed test backend, else the SDL one (created on first use and kept
// alive by every object that holds it).
std::shared_ptr<Backend> CurrentBackend();
void InstallBackend(std::shared_ptr<Backend> backend); // null returns to the SDL one
std::shared_ptr<Backend> CreateSdlBackend();

// The SDL scancode to DirectInput scan code table (0 when the key has no code), and whether a
// DirectInput scan code is one a key of the table produces.
BYTE ScanCodeFromSdl(int sdlScancode);
bool IsKnownScanCode(BYTE code);

// Raw axis value scaled into min..max (the full raw range maps onto the full range).
LONG ScaleAxis(std::int16_t raw, LONG min, LONG max);

} // namespace dinput
