/*
 * Checks the change from one screen to another and the loading and unloading of the dynamics, on a
 * game that is already running. A test asks for a screen with SetNextScreen, then either calls
 * GameStateTransition directly or lets GameLogic reach it through the fade. The transition unloads
 * and deletes the old screen before it makes and loads the new one, and the current id changes
 * last, so the point of failure decides which screen and which id remain.
 */
#include "GameFixture.h"

#include "graphics/Device.h"
#include "graphics/FastFont.h"
#include "input/MyDInput.h"
#include "screens/SubMenu.h"
#include "shell/Game.h"
#include "shell/ScreenFactory.h"
#include "shell/core/GameState.h"
#include "shell/testing.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
using StateMachineTest = RunningGameFixture;

TEST_F(StateMachineTest, AskingForTheCurrentScreenChangesNothing)
{
    StartOn(SCREEN_CONFIG);
    EXPECT_EQ(SetNextScreen(SCREEN_CONFIG), SCREEN_CONFIG);
    RunFrames(3);
    // A fade level still at 0 after three frames shows that no fade was begun.
    EXPECT_EQ(GameState::FadeLevel, 0);
    EXPECT_EQ(m_log.Count("config.UnloadScreen"), 0);

    // Called directly, the transition refuses equal ids; the frames above never got that far.
    EXPECT_EQ(GameStateTransition(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Next Screen is Current Screen!");
}

TEST_F(StateMachineTest, IdsWithoutAScreenAreRefusedAndLeaveNoScreen)
{
    // 6 lies within the range 0 to 7 but has no screen, -1 and 8 are just outside it, and 1000 is
    // far outside.
    for (const int id : {6, -1, 8, 1000})
    {
        SCOPED_TRACE(id);
        // The previous id left no current screen, so each pass starts with a new one.
        StartOn(SCREEN_SPLASH);
        GameState::ErrorText[0] = '\0';
        SetNextScreen(id);
        EXPECT_EQ(GameStateTransition(), E_FAIL);
        EXPECT_STREQ(GameState::ErrorText, "Invalid Screen Transition!");
        // The old screen is already unloaded and deleted when the id is refused, so nothing is
        // left to go back to, though the current id still names it.
        EXPECT_EQ(GameState::CurrentScreen, nullptr);
        EXPECT_EQ(GameState::CurrentScreenId, SCREEN_SPLASH);
        EXPECT_THAT(m_log.calls, ElementsAre("splash.UnloadScreen", "splash.~"));
        // With no screen, the dynamics skip the screen step.
        EXPECT_EQ(GameLoadDynamics(), S_OK);
    }
}

TEST_F(StateMachineTest, RefusedIdReachedThroughTheFadeStopsTheFrames)
{
    StartOn(SCREEN_SPLASH);
    SetNextScreen(6);
    // The fade takes 26 frames that succeed; the 27th, run below, makes the transition and returns
    // its failure.
    RunFrames(26);
    EXPECT_EQ(GameLogic(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Invalid Screen Transition!");
}

TEST_F(StateMachineTest, FailuresKeepTheDocumentedIds)
{
    // The old screen stays current when it cannot unload.
    StartOn(SCREEN_SPLASH);
    CScreen* splash = GameState::CurrentScreen;
    m_log.failures = {{"splash.UnloadScreen", E_OUTOFMEMORY}};
    SetNextScreen(SCREEN_CONFIG);
    EXPECT_EQ(GameStateTransition(), E_OUTOFMEMORY);
    EXPECT_STREQ(GameState::ErrorText, "Unload Screen Failed!");
    EXPECT_EQ(GameState::CurrentScreen, splash);
    EXPECT_EQ(GameState::CurrentScreenId, SCREEN_SPLASH);

    // A new screen that cannot load is current, but the id still names the old one.
    m_log.failures = {{"config.LoadScreen", E_OUTOFMEMORY}};
    // Replacing the map also lets the splash screen unload this time. The request for the config
    // screen still stands, so the transition can simply be run again.
    GameState::ErrorText[0] = '\0';
    EXPECT_EQ(GameStateTransition(), E_OUTOFMEMORY);
    EXPECT_STREQ(GameState::ErrorText, "Load Screen Failed!");
    EXPECT_EQ(GameState::CurrentScreenId, SCREEN_SPLASH);
    EXPECT_EQ(m_log.calls.back(), "config.LoadScreen");
    // The screen held here is the config screen, while the current id still says splash.
    ASSERT_NE(GameState::CurrentScreen, nullptr);

    // A class that cannot be made.
    RegisterScreen(SCREEN_CREDITS, [] { return nullptr; });
    SetNextScreen(SCREEN_CREDITS);
    GameState::ErrorText[0] = '\0';
    m_log.failures.clear();
    // The config screen is unloaded and deleted before the maker returns null, which is why no
    // screen remains.
    EXPECT_EQ(GameStateTransition(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Create New Screen Failed!");
    EXPECT_EQ(GameState::CurrentScreen, nullptr);
}

TEST_F(StateMachineTest, JoystickIsLookedForAfterATransitionOnlyWhenNoneIsHeld)
{
    // The order matters: the first pass plugs the joystick in and it stays plugged, so the second
    // has only to let go of it for a probe to find it again.
    for (const bool present : {true, false})
    {
        SCOPED_TRACE(present);
        StartOn(SCREEN_SPLASH);
        if (present)
        {
            m_input->PlugJoystick();
            ASSERT_EQ(MyDInput.Joystick.Initialize(), S_OK);
            ASSERT_TRUE(MyDInput.Joystick.IsPresent());
        }
        else
        {
            MyDInput.Joystick.Release(); // the one plugged in stays to be found
        }
        // Forgets the probe that Initialize may have made, so the counts below belong to the
        // transition alone.
        m_input->ClearLog();
        // No count can be -1, so the check fails if the new screen is never loaded.
        int probesAtLoad = -1;
        m_log.actions["credits.LoadScreen"] = [&] { probesAtLoad = JoystickProbes(); };
        SetNextScreen(SCREEN_CREDITS);
        ASSERT_EQ(GameStateTransition(), S_OK);
        EXPECT_EQ(probesAtLoad, 0) << "the new screen loads first";
        EXPECT_EQ(JoystickProbes(), present ? 0 : 1);
        EXPECT_TRUE(MyDInput.Joystick.IsPresent());
    }
}

// Each row makes one step of GameLoadDynamics or GameUnloadDynamics fail, chosen by its loading
// flag, and expects the error line of that step. The steps that need a cursor or panel texture are
// set up separately below the table.
TEST_F(StateMachineTest, DynamicsStopAtTheFirstFailure)
{
    struct Case
    {
        const char* failing; // a screen call or a device method
        bool onDevice;
        bool loading;
        const char* line;
    };
    const Case cases[] = {
        {"SetRenderState", true, true, "*ERROR* - GameLoadDynamics: Reset D3D Options Failed!\n"},
        {"Texture::LockRect", true, true, "*ERROR* - GameLoadDynamics: Create Fast Font Failed!\n"},
        {"splash.LoadDynamics", false, true, "*ERROR* - GameLoadDynamics: Load Screen Dynamics Failed!\n"},
        {"SetTexture", true, false, "*ERROR* - GameUnloadDynamics: Set No Texture Failed!\n"},
        {"splash.UnloadDynamics", false, false,
         "*ERROR* - GameUnloadDynamics: Unload Screen Dynamics Failed!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failing);
        StartOn(SCREEN_SPLASH);
        d3dtest::ClearFailures();
        m_log.failures.clear();
        if (c.onDevice)
            d3dtest::FailCall(c.failing, E_OUTOFMEMORY);
        else
            m_log.failures = {{c.failing, E_OUTOFMEMORY}};
        EXPECT_TRUE(FAILED(c.loading ? GameLoadDynamics() : GameUnloadDynamics()));
        // The lines of all rows gather in one record, but every row expects a different text, so
        // an earlier row cannot satisfy a later one.
        EXPECT_THAT(DebuggerLines(), testing::Contains(c.line));
        if (!c.onDevice)
        {
            EXPECT_EQ(m_log.calls.back(), c.failing) << "nothing runs after the failing step";
        }
    }
    d3dtest::ClearFailures();

    // The overlay menu's panel cannot be made (the cursor and fonts are already loaded): the
    // screen's step does not run.
    StartOn(SCREEN_SPLASH);
    // Releases the panel, so that loading has to create its texture again and meets the failure
    // set below.
    ResetSubMenu();
    ASSERT_EQ(MyDInput.LoadDynamics(), S_OK);
    ASSERT_EQ(CFastFont::LoadDynamics(), S_OK);
    d3dtest::FailCall("CreateTexture", E_OUTOFMEMORY);
    EXPECT_TRUE(FAILED(GameLoadDynamics()));
    EXPECT_THAT(DebuggerLines(),
                testing::Contains("*ERROR* - GameLoadDynamics: Load SubMenu Screen Dynamics Failed!\n"));
    EXPECT_TRUE(m_log.calls.empty());
    d3dtest::ClearFailures();

    // The cursor's texture cannot be made: nothing after the input's step runs.
    StartOn(SCREEN_SPLASH);
    // Releases the cursor for the same reason; a cursor still held would leave the input's step
    // nothing to create.
    MyDInput.UnloadDynamics();
    d3dtest::FailCall("CreateTexture", E_OUTOFMEMORY);
    EXPECT_TRUE(FAILED(GameLoadDynamics()));
    EXPECT_THAT(DebuggerLines(),
                testing::Contains("*ERROR* - GameLoadDynamics: Load Direct Input Dynamics Failed!\n"));
    EXPECT_TRUE(m_log.calls.empty());
    d3dtest::ClearFailures();

    ShutdownD3D();
    GameState::ErrorText[0] = '\0';
    EXPECT_EQ(GameLoadDynamics(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "No D3D Device!");
}
} // namespace
