// Sprites on the recording device: where the quad lands, what it samples, the states it draws with
// and that the device is left as it was.
#include "tests/platform_d3dx/D3dxFixture.h"

#include "platform/d3d8/DeviceState.h"

namespace
{

// Mirrors the vertex format the state test expects, XYZRHW, DIFFUSE and TEX1: four floats, a
// colour and two floats, 28 bytes. LastQuad copies recorded bytes straight into it, so neither the
// order nor the size of the fields may change alone.
struct CVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

class SpriteTest : public d3dxtest::D3dxTest
{
protected:
    void SetUp() override
    {
        D3dxTest::SetUp();
        // The size is chosen for the texture coordinates: a source x is divided by 64 and a y by
        // 32, so x = 48 gives 0.75 and y = 8 gives 0.25.
        texture = Texture(testfiles::DdsArgb(64, 32, std::vector<std::uint32_t>(64 * 32, 0xffffffffu)));
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // Drops what creating the texture and sprite recorded, so a test looks only at calls made
        // after this point.
        d3d8::testing::ClearLog();
    }
    // GoogleTest calls this even when an assertion in SetUp failed, hence the null checks. The
    // sprite and texture go before the base class tears down, since both were made on its device.
    void TearDown() override
    {
        device->EndScene();
        if (sprite != nullptr)
        {
            sprite->Release();
        }
        if (texture != nullptr)
        {
            texture->Release();
        }
        D3dxTest::TearDown();
    }

    // Returns the vertices of the latest recorded draw, or an empty vector with a test failure
    // when nothing was drawn. It uses EXPECT because ASSERT cannot be used in a function that
    // returns a value, so callers must check the size themselves.
    std::vector<CVertex> LastQuad()
    {
        const auto& draws = d3d8::testing::Draws();
        EXPECT_FALSE(draws.empty());
        if (draws.empty())
        {
            return {};
        }
        const auto& draw = draws.back();
        EXPECT_EQ(draw.stride, sizeof(CVertex));
        // The byte count gives the number of vertices: 112 bytes at 28 each make the four corners
        // of a quad.
        std::vector<CVertex> quad(draw.vertices.size() / sizeof(CVertex));
        std::memcpy(quad.data(), draw.vertices.data(), quad.size() * sizeof(CVertex));
        return quad;
    }

    IDirect3DTexture8* texture = nullptr;
    ID3DXSprite* sprite = nullptr;
};

struct CBox
{
    float left, top, right, bottom;
};

// Screen extent and texture extent of a quad (corners in any order).
void Extents(const std::vector<CVertex>& quad, CBox& screen, CBox& uv, bool& mirroredX, bool& mirroredY)
{
    // Starts with an inside-out box so that the first vertex replaces all four limits. The quad
    // must not be empty, as the min_element results below are dereferenced.
    screen = {1e9f, 1e9f, -1e9f, -1e9f};
    uv = screen;
    for (const auto& v : quad)
    {
        screen = {std::min(screen.left, v.x), std::min(screen.top, v.y), std::max(screen.right, v.x),
                  std::max(screen.bottom, v.y)};
        uv = {std::min(uv.left, v.u), std::min(uv.top, v.v), std::max(uv.right, v.u),
              std::max(uv.bottom, v.v)};
    }
    // Which texture edge sits at the left (top) screen edge.
    const CVertex& first = *std::min_element(quad.begin(), quad.end(),
                                             [](const CVertex& a, const CVertex& b)
                                             { return a.x + a.y * 1e-3f < b.x + b.y * 1e-3f; });
    // The extents are the same for a mirrored quad, so the corner itself is checked. The small y
    // weight only breaks the tie between the two left corners. In the mirrored case x = 183.5
    // carries u = 0.25 while uv.left is 0, giving true. Exact comparison works because uv.left was
    // copied from one of these vertices.
    mirroredX = first.u != uv.left;
    const CVertex& top = *std::min_element(quad.begin(), quad.end(),
                                           [](const CVertex& a, const CVertex& b)
                                           { return a.y + a.x * 1e-3f < b.y + b.x * 1e-3f; });
    mirroredY = top.v != uv.top;
}

} // namespace

