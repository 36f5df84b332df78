// The credits: resources and music, the page fades and the key that cuts a page short, the drifting
// grid, and the pages as drawn, over the recording device, the fake filter graph and the tiny
// content.
#include "ScreenFixture.h"

#include "audio/Audio.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "platform/dshow/testing.h"
#include "screens/Credits.h"
#include "shell/ScreenFactory.h"
#include "shell/core/GameState.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace
{
// Position (x, y, z, rhw) in 16 bytes, then the colour in 4, so a line vertex is 20 bytes. The
// buffer size and the colour offset checked below both follow from this.
constexpr DWORD kLineFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Each test starts with a credits screen already loaded. The tests set its page and fade fields
// directly to reach a given moment without running the frames before it.
class CreditsTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The cast is unchecked. A null stays null and is caught by the next line, and the first
        // test confirms the type with a dynamic_cast.
        m_screen.reset(static_cast<CCredits*>(CreateScreen(SCREEN_CREDITS)));
        ASSERT_NE(m_screen, nullptr);
        ASSERT_EQ(m_screen->LoadScreen(), S_OK) << GameState::ErrorText;
        // Drops what loading logged, so that a test sees just the lines its own steps cause.
        ClearLines();
    }
    void TearDown() override
    {
        // The screen goes first, because destroying it releases device resources and the base
        // fixture must still be up for that.
        m_screen.reset();
        ScreenTest::TearDown();
    }

    // The texts of a page drawn at full strength.
    std::vector<Text> PageTexts(int page)
    {
        m_screen->Page = page;
        // Text alpha stops at 255, so 1000 draws exactly like any other level from 255 up. Render
        // does not advance the fade, so the page stays where it was put.
        m_screen->FadeLevel = 1000;
        EXPECT_EQ(Render(*m_screen), S_OK) << GameState::ErrorText;
        return Texts();
    }
    // The underline draws, each line as its two end points (x, y).
    std::vector<std::pair<float, float>> UnderlineEnds() const
    {
        // Reads the recorded draws of the last render, so a page has to be drawn first. The ends
        // come in pairs: entries 0 and 1 are the first line, 2 and 3 the second.
        std::vector<std::pair<float, float>> ends;
        for (const d3dtest::Draw& draw : d3dtest::Draws())
        {
            if (draw.fvf != kLineFormat || draw.type != D3DPT_LINELIST)
                continue;
            // A line list shares no vertices: each primitive takes two of its own.
            for (UINT vertex = 0; vertex < 2 * draw.primitiveCount; ++vertex)
            {
                float xy[2];
                // The recorded vertices are raw bytes. x and y are the first two floats of each
                // vertex, and copying them out avoids any alignment trouble.
                std::memcpy(xy, draw.vertices.data() + vertex * draw.stride, sizeof xy);
                ends.emplace_back(xy[0], xy[1]);
            }
        }
        return ends;
    }

    std::unique_ptr<CCredits> m_screen;
};

