// The title screen: its start page and menu as drawn, the menu input rule (and SHIFT held into it
// or the configuration), the idle timers and the loadout and binding resets.
#include "tests/screens/ScreenFixture.h"

#include "audio/Audio.h"
#include "graphics/D3DState.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "platform/dshow/testing.h"
#include "screens/TitleScreen.h"
#include "shell/ScreenFactory.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "world/Player.h"

#include <gmock/gmock.h>

#include <cstring>

namespace
{
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using namespace screenkeys;

// Fixture for the title screen, class CSplash. Its helpers need a title opened with
// Open(SCREEN_SPLASH) and bring it to a known page with the input lock-out behind it, since key
// presses are ignored until the tick count has passed InputTime.
class TitleScreen : public ScreenTest
{
protected:
    // The cast is unchecked, so it holds only while m_screen is the title. Tests that also open
    // the configuration go through m_screen for the shared members.
    CSplash& Title() { return *static_cast<CSplash*>(m_screen); }

    // Runs frames until the start-up lock-out has passed.
    void PassLockOut()
    {
        // InputTime is set to the creation tick plus 1000, and a frame exactly on that tick is
        // still locked. 1001 is therefore the smallest step that is enough even if loading took no
        // time.
        Clock().Step(1001);
        Frame();
    }
    // From the start page to the menu, and past the lock-out that follows.
    void ToMenu()
    {
        // The order matters: RETURN is taken only after the first lock-out, and turning to the
        // menu starts a second one of 150 ms, which the step of 151 then passes.
        PassLockOut();
        Tap(kReturn);
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(Title().StartPageShown, 0);
        Clock().Step(151);
        Frame();
        // The turn to the menu plays voice 12 and writes trace lines. Clearing both lets a test
        // count from zero what its own input causes.
        ClearEffects();
        ClearLines();
    }
    void ClickAt(int x, int y)
    {
        // The cursor is placed before the button goes down, so the frame that sees the press
        // already has the new position. The release gets no frame of its own here; the next frame
        // run by the test sees it.
        PointAt(x, y);
        m_input->SetMouseButton(0, true);
        Frame();
        m_input->SetMouseButton(0, false);
    }
};

TEST_F(TitleScreen, LoadingResetsTheLoadoutStartsTheTitleMusicAndWaits)
{
    // Every value set here differs from what is expected after loading, except the weapon type, so
    // a reset that did not happen would show. The shield, for example, goes from 1250 back to 250
    // and the pods from 0 to 4.
    GameState::EyeCatch = 1;
    GameState::BeamStrength = 1;
    GameState::BeamBarrels = 2;
    GameState::ShieldLevel = 3;
    GameState::PrimaryWeaponType = 0;
    TemplatePlayer.Weapon.SetDamageLevel(1);
    TemplatePlayer.Weapon.SetNumBarrels(4);
    TemplatePlayer.SetMaxShield(1250.0f);
    TemplatePlayer.SpWeapon.PodsLeft = 0;
    // Taken before Open because the lock-out counts from the creation of the screen, not from the
    // end of loading, which sleeps and so may move the clock.
    const DWORD created = GetTickCount();
    Open(SCREEN_SPLASH);

    EXPECT_EQ(Title().InputTime, created + 1000);
    EXPECT_EQ(Title().Selection, 0);
    EXPECT_EQ(Title().StartPageShown, 1);
    EXPECT_EQ(GameState::EyeCatch, 0);
    EXPECT_EQ(GameState::BeamStrength, 0);
    EXPECT_EQ(GameState::BeamBarrels, 0);
    EXPECT_EQ(GameState::ShieldLevel, 0);
    EXPECT_EQ(TemplatePlayer.Weapon.DamageLevel, 0);
    EXPECT_EQ(TemplatePlayer.Weapon.Barrels, 2);
    EXPECT_EQ(TemplatePlayer.MaxShield, 250.0f);
    EXPECT_EQ(TemplatePlayer.SpWeapon.PodsLeft, 4);
    // The weapon type is the menu's "Play" to reset, not the title's.
    EXPECT_EQ(GameState::PrimaryWeaponType, 0);
    EXPECT_EQ(Audio.GetCurrentTrack(), kTitleTrack);
    EXPECT_NE(TextureManager.GetTexture(0), nullptr);
    EXPECT_NE(Title().Sprite, nullptr);
    EXPECT_EQ(Clock().Sleeps().back(), 150u);
    EXPECT_TRUE(Traced("CSplash::LoadScreen", "Leaving CSplash::LoadScreen!"));

    // Loading the dynamics again keeps the sprite; unloading the screen stops the music and frees
    // the image.
    ID3DXSprite* const sprite = Title().Sprite;
    ASSERT_EQ(Title().LoadDynamics(), S_OK);
    EXPECT_EQ(Title().Sprite, sprite);
    // With the log emptied first, a "Stop" found below can only come from UnloadScreen.
    dshow::testing::ClearLog();
    ASSERT_EQ(Title().UnloadScreen(), S_OK);
    EXPECT_THAT(dshow::testing::Log().calls, ::testing::Contains("Stop"));
    EXPECT_EQ(TextureManager.GetTexture(0), nullptr);
    EXPECT_EQ(Title().Sprite, nullptr);
}

TEST_F(TitleScreen, LoadFailuresAreReported)
{
    // The error code of the failed texture passes unchanged through LoadDynamics and out of
    // LoadScreen, and each of the two adds its own error line on the way.
    d3dtest::FailCall("CreateTexture", E_OUTOFMEMORY);
    m_screen = CreateScreen(SCREEN_SPLASH);
    EXPECT_EQ(m_screen->LoadScreen(), E_OUTOFMEMORY);
    EXPECT_THAT(Errors("CSplash::LoadDynamics"), ElementsAre("Load Splash Screen Image Failed!"));
    EXPECT_THAT(Errors("CSplash::LoadScreen"), ElementsAre("Load Splash Dynamics Failed!"));

    d3dtest::ClearFailures();
    // Once the failure is lifted, the same screen object can load its dynamics after all, which
    // gives the render check below something to work with.
    ASSERT_EQ(m_screen->LoadDynamics(), S_OK);
    ClearLines();
    d3dtest::FailCall("Clear", E_FAIL);
    // RenderScreen is called directly instead of through Frame, so the scene is begun by hand.
    ASSERT_EQ(D3DState::Device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_screen->RenderScreen(), E_FAIL);
    EXPECT_THAT(Errors("CSplash::RenderScreen"), ElementsAre("Clear Back Buffer Failed!"));
}

TEST_F(TitleScreen, StartPageShowsTheImageVersionsAndPrompt)
{
    Open(SCREEN_SPLASH);
    Frame();
    const auto images = Images(0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].x, 0.0f);
    EXPECT_EQ(images[0].y, 29.0f);
    EXPECT_EQ(images[0].color, 0xffffffffu);
    // Characters are 8 pixels wide. The two corner texts end at x 780 (740 + 5 * 8 and 748 + 4 *
    // 8), and the prompt of 21 characters is centred on 400: 400 - 168 / 2 = 316.
    EXPECT_THAT(Prints(), ElementsAre(Print{"v1.01", 740, 570, kCyan}, Print{"Dazu", 748, 580, kCyan},
                                      Print{"Press ENTER to Start.", 316, 400, kCyan}));
    // No menu, so no cursor.
    EXPECT_TRUE(Images(110).empty());
}

