// The results of a won mission and the advertisement after them: the score worked out at load, the
// lines as drawn, and when each screen takes a key (or gives up waiting); a key held into these
// screens or the credits.
#include "ScreenFixture.h"

#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "screens/Advertisement.h"
#include "screens/Credits.h"
#include "screens/Results.h"
#include "screens/SubMenu.h"
#include "shell/ScreenFactory.h"
#include "shell/core/GameState.h"

#include <gmock/gmock.h>

#include <memory>

using ::testing::ElementsAre;

namespace
{
constexpr D3DCOLOR kGreen = 0xff00ff00u;
using namespace screenkeys;

using ResultsTest = ScreenTest;

// The caller owns the screen, which is not loaded yet. The score is worked out in LoadScreen from
// the GameState globals, so a test has to set those before it loads.
std::unique_ptr<CResults> MakeResults()
{
    return std::unique_ptr<CResults>(static_cast<CResults*>(CreateScreen(SCREEN_RESULTS)));
}

TEST_F(ResultsTest, TotalIsTheScoreTimesTheTimeAndUnspentMultipliers)
{
    struct Case
    {
        int timeCounter;
        int spent; // enhancement points spent (beam strength)
        unsigned score;
        unsigned bestBefore;
        int multiplier;
        int unspent;
        unsigned total;
        bool newBest;
    };
    // The rows fit a time multiplier of TimeCounter / 3000 + 2 in whole numbers, or 1 at a counter
    // of 0: 2999 gives 2, 3000 gives 3 and 18000 gives 8. An unspent point adds 0.25, so 1000
    // becomes 1000 x 8.25 = 8250. 16777217 is 2^24 + 1, the first whole number a float cannot
    // hold, and 4000000000 x 8.25 is past 32 bits and stops at the largest value.
    const Case cases[] = {
        {18000, 0, 1000, 0, 8, 1, 8250, true},
        {18000, 1, 1000, 0, 8, 0, 8000, true},
        {0, 1, 1000, 0, 1, 0, 1000, true},
        {1, 1, 1000, 0, 2, 0, 2000, true},
        {2999, 1, 1000, 0, 2, 0, 2000, true},
        {3000, 1, 1000, 0, 3, 0, 3000, true},
        {18000, 0, 1001, 0, 8, 1, 8258, true},               // 8258.25 truncated
        {0, 1, 1000, 1000, 1, 0, 1000, false},               // equal to the best is no new best
        {0, 1, 0, 0, 1, 0, 0, false},                        // nor is a total of 0
        {0, 1, 16777217, 0, 1, 0, 16777217, true},           // every unit of the score counts
        {18000, 0, 4000000000u, 0, 8, 1, 4294967295u, true}, // held to 32 bits
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "time " << c.timeCounter << " spent " << c.spent << " score " << c.score);
        GameState::TimeCounter = c.timeCounter;
        GameState::BeamStrength = c.spent;
        GameState::MissionScore = c.score;
        GameState::BestScore = c.bestBefore;
        // The sound log is emptied in each turn; otherwise the second row would find two
        // mission-won sounds.
        ClearEffects();
        auto results = MakeResults();
        ASSERT_EQ(results->LoadScreen(), S_OK);
        EXPECT_EQ(results->TimeMultiplier, c.multiplier);
        EXPECT_EQ(results->UnspentPoints, 1 - c.spent);
        EXPECT_EQ(results->UnspentBonus, c.unspent * 0.25f);
        EXPECT_EQ(results->TotalScore, c.total);
        EXPECT_EQ(results->NewBestScore, c.newBest ? 1 : 0);
        EXPECT_EQ(GameState::BestScore, c.newBest ? c.total : c.bestBefore);
        EXPECT_THAT(VoiceEffects(), ElementsAre(13)) << "the mission-won sound";
    }
}

