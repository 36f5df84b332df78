// DDS files: uncompressed pixel formats described by bit masks (RGB, luminance, alpha only) and the
// block-compressed DXT1, DXT3 and DXT5 formats. Only the top level is read; further levels, when the
// file has them, are left alone because the loader builds its own chain.
#include "platform/d3dx/detail/ByteReader.h"
#include "platform/d3dx/detail/Image.h"

#include <bit>
#include <cstring>

namespace d3dx
{
namespace
{

constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kHeaderSize = 124;
constexpr std::size_t kPixelFormatOffset = 72; // inside the header
constexpr std::uint32_t kPixelFormatSize = 32;

constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfAlphaOnly = 0x2;
constexpr std::uint32_t kPfFourCc = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kPfLuminance = 0x20000;

constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;

constexpr std::uint32_t FourCc(char a, char b, char c, char d)
{
    // The first letter lands in the low byte, the order in which ReadU32 delivers the code from
    // the file. The step through uint8_t stops a negative char from spreading its sign over the
    // other letters.
    return std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8) |
           (std::uint32_t(std::uint8_t(c)) << 16) | (std::uint32_t(std::uint8_t(d)) << 24);
}

// One channel of a mask-described pixel, scaled to 0..255.
struct CChannel
{
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    explicit CChannel(std::uint32_t m) : mask(m)
    {
        // An empty mask has no lowest set bit to shift by. It keeps max at 0, and Extract returns
        // before dividing by it.
        if (mask != 0)
        {
            shift = std::countr_zero(mask);
            max = std::uint64_t(mask) >> shift;
        }
    }