TEST_F(TitleScreen, MenuItemsAreCentredWithTheirHitRectanglesAndTheCursorOnTop)
{
    Open(SCREEN_SPLASH);
    ToMenu();
    // The draws of the frames run by ToMenu are dropped, so the last draw in the log belongs to
    // the single frame below.
    d3dtest::ClearLog();
    Frame();
    EXPECT_THAT(Prints(),
                ElementsAre(Print{"v1.01", 740, 570, kCyan}, Print{"Dazu", 748, 580, kCyan},
                            Print{"Play", 384, 400, kRed}, Print{"How To Buy", 360, 420, kCyan},
                            Print{"Credits", 372, 440, kCyan}, Print{"Exit Game", 364, 460, kCyan}));
    // Each rectangle is as wide as its text at 8 pixels a character and 10 high, with rows 20
    // apart. "Exit Game" has 9 characters, so 72 pixels: from 400 - 36 = 364 to 436.
    const RECT expected[] = {
        {384, 400, 416, 410}, {360, 420, 440, 430}, {372, 440, 428, 450}, {364, 460, 436, 470}};
    for (int item = 0; item < CSplash::ItemCount; ++item)
    {
        const RECT& rect = Title().ItemRects[item];
        // RECT has no comparison of its own; as vectors the four sides can be compared and are
        // printed when they differ.
        EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::vector<LONG>{expected[item].left, expected[item].top, expected[item].right,
                                     expected[item].bottom}))
            << "item " << item;
    }
    ASSERT_FALSE(Images(110).empty());
    // The last draw uses the cursor's texture, so the cursor lies over the menu texts.
    EXPECT_EQ(d3dtest::Draws().back().state.textures[0], TextureManager.GetTexture(110));
}

