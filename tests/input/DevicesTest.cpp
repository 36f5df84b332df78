// The keyboard, mouse and joystick: set-up, recovery from lost input, the cursor and the stick.
#include "InputFixture.h"

#include "input/InputDevices.h"
#include "shell/core/GameState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using dinput::testing::DeviceCall;
using dinput::testing::DeviceKind;
using ::testing::Contains;

// Gives each test a DirectInput object over the scripted input m_input. The keyboard and mouse are
// handed DInputInterface, while the joystick takes no argument and depends on the global one.
// Tests steer the devices through m_input and judge them by its call counts, its log and the
// captured trace lines.
class DevicesTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        CreateDirectInput();
    }
};

TEST_F(DevicesTest, SetUpValuesOfTheThreeDevices)
{
    // Plugged in before the set-up, because CJoystick::Initialize looks for a controller only at
    // that moment.
    m_input->PlugJoystick();
    CKeyboard keyboard;
    CMouse mouse;
    CJoystick joystick;
    ASSERT_EQ(keyboard.Initialize(DInputInterface), S_OK);
    ASSERT_EQ(mouse.Initialize(DInputInterface), S_OK);
    ASSERT_EQ(joystick.Initialize(), S_OK);
    const auto& log = m_input->Log();
    EXPECT_THAT(log, Contains("Keyboard.SetDataFormat 256 -> DI_OK"));
    // A background device stays acquired when the window loses the front. The mouse and joystick
    // ask for the foreground level and lose their input then, which is why they need their own
    // ways back.
    EXPECT_THAT(log, Contains("Keyboard.SetCooperativeLevel NONEXCLUSIVE|BACKGROUND -> DI_OK"));
    EXPECT_THAT(log, Contains("Mouse.SetDataFormat 16 -> DI_OK"));
    EXPECT_THAT(log, Contains("Mouse.SetCooperativeLevel NONEXCLUSIVE|FOREGROUND -> DI_OK"));
    EXPECT_THAT(log, Contains("Joystick.SetDataFormat 272 -> DI_OK"));
    EXPECT_THAT(log, Contains("Joystick.SetCooperativeLevel NONEXCLUSIVE|FOREGROUND -> DI_OK"));
    EXPECT_EQ(m_input->CallCount(DeviceKind::Keyboard, DeviceCall::Acquire), 1);
    EXPECT_EQ(m_input->CallCount(DeviceKind::Mouse, DeviceCall::Acquire), 1);
    EXPECT_EQ(m_input->CallCount(DeviceKind::Joystick, DeviceCall::Acquire), 0); // its first update does it
    EXPECT_TRUE(Logged("Leaving CJoystick::Initialize!"));

    // A second set-up lets go of the first devices.
    ASSERT_EQ(keyboard.Initialize(DInputInterface), S_OK);
    ASSERT_EQ(mouse.Initialize(DInputInterface), S_OK);
    ASSERT_EQ(joystick.Initialize(), S_OK);
    // A count of 2 would mean that the second set-up had overwritten the first device without
    // releasing it.
    EXPECT_EQ(m_input->LiveObjects("Keyboard"), 1);
    EXPECT_EQ(m_input->LiveObjects("Mouse"), 1);
    EXPECT_EQ(m_input->LiveObjects("Joystick"), 1);
    joystick.Release();
    mouse.Release();
    keyboard.Release();
    EXPECT_EQ(m_input->LiveObjects("Joystick") + m_input->LiveObjects("Mouse") +
                  m_input->LiveObjects("Keyboard"),
              0);
}

