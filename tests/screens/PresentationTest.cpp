// The intro: its resources, the fades and the flight along its frame counter, and how one frame
// draws the fighter, its flame and its glow, over the recording device and the tiny content.
#include "ScreenFixture.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/TextureManager.h"
#include "screens/Presentation.h"
#include "shell/ScreenFactory.h"
#include "shell/core/GameState.h"
#include "world/Exhaust.h"

#include <gmock/gmock.h>

#include <memory>

using ::testing::ElementsAre;

namespace
{
// Holds its own m_screen, which hides the pointer of the same name in ScreenTest. Open, Frame and
// Tap work on the hidden one, so the tests here pass *m_screen to RunFrame and Render instead.
class PresentationTest : public ScreenTest
{
protected:
    // Leaves the screen loaded, with the lines of that load cut off, so that Logged and Errors see
    // only what the test itself causes.
    void SetUp() override
    {
        ScreenTest::SetUp();
        m_screen.reset(static_cast<CPresentation*>(CreateScreen(SCREEN_PRESENTATION)));
        ASSERT_NE(m_screen, nullptr);
        ASSERT_EQ(m_screen->LoadScreen(), S_OK) << GameState::ErrorText;
        ClearLines();
    }
    void TearDown() override
    {
        // The screen goes before the base shuts the device down, because the base then expects
        // that no device object is left alive. Billboard is shared by all tests, and a glow queued
        // by the last RunScreen would otherwise still be in its batch for the next one.
        m_screen.reset();
        Billboard.ResetAllEntries(1);
        ScreenTest::TearDown();
    }

    // The one draw made with the texture of id bound.
    d3dtest::Draw OnlyDrawWith(int id) const
    {
        // A count other than one is reported without stopping the test, and with no draw at all an
        // empty Draw is returned, so callers never index an empty vector.
        const std::vector<d3dtest::Draw> draws = DrawsWithTexture(id);
        EXPECT_EQ(draws.size(), 1u) << "texture " << id;
        return draws.empty() ? d3dtest::Draw{} : draws[0];
    }

