// The head-up display drawn through the OpenGL device: the bars show their segments in the colours
// the display gives them. BRAKMOOR_SCREENSHOT_DIR, when set, receives the picture as hud.png.
#include "tests/graphics/ContentFolder.h"
#include "tests/graphics/GraphicsFixture.h"

#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "mission/Mission.h"
#include "shell/core/GameState.h"
#include "world/Player.h"

#include <cstdlib>

class HudPixelTest : public GraphicsPixelTest
{
protected:
    void TearDown() override
    {
        delete m_mission;
        CFastFont::UnloadDynamics();
        TextureManager.ReleaseAll();
        GameState::TimeCounter = 0;
        GraphicsPixelTest::TearDown();
    }

    CMission* m_mission = nullptr;
};

TEST_F(HudPixelTest, BarsShowTheirSegments)
{
    CreateDevice();
    UseTinyContent();
    ASSERT_EQ(CFastFont::LoadDynamics(), S_OK);
    m_mission = new CMission();
    ASSERT_EQ(TextureManager.LoadTexture(108), S_OK);
    ASSERT_EQ(TextureManager.LoadTexture(109), S_OK);
    ASSERT_EQ(D3DXCreateSprite(D3DState::Device, &m_mission->HudSprite), S_OK);
    m_mission->AllianceList.Resize(8);
    auto* player = new CPlayer(TemplatePlayer);
    player->SetShield(player->GetMaxShield() / 2.0f);
    player->Score = 1234;
    m_mission->AllianceList.Add(player);
    m_mission->Player = player;
    auto* objective = new MissionObjective;
    std::snprintf(objective->Name, sizeof objective->Name, "%s", "D.Point A");
    m_mission->Objectives[0] = objective;
    SetupProjectionMatrix();
    SetupViewMatrix(D3DXVECTOR3(0.0f, 40.0f, 160.0f), D3DXVECTOR3(0.0f, 0.0f, -48.0f),
                    D3DXVECTOR3(0.0f, 1.0f, 0.0f));

    ASSERT_EQ(Device()->BeginScene(), S_OK);
    ASSERT_EQ(ClearBackBuffer(0xff000000), S_OK);
    ASSERT_EQ(TurnOffTextureFiltering(), S_OK);
    ASSERT_EQ(m_mission->DrawHUD(), S_OK) << ::testing::PrintToString(ReportedErrors());
    ASSERT_EQ(Device()->EndScene(), S_OK);
    const d3d8::testing::Image image = Capture();
    if (const char* screenshots = std::getenv("BRAKMOOR_SCREENSHOT_DIR"))
    {
        EXPECT_TRUE(d3d8::testing::SaveScreenshot(Device(), std::string(screenshots) + "/hud.png"));
    }
    const auto pixel = [&](int x, int y)
    { return image.pixels[static_cast<std::size_t>(y) * image.width + x]; };

    // Full structure: all twenty segments either side in dark green; half shield: ten green
    // segments either side of the centre, the red base beyond them. (The outermost segments lie under
    // the charge lights.)
    for (int s : {0, 10, 15})
    {
        EXPECT_TRUE(Near(pixel(459 + 6 * s + 2, 19), Rgb(0, 128, 0), 8)) << "structure right " << s;
        EXPECT_TRUE(Near(pixel(341 - 6 * s - 3, 19), Rgb(0, 128, 0), 8)) << "structure left " << s;
    }
    for (int s : {0, 9})
    {
        EXPECT_TRUE(Near(pixel(453 + 6 * s + 2, 32), Rgb(0, 255, 0), 8)) << "shield right " << s;
        EXPECT_TRUE(Near(pixel(347 - 6 * s - 3, 32), Rgb(0, 255, 0), 8)) << "shield left " << s;
    }
    for (int s : {10, 15})
    {
        EXPECT_TRUE(Near(pixel(453 + 6 * s + 2, 32), Rgb(255, 0, 0), 8)) << "shield base right " << s;
        EXPECT_TRUE(Near(pixel(347 - 6 * s - 3, 32), Rgb(255, 0, 0), 8)) << "shield base left " << s;
    }
    // Between two segments the texture is clear and the background shows through the bars.
    EXPECT_FALSE(Near(pixel(459 + 5, 19), Rgb(0, 128, 0), 8));
}

// A set-up mission's frame through the OpenGL device: the world, the display over it, no error.
TEST_F(HudPixelTest, AMissionFrameDrawsTheWorldUnderTheDisplay)
{
    CreateDevice();
    UseTinyContent();
    ASSERT_EQ(CFastFont::LoadDynamics(), S_OK);
    m_mission = new CMission();
    ASSERT_EQ(m_mission->LoadDynamics(), S_OK) << ::testing::PrintToString(ReportedErrors());
    ASSERT_EQ(m_mission->MissionControllerSetup(), S_OK) << ::testing::PrintToString(ReportedErrors());
    for (int frame = 0; frame < 30; ++frame)
    {
        ASSERT_EQ(Device()->BeginScene(), S_OK);
        ASSERT_EQ(m_mission->RenderAndRunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
        ASSERT_EQ(Device()->EndScene(), S_OK);
        ASSERT_EQ(m_mission->RunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
    }
    ASSERT_EQ(Device()->BeginScene(), S_OK);
    ASSERT_EQ(m_mission->RenderAndRunScreen(), S_OK) << ::testing::PrintToString(ReportedErrors());
    ASSERT_EQ(Device()->EndScene(), S_OK);
    const d3d8::testing::Image image = Capture();
    if (const char* screenshots = std::getenv("BRAKMOOR_SCREENSHOT_DIR"))
    {
        EXPECT_TRUE(d3d8::testing::SaveScreenshot(Device(), std::string(screenshots) + "/mission.png"));
    }
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());
    // The player's structure bar shows its full twenty segments over the world.
    EXPECT_TRUE(Near(image.At(459 + 2, 19), Rgb(0, 128, 0), 8));
    // The craft drawn ahead of the camera differ from the fog-coloured clear.
    int differing = 0;
    for (UINT y = 200; y < 400; ++y)
        for (UINT x = 300; x < 500; ++x)
            differing += Near(image.At(x, y), 0xff100818, 6) ? 0 : 1;
    EXPECT_GT(differing, 100);
}
