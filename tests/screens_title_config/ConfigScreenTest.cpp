// The ship configuration screen: spending the enhancement points, the weapon type, launching, the
// menu input rule on its nine items, and what it draws.
#include "tests/screens/ScreenFixture.h"

#include "audio/Audio.h"
#include "graphics/D3DState.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "screens/ConfigScreen.h"
#include "shell/ScreenFactory.h"
#include "shell/core/GameState.h"
#include "world/Player.h"

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

namespace
{
using ::testing::Contains;
using ::testing::ElementsAre;

using namespace screenkeys;
constexpr D3DCOLOR kText = 0xffa0c0ff;

// Opens the configuration screen with a chosen loadout and works its items by number. Items 0 to 5
// are the up and down arrows of beam, barrels and shield, 6 and 7 switch the weapon type, and 8
// launches.
class ConfigScreen : public ScreenTest
{
protected:
    // The cast is unchecked, so it holds only while m_screen is a configuration screen, and the
    // reference dies with that screen.
    CConfig& Config() { return *static_cast<CConfig*>(m_screen); }

    void OpenWith(int beam, int barrels, int shield)
    {
        // The levels must be in place before Open, because loading derives the remaining points
        // from them: one point less the sum of the levels, so 1, 1, 0 gives -1.
        GameState::BeamStrength = beam;
        GameState::BeamBarrels = barrels;
        GameState::ShieldLevel = shield;
        Open(SCREEN_CONFIG);
        Frame(); // draws the items once, so that they can be hit
        // Sounds and log lines from opening are dropped, so tests can expect exact counts.
        ClearEffects();
        ClearLines();
    }
    // Activates the item with RETURN and lets its lock-out pass.
    void Activate(int item)
    {
        // The selection is written directly, so no navigation input adds a click or a lock-out of
        // its own.
        m_screen->Selection = item;
        m_input->SetKey(kReturn, true);
        Frame();
        m_input->SetKey(kReturn, false);
        // The longest lock-out an item sets here is 300 ms, for a launch, so 301 ms outlasts it.
        // No frame runs after the release in this helper.
        Clock().Step(301);
    }
};

TEST_F(ConfigScreen, LoadingStartsTheMusicAndCountsTheRemainingPoints)
{
    OpenWith(1, 0, 0);
    EXPECT_EQ(Audio.GetCurrentTrack(), kConfigurationTrack);
    EXPECT_EQ(Config().RemainingPoints, 0);
    EXPECT_EQ(Clock().Sleeps().back(), 150u);
    for (int id : {2, 104, 105, 106, 107})
        EXPECT_NE(TextureManager.GetTexture(id), nullptr) << id;
    // Unloading releases the textures but keeps the screen object, which is why Config() can still
    // be read below.
    ASSERT_EQ(m_screen->UnloadScreen(), S_OK);
    for (int id : {2, 104, 105, 106, 107})
        EXPECT_EQ(TextureManager.GetTexture(id), nullptr) << id;
    EXPECT_EQ(Config().Sprite, nullptr);
}

TEST_F(ConfigScreen, EachMissingTextureNamesItself)
{
    const char* const failures[] = {"Load Config Grid Image Failed!", "Load Config TextBox Image Failed!",
                                    "Load Config Ship Image Failed!", "Load Config Map Image Failed!",
                                    "Load Config Arrows Image Failed!"};
    // The images load in the order of the messages, one texture each, so letting skip creations
    // succeed fails exactly the next one. With skip at 2 the grid and text box load and the ship
    // image fails.
    for (int skip = 0; skip < 5; ++skip)
    {
        // On the first pass the pointer is still null, and deleting null does nothing.
        delete m_screen;
        m_screen = CreateScreen(SCREEN_CONFIG);
        ClearLines();
        d3dtest::ClearFailures();
        d3dtest::Failure failure;
        failure.call = "CreateTexture";
        failure.code = E_OUTOFMEMORY;
        failure.skip = skip;
        failure.times = 1;
        d3dtest::FailCall(failure);
        // The original error code must come through unchanged, while both the inner and the outer
        // load step log their own message.
        EXPECT_EQ(m_screen->LoadScreen(), E_OUTOFMEMORY);
        EXPECT_THAT(Errors("CConfig::LoadDynamics"), ElementsAre(failures[skip]));
        EXPECT_THAT(Errors("CConfig::LoadScreen"), ElementsAre("Load Config Dynamics Failed!"));
    }
}

// Starts from each set of levels, activates one arrow and checks the levels, the points left and
// the trace. An up arrow needs a point to spend and a down arrow needs a level above zero;
// otherwise the values stay as they are.
TEST_F(ConfigScreen, ArrowsSpendAndReturnThePoint)
{
    const struct
    {
        // The levels before the click come first, then the item, then the levels and points
        // expected after it. In the row that begins 0, 1, 0, 3 the barrels drop from 1 to 0 and
        // the points rise from 0 to 1.
        int beam, barrels, shield;
        int item;
        int wantBeam, wantBarrels, wantShield, wantPoints;
        const char* trace;
    } cases[] = {
        {0, 0, 0, 0, 1, 0, 0, 0, "BeamUp - Leaving HandleInput!"},
        {1, 0, 0, 0, 1, 0, 0, 0, "BeamUp - Leaving HandleInput!"}, // no point left
        {1, 0, 0, 2, 1, 0, 0, 0, "BarrelsUp - Leaving HandleInput!"},
        {1, 0, 0, 4, 1, 0, 0, 0, "ShieldUp - Leaving HandleInput!"},
        {1, 0, 0, 1, 0, 0, 0, 1, "BeamDown - Leaving HandleInput!"},
        {0, 0, 0, 1, 0, 0, 0, 1, "BeamDown - Leaving HandleInput!"}, // at 0: the points stay
        {0, 0, 0, 2, 0, 1, 0, 0, "BarrelsUp - Leaving HandleInput!"},
        {0, 1, 0, 3, 0, 0, 0, 1, "BarrelsDown - Leaving HandleInput!"},
        {0, 0, 0, 4, 0, 0, 1, 0, "ShieldUp - Leaving HandleInput!"},
        {0, 0, 1, 5, 0, 0, 0, 1, "ShieldDown - Leaving HandleInput!"},
        {0, 0, 0, 5, 0, 0, 0, 1, "ShieldDown - Leaving HandleInput!"},
        {20, 0, 0, 0, 20, 0, 0, -19, "BeamUp - Leaving HandleInput!"}, // no point to spend
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "levels " << c.beam << c.barrels << c.shield << " item " << c.item);
        delete m_screen;
        // Cleared at once, so that a failure while reopening cannot lead to a second delete of the
        // same screen.
        m_screen = nullptr;
        OpenWith(c.beam, c.barrels, c.shield);
        Activate(c.item);
        EXPECT_EQ(GameState::BeamStrength, c.wantBeam);
        EXPECT_EQ(GameState::BeamBarrels, c.wantBarrels);
        EXPECT_EQ(GameState::ShieldLevel, c.wantShield);
        EXPECT_EQ(Config().RemainingPoints, c.wantPoints);
        // Every arrow clicks, also when nothing changes.
        EXPECT_EQ(VoicePlays(12), 1);
        EXPECT_TRUE(Traced("CConfig::HandleInput", c.trace));
    }
}