TEST_F(TitleScreen, ItemColoursFollowTheCursorAndTheSelection)
{
    Open(SCREEN_SPLASH);
    ToMenu();
    PointAt(436, 470); // the bottom-right corner of "Exit Game" is inside
    Frame();
    // "Play" stays red because it is the selection, which the cursor does not move; yellow marks
    // the item under the cursor.
    EXPECT_THAT(Title().ItemColors, ElementsAre(kRed, kCyan, kCyan, kYellow));
    PointAt(400, 405); // over the selected "Play": red wins
    Frame();
    EXPECT_THAT(Title().ItemColors, ElementsAre(kRed, kCyan, kCyan, kCyan));
    // One pixel right of the edge at 436 is outside. The right and bottom edges thus belong to the
    // item, unlike with PtInRect.
    PointAt(437, 470);
    Frame();
    EXPECT_THAT(Title().ItemColors, ElementsAre(kRed, kCyan, kCyan, kCyan));
}

TEST_F(TitleScreen, StartPageWaitsForReturnAfterTheLockOut)
{
    Open(SCREEN_SPLASH);
    // The mouse does nothing on the start page.
    ClickAt(400, 405);
    // The key goes down during the lock-out and stays down. On the start page such a press is not
    // lost: it takes effect in the first frame after the lock-out.
    m_input->SetKey(kReturn, true);
    Clock().Step(m_screen->InputTime - GetTickCount()); // exactly at the input tick: still locked
    Frame();
    EXPECT_EQ(Title().StartPageShown, 1);
    EXPECT_EQ(VoicePlays(12), 0);

    // One tick past InputTime is enough, as the lock-out ends when the tick count is greater than
    // it.
    Clock().Step(1);
    Frame();
    EXPECT_EQ(Title().StartPageShown, 0);
    EXPECT_EQ(VoicePlays(12), 1);
    EXPECT_EQ(Title().InputTime, GetTickCount() + 150);
    EXPECT_TRUE(Traced("CSplash::HandleInput", "SwitchToMenu - Leaving HandleInput!"));

    // RETURN held into the menu does not choose "Play", however long it is held; released and
    // pressed again, it does.
    Clock().Step(2000);
    // 2000 ms is far past the 150 ms lock-out, so only the rule about held keys can keep "Play"
    // from being chosen here.
    Frame();
    EXPECT_EQ(GameState::NextScreenId, SCREEN_SPLASH);
    EXPECT_EQ(VoicePlays(12), 1);
    // RETURN is still down from before when this tap begins, so it is no new press and the screen
    // stays. It leaves the key up, which makes the next press count.
    Tap(kReturn);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_SPLASH);
    m_input->SetKey(kReturn, true);
    Frame();
    EXPECT_EQ(GameState::NextScreenId, SCREEN_CONFIG);
    EXPECT_EQ(VoicePlays(12), 2);
}