TEST_F(CreditsTest, LoadsItsMusicGridAndBuffersAndStopsTheMusicOnUnload)
{
    // A second screen that is made but never loaded shows the starting values, which the loaded
    // one may no longer have.
    std::unique_ptr<CScreen> fresh(CreateScreen(SCREEN_CREDITS));
    const auto* made = dynamic_cast<CCredits*>(fresh.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Page, 1);
    EXPECT_EQ(made->FadeLevel, 0);
    EXPECT_EQ(made->FadingIn, 1);
    EXPECT_EQ(made->LineBuffer, nullptr);
    EXPECT_EQ(made->Sprite, nullptr);
    fresh.reset(); // which unloads the shared grid image
    // The grid image is shared under one texture number, so destroying the other screen took it
    // from this one too. It has to be loaded again before the checks on texture 2.
    ASSERT_EQ(m_screen->LoadDynamics(), S_OK);

    EXPECT_EQ(Audio.GetCurrentTrack(), kCreditsTrack);
    EXPECT_TRUE(Audio.IsPaused()) << "set up at its start, for the frame loop to start it";
    EXPECT_NE(TextureManager.GetTexture(2), nullptr);
    EXPECT_NE(m_screen->Sprite, nullptr);
    ASSERT_NE(m_screen->LineBuffer, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(m_screen->LineBuffer->GetDesc(&desc), S_OK);
    // Four vertices of 20 bytes: room for two underlines, the highest number found on a page in
    // the tests below.
    EXPECT_EQ(desc.Size, 80u);
    EXPECT_EQ(desc.Usage, unsigned(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.FVF, kLineFormat);
    EXPECT_THAT(m_clock->Sleeps(), Contains(150));
    // The grid: twice the screen's width each way, the tile 30 times along each side.
    const GridVertex expected[4] = {{0, 0, 0, 1, 0xff101010u, 0, 0},
                                    {1600, 0, 0, 1, 0xff101010u, 30, 0},
                                    {0, 1600, 0, 1, 0xff101010u, 0, 30},
                                    {1600, 1600, 0, 1, 0xff101010u, 30, 30}};
    // Compares raw bytes, so the floats must match exactly. It holds only while no frame has run,
    // since RunScreen moves these shared vertices.
    EXPECT_EQ(std::memcmp(CreditsGrid, expected, sizeof expected), 0);

    // A device reset keeps the sprite and makes the buffer again.
    ID3DXSprite* sprite = m_screen->Sprite;
    ASSERT_EQ(m_screen->LoadDynamics(), S_OK);
    EXPECT_EQ(m_screen->Sprite, sprite);

    // Empties the log, so that a "Stop" found afterwards can only come from the unload.
    dshow::testing::ClearLog();
    ASSERT_EQ(m_screen->UnloadScreen(), S_OK);
    EXPECT_THAT(dshow::testing::Log().calls, Contains("Stop"));
    EXPECT_EQ(m_screen->LineBuffer, nullptr);
    EXPECT_EQ(m_screen->Sprite, nullptr);
    EXPECT_EQ(TextureManager.GetTexture(2), nullptr);
    EXPECT_EQ(Render(*m_screen), E_FAIL);
    EXPECT_THAT(Errors(), Contains("CCredits::RenderScreen: No Resources For Render!"));

    struct Case
    {
        const char* call;
        const char* message;
    };
    const Case cases[] = {{"CreateVertexBuffer", "Create Line Vertex Buffer Failed!"},
                          {"CreateTexture", "Load Credits Grid Image Failed!"}};
    // The device's own error code must come through LoadScreen unchanged. The last two errors are
    // the failed step's and then LoadScreen's; deeper layers may have reported before them, which
    // is why the list is read from its end.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        CCredits screen;
        ClearLines();
        // Removes the failure set for the previous case, so that just one call fails at a time.
        d3dtest::ClearFailures();
        d3dtest::FailCall(c.call, E_OUTOFMEMORY);
        EXPECT_EQ(screen.LoadScreen(), E_OUTOFMEMORY);
        const std::vector<std::string> errors = Errors();
        ASSERT_GE(errors.size(), 2u);
        EXPECT_EQ(errors[errors.size() - 2], std::string("CCredits::LoadDynamics: ") + c.message);
        EXPECT_EQ(errors.back(), "CCredits::LoadScreen: Load Credits Dynamics Failed!");
    }
}

// The level moves by 4 a frame: 512 frames up to 2048, one frame at the top to turn round, 512
// down to 0 (2048 - 4 * 512 at frame 1025), and one more to turn the page. A page left alone
// therefore lasts 1026 frames.
TEST_F(CreditsTest, PageRisesTo2048FallsTo0AndTheNextFollows)
{
    std::vector<int> levels;
    for (int frame = 1; frame <= 1026; ++frame)
    {
        ASSERT_EQ(m_screen->RunScreen(), S_OK);
        if (frame == 1 || frame == 64 || frame == 512 || frame == 513 || frame == 514 || frame == 1025)
            levels.push_back(m_screen->FadeLevel);
        if (frame < 1026)
        {
            ASSERT_EQ(m_screen->Page, 1) << frame;
        }
    }
    EXPECT_THAT(levels, ElementsAre(4, 256, 2048, 2048, 2044, 0));
    EXPECT_EQ(m_screen->Page, 2);
    EXPECT_EQ(m_screen->FadeLevel, 0);
    EXPECT_EQ(m_screen->FadingIn, 1);
}

TEST_F(CreditsTest, HeldKeyCutsEachPageShortOnceItIsAtFullStrength)
{
    SetKey(57, true); // space
    ASSERT_EQ(MyDInput.Update(), S_OK);
    // The key is down from the start but does nothing yet: after 63 frames the level is 63 * 4 =
    // 252, still short of full strength.
    for (int frame = 1; frame <= 63; ++frame)
        ASSERT_EQ(m_screen->RunScreen(), S_OK);
    EXPECT_EQ(m_screen->FadeLevel, 252);
    EXPECT_EQ(m_screen->FadingIn, 1);
    ClearLines();
    ASSERT_EQ(m_screen->RunScreen(), S_OK); // reaches 256, cut back to 255
    EXPECT_EQ(m_screen->FadeLevel, 255);
    EXPECT_EQ(m_screen->FadingIn, 0);
    EXPECT_TRUE(Logged("Key Pressed - Leaving HandleInput!"));
    // 64 frames of fading out, then the next page.
    for (int frame = 1; frame <= 65; ++frame)
        ASSERT_EQ(m_screen->RunScreen(), S_OK);
    EXPECT_EQ(m_screen->Page, 2);
    EXPECT_EQ(m_screen->FadeLevel, 0);
}

TEST_F(CreditsTest, AfterTheLastPageThePresentationIsAskedForEveryFrame)
{
    // The state at the end of the last page's fade-out, so a single frame moves on to page 9,
    // which has no text.
    m_screen->Page = 8;
    m_screen->FadingIn = 0;
    m_screen->FadeLevel = 0;
    ASSERT_EQ(m_screen->RunScreen(), S_OK);
    EXPECT_EQ(m_screen->Page, 9);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_PRESENTATION);
    // Puts the request back, so that the second frame has to make it again by itself.
    GameState::NextScreenId = SCREEN_CREDITS;
    ClearLines();
    ASSERT_EQ(m_screen->RunScreen(), S_OK);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_PRESENTATION);
    EXPECT_FALSE(Logged("CCredits::HandleInput")) << "input is no longer read";

    // Only the grid is drawn.
    ASSERT_EQ(Render(*m_screen), S_OK);
    EXPECT_TRUE(Texts().empty());
    const std::vector<d3dtest::Draw> grid = DrawsWithTexture(2);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(grid[0].primitiveCount, 2u);
    EXPECT_EQ(grid[0].stride, 28u);
}

