// TGA and BMP files, decoded by stb_image once our own checks have confirmed that the header describes
// a layout we accept and that the data holds every pixel it promises.
#include "platform/d3dx/detail/ByteReader.h"
#include "platform/d3dx/detail/Image.h"

#include <cstdlib>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Must be defined before stb_image.h is included, which reads it as its own limit on an image
// side. Raising kMaxImageSide above it would let files through the checks below that the library
// then refuses.
#define STBI_MAX_DIMENSIONS 4096
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace d3dx
{
namespace
{

constexpr std::size_t kTgaHeaderSize = 18;
constexpr std::uint8_t kTgaTrueColour = 2;
constexpr std::uint8_t kTgaTrueColourRle = 10;
// Descriptor bit for rows stored from right to left; files that set it are refused.
constexpr std::uint8_t kTgaRightToLeft = 0x10;

constexpr std::size_t kBmpFileHeaderSize = 14;

// Takes 64 bits so that unsigned TGA sides and a BMP height that has just been negated can both be
// passed without wrapping.
bool SideInRange(std::int64_t side)
{
    return side >= 1 && side <= kMaxImageSide;
}

// Walks the run-length packets: they must cover exactly width x height pixels inside the data.
bool TgaRunsFit(const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t pixels,
                std::size_t bytesPerPixel)
{
    std::size_t done = 0;
    while (done < pixels)
    {
        if (offset >= size)
        {
            return false;
        }
        const std::uint8_t packet = data[offset++];
        // The low seven bits hold the pixel count minus one, and the top bit marks a run that
        // stores a single pixel. At 3 bytes per pixel, 0x82 covers 3 pixels with 3 bytes, while
        // 0x02 covers 3 pixels with 9 bytes.
        const std::size_t count = (packet & 0x7f) + 1u;
        const std::size_t bytes = (packet & 0x80) ? bytesPerPixel : count * bytesPerPixel;
        // Neither subtraction can wrap: done is below pixels in this loop, and offset is at most
        // size after the read above. A packet reaching past the last pixel is refused, even if its
        // bytes are present.
        if (count > pixels - done || bytes > size - offset)
        {
            return false;
        }
        offset += bytes;
        done += count;
    }
    return true;
}

bool TgaHeaderAcceptable(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size < kTgaHeaderSize)
    {
        return false;
    }
    const std::uint8_t idLength = data[0], colourMapType = data[1], imageType = data[2];
    const std::uint32_t width = ReadU16(data + 12), height = ReadU16(data + 14);
    const std::uint8_t depth = data[16], descriptor = data[17];
    if (colourMapType != 0 || (imageType != kTgaTrueColour && imageType != kTgaTrueColourRle))
    {
        return false;
    }
    if ((depth != 24 && depth != 32) || (descriptor & kTgaRightToLeft) || !SideInRange(width) ||
        !SideInRange(height))
    {
        return false;
    }
    // The optional identification field sits between header and pixels, so an idLength of 5 puts
    // the first pixel at byte 23.
    const std::size_t offset = kTgaHeaderSize + idLength;
    const std::size_t pixels = std::size_t(width) * height, bytesPerPixel = depth / 8u;
    // Has to precede the size - offset below, which would wrap otherwise.
    if (offset > size)
    {
        return false;
    }
    if (imageType == kTgaTrueColour)
    {
        return pixels * bytesPerPixel <= size - offset;
    }
    return TgaRunsFit(data, size, offset, pixels, bytesPerPixel);
}

// Every palette index of the first `width` pixels of each row must name an entry of the palette.
bool BmpIndicesFit(const std::uint8_t* rows, std::size_t rowBytes, std::uint32_t width, std::uint32_t height,
                   std::uint32_t bitCount, std::uint32_t paletteSize)
{
    const std::uint32_t perByte = 8 / bitCount, mask = (1u << bitCount) - 1;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        const std::uint8_t* row = rows + std::size_t(y) * rowBytes;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            // The leftmost pixel sits in the highest bits of its byte. With 4 bits per pixel, x =
            // 0 gives shift 4 and x = 1 gives shift 0.
            const std::uint32_t shift = 8 - bitCount * (x % perByte + 1);
            if (((row[x / perByte] >> shift) & mask) >= paletteSize)
            {
                return false;
            }
        }
    }
    return true;
}

