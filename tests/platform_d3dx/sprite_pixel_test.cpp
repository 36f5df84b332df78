// Sprites on the OpenGL device: every texel lands on exactly one pixel, mirrored sprites extend to
// the left of their position, and the colour tints.
#include "platform/d3dx/d3dx8.h"
#include "tests/d3d8/GlFixture.h"
#include "tests/platform_d3dx/ImageFiles.h"

namespace
{

class SpritePixelTest : public d3d8test::GlTest
{
};

// 4 x 4 texels, each a different colour.
std::vector<std::uint32_t> Pattern()
{
    std::vector<std::uint32_t> texels;
    for (std::uint32_t y = 0; y < 4; ++y)
    {
        for (std::uint32_t x = 0; x < 4; ++x)
        {
            // One step in x or y changes a channel by 80, far beyond the tolerance of 1 used
            // below, so an image shifted by a single pixel cannot pass. The blue value never drops
            // below 255 - 120 - 60 = 75.
            texels.push_back(d3d8test::Rgb(int(x * 80), int(y * 80), int(255 - x * 40 - y * 20)));
        }
    }
    return texels;
}

} // namespace

TEST_F(SpritePixelTest, TexelsLandOnePerPixel)
{
    const auto pattern = Pattern();
    const auto file = testfiles::DdsArgb(4, 4, pattern);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), 0, 0, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3D_OK);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
    // Under linear filtering a sprite that is off by half a texel would blend neighbouring
    // colours, so exact texels show that texel and pixel centres coincide.
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Clear(0xff000000u);
    const D3DXVECTOR2 plain(10, 20), mirrored(40, 20), one(1, 1), mirror(-1, 1);
    ASSERT_EQ(sprite->Begin(), D3D_OK);
    ASSERT_EQ(sprite->Draw(texture, nullptr, &one, nullptr, 0, &plain, 0xffffffffu), D3D_OK);
    ASSERT_EQ(sprite->Draw(texture, nullptr, &mirror, nullptr, 0, &mirrored, 0xffffffffu), D3D_OK);
    // The right and bottom edges are exclusive, so this selects the 2 x 2 texels at columns and
    // rows 2 and 3.
    const RECT corner = {2, 2, 4, 4};
    const D3DXVECTOR2 tinted(60, 20);
    ASSERT_EQ(sprite->Draw(texture, &corner, &one, nullptr, 0, &tinted, 0xff808080u), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    const auto frame = Frame();
    ASSERT_EQ(frame.width, 800u);
    for (UINT y = 0; y < 4; ++y)
    {
        for (UINT x = 0; x < 4; ++x)
        {
            const std::uint32_t texel = pattern[y * 4 + x];
            EXPECT_TRUE(d3d8test::Near(frame.At(10 + x, 20 + y), texel, 1)) << "plain " << x << "," << y;
            // With a scale of -1 at x = 40 the image covers columns 36 to 39, and texel 0 lands at
            // 39.
            EXPECT_TRUE(d3d8test::Near(frame.At(39 - x, 20 + y), texel, 1)) << "mirrored " << x << "," << y;
        }
    }
    // Nothing outside the images.
    for (const auto& [x, y] :
         {std::pair<UINT, UINT>{9, 20}, {14, 20}, {10, 19}, {10, 24}, {35, 20}, {40, 20}})
    {
        // These pixels touch the images, which span columns 10 to 13 and 36 to 39 and rows 20 to
        // 23. The background must be exact, so the tolerance is 0.
        EXPECT_TRUE(d3d8test::Near(frame.At(x, y), 0xff000000u, 0)) << x << "," << y;
    }
    // The source rectangle's texels, halved by the tint.
    for (UINT y = 0; y < 2; ++y)
    {
        for (UINT x = 0; x < 2; ++x)
        {
            const std::uint32_t texel = pattern[(y + 2) * 4 + x + 2];
            // Channels are halved one by one so that no bit spills into the next. A value of 160
            // gives 80, while the tint gives 160 * 128 / 255, about 80.3; the tolerance of 2
            // covers such rounding.
            const std::uint32_t half = 0xff000000u | (((texel >> 16 & 0xff) / 2) << 16) |
                                       (((texel >> 8 & 0xff) / 2) << 8) | ((texel & 0xff) / 2);
            EXPECT_TRUE(d3d8test::Near(frame.At(60 + x, 20 + y), half, 2)) << "tinted " << x << "," << y;
        }
    }
    // Column 62 is just past the two-texel image, so the source rectangle must also limit the size
    // drawn.
    EXPECT_TRUE(d3d8test::Near(frame.At(62, 20), 0xff000000u, 0));
    sprite->Release();
    texture->Release();
}
