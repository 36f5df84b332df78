// The overlay options menu: its panel resources, the four pages as drawn, and the input rule on each
// page (clicks, RETURN, TAB, ESC), over the input owner, the effect player and the recording device.
#include "ScreenFixture.h"

#include "audio/AudioSFX.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "screens/SubMenu.h"
#include "shell/core/GameState.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
using namespace screenkeys;

// Drives a CSubMenu directly, without the factory or m_screen. A frame draws before it reads input
// and runs logic, so the hit rectangles in Rects come from a drawing, and a test must run a frame
// on a page before it aims at that page's items. Keys and buttons set between frames stay unseen
// until the next frame reads them. Time stands still within a frame, so lock-outs are tested by
// stepping the clock between frames.
class SubMenuTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The menu was made before the fixture's fake clock: its input time is the system's.
        m_menu.InputTime = GetTickCount();
        ASSERT_EQ(m_menu.LoadScreen(), S_OK);
        m_menu.Active = 1;
        PointAt(5, 5); // away from every item
        // This first frame fills Rects for the opening page. What it and the loading logged or
        // played is then cleared, so each test starts with empty journals.
        RunFrame(m_menu);
        ClearLines();
        ClearEffects();
    }
    void TearDown() override
    {
        // m_menu is a member and is destroyed only after TearDown, too late to release its sprite
        // and texture while the device exists. This also runs after tests that have already
        // unloaded the menu or failed to load it, so it has to cope with having nothing loaded.
        m_menu.UnloadDynamics(); // before the device goes
        ScreenTest::TearDown();
    }

    // Clicks the middle of an item's hit rectangle as the last drawing left it, for one frame.
    void Click(int x, int y)
    {
        PointAt(x, y);
        SetButton(true);
        RunFrame(m_menu);
        // The release is seen by the next frame that reads input. Two clicks with no frame between
        // them therefore look to the menu like one button held down, and a test that needs a fresh
        // click must run a frame in between.
        SetButton(false);
    }
    void ClickRect(int rect)
    {
        const RECT& r = m_menu.Rects[rect];
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // One frame with a key held, then released; the lock-out of an accepted action passes.
    void Press(int scanCode, bool shift = false)
    {
        // Shift is set on every call, so a plain press also lifts a left shift left down earlier.
        // Afterwards all keys are released, but the menu learns of it only in the next frame. The
        // 300 ms exceed both lock-outs the tests expect, 150 and 250 ms.
        SetKey(scanCode, true);
        SetKey(kLeftShift, shift);
        RunFrame(m_menu);
        ReleaseKeys();
        m_clock->Step(300);
    }

    // Held by value, so it is constructed before SetUp installs the fake clock and outlives
    // TearDown. Both of those functions make up for this.
    CSubMenu m_menu;
};

TEST_F(SubMenuTest, LoadsItsPanelAndSpriteOnceAndReleasesThem)
{
    EXPECT_NE(m_menu.Sprite, nullptr);
    EXPECT_NE(TextureManager.GetTexture(4), nullptr);
    // The one sleep recorded since the fixture started is the 150 ms pause made while the menu
    // loaded.
    EXPECT_THAT(m_clock->Sleeps(), ElementsAre(150));
    ID3DXSprite* sprite = m_menu.Sprite;
    ASSERT_EQ(m_menu.LoadDynamics(), S_OK);
    EXPECT_EQ(m_menu.Sprite, sprite) << "a second load keeps the sprite";

    ASSERT_EQ(m_menu.UnloadScreen(), S_OK);
    EXPECT_EQ(m_menu.Sprite, nullptr);
    EXPECT_EQ(TextureManager.GetTexture(4), nullptr);
    EXPECT_TRUE(Logged("Leaving CSubMenu::UnloadScreen!"));
    // Called directly instead of through the Render helper: without its resources the menu must
    // refuse to draw and report why.
    EXPECT_EQ(m_menu.RenderScreen(), E_FAIL);
    EXPECT_THAT(Errors(), ElementsAre("CSubMenu::RenderScreen: No Resources For Render!"));

    ClearLines();
    // With texture creation failing, the device's own error code must come back out of LoadScreen
    // unchanged, not be replaced by a general failure.
    d3dtest::FailCall("CreateTexture", E_OUTOFMEMORY);
    EXPECT_EQ(m_menu.LoadScreen(), E_OUTOFMEMORY);
    const std::vector<std::string> errors = Errors();
    // Layers below the menu may report the failure first, so just the last two lines are compared,
    // innermost first. The size check must stop the test here, because end() - 2 is invalid on a
    // shorter list.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(errors.end() - 2, errors.end()),
                ElementsAre("CSubMenu::LoadDynamics: Load SubMenu Screen Image Failed!",
                            "CSubMenu::LoadScreen: Load SubMenu Dynamics Failed!"));
}