TEST_F(DevicesTest, SetUpFailuresAreReported)
{
    // One row fails one step of a set-up. With failCreate true the device is never made, so call
    // is left empty and not used.
    struct Case
    {
        DeviceKind kind;
        bool failCreate;
        DeviceCall call;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {DeviceKind::Keyboard, true, {}, "CKeyboard::Initialize", "CreateDevice failed"},
        {DeviceKind::Keyboard, false, DeviceCall::SetDataFormat, "CKeyboard::Initialize",
         "Set keyboard data format failed"},
        {DeviceKind::Keyboard, false, DeviceCall::SetCooperativeLevel, "CKeyboard::Initialize",
         "Set keyboard cooperative level failed"},
        {DeviceKind::Keyboard, false, DeviceCall::Acquire, "CKeyboard::Initialize",
         "Unable to acquire keyboard"},
        {DeviceKind::Mouse, true, {}, "CMouse::Initialize", "CreateDevice Mouse Failed!"},
        {DeviceKind::Mouse, false, DeviceCall::SetDataFormat, "CMouse::Initialize", "SetDataFormat Failed!"},
        {DeviceKind::Mouse, false, DeviceCall::SetCooperativeLevel, "CMouse::Initialize",
         "CMouse SetCooperativeLevel Failed!"},
        {DeviceKind::Mouse, false, DeviceCall::Acquire, "CMouse::Initialize", "Acquire mouse Failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ClearLines();
        if (c.failCreate)
            m_input->FailCreateDevice(c.kind, E_OUTOFMEMORY);
        else
            m_input->FailCall(c.kind, c.call, E_OUTOFMEMORY);
        // Both are constructed, but only the one named by the row is set up. The Release calls
        // below therefore also run on a device that was never initialized.
        CKeyboard keyboard;
        CMouse mouse;
        const HRESULT result = c.kind == DeviceKind::Keyboard ? keyboard.Initialize(DInputInterface)
                                                              : mouse.Initialize(DInputInterface);
        // The scripted code is E_OUTOFMEMORY, yet the keyboard and mouse answer plain E_FAIL. The
        // joystick differs and passes the failing code on.
        EXPECT_EQ(result, E_FAIL);
        EXPECT_TRUE(ErrorReported(c.name, c.message));
        // A fresh script for the next case.
        keyboard.Release();
        // Devices go first, then the interface, then the script behind them.
        mouse.Release();
        DInputInterface->Release();
        // Destroyed before its successor is constructed. A plain assignment would build the new
        // script while the old one still existed.
        m_input.reset();
        m_input = std::make_unique<dinput::testing::ScriptedInput>();
        CreateDirectInput();
    }

    // Without a DirectInput object nothing is made.
    CKeyboard keyboard;
    CMouse mouse;
    // A null interface is answered with E_FAIL and a trace line. The keyboard is then still
    // without a device, so its Update fails as well.
    EXPECT_EQ(keyboard.Initialize(nullptr), E_FAIL);
    EXPECT_EQ(mouse.Initialize(nullptr), E_FAIL);
    EXPECT_TRUE(Logged("No DInput Interface - Leaving Initialize!"));
    EXPECT_EQ(keyboard.Update(), E_FAIL);
    EXPECT_TRUE(Logged("Keyboard not Initialized - Leaving Update!"));
}

// After lost input the keyboard is acquired again at most 51 times in all.
TEST_F(DevicesTest, KeyboardAcquireRetries)
{
    struct Case
    {
        int failedAcquires;
        HRESULT expected;
        const char* trace;
    };
    // With 0 failures the first acquire works, giving 1 call. With 50 the 51st works, and with 51
    // all the allowed attempts are used up. The last two rows both make 51 calls, so only the
    // result and the trace tell them apart.
    const Case cases[] = {
        {0, S_OK, "Leaving CKeyboard::Update!"},
        {50, S_OK, "Leaving CKeyboard::Update!"},
        {51, E_FAIL, "Keyboard not Acquired - Leaving Update!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failedAcquires);
        CKeyboard keyboard;
        ASSERT_EQ(keyboard.Initialize(DInputInterface), S_OK);
        // Initialize has already acquired once, so the retries are counted from here.
        const int before = m_input->CallCount(DeviceKind::Keyboard, DeviceCall::Acquire);
        m_input->SetKey(30, true);
        // Just one read fails. The read that follows a successful acquire therefore works and
        // finds key 30 down.
        m_input->FailCall(DeviceKind::Keyboard, DeviceCall::GetDeviceState, DIERR_INPUTLOST);
        m_input->FailCall(DeviceKind::Keyboard, DeviceCall::Acquire, DIERR_INPUTLOST, c.failedAcquires);
        ClearLines();
        EXPECT_EQ(keyboard.Update(), c.expected);
        EXPECT_TRUE(Logged(c.trace));
        EXPECT_EQ(m_input->CallCount(DeviceKind::Keyboard, DeviceCall::Acquire) - before,
                  std::min(c.failedAcquires + 1, 51));
        // The state read after a successful acquire is in the key state.
        EXPECT_EQ(keyboard.KeyState[30], c.expected == S_OK ? 0x80 : 0);
        // A count of 0 withdraws the scripted failures, so none can reach the acquire in the next
        // case's Initialize.
        m_input->FailCall(DeviceKind::Keyboard, DeviceCall::Acquire, DI_OK, 0);
    }

    // Any other read failure is not retried.
    CKeyboard keyboard;
    ASSERT_EQ(keyboard.Initialize(DInputInterface), S_OK);
    const int before = m_input->CallCount(DeviceKind::Keyboard, DeviceCall::Acquire);
    // The keyboard re-acquires only for DIERR_INPUTLOST. The mouse, by contrast, also tries again
    // after DIERR_NOTACQUIRED, as the next test shows.
    m_input->FailCall(DeviceKind::Keyboard, DeviceCall::GetDeviceState, DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard.Update(), E_FAIL);
    EXPECT_TRUE(Logged("Error Getting Keyboard State - Leaving Update!"));
    EXPECT_EQ(m_input->CallCount(DeviceKind::Keyboard, DeviceCall::Acquire), before);
}

// The three outcomes of re-acquiring the mouse; a state that could not be read counts as no motion and
// no buttons, so the cursor does not drift and a held button is not kept.
TEST_F(DevicesTest, MousePollOutcomes)
{
    // The acquire fields say how many re-acquires fail and with which code, while acquires is the
    // number of calls expected. motionAfter also tells whether the button should still be down,
    // since both come from the same read.
    struct Case
    {
        const char* name;
        HRESULT readFailure;
        HRESULT acquireFailure;
        int acquireFailures;
        HRESULT expected;
        const char* trace;
        int acquires;
        LONG motionAfter; // x motion in the state after the poll
    };
    // Another program holding the mouse ends the attempts after one call, and a mouse that stays
    // lost ends them after 51. Both still answer S_OK, and only a read error that is not about
    // lost input gives E_FAIL, without any acquire.
    const Case cases[] = {
        {"re-acquired", DIERR_INPUTLOST, DI_OK, 0, S_OK, "Leaving CMouse::Poll!", 1, 7},
        {"other program", DIERR_NOTACQUIRED, DIERR_OTHERAPPHASPRIO, 1, S_OK,
         "Other App Has Mouse - Leaving Poll!", 1, 0},
        {"still lost", DIERR_INPUTLOST, DIERR_NOTACQUIRED, 51, S_OK, "Mouse Reacquire Failed - Leaving Poll!",
         51, 0},
        {"read error", E_OUTOFMEMORY, DI_OK, 0, E_FAIL, "Error Getting Mouse Data - Leaving Poll!", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMouse mouse;
        ASSERT_EQ(mouse.Initialize(DInputInterface), S_OK);
        // This first poll fills the state with a motion of 5 and a held button. If a later failed
        // poll left the state alone, the 5 and the button would show.
        m_input->MoveMouse(5, 5);
        m_input->SetMouseButton(0, true);
        ASSERT_EQ(mouse.Poll(), S_OK);
        ASSERT_EQ(mouse.IsButtonDown(0), 1);

        const int before = m_input->CallCount(DeviceKind::Mouse, DeviceCall::Acquire);
        // Different from the 5 above, so that a new reading cannot be mistaken for the old one.
        m_input->MoveMouse(7, 0);
        m_input->FailCall(DeviceKind::Mouse, DeviceCall::GetDeviceState, c.readFailure);
        if (c.acquireFailures)
            m_input->FailCall(DeviceKind::Mouse, DeviceCall::Acquire, c.acquireFailure, c.acquireFailures);
        ClearLines();
        EXPECT_EQ(mouse.Poll(), c.expected);
        EXPECT_TRUE(Logged(c.trace));
        EXPECT_EQ(m_input->CallCount(DeviceKind::Mouse, DeviceCall::Acquire) - before, c.acquires);
        EXPECT_EQ(mouse.State.lX, c.motionAfter);
        EXPECT_EQ(mouse.IsButtonDown(0), c.motionAfter ? 1 : 0);
        m_input->FailCall(DeviceKind::Mouse, DeviceCall::Acquire, DI_OK, 0);
        m_input->MoveMouse(-7, 0); // motion that no read consumed
        m_input->SetMouseButton(0, false);
    }
}

TEST_F(DevicesTest, CursorStartsAtTheCentreAndStaysOnTheScreen)
{
    CMouse mouse;
    ASSERT_EQ(mouse.Initialize(DInputInterface), S_OK);
    // Off-screen starting values, so a GetCursorPosition that wrote nothing would be noticed.
    int x = -1, y = -1;
    mouse.GetCursorPosition(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);

    // The motion is relative and x, y is the position expected after it. Each step starts from
    // where the previous one ended.
    struct Step
    {
        LONG dx, dy;
        int x, y;
    };
    // From 400, 300 the first step gives 410, 280. Going left by 1000 stops at 0, and down by 5000
    // stops at 599, the last row of 600. The excess is not remembered: the next step, up by 1,
    // gives 598 at once.
    const Step steps[] = {
        {10, -20, 410, 280}, {-1000, 0, 0, 280}, {0, 5000, 0, 599}, {2000, -1, 799, 598},
        {1, 1, 799, 599},    {-799, -599, 0, 0}, {-1, -1, 0, 0},
    };
    for (const Step& step : steps)
    {
        m_input->MoveMouse(step.dx, step.dy);
        // Poll reads the motion into the state and UpdateCursor applies it, so both are needed for
        // each step and in this order.
        ASSERT_EQ(mouse.Poll(), S_OK);
        mouse.UpdateCursor();
        mouse.GetCursorPosition(&x, &y);
        EXPECT_EQ(x, step.x) << step.dx << "," << step.dy;
        EXPECT_EQ(y, step.y) << step.dx << "," << step.dy;
    }
    EXPECT_EQ(mouse.IsButtonDown(1), 0);
    m_input->SetMouseButton(1, true);
    ASSERT_EQ(mouse.Poll(), S_OK);
    EXPECT_EQ(mouse.IsButtonDown(1), 1);
    EXPECT_EQ(mouse.IsButtonDown(0), 0);
    EXPECT_EQ(mouse.IsButtonDown(7), 0);
}

// Shares one joystick between the helpers and the tests. Attach brings it to the point where
// updates read the controls, and ActiveCodes lists what it then reports.
class JoystickTest : public DevicesTest
{
protected:
    // A joystick found, set up and acquired by its first update.
    std::uint32_t Attach(const dinput::testing::JoystickDescription& description = {})
    {
        const std::uint32_t id = m_input->PlugJoystick(description);
        EXPECT_EQ(m_joystick.Initialize(), S_OK);
        // The set-up does not acquire, so the first poll fails and this update only acquires the
        // device. That is why the poll trace is expected here, and why a test needs one more
        // update before it sees any control.
        EXPECT_EQ(m_joystick.UpdateInputState(), S_OK); // acquires
        EXPECT_TRUE(Logged("Poll Problem - Leaving UpdateInputState!"));
        return id;
    }

    std::vector<int> ActiveCodes() const
    {
        std::vector<int> codes;
        // Wider than the codes 800 to 811 that the tests expect, so a control reported under a
        // wrong code nearby would also appear in the list.
        for (int code = 790; code < 820; ++code)
        {
            if (m_joystick.IsControlActive(code))
                codes.push_back(code);
        }
        return codes;
    }

    CJoystick m_joystick;
};

TEST_F(JoystickTest, NoJoystickAtStartUp)
{
    ASSERT_EQ(m_joystick.Initialize(), S_OK);
    EXPECT_TRUE(Logged("No Joystick - Leaving Initialize!"));
    EXPECT_EQ(m_joystick.IsPresent(), 0);
    EXPECT_EQ(m_joystick.UpdateInputState(), S_OK);
    EXPECT_TRUE(Logged("No Device Ptr - Leaving UpdateInputState!"));
    EXPECT_TRUE(ActiveCodes().empty());

    DInputInterface->Release();
    // Cleared after the release so that Initialize sees a missing interface and not a pointer to a
    // released one.
    DInputInterface = nullptr;
    EXPECT_EQ(m_joystick.Initialize(), E_FAIL);
}

TEST_F(JoystickTest, FirstControllerThatCanBeCreatedWithItsAxesRanged)
{
    const std::uint32_t broken = m_input->PlugJoystick({"Broken", 2, 4});
    const std::uint32_t good = m_input->PlugJoystick({"Good", 3, 4});
    // The failure is tied to this one controller, so the search must pass over it and take the
    // next.
    m_input->FailCreateDevice(DeviceKind::Joystick, DIERR_DEVICENOTREG, broken);
    ASSERT_EQ(m_joystick.Initialize(), S_OK);
    EXPECT_EQ(m_joystick.IsPresent(), 1);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(m_input->JoystickAxisRange(good, axis), std::make_pair(-1000, 1000)) << axis;

    // A range that cannot be set stops the enumeration of the objects, not the set-up.
    const std::uint32_t third = m_input->PlugJoystick({"Third", 2, 4});
    // Unplugged so that the second set-up cannot choose it again.
    m_input->UnplugJoystick(good);
    m_input->FailCall(DeviceKind::Joystick, DeviceCall::SetProperty, E_FAIL);
    ASSERT_EQ(m_joystick.Initialize(), S_OK);
    // Three calls ranged the axes of the first set-up, and the second stopped after its one failed
    // call. Had it gone on to the other axis, the count would be 5. Axis 1 therefore keeps its
    // default range.
    EXPECT_EQ(m_input->CallCount(DeviceKind::Joystick, DeviceCall::SetProperty), 3 + 1);
    EXPECT_EQ(m_input->JoystickAxisRange(third, 1), std::make_pair(0, 65535));
}

TEST_F(JoystickTest, SetUpFailuresAnswerTheFailingCode)
{
    struct Case
    {
        DeviceCall call;
        const char* message;
    };
    const Case cases[] = {
        {DeviceCall::SetDataFormat, "Set Joystick Data Format Failed!"},
        {DeviceCall::SetCooperativeLevel, "Set Joystick Cooperative Level Failed!"},
        {DeviceCall::EnumObjects, "Enumerate Joystick Objects Failed!"},
    };
    m_input->PlugJoystick();
    for (const Case& c : cases)
    {
        m_input->FailCall(DeviceKind::Joystick, c.call, E_OUTOFMEMORY);
        EXPECT_EQ(m_joystick.Initialize(), E_OUTOFMEMORY) << c.message;
        EXPECT_TRUE(ErrorReported("CJoystick::Initialize", c.message)) << c.message;
    }
}

TEST_F(JoystickTest, DeadZoneAndButtons)
{
    const std::uint32_t id = Attach({"Pad", 2, 12});
    struct Case
    {
        LONG x, y;
        std::vector<int> buttons;
        std::vector<int> active;
    };
    // The dead zone includes its edge: 250 is idle and 251 counts. Negative x is 802 and positive
    // 803, negative y is 800 and positive 801, and a diagonal gives one of each. Buttons 0 to 7
    // are codes 804 to 811, so button 7 gives 811, while buttons 8 and 11 give nothing.
    const Case cases[] = {
        {0, 0, {}, {}},
        {250, 0, {}, {}},
        {251, 0, {}, {803}},
        {-250, 0, {}, {}},
        {-251, 0, {}, {802}},
        {0, -251, {}, {800}},
        {0, 251, {}, {801}},
        {1000, -1000, {}, {800, 803}},
        {-600, 600, {}, {801, 802}},
        {0, 0, {0, 7}, {804, 811}},
        {0, 0, {8, 11}, {}},
        {0, 300, {3}, {801, 807}},
    };
    for (const Case& c : cases)
    {
        m_input->SetJoystickAxis(id, 0, c.x);
        m_input->SetJoystickAxis(id, 1, c.y);
        // The scripted buttons keep their state between cases, so all twelve are let go before
        // this case's own are pressed.
        for (int button = 0; button < 12; ++button)
            m_input->SetJoystickButton(id, button, false);
        for (int button : c.buttons)
            m_input->SetJoystickButton(id, button, true);
        ASSERT_EQ(m_joystick.UpdateInputState(), S_OK);
        EXPECT_EQ(ActiveCodes(), c.active) << "x " << c.x << " y " << c.y;
    }
}

// A failed poll acquires again: once, then up to 51 more times while the input is lost; a final
// failure drops the joystick, and the next set-up finds it again. Controls never stay held from
// before a failed poll or read.
TEST_F(JoystickTest, DroppedAfterAFailedReacquireAndFoundAgain)
{
    struct Case
    {
        int failedAcquires;
        bool kept;
    };
    // The limit is 1 + 51 = 52 acquires. With 51 failures the last one succeeds and the joystick
    // is kept; with 52 it is dropped. Both cases make 52 calls, so IsPresent is what separates
    // them.
    for (const Case c : {Case{51, true}, Case{52, false}})
    {
        SCOPED_TRACE(c.failedAcquires);
        const std::uint32_t id = Attach();
        m_input->SetJoystickButton(id, 0, true);
        ASSERT_EQ(m_joystick.UpdateInputState(), S_OK);
        ASSERT_EQ(m_joystick.IsControlActive(804), 1);

        const int before = m_input->CallCount(DeviceKind::Joystick, DeviceCall::Acquire);
        m_input->FailCall(DeviceKind::Joystick, DeviceCall::Poll, DIERR_INPUTLOST);
        m_input->FailCall(DeviceKind::Joystick, DeviceCall::Acquire, DIERR_INPUTLOST, c.failedAcquires);
        ClearLines();
        EXPECT_EQ(m_joystick.UpdateInputState(), S_OK);
        EXPECT_TRUE(Logged("Poll Problem - Leaving UpdateInputState!"));
        EXPECT_EQ(m_input->CallCount(DeviceKind::Joystick, DeviceCall::Acquire) - before, 52);
        EXPECT_EQ(m_joystick.IsPresent(), c.kept ? 1 : 0);
        // Slot 4 belongs to code 804, button 0. It must be clear even though the button is still
        // pressed, because this update read no state.
        EXPECT_EQ(m_joystick.ControlActive[4], 0);
        m_input->FailCall(DeviceKind::Joystick, DeviceCall::Acquire, DI_OK, 0);
        if (c.kept)
        {
            // The button was never let go, so the first update that can read again reports it.
            ASSERT_EQ(m_joystick.UpdateInputState(), S_OK);
            EXPECT_EQ(m_joystick.IsControlActive(804), 1);
        }
        else
        {
            // Dropping releases the device itself. The controller is still plugged in, so a new
            // set-up on the same object finds it.
            EXPECT_EQ(m_input->LiveObjects("Joystick"), 0);
            ASSERT_EQ(m_joystick.Initialize(), S_OK);
            EXPECT_EQ(m_joystick.IsPresent(), 1);
        }
        // Leaves nothing plugged in or held, so the next Attach can only find its own controller.
        m_input->UnplugJoystick(id);
        m_joystick.Release();
    }

    // Another window in front: the re-acquire is refused at once and the joystick dropped.
    Attach();
    // The foreground level asked for in the set-up needs the window in front. The update still
    // answers S_OK, so the loss shows only in IsPresent.
    m_input->SetForeground(false);
    EXPECT_EQ(m_joystick.UpdateInputState(), S_OK);
    EXPECT_EQ(m_joystick.IsPresent(), 0);
}

TEST_F(JoystickTest, FailedReadClearsTheControls)
{
    const std::uint32_t id = Attach();
    m_input->SetJoystickAxis(id, 0, 1000);
    ASSERT_EQ(m_joystick.UpdateInputState(), S_OK);
    ASSERT_EQ(m_joystick.IsControlActive(803), 1);
    // Here the poll works and only the read after it fails. The controls are cleared as after a
    // failed poll, but the joystick is kept.
    m_input->FailCall(DeviceKind::Joystick, DeviceCall::GetDeviceState, DIERR_INPUTLOST);
    EXPECT_EQ(m_joystick.UpdateInputState(), S_OK);
    EXPECT_TRUE(Logged("Read Joystick Problem - Leaving UpdateInputState!"));
    EXPECT_EQ(m_joystick.IsControlActive(803), 0);
    EXPECT_EQ(m_joystick.IsPresent(), 1);
}

} // namespace
