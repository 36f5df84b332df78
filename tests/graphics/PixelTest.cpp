#include "ContentFolder.h"
#include "GraphicsFixture.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/FastFont.h"
#include "graphics/Mesh.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/AppState.h"
#include "tests/harness/ContentInstall.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
using namespace d3d8::testing;

class PixelTest : public GraphicsPixelTest
{
protected:
    void SetUp() override
    {
        GraphicsPixelTest::SetUp();
        UseTinyContent();
    }
    void TearDown() override
    {
        CFastFont::UnloadDynamics();
        GraphicsPixelTest::TearDown();
    }

    void Clear(D3DCOLOR color)
    {
        ASSERT_EQ(ClearBackBuffer(color), S_OK);
        ASSERT_EQ(Device()->BeginScene(), S_OK);
    }
};

// The texels of one glyph cell of a font texture, row by row.
std::vector<std::uint32_t> Cell(int textureId, int column, int row, int size)
{
    IDirect3DTexture8* texture = TextureManager.GetTexture(textureId);
    std::vector<std::uint32_t> texels;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto* line = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(locked.pBits) + (row * size + y) * locked.Pitch);
            texels.push_back(line[column * size + x]);
        }
    texture->UnlockRect(0);
    return texels;
}

// Draws a mark into glyph cell (15, 0) of a font texture, which the generated fonts leave empty:
// the cell that byte 255 wraps to.
void MarkWrappedCell(int textureId, int size)
{
    IDirect3DTexture8* texture = TextureManager.GetTexture(textureId);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    for (int y = 0; y < size; ++y)
    {
        auto* line =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < size; ++x)
            line[15 * size + x] = x == y || x + y == size - 1 ? 0xffffffffu : 0x00000000u;
    }
    texture->UnlockRect(0);
}

// What a white glyph texel becomes over black: its colour weighted by its alpha, or nothing when the
// alpha test drops it.
std::uint32_t OverBlack(std::uint32_t texel)
{
    const int alpha = static_cast<int>(texel >> 24);
    if (alpha < 2)
        return Rgb(0, 0, 0);
    auto channel = [&](int shift) { return ((static_cast<int>(texel >> shift) & 0xff) * alpha + 127) / 255; };
    return Rgb(channel(16), channel(8), channel(0));
}

// The picture at (x, y) shows the glyph cell texel for pixel; a cell with no visible texel would
// prove nothing.
void ExpectGlyphAt(const Image& image, int x, int y, const std::vector<std::uint32_t>& cell, int size)
{
    int visible = 0;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
        {
            const std::uint32_t expected = OverBlack(cell[j * size + i]);
            visible += (expected & 0xffffff) != 0;
            EXPECT_TRUE(Near(image.At(x + i, y + j), expected, 4))
                << "pixel " << i << ", " << j << " of the glyph";
        }
    EXPECT_GT(visible, 0);
}

TEST_F(PixelTest, TheGamesDeviceIsMadeOnTheRealBackend)
{
    CreateDevice();
    EXPECT_NE(D3DState::Device, nullptr);
    EXPECT_NE(D3DState::BackBuffer, nullptr);
    EXPECT_EQ(D3DState::ScreenWidth, 800);
    EXPECT_NE(D3DState::AdapterIdentifier.Description[0], '\0');
    EXPECT_EQ(D3DState::PresentParameters.Windowed, FALSE);
    const Image image = Capture();
    ASSERT_EQ(image.width, 800u);
    EXPECT_TRUE(Near(image.At(400, 300), Rgb(0, 0, 0)));
}

TEST_F(PixelTest, AHalfAlphaBlackQuadHalvesTheBrightness)
{
    CreateDevice();
    Clear(Rgb(200, 100, 60));
    ASSERT_EQ(AdjustScreenColor(0x00ffffff), S_OK); // alpha 0: nothing visible
    EXPECT_TRUE(Near(Capture().At(10, 10), Rgb(200, 100, 60)));
    ASSERT_EQ(AdjustScreenColor(0x80000000), S_OK);
    const Image image = Capture();
    for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}})
        EXPECT_TRUE(Near(image.At(x, y), Rgb(100, 50, 30), 2)) << x << ", " << y;
}