// The type has two values, so both arrows do the same thing: 1 becomes 0 with item 6, and item 7
// brings it back to 1.
TEST_F(ConfigScreen, EitherWeaponTypeArrowToggles)
{
    OpenWith(0, 0, 0);
    ASSERT_EQ(GameState::PrimaryWeaponType, 1);
    Activate(6);
    EXPECT_EQ(GameState::PrimaryWeaponType, 0);
    Activate(7);
    EXPECT_EQ(GameState::PrimaryWeaponType, 1);
    EXPECT_EQ(VoicePlays(12), 2);
}

// The first press acts at once and starts a 150 ms lock-out. At 149 ms the held key is still
// ignored, and at exactly 150 ms it acts again, giving two toggles and two clicks.
TEST_F(ConfigScreen, HeldReturnRepeatsEvery150Milliseconds)
{
    OpenWith(0, 0, 0);
    m_screen->Selection = 6;
    m_input->SetKey(kReturn, true);
    Frame();
    EXPECT_EQ(GameState::PrimaryWeaponType, 0);
    Clock().Step(149);
    Frame();
    EXPECT_EQ(GameState::PrimaryWeaponType, 0);
    Clock().Step(1); // the input tick itself is no longer locked
    Frame();
    EXPECT_EQ(GameState::PrimaryWeaponType, 1);
    EXPECT_EQ(VoicePlays(12), 2);
}

