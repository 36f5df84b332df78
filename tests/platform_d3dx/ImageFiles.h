// Small image files built byte by byte for the decoder tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testfiles
{

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

inline void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        b[at + i] = std::uint8_t(v >> (8 * i));
    }
}

inline void Append32(Bytes& b, std::uint32_t v)
{
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

constexpr std::uint32_t kDdsRgb = 0x40, kDdsAlphaPixels = 0x1, kDdsFourCc = 0x4, kDdsLuminance = 0x20000;

// "DDS " and a 124-byte header; pixel data to be appended by the caller.
inline Bytes DdsHeader(std::uint32_t width, std::uint32_t height, std::uint32_t formatFlags,
                       std::uint32_t fourCcOrBits, std::uint32_t r = 0, std::uint32_t g = 0,
                       std::uint32_t b = 0, std::uint32_t a = 0)
{
    Bytes d(128, 0);
    d[0] = 'D', d[1] = 'D', d[2] = 'S', d[3] = ' ';
    Put32(d, 4, 124);
    Put32(d, 8, 0x1007); // caps, height, width, pixel format
    Put32(d, 12, height);
    Put32(d, 16, width);
    Put32(d, 76, 32);
    Put32(d, 80, formatFlags);
    if (formatFlags & kDdsFourCc)
    {
        Put32(d, 84, fourCcOrBits);
    }
    else
    {
        Put32(d, 88, fourCcOrBits);
        Put32(d, 92, r);
        Put32(d, 96, g);
        Put32(d, 100, b);
        Put32(d, 104, a);
    }
    Put32(d, 108, 0x1000);
    return d;
}

inline std::uint32_t FourCc(const char* s)
{
    return std::uint32_t(std::uint8_t(s[0])) | (std::uint32_t(std::uint8_t(s[1])) << 8) |
           (std::uint32_t(std::uint8_t(s[2])) << 16) | (std::uint32_t(std::uint8_t(s[3])) << 24);
}

// A 32-bit A8R8G8B8 DDS of the given texels (row-major, top row first).
inline Bytes DdsArgb(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& texels)
{
    Bytes d = DdsHeader(width, height, kDdsRgb | kDdsAlphaPixels, 32, 0xff0000, 0xff00, 0xff, 0xff000000u);
    for (std::uint32_t t : texels)
    {
        Append32(d, t);
    }
    return d;
}

// A TGA of 24 or 32 bits; texels given top row first, stored in the file's own row order; with rle, each
// row is written as one run-length packet per texel (raw packets otherwise).
inline Bytes Tga(std::uint32_t width, std::uint32_t height, int bits, bool topLeft, bool rle,
                 const std::vector<std::uint32_t>& texels)
{
    Bytes t(18, 0);
    t[2] = rle ? 10 : 2;
    Put16(t, 12, width);
    Put16(t, 14, height);
    t[16] = std::uint8_t(bits);
    t[17] = std::uint8_t((topLeft ? 0x20 : 0) | (bits == 32 ? 8 : 0));
    for (std::uint32_t row = 0; row < height; ++row)
    {
        const std::uint32_t y = topLeft ? row : height - 1 - row;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint32_t c = texels[y * width + x];
            if (rle)
            {
                t.push_back(0x80); // a run of one
            }
            t.push_back(std::uint8_t(c));
            t.push_back(std::uint8_t(c >> 8));
            t.push_back(std::uint8_t(c >> 16));
            if (bits == 32)
            {
                t.push_back(std::uint8_t(c >> 24));
            }
        }
    }
    return t;
}

// A 24-bit BMP (bottom-up unless topDown) or an 8-bit paletted one when palette is not empty (then the
// texels are palette indices).
inline Bytes Bmp(std::int32_t width, std::int32_t height, bool topDown,
                 const std::vector<std::uint32_t>& texels, const std::vector<std::uint32_t>& palette = {})
{
    const int bits = palette.empty() ? 24 : 8;
    const std::uint32_t rowBytes = (std::uint32_t(width) * bits + 31) / 32 * 4;
    const std::uint32_t offset = 54 + std::uint32_t(palette.size()) * 4;
    Bytes b(offset + rowBytes * std::uint32_t(height), 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, std::uint32_t(b.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, std::uint32_t(width));
    Put32(b, 22, std::uint32_t(topDown ? -height : height));
    Put16(b, 26, 1);
    Put16(b, 28, std::uint32_t(bits));
    Put32(b, 46, std::uint32_t(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        Put32(b, 54 + i * 4, palette[i]);
    }
    for (std::int32_t row = 0; row < height; ++row)
    {
        const std::int32_t y = topDown ? row : height - 1 - row;
        std::uint8_t* out = b.data() + offset + std::size_t(row) * rowBytes;
        for (std::int32_t x = 0; x < width; ++x)
        {
            const std::uint32_t c = texels[std::size_t(y) * width + x];
            if (bits == 8)
            {
                out[x] = std::uint8_t(c);
            }
            else
            {
                out[x * 3] = std::uint8_t(c);
                out[x * 3 + 1] = std::uint8_t(c >> 8);
                out[x * 3 + 2] = std::uint8_t(c >> 16);
            }
        }
    }
    return b;
}

} // namespace testfiles