    std::uint32_t Extract(std::uint32_t pixel, std::uint32_t absent) const
    {
        if (mask == 0)
        {
            return absent;
        }
        const std::uint64_t v = (pixel & mask) >> shift;
        // Adding half of max rounds to nearest. For the mask 0xF800 shift is 11 and max is 31, so
        // a field of 16 gives (4080 + 15) / 31 = 132. The product needs 64 bits because a mask may
        // span the whole word.
        return std::uint32_t((v * 255 + max / 2) / max);
    }
};

void ExpandColour565(std::uint16_t c, std::uint32_t rgb[3])
{
    const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Scales 5 and 6 bit fields to the full 0..255 with rounding: 31 gives 255, and a green of 32
    // gives (8160 + 31) / 63 = 130.
    rgb[0] = (r * 255 + 15) / 31;
    rgb[1] = (g * 255 + 31) / 63;
    rgb[2] = (b * 255 + 15) / 31;
}

// The four colours of a colour block; with three-colour mode the fourth is transparent black.
void DecodeColourBlock(const std::uint8_t* block, bool allowThreeColour, std::uint32_t out[16])
{
    const std::uint16_t c0 = ReadU16(block), c1 = ReadU16(block + 2);
    std::uint32_t p[4][3];
    ExpandColour565(c0, p[0]);
    ExpandColour565(c1, p[1]);
    std::uint32_t palette[4];
    // The order of the two packed colours selects the mode. DXT3 and DXT5 carry alpha separately,
    // so their callers rule out the three-colour mode whatever the order.
    const bool fourColour = !allowThreeColour || c0 > c1;
    for (int k = 0; k < 3; ++k)
    {
        if (fourColour)
        {
            // The two extra colours lie a third of the way from either end: 255 and 0 give 170 and
            // 85.
            p[2][k] = (2 * p[0][k] + p[1][k] + 1) / 3;
            p[3][k] = (p[0][k] + 2 * p[1][k] + 1) / 3;
        }
        else
        {
            p[2][k] = (p[0][k] + p[1][k]) / 2;
            p[3][k] = 0;
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        palette[i] = PackArgb(255, p[i][0], p[i][1], p[i][2]);
    }
    // The loop above gave every entry full alpha, so the transparent one has to be cleared
    // afterwards.
    if (!fourColour)
    {
        palette[3] = 0;
    }
    const std::uint32_t bits = ReadU32(block + 4);
    for (int i = 0; i < 16; ++i)
    {
        // Two bits per texel, lowest first and row by row: texel 5, the second of the second row,
        // uses bits 10 and 11.
        out[i] = palette[(bits >> (2 * i)) & 3];
    }
}

// Replaces only the alpha byte, so the colours must already be in out. Each byte holds two texels,
// the low half first, and multiplying by 17 spreads 0..15 evenly over 0..255: 8 becomes 136.
void DecodeExplicitAlpha(const std::uint8_t* block, std::uint32_t out[16])
{
    for (int i = 0; i < 16; ++i)
    {
        const std::uint32_t a = (block[i / 2] >> (4 * (i % 2))) & 15;
        out[i] = (out[i] & 0x00ffffffu) | ((a * 17) << 24);
    }
}

void DecodeInterpolatedAlpha(const std::uint8_t* block, std::uint32_t out[16])
{
    std::uint32_t a[8];
    a[0] = block[0];
    a[1] = block[1];
    // A larger first value means six steps between the two ends: 255 and 0 give (6 * 255 + 3) / 7
    // = 219 as the first. Otherwise there are four steps, and the last two entries are fixed at 0
    // and 255.
    if (a[0] > a[1])
    {
        for (int i = 1; i < 7; ++i)
        {
            a[i + 1] = ((7 - i) * a[0] + i * a[1] + 3) / 7;
        }
    }
    else
    {
        for (int i = 1; i < 5; ++i)
        {
            a[i + 1] = ((5 - i) * a[0] + i * a[1] + 2) / 5;
        }
        a[6] = 0;
        a[7] = 255;
    }
    // Sixteen indices of three bits fill 48 bits. They are gathered in one 64-bit word because
    // some cross byte borders, and texel 10 even crosses bit 32.
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
    {
        bits |= std::uint64_t(block[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i)
    {
        out[i] = (out[i] & 0x00ffffffu) | (a[(bits >> (3 * i)) & 7] << 24);
    }
}

std::optional<CImage> DecodeCompressed(const std::uint8_t* pixels, std::size_t available, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t fourCc)
{
    const bool dxt1 = fourCc == FourCc('D', 'X', 'T', '1');
    const std::size_t blockSize = dxt1 ? 8 : 16;
    // Partly covered blocks are stored whole, so a width of 5 takes two blocks per row. The size
    // test counts them in full before any block is read.
    const std::size_t blocksWide = (std::size_t(width) + 3) / 4, blocksHigh = (std::size_t(height) + 3) / 4;
    if (blocksWide * blocksHigh * blockSize > available)
    {
        return std::nullopt;
    }
    CImage image;
    image.width = width;
    image.height = height;
    image.texels.resize(std::size_t(width) * height);
    for (std::size_t by = 0; by < blocksHigh; ++by)
    {
        for (std::size_t bx = 0; bx < blocksWide; ++bx)
        {
            const std::uint8_t* block = pixels + (by * blocksWide + bx) * blockSize;
            std::uint32_t texels[16];
            if (dxt1)
            {
                DecodeColourBlock(block, true, texels);
            }
            else
            {
                // The 16-byte formats put the alpha half first and the colour half second. Colours
                // are decoded first because the alpha decoders keep what they find in the lower 24
                // bits.
                DecodeColourBlock(block + 8, false, texels);
                if (fourCc == FourCc('D', 'X', 'T', '3'))
                {
                    DecodeExplicitAlpha(block, texels);
                }
                else
                {
                    DecodeInterpolatedAlpha(block, texels);
                }
            }
            for (std::size_t i = 0; i < 16; ++i)
            {
                const std::size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks at the right and bottom border can reach past the image. At width 5 the
                // second block covers columns 4 to 7, and only column 4 is kept.
                if (x < width && y < height)
                {
                    image.texels[y * width + x] = texels[i];
                }
            }
        }
    }
    return image;
}

// format points at the 32-byte pixel format: flags at 4, bit count at 12, and the four masks from
// 16 on. RGB takes precedence over luminance when both flags are set.
std::optional<CImage> DecodeMasked(const std::uint8_t* pixels, std::size_t available, std::uint32_t width,
                                   std::uint32_t height, const std::uint8_t* format)
{
    const std::uint32_t flags = ReadU32(format + 4);
    const std::uint32_t bitCount = ReadU32(format + 12);
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    {
        return std::nullopt;
    }
    const std::uint64_t usable = bitCount == 32 ? 0xffffffffull : (1ull << bitCount) - 1;
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    bool grey = false;
    if (flags & kPfRgb)
    {
        red = ReadU32(format + 16);
        green = ReadU32(format + 20);
        blue = ReadU32(format + 24);
        if (red == 0 && green == 0 && blue == 0)
        {
            return std::nullopt;
        }
    }
    else if (flags & kPfLuminance)
    {
        red = ReadU32(format + 16);
        grey = true;
        if (red == 0)
        {
            return std::nullopt;
        }
    }
    else if (!(flags & kPfAlphaOnly))
    {
        return std::nullopt;
    }
    // Without either flag the mask stays 0 and every texel comes out opaque. A flag with an empty
    // mask is a contradiction, and the file is refused.
    if (flags & (kPfAlphaPixels | kPfAlphaOnly))
    {
        alpha = ReadU32(format + 28);
        if (alpha == 0)
        {
            return std::nullopt;
        }
    }
    for (std::uint32_t mask : {red, green, blue, alpha})
    {
        // A mask may not name bits beyond the pixel: at 16 bits anything above 0xffff is refused.
        if ((mask & ~usable) != 0)
        {
            return std::nullopt;
        }
    }
    const std::size_t bytesPerPixel = bitCount / 8;
    // Pixels are read as one continuous run with no padding between rows, so this product is all
    // the data the loop touches.
    if (std::size_t(width) * height * bytesPerPixel > available)
    {
        return std::nullopt;
    }
    const CChannel r(red), g(green), b(blue), a(alpha);
    const bool alphaOnly = !(flags & (kPfRgb | kPfLuminance));
    CImage image;
    image.width = width;
    image.height = height;
    image.texels.resize(std::size_t(width) * height);
    for (std::size_t i = 0; i < image.texels.size(); ++i)
    {
        const std::uint8_t* p = pixels + i * bytesPerPixel;
        std::uint32_t pixel = 0;
        for (std::size_t k = 0; k < bytesPerPixel; ++k)
        {
            pixel |= std::uint32_t(p[k]) << (8 * k);
        }
        const std::uint32_t av = a.Extract(pixel, 255);
        if (alphaOnly)
        {
            image.texels[i] = PackArgb(av, 0, 0, 0);
        }
        else if (grey)
        {
            const std::uint32_t l = r.Extract(pixel, 0);
            image.texels[i] = PackArgb(av, l, l, l);
        }
        else
        {
            image.texels[i] = PackArgb(av, r.Extract(pixel, 0), g.Extract(pixel, 0), b.Extract(pixel, 0));
        }
    }
    return image;
}

} // namespace

std::optional<CImage> DecodeDds(const std::uint8_t* data, std::size_t size)
{
    // The length is tested first, which covers every header and pixel format read below.
    if (data == nullptr || size < kMagicSize + kHeaderSize || std::memcmp(data, "DDS ", 4) != 0)
    {
        return std::nullopt;
    }
    const std::uint8_t* header = data + kMagicSize;
    const std::uint8_t* format = header + kPixelFormatOffset;
    const std::uint32_t height = ReadU32(header + 8), width = ReadU32(header + 12);
    const std::uint32_t caps2 = ReadU32(header + 108);
    if (ReadU32(header) != kHeaderSize || ReadU32(format) != kPixelFormatSize)
    {
        return std::nullopt;
    }
    // Besides refusing empty images, the limit keeps the size products in both decoders small:
    // 4096 * 4096 * 4 is 64 MiB.
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
    {
        return std::nullopt;
    }
    if (caps2 & (kCaps2CubeMap | kCaps2Volume))
    {
        return std::nullopt;
    }
    const std::uint8_t* pixels = data + kMagicSize + kHeaderSize;
    const std::size_t available = size - kMagicSize - kHeaderSize;
    const std::uint32_t flags = ReadU32(format + 4);
    // A four-character code decides the format by itself; the masks are consulted only without
    // this flag.
    if (flags & kPfFourCc)
    {
        const std::uint32_t fourCc = ReadU32(format + 8);
        if (fourCc != FourCc('D', 'X', 'T', '1') && fourCc != FourCc('D', 'X', 'T', '3') &&
            fourCc != FourCc('D', 'X', 'T', '5'))
        {
            return std::nullopt;
        }
        return DecodeCompressed(pixels, available, width, height, fourCc);
    }
    return DecodeMasked(pixels, available, width, height, format);
}

} // namespace d3dx