// Checks the clickable areas of all nine items, then probes the edges of the first arrow. The
// right edge belongs to the area but the bottom edge does not: x 531 and y 109 hit, while x 532
// and y 110 miss.
TEST_F(ConfigScreen, ArrowHitRectanglesLeaveOutTheBottomRow)
{
    OpenWith(0, 0, 0);
    const RECT expected[] = {{520, 104, 531, 110}, {520, 114, 531, 120}, {520, 130, 531, 136},
                             {520, 140, 531, 146}, {520, 156, 531, 162}, {520, 166, 531, 172},
                             {520, 210, 531, 216}, {520, 220, 531, 226}, {456, 564, 744, 580}};
    for (int item = 0; item < CConfig::ItemCount; ++item)
    {
        const RECT& rect = Config().ItemRects[item];
        // RECT has no equality operator, so its sides are compared as vectors, which also print
        // readably on failure.
        EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::vector<LONG>{expected[item].left, expected[item].top, expected[item].right,
                                     expected[item].bottom}))
            << "item " << item;
    }

    // With the launch item selected, the first arrow can only be yellow under the cursor or cyan
    // away from it. Red marks the selection and stays on item 8 while another item is hovered.
    m_screen->Selection = 8;
    const struct
    {
        int x, y;
        D3DCOLOR beamUp;
    } points[] = {
        {531, 104, kYellow}, {520, 109, kYellow}, {520, 110, kCyan}, {532, 104, kCyan}, {519, 106, kCyan}};
    for (const auto& point : points)
    {
        PointAt(point.x, point.y);
        Frame();
        EXPECT_EQ(Config().ItemColors[0], point.beamUp) << point.x << "," << point.y;
        EXPECT_EQ(Config().ItemColors[8], kRed);
    }
}

// TAB and a click on the beam's up arrow arrive in the same frame. TAB moves from the last item
// round to the first, and the click is dropped, so the beam stays at 0.
TEST_F(ConfigScreen, TabWrapsAndWinsOverAClick)
{
    OpenWith(0, 0, 0);
    m_screen->Selection = 8;
    PointAt(525, 106);
    m_input->SetMouseButton(0, true);
    m_input->SetKey(kTab, true);
    Frame();
    EXPECT_EQ(m_screen->Selection, 0);
    EXPECT_EQ(GameState::BeamStrength, 0) << "the click was not taken";
    EXPECT_EQ(m_screen->InputTime, GetTickCount() + 150);
    m_input->SetMouseButton(0, false);
    // TAB is still held, so once the 150 ms have passed it repeats, now with SHIFT, and goes
    // backwards from item 0 to item 8. Each move clicks once.
    m_input->SetKey(kLeftShift, true);
    Clock().Step(151);
    Frame();
    EXPECT_EQ(m_screen->Selection, 8);
    EXPECT_TRUE(Traced("CConfig::HandleInput", "SHIFT_TAB - Leaving HandleInput!"));
    EXPECT_EQ(VoicePlays(12), 2);
}

