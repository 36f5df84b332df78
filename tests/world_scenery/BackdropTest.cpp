/*
 * Renders the sky globe, the stars and the dust on the recording device and reads back the draws,
 * transforms, locks and reported errors. The tests that look at the view put the camera away from
 * the origin, so that its translation tells a backdrop drawn around the camera (sky, stars) from
 * one drawn in the world (dust). Random placement is checked by seeding the game's generator,
 * repeating its draws in the test, then seeding it again with the same number before the tested
 * code runs. The log, the errors and the refused calls outlast a single render, so they are
 * cleared between steps.
 */
#include "SceneryFixture.h"

#include "graphics/Camera.h"
#include "graphics/Color.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "platform/win32/crt.h"
#include "world/Dust.h"
#include "world/SkyGlobe.h"
#include "world/Stars.h"

#include <cmath>
#include <functional>

namespace
{
using namespace d3d8::testing;

// None of the three components is zero, so a view that kept any part of its translation differs
// from the expected one.
const D3DXVECTOR3 Eye(10.0f, 20.0f, 30.0f);

// The view transforms set, in order.
std::vector<D3DXMATRIX> ViewsSet()
{
    std::vector<D3DXMATRIX> views;
    // SetTransform also carries the other transforms, so the state in the first argument picks out
    // the views. The last element is the view left on the device, which is how the tests check
    // that a render has set it back.
    for (const Call& call : CallsNamed("SetTransform"))
        if (call.args[0] == D3DTS_VIEW)
            views.push_back(MatrixOf(call));
    return views;
}

// The view comes in by value, so the caller's matrix keeps its translation for the later
// comparison. With Direct3D's row vectors the translation is the fourth row, and clearing it
// leaves the rotation alone.
D3DXMATRIX WithoutTranslation(D3DXMATRIX view)
{
    view._41 = view._42 = view._43 = 0.0f;
    return view;
}

class BackdropTest : public SceneryTest
{
protected:
    // The device and a camera away from the origin, so that the view has a translation.
    void PrepareAway()
    {
        Prepare();
        Look(Eye, Eye + D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        // Cleared last, so that counts such as the single CreateVertexBuffer of the star test
        // start after the set-up.
        ClearLog();
    }
};

TEST_F(BackdropTest, SkyGlobeDrawsAroundTheCameraAndRestoresTheView)
{
    PrepareAway();
    CSkyGlobe sky;
    ASSERT_EQ(sky.LoadDynamics(), S_OK) << ::testing::PrintToString(ReportedErrors());
    EXPECT_NE(sky.Mesh, nullptr);
    EXPECT_NE(TextureManager.GetTexture(3), nullptr);
    ClearLog();
    ASSERT_EQ(sky.Render(), S_OK);
    ASSERT_FALSE(Draws().empty());
    const D3DXMATRIX view = *GetViewMatrix();
    // The transforms are those recorded with the draw itself, so this sees the view in use while
    // the globe was drawn, although the render has set another one since.
    EXPECT_EQ(D3DXMATRIX(Draws()[0].state.transforms[D3DTS_VIEW]), WithoutTranslation(view));
    EXPECT_EQ(ViewsSet().back(), view);
    EXPECT_EQ(Traces("CSkyGlobe::Render"),
              (std::vector<std::string>{"Entering CSkyGlobe::Render!", "Leaving CSkyGlobe::Render!"}));

    sky.UnloadDynamics();
    // Unloading has to clear both the mesh pointer and the texture's slot; the failing render
    // below depends on the missing mesh.
    EXPECT_EQ(sky.Mesh, nullptr);
    EXPECT_EQ(TextureManager.GetTexture(3), nullptr);

    // Without its mesh the render fails, and the view is still set back.
    ClearLog();
    // Reports gather until they are cleared, so this makes sure that the message found below comes
    // from the failing render.
    ClearErrors();
    EXPECT_EQ(sky.Render(), E_FAIL);
    EXPECT_TRUE(Reported("CSkyGlobe::Render", "Background Render Failed!"));
    EXPECT_EQ(ViewsSet().back(), view);
}

TEST_F(BackdropTest, SkyGlobeLoadFailuresNameTheirStep)
{
    struct Case
    {
        const char* call;
        const char* message;
    };
    // The two load steps reach the device through different calls, so refusing one call picks the
    // step that fails: the vertex buffer stands for the mesh, the texture for the image.
    for (const Case& c : {Case{"CreateVertexBuffer", "Load Sky Mesh Failed!"},
                          Case{"CreateTexture", "Load Sky Image Failed!"}})
    {
        SCOPED_TRACE(c.call);
        Prepare();
        FailCall(c.call, D3DERR_OUTOFVIDEOMEMORY);
        CSkyGlobe sky;
        // A failed HRESULT is negative. The exact code is left open here, and the message tells
        // which step failed.
        EXPECT_LT(sky.LoadDynamics(), 0);
        EXPECT_TRUE(Reported("CSkyGlobe::LoadDynamics", c.message))
            << ::testing::PrintToString(ReportedErrors());
        ClearFailures();
    }
}

// The stars are made by the constructor, so this test needs no device.
TEST_F(BackdropTest, StarsLieOnTheSkySphereWithinFortyFiveDegreesOfTheHorizon)
{
    CStars stars;
    ASSERT_NE(stars.Stars, nullptr);
    for (int i = 0; i < CStars::Count; ++i)
    {
        const PointVertex& star = stars.Stars[i];
        EXPECT_NEAR(std::sqrt(star.x * star.x + star.y * star.y + star.z * star.z), 50.0f, 1e-3f);
        // The bound is the height at 45 degrees on a sphere of radius 50: 50 * sin(45 degrees) =
        // 35.3553, rounded up a little.
        EXPECT_LE(std::fabs(star.y), 35.3554f);
        const int grey = static_cast<int>(star.Color & 0xff);
        // Red, green and blue are equal and the alpha is full. Blue is the lowest byte, so it is
        // read as the grey and the whole colour is rebuilt from it.
        EXPECT_EQ(star.Color, 0xff000000u | (grey << 16) | (grey << 8) | grey);
        EXPECT_GE(grey, 128);
        EXPECT_LE(grey, 224);
    }

    struct Case
    {
        float angle;
        bool accepted;
    };
    // Angles run over the full circle, so the accepted ones form three ranges: 0 to 45, 135 to 225
    // and 315 to 360 degrees. The limits themselves are accepted. An angle of 1.0 is about 57
    // degrees and would lift a star to 50 * sin(1.0) = 42.1, above the 35.36 limit; 4.0 is about
    // 229 degrees, just past the second range.
    const Case cases[] = {{0.0f, true},
                          {0.7853982f, true},
                          {1.0f, false},
                          {2.35619455575943f, true},
                          {3.926991f, true},
                          {4.0f, false},
                          {5.497787296772003f, true},
                          {6.2831855f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsStarAngleAccepted(c.angle), c.accepted) << c.angle;
}

// The generator's next value as the world's random fraction.
float NextFraction()
{
    // A value of 32767 gives exactly 1, so the upper end is included. That is how a star's grey
    // can reach 128 + 96 = 224 and not stop at 223.
    return static_cast<float>(GameRand()) / 32767.0f;
}

TEST_F(BackdropTest, AStarIsRaisedByItsElevationThenTurnedToItsHeading)
{
    GameSrand(4321);
    float elevation;
    // Refused angles use up random values too, so the test has to repeat the same loop. Drawing
    // one elevation would put the heading and the grey out of step whenever the first angle is
    // refused.
    do
        elevation = NextFraction() * 6.2831855f;
    while (!IsStarAngleAccepted(elevation));
    const float heading = NextFraction() * 6.2831855f;
    const int grey = 128 + static_cast<int>(NextFraction() * 96.0f);

    // Seeding again starts the same sequence for the constructor. The order elevation, heading,
    // grey is part of what is tested, and the first star has to take the first values.
    GameSrand(4321);
    CStars stars;
    // The turned point starts at (0, 0, -50): with both angles zero the formula below gives just
    // that. Turning first and raising afterwards would give another point for most angles.
    const PointVertex& first = stars.Stars[0];
    // Raised about x by the elevation first, then turned about the vertical by the heading.
    const D3DXVECTOR3 expected(-50.0f * std::cos(elevation) * std::sin(heading), 50.0f * std::sin(elevation),
                               -50.0f * std::cos(elevation) * std::cos(heading));
    EXPECT_TRUE(Near(D3DXVECTOR3(first.x, first.y, first.z), expected, 1e-3f));
    EXPECT_EQ(first.Color, PackColor(255, grey, grey, grey));
}

TEST_F(BackdropTest, StarsDrawStreaksThenPointsWithoutTheViewTranslation)
{
    PrepareAway();
    ASSERT_EQ(LoadStarDynamics(), S_OK);
    // The second load must keep the buffer of the first, so one creation is expected for the two
    // calls.
    ASSERT_EQ(LoadStarDynamics(), S_OK);
    ASSERT_EQ(CallCount("CreateVertexBuffer"), 1);
    const Call buffer = CallsNamed("CreateVertexBuffer")[0];
    // Room for the streaks, the larger of the two draws: 500 stars * 2 vertices * 16 bytes =
    // 16000. The 500 points need half of it.
    EXPECT_EQ(buffer.args[0], 16000u);
    EXPECT_EQ(buffer.args[1], DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});
    // D3DFVF_XYZ (0x02) with D3DFVF_DIFFUSE (0x40): three floats and a colour, which make the
    // stride of 16 checked below.
    EXPECT_EQ(buffer.args[2], 0x42u);
    EXPECT_EQ(buffer.args[3], DWORD{D3DPOOL_DEFAULT});

    CStars stars;
    const D3DXMATRIX view = *GetViewMatrix();
    // A zero streak shrinks the lines to nothing, yet both draws are still expected.
    for (const D3DXVECTOR3& streak : {D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f)})
    {
        ClearLog();
        ForgetTraces();
        ASSERT_EQ(stars.Render(streak), S_OK) << ::testing::PrintToString(ReportedErrors());
        ASSERT_EQ(Draws().size(), 2u);
        const Draw& lines = Draws()[0];
        const Draw& points = Draws()[1];
        EXPECT_EQ(lines.type, D3DPT_LINELIST);
        EXPECT_EQ(lines.primitiveCount, 500u);
        EXPECT_EQ(points.type, D3DPT_POINTLIST);
        EXPECT_EQ(points.primitiveCount, 500u);
        for (const Draw* draw : {&lines, &points})
        {
            // Both draws start at vertex 0 of the buffer, so the points are written over the
            // streaks after these have been drawn.
            EXPECT_EQ(draw->startVertex, 0u);
            EXPECT_EQ(draw->fvf, 0x42u);
            EXPECT_EQ(draw->stride, 16u);
            EXPECT_EQ(draw->state.textures[0], nullptr);
            EXPECT_EQ(D3DXMATRIX(draw->state.transforms[D3DTS_VIEW]), WithoutTranslation(view));
        }
        const std::vector<PointVertex> line = VerticesOf<PointVertex>(lines);
        const std::vector<PointVertex> point = VerticesOf<PointVertex>(points);
        ASSERT_GE(line.size(), 1000u);
        ASSERT_GE(point.size(), 500u);
        // The first, a middle and the last star, which catches an offset that starts wrong or
        // drifts along the list.
        for (int i : {0, 250, 499})
        {
            const PointVertex& star = stars.Stars[i];
            // Star i owns the vertices 2i and 2i + 1, so star 499 ends at vertex 999. The head
            // keeps the star's place and colour.
            EXPECT_EQ(line[2 * i].Color, star.Color);
            EXPECT_FLOAT_EQ(line[2 * i].x, star.x);
            EXPECT_FLOAT_EQ(line[2 * i + 1].x, star.x + streak.x);
            EXPECT_FLOAT_EQ(line[2 * i + 1].y, star.y + streak.y);
            EXPECT_FLOAT_EQ(line[2 * i + 1].z, star.z + streak.z);
            // The tail is transparent black, so the colour blends from the star's to nothing along
            // the line.
            EXPECT_EQ(line[2 * i + 1].Color, 0u);
            EXPECT_FLOAT_EQ(point[i].y, star.y);
            EXPECT_EQ(point[i].Color, star.Color);
        }
        // Discarding lets the driver hand out fresh memory while an earlier draw may still be
        // reading the old contents.
        EXPECT_EQ(CallsNamed("VertexBuffer::Lock").at(0).args[2], DWORD{D3DLOCK_DISCARD});
        EXPECT_EQ(ViewsSet().back(), view);
        EXPECT_EQ(Traces("CStars::Render"),
                  (std::vector<std::string>{"Entering CStars::Render!", "Leaving CStars::Render!"}));
    }
}

TEST_F(BackdropTest, AFailedStarRenderNamesItsStepAndRestoresTheView)
{
    struct Case
    {
        const char* call;
        int skip;
        const char* message;
    };
    // The skip is the number of matching calls let through before the refusal: 0 hits the streak
    // pass, 1 the point pass. Both passes report the same messages, so the skip alone tells them
    // apart.
    const Case cases[] = {
        {"VertexBuffer::Lock", 0, "Lock Vertex Buffer Failed!"},
        {"SetStreamSource", 0, "Set Stream Source Failed!"},
        {"SetVertexShader", 0, "Set Vertex Shader Failed!"},
        {"SetTexture", 0, "Set No Texture Failed!"},
        {"DrawPrimitive", 0, "Render Stars Failed!"},
        {"VertexBuffer::Lock", 1, "Lock Vertex Buffer Failed!"},
        {"SetStreamSource", 1, "Set Stream Source Failed!"},
        {"DrawPrimitive", 1, "Render Stars Failed!"},
        // Last: a buffer whose unlock failed stays locked.
        {"VertexBuffer::Unlock", 0, "Unlock Vertex Buffer Failed!"},
    };
    PrepareAway();
    ASSERT_EQ(LoadStarDynamics(), S_OK);
    CStars stars;
    const D3DXMATRIX view = *GetViewMatrix();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.call << " " << c.skip);
        // The cached switches reach the device only for a state they do not hold.
        SetVertexShader(D3DFVF_XYZ);
        TextureManager.LoadTexture(3);
        // With texture 3 set, the render's change to no texture is a real one and reaches the
        // device, where it can be refused.
        TextureManager.SetTexture(3);
        ClearLog();
        ClearErrors();
        Failure failure = Refusal(c.call, D3DERR_INVALIDCALL);
        failure.skip = c.skip;
        FailCall(failure);
        EXPECT_EQ(stars.Render(D3DXVECTOR3(1.0f, 0.0f, 0.0f)), D3DERR_INVALIDCALL);
        EXPECT_TRUE(Reported("CStars::Render", c.message)) << ::testing::PrintToString(ReportedErrors());
        // The view has to be set back on the failing paths too, or whatever is drawn next would
        // miss the camera's translation.
        EXPECT_EQ(ViewsSet().back(), view);
        ClearFailures();
    }

    // A missing star list is an error, unlike a missing vertex buffer, with which the render
    // answers S_OK and draws nothing.
    stars.Stars.reset();
    ClearErrors();
    EXPECT_EQ(stars.Render(D3DXVECTOR3()), E_FAIL);
    EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{"CStar::Render", "No Star List For Render!"}}));
}

