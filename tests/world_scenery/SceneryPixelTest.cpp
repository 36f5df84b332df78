/*
 * Draws the scenery for real and judges it by the pixels read back from an 800 x 600 picture. One
 * test looks at a single shock wave ring; the other builds up a whole scene and compares it with a
 * capture of the backdrop alone. Each test loads its resources, calls Clear to begin a scene and
 * sets the camera and blending before it renders. Smoke and fog are only queued by their own
 * Render calls and appear once Billboard.Render runs.
 */
#include "SceneryFixture.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "platform/win32/crt.h"
#include "shell/core/AppState.h"
#include "world/Dust.h"
#include "world/Explosion.h"
#include "world/Fog.h"
#include "world/Junk.h"
#include "world/ShockWave.h"
#include "world/SkyGlobe.h"
#include "world/Stars.h"
#include "world/Trail.h"

#include <cstdlib>
#include <memory>
#include <optional>

namespace
{
using namespace d3d8::testing;

class SceneryPixelTest : public GraphicsPixelTest
{
protected:
    void SetUp() override
    {
        // This fixture does not derive from WorldTest, so it sets the install folder and the seed
        // itself.
        GraphicsPixelTest::SetUp();
        AppState::InstallFolder = m_content.Folder();
        GameSrand(99);
    }
    void TearDown() override
    {
        // Frees the shared buffers and textures before the base fixture's teardown.
        ReleaseSceneryResources();
        GraphicsPixelTest::TearDown();
    }

    // Leaves the scene open, so the caller has to end it. A failed ASSERT in here ends only this
    // function, not the calling test.
    void Clear(D3DCOLOR color)
    {
        ASSERT_EQ(ClearBackBuffer(color), S_OK);
        ASSERT_EQ(Device()->BeginScene(), S_OK);
        ASSERT_EQ(TurnOffLighting(), S_OK);
        ASSERT_EQ(TurnOffZBufferWrites(), S_OK);
    }

