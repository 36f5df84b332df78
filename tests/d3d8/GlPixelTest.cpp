// Pixels drawn through the OpenGL backend, compared with what Direct3D 8's fixed-function pipeline
// gives for the same calls.
#include "tests/d3d8/GlFixture.h"

#include <cmath>
#include <cstring>

using namespace d3d8test;
namespace t = d3d8::testing;

namespace
{
// Laid out in the order D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 prescribes. The struct's size is
// passed as the stride, so a moved or added field would make the device read the wrong floats.
struct VertexLit
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// The layout D3DFVF_XYZ | D3DFVF_DIFFUSE prescribes. Unlike the Rhw vertices, these positions go
// through the world, view and projection matrices.
struct VertexColored
{
    float x, y, z;
    D3DCOLOR color;
};

// Direct3D's left-handed perspective projection with a 90 degree vertical field of view, 4:3.
D3DMATRIX Perspective()
{
    const float yScale = 1.0f;
    // 1 / (4/3) = 0.75, the factor that WorldX() and the fog test's pixel column repeat by hand.
    // Changing the projection means changing those too.
    const float xScale = yScale / (4.0f / 3.0f);
    const float zn = 1.0f;
    const float zf = 100.0f;
    D3DMATRIX m{};
    m._11 = xScale;
    m._22 = yScale;
    // Depth runs from 0 at the near plane to 1 at the far one: z = 1 gives 100/99 - 100/99 = 0,
    // and z = 100 gives (10000/99 - 100/99) / 100 = 1.
    m._33 = zf / (zf - zn);
    // Vectors are rows, so this copies the view-space z into w and makes the later division by w
    // the perspective division.
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

// The world x of pixel column px on the plane z = 10 under Perspective().
float WorldX(float px)
{
    // The projection run backwards: column to clip space (-1..1 over 800 pixels), times the depth
    // 10, divided by the x scale 0.75. Column 400 gives 0 and column 460 gives 0.15 * 10 / 0.75 =
    // 2.
    return (px / 400.0f - 1.0f) * 10.0f / 0.75f;
}

// Turns colour shares into an 8-bit pixel. Sums above 1 saturate as lit colours do, so callers can
// add ambient, diffuse and highlight without clamping; 0.5 becomes 127.5 and rounds to 128.
std::uint32_t Scaled(float r, float g, float b)
{
    auto level = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Rgb(level(r), level(g), level(b));
}
} // namespace

TEST_F(GlTest, ClearFillsTheWholeBackBuffer)
{
    Clear(0xff336699u);
    const t::Image image = Frame();
    ASSERT_EQ(image.width, 800u);
    ASSERT_EQ(image.height, 600u);
    // An assertion rather than an expectation, so a wrong clear stops at the first pixel instead
    // of reporting up to 480,000 of them.
    for (std::uint32_t pixel : image.pixels)
        ASSERT_EQ(pixel, 0xff336699u);
}

// The quad is eight pixels wide while u and v run from 0 to 1 over eight texels, so each step of
// one pixel must step exactly one texel, without blending or shifting.
TEST_F(GlTest, PretransformedQuadSamplesOneTexelPerPixel)
{
    std::vector<std::uint32_t> texels(8 * 8);
    // Red climbs by 4 per texel, up to 252 for the last, so no two texels are alike and a shifted,
    // mirrored or transposed image can't pass. Texel 9 is red 36, green 219 and blue 333 & 0xFF =
    // 77.
    for (UINT i = 0; i < texels.size(); ++i)
        texels[i] = 0xff000000u | (i * 4) << 16 | (255 - i * 4) << 8 | ((i * 37) & 0xFF);
    IDirect3DTexture8* texture = Texture(8, 8, texels);
    Clear(0xff000000u);
    device->BeginScene();
    struct Placement
    {
        float x, y;
    };
    // The second position has odd coordinates, so an error that depends on where the quad lies
    // shows up in at least one of the two.
    for (const Placement& at : {Placement{100, 50}, Placement{301, 207}})
    {
        const VertexRhwTextured quad[4] = {{at.x, at.y, 0, 1, 0xffffffffu, 0, 0},
                                           {at.x + 8, at.y, 0, 1, 0xffffffffu, 1, 0},
                                           {at.x, at.y + 8, 0, 1, 0xffffffffu, 0, 1},
                                           {at.x + 8, at.y + 8, 0, 1, 0xffffffffu, 1, 1}};
        device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->SetTexture(0, texture);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexRhwTextured)), D3D_OK);
    }
    device->EndScene();
    const t::Image image = Frame();
    for (const Placement& at : {Placement{100, 50}, Placement{301, 207}})
    {
        const UINT x0 = static_cast<UINT>(at.x);
        const UINT y0 = static_cast<UINT>(at.y);
        for (UINT y = 0; y < 8; ++y)
            for (UINT x = 0; x < 8; ++x)
                ASSERT_EQ(image.At(x0 + x, y0 + y), texels[y * 8 + x]) << x << "," << y;
        // Nothing spills over the quad's edges.
        for (UINT i = 0; i < 8; ++i)
        {
            // The left and top edges belong to the quad and the right and bottom ones don't:
            // placed at x = 100 it covers columns 100 to 107, so 99 and 108 must still be black.
            EXPECT_EQ(image.At(x0 - 1, y0 + i), 0xff000000u);
            EXPECT_EQ(image.At(x0 + 8, y0 + i), 0xff000000u);
            EXPECT_EQ(image.At(x0 + i, y0 - 1), 0xff000000u);
            EXPECT_EQ(image.At(x0 + i, y0 + 8), 0xff000000u);
        }
    }
    texture->Release();
}

