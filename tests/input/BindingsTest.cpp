// Action bindings, key and joystick capture, and the control names.
#include "InputFixture.h"

#include "input/MyDInput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{

std::string NameOf(int code)
{
    // The buffer starts full of x, so a name written without its terminator comes back with extra
    // letters and fails the comparison.
    char text[16];
    std::memset(text, 'x', sizeof text);
    CMyDInput::GetControlName(code, text);
    return text;
}

// The names as the control list gives them, written out here on their own.
std::map<int, std::string> ExpectedNames()
{
    std::map<int, std::string> names;
    // Gives consecutive codes to a list of names, counting up from first: run(14, {"BKSPC",
    // "TAB"}) names 14 and 15.
    const auto run = [&](int first, std::initializer_list<const char*> list)
    {
        for (const char* name : list)
            names[first++] = name;
    };
    run(2, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="});
    run(14, {"BKSPC", "TAB"});
    run(16, {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]"});
    run(28, {"RETURN", "L-CTRL"});
    run(30, {"A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'"});
    names[41] = "`";
    names[42] = "L-SHFT";
    names[43] = "\\";
    run(44, {"Z", "X", "C", "V", "B", "N", "M", ",", ".", "/"});
    run(54, {"R-SHFT", "NUM*", "L-ALT", "SPACE"});
    run(71, {"NUM7", "NUM8", "NUM9", "NUM-", "NUM4", "NUM5", "NUM6", "NUM+", "NUM1", "NUM2", "NUM3", "NUM0",
             "NUM."});
    names[156] = "N-RET";
    names[157] = "R-CTRL";
    names[181] = "NUM/";
    names[184] = "R-ALT";
    // The codes in this block have gaps: 199 to 201 are named, then 203 and 205, while 202 and 204
    // stay unnamed.
    run(199, {"HOME", "UP", "PGUP"});
    names[203] = "LEFT";
    names[205] = "RIGHT";
    run(207, {"END", "DOWN", "PGDN", "INS", "DEL"});
    // Codes 800 to 803 are the stick directions and 804 to 811 the eight buttons, so button n has
    // code 804 + n.
    run(800, {"UP", "DOWN", "LEFT", "RIGHT", "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7"});
    return names;
}

TEST(ControlNames, EveryKeyboardAndJoystickCode)
{
    const std::map<int, std::string> expected = ExpectedNames();
    int keyboardNames = 0;
    // The range starts below the first code and runs well past the last joystick code, 811, so
    // unnamed codes on every side are tried too.
    for (int code = -1; code < 1024; ++code)
    {
        const auto found = expected.find(code);
        const std::string name = found == expected.end() ? "------" : found->second;
        EXPECT_EQ(NameOf(code), name) << "code " << code;
        EXPECT_LE(name.size(), 6u);
        // Exactly the named codes can be bound, each on its own device.
        const bool keyboardCode = code >= 0 && code < 256;
        // The second argument picks the device: 1 is the keyboard, 0 the joystick.
        EXPECT_EQ(CMyDInput::IsBindableControl(code, 1), found != expected.end() && keyboardCode) << code;
        EXPECT_EQ(CMyDInput::IsBindableControl(code, 0), found != expected.end() && !keyboardCode) << code;
        keyboardNames += found != expected.end() && keyboardCode;
    }
    // The count checks the expected table itself. A name left out, or two runs that overlap, would
    // change the total.
    EXPECT_EQ(keyboardNames, 83);
    EXPECT_EQ(NameOf(-1), "------");
    EXPECT_EQ(NameOf(200), "UP");
    EXPECT_EQ(NameOf(800), "UP");
    EXPECT_EQ(NameOf(1), "------");  // ESC
    EXPECT_EQ(NameOf(59), "------"); // F1
    // A null buffer has to be accepted; the check is that the call returns.
    CMyDInput::GetControlName(200, nullptr);
}

// Starts each test with a plugged and acquired joystick and the default bindings. The joystick is
// plugged in before Initialize so that the set-up finds it.
class BindingsTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        m_pad = m_input->PlugJoystick();
        ASSERT_EQ(m_owner.Initialize(), S_OK);
        ASSERT_EQ(m_owner.Update(), S_OK); // acquires the joystick
    }

    // Holds exactly these keys and reads them.
    void Hold(std::initializer_list<int> codes)
    {
        // Keys stay down in the scripted input until they are released, so the keys of the
        // previous call are let go first.
        m_input->ReleaseAllKeys();
        for (int code : codes)
            m_input->SetKey(code, true);
        ASSERT_EQ(m_owner.Update(), S_OK);
    }

    CMyDInput m_owner;
    std::uint32_t m_pad = 0;
};

TEST_F(BindingsTest, EachSetterBindsItsOwnAction)
{
    using Setter = int (CMyDInput::*)(int, int);
    // The order must follow the action numbers, because the index of a setter is also used as the
    // index into both maps.
    const Setter setters[kPlayerActions] = {
        &CMyDInput::SetForwardControl, &CMyDInput::SetReverseControl, &CMyDInput::SetLeftControl,
        &CMyDInput::SetRightControl,   &CMyDInput::SetFireControl,    &CMyDInput::SetSpecialControl,
        &CMyDInput::SetHLWControl,     &CMyDInput::SetStrafeControl,  &CMyDInput::SetObjectiveControl,
    };
    for (int action = 0; action < kPlayerActions; ++action)
    {
        // Action 0 gets key 16 and button code 811, action 8 gets key 24 and direction code 803.
        // No code is given to two actions, so no setter takes a control from an earlier one.
        EXPECT_EQ((m_owner.*setters[action])(1, 16 + action), 1);
        EXPECT_EQ(m_owner.KeyboardMap[action], 16 + action);
        EXPECT_EQ((m_owner.*setters[action])(0, 811 - action), 1);
        EXPECT_EQ(m_owner.JoystickMap[action], 811 - action);
    }
}