TEST_F(BackdropTest, DustStartsAroundTheOriginInBrownTints)
{
    CDust dust;
    ASSERT_NE(dust.Motes, nullptr);
    for (int i = 0; i < CDust::Count; ++i)
    {
        const PointVertex& mote = dust.Motes[i];
        // The limit holds for each coordinate, so the starting cloud is a cube; a mote in its
        // corner lies up to 1299 from the origin.
        for (float coordinate : {mote.x, mote.y, mote.z})
            EXPECT_LE(std::fabs(coordinate), 750.0f);
        // One darkening k is taken off the three channels of (128, 88, 64), so red gives k back.
        // At its largest, 64, the tint is (64, 24, 0); a larger k would take blue below zero.
        const int k = 128 - static_cast<int>((mote.Color >> 16) & 0xff);
        EXPECT_GE(k, 0);
        EXPECT_LE(k, 64);
        EXPECT_EQ(mote.Color, PackColor(255, 128 - k, 88 - k, 64 - k));
    }
}

TEST_F(BackdropTest, DustRecyclesMotesBeyondItsRadiusAndFadesByDistance)
{
    struct Case
    {
        float distance;
        bool moved;
        int alpha;
    };
    // A mote at exactly 750 stays; just past it, it is put at 742.5, which is 99 percent of the
    // radius. The alphas fit 128 + 128 * (1 - distance / 750), cut to a whole number and capped at
    // 255: 375 gives 192. A moved mote has 129, so it is faded by its new distance.
    const Case cases[] = {{750.0f, false, 128},
                          {750.01f, true, 129},
                          {375.0f, false, 192},
                          {0.0f, false, 255},
                          {5000.0f, true, 129}};
    const D3DXVECTOR3 camera(100.0f, -40.0f, 25.0f);
    CDust dust;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        PointVertex& mote = dust.Motes[7];
        mote = {camera.x, camera.y, camera.z + c.distance, 0x10203040};
        dust.RecycleParticles(camera);
        const D3DXVECTOR3 offset(mote.x - camera.x, mote.y - camera.y, mote.z - camera.z);
        const float distance = D3DXVec3Length(&offset);
        EXPECT_NEAR(distance, c.moved ? 742.5f : c.distance, 0.01f);
        if (!c.moved)
        {
            EXPECT_FLOAT_EQ(mote.z, camera.z + c.distance);
        }
        EXPECT_EQ(AlphaOf(mote.Color), c.alpha);
        // Recycling rewrites the alpha byte and leaves the tint as it was.
        EXPECT_EQ(mote.Color & 0xffffff, 0x203040u);
    }
    // Every mote ends within the cloud around the camera.
    for (int i = 0; i < CDust::Count; ++i)
    {
        const PointVertex& mote = dust.Motes[i];
        const D3DXVECTOR3 offset(mote.x - camera.x, mote.y - camera.y, mote.z - camera.z);
        EXPECT_LE(D3DXVec3Length(&offset), 750.0f);
    }
}