TEST_F(GlTest, PointAndDirectionalLightsFollowDirect3DsFormulas)
{
    // Lighting is worked out per vertex, so each sample is a tiny square on the plane z = 10,
    // facing the camera, whose corners all see the light alike.
    auto square = [&](float cx)
    {
        // At depth 10 this half-width is 0.05 * 0.75 / 10 * 400 = 1.5 pixels, and as much
        // vertically, so the sampled pixel lies well inside the square.
        const float s = 0.05f;
        const VertexLit quad[4] = {{cx - s, s, 10, 0, 0, -1, 0, 0},
                                   {cx + s, s, 10, 0, 0, -1, 0, 0},
                                   {cx - s, -s, 10, 0, 0, -1, 0, 0},
                                   {cx + s, -s, 10, 0, 0, -1, 0, 0}};
        // A failed ASSERT returns from the lambda only, which must therefore return void; the test
        // itself carries on to its pixel checks.
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexLit)), D3D_OK);
    };
    const D3DMATRIX projection = Perspective();
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xff202020u);
    D3DMATERIAL8 material{};
    material.Diffuse = {0.8f, 0.4f, 0.2f, 1.0f};
    // White ambient reflectance lets the ambient light through unchanged, so the expected colours
    // can add it as it is.
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    const float ambient = 0x20 / 255.0f;

    // Zeroed first, so the constant and linear attenuation terms are 0 and only the quadratic one
    // below counts.
    D3DLIGHT8 point{};
    point.Type = D3DLIGHT_POINT;
    point.Diffuse = {1, 1, 1, 1};
    point.Position = {0, 0, 5};
    // The light is 5 units in front of the plane, so a range of 6 reaches only points within
    // sqrt(36 - 25), about 3.3 units, of the centre.
    point.Range = 6.0f;
    point.Attenuation2 = 0.08f;
    device->SetLight(0, &point);
    device->LightEnable(0, TRUE);
    // World x is 0, 2, 4, 6.7 and 10, at distances of about 5, 5.4, 6.4, 8.3 and 11.2 from the
    // light: the first two columns are within the range, the other three beyond it.
    const float columns[] = {400.0f, 460.0f, 520.0f, 600.0f, 700.0f};
    Clear(0xff000000u);
    device->BeginScene();
    for (float px : columns)
        square(WorldX(px));
    device->EndScene();
    t::Image image = Frame();
    // Within the range: 1 / (a2 d^2) of the light, times the cosine; beyond it ambient only.
    for (float px : columns)
    {
        const float x = WorldX(px);
        const float d = std::sqrt(x * x + 25.0f);
        // 5 / d is the cosine between the plane's normal and the direction to the light. At column
        // 400, d = 5 gives 1 / (0.08 * 25) = 0.5, so red is 32 + 0.4 * 255 = 134.
        const float lit = d <= 6.0f ? (5.0f / d) / (0.08f * d * d) : 0.0f;
        EXPECT_TRUE(Near(image.At(static_cast<UINT>(px), 300),
                         Scaled(ambient + 0.8f * lit, ambient + 0.4f * lit, ambient + 0.2f * lit)))
            << "pixel " << px << " at distance " << d;
    }

    // Replaces the point light in slot 0, which stays enabled. A directional light has no position
    // or falloff, so the column chosen for the square doesn't matter.
    D3DLIGHT8 directional{};
    directional.Type = D3DLIGHT_DIRECTIONAL;
    directional.Diffuse = {1, 1, 1, 1};
    directional.Direction = {0, -1, 1}; // down and away: 45 degrees off the plane's normal
    device->SetLight(0, &directional);
    Clear(0xff000000u);
    device->BeginScene();
    square(WorldX(123));
    device->EndScene();
    // The direction set above has length sqrt(2), not 1. Expecting 1 / sqrt(2) here means the
    // backend has to normalise it; used as it stands it would give a cosine of 1.
    const float cosine = std::sqrt(0.5f);
    EXPECT_TRUE(Near(Frame().At(123, 300),
                     Scaled(ambient + 0.8f * cosine, ambient + 0.4f * cosine, ambient + 0.2f * cosine)));

    // A light shining along the view direction gives the full highlight, added only while
    // specular lighting is on.
    directional.Direction = {0, 0, 1};
    directional.Specular = {1, 1, 1, 1};
    device->SetLight(0, &directional);
    material.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
    // The expected highlight is the full 0.5 although the square is far left of the view axis (x
    // about -6.7). That holds only when the viewer counts as infinitely far away: the cosine is
    // then 1, and 1 to any power stays 1.
    material.Power = 10.0f;
    device->SetMaterial(&material);
    for (BOOL specular : {FALSE, TRUE})
    {
        device->SetRenderState(D3DRS_SPECULARENABLE, specular);
        Clear(0xff000000u);
        device->BeginScene();
        square(WorldX(200));
        device->EndScene();
        // With the highlight on, red (0.93 + 0.5) and green (0.53 + 0.5) both saturate. Only blue,
        // going from about 0.33 to 0.83, shows that the right amount was added.
        const float highlight = specular ? 0.5f : 0.0f;
        EXPECT_TRUE(Near(Frame().At(200, 300), Scaled(ambient + 0.8f + highlight, ambient + 0.4f + highlight,
                                                      ambient + 0.2f + highlight)))
            << (specular ? "specular on" : "specular off");
    }
}