    std::unique_ptr<CPresentation> m_screen;
};

TEST_F(PresentationTest, StartsAtRestAndLoadsEverythingItDraws)
{
    // This second screen is made but not loaded, so it shows the values from construction, while
    // m_screen shows those after LoadScreen.
    std::unique_ptr<CScreen> fresh(CreateScreen(SCREEN_PRESENTATION));
    const auto* made = dynamic_cast<CPresentation*>(fresh.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Timer, 0);
    EXPECT_EQ(made->FlybyZ, 150.0f);
    EXPECT_EQ(made->Exhaust.Length, 1.0f);
    EXPECT_EQ(made->Sprite, nullptr);
    EXPECT_EQ(made->FlybyMesh.Mesh, nullptr);

    // 102 is the logo, 103 the caption, 703 the fighter's skin and 500 the glow.
    for (const int texture : {102, 103, 703, 500})
        EXPECT_NE(TextureManager.GetTexture(texture), nullptr) << texture;
    EXPECT_NE(m_screen->Sprite, nullptr);
    ASSERT_NE(m_screen->FlybyMesh.Mesh, nullptr);
    EXPECT_EQ(m_screen->FlybyMesh.Scale, 2.0f);
    EXPECT_THAT(m_clock->Sleeps(), ElementsAre(150));
    // The camera: high and to the side, its up square to the view.
    EXPECT_EQ(*GetCameraPosition(), D3DXVECTOR3(-150.0f, 150.0f, 0.0f));
    // The up vector has length 1 (0.36 + 0.64) and is square to a view along (0.8, -0.6, 0), as
    // 0.48 - 0.48 = 0.
    EXPECT_NEAR(GetCameraUp()->x, 0.6f, 1e-6f);
    EXPECT_NEAR(GetCameraUp()->y, 0.8f, 1e-6f);
    EXPECT_EQ(GetCameraUp()->z, 0.0f);
    EXPECT_EQ(m_screen->KeyLight.Position.x, 100.0f);
    EXPECT_EQ(m_screen->KeyLight.Range, 250.0f);
    EXPECT_EQ(m_screen->EngineLight.Range, 100.0f);
    EXPECT_EQ(m_screen->EngineLight.Attenuation1, 0.01f);

    // After a device reset the sprite stays and the rest is rebuilt, the mesh at the same scale.
    ID3DXSprite* sprite = m_screen->Sprite;
    // Loaded again without an unload in between: the sprite must be the same object, and the scale
    // must still be 2, not 4.
    ASSERT_EQ(m_screen->LoadDynamics(), S_OK);
    EXPECT_EQ(m_screen->Sprite, sprite);
    EXPECT_EQ(m_screen->FlybyMesh.Scale, 2.0f);
    // The radius shows whether the scaling is applied once to each freshly loaded mesh. If it
    // built up over reloads, the radius would grow while Scale still read 2.
    const float radius = m_screen->FlybyMesh.Radius;
    ASSERT_EQ(m_screen->UnloadDynamics(), S_OK);
    ASSERT_EQ(m_screen->LoadDynamics(), S_OK);
    EXPECT_FLOAT_EQ(m_screen->FlybyMesh.Radius, radius);

    ASSERT_EQ(m_screen->UnloadScreen(), S_OK);
    for (const int texture : {102, 103, 703, 500})
        EXPECT_EQ(TextureManager.GetTexture(texture), nullptr) << texture;
    EXPECT_EQ(m_screen->Sprite, nullptr);
    EXPECT_EQ(m_screen->FlybyMesh.Mesh, nullptr);
    // The lights are looked up on the device itself, since a light left enabled there would go on
    // to light the next screen.
    const d3d8::DeviceState& state = d3dtest::StateOf(d3dtest::LastDevice());
    EXPECT_FALSE(state.lightEnabled[0]);
    EXPECT_FALSE(state.lightEnabled[1]);
    EXPECT_TRUE(Logged("Leaving CPresentation::UnloadScreen!"));
}

TEST_F(PresentationTest, FailedLoadsAreReportedByStep)
{
    // The screen's textures are made in the order logo, caption, fighter skin, glow.
    const char* messages[] = {"Load Company Texture Failed!", "Load Presents Texture Failed!",
                              "Load Brakmoor Texture Failed!", "Load Exhaust Texture Failed!"};
    // Skip is the number of CreateTexture calls let through before one fails, so 0 fails the logo
    // and 3 the glow.
    for (int skip = 0; skip < 4; ++skip)
    {
        SCOPED_TRACE(messages[skip]);
        CPresentation screen;
        // Textures are kept by id in the shared TextureManager. Those of m_screen have to go
        // first, or the new screen would not need to create its own and the failure would not be
        // met.
        m_screen->UnloadDynamics();
        ClearLines();
        d3dtest::ClearFailures();
        d3dtest::FailCall({"CreateTexture", E_OUTOFMEMORY, std::nullopt, std::nullopt, skip, 1});
        EXPECT_EQ(screen.LoadScreen(), E_OUTOFMEMORY);
        const std::vector<std::string> errors = Errors();
        // The last two errors are the failed step and then LoadScreen passing it on; lower layers
        // may report before them. The size check also keeps the index size() - 2 from wrapping.
        ASSERT_GE(errors.size(), 2u);
        EXPECT_EQ(errors[errors.size() - 2], std::string("CPresentation::LoadDynamics: ") + messages[skip]);
        EXPECT_EQ(errors.back(), "CPresentation::LoadScreen: Load Presentation Dynamics Failed!");
    }
    d3dtest::ClearFailures();
    // A screen that was never loaded must refuse to draw, with one error and no crash.
    CPresentation screen;
    ClearLines();
    EXPECT_EQ(Render(screen), E_FAIL);
    EXPECT_THAT(Errors(), ElementsAre("CPresentation::RenderScreen: No Resources For Render!"));
}

TEST_F(PresentationTest, LogoAndCaptionFadeInAlongTheTimer)
{
    struct Case
    {
        int timer;
        unsigned logoAlpha;
        unsigned captionAlpha;
    };
    // The logo's alpha is the timer less 255 and the caption's the timer less 512, each held to
    // 0..255. At 600 that gives 345, held to 255, for the logo and 88 for the caption. The cases
    // sit on both sides of each end of the fades.
    const Case cases[] = {{0, 0, 0},     {255, 0, 0},    {256, 1, 0},     {510, 255, 0},  {512, 255, 0},
                          {513, 255, 1}, {600, 255, 88}, {767, 255, 255}, {900, 255, 255}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timer);
        // Only Render is called, not RunScreen, so the timer stays at the value set here.
        m_screen->Timer = c.timer;
        ASSERT_EQ(Render(*m_screen), S_OK) << GameState::ErrorText;
        const Quad logo = QuadOf(OnlyDrawWith(102));
        const Quad caption = QuadOf(OnlyDrawWith(103));
        EXPECT_EQ(logo.color, (c.logoAlpha << 24) | 0xffffffu);
        EXPECT_EQ(caption.color, (c.captionAlpha << 24) | 0xffffffu);
        // Centred, the logo above the middle of the screen and the caption just below it (the
        // sprite puts its quads half a pixel up and left).
        EXPECT_FLOAT_EQ(logo.left + 0.5f, 144);
        EXPECT_FLOAT_EQ(logo.top + 0.5f, 172);
        // On a screen 800 wide, 144 to 656 has its middle at 400. The caption's left edge at 272
        // leaves it 256 wide about the same middle.
        EXPECT_FLOAT_EQ(logo.right + 0.5f, 656);
        EXPECT_FLOAT_EQ(caption.left + 0.5f, 272);
        EXPECT_FLOAT_EQ(caption.top + 0.5f, 300);
        EXPECT_FLOAT_EQ(caption.bottom + 0.5f, 364);
    }
}