TEST_F(SpriteTest, QuadsLandOnThePixelsTheirRectanglesName)
{
    struct CCase
    {
        const char* name;
        // No value means that Draw gets a null rectangle and must take the whole texture.
        std::optional<RECT> source;
        D3DXVECTOR2 scaling, translation;
        CBox screen, uv;
        bool mirroredX, mirroredY;
    };
    // Screen edges are the translation plus the scaled size, less half a pixel, which lines texels
    // up with Direct3D 8 pixel centres. For "part", 100 - 0.5 = 99.5 and 99.5 + (48 - 32) = 115.5.
    // A negative scale extends the quad the other way from the translation: mirrored, 16 texels at
    // 200 cover 183.5 to 199.5; flipped, 7 rows at 300 cover 292.5 to 299.5.
    const std::vector<CCase> cases = {
        {"whole texture",
         std::nullopt,
         {1, 1},
         {0, 29},
         {-0.5f, 28.5f, 63.5f, 60.5f},
         {0, 0, 1, 1},
         false,
         false},
        {"part",
         RECT{32, 1, 48, 8},
         {1, 1},
         {100, 50},
         {99.5f, 49.5f, 115.5f, 56.5f},
         {0.5f, 1 / 32.0f, 0.75f, 8 / 32.0f},
         false,
         false},
        {"mirrored left to right",
         RECT{0, 0, 16, 32},
         {-1, 1},
         {200, 10},
         {183.5f, 9.5f, 199.5f, 41.5f},
         {0, 0, 0.25f, 1},
         true,
         false},
        {"flipped upside down",
         RECT{32, 1, 48, 8},
         {1, -1},
         {10, 300},
         {9.5f, 292.5f, 25.5f, 299.5f},
         {0.5f, 1 / 32.0f, 0.75f, 8 / 32.0f},
         false,
         true},
        {"doubled",
         RECT{0, 0, 16, 16},
         {2, 2},
         {5, 6},
         {4.5f, 5.5f, 36.5f, 37.5f},
         {0, 0, 0.25f, 0.5f},
         false,
         false},
    };
    ASSERT_EQ(sprite->Begin(), D3D_OK);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sprite->Draw(texture, c.source ? &*c.source : nullptr, &c.scaling, nullptr, 0,
                               &c.translation, 0x80ff4020u),
                  D3D_OK);
        const auto quad = LastQuad();
        // Must stop the test here, because Extents cannot handle an empty quad.
        ASSERT_EQ(quad.size(), 4u);
        CBox screen, uv;
        bool mirroredX = false, mirroredY = false;
        Extents(quad, screen, uv, mirroredX, mirroredY);
        EXPECT_FLOAT_EQ(screen.left, c.screen.left);
        EXPECT_FLOAT_EQ(screen.top, c.screen.top);
        EXPECT_FLOAT_EQ(screen.right, c.screen.right);
        EXPECT_FLOAT_EQ(screen.bottom, c.screen.bottom);
        EXPECT_FLOAT_EQ(uv.left, c.uv.left);
        EXPECT_FLOAT_EQ(uv.top, c.uv.top);
        EXPECT_FLOAT_EQ(uv.right, c.uv.right);
        EXPECT_FLOAT_EQ(uv.bottom, c.uv.bottom);
        EXPECT_EQ(mirroredX, c.mirroredX);
        EXPECT_EQ(mirroredY, c.mirroredY);
        for (const auto& v : quad)
        {
            EXPECT_EQ(v.colour, 0x80ff4020u);
            // The positions are already in screen space, so an rhw of 1 means no perspective in
            // the texture mapping.
            EXPECT_EQ(v.rhw, 1.0f);
        }
    }
    ASSERT_EQ(sprite->End(), D3D_OK);
}