TEST_F(CreditsTest, LastPageThanksThePlayerBeforeThePresentationIsAskedFor)
{
    // Left alone from the first page: the texts of the last frame drawn at full strength before the
    // screen asks for the presentation.
    GameState::NextScreenId = SCREEN_CREDITS;
    std::vector<std::string> lastShown;
    // Eight pages of 1026 frames end the credits, and the ninth page's worth is spare. The bound
    // keeps the test from running forever if the request never comes.
    for (int frame = 0; frame < 9 * 1026 && GameState::NextScreenId != SCREEN_PRESENTATION; ++frame)
    {
        RunFrame(*m_screen);
        const std::vector<Print> prints = Prints();
        // Only frames with fully opaque text count. The empty check must come first, as prints[0]
        // needs an entry.
        if (prints.empty() || prints[0].color >> 24 != 0xff)
            continue;
        lastShown.clear();
        for (const Print& print : prints)
            lastShown.push_back(print.text);
    }
    ASSERT_EQ(GameState::NextScreenId, SCREEN_PRESENTATION);
    EXPECT_THAT(lastShown, ElementsAre("Thanks For Playing!"));
}

TEST_F(CreditsTest, GridDriftsAndSnapsBackByWholeTiles)
{
    // Each frame moves the grid up 1 pixel and left half a pixel, so y wraps every 800 frames and
    // x every 1600. A tile is 1600 / 30 pixels and 800 pixels are exactly 15 tiles, so the jump
    // cannot be seen. At -799 the far edge is still at 801, beyond the 800-pixel screen. Halves
    // are exact in a float, so plain equality works.
    for (int frame = 1; frame <= 1600; ++frame)
    {
        ASSERT_EQ(m_screen->RunScreen(), S_OK);
        if (frame == 799)
        {
            EXPECT_EQ(CreditsGrid[0].y, -799.0f);
            EXPECT_EQ(CreditsGrid[3].y, 801.0f);
        }
        if (frame == 800)
        {
            EXPECT_EQ(CreditsGrid[0].y, 0.0f);
            EXPECT_EQ(CreditsGrid[2].y, 1600.0f);
            EXPECT_EQ(CreditsGrid[0].x, -400.0f);
        }
        if (frame == 1599)
        {
            EXPECT_EQ(CreditsGrid[0].x, -799.5f);
        }
    }
    EXPECT_EQ(CreditsGrid[0].x, 0.0f);
    EXPECT_EQ(CreditsGrid[1].x, 1600.0f);
    EXPECT_EQ(CreditsGrid[2].x, 0.0f);
    EXPECT_EQ(CreditsGrid[0].y, 0.0f);
}