    harness::CContentInstall m_content{BRAKMOOR_TINY_CONTENT_DIR};
};

// Counts the pixels of a rectangle that differ from another image's by more than a few levels.
int PixelsUnlike(const Image& image, int left, int top, int right, int bottom, const Image& other)
{
    // The right and bottom edges are not included: 0, 500, 200, 600 covers 200 x 100 pixels.
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += !Near(image.At(x, y), other.At(x, y), 6);
    return count;
}

int Brightness(std::uint32_t pixel)
{
    // The mean of red, green and blue, with alpha ignored: 0xffff4020 gives (255 + 64 + 32) / 3 =
    // 117.
    return static_cast<int>(((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff)) / 3;
}

// The pixel a world point is drawn at through the current camera.
std::pair<int, int> ScreenOf(const D3DXVECTOR3& point)
{
    // After the perspective divide x and y run from -1 to 1, with y pointing up. The result is
    // scaled to 800 x 600 and y is flipped, so (0, 0) maps to pixel (400, 300) and (0.5, 0.5) to
    // (600, 150).
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, GetViewMatrix(), GetProjectionMatrix());
    D3DXVECTOR3 projected;
    D3DXVec3TransformCoord(&projected, &point, &viewProjection);
    return {static_cast<int>((projected.x + 1.0f) * 400.0f), static_cast<int>((1.0f - projected.y) * 300.0f)};
}

// The camera looks along -y, so z serves as the up vector; y would be parallel to the view and
// give no usable matrix. The rim samples lie 246 pixels from the centre, at 85 % of the radius.
// The sample at 80 pixels is at about 28 %, inside the hole.
TEST_F(SceneryPixelTest, AShockWaveRingLeavesItsCentreClear)
{
    CreateDevice();
    ASSERT_EQ(LoadShockWaveDynamics(), S_OK);
    Clear(Rgb(0, 0, 0));
    // Straight down onto the plane: a radius of 40 at a distance of 100 spans 290 pixels.
    SetupViewMatrix(D3DXVECTOR3(0, 100, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
    ASSERT_EQ(SetReinforcedAlphaBlending(), S_OK);
    ASSERT_EQ(TurnOffBackFaceCulling(), S_OK);
    CShockWave wave(0.0f, 0.0f, 0.0f, 40.0f);
    ASSERT_EQ(wave.Render(), S_OK);
    ASSERT_EQ(Device()->EndScene(), S_OK);
    const Image image = Capture();
    // Bright just inside the outer rim (in all four directions), dark in the hole and outside.
    const int rim = static_cast<int>(0.85f * 290.0f);
    for (const auto& [x, y] :
         {std::pair{400 + rim, 300}, {400 - rim, 300}, {400, 300 + rim}, {400, 300 - rim}})
        EXPECT_FALSE(Near(image.At(x, y), Rgb(0, 0, 0), 20)) << x << "," << y;
    EXPECT_TRUE(Near(image.At(400, 300), Rgb(0, 0, 0)));
    EXPECT_TRUE(Near(image.At(400 + 80, 300), Rgb(0, 0, 0)));
    EXPECT_TRUE(Near(image.At(10, 10), Rgb(0, 0, 0)));
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());
}

// The backdrop and the effects together, drawn in the mission's order. With BRAKMOOR_SCREENSHOT_DIR
// set, the scene is drawn from the full content and saved there as scenery.png.
TEST_F(SceneryPixelTest, ASceneOfSkyStarsTrailsAndEffects)
{
    const char* screenshots = std::getenv("BRAKMOOR_SCREENSHOT_DIR");
    // Declared outside the if so that the full content lives until the test ends, as the install
    // folder points to it.
    std::optional<harness::CContentInstall> full;
    if (screenshots)
    {
        full.emplace(BRAKMOOR_FULL_CONTENT_DIR);
        AppState::InstallFolder = full->Folder();
    }
    CreateDevice();
    CSkyGlobe sky;
    ASSERT_EQ(sky.LoadDynamics(), S_OK);
    // Brings the sky to a radius of 1000 whatever size the mesh was loaded with: a radius of 250
    // would be scaled by 4.
    ASSERT_EQ(sky.ScaleMesh(1000.0f / sky.Radius), S_OK);
    ASSERT_EQ(LoadStarDynamics(), S_OK);
    ASSERT_EQ(LoadDustDynamics(), S_OK);
    ASSERT_EQ(LoadShockWaveDynamics(), S_OK);
    ASSERT_EQ(LoadExplosionDynamics(), S_OK);
    ASSERT_EQ(LoadJunkDynamics(), S_OK);
    ASSERT_EQ(Billboard.LoadDynamics(), S_OK);
    CTrailList trails(100);
    ASSERT_EQ(trails.LoadDynamics(), S_OK);
    CFog fog(6);
    ASSERT_EQ(fog.LoadDynamics(), S_OK);

    Clear(Rgb(0, 0, 0));
    const D3DXVECTOR3 eye(0, 60, -160);
    SetupViewMatrix(eye, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    Device()->SetTransform(D3DTS_WORLD, &identity);
    // The sky is drawn first and without blending, so the stars and dust can be blended over it.
    ASSERT_EQ(SetNoAlphaBlending(), S_OK);
    ASSERT_EQ(sky.Render(), S_OK);
    ASSERT_EQ(SetNormalAlphaBlending(), S_OK);
    CStars stars;
    ASSERT_EQ(stars.Render(D3DXVECTOR3(0.5f, 0.0f, 0.0f)), S_OK);
    CDust dust;
    dust.RecycleParticles(eye);
    ASSERT_EQ(dust.Render(D3DXVECTOR3(4.0f, 0.0f, 0.0f)), S_OK);
    // Taken before the first effect is drawn. The checks at the end measure the finished picture
    // against this one.
    const Image backdrop = Capture();

    ASSERT_EQ(SetReinforcedAlphaBlending(), S_OK);
    ASSERT_EQ(TurnOffBackFaceCulling(), S_OK);
    CShockWave wave(-40.0f, 0.0f, 10.0f, 10.0f);
    for (int k = 0; k < 3; ++k)
        wave.Update();
    ASSERT_EQ(wave.Render(), S_OK);

    // Three shots flying to the right, each leaving four segments of 15 units.
    Device()->SetTransform(D3DTS_WORLD, &identity);
    for (int shot = 0; shot < 3; ++shot)
    {
        const float y = 10.0f + 12.0f * shot;
        for (int s = 0; s < 4; ++s)
        {
            // Each segment's tail is the next one's head: x runs from 60 to 45, 30, 15 and 0. The
            // alphas passed along the way are 255, 180, 105 and 30, so the trail dims towards its
            // old end.
            const D3DXVECTOR3 head(60.0f - 15.0f * s, y, 0.0f);
            const D3DXVECTOR3 tail = head - D3DXVECTOR3(15.0f, 0.0f, 0.0f);
            const D3DXVECTOR3 a1(0.0f, 0.0f, 2.0f);
            const D3DXVECTOR3 a2(0.0f, 2.0f, 0.0f);
            auto* segment = new CTrail(255 - 75 * s, 75, head);
            segment->SetGeometry(head, head + a2, head - a2, head + a1, head - a1, tail, tail + a2, tail - a2,
                                 tail + a1, tail - a1);
            segment->Color1 = shot == 0 ? 0xffff4020 : shot == 1 ? 0xff20ff40 : 0xff4080ff;
            segment->Color2 = 0xffffffff;
            // Segment 0 is the newest, at the shot's head; segment 3 is the oldest, where the
            // trail began.
            segment->New = s == 0;
            segment->First = s == 3;
            ASSERT_TRUE(trails.AddTrail(segment));
        }
    }
    ASSERT_EQ(trails.Render(), S_OK);

    Device()->SetTransform(D3DTS_WORLD, &identity);
    CExplosion explosion(30.0f, 10.0f, -20.0f, 30.0f);
    for (int k = 0; k < 6; ++k)
        explosion.Update();
    ASSERT_EQ(explosion.Render(), S_OK);
    CJunkList junk;
    for (int k = 0; k < 40; ++k)
        junk.AddJunk(JunkPoint, 30.0f, 10.0f, -20.0f, 0, 0, 0, 1.0f, 0, 4, 12, 3, 1);
    for (int k = 0; k < 4; ++k)
        junk.AddJunk(JunkSmoke, 30.0f, 10.0f, -20.0f, 0, 0, 0, 12.0f, 0, 0, 0, 0, 0);
    // Five updates take the points' alpha to 255 - 5 x 3 = 240 and the smoke's size from 12 to
    // about 12.6.
    for (int k = 0; k < 5; ++k)
        junk.Update();
    ASSERT_EQ(junk.Render(), S_OK);
    // Needed before Render, because new puffs have alpha 0 and would add nothing to the picture.
    fog.RecycleStructures();
    ASSERT_EQ(fog.Render(), S_OK);
    // Draws the smoke and fog queued above, so it has to come after both and before the scene
    // ends.
    ASSERT_EQ(Billboard.Render(), S_OK);
    ASSERT_EQ(Device()->EndScene(), S_OK);
    const Image image = Capture();
    if (screenshots)
    {
        EXPECT_TRUE(SaveScreenshot(Device(), std::string(screenshots) + "/scenery.png"));
    }
    EXPECT_TRUE(ReportedErrors().empty()) << ::testing::PrintToString(ReportedErrors());

    // The effects brighten the backdrop where they stand and leave it alone elsewhere.
    const auto brighter = [&](const D3DXVECTOR3& point)
    {
        // The difference is signed, so a point that became darker fails the checks below.
        const auto [x, y] = ScreenOf(point);
        return Brightness(image.At(x, y)) - Brightness(backdrop.At(x, y));
    };
    EXPECT_GT(brighter(D3DXVECTOR3(30.0f, 10.0f, -20.0f)), 120); // the explosion and its smoke
    // These are the heights of the three shots, and x = 52 lies within the newest segment, which
    // spans 45 to 60.
    for (float y : {10.0f, 22.0f, 34.0f})
        EXPECT_GT(brighter(D3DXVECTOR3(52.0f, y, 0.0f)), 60) << y; // each shot's newest segment
    EXPECT_GT(brighter(D3DXVECTOR3(-40.0f + wave.Radius * 0.9f, 0.0f, 10.0f)), 40); // the ring's rim
    EXPECT_EQ(PixelsUnlike(image, 0, 500, 200, 600, backdrop), 0);
}
} // namespace
