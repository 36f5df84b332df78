#include "GameFixture.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "input/MyDInput.h"
#include "platform/dshow/testing.h"
#include "screens/SubMenu.h"
#include "shell/Game.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "shell/core/Ticks.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace
{
using FrameLoopTest = RunningGameFixture;

// The fade moves by 10 a frame within 0 to 255. Going out, 25 frames reach 250 and the 26th stops
// at 255 instead of 260. Coming in, the levels run from 245 down to 5, and the 26th frame stops at
// 0.
TEST_F(FrameLoopTest, ScreenChangeFadesOutOverTwentySixFramesThenInOverTwentySix)
{
    StartOn(SCREEN_SPLASH);
    SetNextScreen(SCREEN_CREDITS);
    std::vector<int> levels;
    for (int frame = 0; frame < 26; ++frame)
    {
        RunFrames(1);
        levels.push_back(GameState::FadeLevel);
    }
    EXPECT_EQ(levels.front(), 10);
    EXPECT_EQ(levels[24], 250);
    EXPECT_EQ(levels.back(), 255);
    // The old screen is still drawn and run in each frame of the fade-out. The change waits for a
    // later frame, once the level has reached 255.
    EXPECT_EQ(m_log.Count("splash.RenderScreen"), 26);
    EXPECT_EQ(m_log.Count("splash.RunScreen"), 26);
    EXPECT_EQ(d3dtest::CallCount("DrawPrimitiveUP"), 26) << "one fade quad a frame";

    // The transition frame neither draws, runs nor paces.
    m_log.Clear();
    // The pacing loop reads the counter, so an unchanged number of reads shows that the transition
    // frame skipped it.
    const auto readsBefore = m_clock->CounterReads();
    RunFrames(1);
    EXPECT_EQ(GameState::CurrentScreenId, SCREEN_CREDITS);
    // The exact list fixes the order: the old screen is unloaded and destroyed before the new one
    // loads, so the two never hold their resources at the same time.
    EXPECT_THAT(m_log.calls, ElementsAre("splash.UnloadScreen", "splash.~", "credits.LoadScreen"));
    EXPECT_EQ(m_clock->CounterReads(), readsBefore);

    levels.clear();
    for (int frame = 0; frame < 26; ++frame)
    {
        RunFrames(1);
        levels.push_back(GameState::FadeLevel);
    }
    EXPECT_EQ(levels.front(), 245);
    EXPECT_EQ(levels[24], 5);
    EXPECT_EQ(levels.back(), 0);
    EXPECT_EQ(m_log.Count("credits.RenderScreen"), 26);
    // Taken after the last fade frame. The count must stay the same over one more frame, now that
    // the level is 0.
    const int quads = d3dtest::CallCount("DrawPrimitiveUP");
    RunFrames(1);
    EXPECT_EQ(d3dtest::CallCount("DrawPrimitiveUP"), quads) << "no fade quad once the fade is over";
    EXPECT_TRUE(m_clock->Sleeps().empty());
}

TEST_F(FrameLoopTest, ChangeDuringTheFadeInDarkensFromTheCurrentLevel)
{
    StartOn(SCREEN_CREDITS);
    // From 125, 13 steps of 10 give exactly 255. Had the fade begun again from 0, it would be at
    // 130 after these 13 frames.
    GameState::FadeLevel = 125; // halfway back in
    SetNextScreen(SCREEN_PRESENTATION);
    RunFrames(13);
    EXPECT_EQ(GameState::FadeLevel, 255);
    EXPECT_EQ(GameState::CurrentScreenId, SCREEN_CREDITS);
    // Reaching 255 does not change the screen in that same frame; it takes this one more.
    RunFrames(1);
    EXPECT_EQ(GameState::CurrentScreenId, SCREEN_PRESENTATION);
}

TEST_F(FrameLoopTest, LoadingMessageAndItsWaitOnlyBeforeTheMission)
{
    for (const int next :
         {SCREEN_MISSION, SCREEN_SPLASH, SCREEN_CONFIG, SCREEN_RESULTS, SCREEN_ADVERTISEMENT})
    {
        SCOPED_TRACE(next);
        StartOn(SCREEN_CREDITS);
        d3dtest::ClearLog();
        // The screen is already fully dark, so the first frame makes the change without the 26
        // frames of fade. The menu is marked as shown to see that the change closes it.
        GameState::FadeLevel = 255;
        GameState::OverlayMenuShown = 1;
        // The clock keeps its list of sleeps from one pass to the next, so the checks below
        // compare with this count and not with zero.
        const std::size_t sleeps = m_clock->Sleeps().size();
        SetNextScreen(next);
        RunFrames(1);
        EXPECT_EQ(GameState::CurrentScreenId, next);
        EXPECT_EQ(GameState::OverlayMenuShown, 0);
        if (next == SCREEN_MISSION)
        {
            ASSERT_EQ(Prints().size(), 1u);
            EXPECT_EQ(Prints()[0].text, "LOADING..."); // in the small font
            // The text is centred: 10 characters of 8 pixels are 80 wide, and (800 - 80) / 2 puts
            // it at 360.
            EXPECT_EQ(Prints()[0].x, (800 - 10 * 8) / 2);
            EXPECT_EQ(Prints()[0].y, 300);
            EXPECT_EQ(Prints()[0].color, 0xff00ffffu);
            ASSERT_EQ(d3dtest::CallsNamed("Clear").size(), 1u);
            EXPECT_THAT(d3dtest::CallsNamed("Clear")[0].args, Contains(0xff000000u))
                << "cleared to opaque black";
            EXPECT_EQ(d3dtest::CallCount("Present"), 1);
            ASSERT_EQ(m_clock->Sleeps().size(), sleeps + 1);
            // The 500 ms wait is a real sleep, unlike the pacing of ordinary frames, which spins
            // on the counter.
            EXPECT_EQ(m_clock->Sleeps().back(), 500u);
        }
        else
        {
            EXPECT_TRUE(Prints().empty());
            EXPECT_EQ(m_clock->Sleeps().size(), sleeps);
        }
    }
}

TEST_F(FrameLoopTest, PacingSpinsOnTheCounterAndNeverSleeps)
{
    StartOn(SCREEN_SPLASH);
    // At 60 frames a second, 600000 counts a second make 10000 for a frame. The read step is in
    // nanoseconds: 1000000 is one millisecond, which is 600 counts at this frequency.
    m_clock->SetFrequency(600000);        // a frame is 10000 counts
    m_clock->SetCounterReadStep(1000000); // each read moves 600 counts
    const auto reads = m_clock->CounterReads();
    RunFrames(1);
    EXPECT_EQ(m_clock->CounterReads() - reads, 1u) << "the first frame does not wait";
    RunFrames(1);
    EXPECT_GE(GameState::CurrentCounter - GameState::PreviousCounter, 10000);
    // The second frame has to read until at least 10000 counts have passed. 16 reads give 9600,
    // which is too few, and the 17th gives 10200. The extra 1 is the single read of the first
    // frame.
    EXPECT_EQ(m_clock->CounterReads() - reads, 1u + 17u);
    EXPECT_EQ(GameState::CounterFrequency, 600000);
    EXPECT_TRUE(m_clock->Sleeps().empty());
}

// ESC opens the menu over two screens, and over the mission only while EyeCatch is 0. Where it
// opens, the menu takes the screen's place in that same frame.
TEST_F(FrameLoopTest, EscapeOpensTheMenuOnlyOverConfigurationAndMission)
{
    struct Case
    {
        int screen;
        int eyeCatch;
        bool opens;
    };
    const Case cases[] = {
        {SCREEN_SPLASH, 0, false},        {SCREEN_CONFIG, 0, true},   {SCREEN_MISSION, 0, true},
        {SCREEN_PRESENTATION, 0, false},  {SCREEN_RESULTS, 0, false}, {SCREEN_CREDITS, 0, false},
        {SCREEN_ADVERTISEMENT, 0, false}, {SCREEN_MISSION, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << " demo " << c.eyeCatch);
        StartOn(c.screen);
        GameState::OverlayMenuShown = 0;
        GameState::EyeCatch = c.eyeCatch;
        // EscapeTime is the tick at which the ESC lock-out ends. Zero stands for one that is over,
        // so the key counts at once.
        GameState::EscapeTime = 0;
        m_input->SetKey(1, true);  // ESC
        // Zero serves as a marker. If it is still there after the frame, the menu's input pass did
        // not run.
        SubMenu.ItemColors[0] = 0; // the menu's input pass colours its items
        const DWORD now = GetTickCount();
        RunFrames(1);
        EXPECT_EQ(GameState::OverlayMenuShown, c.opens ? 1 : 0);
        EXPECT_EQ(SubMenu.ItemColors[0] != 0, c.opens) << "the menu runs instead of the screen";
        if (c.opens)
        {
            EXPECT_EQ(m_log.Count(c.screen == SCREEN_MISSION ? "mission.RunScreen" : "config.RunScreen"), 0);
            EXPECT_EQ(SubMenu.Active, 1);
            EXPECT_EQ(SubMenu.FromConfig, c.screen == SCREEN_CONFIG ? 1 : 0);
            // The screen's own input time is pushed 250 ms ahead as well, the same span as the ESC
            // lock-out.
            EXPECT_EQ(GameState::CurrentScreen->InputTime, now + 250);
            // Opening the menu pauses the game over the mission but not over the configuration
            // screen.
            EXPECT_EQ(GameState::Paused, c.screen == SCREEN_MISSION ? 1 : 0);
        }
        // Both are global and would carry over into the next case, where a set EyeCatch would keep
        // the menu shut.
        GameState::EyeCatch = 0;
        GameState::Paused = 0;
    }
}

TEST_F(FrameLoopTest, EscapeLooksForAJoystickOnlyWhenNoneIsHeld)
{
    for (const bool present : {true, false})
    {
        SCOPED_TRACE(present);
        StartOn(SCREEN_MISSION);
        GameState::OverlayMenuShown = 0;
        GameState::EscapeTime = 0;
        // The joystick is plugged in for both passes. They differ in whether the game already
        // holds it, so a probe in the second pass has something to find.
        m_input->PlugJoystick();
        if (present)
            ASSERT_EQ(MyDInput.Joystick.Initialize(), S_OK);
        else
            MyDInput.Joystick.Release(); // the one plugged in stays to be found
        // Initialize may have left entries of its own, so the log is cleared and the probe count
        // covers the frame alone.
        m_input->ClearLog();
        m_input->SetKey(1, true); // ESC
        RunFrames(1);
        ASSERT_EQ(GameState::OverlayMenuShown, 1);
        EXPECT_EQ(JoystickProbes(), present ? 0 : 1);
        // Holds in both passes: a joystick already held stays held, and a missing one is taken up
        // by the probe that ESC set off.
        EXPECT_TRUE(MyDInput.Joystick.IsPresent());
        // The key is let go and the pause lifted, since the menu paused the mission and the next
        // pass needs a fresh start.
        m_input->SetKey(1, false);
        SetPauseState(0);
    }
}

TEST_F(FrameLoopTest, EscapeLockoutEndsAcrossTheWrapOfTheTickCount)
{
    StartOn(SCREEN_MISSION);
    // Counter reads no longer move the clock, so it advances by the Step calls alone and the tick
    // values below are exact.
    m_clock->SetCounterReadStep(0);
    m_clock->SetTickCount(0xFFFFFF00u);
    // One millisecond before the current tick, so the lock-out is just over and the first ESC
    // counts.
    GameState::EscapeTime = 0xFFFFFEFFu;
    m_input->SetKey(1, true); // ESC
    RunFrames(1);
    ASSERT_EQ(GameState::OverlayMenuShown, 1);
    // 0xFFFFFF00 plus 250, which is 0xFA, gives 0xFFFFFFFA, just short of the wrap.
    EXPECT_EQ(GameState::EscapeTime, 0xFFFFFFFAu);
    // 0xE0 is 224 ms, so 26 ms of the lock-out are left and the held key must not toggle the menu.
    m_clock->Step(0xE0); // 0xFFFFFFE0: still locked
    RunFrames(1);
    EXPECT_EQ(GameState::OverlayMenuShown, 1);
    // 0xFFFFFFE0 plus 0x40 wraps to 0x20. A plain comparison would find 0x20 smaller than
    // 0xFFFFFFFA and keep the key locked for weeks; the frame must see it as later and close the
    // menu.
    m_clock->Step(0x40); // 0x20: past the wrap and the lock-out's end
    RunFrames(1);
    EXPECT_EQ(GameState::OverlayMenuShown, 0);
    EXPECT_EQ(GameState::EscapeTime, 0x20u + 250u);
}

// The expected results match a signed reading of the 32-bit difference now - moment, where a value
// above zero means past. 0x10 - 0xFFFFFFF0 is 0x20, so it is past; 0xFFFFFFF0 - 0x10 is negative,
// so it is not. Equal ticks are not past, and 0x7FFFFFFF is the largest distance that still
// counts.
TEST(TickIsPastTest, ComparesAcrossTheWrap)
{
    struct Case
    {
        DWORD now;
        DWORD moment;
        bool past;
    };
    const Case cases[] = {
        {1000, 999, true},          {999, 1000, false},     {1000, 1000, false},    {0x10, 0xFFFFFFF0u, true},
        {0xFFFFFFF0u, 0x10, false}, {0x7FFFFFFFu, 0, true}, {0, 0xFFFFFFFFu, true}, {0xFFFFFFFFu, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickIsPast(c.now, c.moment), c.past) << std::hex << c.now << " after " << c.moment;
}

TEST_F(FrameLoopTest, HeldEscapeTogglesEveryQuarterSecondAndOtherPagesOnlyRestartTheLockout)
{
    StartOn(SCREEN_MISSION);
    m_input->SetKey(1, true); // ESC
    // With the counter reads frozen, the frames lie exactly 100 ms apart, at 0, 100 and so on up
    // to 700 ms.
    m_clock->SetCounterReadStep(0);
    std::vector<int> shown;
    // The toggle at 0 locks the key until 250, so 100 and 200 do nothing and 300 toggles. That
    // locks it until 550, so 600 is the next to count.
    for (int frame = 0; frame < 8; ++frame)
    {
        RunFrames(1);
        shown.push_back(GameState::OverlayMenuShown);
        m_clock->Step(100);
    }
    // Toggles at 0, 300 and 600 ms (the lock-out ends strictly after 250 ms).
    EXPECT_THAT(shown, ElementsAre(1, 1, 1, 0, 0, 0, 1, 1));
    // The last toggle opened the menu again, so the mission is paused at this point.
    EXPECT_EQ(GameState::Paused, 1);

    // Away from the main page ESC leaves the menu open. The new lock-out time shows that the key
    // was seen all the same.
    SubMenu.Page = CSubMenu::ControlsPage;
    GameState::EscapeTime = 0;
    RunFrames(1);
    EXPECT_EQ(GameState::OverlayMenuShown, 1);
    EXPECT_EQ(GameState::EscapeTime, GetTickCount() + 250);
}

TEST_F(FrameLoopTest, MenuThatClosedItselfHandsBackToTheScreenStillPaused)
{
    StartOn(SCREEN_MISSION);
    GameState::OverlayMenuShown = 1;
    GameState::Paused = 1;
    // This is how the menu looks once it has closed itself: no longer active, but still marked as
    // shown. The selection is set to something other than 0 so that its reset can be seen.
    SubMenu.Active = 0;
    SubMenu.Selection = 3;
    RunFrames(1);
    EXPECT_EQ(GameState::OverlayMenuShown, 0);
    // The menu is made ready for its next opening at once, active and on its first item, although
    // it is now hidden.
    EXPECT_EQ(SubMenu.Active, 1);
    EXPECT_EQ(SubMenu.Selection, 0);
    // The frame that takes the menu down does not lift the pause, so the mission goes on in its
    // paused state.
    EXPECT_EQ(GameState::Paused, 1);
    EXPECT_EQ(GameState::EscapeTime, GetTickCount() + 250);
    EXPECT_EQ(m_log.Count("mission.RunScreen"), 0) << "the screen runs again from the next frame";
    RunFrames(1);
    EXPECT_EQ(m_log.Count("mission.RunScreen"), 1);
}

TEST_F(FrameLoopTest, MenuLeftOnAnotherPageByAScreenChangeComesBackOnItsMainPage)
{
    // LOGOUT chosen, then the fade reached another page: the screen change closes the menu, and
    // ESC on the configuration screen opens it again on its main page.
    StartOn(SCREEN_CONFIG);
    GameState::OverlayMenuShown = 1;
    SubMenu.Page = CSubMenu::SoundPage;
    SubMenu.Selection = 2;
    SetNextScreen(SCREEN_SPLASH);
    // The fade takes 26 frames and the change one more, 27 in all. The limit of 40 ends the loop
    // if the change never comes, and the assertion after it then fails the test.
    for (int frame = 0; frame < 40 && GameState::CurrentScreenId != SCREEN_SPLASH; ++frame)
        RunFrames(1);
    ASSERT_EQ(GameState::CurrentScreenId, SCREEN_SPLASH);
    EXPECT_EQ(GameState::OverlayMenuShown, 0);
    EXPECT_EQ(SubMenu.Page, CSubMenu::OptionsPage);
    EXPECT_EQ(SubMenu.Selection, 0);

    StartOn(SCREEN_CONFIG);
    GameState::EscapeTime = 0;
    m_input->SetKey(1, true); // ESC
    RunFrames(1);
    EXPECT_EQ(GameState::OverlayMenuShown, 1);
}

TEST_F(FrameLoopTest, PauseShowsInTheMissionAndIsLiftedElsewhereInTheSameFrame)
{
    StartOn(SCREEN_MISSION);
    // Pausing through SetPauseState stops the music and the sound effects along with the game,
    // which the next two lines confirm before any frame runs.
    SetPauseState(1);
    EXPECT_TRUE(Audio.IsPaused());
    EXPECT_TRUE(AudioSFX.IsPaused());
    RunFrames(1);
    EXPECT_EQ(GetPauseState(), 1);
    // While paused, the mission is drawn through RenderAndRunScreen in place of RenderScreen.
    EXPECT_EQ(m_log.Count("mission.RenderAndRunScreen"), 1);
    EXPECT_EQ(m_log.Count("mission.RenderScreen"), 0);
    ASSERT_EQ(Prints().size(), 1u);
    EXPECT_EQ(Prints()[0].text, "- PAUSED -"); // in the large font
    // The large font is 16 pixels wide: 10 characters make 160, and (800 - 160) / 2 gives 320.
    EXPECT_EQ(Prints()[0].x, (800 - 10 * 16) / 2);
    EXPECT_EQ(Prints()[0].y, 400);
    EXPECT_EQ(Prints()[0].color, 0xff00ff00u);

    StartOn(SCREEN_CONFIG);
    // One frame on a screen other than the mission is enough to lift the pause and to set both
    // players going again.
    RunFrames(1);
    EXPECT_EQ(GetPauseState(), 0);
    EXPECT_FALSE(Audio.IsPaused());
    EXPECT_FALSE(AudioSFX.IsPaused());
}

TEST_F(FrameLoopTest, AudioPausedBehindTheGamesBackIsResumed)
{
    StartOn(SCREEN_SPLASH);
    // Both players are paused directly and not through SetPauseState, so the game's own pause flag
    // knows nothing of it. The frame has to ask the players themselves.
    ASSERT_EQ(Audio.PauseAudioBGM(), S_OK);
    // This call flips the state and does not set it, so the assertions below make sure that it
    // ended up paused.
    AudioSFX.TogglePause();
    ASSERT_TRUE(Audio.IsPaused());
    ASSERT_TRUE(AudioSFX.IsPaused());
    RunFrames(1);
    EXPECT_FALSE(Audio.IsPaused());
    EXPECT_FALSE(AudioSFX.IsPaused());

    // The music cannot be resumed: the player reports it first, then the frame.
    ASSERT_EQ(Audio.PauseAudioBGM(), S_OK);
    // Makes the next attempt to run the media graph fail, so the resume inside the frame fails
    // with this code.
    dshow::testing::Config().run = E_FAIL;
    // RunGameFrame is called directly to see that the player's error code comes through unchanged.
    EXPECT_EQ(RunGameFrame(), E_FAIL);
    EXPECT_THAT(DebuggerLines(), Contains("*ERROR* - RunGameFrame: UnPause Audio BGM Failed!\n"));
}

TEST_F(FrameLoopTest, LostDeviceSkipsTheFrameAndPauses)
{
    StartOn(SCREEN_SPLASH);
    // A lost device cannot be drawn to or reset yet. The frame leaves the screen alone, and the
    // pause keeps the sound from running on without it.
    d3dtest::ScriptCooperativeLevel({D3DERR_DEVICELOST});
    RunFrames(1);
    EXPECT_TRUE(m_log.calls.empty()) << "the screen neither drawn nor run";
    EXPECT_TRUE(Audio.IsPaused());
    EXPECT_TRUE(AudioSFX.IsPaused());
    EXPECT_EQ(d3dtest::CallCount("BeginScene"), 0);
    EXPECT_EQ(GetPauseState(), 1);

    // Any other failure pauses too, but the frame runs (and lifts the pause off the mission).
    m_log.Clear();
    // The pause set for this failure is gone again by the end of the frame, because the splash
    // screen is not the mission. The lost device above kept its pause, since that frame stopped
    // early.
    d3dtest::ScriptCooperativeLevel({D3DERR_DRIVERINTERNALERROR});
    RunFrames(1);
    EXPECT_EQ(m_log.Count("splash.RenderScreen"), 1);
    EXPECT_EQ(GetPauseState(), 0);
}

TEST_F(FrameLoopTest, DeviceThatCanBeResetReloadsEveryDynamicResource)
{
    for (const int screen : {SCREEN_SPLASH, SCREEN_MISSION})
    {
        SCOPED_TRACE(screen);
        StartOn(screen);
        GameState::Paused = 0;
        ASSERT_FALSE(Audio.IsPaused());
        ASSERT_FALSE(AudioSFX.IsPaused());
        // Drops the device calls made while the screen was set up, so that the list checked at the
        // end belongs to the reset alone.
        d3dtest::ClearLog();
        d3dtest::ScriptCooperativeLevel({D3DERR_DEVICENOTRESET});
        const std::string name = screen == SCREEN_MISSION ? "mission" : "splash";
        // Paused first; the cursor and the overlay menu's panel go before the screen's resources
        // and come back before them.
        bool pausedAtUnload = false;
        // These flags start with the values that fail the checks below. If one of the actions
        // never runs, the test fails instead of passing unnoticed.
        bool heldAtUnload = true;
        bool heldAtLoad = false;
        // The action runs inside the screen's own call, the one moment at which the order can be
        // seen. After ValidateDevice returns, the cursor and the panel are back and nothing would
        // show.
        m_log.actions[name + ".UnloadDynamics"] = [&]
        {
            pausedAtUnload = Audio.IsPaused() && AudioSFX.IsPaused();
            heldAtUnload = MyDInput.CursorSprite != nullptr || SubMenu.Sprite != nullptr;
        };
        m_log.actions[name + ".LoadDynamics"] = [&]
        { heldAtLoad = MyDInput.CursorSprite != nullptr && SubMenu.Sprite != nullptr; };
        // Calling ValidateDevice directly leaves out the rest of the frame, so the resumed sound
        // is the work of the reset and not of the frame's own check.
        ASSERT_EQ(ValidateDevice(), S_OK);
        EXPECT_THAT(m_log.calls, ElementsAre(name + ".UnloadDynamics", name + ".LoadDynamics"));
        EXPECT_TRUE(pausedAtUnload);
        EXPECT_FALSE(heldAtUnload);
        EXPECT_TRUE(heldAtLoad);
        // Resumed at once outside the mission.
        EXPECT_EQ(Audio.IsPaused(), screen == SCREEN_MISSION);
        EXPECT_EQ(AudioSFX.IsPaused(), screen == SCREEN_MISSION);
        // The device side, in order: released and reset, the back buffer back, cleared black.
        std::vector<std::string> device;
        // Other device calls may come in between. Keeping just these three names checks their
        // order without fixing everything else.
        for (const d3dtest::Call& call : d3dtest::Calls())
        {
            if (call.name == "Reset" || call.name == "GetBackBuffer" || call.name == "Clear")
                device.push_back(call.name);
        }
        EXPECT_THAT(device, ElementsAre("Reset", "GetBackBuffer", "Clear"));
        // Direct3D 8 refuses a Reset while the program still holds a reference to the back buffer,
        // so a good result proves the release.
        EXPECT_EQ(d3dtest::CallsNamed("Reset")[0].result, D3D_OK) << "the back buffer was released first";
        EXPECT_NE(D3DState::BackBuffer, nullptr);
        EXPECT_EQ(GetPauseState(), screen == SCREEN_MISSION ? 1 : 0);
    }
}

TEST_F(FrameLoopTest, FailedResetPostsTheQuitMessageWithItsCode)
{
    // The reset can fail in two places, at the Reset itself or when the back buffer is fetched
    // again afterwards. Each has its own message, and both hand the failing code on.
    for (const char* step : {"Reset", "GetBackBuffer"})
    {
        SCOPED_TRACE(step);
        StartOn(SCREEN_SPLASH);
        // Emptied so that the text compared below comes from this pass and not from the one
        // before.
        GameState::ErrorText[0] = '\0';
        d3dtest::ClearFailures();
        d3dtest::ScriptCooperativeLevel({D3DERR_DEVICENOTRESET});
        d3dtest::FailCall(step, E_OUTOFMEMORY);
        EXPECT_EQ(ValidateDevice(), E_OUTOFMEMORY);
        EXPECT_STREQ(GameState::ErrorText, std::string(step) == "Reset"
                                               ? "Reset Device Failed!"
                                               : "Reacquire the Back Buffer Failed!");
        MSG message{};
        // PM_REMOVE takes the message off the queue, so the second pass finds its own and not this
        // one.
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, WM_QUIT);
        // The exit code travels in wParam, which is unsigned and may be wider than 32 bits. The
        // cast turns it back into the signed HRESULT for the comparison.
        EXPECT_EQ(static_cast<HRESULT>(message.wParam), E_OUTOFMEMORY);
    }
}

TEST_F(FrameLoopTest, NoDeviceFailsTheFrameAndAClosedWindowEndsIt)
{
    StartOn(SCREEN_SPLASH);
    AppState::WindowClosed = 1;
    m_log.Clear();
    // A closed window ends the frame before any screen call, and it gives the same code as a real
    // failure.
    EXPECT_EQ(GameLogic(), E_FAIL);
    EXPECT_TRUE(m_log.calls.empty());

    // The flag has to be cleared first, or the second call would end at the closed window and
    // never get to the missing device.
    AppState::WindowClosed = 0;
    ShutdownD3D();
    EXPECT_EQ(GameLogic(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Validate Device Failed!");
}

// Makes one step of the frame fail at a time, and expects GameLogic to return that step's code and
// the debugger output to name the step.
TEST_F(FrameLoopTest, FailingFrameStepsAreReportedWithTheirMessages)
{
    struct Case
    {
        const char* failing; // a screen call or a device method
        bool onDevice;
        int screen;
        const char* line;
    };
    const Case cases[] = {
        {"splash.RenderScreen", false, SCREEN_SPLASH, "*ERROR* - RenderGameFrame: Render Screen Failed!\n"},
        {"mission.RenderAndRunScreen", false, SCREEN_MISSION,
         "*ERROR* - RenderGameFrame: Render Screen Failed!\n"},
        {"DrawPrimitiveUP", true, SCREEN_MISSION,
         "*ERROR* - RenderGameFrame: Output Pause Message Failed!\n"},
        {"DrawPrimitiveUP", true, SCREEN_SPLASH, "*ERROR* - RenderGameFrame: Darken Screen Failed!\n"},
        {"Present", true, SCREEN_SPLASH,
         "*ERROR* - RenderGameFrame: Present Back Buffer to Screen Failed!\n"},
        {"splash.RunScreen", false, SCREEN_SPLASH, "*ERROR* - RunGameFrame: Run Screen Failed!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failing);
        StartOn(c.screen);
        d3dtest::ClearFailures();
        // The same settings serve every case and decide which step draws first. On the paused
        // mission, DrawPrimitiveUP first fails in the pause message; on the splash screen, where
        // that message is not shown, it fails in the fade quad.
        GameState::Paused = 1;
        GameState::FadeLevel = 100;
        m_log.failures.clear();
        if (c.onDevice)
            d3dtest::FailCall(c.failing, E_OUTOFMEMORY);
        else
            m_log.failures = {{c.failing, E_OUTOFMEMORY}};
        EXPECT_EQ(GameLogic(), E_OUTOFMEMORY);
        // Looks for the line among others, since the callers further up report the failure too.
        EXPECT_THAT(DebuggerLines(), Contains(c.line));
    }
}

// A frame that fails while drawing ends the scene it began, and one whose scene cannot begin draws
// nothing and says so.
TEST_F(FrameLoopTest, AFailedDrawEndsTheSceneAndAFailedBeginDrawsNothing)
{
    // Adds nextScreen to the table of the test above, because a pending change leads into the
    // loading message, which GameLogic draws in a scene of its own.
    struct Case
    {
        const char* failing; // a screen call or a device method
        bool onDevice;
        int screen;
        int nextScreen;
        const char* line;
    };
    const Case cases[] = {
        {"splash.RenderScreen", false, SCREEN_SPLASH, SCREEN_SPLASH,
         "*ERROR* - RenderGameFrame: Render Screen Failed!\n"},
        {"DrawPrimitiveUP", true, SCREEN_MISSION, SCREEN_MISSION,
         "*ERROR* - RenderGameFrame: Output Pause Message Failed!\n"},
        {"DrawPrimitiveUP", true, SCREEN_SPLASH, SCREEN_MISSION,
         "*ERROR* - GameLogic: Display Loading Message Failed!\n"},
        {"BeginScene", true, SCREEN_SPLASH, SCREEN_SPLASH,
         "*ERROR* - RenderGameFrame: Begin Scene Failed!\n"},
        {"BeginScene", true, SCREEN_SPLASH, SCREEN_MISSION, "*ERROR* - GameLogic: Begin Scene Failed!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.failing << " " << c.nextScreen);
        StartOn(c.screen);
        SetNextScreen(c.nextScreen);
        d3dtest::ClearFailures();
        GameState::Paused = c.screen == SCREEN_MISSION ? 1 : 0;
        // With a change pending, 255 makes this very frame the one that changes the screen.
        // Otherwise 0 leaves out the fade quad, so that the step named in the case is the one that
        // fails.
        GameState::FadeLevel = c.nextScreen != c.screen ? 255 : 0;
        m_log.failures.clear();
        if (c.onDevice)
            d3dtest::FailCall(c.failing, E_OUTOFMEMORY);
        else
            m_log.failures = {{c.failing, E_OUTOFMEMORY}};
        // Without this, a line from an earlier case could satisfy the check below.
        ClearDebuggerLines();
        EXPECT_EQ(GameLogic(), E_OUTOFMEMORY);
        EXPECT_THAT(DebuggerLines(), Contains(c.line));
        // The scene must be closed on the failing path too, as Direct3D refuses a new BeginScene
        // while one is open.
        EXPECT_FALSE(d3dtest::StateOf(D3DState::Device).inScene);
        if (std::string(c.failing) == "BeginScene")
        {
            EXPECT_EQ(d3dtest::CallCount("DrawPrimitiveUP"), 0);
            EXPECT_EQ(m_log.Count("splash.RenderScreen"), 0);
        }
        // The scripted failure would otherwise still be in force when the next case sets up its
        // screen.
        d3dtest::ClearFailures();
        GameState::Paused = 0;
    }
}

TEST_F(FrameLoopTest, OverlayMenuThatCannotDrawFailsTheFrame)
{
    StartOn(SCREEN_MISSION);
    ResetSubMenu();
    GameState::OverlayMenuShown = 1; // shown without its panel loaded
    EXPECT_EQ(GameLogic(), E_FAIL);
    // The exact list shows the failure on its way up, innermost first: the menu, then the drawing
    // of the frame, then GameLogic, with one line from each.
    EXPECT_THAT(DebuggerLines(), ElementsAre("*ERROR* - CSubMenu::RenderScreen: No Resources For Render!\n",
                                             "*ERROR* - RenderGameFrame: Render SubMenu Screen Failed!\n",
                                             "*ERROR* - GameLogic: RenderGameFrame Failed!\n"));
}

TEST_F(FrameLoopTest, ExceptionShutsTheGameDownOnceAndFails)
{
    StartOn(SCREEN_SPLASH);
    // The exception comes from the middle of a frame, after the screen was drawn. It must not
    // leave GameLogic, which turns it into E_FAIL and shuts the game down itself.
    m_log.throwOn = "splash.RunScreen";
    EXPECT_EQ(GameLogic(), E_FAIL);
    EXPECT_STREQ(GameState::ErrorText, "Game Frame Error");
    EXPECT_TRUE(GameWasShutDown());
    // The pointer to the screen is cleared along with the screen. That is what lets a later
    // shut-down skip it instead of deleting it twice.
    EXPECT_EQ(GameState::CurrentScreen, nullptr);
    EXPECT_EQ(m_log.Count("splash.~"), 1);
    EXPECT_EQ(D3DState::Device, nullptr);

    // A second shut-down finds nothing left to delete or release.
    EXPECT_EQ(GameShutdown(), S_OK);
    // The count is still 1, so the second shut-down did not run the destructor again.
    EXPECT_EQ(m_log.Count("splash.~"), 1);
}
} // namespace
