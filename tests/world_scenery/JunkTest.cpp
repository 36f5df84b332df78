/*
 * Checks the particles thrown off by hits: how one CJunk fades, slows and jitters, and how
 * CJunkList sorts, ages and draws points, chunks and smoke. Points go straight to the device as
 * one point list, while chunks and smoke are only queued in the shared Billboard list. The render
 * tests therefore need Prepare, then LoadJunkDynamics for the point buffer, and an emptied
 * billboard queue before entries are counted again.
 */
#include "SceneryFixture.h"

#include "graphics/Billboard.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "platform/win32/crt.h"
#include "world/Junk.h"
#include "world/SceneryVertex.h"

#include <cmath>

namespace
{
using namespace d3d8::testing;

class JunkTest : public SceneryTest
{
protected:
    // A point (or another type) at that position, at rest, cooling like a hit's sparks.
    static void AddAt(CJunkList& list, int type, float z, int alphaFade = 3)
    {
        // The arguments after the type are position, velocity, size, then the red, green, blue and
        // alpha fades. A fade of 3 takes alpha from 255 to 0 in 85 updates.
        list.AddJunk(type, 0.0f, 0.0f, z, 0.0f, 0.0f, 0.0f, 2.0f, 0, 4, 12, alphaFade, 0);
    }
};

TEST_F(JunkTest, ChannelsFadeToZeroAndTheParticleSlowsAsItMoves)
{
    CJunk junk(0, D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(10.0f, 0.0f, -5.0f), 0, 4, 12, 3);
    EXPECT_EQ(junk.Color, 0xffffffffu);
    junk.Update();
    EXPECT_EQ(junk.Color, 0xfcfffbf3u); // alpha 252, red 255, green 251, blue 243
    // Velocity is cut to 96 % before the move: 10 becomes 9.6 and x goes from 1 to 10.6. Moving
    // first would give 11.
    EXPECT_FLOAT_EQ(junk.Velocity.x, 9.6f);
    EXPECT_FLOAT_EQ(junk.Position.x, 10.6f);
    EXPECT_FLOAT_EQ(junk.Position.z, 3.0f - 4.8f);

    // A channel at 2 with fade 5 stops at 0; a channel at 0 is not lowered.
    junk.Green = 2;
    junk.GreenFade = 5;
    junk.Blue = 0;
    junk.BlueFade = 7;
    junk.Update();
    EXPECT_EQ(junk.Green, 0);
    EXPECT_EQ(junk.Blue, 0);
    // The low 16 bits hold green and blue, so this also shows that the packed colour is rebuilt
    // from the clamped channels.
    EXPECT_EQ(junk.Color & 0xffff, 0u);

    // Jitter adds 2 - 4 x a random fraction to each axis, drawn x, then y, then z.
    for (int seed : {3, 42})
    {
        // The expected values are drawn first, then the seed is set again so the constructor gets
        // the same three numbers. A draw of 0 gives +2 and one of 32767 gives -2; another draw
        // order would swap the axes.
        GameSrand(seed);
        float jitter[3];
        for (float& j : jitter)
            j = 2.0f - static_cast<float>(GameRand()) / 32767.0f * 4.0f;
        GameSrand(seed);
        CJunk jittered(1, D3DXVECTOR3(), D3DXVECTOR3(10.0f, 0.0f, -5.0f), 0, 0, 0, 0);
        EXPECT_TRUE(
            Near(jittered.Velocity, D3DXVECTOR3(10.0f + jitter[0], jitter[1], -5.0f + jitter[2]), 1e-5f))
            << seed;
    }
}

TEST_F(JunkTest, AddJunkSortsByTypeAndSmokeTakesItsOwnFades)
{
    CJunkList list;
    list.AddJunk(JunkPoint, 0, 0, 0, 1, 2, 3, 5.0f, 1, 2, 3, 4, 0);
    list.AddJunk(JunkChunk, 0, 0, 0, 1, 2, 3, 6.0f, 1, 2, 3, 4, 0);
    for (int i = 0; i < 20; ++i)
        list.AddJunk(JunkSmoke, 0, 0, 0, 10, 0, 0, 7.0f, 9, 9, 9, 9, 0);
    ASSERT_EQ(list.Points.GetCount(), 1);
    ASSERT_EQ(list.Chunks.GetCount(), 1);
    ASSERT_EQ(list.Smoke.GetCount(), 20);

    const CJunk& point = *list.Points.GetAt(0);
    EXPECT_EQ(point.Size, 5.0f);
    EXPECT_EQ(point.Velocity, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(point.AlphaFade, 4);
    EXPECT_FLOAT_EQ(point.Orientation.w, 1.0f); // points do not roll
    EXPECT_EQ(list.Chunks.GetAt(0)->Size, 6.0f);

    // Smoke is always jittered, then slowed to a tenth, and fades only in alpha.
    for (int i = 0; CJunk* smoke = list.Smoke.GetAt(i); ++i)
    {
        // A speed of 10 jittered by up to 2 lies in 8 to 12, and a tenth of that in 0.8 to 1.2;
        // the still y axis stays within 0.2. Twenty particles sample that range. The fades of 9
        // passed in must not show up.
        EXPECT_GE(smoke->Velocity.x, 0.8f);
        EXPECT_LE(smoke->Velocity.x, 1.2f);
        EXPECT_LE(std::fabs(smoke->Velocity.y), 0.2f);
        EXPECT_EQ(smoke->RedFade + smoke->GreenFade + smoke->BlueFade, 0);
        EXPECT_EQ(smoke->AlphaFade, 3);
        EXPECT_EQ(smoke->Orientation.x, 0.0f);
        EXPECT_EQ(smoke->Orientation.y, 0.0f);
    }

    // A full list drops the next particle.
    for (int i = 0; i < CJunkList::Capacity; ++i)
        AddAt(list, JunkPoint, 1.0f);
    // One point was already in the list, so the loop offers one more than fits.
    EXPECT_EQ(list.Points.GetCount(), CJunkList::Capacity);
}

TEST_F(JunkTest, UpdatesRemoveFadedParticlesAndUpdateTheRestOnce)
{
    CJunkList list;
    AddAt(list, JunkPoint, 1.0f, 255); // gone after its first update
    AddAt(list, JunkPoint, 2.0f, 1);
    AddAt(list, JunkPoint, 3.0f, 1);
    list.Update();
    ASSERT_EQ(list.Points.GetCount(), 2);
    // Removing the first particle must not disturb the walk over the others: one skipped would
    // still have alpha 255, and one updated twice would have 253.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(list.Points.GetAt(i)->Alpha, 254);

    // A hit's sparks live 85 updates; smoke grows by 1 % a frame while it fades.
    CJunkList timed;
    AddAt(timed, JunkPoint, 1.0f);
    timed.AddJunk(JunkSmoke, 0, 0, 0, 0, 0, 0, 10.0f, 0, 0, 0, 0, 0);
    for (int update = 1; update <= 84; ++update)
        timed.Update();
    ASSERT_EQ(timed.Points.GetCount(), 1);
    // After 84 updates alpha is 255 - 84 x 3 = 3, so the next update brings it to 0 and removes
    // the particle. The smoke fades at the same rate and has grown from 10 to about 23 by then.
    EXPECT_EQ(timed.Points.GetAt(0)->Alpha, 3);
    ASSERT_EQ(timed.Smoke.GetCount(), 1);
    EXPECT_NEAR(timed.Smoke.GetAt(0)->Size, 10.0f * std::pow(1.01f, 84.0f), 1e-3f);
    timed.Update();
    EXPECT_EQ(timed.Points.GetCount(), 0);
    EXPECT_EQ(timed.Smoke.GetCount(), 0);
}

TEST_F(JunkTest, PointsInFrontDrawAsOnePointListAndTheRestAsBillboards)
{
    Prepare(); // the camera at the origin looking along +z
    ASSERT_EQ(LoadJunkDynamics(), S_OK);
    CJunkList list;
    for (int type : {JunkPoint, JunkChunk, JunkSmoke})
        for (float z : {10.0f, 0.0f, -5.0f}) // ahead, level with the eye, behind
            AddAt(list, type, z);
    // Drops the calls made while loading, so the log holds only what Render does.
    ClearLog();
    ASSERT_EQ(list.Render(), S_OK);
    ASSERT_EQ(Draws().size(), 1u);
    const Draw& draw = Draws()[0];
    EXPECT_EQ(draw.type, D3DPT_POINTLIST);
    // Of the nine particles, the three at z = -5 are left out. The two points at 10 and 0 share
    // one draw, and the two chunks and two smoke puffs become four billboards.
    EXPECT_EQ(draw.primitiveCount, 2u);
    // 0x42 is D3DFVF_XYZ (0x02) with D3DFVF_DIFFUSE (0x40): a position and a colour, 16 bytes a
    // vertex.
    EXPECT_EQ(draw.fvf, 0x42u);
    EXPECT_EQ(draw.state.textures[0], nullptr);
    const std::vector<PointVertex> points = VerticesOf<PointVertex>(draw);
    ASSERT_GE(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].z, 10.0f);
    EXPECT_FLOAT_EQ(points[1].z, 0.0f);
    EXPECT_EQ(points[0].Color, 0xffffffffu);

    ASSERT_EQ(Billboard.GetCount(), 4);
    // Chunks are queued before smoke, so both 406 entries come first.
    const std::int16_t textures[4] = {406, 406, 401, 401};
    for (int i = 0; i < 4; ++i)
    {
        const BillboardEntry& entry = Billboard.GetEntry(i);
        EXPECT_EQ(entry.TextureId, textures[i]);
        EXPECT_GE(entry.Position.z, 0.0f);
        EXPECT_EQ(entry.Size, D3DXVECTOR3(2.0f, 2.0f, 2.0f));
    }

    // Without points the buffer is not touched.
    CJunkList empty;
    ClearLog();
    ASSERT_EQ(empty.Render(), S_OK);
    EXPECT_EQ(CallCount("VertexBuffer::Lock"), 0);
    EXPECT_TRUE(Draws().empty());

    // Without the buffer (unloaded) the points are skipped and the billboards still queued.
    UnloadJunkDynamics();
    // The first render left four entries; without this reset the count below would be eight.
    Billboard.ResetAllEntries(1);
    ClearLog();
    ASSERT_EQ(list.Render(), S_OK);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(Billboard.GetCount(), 4);
}

TEST_F(JunkTest, RenderFailuresNameTheirStep)
{
    struct Case
    {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"VertexBuffer::Lock", "Lock Vertex Buffer Failed!"},
        {"SetStreamSource", "Set Stream Source Failed!"},
        {"SetVertexShader", "Set Vertex Shader Failed!"},
        {"SetTexture", "Set No Texture Failed!"},
        {"DrawPrimitive", "Render Line Failed!"},
        {"VertexBuffer::Unlock", "Unlock Vertex Buffer Failed!"}, // last: the buffer stays locked
    };
    Prepare();
    ASSERT_EQ(LoadJunkDynamics(), S_OK);
    CJunkList list;
    AddAt(list, JunkPoint, 10.0f);
    // The chunk is there to be missed: had Render gone on after a failure, it would have queued
    // one billboard.
    AddAt(list, JunkChunk, 10.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Sets a vertex format and a texture that differ from what the points need, so Render has
        // a real change to make in both steps that are to fail.
        SetVertexShader(D3DFVF_XYZ);
        TextureManager.SetTexture(406);
        Billboard.ResetAllEntries(1);
        ClearErrors();
        FailCall(c.call, D3DERR_INVALIDCALL);
        EXPECT_EQ(list.Render(), D3DERR_INVALIDCALL);
        EXPECT_TRUE(Reported("CJunkList::Render", c.message)) << ::testing::PrintToString(ReportedErrors());
        EXPECT_EQ(Billboard.GetCount(), 0); // the rest of the render is skipped
        ClearFailures();
    }
}

