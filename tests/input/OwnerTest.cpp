// The input owner: set-up order and its failures, the frame update, the release of the DirectInput
// object, and a real SDL key event arriving in the key state.
#include "InputFixture.h"

#include "input/MyDInput.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using dinput::testing::DeviceCall;
using dinput::testing::DeviceKind;

using OwnerTest = InputTest;

TEST_F(OwnerTest, InitializeMakesTheThreeDevicesInOrder)
{
    m_input->PlugJoystick();
    CMyDInput input;
    ASSERT_EQ(input.Initialize(), S_OK);
    EXPECT_TRUE(Logged("Leaving CMyDInput::Initialize!"));
    std::vector<std::string> creates;
    for (const std::string& line : m_input->Log())
    {
        if (line.rfind("DirectInput", 0) == 0)
            creates.push_back(line);
    }
    EXPECT_THAT(creates, ::testing::ElementsAre("DirectInput8Create -> DI_OK",
                                                "DirectInput.CreateDevice Keyboard -> DI_OK",
                                                "DirectInput.CreateDevice Mouse -> DI_OK",
                                                "DirectInput.CreateDevice Joystick -> DI_OK",
                                                "DirectInput.EnumDevices -> DI_OK"));
    EXPECT_EQ(input.Joystick.IsPresent(), 1);

    // The joystick was created inside the enumeration, whose answer is logged after it.
    // A second set-up replaces the DirectInput object.
    ASSERT_EQ(input.Initialize(), S_OK);
    EXPECT_EQ(m_input->LiveObjects("DirectInput"), 1);
}

TEST_F(OwnerTest, InitializeFailures)
{
    struct Case
    {
        const char* message;
        const char* firstError; // what the error text keeps: the first error of the run
    };
    const Case cases[] = {
        {"Create DirectInput Object Failed!", "Create DirectInput Object Failed!"},
        {"Initialize Keyboard Failed!", "CreateDevice failed"},
        {"Initialize Mouse Failed!", "CreateDevice Mouse Failed!"},
        {"Initialize Joystick Failed!", "Set Joystick Data Format Failed!"},
    };
    for (int step = 0; step < 4; ++step)
    {
        const Case& c = cases[step];
        SCOPED_TRACE(c.message);
        GameState::ErrorText[0] = '\0';
        m_input.reset();
        m_input = std::make_unique<dinput::testing::ScriptedInput>();
        m_input->PlugJoystick();
        switch (step)
        {
        case 0:
            m_input->FailDirectInputCreate(E_OUTOFMEMORY);
            break;
        case 1:
            m_input->FailCreateDevice(DeviceKind::Keyboard, E_OUTOFMEMORY);
            break;
        case 2:
            m_input->FailCreateDevice(DeviceKind::Mouse, E_OUTOFMEMORY);
            break;
        default:
            m_input->FailCall(DeviceKind::Joystick, DeviceCall::SetDataFormat, E_OUTOFMEMORY);
            break;
        }
        CMyDInput input;
        const HRESULT result = input.Initialize();
        EXPECT_TRUE(FAILED(result));
        EXPECT_EQ(result, step == 0 || step == 3 ? E_OUTOFMEMORY : E_FAIL);
        EXPECT_TRUE(ErrorReported("CMyDInput::Initialize", c.message));
        EXPECT_STREQ(GameState::ErrorText, c.firstError);
    }

    // No joystick is no failure.
    m_input.reset();
    m_input = std::make_unique<dinput::testing::ScriptedInput>();
    CMyDInput input;
    EXPECT_EQ(input.Initialize(), S_OK);
}

TEST_F(OwnerTest, UpdateReadsAllDevicesAndMovesTheCursor)
{
    const std::uint32_t pad = m_input->PlugJoystick();
    CMyDInput input;
    ASSERT_EQ(input.Initialize(), S_OK);
    m_input->SetKey(57, true);
    m_input->MoveMouse(-30, 40);
    m_input->SetJoystickButton(pad, 2, true);
    ASSERT_EQ(input.Update(), S_OK); // the joystick's first update acquires it
    ASSERT_EQ(input.Update(), S_OK);
    EXPECT_TRUE(Logged("Leaving CMyDInput::Update!"));
    EXPECT_EQ(input.Keyboard.KeyState[57], 0x80);
    int x, y;
    input.Mouse.GetCursorPosition(&x, &y);
    EXPECT_EQ(x, 370);
    EXPECT_EQ(y, 340);
    EXPECT_EQ(input.Joystick.IsControlActive(806), 1);

    // A keyboard that cannot be read fails the update; a mouse read error too.
    m_input->FailCall(DeviceKind::Keyboard, DeviceCall::GetDeviceState, E_OUTOFMEMORY);
    EXPECT_EQ(input.Update(), E_FAIL);
    EXPECT_TRUE(ErrorReported("CMyDInput::Update", "Keyboard Update Error!"));
    m_input->FailCall(DeviceKind::Mouse, DeviceCall::GetDeviceState, E_OUTOFMEMORY);
    EXPECT_EQ(input.Update(), E_FAIL);
    EXPECT_TRUE(ErrorReported("CMyDInput::Update", "Mouse Polling Error!"));
}

TEST_F(OwnerTest, DevicesOutliveTheDirectInputObject)
{
    CMyDInput input;
    EXPECT_EQ(input.ReleaseDirectInput(), 0u); // none held yet
    ASSERT_EQ(input.Initialize(), S_OK);
    EXPECT_EQ(input.ReleaseDirectInput(), 0u);
    EXPECT_EQ(DInputInterface, nullptr);
    EXPECT_EQ(m_input->LiveObjects("DirectInput"), 0);
    m_input->SetKey(28, true);
    EXPECT_EQ(input.Update(), S_OK);
    EXPECT_EQ(input.Keyboard.KeyState[28], 0x80);
    EXPECT_EQ(input.Joystick.Initialize(), E_FAIL); // nothing to look for controllers with
}

TEST_F(OwnerTest, TheOwnerStartsWithTheDefaultBindings)
{
    const CMyDInput input;
    EXPECT_THAT(input.KeyboardMap, ::testing::ElementsAre(200, 208, 203, 205, 33, 34, 31, 32, 49));
    EXPECT_THAT(input.JoystickMap, ::testing::ElementsAre(800, 801, 802, 803, 804, 805, 807, 810, 811));
    EXPECT_EQ(input.Keyboard.Device, nullptr);
    EXPECT_EQ(input.Mouse.Device, nullptr);
    EXPECT_THAT(input.Keyboard.KeyState, ::testing::Each(0));
    EXPECT_THAT(input.Joystick.ControlActive, ::testing::Each(0));
}

// Real input: an SDL key event pushed into SDL's queue (offscreen video driver) reaches the key
// state under its DirectInput code, and a key capture binds it.
TEST_F(OwnerTest, SdlKeyEventReachesTheKeyState)
{
    m_input.reset(); // the SDL backend
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        CMyDInput input;
        ASSERT_EQ(input.Initialize(), S_OK) << GameState::ErrorText;
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = SDL_SCANCODE_KP_ENTER;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        ASSERT_EQ(input.Update(), S_OK);
        EXPECT_EQ(input.Keyboard.KeyState[156], 0x80);
        EXPECT_EQ(input.SetFireControl(1, -1), 1);
        EXPECT_EQ(input.KeyboardMap[ACTION_FIRE], 156);

        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        ASSERT_EQ(input.Update(), S_OK);
        EXPECT_EQ(input.Keyboard.KeyState[156], 0);
        input.ReleaseDirectInput();
    }
    SDL_Quit();
}

} // namespace