TEST_F(PresentationTest, FighterStartsAfterTimer768AndTheTitleFollowsAtFrame293)
{
    // Each run adds 4 to the timer, so frame 193 runs with 768 and frame 194 with 772, the first
    // to move the fighter. At 3 units a frame, the way from 150 to -150 takes 100 frames, 194 to
    // 293.
    int frames = 0;
    // The limit of 400 ends the loop if the screen never asks for the next one.
    while (GameState::NextScreenId == SCREEN_PRESENTATION && frames < 400)
    {
        RunFrame(*m_screen);
        ++frames;
    }
    EXPECT_EQ(frames, 293);
    EXPECT_EQ(GameState::NextScreenId, SCREEN_SPLASH);
    EXPECT_EQ(m_screen->FlybyZ, -150.0f);

    // (Each of these drops the shared images as it goes.)
    for (const int timer : {768, 772})
    {
        // The limit is strict: a run at 768 leaves the fighter at 150, one at 772 moves it to 147.
        // RunScreen works here without any loaded resources.
        CPresentation screen;
        screen.Timer = timer;
        ASSERT_EQ(screen.RunScreen(), S_OK);
        EXPECT_EQ(screen.FlybyZ, timer == 768 ? 150.0f : 147.0f) << timer;
        EXPECT_EQ(screen.Timer, timer + 4);
    }
}

