/*
 * Follows explosions, impacts and shock waves from their construction through their updates to the
 * point where they have faded. Explosions and impacts queue an entry in the global billboard list,
 * which the tests empty before a render and then read; a shock wave draws its ring on the device
 * itself. Their textures are loaded and unloaded by free functions for a whole class. An explosion
 * also plays its sound as it is constructed, which is tested with the sound fixture, as it needs
 * the effect player.
 */
#include "SceneryFixture.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/TextureManager.h"
#include "platform/dmusic/testing.h"
#include "world/Explosion.h"
#include "world/Impact.h"
#include "world/SceneryVertex.h"
#include "world/ShockWave.h"

#include <cmath>

namespace
{
using namespace d3d8::testing;

const D3DXQUATERNION Identity(0.0f, 0.0f, 0.0f, 1.0f);

class EffectsTest : public SceneryTest
{
};

TEST_F(EffectsTest, AnExplosionPlaysItsAtlasThenFades)
{
    Prepare();
    CExplosion explosion(1.0f, 2.0f, 3.0f, 40.0f);
    // After the last frame the alpha falls by 32 per update: 255 - 32 = 223 at update 16, down to
    // 31 at update 22. The next step would give -1 and is held at 0.
    const int fading[] = {223, 191, 159, 127, 95, 63, 31, 0};
    for (int update = 0; update <= 23; ++update)
    {
        SCOPED_TRACE(update);
        const int alpha = update <= 15 ? 255 : fading[update - 16];
        EXPECT_EQ(explosion.Alpha, alpha);
        // Emptied before each render, so that entry 0 is the one just queued.
        Billboard.ResetAllEntries(1);
        ASSERT_EQ(explosion.Render(), S_OK);
        ASSERT_EQ(Billboard.GetCount(), 1);
        const BillboardEntry& entry = Billboard.GetEntry(0);
        // The atlas has 16 frames, one per update. The last, 15, stays while the explosion fades.
        EXPECT_EQ(entry.Frame, std::min(update, 15));
        EXPECT_EQ(entry.TextureId, 400);
        // The colour is white throughout and the fading is in the alpha byte alone.
        EXPECT_EQ(entry.Color, (static_cast<D3DCOLOR>(alpha) << 24) | 0xffffffu);
        EXPECT_EQ(entry.Position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(entry.Size, D3DXVECTOR3(40.0f, 40.0f, 40.0f));
        EXPECT_EQ(entry.Orientation.w, 1.0f);
        explosion.Update();
    }
    EXPECT_EQ(explosion.Alpha, 0); // not below
}

using ExplosionSoundTest = WorldSoundTest;

TEST_F(ExplosionSoundTest, AnExplosionSoundsItsBangFromWhereItIs)
{
    // The camera at (0, 0, 100) looking along +z; the bang is heard from the explosion's side.
    SetupViewMatrix(D3DXVECTOR3(0.0f, 0.0f, 100.0f), D3DXVECTOR3(0.0f, 0.0f, 200.0f),
                    D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    struct Case
    {
        D3DXVECTOR3 Position;
        const char* Heard;
    };
    // Seen from the camera the first three lie about 800 away: to the right, to the left and
    // behind. The last is 3100 ahead, beyond hearing. Each position uses one main direction, so
    // one trace fits it.
    const Case cases[] = {
        {{800.0f, 0.0f, 100.0f}, "On Right - Leaving PlayAudioSFX!"},
        {{-800.0f, 50.0f, 100.0f}, "On Left - Leaving PlayAudioSFX!"},
        {{0.0f, 0.0f, -700.0f}, "Behind - Leaving PlayAudioSFX!"},
        {{0.0f, 0.0f, 3200.0f}, "Too Far - Leaving PlayAudioSFX!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Heard);
        // Sounds and traces gather over the passes, so both are cleared to leave those of one
        // explosion.
        dmusic::testing::Reset();
        ForgetTraces();
        // The constructor plays the bang; no update or render is needed.
        CExplosion explosion(c.Position.x, c.Position.y, c.Position.z, 40.0f);
        const std::vector<std::string> traces = Traces("CAudioSFX::PlayAudioSFX");
        ASSERT_FALSE(traces.empty());
        EXPECT_EQ(traces.back(), c.Heard);
        const bool played = std::string(c.Heard) != "Too Far - Leaving PlayAudioSFX!";
        // Out of range nothing reaches the player, so the expected list is empty and does not hold
        // a silent effect 7.
        EXPECT_EQ(PlayedEffects(), played ? std::vector<int>{7} : std::vector<int>{});
    }
}

TEST_F(EffectsTest, ImpactsDrawShieldFlashesAndSparksAsTheyFade)
{
    struct Case
    {
        const char* what;
        int shield;
        int updates;
        std::int16_t texture;
        D3DCOLOR color;
        float width;
    };
    // A spark takes the given colour, (1, 0.5, 0) as ff7f00, and starts at alpha 160, losing 16
    // per update. A shield flash ignores that colour: it starts at (0, 128, 0) with alpha 255.
    // Each update takes 10 off the alpha and adds 5 to green and 10 to blue, so after 25 updates
    // it has alpha 5, green 253 and blue 250.
    const Case cases[] = {
        {"fresh spark", 0, 0, 405, 0xa0ff7f00, 8.0f},
        {"spark after one update", 0, 1, 405, 0x90ff7f00, 8.0f},
        {"fresh shield flash", 1, 0, 500, 0xff008000, 1.0f},
        {"fading shield flash", 1, 25, 500, 0x0500fdfa, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CImpact impact(1.0f, 0.5f, 0.0f, 1.0f, c.shield, 4.0f, 5.0f, 6.0f, 7.5f);
        for (int k = 0; k < c.updates; ++k)
            impact.Update();
        Billboard.ResetAllEntries(1);
        ASSERT_EQ(impact.Render(), S_OK);
        ASSERT_EQ(Billboard.GetCount(), 1);
        const BillboardEntry& entry = Billboard.GetEntry(0);
        EXPECT_EQ(entry.TextureId, c.texture);
        EXPECT_EQ(entry.Color, c.color);
        // A spark is drawn eight times as wide as it is high, 60 by 7.5; a flash is square.
        EXPECT_EQ(entry.Size, D3DXVECTOR3(c.width * 7.5f, 7.5f, 7.5f));
        EXPECT_EQ(entry.Position, D3DXVECTOR3(4.0f, 5.0f, 6.0f));
    }

    // A spark lasts 10 updates, a shield flash 26; a faded impact queues nothing.
    for (int shield : {0, 1})
    {
        CImpact impact(1.0f, 1.0f, 1.0f, 1.0f, shield, 0.0f, 0.0f, 0.0f, 1.0f);
        int updates = 0;
        // The counts follow from the alphas: 160 / 16 = 10 for a spark. A flash has 5 left after
        // 25 updates, so it takes a 26th to fall below 1.
        while (impact.Alpha >= 1)
        {
            impact.Update();
            ++updates;
        }
        EXPECT_EQ(updates, shield ? 26 : 10);
        Billboard.ResetAllEntries(1);
        ForgetTraces();
        // Rendering a faded impact is a success, so a caller need not remove it first.
        EXPECT_EQ(impact.Render(), S_OK);
        EXPECT_EQ(Billboard.GetCount(), 0);
        EXPECT_EQ(Traces("CImpact::Render"),
                  (std::vector<std::string>{"Entering CImpact::Render!", "Dead Impact - Leaving Render!"}));
    }
}

TEST_F(EffectsTest, AShockWaveGrowsFastAndDiesAfterThirtyUpdates)
{
    CShockWave wave(0.0f, 0.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(wave.GetOuterRadius(), 10.0f);
    wave.Update();
    // The growth factors are 1 + 0.86 and then 1 + 0.86 * 0.86 = 1.7396, so the wave spreads fast
    // at first and slows down: 10, 18.6, 32.36.
    EXPECT_NEAR(wave.Radius, 18.6f, 1e-4f);
    wave.Update();
    EXPECT_NEAR(wave.Radius, 18.6f * 1.7396f, 1e-3f); // about 32.36
    // The alpha starts at 300 and loses 10 per update, which gives the 30 updates counted below.
    EXPECT_EQ(wave.Alpha, 280);
    int updates = 2;
    while (!wave.IsDead())
    {
        wave.Update();
        ++updates;
    }
    EXPECT_EQ(updates, 30);

    // The limit is tried from both sides: alpha 1 is still alive, while 0 and below are dead.
    for (int alpha : {1, 0, -10})
    {
        wave.Alpha = alpha;
        EXPECT_EQ(wave.IsDead() != 0, alpha <= 0) << alpha;
    }
}

TEST_F(EffectsTest, AShockWaveDrawsTheSharedRingAtItsRadius)
{
    Prepare();
    ASSERT_EQ(LoadShockWaveDynamics(), S_OK);
    EXPECT_NE(TextureManager.GetTexture(407), nullptr);
    // An alpha above 255 does not fit the colour's byte and is capped: 300 draws as 255, 250 as it
    // is. The second pass also shows that the ring's colours are written anew for each draw.
    for (int alpha : {300, 250})
    {
        SCOPED_TRACE(alpha);
        CShockWave wave(5.0f, 0.0f, -7.0f, 20.0f);
        wave.Alpha = alpha;
        ClearLog();
        ASSERT_EQ(wave.Render(), S_OK);
        ASSERT_EQ(Draws().size(), 1u);
        const Draw& draw = Draws()[0];
        EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
        // 24 segments of two triangles each. A strip of 48 triangles needs 50 vertices, which are
        // 25 outer and inner pairs, the last repeating the place of the first to close the ring.
        EXPECT_EQ(draw.primitiveCount, 48u);
        // Position (0x02), diffuse colour (0x40) and one set of texture coordinates (0x100).
        EXPECT_EQ(draw.fvf, 0x142u);
        EXPECT_EQ(draw.state.textures[0], TextureManager.GetTexture(407));
        const D3DMATRIX& world = draw.state.transforms[D3DTS_WORLD];
        // The ring has radius 1 and is sized by the world matrix, so the scale equals the wave's
        // radius.
        EXPECT_FLOAT_EQ(world._11, 20.0f);
        EXPECT_FLOAT_EQ(world._22, 20.0f);
        EXPECT_FLOAT_EQ(world._41, 5.0f);
        EXPECT_FLOAT_EQ(world._43, -7.0f);
        const std::vector<TexturedVertex> ring = VerticesOf<TexturedVertex>(draw);
        ASSERT_EQ(ring.size(), 50u);
        const D3DCOLOR white = (static_cast<D3DCOLOR>(std::min(alpha, 255)) << 24) | 0xffffffu;
        for (int k = 0; k <= 24; ++k)
        {
            const float angle = static_cast<float>(k) * 6.2831855f / 24.0f;
            const TexturedVertex& outer = ring[2 * k];
            const TexturedVertex& inner = ring[2 * k + 1];
            EXPECT_NEAR(outer.x, std::cos(angle), 1e-5f);
            EXPECT_NEAR(outer.z, std::sin(angle), 1e-5f);
            // The inner edge lies at half the outer radius.
            EXPECT_NEAR(inner.x, 0.5f * std::cos(angle), 1e-5f);
            EXPECT_FLOAT_EQ(outer.y, 0.0f);
            // The texture runs forth and back from one segment to the next. As 24 is even, the
            // closing pair has the same u as the first and no seam shows.
            EXPECT_FLOAT_EQ(outer.u, k % 2 == 0 ? 0.0f : 1.0f);
            EXPECT_FLOAT_EQ(outer.v, 0.0f);
            EXPECT_FLOAT_EQ(inner.v, 1.0f);
            EXPECT_EQ(outer.Color, white);
            EXPECT_EQ(inner.Color, white);
        }
    }

    struct Case
    {
        const char* call;
        const char* message;
    };
    for (const Case& c : {Case{"SetTexture", "Set ShockWave Texture Failed!"},
                          Case{"DrawPrimitiveUP", "Render ShockWave Failed!"}})
    {
        // The draws above left texture 407 set, and setting it again would not reach the device.
        // With no texture set, the render has to make the call that is refused.
        TextureManager.SetTexture(NoTexture);
        ClearErrors();
        FailCall(c.call, D3DERR_INVALIDCALL);
        CShockWave wave(0.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(wave.Render(), D3DERR_INVALIDCALL);
        EXPECT_TRUE(Reported("CShockWave::Render", c.message)) << ::testing::PrintToString(ReportedErrors());
        ClearFailures();
    }

    CShockWave dead(0.0f, 0.0f, 0.0f, 1.0f);
    // A dead wave answers S_OK and stops before its draw.
    dead.Alpha = 0;
    ClearLog();
    ForgetTraces();
    EXPECT_EQ(dead.Render(), S_OK);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(Traces("CShockWave::Render"),
              (std::vector<std::string>{"Entering CShockWave::Render!", "Dead - Leaving Render!"}));
}

TEST_F(EffectsTest, EffectTexturesLoadAndFailByStep)
{
    Prepare();
    ASSERT_EQ(LoadExplosionDynamics(), S_OK);
    ASSERT_EQ(LoadImpactDynamics(), S_OK);
    ASSERT_EQ(LoadShockWaveDynamics(), S_OK);
    for (int id : {400, 405, 500, 407})
        EXPECT_NE(TextureManager.GetTexture(id), nullptr) << id;
    UnloadExplosionDynamics();
    UnloadImpactDynamics();
    UnloadShockWaveDynamics();
    // Each class's unload has to empty the slots that its own load filled, two of them for
    // impacts.
    for (int id : {400, 405, 500, 407})
        EXPECT_EQ(TextureManager.GetTexture(id), nullptr) << id;

    struct Case
    {
        HRESULT (*load)();
        int skip;
        const char* name;
        const char* message;
    };
    // The impact load creates the spark's texture first and the shield's second, so a skip of 1
    // lets the spark through and refuses the shield.
    const Case cases[] = {
        {LoadExplosionDynamics, 0, "LoadExplosionDynamics", "Load Explosion Texture Failed!"},
        {LoadImpactDynamics, 0, "LoadImpactDynamics", "Load Spark Texture Failed!"},
        {LoadImpactDynamics, 1, "LoadImpactDynamics", "Load Shield Texture Failed!"},
        {LoadShockWaveDynamics, 0, "LoadShockWaveDynamics", "Load ShockWave Texture Failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A texture still held from an earlier case would not be created again, and the refusal
        // would then miss its step.
        TextureManager.ReleaseAll();
        ClearErrors();
        Failure failure = Refusal("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
        failure.skip = c.skip;
        FailCall(failure);
        EXPECT_EQ(c.load(), D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_TRUE(Reported(c.name, c.message)) << ::testing::PrintToString(ReportedErrors());
        ClearFailures();
    }
}
} // namespace