TEST_F(GlTest, LinearFogBlendsTowardsTheFogColourByDepthOrRange)
{
    const D3DMATRIX projection = Perspective();
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xff0000ffu);
    // Render states are DWORDs, so the float's bits are passed; a plain conversion to an integer
    // would be read back as a tiny number.
    device->SetRenderState(D3DRS_FOGSTART, d3d8::FloatBits(5.0f));
    device->SetRenderState(D3DRS_FOGEND, d3d8::FloatBits(15.0f));
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // A small white square around the point (7.5, 0, 10): depth 10, range 12.5.
    auto square = [&](float cx)
    {
        // Vertex fog is worked out at the corners and interpolated, so the square is kept small
        // enough for all its corners to have nearly the same fog.
        const float s = 0.05f;
        const VertexColored quad[4] = {{cx - s, s, 10, 0xffffffffu},
                                       {cx + s, s, 10, 0xffffffffu},
                                       {cx - s, -s, 10, 0xffffffffu},
                                       {cx + s, -s, 10, 0xffffffffu}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexColored));
    };
    // WorldX() the other way round: 7.5 * 0.75 / 10 = 0.5625 of half the screen width, which is
    // column 625.
    const UINT px = static_cast<UINT>(std::lround(400.0f + 7.5f * 0.75f / 10.0f * 400.0f));
    struct Case
    {
        BOOL range;
        float fogFactor; // share of the vertex colour
    };
    // The factor is (end - distance) / (end - start): (15 - 10) / 10 = 0.5 by depth and (15 -
    // 12.5) / 10 = 0.25 by range.
    for (const Case& c : {Case{FALSE, 0.5f}, Case{TRUE, 0.25f}})
    {
        device->SetRenderState(D3DRS_RANGEFOGENABLE, c.range);
        Clear(0xff000000u);
        device->BeginScene();
        square(7.5f);
        device->EndScene();
        const float f = c.fogFactor;
        // White vertices and blue fog both have full blue, so blue stays at 255 whatever the
        // factor. Red and green carry the result: 128 with depth fog, 64 with range fog.
        EXPECT_TRUE(Near(Frame().At(px, 300), Scaled(f, f, f + (1.0f - f))))
            << (c.range ? "range fog" : "depth fog");
    }
}

