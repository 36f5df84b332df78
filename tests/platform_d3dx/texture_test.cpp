// Texture creation from image files on the recording device: sizes, levels, texels and failures.
#include "tests/platform_d3dx/D3dxFixture.h"

using namespace testfiles;

namespace
{

// Four texels by two, row by row. Blue rises by 4 along a row, while alpha and red differ between
// the rows, so a swapped row, column or channel shows up.
const std::vector<std::uint32_t> k4x2 = {0xff000000u, 0xff000004u, 0xff000008u, 0xff00000cu,
                                         0x80400000u, 0x80400004u, 0x80400008u, 0x8040000cu};

class TextureTest : public d3dxtest::D3dxTest
{
};

} // namespace

TEST_F(TextureTest, SizeAndLevelsComeFromTheCallOrTheImage)
{
    struct CCase
    {
        UINT width, height, levels;
        UINT expectWidth, expectHeight, expectLevels;
    };
    // Zero or D3DX_DEFAULT takes the image's size, and for levels the full chain: 4x2, 2x1, 1x1
    // makes 3, and 8x8 makes 4. Asking for 9 levels is cut to the 3 that exist.
    const CCase cases[] = {
        {0, 0, 1, 4, 2, 1},
        {0, 0, 0, 4, 2, 3},
        {8, 8, 0, 8, 8, 4},
        {8, 8, 1, 8, 8, 1},
        {2, 1, 1, 2, 1, 1},
        {0, 0, 9, 4, 2, 3},
        {D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 4, 2, 3},
        {1024, 512, 1, 1024, 512, 1},
    };
    const Bytes file = DdsArgb(4, 2, k4x2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " levels " << c.levels);
        IDirect3DTexture8* texture = Texture(file, c.width, c.height, c.levels);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetLevelCount(), c.expectLevels);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.expectWidth);
        EXPECT_EQ(desc.Height, c.expectHeight);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        texture->Release();
    }
}

TEST_F(TextureTest, LevelsHoldTheImageAndItsBoxAverages)
{
    // Both file formats carry the same texels and must give identical levels.
    for (const Bytes& file : {DdsArgb(4, 2, k4x2), Tga(4, 2, 32, false, true, k4x2)})
    {
        IDirect3DTexture8* texture = Texture(file, 0, 0, 0);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(Texels(texture, 0), k4x2);
        // Each texel averages a 2x2 block per channel. For the first, blue is (0 + 4 + 0 + 4) / 4
        // = 2, red (0 + 0x40) / 2 = 0x20, and alpha (0xff + 0x80) / 2 = 0xbf.8, rounded up to
        // 0xc0.
        EXPECT_EQ(Texels(texture, 1), (std::vector<std::uint32_t>{0xc0200002u, 0xc020000au}));
        // Level 1 is only one row high, so just its two texels are averaged: blue (2 + 0x0a) / 2 =
        // 6.
        EXPECT_EQ(Texels(texture, 2), (std::vector<std::uint32_t>{0xc0200006u}));
        texture->Release();
    }
    // A flat colour stays flat however it is resampled.
    IDirect3DTexture8* texture = Texture(Bmp(3, 3, false, std::vector<std::uint32_t>(9, 0x336699u)), 16, 8);
    ASSERT_NE(texture, nullptr);
    // 16 by 8 gives 128 texels. The source colours hold no alpha, and the result is opaque.
    EXPECT_EQ(Texels(texture, 0), std::vector<std::uint32_t>(128, 0xff336699u));
    texture->Release();
}

TEST_F(TextureTest, ColourKeyTurnsItsTexelsTransparent)
{
    IDirect3DTexture8* texture = nullptr;
    const Bytes file = DdsArgb(4, 2, k4x2);
    // The key equals texel 1 exactly. Texel 5, 0x80400004, has the same blue but must survive. The
    // size is unchanged and there is one level, so no filtering blurs the comparison.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), 0, 0, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                                  D3DX_DEFAULT, 0xff000004u, nullptr, nullptr, &texture),
              D3D_OK);
    auto expected = k4x2;
    // A keyed texel loses its colour as well as its alpha.
    expected[1] = 0;
    EXPECT_EQ(Texels(texture, 0), expected);
    texture->Release();
}

TEST_F(TextureTest, FailuresCreateNothing)
{
    struct CCase
    {
        const char* name;
        Bytes file;
        // Names the device call to make fail, or is null for none. The injected error is the
        // expected result too, so these cases also check that it is passed on unchanged.
        const char* failCall;
        D3DFORMAT format;
        HRESULT expected;
    };
    Bytes truncated = DdsArgb(4, 2, k4x2);
    // Cuts off the last 32-bit texel, so the header promises eight texels and the data holds
    // seven.
    truncated.resize(truncated.size() - 4);
    const std::vector<CCase> cases = {
        {"bad data", truncated, nullptr, D3DFMT_A8R8G8B8, D3DXERR_INVALIDDATA},
        {"empty", {}, nullptr, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        {"other format", DdsArgb(4, 2, k4x2), nullptr, D3DFMT_R5G6B5, D3DERR_INVALIDCALL},
        {"no video memory", DdsArgb(4, 2, k4x2), "CreateTexture", D3DFMT_A8R8G8B8, D3DERR_OUTOFVIDEOMEMORY},
        {"lock fails", DdsArgb(4, 2, k4x2), "Texture::LockRect", D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a failure injected for one case would carry over into the next.
        d3d8::testing::ClearFailures();
        if (c.failCall != nullptr)
        {
            d3d8::testing::FailCall(c.failCall, c.expected);
        }
        // A non-null start value proves that a failing call clears the output pointer.
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, c.file.data(), UINT(c.file.size()), 0, 0, 0, 0,
                                                      c.format, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                                      D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
                  c.expected);
        EXPECT_EQ(texture, nullptr);
        // In the lock case the texture already exists when the failure comes, so it has to be
        // released before returning.
        for (const auto& object : d3d8::testing::LiveObjects())
        {
            EXPECT_NE(object.kind, "Texture");
        }
    }
}
