// The head-up display over a hand-built field: what the sprite draws, in which order, with which
// source rectangles, positions and colours, and the texts.
#include "PlayFixture.h"

#include "graphics/Camera.h"
#include "graphics/TextureManager.h"
#include "mission/HudLayout.h"
#include "shell/core/GameState.h"

#include <algorithm>

namespace
{
// Runs DrawHUD on a field set up by the fixture and checks what its sprite and text calls
// recorded, so order and exact arguments count as much as the picture. A test sets craft,
// objectives and GameState by hand, calls DrawHUD, then reads m_sprite.Draws, m_sprite.Events or
// Prints(). Marks, overlay, arrow and objective icons come before the main panel, and PanelDraws
// splits the record there. Where one test draws repeatedly, the record is cleared between rows,
// but the field and its craft carry over, so the order of some tables matters.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The expected form of a draw: source rectangle, position, scaling (none: (0, 0)) and colour.
struct Expected
{
    RECT Source;
    float X;
    float Y;
    // A scale of -1 mirrors the draw, so it runs leftwards from X. A 1 means that a scaling was
    // passed, which the record tells apart from none although both look alike on screen.
    float ScaleX; // 0: no scaling given
    D3DCOLOR Color;
};

::testing::AssertionResult Matches(const SpriteDraw& draw, const Expected& expected)
{
    // The position and scale are compared exactly, without a tolerance, so expected values have to
    // be computed the way the display computes them, in float.
    const bool scaling = expected.ScaleX == 0.0f
                             ? !draw.Scaled
                             : draw.Scaled && draw.Scaling.x == expected.ScaleX && draw.Scaling.y == 1.0f;
    if (SameRect(draw.Source, expected.Source) && draw.Position.x == expected.X &&
        draw.Position.y == expected.Y && scaling && draw.Color == expected.Color)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "drew (" << draw.Source.left << ", " << draw.Source.top << ", " << draw.Source.right << ", "
           << draw.Source.bottom << ") at (" << draw.Position.x << ", " << draw.Position.y << ") scaled "
           << (draw.Scaled ? draw.Scaling.x : 0.0f) << " colour " << std::hex << draw.Color;
}
} // namespace

class HudTest : public MissionPlayTest
{
protected:
    void SetUp() override
    {
        MissionPlayTest::SetUp();
        Field();
        BeginScene();
        m_atlas = TextureManager.GetTexture(109);
        m_panel = TextureManager.GetTexture(108);
        // PanelDraws recognises the panel by this pointer, so a null would find the wrong draw. A
        // fatal failure in SetUp also keeps the test body from running.
        ASSERT_NE(m_atlas, nullptr);
        ASSERT_NE(m_panel, nullptr);
    }
    // The draws from the main panel on (the panel, bars and charge lights).
    std::vector<SpriteDraw> PanelDraws() const
    {
        // The first draw with the panel's texture marks the split. If none was recorded the result
        // is empty, so a test that indexes it relies on the panel having been drawn.
        const auto panel = std::find_if(m_sprite.Draws.begin(), m_sprite.Draws.end(),
                                        [this](const SpriteDraw& draw) { return draw.Texture == m_panel; });
        return std::vector<SpriteDraw>(panel, m_sprite.Draws.end());
    }

    IDirect3DTexture8* m_atlas = nullptr;
    IDirect3DTexture8* m_panel = nullptr;
};