TEST_F(SpriteTest, DrawsBlendedAndLeavesEveryStateAsItWas)
{
    // A device state unlike the sprite's own: depth on, culling, no blending, a mesh format and a
    // stream bound, another texture on stage 0, point filtering.
    IDirect3DTexture8* other = Texture(testfiles::DdsArgb(2, 2, std::vector<std::uint32_t>(4, 0xff00ff00u)));
    IDirect3DVertexBuffer8* stream = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(320, 0, 0x112, D3DPOOL_MANAGED, &stream), D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTexture(0, other);
    device->SetVertexShader(0x112);
    device->SetStreamSource(0, stream, 32);
    // Held by value, since the draws below change the device. It is taken once before the loop, so
    // the second pass would also show anything the first one left behind.
    const d3d8::DeviceState before = State();

    // Between Begin and End the state need only be back after End; a Draw on its own has to set up
    // and restore everything itself.
    for (bool bracketed : {true, false})
    {
        SCOPED_TRACE(bracketed ? "between Begin and End" : "on its own");
        d3d8::testing::ClearLog();
        if (bracketed)
        {
            ASSERT_EQ(sprite->Begin(), D3D_OK);
        }
        ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0, nullptr, 0xffffffffu), D3D_OK);
        if (bracketed)
        {
            ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0, nullptr, 0xffffffffu), D3D_OK);
            ASSERT_EQ(sprite->End(), D3D_OK);
        }
        ASSERT_FALSE(d3d8::testing::Draws().empty());
        // The state stored with the draw is what it was drawn with, so it can still be read after
        // the sprite has restored the device.
        const auto& drawn = d3d8::testing::Draws().front().state;
        EXPECT_EQ(d3d8::testing::Draws().front().fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        EXPECT_EQ(drawn.renderStates[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
        EXPECT_EQ(drawn.renderStates[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
        EXPECT_EQ(drawn.renderStates[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(drawn.renderStates[D3DRS_ZENABLE], DWORD(D3DZB_FALSE));
        EXPECT_EQ(drawn.renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
        EXPECT_EQ(drawn.stageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
        EXPECT_EQ(drawn.stageStates[0][D3DTSS_MAGFILTER], DWORD(D3DTEXF_POINT)); // the caller's filter
        EXPECT_EQ(drawn.textures[0], texture);

        const d3d8::DeviceState& after = State();
        // Whole arrays are compared, so a changed state is caught even if this test never set it.
        EXPECT_EQ(std::memcmp(after.renderStates, before.renderStates, sizeof before.renderStates), 0);
        EXPECT_EQ(std::memcmp(after.stageStates, before.stageStates, sizeof before.stageStates), 0);
        EXPECT_EQ(std::memcmp(after.transforms, before.transforms, sizeof before.transforms), 0);
        EXPECT_EQ(after.textures[0], static_cast<IDirect3DBaseTexture8*>(other));
        // DrawPrimitiveUP clears stream 0 in Direct3D 8, so the caller's buffer and stride come
        // back only if the sprite binds them again.
        EXPECT_EQ(after.streamSource, stream);
        EXPECT_EQ(after.streamStride, 32u);
        EXPECT_EQ(after.indices, before.indices);
        EXPECT_EQ(after.vertexShader, 0x112u);
    }
    stream->Release();
    other->Release();
}

TEST_F(SpriteTest, AFailedDrawStillRestoresAtEnd)
{
    device->SetVertexShader(0x112);
    const d3d8::DeviceState before = State();
    // Makes the sprite's draw call fail after Begin has succeeded, which leaves End as the place
    // where the state must be restored.
    d3d8::testing::FailCall("DrawPrimitiveUP", D3DERR_INVALIDCALL);
    ASSERT_EQ(sprite->Begin(), D3D_OK);
    // The device's error is handed back to the caller, yet the bracket stays open and the End
    // below succeeds.
    EXPECT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0, nullptr, 0xffffffffu), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D3D_OK);
    EXPECT_EQ(std::memcmp(State().renderStates, before.renderStates, sizeof before.renderStates), 0);
    EXPECT_EQ(State().textures[0], before.textures[0]);
    EXPECT_EQ(State().vertexShader, before.vertexShader);
    EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL); // not begun
}