TEST_F(TitleScreen, IdleStartPageRunsTheAttractDemoAndIdleMenuFallsBack)
{
    const DWORD created = GetTickCount();
    Open(SCREEN_SPLASH);
    // Open may have moved the clock, so the step is worked out from the absolute target. 91000 ms
    // after creation is 90000 ms after InputTime, the last tick on which the start page still
    // waits.
    Clock().Step(created + 91000 - GetTickCount());
    Frame();
    EXPECT_EQ(GameState::EyeCatch, 0);
    Clock().Step(1);
    Frame();
    EXPECT_EQ(GameState::EyeCatch, 1);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_MISSION);
    // Only the explicit steps have moved the clock since Open; running the frames costs no time.
    EXPECT_EQ(GetTickCount(), created + 91001);

    GameState::NextScreenId = SCREEN_SPLASH; // the demo is not run here
    // Idle time counts from InputTime. Left at its old value, the page would still be overdue for
    // the demo; set to now, it starts a fresh wait, and one tick later RETURN is accepted.
    m_screen->InputTime = GetTickCount();
    Clock().Step(1);
    Tap(kReturn);
    ASSERT_EQ(Title().StartPageShown, 0);
    const DWORD lockEnd = Title().InputTime;
    // The menu waits 60000 ms after the end of its lock-out. Exactly at that tick it still stands,
    // and one tick later it gives way to the start page, without the voice that a key press plays.
    Clock().Step(lockEnd + 60000 - GetTickCount());
    Frame();
    EXPECT_EQ(Title().StartPageShown, 0);
    ClearEffects();
    Clock().Step(1);
    Frame();
    EXPECT_EQ(Title().StartPageShown, 1);
    EXPECT_EQ(VoicePlays(12), 0);
    EXPECT_EQ(Title().InputTime, GetTickCount() + 150);
}

TEST_F(TitleScreen, LockOutsHoldAcrossTheTickCountWrap)
{
    Open(SCREEN_SPLASH);
    // The input tick lies just past the wrap of the 32-bit tick count.
    Clock().Step(0xffffffffu - GetTickCount() - 500);
    // The clock stands 500 ticks before 0xffffffff, so adding 1000 wraps to 499. Compared
    // directly, the present tick would look far past 499, which would both end the lock-out and
    // start the demo; the input tick must count as 1000 ms ahead.
    m_screen->InputTime = GetTickCount() + 1000;
    m_input->SetKey(kReturn, true);
    Frame();
    EXPECT_EQ(Title().StartPageShown, 1);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_SPLASH) << "no attract demo at the wrap";
    // This brings the clock round to 500, one past the input tick of 499, and the RETURN held all
    // along is taken.
    Clock().Step(1001);
    Frame();
    EXPECT_EQ(Title().StartPageShown, 0);
}

TEST_F(TitleScreen, TabStepsTheSelectionWithWrapAround)
{
    Open(SCREEN_SPLASH);
    ToMenu();
    // With four items, TAB goes to (from + 1) % 4 and SHIFT+TAB to (from + 3) % 4: 3 leads to 0,
    // and 0 with SHIFT leads to 3. Either SHIFT key will do.
    const struct
    {
        int shift;
        int from;
        int to;
    } steps[] = {{0, 0, 1}, {0, 3, 0}, {kLeftShift, 0, 3}, {kRightShift, 2, 1}};
    for (const auto& step : steps)
    {
        m_screen->Selection = step.from;
        if (step.shift)
            m_input->SetKey(step.shift, true);
        Tap(kTab);
        m_input->SetKey(step.shift, false);
        EXPECT_EQ(m_screen->Selection, step.to) << "from " << step.from << " shift " << step.shift;
        EXPECT_EQ(m_screen->InputTime, GetTickCount() + 150);
        // Each step locks the input for 150 ms, so without this the next TAB would be ignored.
        Clock().Step(151);
    }
    // One voice for each of the four steps; ToMenu had cleared the one of its own.
    EXPECT_EQ(VoicePlays(12), 4);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_SPLASH);
}