TEST_F(HudTest, PanelBarsAndChargeLightsAtFullStructureAndHalfShield)
{
    m_player->SetShield(m_player->GetMaxShield() / 2.0f);
    ASSERT_EQ(m_field->DrawHUD(), S_OK) << ::testing::PrintToString(ReportedErrors());

    const D3DCOLOR ready = 0xC000FF00;
    // The layout is symmetric about x = 400: the panel spans 144 to 656, the structure bars start
    // 59 pixels either side, the shield bars 53 and the lights 190. A bar is a slice of the atlas
    // 6 pixels per segment wide from x = 69, so 20 segments end at 69 + 120 = 189 and 10 at 129.
    // The red base has to precede the coloured bar, which covers it.
    const Expected expected[] = {
        {{0, 0, 512, 64}, 144, 5, 0, 0x800080ff},
        {{69, 72, 189, 88}, 341, 11, -1, 0xffff0000},
        {{69, 72, 189, 88}, 459, 11, 1, 0xffff0000},
        {{69, 72, 189, 88}, 341, 11, -1, 0xff008000}, // 20 segments
        {{69, 72, 189, 88}, 459, 11, 1, 0xff008000},
        {{69, 72, 189, 88}, 347, 24, -1, 0xffff0000},
        {{69, 72, 189, 88}, 453, 24, 0, 0xffff0000},
        {{69, 72, 129, 88}, 347, 24, -1, 0xff00ff00}, // 10 segments
        {{69, 72, 129, 88}, 453, 24, 0, 0xff00ff00},
        {{0, 64, 32, 96}, 210, 14, 1, ready},
        {{0, 64, 32, 96}, 590, 14, -1, ready},
    };
    const std::vector<SpriteDraw> draws = PanelDraws();
    ASSERT_EQ(draws.size(), std::size(expected));
    for (std::size_t i = 0; i < draws.size(); ++i)
        EXPECT_TRUE(Matches(draws[i], expected[i])) << i;
    EXPECT_EQ(m_sprite.Events.front(), "Begin");
    EXPECT_EQ(m_sprite.Events.back(), "End");
    EXPECT_EQ(Traces("CMission::DrawHUD"),
              (std::vector<std::string>{"Entering CMission::DrawHUD!", "Leaving CMission::DrawHUD!"}));
}

TEST_F(HudTest, StructureSegmentsAndTheLowHealthPanel)
{
    // The panel turns red at a quarter of the 500 points: 125 alarms and 126 does not. The rows
    // depend on their order, since the alarm outlasts the repair in the last row; a healthy row
    // placed after an alarmed one would see the red panel too.
    struct Case
    {
        int hitPoints;
        int segments; // 0: no structure bar drawn
        D3DCOLOR panel;
    } cases[] = {{500, 20, 0x800080ff}, {126, 6, 0x800080ff}, {125, 6, 0x90ff2000}, {1, 1, 0x90ff2000},
                 {0, 0, 0x90ff2000},    {500, 20, 0x90ff2000}}; // the panel stays alarmed
    for (const Case& c : cases)
    {
        m_sprite.Draws.clear();
        m_player->SetHitPoints(c.hitPoints);
        ASSERT_EQ(m_field->DrawHUD(), S_OK);
        const std::vector<SpriteDraw> draws = PanelDraws();
        EXPECT_EQ(draws[0].Color, c.panel) << c.hitPoints;
        // Dark green belongs to the two structure bars; the full part of the shield uses the
        // brighter 0xff00ff00 and is not counted.
        const auto bars = std::count_if(draws.begin(), draws.end(),
                                        [](const SpriteDraw& d) { return d.Color == 0xff008000; });
        EXPECT_EQ(bars, c.segments > 0 ? 2 : 0) << c.hitPoints;
        // Index 3 is the left structure bar, after the panel and the two red bases. With no hit
        // points it is not drawn and the shield's base moves up into that place.
        if (c.segments > 0)
        {
            EXPECT_EQ(draws[3].Source.right, 69 + 6 * c.segments) << c.hitPoints;
        }
    }
}

