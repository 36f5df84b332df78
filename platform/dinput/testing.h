// Scripted input for tests: while a ScriptedInput lives, every DirectInput object created uses it in
// place of SDL. Tests set key bytes, mouse motion and buttons, plug and unplug joysticks, move their
// axes and buttons, take the window out of the front, make calls fail, and read back what the devices
// were told.
#pragma once

#include "platform/dinput/Backend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dinput::testing
{

using dinput::DeviceCall;
using dinput::DeviceKind;

struct JoystickDescription
{
    std::string name = "Test Pad";
    int axes = 2;
    int buttons = 12;
};

class ScriptedBackend;

class ScriptedInput
{
public:
    ScriptedInput();
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // Keyboard: the byte the state holds for a scan code (SetKey writes 0x80 or 0).
    void SetKeyByte(int code, BYTE value);
    void SetKey(int code, bool down) { SetKeyByte(code, down ? 0x80 : 0x00); }
    void ReleaseAllKeys();

    // Mouse: motion adds up until the next read; buttons 0..3 stay as set.
    void MoveMouse(LONG dx, LONG dy, LONG wheel = 0);
    void SetMouseButton(int button, bool down);

    // Joysticks, listed in the order plugged in. The id names the controller in the calls below.
    std::uint32_t PlugJoystick(const JoystickDescription& description = {});
    void UnplugJoystick(std::uint32_t id);
    // The value the device reports on that axis, in the range last set on it (0..65535 before).
    void SetJoystickAxis(std::uint32_t id, int axis, LONG value);
    void SetJoystickButton(std::uint32_t id, int button, bool down);
    // The range last set on an axis of the controller; (0, 65535) when none was set.
    std::pair<LONG, LONG> JoystickAxisRange(std::uint32_t id, int axis) const;

    // Window focus (foreground devices need it); in front at start.
    void SetForeground(bool inFront);

    // The next `times` calls of that kind on devices of that kind answer `code` (a failure) and do
    // nothing else. Later calls run normally.
    void FailCall(DeviceKind kind, DeviceCall call, HRESULT code, int times = 1);
    // CreateDevice of the keyboard, the mouse, or (id 0) any joystick or (id) that joystick.
    void FailCreateDevice(DeviceKind kind, HRESULT code, std::uint32_t joystickId = 0);
    void FailDirectInputCreate(HRESULT code);
    // How many times a device call was made on devices of that kind, failed ones included.
    int CallCount(DeviceKind kind, DeviceCall call) const;

    // Every call with its answer ("Keyboard.Acquire -> DI_OK"), successful reads and polls excepted.
    const std::vector<std::string>& Log() const;
    void ClearLog();
    // Live objects: "DirectInput", "Keyboard", "Mouse", "Joystick".
    int LiveObjects(const std::string& kind) const;

private:
    std::shared_ptr<ScriptedBackend> backend_;
};

} // namespace dinput::testing