TEST_F(TitleScreen, ShiftHeldIntoTheTitleMenuOrTheConfigurationStillTurnsTabBackwards)
{
    // SHIFT down since before the screen opened, and on the title through the turn to its menu: a
    // new TAB steps back from the first item to the last.
    const struct
    {
        int id;
        int shift;
        int last;
        const char* name;
    } cases[] = {{SCREEN_SPLASH, kLeftShift, 3, "CSplash::HandleInput"},
                 {SCREEN_SPLASH, kRightShift, 3, "CSplash::HandleInput"},
                 {SCREEN_CONFIG, kLeftShift, 8, "CConfig::HandleInput"},
                 {SCREEN_CONFIG, kRightShift, 8, "CConfig::HandleInput"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "screen " << c.id << ", key " << c.shift);
        m_input->SetKey(c.shift, true);
        // The input is read once with SHIFT down before the screen exists, so the screen never
        // sees the key go down, only held.
        ASSERT_EQ(MyDInput.Update(), S_OK);
        Open(c.id);
        if (c.id == SCREEN_SPLASH)
        {
            ToMenu();
        }
        else
        {
            // The configuration has no start page, so it is enough to move one tick past its
            // InputTime.
            Clock().Step(m_screen->InputTime + 1 - GetTickCount());
            Frame();
            ClearLines();
        }
        m_screen->Selection = 0;
        Tap(kTab);
        EXPECT_EQ(m_screen->Selection, c.last);
        EXPECT_TRUE(Traced(c.name, "SHIFT_TAB - Leaving HandleInput!"));
        // The keys are let go and a frame run after the lock-out, so that the next case starts
        // with its SHIFT as a new press.
        ReleaseKeys();
        Clock().Step(151);
        Frame();
    }
}

TEST_F(TitleScreen, MenuItemsLeadToTheirScreens)
{
    const struct
    {
        int item;
        int next;
        bool closes;
        const char* trace;
    } items[] = {{0, SCREEN_CONFIG, false, "Play - Leaving HandleInput!"},
                 {1, SCREEN_ADVERTISEMENT, false, "Advertisement - Leaving HandleInput!"},
                 {2, SCREEN_CREDITS, false, "Credits - Leaving HandleInput!"},
                 {3, SCREEN_SPLASH, true, "Exit - Leaving HandleInput!"}};
    // Each item is chosen once by RETURN and once by mouse, and both ways must end in the same
    // state. "Exit" names no next screen: it leaves SCREEN_SPLASH in place and marks the window as
    // closed.
    for (const auto& item : items)
    {
        for (bool byMouse : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "item " << item.item << (byMouse ? " clicked" : " by RETURN"));
            // A fresh screen for each run, with the globals put back. NextScreenId still names the
            // last choice, and the menu takes no input while another screen is due.
            delete m_screen;
            m_screen = nullptr;
            AppState::WindowClosed = 0;
            GameState::NextScreenId = SCREEN_SPLASH;
            Open(SCREEN_SPLASH);
            ToMenu();
            if (byMouse)
            {
                // The top-left corner is the first point of the item, so the click also shows that
                // the left and top edges belong to it.
                const RECT& rect = Title().ItemRects[item.item];
                ClickAt(rect.left, rect.top);
            }
            else
            {
                m_screen->Selection = item.item;
                m_input->SetKey(kReturn, true);
                Frame();
                m_input->SetKey(kReturn, false);
            }
            EXPECT_EQ(m_screen->Selection, item.item);
            EXPECT_EQ(GameState::NextScreenId, item.next);
            EXPECT_EQ(AppState::WindowClosed, item.closes ? 1 : 0);
            EXPECT_EQ(VoicePlays(12), 1);
            // A choice locks the input for 1000 ms, not the 150 ms of a TAB step or a page change.
            EXPECT_EQ(m_screen->InputTime, GetTickCount() + 1000);
            EXPECT_TRUE(Traced("CSplash::HandleInput", item.trace));
            // Holding on: nothing more until the lock-out has passed.
            m_input->SetMouseButton(0, byMouse);
            m_input->SetKey(kReturn, !byMouse);
            // This lands exactly on InputTime, which is still locked, so the held button or key
            // causes no second voice.
            Clock().Step(1000);
            Frame();
            EXPECT_EQ(VoicePlays(12), 1);
            m_input->SetMouseButton(0, false);
            m_input->SetKey(kReturn, false);
        }
    }
}