TEST_F(HudTest, EnemyMarks)
{
    CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    // Set by hand because no frame runs here to work out whether the craft is in view.
    enemy->CentreInView = 1;
    const D3DXVECTOR2 point =
        HudScreenPoint(enemy->Position, *GetViewMatrix(), *GetProjectionMatrix(), 800, 600);
    // The marks are 64 pixels square, so taking off 32 centres them on the craft.
    const float cx = point.x - 32.0f;
    const float cy = point.y - 32.0f;

    // The highlight's value becomes the alpha of the red mark: 90 is 0x5a, giving 0x5aff0000. In
    // range adds two 11-pixel triangles, placed evenly: one starts 13 pixels in from the top left,
    // the other ends at 40 + 11 = 51, 13 short of the bottom right.
    struct Case
    {
        const char* what;
        int highlight;
        int inRange;
        bool linedUp;
        int locks; // 0, or locks held with the enemy the first
        std::vector<Expected> marks;
    } cases[] = {
        {"nothing to mark", 0, 0, false, 0, {}},
        {"aimed at beyond range", 255, 0, false, 0, {{{128, 0, 192, 64}, cx, cy, 0, 0xffff0000}}},
        {"fading highlight", 90, 0, false, 0, {{{128, 0, 192, 64}, cx, cy, 0, 0x5aff0000}}},
        {"aimed at in range",
         255,
         1,
         false,
         0,
         {{{128, 0, 192, 64}, cx, cy, 0, 0xffff0000},
          {{64, 96, 75, 107}, cx + 13, cy + 13, 1, 0xff00ff00},
          {{64, 112, 75, 123}, cx + 40, cy + 40, 1, 0xff00ff00}}},
        {"lined up", 0, 0, true, 0, {{{64, 0, 128, 64}, cx, cy, 1, 0xffff0000}}},
        {"locked, more locks to take", 0, 0, false, 1, {{{0, 0, 64, 64}, cx, cy, 0, 0xffff8000}}},
        {"locked, every lock taken", 0, 0, false, 2, {{{0, 0, 64, 64}, cx, cy, 0, 0xffff0000}}},
    };
    // Half the four barrels lock: a second lock, on a craft out of view, takes the last one.
    CEntity* unseen = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, 3000.0f));
    for (const Case& c : cases)
    {
        m_sprite.Draws.clear();
        enemy->AimHighlight = c.highlight;
        enemy->AimInRange = c.inRange;
        m_field->LinedUpTarget = c.linedUp ? enemy : nullptr;
        // Locks are not released between rows, so the rows that need none stand first and the last
        // row builds on the lock taken before it. The check keeps the same craft from being added
        // twice.
        if (c.locks > 0 && !m_player->IsTargetLocked(enemy))
            m_player->AddLockTarget(enemy);
        if (c.locks > 1)
            m_player->AddLockTarget(unseen);
        ASSERT_EQ(m_field->DrawHUD(), S_OK) << c.what;
        const std::vector<SpriteDraw> panel = PanelDraws();
        // Whatever was drawn before the panel is a mark here, as this test adds no objectives. The
        // unseen craft holds a lock but adds no mark, hence one entry in the last row.
        const std::size_t marks = m_sprite.Draws.size() - panel.size();
        ASSERT_EQ(marks, c.marks.size()) << c.what;
        for (std::size_t i = 0; i < marks; ++i)
            EXPECT_TRUE(Matches(m_sprite.Draws[i], c.marks[i])) << c.what << " " << i;
    }
}

TEST_F(HudTest, TheObjectiveCraftGetsItsOverlayOrAnEdgeArrow)
{
    CEntity* target = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    AddObjective(0, kObjectiveDestroy, target, "Jyin Carrier");
    target->AimHighlight = 255; // never the red overlay for the objective's craft
    target->CentreInView = 1;
    ASSERT_EQ(m_field->DrawHUD(), S_OK);
    // The overlay is 128 pixels wide, hence the offset of 64. The triangles sit where an enemy's
    // do, at 13 - 32 = -19 and 40 - 32 = 8 from the centre.
    const D3DXVECTOR2 point =
        HudScreenPoint(target->Position, *GetViewMatrix(), *GetProjectionMatrix(), 800, 600);
    ASSERT_GE(m_sprite.Draws.size(), 3u);
    EXPECT_TRUE(Matches(m_sprite.Draws[0], {{0, 129, 128, 256}, point.x - 64, point.y - 64, 0, 0xffffff00}));
    EXPECT_TRUE(Matches(m_sprite.Draws[1], {{64, 96, 75, 107}, point.x - 19, point.y - 19, 1, 0xff00ff00}));
    EXPECT_TRUE(Matches(m_sprite.Draws[2], {{64, 112, 75, 123}, point.x + 8, point.y + 8, 1, 0xff00ff00}));

    // The arrow is 32 pixels square and centred in height: 300 - 16 = 284. The right one is the
    // same picture mirrored from x = 795, so both keep 5 pixels from their edge.
    struct Case
    {
        D3DXVECTOR3 position;
        Expected arrow;
    } cases[] = {
        // Heading along -z, +x lies to the player's left.
        {{3000.0f, 0.0f, 100.0f}, {{112, 96, 144, 128}, 5, 284, 1, 0xffffff00}},
        {{-3000.0f, 0.0f, 100.0f}, {{112, 96, 144, 128}, 795, 284, -1, 0xffffff00}},
    };
    for (const Case& c : cases)
    {
        m_sprite.Draws.clear();
        target->SetPosition(c.position);
        target->CentreInView = 0;
        ASSERT_EQ(m_field->DrawHUD(), S_OK);
        EXPECT_TRUE(Matches(m_sprite.Draws[0], c.arrow));
    }
}