// A launch is refused while the remaining points are negative, and accepted at zero. The refusal
// has its own sound, 11, and leaves both the player craft and the next screen alone.
TEST_F(ConfigScreen, LaunchNeedsNoDebtAndRequestsTheMission)
{
    OpenWith(1, 1, 0); // one point too many spent
    EXPECT_EQ(Config().RemainingPoints, -1);
    // A launch with one barrel upgrade would write 3 barrels, so finding 2 afterwards shows that
    // nothing was written.
    TemplatePlayer.Weapon.SetNumBarrels(2);
    Activate(8);
    EXPECT_EQ(TemplatePlayer.Weapon.Barrels, 2) << "a refused launch writes nothing";
    EXPECT_EQ(VoicePlays(11), 1);
    EXPECT_EQ(VoicePlays(12), 0);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_CONFIG);
    EXPECT_TRUE(Traced("CConfig::HandleInput", "Launch - Leaving HandleInput!"));

    delete m_screen;
    m_screen = nullptr;
    // One shield level uses the single point, leaving zero, so this launch goes through. It raises
    // the maximum shield from 250 to 300.
    OpenWith(0, 0, 1);
    GameState::PrimaryWeaponType = 0;
    m_screen->Selection = 8;
    m_input->SetKey(kReturn, true);
    Frame();
    EXPECT_EQ(GameState::NextScreenId, SCREEN_MISSION);
    EXPECT_EQ(TemplatePlayer.MaxShield, 300.0f);
    EXPECT_EQ(TemplatePlayer.Weapon.Alternate, 0);
    EXPECT_EQ(VoicePlays(12), 1);
    // A launch locks input for 300 ms, twice as long as a TAB move.
    EXPECT_EQ(m_screen->InputTime, GetTickCount() + 300);
    // Held on, it launches only once within the lock-out.
    Clock().Step(299);
    Frame();
    EXPECT_EQ(VoicePlays(12), 1);
}

// Compares every text of one frame in drawing order, with position and colour. Barrels are shown
// as the real count, 2 plus 1 upgrade, and the overspent point appears as -1 in red.
TEST_F(ConfigScreen, TextsShowTheLoadoutAndTheScore)
{
    // This is above 2147483647, so a score printed as a signed 32-bit number would come out
    // negative.
    GameState::BestScore = 3000000000u;
    GameState::PrimaryWeaponType = 0;
    OpenWith(1, 1, 0);
    // The frame drawn by OpenWith is also in the log and would double every text.
    d3dtest::ClearLog();
    Frame();
    EXPECT_THAT(
        Prints(),
        ElementsAre(
            Print{"Configuration", 496, 10, kText}, Print{"Mission: 01", 112, 10, kText},
            Print{"DORIREREZAZ:", 450, 60, kText}, Print{"Allocate Enhancement Points:", 450, 84, kText},
            Print{"01 - Beam Strength", 552, 108, kText}, Print{"-1", 482, 134, kRed},
            Print{"03 - Beam Barrels (2-4)", 552, 134, kText}, Print{"00 - Shield", 552, 160, kText},
            Print{"Select Primary Weapon Type:", 450, 190, kText}, Print{"PULSE SHOT", 552, 214, kText},
            Print{"Select Special Weapon:", 450, 244, kText}, Print{"BEAM POD", 552, 268, kGrey},
            Print{"Show Text", 528, 469, kGrey}, Print{"Select Mission", 488, 499, kGrey},
            Print{"Score: 3000000000", 64, 564, 0xffffffff}, Print{"LAUNCH DORIREREZAZ", 456, 564, kCyan}));
}