TEST_F(TitleScreen, ClickWinsOverTabAndSelectsTheClickedItem)
{
    Open(SCREEN_SPLASH);
    ToMenu();
    // TAB and the click reach the screen in the same frame. TAB alone would move the selection
    // from 0 to 1; the result of 2 shows that the click was taken instead.
    m_input->SetKey(kTab, true);
    ClickAt(372, 440); // "Credits"
    EXPECT_EQ(m_screen->Selection, 2);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_CREDITS);
}

TEST_F(TitleScreen, PlayResetsTheWeaponTypeAndTheBindings)
{
    Open(SCREEN_SPLASH);
    ToMenu();
    GameState::PrimaryWeaponType = 0;
    GameState::BeamStrength = 1;
    // One entry in each map is changed, and afterwards the whole maps are compared with the
    // defaults.
    MyDInput.KeyboardMap[ACTION_FIRE] = 57;
    MyDInput.JoystickMap[ACTION_HLW] = 809;
    TemplatePlayer.SpWeapon.PodsLeft = 1;
    // The menu opens with item 0 selected, so this RETURN chooses "Play". Beam strength and pods
    // are reset again here as on loading; the weapon type and the bindings are reset here as well.
    Tap(kReturn);
    EXPECT_EQ(TemplatePlayer.SpWeapon.PodsLeft, 4);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_CONFIG);
    EXPECT_EQ(GameState::PrimaryWeaponType, 1);
    EXPECT_EQ(GameState::BeamStrength, 0);
    EXPECT_THAT(MyDInput.KeyboardMap, ElementsAreArray(kDefaultKeyboardMap));
    EXPECT_THAT(MyDInput.JoystickMap, ElementsAreArray(kDefaultJoystickMap));
}

TEST_F(TitleScreen, EscEndsTheProgramOnBothPages)
{
    for (bool menu : {false, true})
    {
        SCOPED_TRACE(menu ? "menu" : "start page");
        delete m_screen;
        m_screen = nullptr;
        AppState::WindowClosed = 0;
        Open(SCREEN_SPLASH);
        if (menu)
            ToMenu();
        else
            PassLockOut();
        // Each page is past its own lock-out at this point, so the ESC is accepted at once.
        m_input->SetKey(kEscape, true);
        Frame();
        m_input->SetKey(kEscape, false);
        EXPECT_EQ(AppState::WindowClosed, 1);
        EXPECT_EQ(m_screen->InputTime, GetTickCount() + 1000);
        EXPECT_TRUE(Traced("CSplash::HandleInput", "ESC - Leaving HandleInput!"));
    }
}
} // namespace

TEST_F(TitleScreen, MenuTakesNoChoiceWhileTheScreenFadesOut)
{
    // A slow machine can take longer than the lock-out to fade: the menu still waits.
    Open(SCREEN_SPLASH);
    ToMenu();
    m_screen->Selection = 1;
    m_input->SetKey(kReturn, true);
    Frame();
    m_input->SetKey(kReturn, false);
    ASSERT_EQ(GameState::NextScreenId, SCREEN_ADVERTISEMENT);
    ClearEffects();
    // The choice locked the input for 1000 ms; 1001 passes that, so what still holds the menu back
    // is the screen change that is due.
    Clock().Step(1001);
    Frame();
    m_input->SetKey(kTab, true);
    Frame();
    m_input->SetKey(kTab, false);
    // TAB and ESC get separate frames, so neither can hide the other: TAB would have moved the
    // selection to 2, and ESC would have closed the window.
    m_input->SetKey(kEscape, true);
    Frame();
    EXPECT_EQ(m_screen->Selection, 1);
    EXPECT_EQ(VoicePlays(12), 0);
    EXPECT_EQ(AppState::WindowClosed, 0);
}