TEST_F(GlTest, AlphaTestDiscardsModulatedAlphaBelowTwo)
{
    // Alphas 0, 1, 2 and 255 lie on both sides of the reference value and on it. The vertices'
    // alpha is 255, so modulating leaves the texture's alpha as it is.
    IDirect3DTexture8* texture = Texture(4, 1, {0x00ffffffu, 0x01ffffffu, 0x02ffffffu, 0xffffffffu});
    device->SetRenderState(D3DRS_ALPHAREF, 2);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    Clear(0xffff0000u);
    const VertexRhwTextured quad[4] = {{10, 10, 0, 1, 0xffffffffu, 0, 0},
                                       {14, 10, 0, 1, 0xffffffffu, 1, 0},
                                       {10, 11, 0, 1, 0xffffffffu, 0, 1},
                                       {14, 11, 0, 1, 0xffffffffu, 1, 1}};
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, texture);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexRhwTextured));
    device->EndScene();
    const t::Image image = Frame();
    EXPECT_EQ(image.At(10, 10), 0xffff0000u);
    EXPECT_EQ(image.At(11, 10), 0xffff0000u);
    // Alpha 2 equals the reference and must pass. The pixel is plain white because blending is
    // off: alpha decides only whether it is written, not how strongly.
    EXPECT_EQ(image.At(12, 10), 0xffffffffu);
    EXPECT_EQ(image.At(13, 10), 0xffffffffu);
    texture->Release();
}

TEST_F(GlTest, NormalAndDestinationAlphaBlending)
{
    struct Case
    {
        // The source alpha is 128/255. The inverse factor keeps 127 of the red, while a
        // destination alpha of one keeps all 255; blue is 128 in both cases.
        D3DBLEND destination;
        std::uint32_t expected;
    };
    // Half-transparent blue over red: mixed, or (as the back buffer has no alpha, so the
    // destination alpha reads as one) added.
    const Case cases[] = {{D3DBLEND_INVSRCALPHA, Rgb(127, 0, 128)}, {D3DBLEND_DESTALPHA, Rgb(255, 0, 128)}};
    for (const Case& c : cases)
    {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, c.destination);
        Clear(0xffff0000u);
        device->BeginScene();
        Rectangle(0, 0, 800, 600, 0x800000ffu);
        device->EndScene();
        EXPECT_TRUE(Near(Frame().At(400, 300), c.expected)) << "destination blend " << c.destination;
    }
}