TEST_F(ConfigScreen, SpritesAndTheBlinkingMarker)
{
    OpenWith(0, 0, 0);
    m_screen->Selection = 1;
    Frame(); // colours come from the input pass of the frame before
    d3dtest::ClearLog();
    Frame();
    const auto arrows = Images(107);
    // The first eight are the item arrows in item order, the next two belong to no item, and the
    // last three make up the marker.
    ASSERT_EQ(arrows.size(), 13u);
    EXPECT_EQ(arrows[0].x, 520.0f);
    EXPECT_EQ(arrows[0].y, 104.0f);
    EXPECT_EQ(arrows[0].color, kCyan);
    // A down arrow is flipped about its drawing position, so it ends there.
    EXPECT_EQ(arrows[1].y, 120.0f - 7.0f);
    EXPECT_EQ(arrows[1].color, kRed);
    EXPECT_EQ(arrows[8].color, kGrey);
    EXPECT_EQ(arrows[9].y, 280.0f - 7.0f);
    // The marker: red at the blink level, which two frames have raised to 20.
    EXPECT_EQ(arrows[10].x, 185.0f);
    EXPECT_EQ(arrows[10].y, 421.0f);
    // The level sits in the red byte: 0x14 is 20, or two steps of 10. The frame being inspected
    // draws before it takes its own step.
    EXPECT_EQ(arrows[10].color, 0xff14ff00u);
    EXPECT_EQ(arrows[12].x, 750.0f - 16.0f);
    ASSERT_EQ(Images(105).size(), 1u);
    EXPECT_EQ(Images(105)[0].x, 472.0f);
    EXPECT_EQ(Images(105)[0].y, 250.0f);
}

// Runs whole cycles of the blink and of the grid scroll, counting frames from the one OpenWith
// draws.
TEST_F(ConfigScreen, BlinkAndGridScrollTurnAtTheirEnds)
{
    OpenWith(0, 0, 0);
    for (int frame = 1; frame < 26; ++frame)
        Frame();
    // 26 frames have passed, and 26 steps of 10 make 260, which is held at 255 and turns the
    // direction. The next frame therefore gives 245.
    EXPECT_EQ(Config().BlinkLevel, 255);
    EXPECT_EQ(Config().BlinkRising, 0);
    Frame();
    EXPECT_EQ(Config().BlinkLevel, 245);

    // The grid moved half a pixel left and one up a frame; at -800 either direction jumps back.
    EXPECT_EQ(Config().Grid[0].x, -13.5f);
    // After 27 frames the corner that began at 1600 is at 1600 - 27 = 1573, and the left side is
    // at -27 / 2 = -13.5.
    EXPECT_EQ(Config().Grid[3].y, 1573.0f);
    for (int frame = 27; frame < 800; ++frame)
        Frame();
    // At frame 800 the top reaches -800 and jumps back to 0, with the bottom at 1600. Sideways the
    // grid moves half as fast, so it is only at -400 and does not jump yet.
    EXPECT_EQ(Config().Grid[0].y, 0.0f);
    EXPECT_EQ(Config().Grid[2].y, 1600.0f);
    EXPECT_EQ(Config().Grid[0].x, -400.0f);
    EXPECT_EQ(Config().Grid[1].x, 1200.0f);
}

// Makes a single arrow draw fail and expects RenderScreen to return that error and name the arrow.
// The fourth arrow is item 3, which lowers the barrels.
TEST_F(ConfigScreen, ADrawFailureEndsTheSpriteAndIsReported)
{
    OpenWith(0, 0, 0);
    // Find the fourth arrow's draw in a good frame, then fail that draw.
    d3dtest::ClearLog();
    Frame();
    IDirect3DTexture8* const arrows = TextureManager.GetTexture(107);
    const auto& draws = d3dtest::Draws();
    std::size_t fourth = 0;
    for (int seen = 0; fourth < draws.size(); ++fourth)
    {
        if (draws[fourth].state.textures[0] == arrows && ++seen == 4)
            break;
    }
    ASSERT_LT(fourth, draws.size());
    d3dtest::Failure failure;
    failure.call = draws[fourth].call;
    failure.code = E_FAIL;
    // Failures are counted per device call, so only earlier draws made through the same call are
    // skipped. This relies on the next frame repeating the draws of the good one in the same
    // order.
    for (std::size_t i = 0; i < fourth; ++i)
        failure.skip += draws[i].call == failure.call ? 1 : 0;
    ClearLines();
    d3dtest::FailCall(failure);
    ASSERT_EQ(D3DState::Device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_screen->RenderScreen(), E_FAIL);
    // Only one message has to match, so further reports from the same method are allowed.
    EXPECT_THAT(Errors("CConfig::RenderScreen"), Contains("Print Downgrade Barrels Arrow Failed!"));
}
} // namespace

