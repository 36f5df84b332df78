/*
 * Checks the text drawing of the fast fonts down to single vertices. The fixture loads the fonts
 * from the tiny content and opens a scene, the print functions then issue their draws, and the
 * tests read vertices and state back from the recorded draw calls. The last test takes the content
 * away and expects the load to fail.
 */
#include "ContentFolder.h"
#include "GraphicsFixture.h"

#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"

#include <cstring>
#include <string>

namespace
{
using namespace d3d8::testing;

// Has to match the layout of the drawn vertices byte for byte: four floats, a colour and two
// floats make 16 + 4 + 8 = 28 bytes, the stride the first test expects.
struct FontVertex
{
    float x, y, z, rhw;
    D3DCOLOR Color;
    float u, v;
};

// Copies the raw bytes into typed vertices, since the recorded byte buffer need not be aligned for
// floats.
std::vector<FontVertex> VerticesOf(const Draw& draw)
{
    std::vector<FontVertex> vertices(draw.vertices.size() / sizeof(FontVertex));
    std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(FontVertex));
    return vertices;
}

class FastFontTest : public GraphicsTest
{
protected:
    // The order matters: the content folder must be set before the fonts load, and loading
    // textures needs the device. The log is cleared last, so that the first recorded draw is the
    // one a test makes.
    void SetUp() override
    {
        GraphicsTest::SetUp();
        UseTinyContent();
        CreateDevice();
        ASSERT_EQ(CFastFont::LoadDynamics(), S_OK) << ::testing::PrintToString(ReportedErrors());
        BeginScene();
        ClearLog();
    }
    // The fonts go first, because the base class shuts the device down and then expects no live
    // objects.
    void TearDown() override
    {
        CFastFont::UnloadDynamics();
        GraphicsTest::TearDown();
    }
};

TEST_F(FastFontTest, EachCharacterIsTwoTrianglesOverItsGlyphCell)
{
    // The code of 'A' is 65, which is 4 * 16 + 1. In a grid of 16 by 16 cells that gives column 1
    // and row 4, so u starts at 1/16 = 0.0625 and v at 4/16 = 0.25.
    ASSERT_EQ(PrintSmallFastFontText("A\xff", 10, 20, 0x80ff00ff), S_OK);
    ASSERT_EQ(Draws().size(), 1u);
    const Draw& draw = Draws()[0];
    EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.primitiveCount, 4u);
    EXPECT_EQ(draw.stride, 28u);
    EXPECT_EQ(draw.fvf, 0x144u);
    EXPECT_EQ(draw.state.textures[0], TextureManager.GetTexture(100));
    EXPECT_EQ(draw.state.stageStates[0][D3DTSS_MAGFILTER], DWORD{D3DTEXF_POINT});
    EXPECT_EQ(draw.state.stageStates[0][D3DTSS_MIPFILTER], DWORD{D3DTEXF_NONE});
    const std::vector<FontVertex> v = VerticesOf(draw);
    ASSERT_EQ(v.size(), 12u);
    // "A": pixels 10 to 18 across, 20 to 28 down; cell column 1, row 4.
    const float a[6][4] = {{10, 28, 0.0625f, 0.3125f}, {10, 20, 0.0625f, 0.25f}, {18, 28, 0.125f, 0.3125f},
                           {10, 20, 0.0625f, 0.25f},   {18, 20, 0.125f, 0.25f},  {18, 28, 0.125f, 0.3125f}};
    // Byte 255 is -1: a cell left of and above the grid, which the wrap addressing brings back.
    const float wrapped[6][4] = {{18, 28, -0.0625f, 0.0625f}, {18, 20, -0.0625f, 0.0f},
                                 {26, 28, 0.0f, 0.0625f},     {18, 20, -0.0625f, 0.0f},
                                 {26, 20, 0.0f, 0.0f},        {26, 28, 0.0f, 0.0625f}};
    // Vertices 0 to 5 belong to the first character and 6 to 11 to the second, which starts 8
    // pixels further right.
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        for (const auto& [vertex, expected] : {std::pair{v[k], a[k]}, std::pair{v[6 + k], wrapped[k]}})
        {
            EXPECT_EQ(vertex.x, expected[0]);
            EXPECT_EQ(vertex.y, expected[1]);
            EXPECT_FLOAT_EQ(vertex.u, expected[2]);
            EXPECT_FLOAT_EQ(vertex.v, expected[3]);
            EXPECT_EQ(vertex.z, 0.0f);
            EXPECT_EQ(vertex.rhw, 1.0f);
            EXPECT_EQ(vertex.Color, 0x80ff00ffu);
        }
    }
}

TEST_F(FastFontTest, APrintDrawsAtMostSixtyFourCharactersAndRestoresFiltering)
{
    // Of the 70 characters 64 are drawn: 128 triangles, with the last right edge at 64 * 16 = 1024
    // pixels.
    ASSERT_EQ(PrintFastFontText(std::string(70, 'x').c_str(), 0, 0, 0xffffffff), S_OK);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].primitiveCount, 128u);
    EXPECT_EQ(VerticesOf(Draws()[0]).back().x, 64.0f * 16.0f);
    EXPECT_EQ(Draws()[0].state.textures[0], TextureManager.GetTexture(101));
    EXPECT_EQ(D3DState::TextureFiltering, 1);
    EXPECT_EQ(D3DState::AlphaBlending, 1);
    EXPECT_EQ(D3DState::ReinforcedBlending, 0);
    EXPECT_EQ(GetFastFontCharWidth(), 16);
    EXPECT_EQ(GetSmallFastFontCharWidth(), 8);
    EXPECT_EQ(GetSmallFastFontLineHeight(), 10);

    // A null text fails without a message, while a refused draw returns its code and is reported.
    EXPECT_EQ(PrintFastFontText(nullptr, 0, 0, 0xffffffff), E_FAIL);
    EXPECT_TRUE(ReportedErrors().empty());
    FailCall("DrawPrimitiveUP", D3DERR_INVALIDCALL);
    EXPECT_EQ(PrintSmallFastFontText("x", 0, 0, 0xffffffff), D3DERR_INVALIDCALL);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"PrintSmallFastFontText", "Render Small Fast Font Failed!"}}));
}

TEST_F(FastFontTest, AMissingFontTextureFailsTheLoad)
{
    // SetUp has already loaded the fonts, so they are let go first. TearDown unloads once more
    // after the failed load, which therefore has to be harmless.
    CFastFont::UnloadDynamics();
    TemporaryInstallFolder empty;
    ClearErrors();
    EXPECT_EQ(CFastFont::LoadDynamics(), E_FAIL);
    EXPECT_EQ(ReportedErrors().back(),
              (ReportedError{"CFastFont::LoadDynamics", "Load FastFont Texture From File Failed!"}));
}
} // namespace