TEST_F(BackdropTest, ARecycledMoteGoesInTheDirectionDrawnAsXThenYThenZ)
{
    const D3DXVECTOR3 camera(100.0f, -40.0f, 25.0f);
    CDust dust;
    // With the other motes on the camera, mote 3 is the one to be recycled, so it takes the first
    // three random values after the seed.
    for (int i = 0; i < CDust::Count; ++i)
        dust.Motes[i] = {camera.x, camera.y, camera.z, 0xff000000u};
    dust.Motes[3].z += 2000.0f;

    // Seeded after the dust is made, since its constructor draws random values as well.
    GameSrand(99);
    const float x = 1.0f - 2.0f * NextFraction();
    const float y = 1.0f - 2.0f * NextFraction();
    const float z = 1.0f - 2.0f * NextFraction();
    const float length = std::sqrt(x * x + y * y + z * z);
    GameSrand(99);
    // The direction is brought to length 1 and then scaled, hence 742.5 / length below.
    dust.RecycleParticles(camera);
    const PointVertex& mote = dust.Motes[3];
    EXPECT_TRUE(
        Near(D3DXVECTOR3(mote.x, mote.y, mote.z), camera + D3DXVECTOR3(x, y, z) * (742.5f / length), 1e-2f));
}

TEST_F(BackdropTest, UnloadingTheStarAndDustBuffersAnswersTheReleasesResult)
{
    PrepareAway();
    CStars stars;
    CDust dust;
    struct Case
    {
        const char* name;
        HRESULT (*load)();
        HRESULT (*unload)();
        std::function<HRESULT()> render;
    };
    // Loading and unloading are free functions, as the buffer is shared by its class; rendering
    // needs an object, so it is wrapped in a lambda.
    const Case cases[] = {
        {"stars", LoadStarDynamics, UnloadStarDynamics, [&stars] { return stars.Render(D3DXVECTOR3()); }},
        {"dust", LoadDustDynamics, UnloadDustDynamics, [&dust] { return dust.Render(D3DXVECTOR3()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.load(), S_OK);
        ASSERT_EQ(c.render(), S_OK);
        // The device's stream still holds the buffer: one reference stays after the unload's.
        IDirect3DVertexBuffer8* held = nullptr;
        UINT stride = 0;
        ASSERT_EQ(D3DState::Device->GetStreamSource(0, &held, &stride), D3D_OK);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(c.unload(), 1);
        // GetStreamSource hands out a reference that the caller must release. This one takes the
        // count from 1 to 0 and frees the buffer.
        EXPECT_EQ(held->Release(), 0u);
        EXPECT_EQ(c.unload(), 0); // nothing left to release
    }
}

TEST_F(BackdropTest, DustDrawsAThousandStreaksAndPointsInTheCurrentView)
{
    PrepareAway();
    ASSERT_EQ(LoadDustDynamics(), S_OK);
    // 1000 motes * 2 vertices * 16 bytes.
    EXPECT_EQ(CallsNamed("CreateVertexBuffer").at(0).args[0], 32000u);
    CDust dust;
    ClearLog();
    ASSERT_EQ(dust.Render(D3DXVECTOR3(0.0f, 0.0f, 10.0f)), S_OK);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].type, D3DPT_LINELIST);
    EXPECT_EQ(Draws()[0].primitiveCount, 1000u);
    EXPECT_EQ(Draws()[1].type, D3DPT_POINTLIST);
    EXPECT_EQ(Draws()[1].primitiveCount, 1000u);
    // Dust has places in the world, so it is drawn with the camera's translation and the view is
    // not touched.
    EXPECT_TRUE(ViewsSet().empty());
    const std::vector<PointVertex> line = VerticesOf<PointVertex>(Draws()[0]);
    ASSERT_GE(line.size(), 2000u);
    // Vertex 1999 is the tail of the last mote: 2 * 999 + 1.
    EXPECT_FLOAT_EQ(line[1999].z, dust.Motes[999].z + 10.0f);

    ClearErrors();
    FailCall("DrawPrimitive", D3DERR_INVALIDCALL);
    EXPECT_EQ(dust.Render(D3DXVECTOR3()), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Reported("CDust::Render", "Render Dust Failed!"));
    ClearFailures();

    dust.Motes.reset();
    ClearErrors();
    EXPECT_EQ(dust.Render(D3DXVECTOR3()), E_FAIL);
    EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{"CDust::Render", "No Dust List For Render!"}}));
}

TEST_F(BackdropTest, PointBufferFailuresAreReported)
{
    Prepare();
    // The refusal stays until ClearFailures, so it covers both loads.
    FailCall("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(LoadStarDynamics(), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(LoadDustDynamics(), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"LoadStarDynamics", "Create Star Vertex Buffer Failed!"},
                                          {"LoadDustDynamics", "Create Dust Vertex Buffer Failed!"}}));
    ClearFailures();

    // Unloaded buffers leave nothing to draw with: the renders draw nothing.
    CStars stars;
    CDust dust;
    ClearLog();
    EXPECT_EQ(stars.Render(D3DXVECTOR3()), S_OK);
    EXPECT_EQ(dust.Render(D3DXVECTOR3()), S_OK);
    EXPECT_TRUE(Draws().empty());
}
} // namespace