TEST_F(GlTest, GammaRampShiftChangesThePresentedImage)
{
    // Switched on before the first Present, since the lambda below asks for the presented image
    // straight after each one.
    t::CapturePresents(true);
    auto present = [&](int red, int blue)
    {
        D3DGAMMARAMP ramp{};
        for (int i = 0; i < 256; ++i)
        {
            // Multiplying by 257 spreads 0..255 exactly over 0..65535. The clamp has to come
            // first: 255 + 40 = 295 would give 75815, which no longer fits a WORD and would wrap
            // to a dark value.
            ramp.red[i] = static_cast<WORD>(std::clamp(i + red, 0, 255) * 257);
            ramp.green[i] = static_cast<WORD>(i * 257);
            ramp.blue[i] = static_cast<WORD>(std::clamp(i + blue, 0, 255) * 257);
        }
        device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
        Clear(0xff646464u);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return t::LastPresentedImage(device);
    };
    const t::Image identity = present(0, 0);
    // Stops here when nothing was captured, as the lookup below would have no pixel to read.
    ASSERT_FALSE(identity.pixels.empty());
    EXPECT_EQ(identity.At(identity.width / 2, identity.height / 2), Rgb(100, 100, 100));
    // Grey 100 looks up entry 100 of each ramp: red 100 + 40 = 140, green 100 unchanged, and blue
    // 100 - 300 clamped to 0.
    const t::Image shifted = present(40, -300);
    EXPECT_EQ(shifted.At(shifted.width / 2, shifted.height / 2), Rgb(140, 100, 0));
    EXPECT_EQ(Frame().At(400, 300), Rgb(100, 100, 100)); // the back buffer itself is unchanged
}

TEST_F(GlTest, CullingRemovesCounterClockwiseTrianglesOnly)
{
    // Clockwise on screen (y grows downwards) is the front.
    const VertexRhw clockwise[3] = {
        {100, 100, 0, 1, 0xff00ff00u}, {200, 100, 0, 1, 0xff00ff00u}, {100, 200, 0, 1, 0xff00ff00u}};
    const VertexRhw counterClockwise[3] = {
        {300, 100, 0, 1, 0xff00ff00u}, {300, 200, 0, 1, 0xff00ff00u}, {400, 100, 0, 1, 0xff00ff00u}};
    struct Case
    {
        // The mode names the winding that is removed, so D3DCULL_CCW is the one that keeps
        // clockwise triangles.
        D3DCULL mode;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    const Case cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}};
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    for (const Case& c : cases)
    {
        device->SetRenderState(D3DRS_CULLMODE, c.mode);
        Clear(0xff000000u);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(VertexRhw));
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counterClockwise, sizeof(VertexRhw));
        device->EndScene();
        const t::Image image = Frame();
        // (120, 120) and (320, 120) lie inside their triangles, 20 pixels from both straight
        // edges. Comparing with a bool checks a triangle that must be missing as strictly as one
        // that must be there.
        EXPECT_EQ(image.At(120, 120) == 0xff00ff00u, c.clockwiseDrawn) << "cull mode " << c.mode;
        EXPECT_EQ(image.At(320, 120) == 0xff00ff00u, c.counterClockwiseDrawn) << "cull mode " << c.mode;
    }
}