TEST_F(PixelTest, BothFontsDrawTheirGlyphCellsAtExactPixels)
{
    CreateDevice();
    ASSERT_EQ(CFastFont::LoadDynamics(), S_OK) << ::testing::PrintToString(ReportedErrors());
    MarkWrappedCell(101, 16);
    Clear(Rgb(0, 0, 0));
    ASSERT_EQ(PrintFastFontText("A", 100, 40, 0xffffffff), S_OK);
    ASSERT_EQ(PrintFastFontText("\xff", 200, 40, 0xffffffff), S_OK);
    ASSERT_EQ(PrintSmallFastFontText("A", 10, 20, 0xffffffff), S_OK);
    // Small text of 70 characters: the 64th is drawn, nothing after it.
    ASSERT_EQ(PrintSmallFastFontText(std::string(70, 'A').c_str(), 0, 300, 0xffffffff), S_OK);
    const Image image = Capture();

    // "A" is column 1, row 4 of both grids; byte 255 wraps to column 15 of row 0.
    ExpectGlyphAt(image, 100, 40, Cell(101, 1, 4, 16), 16);
    ExpectGlyphAt(image, 200, 40, Cell(101, 15, 0, 16), 16);
    const std::vector<std::uint32_t> smallA = Cell(100, 1, 4, 8);
    ExpectGlyphAt(image, 10, 20, smallA, 8);
    ExpectGlyphAt(image, 63 * 8, 300, smallA, 8);
    for (int y = 300; y < 310; ++y)
        for (int x = 64 * 8; x < 70 * 8; ++x)
            ASSERT_TRUE(Near(image.At(x, y), Rgb(0, 0, 0))) << x << ", " << y;
    // Afterwards: filtering back on, the font format and normal blending left.
    EXPECT_EQ(D3DState::TextureFiltering, 1);
    EXPECT_EQ(D3DState::VertexShader, DWORD{D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1});
    EXPECT_EQ(D3DState::AlphaBlending, 1);
    EXPECT_EQ(D3DState::ReinforcedBlending, 0);
    EXPECT_EQ(PrintFastFontText(nullptr, 0, 0, 0xffffffff), E_FAIL);
    EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(PixelTest, BillboardsAddTheirLightFacingTheCamera)
{
    CreateDevice();
    ASSERT_EQ(Billboard.LoadDynamics(), S_OK);
    Clear(Rgb(0, 0, 0));
    // A camera 100 units in front of the origin: a half-size of 10 spans 72.4 pixels (300 / tan(pi/8)
    // / 10) around the centre of the screen.
    SetupViewMatrix(D3DXVECTOR3(0, 0, -100), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    Device()->SetTransform(D3DTS_WORLD, &identity);
    const D3DXQUATERNION none(0, 0, 0, 1);
    Billboard.AddBillboard(NoTexture, D3DXVECTOR3(0, 0, 0), 0x80ff0000, D3DXVECTOR3(10, 10, 0), none);
    Billboard.AddBillboard(NoTexture, D3DXVECTOR3(10, 0, 0), 0x8000ff00, D3DXVECTOR3(10, 10, 0), none);
    // Rolled a quarter turn about the view axis: a tall thin quad instead of a wide one.
    D3DXQUATERNION roll;
    D3DXQuaternionRotationYawPitchRoll(&roll, 0, 0, 1.5707964f);
    Billboard.AddBillboard(NoTexture, D3DXVECTOR3(-30, 0, 0), 0xff0000ff, D3DXVECTOR3(10, 2, 0), roll);
    ASSERT_EQ(Billboard.Render(), S_OK);
    const Image image = Capture();

    // Red alone left of the overlap, red and green added in it, green alone right of it.
    EXPECT_TRUE(Near(image.At(380, 300), Rgb(128, 0, 0)));
    EXPECT_TRUE(Near(image.At(420, 300), Rgb(128, 128, 0)));
    EXPECT_TRUE(Near(image.At(480, 300), Rgb(0, 128, 0)));
    EXPECT_TRUE(Near(image.At(400, 400), Rgb(0, 0, 0)));
    // The rolled quad: 2 units wide (14 pixels) and 20 tall around x = -30 (217 pixels from the left).
    const int blueX = 400 - 217;
    EXPECT_TRUE(Near(image.At(blueX, 300 - 60), Rgb(0, 0, 255)));
    EXPECT_TRUE(Near(image.At(blueX + 20, 300), Rgb(0, 0, 0)));
    EXPECT_TRUE(ReportedErrors().empty());
}
} // namespace

namespace
{
// Counts the pixels of a rectangle that differ from a colour by more than a few levels.
int PixelsUnlike(const Image& image, int left, int top, int right, int bottom, std::uint32_t color)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += !Near(image.At(x, y), color, 6);
    return count;
}

// A scene drawn with nothing but this layer: a lit progressive mesh at full and at its lowest
// detail, explosion frames as billboards, a fade over it all and text in both fonts on top. With
// BRAKMOOR_SCREENSHOT_DIR set, the scene is drawn from the full content and saved there as
// graphics-scene.png.
TEST_F(PixelTest, ASceneOfMeshesBillboardsFadeAndText)
{
    const char* screenshots = std::getenv("BRAKMOOR_SCREENSHOT_DIR");
    std::optional<harness::CContentInstall> full;
    if (screenshots)
    {
        full.emplace(BRAKMOOR_FULL_CONTENT_DIR);
        AppState::InstallFolder = full->Folder();
    }
    CreateDevice();
    ASSERT_EQ(CFastFont::LoadDynamics(), S_OK);
    ASSERT_EQ(Billboard.LoadDynamics(), S_OK);
    ASSERT_EQ(TextureManager.LoadTexture(400), S_OK);
    ASSERT_EQ(TextureManager.LoadTexture(703), S_OK);
    CProgressiveMesh craft;
    ASSERT_EQ(craft.LoadMesh(401), S_OK);
    ASSERT_EQ(craft.ScaleMesh(10.0f / craft.Radius), S_OK); // a radius of 10

    const D3DCOLOR background = Rgb(16, 24, 48);
    Clear(background);
    SetupViewMatrix(D3DXVECTOR3(0, 15, -45), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 0.95f, 0.85f, 1.0f};
    light.Direction = {-0.5f, -0.6f, 0.6f};
    Device()->SetLight(0, &light);
    Device()->LightEnable(0, TRUE);
    Device()->SetRenderState(D3DRS_AMBIENT, 0xff303040);
    D3DMATERIAL8 material = {};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    ASSERT_EQ(TurnOnLighting(), S_OK);
    ASSERT_EQ(TurnOnZBufferWrites(), S_OK);
    ASSERT_EQ(SetNoAlphaBlending(), S_OK);
    const float detail[2] = {1.0f, 0.3f};
    for (int i = 0; i < 2; ++i)
    {
        D3DXMATRIX place, turn, world;
        D3DXMatrixRotationY(&turn, 2.5f);
        D3DXMatrixTranslation(&place, i == 0 ? -13.0f : 13.0f, 0.0f, 0.0f);
        D3DXMatrixMultiply(&world, &turn, &place);
        Device()->SetTransform(D3DTS_WORLD, &world);
        ASSERT_EQ(craft.Render(material, 703, detail[i]), S_OK);
    }
    ASSERT_EQ(TurnOffLighting(), S_OK);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    Device()->SetTransform(D3DTS_WORLD, &identity);
    for (std::int16_t frame = 0; frame < 4; ++frame)
        Billboard.AddBillboardFrame(400, static_cast<std::int16_t>(frame * 5),
                                    D3DXVECTOR3(-18.0f + 12.0f * frame, 9.0f, 5.0f), 0xffffffff,
                                    D3DXVECTOR3(5, 5, 0), D3DXQUATERNION(0, 0, 0, 1));
    ASSERT_EQ(Billboard.Render(), S_OK);
    ASSERT_EQ(AdjustScreenColor(0x50000000), S_OK);
    ASSERT_EQ(PrintFastFontText("BRAKMOOR DAZU", 400 - 13 * 8, 40, 0xffffc040), S_OK);
    ASSERT_EQ(PrintSmallFastFontText("FULL DETAIL", 150, 500, 0xff80ff80), S_OK);
    ASSERT_EQ(PrintSmallFastFontText("30% DETAIL", 560, 500, 0xff80ff80), S_OK);
    ASSERT_EQ(Device()->EndScene(), S_OK);
    const Image image = Capture();
    if (screenshots)
    {
        EXPECT_TRUE(SaveScreenshot(Device(), std::string(screenshots) + "/graphics-scene.png"));
    }
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());

    // Both craft, the explosions and the title stand out from the faded background.
    const std::uint32_t faded = Rgb(16 * 175 / 255, 24 * 175 / 255, 48 * 175 / 255);
    EXPECT_TRUE(Near(image.At(5, 590), faded));
    EXPECT_GT(PixelsUnlike(image, 100, 250, 350, 450, faded), 2000);
    EXPECT_GT(PixelsUnlike(image, 450, 250, 700, 450, faded), 2000);
    EXPECT_GT(PixelsUnlike(image, 150, 100, 650, 220, faded), 2000);
    EXPECT_GT(PixelsUnlike(image, 296, 40, 504, 56, faded), 200);
}
} // namespace

