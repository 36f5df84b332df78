// Resampling to the requested texture size and the box-filtered levels of a mip chain.
#include "platform/d3dx/detail/Image.h"

#include <algorithm>

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include "stb_image_resize.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace d3dx
{

// Neither image's sides may be 0, and the new ones must fit an int when multiplied by 4, since stb
// takes row strides in bytes.
CImage Resample(const CImage& image, std::uint32_t width, std::uint32_t height)
{
    CImage out;
    out.width = width;
    out.height = height;
    out.texels.resize(std::size_t(width) * height);
    // An unchanged size skips the filter and returns the texels exactly as they were.
    if (width == image.width && height == image.height)
    {
        out.texels = image.texels;
        return out;
    }
    // The texels are 0xAARRGGBB words, so in memory each is B, G, R, A: alpha is channel 3, and stb
    // weights the colours by it so that transparent texels do not bleed into their neighbours.
    stbir_resize_uint8_generic(
        reinterpret_cast<const unsigned char*>(image.texels.data()), int(image.width), int(image.height),
        int(image.width * 4), reinterpret_cast<unsigned char*>(out.texels.data()), int(width), int(height),
        int(width * 4), 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

CImage HalveBox(const CImage& image)
{
    CImage out;
    // An odd side rounds down: a width of 5 gives 2, and the reads cover columns 0 to 3. The lower
    // bound of 1 lets a 4 x 1 image shrink on to 2 x 1 and then 1 x 1.
    out.width = std::max(1u, image.width / 2);
    out.height = std::max(1u, image.height / 2);
    out.texels.resize(std::size_t(out.width) * out.height);
    // A side of 1 has no second texel to read, so the block narrows there and count falls to 2 or
    // 1.
    const std::uint32_t stepX = image.width > 1 ? 2 : 1, stepY = image.height > 1 ? 2 : 1;
    const std::uint32_t count = stepX * stepY;
    for (std::uint32_t y = 0; y < out.height; ++y)
    {
        for (std::uint32_t x = 0; x < out.width; ++x)
        {
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (std::uint32_t dy = 0; dy < stepY; ++dy)
            {
                for (std::uint32_t dx = 0; dx < stepX; ++dx)
                {
                    const std::uint32_t t = image.At(x * stepX + dx, y * stepY + dy);
                    for (int c = 0; c < 4; ++c)
                    {
                        sum[c] += (t >> (8 * c)) & 0xff;
                    }
                }
            }
            std::uint32_t texel = 0;
            for (int c = 0; c < 4; ++c)
            {
                // Each channel is averaged by itself and rounded to nearest: a sum of 10 over four
                // texels gives (10 + 2) / 4 = 3.
                texel |= ((sum[c] + count / 2) / count) << (8 * c);
            }
            out.texels[std::size_t(y) * out.width + x] = texel;
        }
    }
    return out;
}

std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t levels = 1;
    // Halves with the same rounding as HalveBox, so the count matches the chain it produces. The
    // longer side decides: 256 x 64 has 9 levels, and 5 x 3 has 3 (5, 2, 1).
    for (std::uint32_t side = std::max(width, height); side > 1; side /= 2)
    {
        ++levels;
    }
    return levels;
}

} // namespace d3dx