TEST_F(CreditsTest, PagesAreCentredOrangeTextWithPaleUnderlinedHeadings)
{
    // Page 1 at full strength: the headings' lines reach one character beyond them.
    const std::vector<Text> first = PageTexts(1);
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], (Text{"Design, Image Content,", 224, 156, 0xffffaa03u, true}));
    EXPECT_EQ(first[1], (Text{"Programming, and Story:", 216, 172, 0xffffaa03u, true}));
    EXPECT_EQ(first[2].y, 220);
    EXPECT_EQ(first[3].y, 236);
    EXPECT_EQ(first[4], (Text{"Mesh Content:", 296, 332, 0xffffaa03u, true}));
    EXPECT_EQ(first[5].y, 380);
    EXPECT_THAT(UnderlineEnds(), ElementsAre(std::pair(200.0f, 196.0f), std::pair(600.0f, 196.0f),
                                             std::pair(280.0f, 356.0f), std::pair(520.0f, 356.0f)));
    for (const d3dtest::Draw& draw : d3dtest::Draws())
    {
        // The colour follows the 16 bytes of position. With the format test in the loop condition,
        // draws of another format are passed over without reading a byte.
        for (std::size_t offset = 16; draw.fvf == kLineFormat && offset < draw.vertices.size();
             offset += draw.stride)
        {
            D3DCOLOR color = 0;
            std::memcpy(&color, draw.vertices.data() + offset, sizeof color);
            EXPECT_EQ(color, 0xfff0f080u);
        }
    }

    // Page 2: every track line 32 characters at one x, the composers below.
    const std::vector<Text> music = PageTexts(2);
    ASSERT_EQ(music.size(), 18u);
    EXPECT_EQ(music[0].y, 96);
    // Lines are centred one by one, so they share a left edge only while their lengths are equal:
    // 32 characters give (800 - 512) / 2 = 144. A track name changed without adjusting its padding
    // would shift its line.
    for (int line = 1; line <= 14; ++line)
    {
        EXPECT_EQ(music[line].text.size(), 32u) << music[line].text;
        EXPECT_EQ(music[line].x, 144);
        EXPECT_EQ(music[line].y, 144 + 16 * (line - 1));
    }
    EXPECT_EQ(music[15].y, 384);
    EXPECT_EQ(music[16].text.size(), 32u);
    // A search from the back limited to position 0 tests whether the line starts with these words.
    EXPECT_EQ(music[16].text.rfind("Mission 05", 0), 0u);
    EXPECT_EQ(music[16].y, 432);
    EXPECT_EQ(music[17].y, 464);
    EXPECT_EQ(UnderlineEnds().size(), 2u);

    // How many lines and underlines each page has, and where its first line stands.
    struct Case
    {
        int page;
        std::size_t lines;
        std::size_t underlines;
        int firstY;
    };
    const Case cases[] = {{3, 5, 2, 172}, {4, 3, 1, 236}, {5, 9, 1, 160},
                          {6, 2, 0, 284}, {7, 2, 1, 252}, {8, 1, 0, 284}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        const std::vector<Text> texts = PageTexts(c.page);
        ASSERT_EQ(texts.size(), c.lines);
        EXPECT_EQ(texts[0].y, c.firstY);
        EXPECT_EQ(UnderlineEnds().size(), 2 * c.underlines);
        // The centring rule for each line: "Thanks For Playing!" has 19 characters and starts at
        // (800 - 304) / 2 = 248.
        for (const Text& text : texts)
            EXPECT_EQ(text.x, (800 - 16 * static_cast<int>(text.text.size())) / 2) << text.text;
    }
    const std::vector<Text> thanks = PageTexts(5);
    EXPECT_EQ(thanks[1].text.size(), 34u);

    // The text's alpha follows the level, held to 0..255.
    m_screen->Page = 8;
    // The level runs well past what a colour byte holds. Packed in without the limit, -1 would
    // show as 255 and 2048 as 0, so text would flash at the end of a fade and vanish at its peak.
    for (const int level : {-1, 100, 2048})
    {
        m_screen->FadeLevel = level;
        ASSERT_EQ(Render(*m_screen), S_OK);
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_EQ(Texts()[0].color >> 24, static_cast<unsigned>(std::clamp(level, 0, 255))) << level;
    }
}
} // namespace