namespace
{
// Every model of the full content, each drawn lit with its own skin in a cell of its own (a grid of
// 4 by 4 cells of 200 by 150 pixels): the static meshes through CMesh, the rest through
// CProgressiveMesh at full detail. With BRAKMOOR_SCREENSHOT_DIR set, the picture is saved there as
// graphics-meshes.png.
TEST_F(PixelTest, EveryModelDrawsLitWithItsSkin)
{
    struct Model
    {
        int mesh;
        int skin;
        bool progressive;
    };
    const Model models[] = {
        {100, 3, false},  {101, 703, false}, {200, 200, true}, {201, 200, true},
        {202, 200, true}, {300, 600, true},  {301, 600, true}, {302, 600, true},
        {400, 700, true}, {401, 703, true},  {402, 702, true}, {403, 701, true},
    };
    const char* screenshots = std::getenv("BRAKMOOR_SCREENSHOT_DIR");
    const harness::CContentInstall full(BRAKMOOR_FULL_CONTENT_DIR);
    AppState::InstallFolder = full.Folder();
    CreateDevice();
    for (const Model& model : models)
        ASSERT_EQ(TextureManager.LoadTexture(model.skin), S_OK) << model.skin;
    const D3DCOLOR background = Rgb(16, 24, 48);
    Clear(background);
    SetupViewMatrix(D3DXVECTOR3(0, 12, -30), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 0.95f, 0.85f, 1.0f};
    light.Direction = {-0.5f, -0.6f, 0.6f};
    Device()->SetLight(0, &light);
    Device()->LightEnable(0, TRUE);
    Device()->SetRenderState(D3DRS_AMBIENT, 0xff303040);
    // The sky is seen from inside in the game; here it is seen from outside.
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DMATERIAL8 material = {};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    ASSERT_EQ(TurnOnLighting(), S_OK);
    ASSERT_EQ(TurnOnZBufferWrites(), S_OK);
    ASSERT_EQ(SetNoAlphaBlending(), S_OK);
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, 2.5f);
    Device()->SetTransform(D3DTS_WORLD, &turn);
    constexpr int kCellWidth = 200;
    constexpr int kCellHeight = 150;
    for (std::size_t i = 0; i < std::size(models); ++i)
    {
        const Model& model = models[i];
        SCOPED_TRACE(model.mesh);
        const D3DVIEWPORT8 cell = {static_cast<DWORD>(i % 4 * kCellWidth),
                                   static_cast<DWORD>(i / 4 * kCellHeight),
                                   kCellWidth,
                                   kCellHeight,
                                   0.0f,
                                   1.0f};
        ASSERT_EQ(Device()->SetViewport(&cell), S_OK);
        if (model.progressive)
        {
            CProgressiveMesh mesh;
            ASSERT_EQ(mesh.LoadMesh(model.mesh), S_OK);
            ASSERT_EQ(mesh.ScaleMesh(10.0f / mesh.Radius), S_OK); // a radius of 10
            ASSERT_EQ(mesh.Render(material, model.skin, 1.0f), S_OK);
        }
        else
        {
            CMesh mesh;
            ASSERT_EQ(mesh.LoadMesh(model.mesh), S_OK);
            ASSERT_EQ(mesh.ScaleMesh(10.0f / mesh.Radius), S_OK);
            ASSERT_EQ(mesh.Render(material, model.skin), S_OK);
        }
    }
    ASSERT_EQ(Device()->EndScene(), S_OK);
    const Image image = Capture();
    if (screenshots)
    {
        EXPECT_TRUE(SaveScreenshot(Device(), std::string(screenshots) + "/graphics-meshes.png"));
    }
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());

    // Each model covers a good part of its cell, and nothing is drawn outside the cells used.
    for (std::size_t i = 0; i < std::size(models); ++i)
    {
        const int left = static_cast<int>(i % 4) * kCellWidth;
        const int top = static_cast<int>(i / 4) * kCellHeight;
        EXPECT_GT(PixelsUnlike(image, left, top, left + kCellWidth, top + kCellHeight, background), 1000)
            << "model " << models[i].mesh;
    }
    EXPECT_EQ(PixelsUnlike(image, 0, 3 * kCellHeight, 800, 600, background), 0);
}
} // namespace