bool BmpHeaderAcceptable(const std::uint8_t* data, std::size_t size)
{
    // The 54 bytes required here cover every header field read below, the last of which ends at
    // byte 50.
    if (data == nullptr || size < kBmpFileHeaderSize + 40 || data[0] != 'B' || data[1] != 'M')
    {
        return false;
    }
    const std::uint32_t pixelOffset = ReadU32(data + 10);
    const std::uint32_t infoSize = ReadU32(data + 14);
    if (infoSize != 40 && infoSize != 56 && infoSize != 108 && infoSize != 124)
    {
        return false;
    }
    const std::int64_t width = ReadS32(data + 18);
    const std::int64_t signedHeight = ReadS32(data + 22);
    // A negative height marks rows stored top down. It is negated in 64 bits because the lowest
    // 32-bit value has no positive counterpart in 32 bits.
    const std::int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    const std::uint32_t planes = ReadU16(data + 26), bitCount = ReadU16(data + 28);
    const std::uint32_t compression = ReadU32(data + 30);
    const std::uint32_t coloursUsed = ReadU32(data + 46);
    if (planes != 1 || !SideInRange(width) || !SideInRange(height))
    {
        return false;
    }
    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    const bool direct = bitCount == 16 || bitCount == 24 || bitCount == 32;
    constexpr std::uint32_t kRgb = 0, kBitFields = 3;
    if (!(paletted || direct) ||
        !(compression == kRgb || (compression == kBitFields && bitCount != 24 && direct)))
    {
        return false;
    }
    std::uint64_t tablesEnd = kBmpFileHeaderSize + std::uint64_t(infoSize);
    // Only the 40-byte header is followed by separate masks; the longer ones have room for them
    // inside.
    if (compression == kBitFields && infoSize == 40)
    {
        tablesEnd += 12; // the three colour masks follow the header
    }
    std::uint32_t paletteSize = 0;
    if (paletted)
    {
        // Zero colours used stands for a full palette, so 4 bits per pixel means 16 entries, or 64
        // bytes.
        paletteSize = coloursUsed == 0 ? (1u << bitCount) : coloursUsed;
        if (paletteSize > (1u << bitCount))
        {
            return false;
        }
        tablesEnd += std::uint64_t(paletteSize) * 4;
    }
    // Rows are padded to whole 4-byte units. Five pixels of 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes.
    const std::uint64_t rowBytes = (std::uint64_t(width) * bitCount + 31) / 32 * 4;
    const std::uint64_t pixelBytes = rowBytes * std::uint64_t(height);
    // The order matters: pixelOffset is known to be within size before it is subtracted from it.
    // The first test keeps the pixels from overlapping the headers and palette.
    if (tablesEnd > pixelOffset || pixelOffset > size || pixelBytes > size - pixelOffset)
    {
        return false;
    }
    // Comes last because it reads the pixel rows, whose extent has just been confirmed.
    return !paletted || BmpIndicesFit(data + pixelOffset, rowBytes, std::uint32_t(width),
                                      std::uint32_t(height), bitCount, paletteSize);
}

// Shared last step of both formats, to be called after the matching header check. A failure inside
// the library gives nullopt.
std::optional<CImage> DecodeWithStb(const std::uint8_t* data, std::size_t size)
{
    // The library takes the length as an int, so a larger size would not survive the cast below.
    if (size > std::size_t(INT32_MAX))
    {
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for four channels whatever the file holds, which is why the loop can step 4
    // bytes per pixel and ignore channels.
    stbi_uc* rgba = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (rgba == nullptr)
    {
        return std::nullopt;
    }
    CImage image;
    image.width = std::uint32_t(width);
    image.height = std::uint32_t(height);
    image.texels.resize(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < image.texels.size(); ++i)
    {
        const stbi_uc* p = rgba + 4 * i;
        // The library delivers red, green, blue, alpha, while PackArgb is given alpha first.
        image.texels[i] = PackArgb(p[3], p[0], p[1], p[2]);
    }
    stbi_image_free(rgba);
    return image;
}

} // namespace

std::optional<CImage> DecodeTga(const std::uint8_t* data, std::size_t size)
{
    if (!TgaHeaderAcceptable(data, size))
    {
        return std::nullopt;
    }
    return DecodeWithStb(data, size);
}

std::optional<CImage> DecodeBmp(const std::uint8_t* data, std::size_t size)
{
    if (!BmpHeaderAcceptable(data, size))
    {
        return std::nullopt;
    }
    return DecodeWithStb(data, size);
}

// TGA has no signature at its start, so it is what remains after the other two. No acceptable TGA
// is lost by this: one beginning with "DDS " or "BM" would have a non-zero colour map type, which
// TgaHeaderAcceptable refuses.
std::optional<CImage> DecodeImage(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr)
    {
        return std::nullopt;
    }
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0)
    {
        return DecodeDds(data, size);
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    {
        return DecodeBmp(data, size);
    }
    return DecodeTga(data, size);
}

} // namespace d3dx
