// DirectInput objects over the scripted backend: creation, data formats, cooperative levels,
// acquisition and focus, state reads, joystick enumeration, objects and ranges, scripted failures.
#include "platform/dinput/dinput.h"
#include "platform/dinput/testing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{

using dinput::testing::DeviceCall;
using dinput::testing::DeviceKind;
using dinput::testing::ScriptedInput;
using ::testing::Contains;
using ::testing::ElementsAre;

// No window is created for this value; the tests only hand it over as a non-null handle.
HWND const kWindow = reinterpret_cast<HWND>(0x100);

// Each test drives real calls on the DirectInput interfaces while script_ plays the hardware and
// the window focus. As a member, script_ exists before SetUp runs and outlives TearDown, so the
// objects made here stay within its lifetime.
class DirectInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(DirectInput8Create(win32::ThisModule(), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(&input_), nullptr),
                  DI_OK);
    }

    // Releases one reference for each entry in devices_ and one for input_. A test that releases a
    // device itself must take it out of devices_ first, and one that releases input_ must set it
    // to null, or the object is released twice.
    void TearDown() override
    {
        for (IDirectInputDevice8* device : devices_)
        {
            device->Release();
        }
        if (input_)
        {
            input_->Release();
        }
    }

    // A device with its data format and cooperative level set, not acquired.
    IDirectInputDevice8* Make(REFGUID guid, const DIDATAFORMAT& format, DWORD level)
    {
        IDirectInputDevice8* device = nullptr;
        EXPECT_EQ(input_->CreateDevice(guid, &device, nullptr), DI_OK);
        if (!device)
        {
            return nullptr;
        }
        // Recorded before the setup calls, so TearDown releases the device even if one of them
        // fails.
        devices_.push_back(device);
        // The format has to be in place before Acquire, which is refused without one.
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(kWindow, level), DI_OK);
        return device;
    }

    IDirectInputDevice8* Keyboard()
    {
        // Background access lets the keyboard be read while the window is not in front.
        return Make(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    }
    IDirectInputDevice8* Mouse()
    {
        // Foreground access ties the mouse to the focus: it cannot be acquired, and is lost, while
        // another window is in front.
        return Make(GUID_SysMouse, c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    }

    std::vector<DIDEVICEINSTANCE> Controllers()
    {
        std::vector<DIDEVICEINSTANCE> found;
        EXPECT_EQ(input_->EnumDevices(
                      DI8DEVCLASS_GAMECTRL,
                      [](LPCDIDEVICEINSTANCE instance, LPVOID ref)
                      {
                          // The callback captures nothing, as it must convert to a plain function
                          // pointer, so the vector travels through ref. The instance is copied so
                          // that the entry does not depend on a pointer handed to the callback.
                          static_cast<std::vector<DIDEVICEINSTANCE>*>(ref)->push_back(*instance);
                          return DIENUM_CONTINUE;
                      },
                      &found, DIEDFL_ATTACHEDONLY),
                  DI_OK);
        return found;
    }

    // The first controller, formatted, foreground, its axes set to -1000..1000 by id.
    IDirectInputDevice8* Joystick()
    {
        const std::vector<DIDEVICEINSTANCE> found = Controllers();
        if (found.empty())
        {
            // Callers get null along with a recorded failure when no controller was plugged in
            // beforehand.
            ADD_FAILURE() << "no controller";
            return nullptr;
        }
        IDirectInputDevice8* device =
            Make(found[0].guidInstance, c_dfDIJoystick2, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        EXPECT_EQ(device->EnumObjects(
                      [](LPCDIDEVICEOBJECTINSTANCE object, LPVOID ref)
                      {
                          // DIDFT_AXIS covers relative and absolute axes alike; buttons are
                          // skipped, since a range on one is refused.
                          if (object->dwType & DIDFT_AXIS)
                          {
                              // The header carries two sizes, the whole structure's and its own.
                              // The object's dwType holds its type and instance number, which is
                              // what DIPH_BYID looks it up by.
                              DIPROPRANGE range{
                                  {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), object->dwType, DIPH_BYID},
                                  -1000,
                                  1000};
                              // The result is not looked at here; JoystickObjectsRangesAndState
                              // checks the ranges that arrive. This has to happen before Acquire,
                              // as an acquired device refuses new ranges.
                              static_cast<IDirectInputDevice8*>(ref)->SetProperty(DIPROP_RANGE, &range.diph);
                          }
                          return DIENUM_CONTINUE;
                      },
                      device, DIDFT_ALL),
                  DI_OK);
        return device;
    }

    ScriptedInput script_; // installed before the DirectInput object is made
    IDirectInput8* input_ = nullptr;
    std::vector<IDirectInputDevice8*> devices_;
};

TEST(DirectInputCodes, ErrorsAreNegativeAndDistinct)
{
    const HRESULT errors[] = {DIERR_INPUTLOST,
                              DIERR_NOTACQUIRED,
                              DIERR_OTHERAPPHASPRIO,
                              DIERR_INVALIDPARAM,
                              DIERR_ACQUIRED,
                              DIERR_DEVICENOTREG,
                              DIERR_OBJECTNOTFOUND,
                              DIERR_UNPLUGGED,
                              DIERR_OLDDIRECTINPUTVERSION,
                              DIERR_BETADIRECTINPUTVERSION,
                              DIERR_NOTINITIALIZED,
                              E_FAIL};
    // A set drops duplicates, so its final size equals the array's only if no two codes share a
    // value.
    std::set<HRESULT> distinct;
    for (HRESULT error : errors)
    {
        EXPECT_LT(error, 0);
        distinct.insert(error);
    }
    EXPECT_EQ(distinct.size(), std::size(errors));
    // A positive code counts as success to SUCCEEDED, yet differs from DI_OK, so "nothing to do"
    // can be told apart from "done".
    EXPECT_GT(DI_NOEFFECT, 0);
    // A state buffer must have exactly these sizes: one byte per key for 256 keys; three LONGs and
    // four buttons, 12 + 4 = 16, for the mouse; and the whole of DIJOYSTATE2 for the joystick.
    EXPECT_EQ(c_dfDIKeyboard.dwDataSize, 256u);
    EXPECT_EQ(c_dfDIMouse.dwDataSize, 16u);
    EXPECT_EQ(c_dfDIJoystick2.dwDataSize, 272u);
}

TEST(DirectInputCreate, ChecksItsArguments)
{
    ScriptedInput script;
    struct Case
    {
        const char* name;
        HINSTANCE instance;
        DWORD version;
        const IID* iid;
        HRESULT expected;
    };
    // Each refused case changes a single argument of the valid one, so the error can only come
    // from that argument.
    const Case cases[] = {
        {"valid", win32::ThisModule(), 0x0800, &IID_IDirectInput8A, DI_OK},
        {"no instance", nullptr, 0x0800, &IID_IDirectInput8A, DIERR_INVALIDPARAM},
        {"older version", win32::ThisModule(), 0x0700, &IID_IDirectInput8A, DIERR_OLDDIRECTINPUTVERSION},
        {"newer version", win32::ThisModule(), 0x0900, &IID_IDirectInput8A, DIERR_BETADIRECTINPUTVERSION},
        {"other interface", win32::ThisModule(), 0x0800, &IID_IDirectInputDevice8A, E_NOINTERFACE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts non-null so that the check below can tell a cleared output from an untouched one.
        IDirectInput8* input = reinterpret_cast<IDirectInput8*>(0x1);
        EXPECT_EQ(
            DirectInput8Create(c.instance, c.version, *c.iid, reinterpret_cast<void**>(&input), nullptr),
            c.expected);
        EXPECT_EQ(input != nullptr, c.expected == DI_OK);
        if (input)
        {
            // Zero shows that the caller was given the only reference.
            EXPECT_EQ(input->Release(), 0u);
        }
    }
    EXPECT_EQ(script.LiveObjects("DirectInput"), 0);

    // The arguments below are valid, so this error can come only from the script, and the output
    // must still be null.
    script.FailDirectInputCreate(E_OUTOFMEMORY);
    IDirectInput8* input = nullptr;
    EXPECT_EQ(DirectInput8Create(win32::ThisModule(), 0x0800, IID_IDirectInput8A,
                                 reinterpret_cast<void**>(&input), nullptr),
              E_OUTOFMEMORY);
    EXPECT_EQ(input, nullptr);
}

TEST_F(DirectInputTest, DevicesOutliveTheirDirectInputObject)
{
    IDirectInputDevice8* keyboard = Keyboard();
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(input_->AddRef(), 2u);
    EXPECT_EQ(input_->Release(), 1u);
    EXPECT_EQ(input_->Release(), 0u);
    // The last reference is gone, so TearDown must not release it again.
    input_ = nullptr;
    EXPECT_EQ(script_.LiveObjects("DirectInput"), 0);

    // The key goes down after the DirectInput object has died, so reading it shows that the device
    // still reaches the input and does not merely return an old state.
    script_.SetKey(57, true);
    BYTE keys[256] = {};
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    // The high bit of a key's byte means that it is down.
    EXPECT_EQ(keys[57], 0x80);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
    EXPECT_EQ(script_.LiveObjects("Keyboard"), 1);
    // Emptied first because the test now drops the last reference itself; TearDown would otherwise
    // release a dead device.
    devices_.clear();
    EXPECT_EQ(keyboard->Release(), 0u);
    EXPECT_EQ(script_.LiveObjects("Keyboard"), 0);
}

TEST_F(DirectInputTest, CreateDeviceRefusesUnknownAndFailedDevices)
{
    IDirectInputDevice8* device = reinterpret_cast<IDirectInputDevice8*>(0x1);
    // An interface id is a valid GUID that names no device, so it stands in for an unknown one.
    EXPECT_EQ(input_->CreateDevice(IID_IDirectInput8A, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(input_->CreateDevice(GUID_SysKeyboard, nullptr, nullptr), DIERR_INVALIDPARAM);

    // The GUID is valid here and the failure comes from the backend; the live count below shows
    // that no half-made mouse is left.
    script_.FailCreateDevice(DeviceKind::Mouse, E_OUTOFMEMORY);
    EXPECT_EQ(input_->CreateDevice(GUID_SysMouse, &device, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(script_.LiveObjects("Mouse"), 0);
}

TEST_F(DirectInputTest, DataFormatAndCooperativeLevelRules)
{
    IDirectInputDevice8* keyboard = nullptr;
    // Created directly, since Make would already set the format and level whose rules are under
    // test.
    ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    devices_.push_back(keyboard);

    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM); // no data format yet
    // A format is tied to its kind of device, so a valid mouse format is still refused by a
    // keyboard.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);

    struct Case
    {
        HWND window;
        DWORD flags;
        HRESULT expected;
    };
    // A level needs a window and exactly one flag from each pair: exclusive or non-exclusive,
    // foreground or background. The accepted case comes last and leaves the keyboard with a valid
    // level for the Acquire below.
    const Case cases[] = {
        {nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {kWindow, DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
        {kWindow, DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {kWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {kWindow, DISCL_NONEXCLUSIVE | DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {kWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(keyboard->SetCooperativeLevel(c.window, c.flags), c.expected) << "flags " << c.flags;
    }

    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    // Acquiring twice is harmless and is not counted as an error.
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    // The same format was accepted above, so only the acquisition can be the reason for refusing
    // it; the caller has to Unacquire first.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(keyboard->SetCooperativeLevel(kWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_ACQUIRED);
    EXPECT_THAT(script_.Log(), Contains("Keyboard.SetCooperativeLevel NONEXCLUSIVE|BACKGROUND -> DI_OK"));
    EXPECT_THAT(script_.Log(), Contains("Keyboard.SetDataFormat 256 -> DI_OK"));
}

TEST_F(DirectInputTest, KeyboardReadsInTheBackground)
{
    IDirectInputDevice8* keyboard = Keyboard();
    BYTE keys[256];
    // A filler that is neither 0 nor 0x80 makes it visible whether a read wrote to the buffer.
    std::fill(std::begin(keys), std::end(keys), 0x55);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keys[0], 0x55); // a failed read leaves the buffer alone
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // The size must match the format's 256 bytes; a smaller buffer is refused, not partly filled.
    EXPECT_EQ(keyboard->GetDeviceState(16, keys), DIERR_INVALIDPARAM);

    script_.SetForeground(false);
    script_.SetKey(200, true);
    script_.SetKeyByte(30, 0x81);
    // The keyboard needs no polling, so Poll reports that it did nothing and the read below works
    // all the same.
    EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[200], 0x80);
    // SetKeyByte puts in a raw value, and the low bit set beside the down bit must come through
    // unchanged.
    EXPECT_EQ(keys[30], 0x81);
    // 256 keys less the two set above. It also proves that a successful read overwrites every
    // filler byte.
    EXPECT_EQ(std::count(std::begin(keys), std::end(keys), 0), 254);
}

TEST_F(DirectInputTest, MouseFollowsTheFocus)
{
    IDirectInputDevice8* mouse = Mouse();
    script_.MoveMouse(50, 50); // before the device is ours: not reported
    script_.SetForeground(false);
    EXPECT_EQ(mouse->Acquire(), DIERR_OTHERAPPHASPRIO);
    script_.SetForeground(true);
    ASSERT_EQ(mouse->Acquire(), DI_OK);

    script_.MoveMouse(3, -4, 120);
    script_.MoveMouse(2, 1);
    script_.SetMouseButton(1, true);
    DIMOUSESTATE state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    // Motion adds up between reads: 3 + 2 = 5 across and -4 + 1 = -3 down. The earlier move of 50
    // is not included.
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, -3);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_THAT(state.rgbButtons, ElementsAre(0, 0x80, 0, 0));
    // Motion is reported once; buttons stay.
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);

    // Losing the front takes the device away: lost once, then not acquired.
    script_.SetForeground(false);
    EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
    // The first read after the loss also ends the acquisition, so a caller that retries must
    // handle both codes by calling Acquire.
    EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    EXPECT_EQ(mouse->Acquire(), DIERR_OTHERAPPHASPRIO);
    script_.SetForeground(true);
    EXPECT_EQ(mouse->Acquire(), DI_OK);
}

TEST_F(DirectInputTest, ControllerEnumerationStopsWhenAsked)
{
    EXPECT_TRUE(Controllers().empty());
    // The numbers are axes, then buttons. The returned id addresses this controller in later
    // script calls.
    const std::uint32_t first = script_.PlugJoystick({"First", 2, 4});
    script_.PlugJoystick({"Second", 3, 16});
    const std::vector<DIDEVICEINSTANCE> found = Controllers();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_STREQ(found[0].tszInstanceName, "First");
    EXPECT_STREQ(found[1].tszInstanceName, "Second");
    EXPECT_EQ(found[0].dwDevType & 0xff, DI8DEVTYPE_JOYSTICK);

    int calls = 0;
    EXPECT_EQ(input_->EnumDevices(
                  DI8DEVCLASS_GAMECTRL,
                  [](LPCDIDEVICEINSTANCE, LPVOID ref)
                  {
                      ++*static_cast<int*>(ref);
                      // With two controllers plugged in, a count of 1 shows that DIENUM_STOP ended
                      // the walk; stopping early still returns DI_OK.
                      return DIENUM_STOP;
                  },
                  &calls, DIEDFL_ATTACHEDONLY),
              DI_OK);
    EXPECT_EQ(calls, 1);

    // The first controller cannot be created; the second can.
    script_.FailCreateDevice(DeviceKind::Joystick, DIERR_DEVICENOTREG, first);
    IDirectInputDevice8* device = nullptr;
    // The failure is bound to the id of the first controller, so the second one, of the same kind,
    // is unaffected.
    EXPECT_EQ(input_->CreateDevice(found[0].guidInstance, &device, nullptr), DIERR_DEVICENOTREG);
    ASSERT_EQ(input_->CreateDevice(found[1].guidInstance, &device, nullptr), DI_OK);
    devices_.push_back(device);

    // An unplugged controller is no longer listed; one plugged in later is.
    script_.UnplugJoystick(first);
    script_.PlugJoystick({"Third", 2, 8});
    const std::vector<DIDEVICEINSTANCE> later = Controllers();
    // One removed and one added leaves two, listed in the order they were plugged in.
    ASSERT_EQ(later.size(), 2u);
    EXPECT_STREQ(later[0].tszInstanceName, "Second");
    EXPECT_STREQ(later[1].tszInstanceName, "Third");
}

TEST_F(DirectInputTest, JoystickObjectsRangesAndState)
{
    const std::uint32_t id = script_.PlugJoystick({"Pad", 2, 10});
    IDirectInputDevice8* joystick = Joystick();
    ASSERT_NE(joystick, nullptr);

    std::vector<DIDEVICEOBJECTINSTANCE> objects;
    joystick->EnumObjects(
        [](LPCDIDEVICEOBJECTINSTANCE object, LPVOID ref)
        {
            static_cast<std::vector<DIDEVICEOBJECTINSTANCE>*>(ref)->push_back(*object);
            return DIENUM_CONTINUE;
        },
        &objects, DIDFT_ALL);
    // Two axes and ten buttons make 12 objects. Axes come first, so index 2 is the first button.
    ASSERT_EQ(objects.size(), 12u);
    EXPECT_EQ(DIDFT_GETTYPE(objects[0].dwType), DIDFT_ABSAXIS);
    // dwOfs is the object's place in the state structure, so it must agree with the field in which
    // GetDeviceState puts its value.
    EXPECT_EQ(objects[1].dwOfs, offsetof(DIJOYSTATE2, lY));
    EXPECT_EQ(DIDFT_GETTYPE(objects[2].dwType), DIDFT_PSHBUTTON);
    EXPECT_EQ(objects[2].dwOfs, offsetof(DIJOYSTATE2, rgbButtons));
    // Confirms that the SetProperty calls inside Joystick took effect on both axes.
    EXPECT_EQ(script_.JoystickAxisRange(id, 0), std::make_pair(-1000, 1000));
    EXPECT_EQ(script_.JoystickAxisRange(id, 1), std::make_pair(-1000, 1000));

    // Ranges: by id, refused for buttons, bad ranges and while acquired.
    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), objects[2].dwType, DIPH_BYID}, -10, 10};
    EXPECT_EQ(joystick->SetProperty(DIPROP_RANGE, &range.diph), DIERR_OBJECTNOTFOUND);
    range.diph.dwObj = objects[0].dwType;
    // The maximum is still 10, so this is an empty range; the minimum has to be below the maximum.
    range.lMin = 10;
    EXPECT_EQ(joystick->SetProperty(DIPROP_RANGE, &range.diph), DIERR_INVALIDPARAM);
    // The limits become valid again while the structure size is wrong, so only the size can cause
    // the refusal.
    range.diph.dwSize = sizeof(DIPROPHEADER);
    range.lMin = -10;
    EXPECT_EQ(joystick->SetProperty(DIPROP_RANGE, &range.diph), DIERR_INVALIDPARAM);

    // Unacquired: no poll, no read.
    DIJOYSTATE2 state{};
    EXPECT_EQ(joystick->Poll(), DIERR_NOTACQUIRED);
    ASSERT_EQ(joystick->Acquire(), DI_OK);
    // With size, object and limits all correct, being acquired is the only reason left to refuse.
    range.diph.dwSize = sizeof(DIPROPRANGE);
    EXPECT_EQ(joystick->SetProperty(DIPROP_RANGE, &range.diph), DIERR_ACQUIRED);

    struct Case
    {
        LONG x, y;
    };
    // The refused ranges changed nothing, so the axes still run from -1000 to 1000 and scripted
    // values come back unscaled. The values cover both ends, the centre and uneven steps on either
    // side of it.
    for (const Case c : {Case{-1000, 1000}, Case{250, -251}, Case{0, 0}, Case{999, -1}})
    {
        script_.SetJoystickAxis(id, 0, c.x);
        script_.SetJoystickAxis(id, 1, c.y);
        ASSERT_EQ(joystick->Poll(), DI_OK);
        ASSERT_EQ(joystick->GetDeviceState(sizeof state, &state), DI_OK);
        EXPECT_EQ(state.lX, c.x);
        EXPECT_EQ(state.lY, c.y);
    }
    script_.SetJoystickButton(id, 0, true);
    script_.SetJoystickButton(id, 9, true);
    script_.SetJoystickButton(id, 10, true); // the pad has no button 10
    ASSERT_EQ(joystick->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0x00);
    EXPECT_EQ(state.rgbButtons[9], 0x80);
    EXPECT_EQ(state.rgbButtons[10], 0x00);
    // The pad has two axes, so the third stays at zero.
    EXPECT_EQ(state.lZ, 0);

    // Unplugged: lost once, then it cannot be acquired again.
    script_.UnplugJoystick(id);
    EXPECT_EQ(joystick->Poll(), DIERR_INPUTLOST);
    // An unplugged device reports its own code, unlike one that lost the focus, so a caller can
    // tell that retrying Acquire will not help.
    EXPECT_EQ(joystick->Acquire(), DIERR_UNPLUGGED);
}

TEST_F(DirectInputTest, JoystickIsAForegroundDevice)
{
    script_.PlugJoystick();
    IDirectInputDevice8* joystick = Joystick();
    ASSERT_EQ(joystick->Acquire(), DI_OK);
    script_.SetForeground(false);
    EXPECT_EQ(joystick->Poll(), DIERR_INPUTLOST);
    // The controller is still plugged in, so the code names the focus as the obstacle.
    EXPECT_EQ(joystick->Acquire(), DIERR_OTHERAPPHASPRIO);
}

TEST_F(DirectInputTest, ScriptedFailuresRunOutAfterTheirCount)
{
    IDirectInputDevice8* keyboard = Keyboard();
    // The last argument is how many calls fail, so the third Acquire goes through.
    script_.FailCall(DeviceKind::Keyboard, DeviceCall::Acquire, DIERR_INPUTLOST, 2);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    // The two scripted failures count as calls too.
    EXPECT_EQ(script_.CallCount(DeviceKind::Keyboard, DeviceCall::Acquire), 3);

    script_.SetKey(1, true);
    BYTE keys[256] = {};
    // Without a count only the next call fails. The key is already down, so the 0 below shows that
    // the failed read wrote nothing.
    script_.FailCall(DeviceKind::Keyboard, DeviceCall::GetDeviceState, DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
    EXPECT_EQ(keys[1], 0);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[1], 0x80);

    // The log keeps the order of the calls.
    script_.ClearLog();
    keyboard->Unacquire();
    // Removed from the fixture first, as the Release below drops the only reference.
    devices_.clear();
    keyboard->Release();
    // ElementsAre compares the entire log, so an extra entry would fail the test as well. The
    // DirectInput object is released only later, in TearDown, and does not appear.
    EXPECT_THAT(script_.Log(), ElementsAre("Keyboard.Unacquire -> DI_OK", "Keyboard.Release -> 0"));
}

} // namespace