TEST_F(BindingsTest, AControlMovesFromOneActionToAnother)
{
    // 200 is the default forward key. Binding it to fire takes it from forward, which is left with
    // -1, so that a key serves one action per device.
    EXPECT_EQ(m_owner.SetFireControl(1, 200), 1);
    EXPECT_EQ(m_owner.KeyboardMap[ACTION_FIRE], 200);
    EXPECT_EQ(m_owner.KeyboardMap[ACTION_FORWARD], -1);
    EXPECT_EQ(m_owner.JoystickMap[ACTION_FORWARD], 800); // the other device's map is not touched
    EXPECT_EQ(m_owner.JoystickMap[ACTION_FIRE], 804);

    EXPECT_EQ(m_owner.SetStrafeControl(0, 806), 1); // B2, which no default uses
    EXPECT_EQ(m_owner.JoystickMap[ACTION_STRAFE], 806);
    EXPECT_EQ(m_owner.SetHLWControl(0, 806), 1);
    EXPECT_EQ(m_owner.JoystickMap[ACTION_HLW], 806);
    EXPECT_EQ(m_owner.JoystickMap[ACTION_STRAFE], -1);

    // Codes of the other device, unnamed codes and ESC change nothing.
    const int keyboardBefore[kPlayerActions] = {m_owner.KeyboardMap[0], m_owner.KeyboardMap[1]};
    // In turn: a joystick code for the keyboard, a keyboard code for the joystick, ESC, an unnamed
    // key, and the first code past the keyboard's range of 0 to 255.
    EXPECT_EQ(m_owner.SetForwardControl(1, 806), 0);
    EXPECT_EQ(m_owner.SetForwardControl(0, 200), 0);
    EXPECT_EQ(m_owner.SetForwardControl(1, 1), 0);
    EXPECT_EQ(m_owner.SetForwardControl(1, 59), 0);
    EXPECT_EQ(m_owner.SetForwardControl(1, 256), 0);
    EXPECT_EQ(m_owner.KeyboardMap[0], keyboardBefore[0]);
    EXPECT_EQ(m_owner.KeyboardMap[1], keyboardBefore[1]);
}

TEST_F(BindingsTest, KeyCapture)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> held;
        int result;
        int bound; // the forward key afterwards
    };
    // Keys are tried from the lowest code up, with the shifts passed over: 42, 54 and 30 bind 30.
    // ESC refuses the capture even though A is held with it.
    const Case cases[] = {
        {"both shifts and A", {42, 54, 30}, 1, 30},
        {"the lowest key wins", {205, 57, 44}, 1, 44},
        {"ESC held", {1, 30}, 0, 200},
        {"nothing held", {}, 0, 200},
        {"only the shifts", {42, 54}, 0, 200},
        {"an unnamed key", {59}, 0, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set back for each case, so that a refused capture shows as an unchanged 200.
        m_owner.KeyboardMap[ACTION_FORWARD] = 200;
        Hold(c.held);
        // The code -1 asks the setter to bind whatever is held at the last update.
        EXPECT_EQ(m_owner.SetForwardControl(1, -1), c.result);
        EXPECT_EQ(m_owner.KeyboardMap[ACTION_FORWARD], c.bound);
    }
}

TEST_F(BindingsTest, JoystickCaptureOrder)
{
    struct Case
    {
        LONG x, y;
        std::initializer_list<int> buttons;
        int bound; // -1: nothing bound
    };
    // Directions come before buttons, in the order up, down, left, right. Full right and down
    // together bind 801, and buttons 5 and 2 bind 804 + 2 = 806. An offset of 250 is still inside
    // the dead zone and button 9 has no code, so that case binds nothing.
    const Case cases[] = {
        {0, -1000, {0}, 800}, {0, 1000, {0}, 801}, {-1000, 0, {0, 1}, 802}, {1000, 1000, {}, 801},
        {0, 0, {5, 2}, 806},  {0, 0, {}, -1},      {250, 0, {9}, -1},
    };
    for (const Case& c : cases)
    {
        m_owner.JoystickMap[ACTION_FIRE] = 804;
        m_input->SetJoystickAxis(m_pad, 0, c.x);
        m_input->SetJoystickAxis(m_pad, 1, c.y);
        // All twelve buttons are released because the script keeps them pressed from one case to
        // the next.
        for (int button = 0; button < 12; ++button)
            m_input->SetJoystickButton(m_pad, button, false);
        for (int button : c.buttons)
            m_input->SetJoystickButton(m_pad, button, true);
        ASSERT_EQ(m_owner.Update(), S_OK);
        // A capture that finds nothing returns 0 and leaves the 804 set above in place.
        EXPECT_EQ(m_owner.SetFireControl(0, -1), c.bound == -1 ? 0 : 1) << c.x << "," << c.y;
        EXPECT_EQ(m_owner.JoystickMap[ACTION_FIRE], c.bound == -1 ? 804 : c.bound) << c.x << "," << c.y;
    }

    // Without a joystick nothing is captured.
    m_owner.Joystick.Release();
    // The script still reports a pressed button, so the refusal comes from the released device.
    m_input->SetJoystickButton(m_pad, 0, true);
    EXPECT_EQ(m_owner.SetFireControl(0, -1), 0);
}

} // namespace