TEST_F(JunkTest, DynamicsLoadTheTexturesAndThePointBuffer)
{
    Prepare();
    ASSERT_EQ(LoadJunkDynamics(), S_OK);
    ASSERT_EQ(LoadJunkDynamics(), S_OK);
    // The second load finds the buffer in place and does not create another.
    ASSERT_EQ(CallCount("CreateVertexBuffer"), 1);
    const Call buffer = CallsNamed("CreateVertexBuffer")[0];
    // Room for 32000 / 16 = 2000 point vertices.
    EXPECT_EQ(buffer.args[0], 32000u);
    EXPECT_EQ(buffer.args[1], DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});
    EXPECT_EQ(buffer.args[2], 0x42u);
    EXPECT_NE(TextureManager.GetTexture(406), nullptr);
    EXPECT_NE(TextureManager.GetTexture(401), nullptr);
    UnloadJunkDynamics();
    EXPECT_EQ(TextureManager.GetTexture(406), nullptr);
    EXPECT_NE(TextureManager.GetTexture(401), nullptr); // the fog's to free
    EXPECT_EQ(LiveObjectReport().find("VertexBuffer"), std::string::npos);

    struct Case
    {
        const char* call;
        int skip;
        const char* message;
    };
    // The cases follow the loading order. A skip of 1 lets the junk texture through and refuses
    // the smoke texture; the buffer comes last, after both textures have loaded.
    const Case cases[] = {
        {"CreateTexture", 0, "Load Junk Texture Failed!"},
        {"CreateTexture", 1, "Load Smoke Texture Failed!"},
        {"CreateVertexBuffer", 0, "Create Point Junk Vertex Buffer Failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Texture 401 outlives the unload above, and a case can leave textures behind too. With
        // any still loaded, fewer creations would follow and the skip would point at the wrong
        // one.
        TextureManager.ReleaseAll();
        ClearErrors();
        Failure failure = Refusal(c.call, D3DERR_OUTOFVIDEOMEMORY);
        failure.skip = c.skip;
        FailCall(failure);
        EXPECT_EQ(LoadJunkDynamics(), D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_TRUE(Reported("LoadJunkDynamics", c.message)) << ::testing::PrintToString(ReportedErrors());
        ClearFailures();
    }
}
} // namespace