TEST_F(GlTest, DiscardedVertexBufferIsRewrittenEveryFrame)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(VertexRhw), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x44,
                                         D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    IDirect3DIndexBuffer8* ib = nullptr;
    // 12 bytes hold the six 16-bit indices of two triangles.
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib),
              D3D_OK);
    BYTE* p = nullptr;
    // The triangles share the diagonal from vertex 1 to vertex 2. The second starts at 2 so that
    // both run clockwise; in the order 1, 2, 3 it would face away and could be culled.
    const WORD indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();
    device->SetVertexShader(0x44);
    device->SetIndices(ib, 0);
    auto quad = [&](float x, D3DCOLOR color)
    {
        // Discarding gives up the old contents, so all four vertices are written again each time.
        // A draw already issued from this buffer must still use the vertices it was issued with.
        ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
        const VertexRhw v[4] = {
            {x, 10, 0, 1, color}, {x + 10, 10, 0, 1, color}, {x, 20, 0, 1, color}, {x + 10, 20, 0, 1, color}};
        std::memcpy(p, v, sizeof v);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        device->SetStreamSource(0, vb, sizeof(VertexRhw));
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    };
    for (int frame = 0; frame < 3; ++frame)
    {
        // Green 0x40, 0x80 and 0xC0 in turn, so a frame drawn with an earlier frame's vertices has
        // the wrong colour as well as the wrong place.
        const D3DCOLOR color = 0xff000000u | static_cast<D3DCOLOR>(0x40 * (frame + 1)) << 8;
        Clear(0xff000000u);
        device->BeginScene();
        quad(20.0f * frame, color);
        quad(500.0f, 0xffff0000u); // a second rewrite in the same frame leaves the first draw alone
        device->EndScene();
        const t::Image image = Frame();
        EXPECT_EQ(image.At(20 * frame + 5, 15), color) << "frame " << frame;
        if (frame > 0)
        {
            // Quads are 10 wide and move by 20 a frame, so the previous quad's place must be bare
            // again; vertices left over from the last frame would light it.
            EXPECT_EQ(image.At(20 * (frame - 1) + 5, 15), 0xff000000u) << "frame " << frame;
        }
        EXPECT_EQ(image.At(505, 15), 0xffff0000u);
        // Comes after the pixel checks, because the back buffer's contents can't be relied on once
        // it has been presented.
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    vb->Release();
    ib->Release();
}

TEST_F(GlTest, LinesAndPointsAreOnePixelWide)
{
    const VertexRhw line[2] = {{10, 20, 0, 1, 0xffffffffu}, {30, 20, 0, 1, 0xffffffffu}};
    const VertexRhw points[2] = {{50, 60, 0, 1, 0xffffffffu}, {70, 61, 0, 1, 0xffffffffu}};
    Clear(0xff000000u);
    device->SetVertexShader(0x44);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(VertexRhw));
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 2, points, sizeof(VertexRhw));
    device->EndScene();
    const t::Image image = Frame();
    int lit = 0;
    for (std::uint32_t pixel : image.pixels)
        lit += pixel != 0xff000000u;
    // A line leaves out its last pixel, so 10 to 30 covers columns 10 to 29, which is 20 pixels;
    // each point adds one. Counting over the whole frame also catches lines or points that are too
    // thick or smoothed at the edges.
    EXPECT_EQ(lit, 20 + 2);
    for (UINT x = 10; x < 30; ++x)
        EXPECT_EQ(image.At(x, 20), 0xffffffffu) << x;
    EXPECT_EQ(image.At(50, 60), 0xffffffffu);
    EXPECT_EQ(image.At(70, 61), 0xffffffffu);
}