TEST_F(ResultsTest, TotalHeldTo32BitsPrintsUnsigned)
{
    GameState::TimeCounter = 18000;
    GameState::BeamStrength = 0;
    GameState::MissionScore = 4000000000u;
    auto results = MakeResults();
    ASSERT_EQ(results->LoadScreen(), S_OK);
    ASSERT_EQ(Render(*results), S_OK);
    std::vector<std::string> totals;
    for (const Text& text : Texts())
    {
        if (text.text.rfind("Total Score:", 0) == 0)
            totals.push_back(text.text);
    }
    EXPECT_THAT(totals, ElementsAre("Total Score:                  = 4294967295"));
}

TEST_F(ResultsTest, LinesMoveUpWithoutUnspentPointsAndBlink)
{
    GameState::TimeCounter = 18000;
    GameState::MissionScore = 1000;
    auto results = MakeResults();
    ASSERT_EQ(results->LoadScreen(), S_OK);
    ASSERT_EQ(Render(*results), S_OK);
    // The heading and the announcements are centred at 16 pixels a character: the 21 characters of
    // the first take 336, leaving (800 - 336) / 2 = 232 on the left. The 300 in brackets is the
    // counter of 18000 divided by 60.
    EXPECT_THAT(Texts(), ElementsAre(Text{"- Mission Completed -", 232, 80, kGreen, true},
                                     Text{"Score:                        = 00001000", 80, 144, kWhite, true},
                                     Text{"Time Multiplier (300):        =   x08.00", 80, 176, kWhite, true},
                                     Text{"Unspent Upgrades (01 x.25):   =   x00.25", 80, 192, kWhite, true},
                                     Text{"Total Multiplier:             =   x08.25", 80, 224, kWhite, true},
                                     Text{"Total Score:                  = 00008250", 80, 272, kWhite, true},
                                     Text{"NEW HIGH SCORE FOR THIS MISSION!!!", 128, 352, kYellow, true},
                                     Text{"NEW SPECIAL WEAPON - MISSILE POD!!!", 120, 384, kYellow, true}));

    // The point spent and no new best: the total moves up and the weapon line takes the best's place.
    GameState::BeamStrength = 1;
    // The first screen's load stored 8250 as the best score, so this one's 1000 x 8 = 8000 is no
    // new best.
    auto second = MakeResults();
    ASSERT_EQ(second->LoadScreen(), S_OK);
    ASSERT_EQ(Render(*second), S_OK);
    const std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[3], (Text{"Total Score:                  = 00008000", 80, 224, kWhite, true}));
    // Without the two multiplier lines the total rises 48, from 272 to 224, and the weapon line
    // stands 48 above the 352 that the best-score line had.
    EXPECT_EQ(texts[4].y, 304);

    // The prompt from the input tick on; the blinking lines yellow for 0..3, red for 4..6.
    m_clock->Step(3000);
    std::vector<D3DCOLOR> blink;
    // Eight frames cover one full cycle of seven counter values and show the wrap back to yellow.
    // No key is held, so the screen stays.
    for (int frame = 0; frame < 8; ++frame)
    {
        RunFrame(*second);
        const std::vector<Text> drawn = Texts();
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_EQ(drawn.back(), (Text{"Press Any Key", 296, 496, kGreen, true}));
        blink.push_back(drawn[4].color);
    }
    // Drawn with the counter 0, 1, ..., 6, 0 (each run moves it after the drawing).
    EXPECT_THAT(blink, ElementsAre(kYellow, kYellow, kYellow, kYellow, kRed, kRed, kRed, kYellow));
}

TEST_F(ResultsTest, KeyLeadsToTheAdvertisementAfterThreeSecondsAndNothingElseDoes)
{
    auto results = MakeResults();
    ASSERT_EQ(results->LoadScreen(), S_OK);
    // The key stays down through both frames: pressed too early it is ignored, and once the time
    // is reached it counts without a new press. The steps put the frames at 150 + 2800 = 2950 and
    // at 3050 ms.
    SetKey(57, true);
    m_clock->Step(2800); // the load waited 150 ms of the 3000
    RunFrame(*results);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_PRESENTATION);
    EXPECT_TRUE(Logged("Too Early For Input - Leaving HandleInput!"));
    m_clock->Step(100);
    RunFrame(*results);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_ADVERTISEMENT);
    EXPECT_TRUE(Logged("Key Pressed - Leaving HandleInput!"));

    // The request is set to this screen's own id as a marker, and ten minutes without a key must
    // leave it alone.
    GameState::NextScreenId = SCREEN_RESULTS;
    ReleaseKeys();
    m_clock->Step(600000);
    RunFrame(*results);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_RESULTS) << "no time-out";
}