TEST_F(HudTest, ObjectiveIconsAndTheirTriangles)
{
    // One craft serves objectives 0 and 2, so both show its half structure in the first triangle
    // and its full shield in the second. Objectives 1 and 3 have no craft and turn grey.
    CEntity* kept = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    kept->SetHitPoints(kept->GetMaxHitPoints() / 2);
    AddObjective(0, kObjectiveDefend, kept, "D.Point A");
    AddObjective(1, kObjectiveDefend, nullptr, "D.Point B");
    AddObjective(2, kObjectiveDestroy, kept, "Carrier");
    AddObjective(3, kObjectiveDestroy, nullptr, "Carrier 2");
    m_field->CurrentObjective = 3;
    ASSERT_EQ(m_field->DrawHUD(), S_OK);

    // No overlay and no arrow: the current objective's craft is gone.
    const D3DCOLOR half = HudRamp(0.5f, 255);
    // Three draws per objective: the icon, then triangles 8 and 18 pixels in from its corner.
    // Being current outranks a missing craft for the icon, which is yellow in slot 3, while the
    // triangles there stay grey. The two empty slots draw nothing, which the count of 12 confirms.
    const Expected expected[] = {
        {{80, 96, 112, 128}, 225, 45, 1, 0x800080ff},   {{152, 96, 160, 104}, 233, 53, 1, half},
        {{152, 104, 160, 112}, 243, 63, 1, 0xff00ff00}, {{80, 96, 112, 128}, 275, 45, 1, 0xff808080},
        {{152, 96, 160, 104}, 283, 53, 1, 0xff808080},  {{152, 104, 160, 112}, 293, 63, 1, 0xff808080},
        {{80, 96, 112, 128}, 325, 45, 1, 0x800080ff},   {{152, 96, 160, 104}, 333, 53, 1, half},
        {{152, 104, 160, 112}, 343, 63, 1, 0xff00ff00}, {{80, 96, 112, 128}, 442, 45, 1, 0xffffff00},
        {{152, 96, 160, 104}, 450, 53, 1, 0xff808080},  {{152, 104, 160, 112}, 460, 63, 1, 0xff808080},
    };
    const std::size_t icons = m_sprite.Draws.size() - PanelDraws().size();
    ASSERT_EQ(icons, std::size(expected));
    for (std::size_t i = 0; i < icons; ++i)
        EXPECT_TRUE(Matches(m_sprite.Draws[i], expected[i])) << i;
}

TEST_F(HudTest, Texts)
{
    CEntity* target = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, 3000.0f)); // behind the camera
    AddObjective(0, kObjectiveDefend, target, "D.Point A");
    m_player->Score = 1234;
    GameState::TimeCounter = 17999; // 299 whole seconds
    ASSERT_EQ(m_field->DrawHUD(), S_OK);

    // Widths follow from 8 pixels a character for titles and status words and 16 for the rest: the
    // title is 9 * 8 = 72 wide and starts at 400 - 36, the score is 8 * 16 = 128 wide and starts
    // at 336. The order is part of the check, with the copy at the craft straight after its
    // centred text.
    const std::vector<Print> expected = {
        {"HLW: 100%", 25, 559, 0xC000FF00},
        {"B.POD: 4", 800 - (5 + 16 * 8 + 20), 559, 0xC000FF00},
        {"D.Point A", 400 - 36, 17, 0xffffff00},
        // The title and status again at the craft, whose centre is out of view: beside the right arrow.
        {"D.Point A", 800 - (72 + 42), 290, 0xffffff00},
        {"DEFEND", 400 - 24, 29, 0xffffff00},
        {"DEFEND", 800 - (48 + 42), 300, 0xffffff00},
        {"00001234", 336, 559, 0xffffffff},
        {"299", 376, 59, 0xffffffff},
    };
    EXPECT_EQ(Prints(), expected);
}