TEST_F(PresentationTest, FrameDrawsTheLitFighterThenItsFlameThenItsGlow)
{
    // Past 768 the fighter is flying, so the run below moves it from 30 to 27.
    m_screen->Timer = 800;
    m_screen->FlybyZ = 30.0f;
    RunFrame(*m_screen); // queues the glow for the next frame's render
    ASSERT_EQ(Render(*m_screen), S_OK) << GameState::ErrorText;
    // Read after the run and equal to what was drawn, since rendering does not move the fighter.
    const float z = m_screen->FlybyZ;

    const d3dtest::Draw fighter = OnlyDrawWith(703);
    // Each recorded draw carries the device state it was made with, so later state changes in the
    // frame do not show here.
    const d3d8::DeviceState& lit = fighter.state;
    // Row 3 of a Direct3D matrix holds the translation, and column 2 of it is z.
    EXPECT_EQ(lit.transforms[D3DTS_WORLD].m[3][2], z);
    EXPECT_TRUE(lit.renderStates[D3DRS_LIGHTING]);
    EXPECT_TRUE(lit.renderStates[D3DRS_SPECULARENABLE]);
    EXPECT_TRUE(lit.renderStates[D3DRS_ZWRITEENABLE]);
    EXPECT_FALSE(lit.renderStates[D3DRS_ALPHABLENDENABLE]);
    EXPECT_FALSE(lit.renderStates[D3DRS_FOGENABLE]);
    EXPECT_TRUE(lit.lightEnabled[0]);
    EXPECT_TRUE(lit.lightEnabled[1]);
    // Both point lights in full: white key light reaching 250, grey engine light reaching 100.
    struct LightValues
    {
        D3DLIGHTTYPE type;
        float diffuse[4];
        float specular[4];
        float range;
        float linear;
        bool operator==(const LightValues&) const = default;
    };
    const auto valuesOf = [](const D3DLIGHT8& light)
    {
        return LightValues{light.Type,
                           {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Diffuse.a},
                           {light.Specular.r, light.Specular.g, light.Specular.b, light.Specular.a},
                           light.Range,
                           light.Attenuation1};
    };
    EXPECT_EQ(valuesOf(lit.lights[0]),
              (LightValues{D3DLIGHT_POINT, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, 250, 0.01f}));
    EXPECT_EQ(valuesOf(lit.lights[1]),
              (LightValues{D3DLIGHT_POINT, {0.4f, 0.4f, 0.4f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, 100, 0.01f}));
    EXPECT_EQ(lit.lights[0].Position.x, 100.0f);
    EXPECT_EQ(lit.lights[1].Position.x, 0.0f);
    // With the fighter at 27, the engine light may lie anywhere from 37 to 39, behind it on the
    // flight path.
    EXPECT_GE(lit.lights[1].Position.z, z + 10.0f);
    EXPECT_LE(lit.lights[1].Position.z, z + 12.0f);
    EXPECT_EQ(lit.material.Power, 25.0f);
    EXPECT_EQ(lit.material.Emissive.r, 0.25f);
    EXPECT_EQ(lit.material.Diffuse.g, 1.0f);

    // The flame after the fighter, in its frame, blended and unlit, 16 to 32 long.
    const std::vector<d3dtest::Draw>& draws = d3dtest::Draws();
    // The flame is picked out by its vertex format, not by a texture.
    const auto flame =
        std::find_if(draws.begin(), draws.end(), [](const d3dtest::Draw& d) { return d.fvf == ExhaustFVF; });
    ASSERT_NE(flame, draws.end());
    EXPECT_EQ(flame->state.transforms[D3DTS_WORLD].m[3][2], z);
    EXPECT_TRUE(flame->state.renderStates[D3DRS_ALPHABLENDENABLE]);
    EXPECT_FALSE(flame->state.renderStates[D3DRS_LIGHTING]);
    // The fighter's depth writes and specular end with it.
    EXPECT_FALSE(flame->state.renderStates[D3DRS_ZWRITEENABLE]);
    EXPECT_FALSE(flame->state.renderStates[D3DRS_SPECULARENABLE]);
    EXPECT_GE(m_screen->Exhaust.Length, 16.0f);
    EXPECT_LE(m_screen->Exhaust.Length, 32.0f);

    // The glow last, in world space: white at alpha 160, 10 units behind the fighter's centre and
    // 10 toward the camera.
    ASSERT_FALSE(draws.empty());
    const d3dtest::Draw& glow = draws.back();
    EXPECT_EQ(glow.state.textures[0], TextureManager.GetTexture(500));
    // The batch holds finished world positions. A fighter's matrix left in place would shift the
    // glow by z a second time.
    EXPECT_EQ(glow.state.transforms[D3DTS_WORLD].m[3][2], 0.0f);
    // Compares positions in the draw log: the first flame draw must come after the first draw with
    // the fighter's skin.
    EXPECT_GT(flame - draws.begin(),
              std::find_if(draws.begin(), draws.end(),
                           [&](const d3dtest::Draw& d)
                           { return d.state.textures[0] == TextureManager.GetTexture(703); }) -
                  draws.begin());
    EXPECT_EQ(Billboard.GetCount(), 0) << "the batch empties as it draws";

    // The glow queued by the next run.
    ASSERT_EQ(m_screen->RunScreen(), S_OK);
    // The render above emptied the batch, so the single entry comes from this run alone.
    ASSERT_EQ(Billboard.GetCount(), 1);
    const BillboardEntry& entry = Billboard.GetEntry(0);
    EXPECT_EQ(entry.TextureId, 500);
    EXPECT_EQ(entry.Color, 0xa0ffffffu);
    EXPECT_EQ(entry.Size, D3DXVECTOR3(4.0f, 4.0f, 4.0f));
    const D3DXVECTOR3 behind(0.0f, 0.0f, m_screen->FlybyZ + 10.0f);
    const D3DXVECTOR3 offset = entry.Position - behind;
    // A length of 10 and a reach of 10 along the unit vector to the camera can both hold only if
    // the offset points straight at the camera.
    EXPECT_NEAR(D3DXVec3Length(&offset), 10.0f, 1e-4f);
    D3DXVECTOR3 toEye = *GetCameraPosition() - behind;
    D3DXVec3Normalize(&toEye, &toEye);
    EXPECT_NEAR(D3DXVec3Dot(&offset, &toEye), 10.0f, 1e-4f);
}
} // namespace