TEST_F(GlTest, MipFilterPicksTheLevelOfTheMinification)
{
    // Level 0 red, level 1 green, level 2 blue; an 8x8 texture drawn 4 pixels wide.
    IDirect3DTexture8* texture = nullptr;
    // Zero levels asks for the full chain down to 1x1: 8, 4, 2 and 1 texels wide, hence the four
    // levels expected next.
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    const std::uint32_t levelColors[] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
    for (UINT level = 0; level < 4; ++level)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // Rows are Pitch bytes apart, which may be more than the width times four, so the row is
        // found in bytes before the pointer is cast to pixels.
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                 y * locked.Pitch)[x] = levelColors[level];
        texture->UnlockRect(level);
    }
    struct Case
    {
        D3DTEXTUREFILTERTYPE mip;
        std::uint32_t expected;
    };
    // Eight texels over four pixels is two texels per pixel, and log2(2) = 1 selects level 1.
    // Without a mip filter the largest level is used whatever the minification.
    const Case cases[] = {{D3DTEXF_NONE, levelColors[0]}, {D3DTEXF_POINT, levelColors[1]}};
    const VertexRhwTextured quad[4] = {{0, 0, 0, 1, 0xffffffffu, 0, 0},
                                       {4, 0, 0, 1, 0xffffffffu, 1, 0},
                                       {0, 4, 0, 1, 0xffffffffu, 0, 1},
                                       {4, 4, 0, 1, 0xffffffffu, 1, 1}};
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, texture);
    for (const Case& c : cases)
    {
        device->SetTextureStageState(0, D3DTSS_MIPFILTER, c.mip);
        Clear(0xff000000u);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexRhwTextured));
        device->EndScene();
        EXPECT_EQ(Frame().At(1, 1), c.expected) << "mip filter " << c.mip;
    }
    texture->Release();
}

TEST_F(GlTest, DepthTestAndDepthWrites)
{
    // A near red square drawn first, then a far green one over the same pixels.
    struct Case
    {
        BOOL zEnable, zWrite;
        std::uint32_t expected;
    };
    // In turn: the far square fails against the stored 0.25; nothing was stored, so it passes;
    // nothing is tested, so the last one drawn wins.
    const Case cases[] = {{TRUE, TRUE, 0xffff0000u}, {TRUE, FALSE, 0xff00ff00u}, {FALSE, TRUE, 0xff00ff00u}};
    device->SetVertexShader(0x44);
    for (const Case& c : cases)
    {
        device->SetRenderState(D3DRS_ZENABLE, c.zEnable ? D3DZB_TRUE : D3DZB_FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, c.zWrite);
        // Has to reset the depth as well as the colour: the 0.25 left by the first case would
        // otherwise hide the green square in the second.
        Clear(0xff000000u);
        device->BeginScene();
        for (const auto& [z, color] : {std::pair{0.25f, 0xffff0000u}, std::pair{0.75f, 0xff00ff00u}})
        {
            const VertexRhw quad[4] = {
                {0, 0, z, 1, color}, {50, 0, z, 1, color}, {0, 50, z, 1, color}, {50, 50, z, 1, color}};
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexRhw));
        }
        device->EndScene();
        EXPECT_EQ(Frame().At(25, 25), c.expected) << "z enable " << c.zEnable << ", z write " << c.zWrite;
    }
}