TEST_F(ConfigScreen, KeysHeldWhenTheScreenOpensOrThroughTheFadeChooseNothing)
{
    // RETURN still down from the title's "Play": the screen's lock-out runs out and the held key
    // raises nothing; released and pressed again, it does.
    GameState::BeamStrength = 0;
    GameState::BeamBarrels = 0;
    GameState::ShieldLevel = 0;
    // The key must be down and read before the screen opens, which is why OpenWith is not used
    // here.
    m_input->SetKey(kReturn, true);
    ASSERT_EQ(MyDInput.Update(), S_OK);
    Open(SCREEN_CONFIG);
    m_screen->Selection = 0;
    // Steps to one tick past the end of the lock-out. With the lock ending at 5300 and the clock
    // at 5000, that is 301 ms. From then on only the key being held over can explain why nothing
    // happens.
    Clock().Step(m_screen->InputTime + 1 - GetTickCount());
    Frame();
    Frame();
    EXPECT_EQ(GameState::BeamStrength, 0);
    m_input->SetKey(kReturn, false);
    Frame();
    m_input->SetKey(kReturn, true);
    Frame();
    EXPECT_EQ(GameState::BeamStrength, 1);

    // Launched, the fade to the mission takes no further choice: RETURN held or pressed again,
    // TAB, a click.
    GameState::BeamStrength = 0;
    // Writing the level does not recount the points. Zero is not a debt, so the launch below is
    // accepted.
    Config().RemainingPoints = 0;
    m_input->SetKey(kReturn, false);
    Clock().Step(301);
    Frame();
    m_screen->Selection = 8;
    m_input->SetKey(kReturn, true);
    Frame();
    ASSERT_EQ(GameState::NextScreenId, SCREEN_MISSION);
    const DWORD lockEnd = m_screen->InputTime;
    ClearEffects();
    // 30 frames of 17 ms make 510 ms, well past the 300 ms lock-out, so the lock-out alone cannot
    // be what blocks the input.
    for (int frame = 0; frame < 30; ++frame)
    {
        // Held for eight frames and released for two, RETURN is pressed afresh at frames 10 and
        // 20. The press at frame 20 comes 357 ms after the launch and the TAB at frame 25 after
        // 442 ms, both beyond the lock-out.
        m_input->SetKey(kReturn, frame % 10 < 8);
        m_input->SetKey(kTab, frame == 25);
        Clock().Step(17);
        Frame();
    }
    EXPECT_EQ(VoicePlays(12), 0);
    // An accepted input would have set a new lock-out, so an unchanged time shows that none was
    // taken.
    EXPECT_EQ(m_screen->InputTime, lockEnd);
    EXPECT_EQ(m_screen->Selection, 8);
}

TEST_F(ConfigScreen, AButtonHeldWhenTheScreenOpensClicksNothingUntilPressedAgain)
{
    // The click on the title's "Play", held on over the beam strength's "+".
    GameState::BeamStrength = 0;
    GameState::BeamBarrels = 0;
    GameState::ShieldLevel = 0;
    SetButton(true);
    ASSERT_EQ(MyDInput.Update(), S_OK);
    Open(SCREEN_CONFIG);
    // The items are drawn once, so that the arrow can be hit at all.
    Frame();
    const RECT& plus = Config().ItemRects[0];
    // The middle of the arrow is 525,107, well inside its hit area.
    PointAt((plus.left + plus.right) / 2, (plus.top + plus.bottom) / 2);
    Clock().Step(m_screen->InputTime + 1 - GetTickCount());
    Frame();
    // Two frames pass after the lock-out with the button down over the arrow; a click taken from
    // the held button would show in either.
    Frame();
    EXPECT_EQ(GameState::BeamStrength, 0);
    SetButton(false);
    Frame();
    SetButton(true);
    Frame();
    EXPECT_EQ(GameState::BeamStrength, 1) << "a new click acts";
}