TEST_F(SubMenuTest, EachPageDrawsItsPanelAndTexts)
{
    GameState::BestScore = 1234;
    char forward[8] = {};
    // The name is asked of the input code instead of being written out, so the FORWARD row below
    // is compared with whatever that code calls control 200.
    CMyDInput::GetControlName(200, forward);
    struct Case
    {
        int page;
        int fromConfig;
        float panelBottom;
        std::vector<Text> some; // texts that must be drawn, in order
    };
    // Centred texts follow from 8 pixels a character around x = 400: "OPTIONS" is 7 * 8 = 56 wide
    // and starts at 400 - 28 = 372. The second case shows that the third item reads SCORE instead
    // of ABORT MISSION when the menu was opened from the configuration screen.
    const Case cases[] = {
        {CSubMenu::OptionsPage,
         0,
         364,
         {{"OPTIONS", 372, 246, kCyan, false},
          {"SOUND", 380, 274, kRed, false},
          {"CONTROLS", 368, 284, kCyan, false},
          {"ABORT MISSION", 348, 294, kCyan, false},
          {"LOGOUT", 376, 304, kCyan, false},
          {"EXIT MENU", 364, 324, kCyan, false}}},
        {CSubMenu::OptionsPage, 1, 364, {{"SCORE", 380, 294, kCyan, false}}},
        {CSubMenu::SoundPage,
         0,
         298,
         {{"SOUND", 380, 246, kCyan, false},
          {"<", 360, 270, kRed, false},
          {">", 432, 270, kCyan, false},
          {"SFX", 388, 270, kCyan, false},
          {"PREV MENU", 364, 280, kCyan, false}}},
        {CSubMenu::ControlsPage,
         0,
         426,
         {{"CONTROLS", 368, 246, kCyan, false},
          {"KEYBOARD >", 360, 274, kRed, false},
          {"FORWARD", 344, 294, kCyan, false},
          {forward, 408, 294, kCyan, false},
          {"OBJ", 344, 374, kCyan, false},
          {"DEFAULT", 372, 394, kCyan, false},
          {"PREV MENU", 364, 404, kCyan, false}}},
        {CSubMenu::ScoresPage,
         1,
         426,
         {{"SCORES", 376, 246, kCyan, false},
          {"01. 00001234", 352, 274, kWhite, false},
          {"02. --------", 352, 284, kWhite, false},
          {"12. --------", 352, 384, kWhite, false},
          {"PREV MENU", 364, 404, kRed, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " from config " << c.fromConfig);
        m_menu.Page = c.page;
        m_menu.FromConfig = c.fromConfig;
        m_menu.Selection = 0;
        // Logic runs after drawing, so the first frame may still show colours left from the
        // previous page. The second is drawn after the new page's logic has had its turn, and the
        // device log then holds that drawing alone.
        RunFrames(m_menu, 2);
        const std::vector<Text> texts = Texts();
        auto at = texts.begin();
        for (const Text& wanted : c.some)
        {
            // The search goes on from the last match, so the texts must appear in the listed
            // order, with others allowed between them. After a miss it starts again from the top,
            // so that one missing text does not make all the later ones fail too.
            at = std::find(at, texts.end(), wanted);
            EXPECT_NE(at, texts.end()) << wanted.text << " at " << wanted.x << ", " << wanted.y;
            if (at == texts.end())
                at = texts.begin();
        }
        // The screen is darkened at half strength, then the green panel drawn at its place.
        ASSERT_FALSE(d3dtest::Draws().empty());
        EXPECT_EQ(QuadOf(d3dtest::Draws()[0]).color, 0x80000000u);
        const std::vector<d3dtest::Draw> panel = DrawsWithTexture(4);
        ASSERT_EQ(panel.size(), 1u);
        const Quad quad = QuadOf(panel[0]);
        EXPECT_EQ(quad.color, 0xff00ff00u);
        // (The sprite puts its quads half a pixel up and left, onto the pixel centres.)
        EXPECT_FLOAT_EQ(quad.left + 0.5f, 336);
        EXPECT_FLOAT_EQ(quad.top + 0.5f, 236);
        EXPECT_FLOAT_EQ(quad.bottom + 0.5f, c.panelBottom);
        // Pages numbered from ControlsPage up take their panel picture from halfway across the
        // texture, lower ones from its left edge. The check depends on the order of the page
        // constants.
        EXPECT_FLOAT_EQ(quad.u0, c.page >= CSubMenu::ControlsPage ? 0.5f : 0.0f);
        // The cursor comes last.
        EXPECT_EQ(DrawsWithTexture(110).size(), 1u);
    }
}

TEST_F(SubMenuTest, BestScoreShowsUnsignedUpToTheLargest)
{
    // The largest 32-bit value, 2^32 - 1, would print as -1 if it were formatted as a signed
    // number.
    GameState::BestScore = 4294967295u;
    m_menu.Page = CSubMenu::ScoresPage;
    RunFrame(m_menu);
    const std::vector<Text> white = TextsOfColor(kWhite);
    ASSERT_FALSE(white.empty());
    // Ten digits do not fit the eight-digit padding, so the line grows to 14 characters, 112
    // pixels, and starts at 400 - 56 = 344 instead of the 352 of the padded lines.
    EXPECT_EQ(white[0], (Text{"01. 4294967295", 344, 274, kWhite, false}));
}

TEST_F(SubMenuTest, ItemUnderTheCursorIsYellowAndTheSelectedOneRed)
{
    // A copy, since every drawing may write the rectangles again.
    const RECT controls = m_menu.Rects[1];
    PointAt(controls.left + 2, controls.top + 2);
    RunFrames(m_menu, 2);
    EXPECT_EQ(m_menu.ItemColors[0], kRed);
    EXPECT_EQ(m_menu.ItemColors[1], kYellow);
    EXPECT_EQ(m_menu.ItemColors[2], kCyan);
    EXPECT_EQ(m_menu.Selection, 0) << "hovering alone selects nothing";
}

TEST_F(SubMenuTest, MainPageItemsLeadWhereTheySay)
{
    struct Case
    {
        int item;
        bool byReturn;
        int fromConfig;
        int page;
        int nextScreen;
        int active;
        int paused;
        const char* trace;
    };
    // Item 2 opens the scores page from the configuration screen but otherwise asks for
    // SCREEN_CONFIG, under the same trace. Item 4 closes the menu in both cases, yet lifts the
    // pause only when the menu was not opened from the configuration screen.
    const Case cases[] = {
        {0, false, 0, CSubMenu::SoundPage, 3, 1, 1, "SoundMenu - Leaving HandleInput!"},
        {1, true, 0, CSubMenu::ControlsPage, 3, 1, 1, "ControlsMenu - Leaving HandleInput!"},
        {2, false, 1, CSubMenu::ScoresPage, 3, 1, 1, "ScoresMenu - Leaving HandleInput!"},
        {2, true, 0, CSubMenu::OptionsPage, SCREEN_CONFIG, 1, 1, "ScoresMenu - Leaving HandleInput!"},
        {3, false, 0, CSubMenu::OptionsPage, SCREEN_SPLASH, 1, 1, "Logout - Leaving HandleInput!"},
        {4, false, 0, CSubMenu::OptionsPage, 3, 0, 0, "ExitMenu - Leaving HandleInput!"},
        {4, true, 1, CSubMenu::OptionsPage, 3, 0, 1, "ExitMenu - Leaving HandleInput!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "item " << c.item << (c.byReturn ? " by RETURN" : " by click"));
        m_menu.Page = CSubMenu::OptionsPage;
        m_menu.FromConfig = c.fromConfig;
        m_menu.Active = 1;
        // Starts at 0 so that the check further down proves that opening the controls page sets it
        // to 1.
        m_menu.KeyboardShown = 0;
        GameState::NextScreenId = 3;
        GameState::Paused = 1;
        // It also lets the menu see the button or key of the previous case released, so the next
        // one counts as a new press.
        RunFrame(m_menu); // draws the page's hit rectangles
        ClearLines();
        ClearEffects();
        // Taken before the action because Press moves the clock afterwards. The lock-out must
        // count from the frame that accepted the input.
        const DWORD now = GetTickCount();
        if (c.byReturn)
        {
            m_menu.Selection = c.item;
            Press(kReturn);
        }
        else
        {
            // The last item's hit rectangle is kept under BackRect, shared with the back items of
            // the other pages, and not under its item number 4.
            ClickRect(c.item < 4 ? c.item : CSubMenu::BackRect);
        }
        EXPECT_EQ(m_menu.Page, c.page);
        EXPECT_EQ(GameState::NextScreenId, c.nextScreen);
        EXPECT_EQ(m_menu.Active, c.active);
        EXPECT_EQ(GameState::Paused, c.paused);
        EXPECT_TRUE(Logged(c.trace));
        EXPECT_THAT(VoiceEffects(), ElementsAre(12));
        EXPECT_EQ(m_menu.InputTime, now + 150);
        if (c.page == CSubMenu::ControlsPage)
        {
            EXPECT_EQ(m_menu.KeyboardShown, 1);
        }
        m_clock->Step(300);
    }
}

TEST_F(SubMenuTest, NoChoiceDuringTheFadeAndHeldKeysWaitForANewPressOnANewPage)
{
    // LOGOUT chosen: through the fade, clicks, RETURN and TAB leave the menu where it is.
    m_menu.Selection = 3;
    Press(kReturn);
    ASSERT_EQ(GameState::NextScreenId, SCREEN_SPLASH);
    ClearEffects();
    // Press has already moved the clock 300 ms, past the 150 ms lock-out, so the inputs below are
    // refused because of the pending screen change and not the lock. An unchanged InputTime shows
    // that none of them was accepted.
    const DWORD lockEnd = m_menu.InputTime;
    ClickRect(0);
    m_menu.Selection = 0;
    Press(kReturn);
    Press(kTab);
    EXPECT_EQ(m_menu.Page, CSubMenu::OptionsPage);
    EXPECT_EQ(m_menu.Selection, 0);
    EXPECT_EQ(m_menu.InputTime, lockEnd);
    EXPECT_TRUE(VoiceEffects().empty());

    // RETURN that opened the SOUND page, held on, does not press its selected "<".
    GameState::NextScreenId = GameState::CurrentScreenId;
    // The middle or upper steps leave room to go down: 2 is the top of the range, so a press of
    // "<" would show as 1.
    m_menu.SoundBalance = 2;
    SetKey(kReturn, true);
    RunFrame(m_menu);
    ASSERT_EQ(m_menu.Page, CSubMenu::SoundPage);
    // Well past the lock-out, so only the rule about held keys can keep RETURN from acting in the
    // next three frames.
    m_clock->Step(1000);
    RunFrames(m_menu, 3);
    EXPECT_EQ(m_menu.SoundBalance, 2);
    // The menu needs a frame with the key up before it takes RETURN as new. The press after it
    // then moves the balance from 2 to 1.
    SetKey(kReturn, false);
    RunFrame(m_menu);
    SetKey(kReturn, true);
    RunFrame(m_menu);
    EXPECT_EQ(m_menu.SoundBalance, 1);
}

TEST_F(SubMenuTest, AButtonHeldFromThePageTurnClicksNothingUntilPressedAgainButShiftStillTurnsTab)
{
    // The click on SOUND's back item turns the page; held on, it lies over CONTROLS of the main page.
    m_menu.Page = CSubMenu::SoundPage;
    RunFrame(m_menu);
    const RECT back = m_menu.Rects[CSubMenu::BackRect];
    // PREV MENU is drawn at y 280 on this page and CONTROLS at y 284 on the main page, so a point
    // on the lower edge of the back item lies over CONTROLS once the page has turned.
    PointAt((back.left + back.right) / 2, back.bottom - 1);
    SetButton(true);
    RunFrame(m_menu);
    ASSERT_EQ(m_menu.Page, CSubMenu::OptionsPage);
    // Four frames 200 ms apart outlast the 150 ms lock-out several times, which leaves the held
    // button as the sole reason why CONTROLS does not open.
    for (int frame = 0; frame < 4; ++frame)
    {
        m_clock->Step(200);
        RunFrame(m_menu);
    }
    EXPECT_EQ(m_menu.Page, CSubMenu::OptionsPage);
    SetButton(false);
    RunFrame(m_menu);
    SetButton(true);
    RunFrame(m_menu);
    EXPECT_EQ(m_menu.Page, CSubMenu::ControlsPage) << "a new click acts";
    SetButton(false);
    m_clock->Step(300);

    // SHIFT held from before the page opened still turns a new TAB backwards.
    PointAt(5, 5);
    SetKey(kLeftShift, true);
    // ESC turns the page while SHIFT is already down. ESC is then released and SHIFT stays held,
    // so the TAB that follows is the one new key.
    SetKey(kEscape, true);
    RunFrame(m_menu);
    ASSERT_EQ(m_menu.Page, CSubMenu::OptionsPage);
    SetKey(kEscape, false);
    m_clock->Step(300);
    RunFrame(m_menu);
    // Coming back from the controls page leaves item 1 selected. Starting from 0 makes the
    // backward step wrap to 4.
    m_menu.Selection = 0;
    SetKey(kTab, true);
    RunFrame(m_menu);
    EXPECT_EQ(m_menu.Selection, 4);
    EXPECT_TRUE(Logged("MainSHIFT_TAB - Leaving HandleInput!"));
}

TEST_F(SubMenuTest, ClickSelectsAtOnceButActsOnlyAfterTheInputTick)
{
    // Sets the lock-out by hand to end 1000 ms from now.
    m_menu.InputTime = GetTickCount() + 1000;
    PointAt(m_menu.Rects[3].left + 1, m_menu.Rects[3].top + 1);
    SetButton(true);
    RunFrame(m_menu);
    EXPECT_EQ(m_menu.Selection, 3);
    EXPECT_EQ(GameState::NextScreenId, 3);
    EXPECT_TRUE(VoiceEffects().empty());
    EXPECT_TRUE(Logged("Leaving CSubMenu::HandleInput!"));

    // 1001 and not 1000, because input is accepted strictly after InputTime. The button has stayed
    // down on the same page, so the click now takes effect without a new press.
    m_clock->Step(1001);
    RunFrame(m_menu);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_SPLASH);
}

TEST_F(SubMenuTest, TabMovesTheSelectionWithWrapAround)
{
    struct Case
    {
        int page;
        int keyboardShown;
        int from;
        bool shift;
        int to;
        const char* trace;
    };
    // The main page has five stops, the sound and controls pages three each. On the controls page
    // these are the device toggle (0), DEFAULT (1) and the back item (2); the binding rows,
    // numbered from 3, are not reached by TAB.
    const Case cases[] = {
        {CSubMenu::OptionsPage, 1, 4, false, 0, "MainTAB - Leaving HandleInput!"},
        {CSubMenu::OptionsPage, 1, 0, true, 4, "MainSHIFT_TAB - Leaving HandleInput!"},
        {CSubMenu::OptionsPage, 1, 2, false, 3, "MainTAB - Leaving HandleInput!"},
        {CSubMenu::SoundPage, 1, 2, false, 0, "SoundTAB - Leaving HandleInput!"},
        {CSubMenu::SoundPage, 1, 0, true, 2, "SoundSHIFT_TAB - Leaving HandleInput!"},
        {CSubMenu::ControlsPage, 1, 0, false, 1, "ControlsTAB - Leaving HandleInput!"},
        {CSubMenu::ControlsPage, 1, 2, false, 0, "ControlsTAB - Leaving HandleInput!"},
        {CSubMenu::ControlsPage, 1, 0, true, 2, "ControlsSHIFT_TAB - Leaving HandleInput!"},
        // No joystick: DEFAULT cannot be used and is stepped over.
        {CSubMenu::ControlsPage, 0, 0, false, 2, "ControlsTAB - Leaving HandleInput!"},
        {CSubMenu::ControlsPage, 0, 2, true, 0, "ControlsSHIFT_TAB - Leaving HandleInput!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "page " << c.page << " from " << c.from << (c.shift ? " back" : ""));
        m_menu.Page = c.page;
        m_menu.KeyboardShown = c.keyboardShown;
        m_menu.Selection = c.from;
        ClearLines();
        // No frame runs between the cases, so the menu reads TAB down in one frame after another.
        // Each still moves the selection, because the 300 ms in Press have let the lock-out pass.
        Press(kTab, c.shift);
        EXPECT_EQ(m_menu.Selection, c.to);
        EXPECT_EQ(m_menu.Page, c.page);
        EXPECT_TRUE(Logged(c.trace));
    }
}

TEST_F(SubMenuTest, SoundArrowsMoveTheBalanceAndSetTheEffectVolume)
{
    struct Case
    {
        int balance;
        int rect;
        int after;
        int volume;
    };
    // The volume is 70 + 15 * balance: 70, 85 and 100. At either end the balance stays put, but
    // the volume is still set and the sample still played.
    const Case cases[] = {
        {2, CSubMenu::SoundDownRect, 1, 85}, {1, CSubMenu::SoundDownRect, 0, 70},
        {0, CSubMenu::SoundDownRect, 0, 70}, {0, CSubMenu::SoundUpRect, 1, 85},
        {1, CSubMenu::SoundUpRect, 2, 100},  {2, CSubMenu::SoundUpRect, 2, 100},
    };
    m_menu.Page = CSubMenu::SoundPage;
    RunFrame(m_menu);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "balance " << c.balance << " rect " << c.rect);
        m_menu.SoundBalance = c.balance;
        // No balance gives 50, so even the cases that leave the balance unchanged prove that the
        // volume was written.
        AudioSFX.SetSFXVolume(50);
        ClearEffects();
        ClickRect(c.rect);
        EXPECT_EQ(m_menu.SoundBalance, c.after);
        EXPECT_EQ(AudioSFX.GetVolume(), c.volume);
        EXPECT_THAT(VoiceEffects(), ElementsAre(4)) << "the beam shot plays as the sample";
        m_clock->Step(300);
    }
    RunFrame(m_menu);
    const std::vector<Text> words = TextsOfColor(kCyan);
    EXPECT_NE(std::find(words.begin(), words.end(), Text{"SFX", 388, 270, kCyan, false}), words.end());
}

TEST_F(SubMenuTest, HeldButtonOnTheArrowRepeatsEveryHundredFiftyMilliseconds)
{
    m_menu.Page = CSubMenu::SoundPage;
    m_menu.SoundBalance = 0;
    RunFrame(m_menu);
    const RECT up = m_menu.Rects[CSubMenu::SoundUpRect];
    PointAt(up.left + 1, up.top + 1);
    SetButton(true);
    std::vector<int> balances;
    // The frames run at 0, 50, 100, 150 and 200 ms. The first sets InputTime to 150; the fourth
    // falls exactly on it and is refused, and the fifth moves the balance to 2.
    for (int frame = 0; frame < 5; ++frame)
    {
        RunFrame(m_menu);
        balances.push_back(m_menu.SoundBalance);
        m_clock->Step(50);
    }
    // Accepted at 0 ms, then strictly after 150 ms.
    EXPECT_THAT(balances, ElementsAre(1, 1, 1, 1, 2));
}

TEST_F(SubMenuTest, BackItemsReturnToTheMainPageOnTheirOwnItem)
{
    struct Case
    {
        int page;
        bool escape; // else the back item is clicked
        int selection;
        const char* trace;
    };
    // The selection returns to the main page item that opened the page: 0 for sound, 1 for
    // controls, 2 for scores.
    const Case cases[] = {
        {CSubMenu::SoundPage, true, 0, "SoundToMain - Leaving HandleInput!"},
        {CSubMenu::SoundPage, false, 0, "SoundToMain - Leaving HandleInput!"},
        {CSubMenu::ControlsPage, true, 1, "ControlsToMainMenu - Leaving HandleInput!"},
        {CSubMenu::ControlsPage, false, 1, "ControlsToMainMenu - Leaving HandleInput!"},
        {CSubMenu::ScoresPage, true, 2, "ScoresToMain - Leaving HandleInput!"},
        {CSubMenu::ScoresPage, false, 2, "ScoresToMain - Leaving HandleInput!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "page " << c.page << (c.escape ? " ESC" : " click"));
        m_menu.Page = c.page;
        m_menu.Selection = 0;
        // Draws this page's back rectangle before it is clicked, and shows the menu the button or
        // key of the previous case released.
        RunFrame(m_menu);
        ClearLines();
        if (c.escape)
            Press(kEscape);
        else
            ClickRect(CSubMenu::BackRect);
        EXPECT_EQ(m_menu.Page, CSubMenu::OptionsPage);
        EXPECT_EQ(m_menu.Selection, c.selection);
        EXPECT_TRUE(Logged(c.trace));
        m_clock->Step(300);
    }

    // The scores page holds its selection on the back item and otherwise just waits.
    m_menu.Page = CSubMenu::ScoresPage;
    // Out of range for a page whose one item is the back item; a single frame's logic must bring
    // it back to 0.
    m_menu.Selection = 2;
    ClearLines();
    RunFrame(m_menu);
    EXPECT_EQ(m_menu.Selection, 0);
    EXPECT_TRUE(Logged("Scores - Leaving HandleInput!"));
    Press(kReturn);
    EXPECT_EQ(m_menu.Page, CSubMenu::OptionsPage);
}

// Clicks binding row (0 = FORWARD) on the controls page as last drawn.
class ControlsPageTest : public SubMenuTest
{
protected:
    void SetUp() override
    {
        SubMenuTest::SetUp();
        m_menu.Page = CSubMenu::ControlsPage;
        RunFrame(m_menu);
        // Lets any lock-out end before the first click of a test.
        m_clock->Step(300);
    }
    // Rows are ten pixels apart, and the click aims five pixels into one: row 3 is clicked at
    // FirstItemY + 20 + 30 + 5 = FirstItemY + 55. These offsets repeat the menu's own layout and
    // must change with it.
    void ClickRow(int row) { Click(m_menu.BindingX + 4, m_menu.FirstItemY + 20 + row * 10 + 5); }
    void ClickDefault() { Click(400, m_menu.FirstItemY + 125); }
    void ClickToggle() { Click(400, m_menu.FirstItemY + 10); }
};

TEST_F(ControlsPageTest, SelectedRowBindsTheNextKeyToItsAction)
{
    // Indexed by action, so it needs an entry for each of the kPlayerActions rows, in the order of
    // the key map.
    const char* traces[] = {"ControlsForwardMap", "ControlsReverseMap", "ControlsLeftMap",
                            "ControlsRightMap",   "ControlsFireMap",    "ControlsSpecialMap",
                            "ControlsHLWMap",     "ControlsStrafeMap",  "ControlsObjectiveMap"};
    constexpr int kKeyX = 45;
    for (int row = 0; row < kPlayerActions; ++row)
    {
        SCOPED_TRACE(row);
        ClickRow(row);
        // Selections 0 to 2 are the toggle, DEFAULT and the back item, so row 0 is selection 3. A
        // selected row waits for a key, and binding one returns the selection to 0.
        EXPECT_EQ(m_menu.Selection, 3 + row);
        m_clock->Step(300);
        ClearLines();
        ClearEffects();
        Press(kKeyX);
        EXPECT_EQ(MyDInput.KeyboardMap[row], kKeyX);
        EXPECT_EQ(m_menu.Selection, 0);
        EXPECT_TRUE(Logged(std::string(traces[row]) + " - Leaving HandleInput!"));
        EXPECT_THAT(VoiceEffects(), ElementsAre(12));
        // From the second row on, the key still belongs to the row before, so this proves that
        // binding takes it away there. One key must not serve two actions.
        for (int other = 0; other < kPlayerActions; ++other)
        {
            if (other != row)
            {
                EXPECT_NE(MyDInput.KeyboardMap[other], kKeyX) << "the key leaves its old action";
            }
        }
    }
}

TEST_F(ControlsPageTest, RowWaitsForAKeyAndEscapeLeavesWithoutBinding)
{
    ClickRow(ACTION_FIRE);
    m_clock->Step(300);
    RunFrames(m_menu, 3);
    EXPECT_EQ(m_menu.Selection, 3 + ACTION_FIRE) << "no key held: the row stays selected";
    EXPECT_EQ(MyDInput.KeyboardMap[ACTION_FIRE], kDefaultKeyboardMap[ACTION_FIRE]);

    // ESC must work as the way out even while a row waits for a key, so it may not end up bound to
    // any action.
    Press(kEscape);
    EXPECT_EQ(m_menu.Page, CSubMenu::OptionsPage);
    EXPECT_EQ(MyDInput.KeyboardMap[ACTION_FIRE], kDefaultKeyboardMap[ACTION_FIRE]);
    for (int action = 0; action < kPlayerActions; ++action)
        EXPECT_NE(MyDInput.KeyboardMap[action], kEscape);
}

TEST_F(ControlsPageTest, DefaultRestoresTheShownDevicesBindings)
{
    m_input->PlugJoystick();
    // DEFAULT is unusable on the joystick page without a joystick, so the second pass needs one
    // that is plugged in and initialised.
    ASSERT_EQ(MyDInput.Joystick.Initialize(), S_OK);
    for (const int keyboard : {1, 0})
    {
        SCOPED_TRACE(keyboard);
        m_menu.KeyboardShown = keyboard;
        for (int action = 0; action < kPlayerActions; ++action)
        {
            // Marks every binding as unset, so restored entries can be told from those of the
            // other device, which must stay at -1.
            MyDInput.KeyboardMap[action] = -1;
            MyDInput.JoystickMap[action] = -1;
        }
        RunFrame(m_menu);
        const DWORD now = GetTickCount();
        ClickDefault();
        const int* restored = keyboard ? MyDInput.KeyboardMap : MyDInput.JoystickMap;
        const int* untouched = keyboard ? MyDInput.JoystickMap : MyDInput.KeyboardMap;
        const int* defaults = keyboard ? kDefaultKeyboardMap : kDefaultJoystickMap;
        EXPECT_TRUE(std::equal(restored, restored + kPlayerActions, defaults));
        EXPECT_EQ(untouched[0], -1);
        // DEFAULT locks input for 250 ms, longer than the 150 ms after a choice on the main page.
        EXPECT_EQ(m_menu.InputTime, now + 250);
        EXPECT_TRUE(Logged("ControlsDefaultMap - Leaving HandleInput!"));
        m_clock->Step(300);
    }
}

TEST_F(ControlsPageTest, JoystickPageWithoutAJoystickIsGreyAndLooksForOne)
{
    const DWORD now = GetTickCount();
    ClickToggle();
    EXPECT_EQ(m_menu.KeyboardShown, 0);
    EXPECT_EQ(m_menu.InputTime, now + 250);
    EXPECT_TRUE(Logged("ControlsJoyKeyToggle - Leaving HandleInput!"));
    m_clock->Step(300);

    // Draws the joystick page and lets the menu see the button that pressed the toggle released,
    // so the next click is refused for want of a joystick and not as a held button.
    RunFrame(m_menu);
    ClickRow(ACTION_FORWARD);
    EXPECT_EQ(m_menu.Selection, 0) << "rows cannot be selected";
    ClickDefault();
    EXPECT_EQ(m_menu.Selection, 0);
    RunFrame(m_menu);
    const std::vector<Text> grey = TextsOfColor(kGrey);
    // With nine actions this is 2 * 9 + 1 = 19 grey texts.
    EXPECT_EQ(grey.size(), 2u * kPlayerActions + 1) << "labels, names and DEFAULT";
    EXPECT_NE(std::find(grey.begin(), grey.end(), Text{"DEFAULT", 372, 394, kGrey, false}), grey.end());
    const std::vector<Text> texts = Texts();
    EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const Text& t) { return t.text == "< JOYSTICK"; }),
              texts.end());

    // A joystick plugged in while the page is open is found, and the page comes alive.
    m_input->PlugJoystick();
    m_clock->Step(300);
    // The test does not initialise the joystick itself: the menu's logic has to find it. The
    // drawing of the second frame then shows the page without grey.
    RunFrames(m_menu, 2);
    EXPECT_EQ(MyDInput.Joystick.IsPresent(), 1);
    EXPECT_TRUE(TextsOfColor(kGrey).empty());
}
} // namespace
