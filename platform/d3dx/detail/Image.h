// Decoded images as the texture loader works with them: 32-bit ARGB texels, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace d3dx
{

// Largest width or height any image file may declare.
constexpr std::uint32_t kMaxImageSide = 4096;

struct CImage
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> texels; // width * height, 0xAARRGGBB, row-major from the top row

    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return texels[std::size_t(y) * width + x]; }
};

// Each reader checks every header field against the data before it touches the pixels and answers
// nothing for a file it cannot read completely.
std::optional<CImage> DecodeDds(const std::uint8_t* data, std::size_t size);
std::optional<CImage> DecodeTga(const std::uint8_t* data, std::size_t size);
std::optional<CImage> DecodeBmp(const std::uint8_t* data, std::size_t size);

// Picks the reader by the file's signature ("DDS ", "BM", else TGA, which has none).
std::optional<CImage> DecodeImage(const std::uint8_t* data, std::size_t size);

// Triangle-filtered resampling to another size (both sides at least 1).
CImage Resample(const CImage& image, std::uint32_t width, std::uint32_t height);

// The next level of a mip chain: each texel the average of the 2 x 2 block above it (1 x 2 or 2 x 1
// where a side is already 1).
CImage HalveBox(const CImage& image);

// Number of levels of a complete chain down to 1 x 1.
std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height);

} // namespace d3dx