using AdvertisementTest = ScreenTest;

TEST_F(AdvertisementTest, ShowsTheImageAcrossTheScreen)
{
    std::unique_ptr<CScreen> screen(CreateScreen(SCREEN_ADVERTISEMENT));
    ASSERT_NE(dynamic_cast<CAdvertisement*>(screen.get()), nullptr);
    ASSERT_EQ(screen->LoadScreen(), S_OK);
    EXPECT_THAT(m_clock->Sleeps(), ElementsAre(150));
    ASSERT_EQ(Render(*screen), S_OK);
    const std::vector<d3dtest::Draw> image = DrawsWithTexture(1);
    ASSERT_EQ(image.size(), 1u);
    const Quad quad = QuadOf(image[0]);
    // 800 by 512 pixels of the 1024 by 512 image at (0, 44), untinted (the sprite puts its quads
    // half a pixel up and left).
    EXPECT_FLOAT_EQ(quad.left + 0.5f, 0);
    EXPECT_FLOAT_EQ(quad.top + 0.5f, 44);
    EXPECT_FLOAT_EQ(quad.right + 0.5f, 800);
    EXPECT_FLOAT_EQ(quad.bottom + 0.5f, 556);
    // The 800 columns shown end at 800 / 1024 = 0.78125 of the width; the 512 rows use the whole
    // height and leave 44 pixels above and below on a screen 600 high.
    EXPECT_FLOAT_EQ(quad.u1, 800.0f / 1024.0f);
    EXPECT_FLOAT_EQ(quad.v1, 1.0f);
    EXPECT_EQ(quad.color, kWhite);

    ASSERT_EQ(screen->UnloadScreen(), S_OK);
    EXPECT_EQ(TextureManager.GetTexture(1), nullptr);
    EXPECT_EQ(Render(*screen), E_FAIL);
    EXPECT_THAT(Errors(), ElementsAre("CAdvertisement::RenderScreen: No Resources For Render!"));
}