TEST_F(ConfigScreen, FrameLinesAndTheGridAsDrawn)
{
    OpenWith(0, 0, 0);
    // The scroll that brings the grid's x to -800 puts it back to 0 and 1600.
    for (int v = 0; v < 4; ++v)
        Config().Grid[v].x = v % 2 ? 800.5f : -799.5f;
    // This frame draws the old position and then scrolls; the jump becomes visible only in the
    // next one, which is the frame recorded.
    Frame();
    d3dtest::ClearLog();
    Frame();
    const d3dtest::Draw* lines = nullptr;
    const d3dtest::Draw* grid = nullptr;
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        if (draw.type == D3DPT_LINELIST)
            lines = &draw;
        if (draw.type == D3DPT_TRIANGLESTRIP && draw.state.textures[0] == TextureManager.GetTexture(2))
            grid = &draw;
    }
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(grid, nullptr);

    struct Point
    {
        float x;
        float y;
        D3DCOLOR color;
        // Needed to compare the vectors of points below. The match is exact, with no tolerance for
        // the coordinates.
        bool operator==(const Point&) const = default;
    };
    const auto points = [](const d3dtest::Draw& draw)
    {
        std::vector<Point> read;
        // Stops before a partial vertex at the end of the data.
        for (std::size_t at = 0; at + draw.stride <= draw.vertices.size(); at += draw.stride)
        {
            Point point{};
            std::memcpy(&point.x, draw.vertices.data() + at, sizeof point.x);
            std::memcpy(&point.y, draw.vertices.data() + at + 4, sizeof point.y);
            std::memcpy(&point.color, draw.vertices.data() + at + 16, sizeof point.color);
            read.push_back(point);
        }
        return read;
    };
    constexpr D3DCOLOR kGreen = 0xff00ff00;
    // Four separate lines use two vertices each, hence the eight points below.
    EXPECT_EQ(lines->primitiveCount, 4u);
    EXPECT_EQ(points(*lines), (std::vector<Point>{{15, 32, kWhite},
                                                  {785, 32, kWhite},
                                                  {15, 555, kWhite},
                                                  {785, 555, kWhite},
                                                  {65, 38, kGreen},
                                                  {350, 38, kGreen},
                                                  {65, 549, kGreen},
                                                  {350, 549, kGreen}}));

    const std::vector<Point> corners = points(*grid);
    ASSERT_EQ(corners.size(), 4u);
    // The vertical scroll was not set by the test, so the top is taken from the draw and only the
    // height of 1600 is checked.
    const float top = corners[0].y;
    EXPECT_EQ(corners, (std::vector<Point>{{0, top, 0xff303030},
                                           {1600, top, 0xff303030},
                                           {0, top + 1600, 0xff303030},
                                           {1600, top + 1600, 0xff303030}}));
}

// The tick count is 32 bits wide and returns to zero after its maximum. The lock-out must
// therefore be judged by the difference between the times, not by which number is larger.
TEST_F(ConfigScreen, LockOutHoldsAcrossTheTickCountWrap)
{
    OpenWith(0, 0, 0);
    GameState::PrimaryWeaponType = 0;
    Clock().Step(0xffffffffu - GetTickCount() - 500);
    // The clock stands 500 ticks before the maximum, so adding 1000 wraps the end of the lock-out
    // round to 499. A plain comparison would take the huge current tick as already past it.
    m_screen->InputTime = GetTickCount() + 1000;
    m_screen->Selection = 6;
    m_input->SetKey(kReturn, true);
    Frame();
    EXPECT_EQ(GameState::PrimaryWeaponType, 0);
    // The clock wraps too and lands on 499, exactly the end of the lock-out, where the held key
    // acts.
    Clock().Step(1000);
    Frame();
    EXPECT_EQ(GameState::PrimaryWeaponType, 1);
}