// The backend sets only the groups of state that changed since the previous draw; each draw here
// changes one group and must draw with it.
TEST_F(GlTest, EachKindOfStateChangedBetweenDrawsReachesTheNextDraw)
{
    IDirect3DTexture8* red = Texture(1, 1, {0xffff0000u});
    const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    D3DMATRIX moved = identity;
    // With row vectors the translation is in the fourth row. One unit of clip space is half the
    // screen, so the square moves 400 pixels to the right.
    moved._41 = 1.0f;
    for (D3DTRANSFORMSTATETYPE type : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
        device->SetTransform(type, &identity);
    // A square around (x, 0.5) in clip space: pixel column (x + 1) * 400, row 150.
    auto square = [&](float x)
    {
        const float s = 0.02f;
        const VertexColored quad[4] = {{x - s, 0.5f + s, 0.5f, 0xff00ff00u},
                                       {x + s, 0.5f + s, 0.5f, 0xff00ff00u},
                                       {x - s, 0.5f - s, 0.5f, 0xff00ff00u},
                                       {x + s, 0.5f - s, 0.5f, 0xff00ff00u}};
        // Set on every call, because the draws in between use pretransformed vertices of another
        // format.
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexColored));
    };
    auto material = [&](D3DCOLORVALUE ambient)
    {
        // Everything but the ambient colour is zero, and this test enables no light, so a lit
        // square shows just this colour and not the green of its vertices.
        D3DMATERIAL8 m{};
        m.Ambient = ambient;
        device->SetMaterial(&m);
    };
    const VertexRhwTextured texturedQuad[4] = {{20, 10, 0, 1, 0xff00ff00u, 0, 0},
                                               {30, 10, 0, 1, 0xff00ff00u, 1, 0},
                                               {20, 20, 0, 1, 0xff00ff00u, 0, 1},
                                               {30, 20, 0, 1, 0xff00ff00u, 1, 1}};
    auto textured = [&](float dx)
    {
        VertexRhwTextured quad[4];
        for (int i = 0; i < 4; ++i)
        {
            quad[i] = texturedQuad[i];
            quad[i].x += dx;
        }
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexRhwTextured));
    };

    // All draws share one frame without reading anything back in between, each at a place of its
    // own, so one image at the end shows which state every draw really used.
    Clear(0xff000000u);
    device->BeginScene();
    // Texture stage: the texture, then the vertex colour.
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, red);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    textured(0);
    // The red texture stays bound; only the operation changes. Nothing further down in this test
    // sets it back.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    textured(20);
    // Render states: opaque, then half blended over black.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // The factors are set while blending is still off and must not show yet: the first rectangle
    // comes out pure white, and the second, once blending is enabled, as 128 grey.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Rectangle(60, 10, 70, 20, 0x80ffffffu);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Rectangle(80, 10, 90, 20, 0x80ffffffu);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Viewport: a rectangle wider than a narrower viewport.
    D3DVIEWPORT8 viewport{0, 0, 800, 600, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    Rectangle(100, 10, 130, 20, 0xffffffffu);
    // Now covers columns 200 to 209. Pretransformed vertices are already in screen coordinates, so
    // the viewport only clips them: the rectangle from 190 to 220 must neither shift nor shrink.
    viewport.X = 200;
    viewport.Width = 10;
    device->SetViewport(&viewport);
    Rectangle(190, 10, 220, 20, 0xffffffffu);
    // Back to the full size before the squares, whose clip-space positions are mapped through the
    // viewport and would otherwise be squeezed into 10 columns.
    viewport = {0, 0, 800, 600, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    // Transforms: the same square moved by the world matrix.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    square(-0.85f);
    // The only change between two identical draws: x = -0.85 lands at column 60, and moved by 1 at
    // column 460.
    device->SetTransform(D3DTS_WORLD, &moved);
    square(-0.85f);
    // Without this the material squares would land 400 pixels to the right of the columns 200 and
    // 240 checked below.
    device->SetTransform(D3DTS_WORLD, &identity);
    // Material: lit by white ambient light, red then blue.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xffffffffu);
    material({1, 0, 0, 1});
    square(-0.5f);
    material({0, 0, 1, 1});
    square(-0.4f);
    device->EndScene();

    const t::Image image = Frame();
    EXPECT_EQ(image.At(25, 15), 0xffff0000u) << "texture selected";
    EXPECT_EQ(image.At(45, 15), 0xff00ff00u) << "vertex colour selected";
    EXPECT_EQ(image.At(65, 15), 0xffffffffu) << "opaque";
    EXPECT_TRUE(Near(image.At(85, 15), Rgb(128, 128, 128))) << "blended";
    EXPECT_EQ(image.At(115, 15), 0xffffffffu) << "whole viewport";
    EXPECT_EQ(image.At(195, 15), 0xff000000u) << "left of the narrow viewport";
    EXPECT_EQ(image.At(205, 15), 0xffffffffu) << "inside the narrow viewport";
    EXPECT_EQ(image.At(60, 150), 0xff00ff00u) << "square in place";
    EXPECT_EQ(image.At(460, 150), 0xff00ff00u) << "square moved";
    EXPECT_EQ(image.At(200, 150), 0xffff0000u) << "red material";
    EXPECT_EQ(image.At(240, 150), 0xff0000ffu) << "blue material";
    red->Release();
}