TEST_F(HudTest, TextsThatDependOnTheState)
{
    // Too large for a signed 32-bit number, so it has to be printed as unsigned; its ten digits
    // also show that the padding to eight does not cut longer scores.
    m_player->Score = 4000000000u;
    struct Case
    {
        // None of the objectives has a craft, which fails a defend objective and fulfils a destroy
        // one. The multiplier is TimeCounter / 60 in three digits: 59 still prints 000, while a
        // counter of exactly 0 prints nothing.
        const char* what;
        ObjectiveType type;
        int eyeCatch;
        int timeCounter;
        std::vector<std::string> texts; // after the HLW and pod texts and the objective's title
    } cases[] = {
        {"a lost defend objective", kObjectiveDefend, 0, 59, {"FAILED", "4000000000", "000"}},
        {"a met destroy objective, no multiplier at 0", kObjectiveDestroy, 0, 0, {"SUCCESS", "4000000000"}},
        {"attract demo: neither score nor multiplier", kObjectiveDestroy, 1, 18000, {"SUCCESS"}},
        {"multiplier at 60 frames", kObjectiveDefend, 0, 60, {"FAILED", "4000000000", "001"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AddObjective(0, c.type, nullptr, "D.Point A");
        // The prints are indexed from the start, so those of the previous row have to go first.
        Forget();
        GameState::EyeCatch = c.eyeCatch;
        GameState::TimeCounter = c.timeCounter;
        ASSERT_EQ(m_field->DrawHUD(), S_OK);
        std::vector<std::string> texts;
        const std::vector<Print> prints = Prints();
        // Entries 0 to 2 are the HLW text, the pod text and the title. Without a craft there is no
        // second title, so the status word is entry 3.
        for (std::size_t i = 3; i < prints.size(); ++i)
            texts.push_back(prints[i].text);
        EXPECT_EQ(texts, c.texts);
        ASSERT_GE(prints.size(), 4u);
        // The status word centred on the 8-pixel face.
        EXPECT_EQ(prints[3].x, 400 - 4 * static_cast<int>(prints[3].text.size()));
    }
    // GameState is global and outlasts this test; left at 1 it would hide the score that later
    // tests expect. The last row already ends on 0, and this line keeps that true if rows are
    // added.
    GameState::EyeCatch = 0;
}

TEST_F(HudTest, AnEmptyObjectiveSlotPrintsNoTitleOrStatus)
{
    // Slot 2 holds no objective, yet the draw succeeds and goes on to the score. With the counter
    // at 0 the multiplier is missing as well, which leaves three texts.
    m_field->CurrentObjective = 2;
    GameState::TimeCounter = 0;
    m_player->Score = 7;
    ASSERT_EQ(m_field->DrawHUD(), S_OK);
    std::vector<std::string> texts;
    for (const Print& print : Prints())
        texts.push_back(print.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"HLW: 100%", "B.POD: 4", "00000007"}));
}

TEST_F(HudTest, AFailedDrawEndsTheBatchAndTheDisplay)
{
    // The index counts from 0: the panel and the left base succeed and the right base fails. End
    // still follows, so the sprite's batch is closed, and the texts are not reached.
    m_sprite.FailAt = 2;
    EXPECT_EQ(m_field->DrawHUD(), E_FAIL);
    EXPECT_EQ(ReportedMessages(), (std::vector<std::string>{"Draw Base Structure Bar Failed!"}));
    EXPECT_EQ(m_sprite.Events, (std::vector<std::string>{"Begin", "Draw", "Draw", "Draw", "End"}));
    EXPECT_TRUE(Prints().empty());
}

TEST_F(HudTest, NoPlayerOrNoTexturesDrawsNothing)
{
    // A missing player is a normal state, not an error: the display returns S_OK before it begins
    // a batch.
    m_field->Player = nullptr;
    EXPECT_EQ(m_field->DrawHUD(), S_OK);
    EXPECT_EQ(Traces("CMission::DrawHUD"),
              (std::vector<std::string>{"Entering CMission::DrawHUD!", "Player Dead - Leaving DrawHUD!"}));
    EXPECT_TRUE(m_sprite.Events.empty());

    m_field->Player = m_player;
    // The missing texture is noticed after Begin, so this path has to close the batch before it
    // returns E_FAIL. The events were empty until here, so the pair belongs to this second call.
    TextureManager.UnloadTexture(109);
    EXPECT_EQ(m_field->DrawHUD(), E_FAIL);
    EXPECT_EQ(ReportedMessages(), (std::vector<std::string>{"No HUD Dynamics for Render!"}));
    EXPECT_EQ(m_sprite.Events, (std::vector<std::string>{"Begin", "End"}));
}
