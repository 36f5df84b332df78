// The SDL backend: the scan-code table, axis scaling, and real SDL events (pushed through SDL's
// queue under the offscreen video driver) reaching the device states.
#include "platform/dinput/Backend.h"
#include "platform/dinput/dinput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

// Only one direction is checked: a wanted code that no key produces fails, while an extra code
// passes as long as IsKnownScanCode accepts it.
TEST(DirectInputKeyTable, EveryCodeTheGameNamesHasAKey)
{
    std::set<int> produced;
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl)
    {
        // A result of 0 means the SDL key has no code, so it is skipped and never enters the set.
        if (const BYTE code = dinput::ScanCodeFromSdl(sdl))
        {
            produced.insert(code);
            EXPECT_TRUE(dinput::IsKnownScanCode(code));
        }
    }
    // Single codes that lie outside the three ranges added below. Codes 58, 69 and 70 fall between
    // those ranges, so the test does not require a key for them.
    std::set<int> wanted = {1, 156, 157, 181, 184, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211};
    for (int code = 2; code <= 57; ++code)
    {
        wanted.insert(code);
    }
    for (int code = 59; code <= 68; ++code) // F1 to F10
    {
        wanted.insert(code);
    }
    for (int code = 71; code <= 83; ++code)
    {
        wanted.insert(code);
    }
    for (int code : wanted)
    {
        EXPECT_TRUE(produced.count(code)) << "no key gives code " << code;
    }
    EXPECT_FALSE(dinput::IsKnownScanCode(0));
    // -1 and SDL_NUM_SCANCODES sit just outside the valid indexes on either side. Both must give
    // 0, the same answer as a key without a code.
    EXPECT_EQ(dinput::ScanCodeFromSdl(-1), 0);
    EXPECT_EQ(dinput::ScanCodeFromSdl(SDL_NUM_SCANCODES), 0);
}

TEST(DirectInputAxis, ScalesTheWholeTravelOntoTheRange)
{
    struct Case
    {
        std::int16_t raw;
        LONG min, max, expected;
    };
    // The ends must land exactly on min and max. In between, 16384 is 49152 steps above -32768 out
    // of 65535, and 49152 * 2000 / 65535 is about 1500.02, so -1000 + 1500 gives 500. Raw 0 comes
    // to about 1000.02 in the same way, and the fraction must not show.
    const Case cases[] = {
        {-32768, -1000, 1000, -1000}, {32767, -1000, 1000, 1000}, {0, -1000, 1000, 0},
        {-32768, 0, 65535, 0},        {32767, 0, 65535, 65535},   {16384, -1000, 1000, 500},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(dinput::ScaleAxis(c.raw, c.min, c.max), c.expected)
            << c.raw << " in " << c.min << ".." << c.max;
    }
}

class DirectInputSdlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, so input_ may still
        // be null there.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(DirectInput8Create(win32::ThisModule(), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(&input_), nullptr),
                  DI_OK);
    }

    void TearDown() override
    {
        // Null after a failed SetUp, and also when a test has released the interface itself and
        // cleared the pointer.
        if (input_)
        {
            input_->Release();
        }
        SDL_Quit();
    }

    // The data format and the cooperative level must be set before Acquire, as DirectInput
    // requires. The caller owns the returned reference and releases it. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    IDirectInputDevice8* Make(REFGUID guid, const DIDATAFORMAT& format, DWORD level)
    {
        IDirectInputDevice8* device = nullptr;
        EXPECT_EQ(input_->CreateDevice(guid, &device, nullptr), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window_, level), DI_OK);
        EXPECT_EQ(device->Acquire(), DI_OK);
        return device;
    }

    // SDL copies the event into its queue, so a local is enough. SDL_PushEvent returns 1 when the
    // event was queued and 0 when a filter dropped it, so a dropped event fails as well.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    static void Key(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        Push(event);
    }

    static void Focus(bool gained)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Push(event);
    }

    // No window is created. The handle is just a non-null value to hand to SetCooperativeLevel.
    HWND window_ = reinterpret_cast<HWND>(0x100);
    IDirectInput8* input_ = nullptr;
};

TEST_F(DirectInputSdlTest, KeyEventsReachTheirScanCodes)
{
    IDirectInputDevice8* keyboard =
        Make(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    struct Case
    {
        SDL_Scancode sdl;
        int code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_A, 30},         {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_UP, 200},        {SDL_SCANCODE_LEFT, 203},     {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_DOWN, 208},      {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_RALT, 184},     {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_DELETE, 211},    {SDL_SCANCODE_RSHIFT, 54},    {SDL_SCANCODE_GRAVE, 41},
    };
    BYTE keys[256];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SDL_GetScancodeName(c.sdl));
        Key(c.sdl, true);
        // The test never pumps SDL itself, so the queued event has to be picked up by the time
        // this read returns.
        ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        EXPECT_EQ(keys[c.code], 0x80);
        // Exactly one pressed entry shows that the key sets no second code and that the keys of
        // earlier rounds were let go.
        EXPECT_EQ(std::count(std::begin(keys), std::end(keys), 0x80), 1);
        Key(c.sdl, false);
        ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        EXPECT_EQ(keys[c.code], 0);
    }

    // The keyboard is read in the background, also without the focus.
    Focus(false);
    Key(SDL_SCANCODE_RETURN, true);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[28], 0x80);
    // A count of 0 means the test held the last reference to the device.
    EXPECT_EQ(keyboard->Release(), 0u);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(DirectInputSdlTest, MouseMotionButtonsAndFocus)
{
    IDirectInputDevice8* mouse = Make(GUID_SysMouse, c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 7;
    motion.motion.yrel = -2;
    Push(motion);
    // The same motion twice before a single read: relative movement must add up, 2 * 7 = 14 across
    // and 2 * -2 = -4 down.
    Push(motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    Push(button);

    DIMOUSESTATE state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 14);
    EXPECT_EQ(state.lY, -4);
    EXPECT_EQ(state.rgbButtons[0], 0);
    // SDL numbers the right button 3, while DirectInput keeps it at index 1, after the left one.
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    // The first read used up the movement, so a second read without new events must overwrite the
    // 14 with 0.
    EXPECT_EQ(state.lX, 0);

    Focus(false);
    EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
    // A foreground device cannot be taken back while the focus is elsewhere.
    EXPECT_EQ(mouse->Acquire(), DIERR_OTHERAPPHASPRIO);
    Focus(true);
    // DI_OK rather than S_FALSE, which DirectInput gives for a device that is already acquired:
    // regaining the focus does not acquire it by itself.
    EXPECT_EQ(mouse->Acquire(), DI_OK);

    // Shutting SDL down first leaves the device safe to let go of.
    input_->Release();
    // Keeps TearDown from releasing the interface a second time. TearDown's own SDL_Quit then runs
    // again, which SDL allows.
    input_ = nullptr;
    SDL_Quit();
    EXPECT_EQ(mouse->Unacquire(), DI_OK);
    EXPECT_EQ(mouse->Release(), 0u);
}

} // namespace
