// The player's action reading, the turn ramp and the cruise latch.
#include "input/MyDInput.h"
#include "mission/PlayerInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Exercises the input helpers without a mission. RaiseTurnRamp and RunCruiseLatch keep their state
// in counters passed by the caller, so local ints are enough, while IsActionActive reads the
// global MyDInput and its test must set that up and put it back.
TEST(PlayerInput, TurnRampBuildsOverSixFrames)
{
    int ramp = 0;
    std::vector<int> amounts;
    for (int frame = 0; frame < 10; ++frame)
        amounts.push_back(RaiseTurnRamp(ramp));
    // The amount follows half the count of held frames, rounded down: 0 on the first, 1 on the
    // second and third, 3 from the sixth on.
    EXPECT_EQ(amounts, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 3, 3, 3}));
}

TEST(PlayerInput, CruiseLatchesAfterNinetyFrames)
{
    struct Case
    {
        int heldFrames;
        bool cruisesAfterRelease;
    } cases[] = {{89, false}, {90, true}};
    for (const Case& c : cases)
    {
        int forward = 0;
        // Starts above zero so that the check below shows that holding forward clears the opposite
        // counter.
        int reverse = 5;
        for (int frame = 0; frame < c.heldFrames; ++frame)
            EXPECT_TRUE(RunCruiseLatch(true, forward, reverse));
        EXPECT_EQ(reverse, 0);
        EXPECT_EQ(RunCruiseLatch(false, forward, reverse), c.cruisesAfterRelease) << c.heldFrames;
        EXPECT_EQ(forward, c.cruisesAfterRelease ? 90 : 0);
    }
}

TEST(PlayerInput, TheOppositeActionBreaksTheLatch)
{
    int forward = 90;
    int reverse = 0;
    // The counters are swapped here: reverse is the held direction and the latched forward count
    // of 90 is the one cleared.
    EXPECT_TRUE(RunCruiseLatch(true, reverse, forward));
    EXPECT_EQ(forward, 0);
    EXPECT_FALSE(RunCruiseLatch(false, forward, reverse));
}

TEST(PlayerInput, ActionsReadTheBoundKeyOrJoystickControl)
{
    std::memset(MyDInput.Keyboard.KeyState, 0, sizeof MyDInput.Keyboard.KeyState);
    std::memcpy(MyDInput.KeyboardMap, kDefaultKeyboardMap, sizeof MyDInput.KeyboardMap);
    EXPECT_EQ(IsActionActive(ACTION_FIRE), 0);
    MyDInput.Keyboard.KeyState[kDefaultKeyboardMap[ACTION_FIRE]] = 0x7f; // bit 7 clear
    EXPECT_EQ(IsActionActive(ACTION_FIRE), 0);
    MyDInput.Keyboard.KeyState[kDefaultKeyboardMap[ACTION_FIRE]] = 0x80;
    EXPECT_EQ(IsActionActive(ACTION_FIRE), 1);
    EXPECT_EQ(IsActionActive(ACTION_LEFT), 0);

    // An unbound key slot is never active, whatever byte 255 of the key state holds.
    MyDInput.KeyboardMap[ACTION_FIRE] = -1;
    // Index -1 cut to an unsigned byte would be 255.
    MyDInput.Keyboard.KeyState[255] = 0x80;
    EXPECT_EQ(IsActionActive(ACTION_FIRE), 0);
    std::memset(MyDInput.Keyboard.KeyState, 0, sizeof MyDInput.Keyboard.KeyState);
    std::memcpy(MyDInput.KeyboardMap, kDefaultKeyboardMap, sizeof MyDInput.KeyboardMap);
}