TEST_F(AdvertisementTest, KeyAfterFiveSecondsOrTwentyMoreLeadBackToTheIntro)
{
    struct Case
    {
        DWORD after; // milliseconds after the screen was made
        bool key;
        bool click;
        int next;
        const char* trace;
    };
    const Case cases[] = {
        {4999, true, false, SCREEN_ADVERTISEMENT, "Too Early For Input - Leaving HandleInput!"},
        {5000, false, false, SCREEN_ADVERTISEMENT, "Leaving CAdvertisement::HandleInput!"},
        {6000, false, true, SCREEN_ADVERTISEMENT, "Leaving CAdvertisement::HandleInput!"},
        {5000, true, false, SCREEN_PRESENTATION, "KeyPress - Leaving HandleInput!"},
        {25000, false, false, SCREEN_ADVERTISEMENT, "Leaving CAdvertisement::HandleInput!"},
        {25001, false, false, SCREEN_PRESENTATION, "Too Long - Leaving HandleInput!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.after << " ms" << (c.key ? " key" : "") << (c.click ? " click" : ""));
        GameState::NextScreenId = SCREEN_ADVERTISEMENT;
        std::unique_ptr<CScreen> screen(CreateScreen(SCREEN_ADVERTISEMENT));
        ASSERT_EQ(screen->LoadScreen(), S_OK);
        SetKey(28, c.key);
        SetButton(c.click);
        m_clock->Step(c.after - 150); // the load waited 150 ms
        ClearLines();
        RunFrame(*screen);
        EXPECT_EQ(GameState::NextScreenId, c.next);
        EXPECT_TRUE(Logged(c.trace));
        if (c.next == SCREEN_PRESENTATION)
        {
            // The request repeats until the screen changes.
            GameState::NextScreenId = SCREEN_ADVERTISEMENT;
            RunFrame(*screen);
            EXPECT_EQ(GameState::NextScreenId, SCREEN_PRESENTATION);
        }
        ReleaseKeys();
        SetButton(false);
    }
}
TEST_F(AdvertisementTest, LockOutsOfTheKeyScreensHoldAcrossTheTickCountWrap)
{
    struct Case
    {
        int id;   // -1: the overlay menu
        int next; // the next screen the key asks for, or -1: the menu turns to its SOUND page
    };
    const Case cases[] = {
        {SCREEN_ADVERTISEMENT, SCREEN_PRESENTATION}, {SCREEN_RESULTS, SCREEN_ADVERTISEMENT}, {-1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "screen " << c.id);
        GameState::CurrentScreenId = GameState::NextScreenId = c.id < 0 ? SCREEN_CONFIG : c.id;
        std::unique_ptr<CScreen> screen(c.id < 0 ? new CSubMenu : CreateScreen(c.id));
        ASSERT_EQ(screen->LoadScreen(), S_OK);
        RunFrame(*screen);
        // The input tick lies just past the wrap of the 32-bit tick count.
        m_clock->Step(0xffffffffu - GetTickCount() - 500);
        screen->InputTime = GetTickCount() + 1000;
        screen->Selection = 0;
        SetKey(kReturn, true);
        RunFrame(*screen);
        const auto acted = [&]
        {
            return c.id < 0 ? static_cast<CSubMenu&>(*screen).Page == CSubMenu::SoundPage
                            : GameState::NextScreenId == c.next;
        };
        EXPECT_FALSE(acted());
        m_clock->Step(1001);
        RunFrame(*screen);
        EXPECT_TRUE(acted());
        ReleaseKeys();
        ASSERT_EQ(screen->UnloadScreen(), S_OK);
    }
}

using HeldKeyTest = ScreenTest;

TEST_F(HeldKeyTest, KeyHeldIntoTheResultsCreditsOrAdvertisementActsOnlyOncePressedAgain)
{
    struct Case
    {
        int id;
        // The screen took a key: asked for the screen after it, or cut the credits page short.
        bool (*acted)(const CScreen&);
    };
    const Case cases[] = {
        {SCREEN_RESULTS, [](const CScreen&) { return GameState::NextScreenId == SCREEN_ADVERTISEMENT; }},
        {SCREEN_CREDITS,
         [](const CScreen& screen) { return static_cast<const CCredits&>(screen).FadingIn == 0; }},
        {SCREEN_ADVERTISEMENT, [](const CScreen&) { return GameState::NextScreenId == SCREEN_PRESENTATION; }},
    };
    // RETURN as it left the last screen; either SHIFT, which is a key like any other here.
    for (const int key : {kReturn, kLeftShift, kRightShift})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "screen " << c.id << ", key " << key);
            // The key down in the last read before the screen change.
            SetKey(key, true);
            ASSERT_EQ(MyDInput.Update(), S_OK);
            Open(c.id);
            if (static_cast<LONG>(m_screen->InputTime - GetTickCount()) >= 0)
                m_clock->Step(m_screen->InputTime + 1 - GetTickCount()); // past the lock-out
            // Held on past the lock-out, and past the credits page's full strength (64 frames).
            for (int frame = 0; frame < 70; ++frame)
            {
                Frame();
                if (c.acted(*m_screen))
                {
                    ADD_FAILURE() << "held, frame " << frame;
                    break;
                }
            }
            SetKey(key, false);
            Frame();
            EXPECT_FALSE(c.acted(*m_screen));
            SetKey(key, true);
            Frame();
            EXPECT_TRUE(c.acted(*m_screen)) << "pressed again";
            ReleaseKeys();
            Frame();
        }
    }
}
} // namespace
