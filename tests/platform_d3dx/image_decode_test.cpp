// Image readers on small hand-made files: every accepted layout gives the same texels, damaged or
// unsupported files are refused.
#include "platform/d3dx/detail/Image.h"
#include "tests/platform_d3dx/ImageFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testfiles;
using d3dx::CImage;

namespace
{

// Top row red, green; bottom row blue, half-transparent white.
const std::vector<std::uint32_t> kTexels = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0x80ffffffu};

// Expected texels for layouts that carry no alpha: 0x80ffffff becomes 0xffffffff. The parameter is
// a copy, so kTexels stays as it is.
std::vector<std::uint32_t> Opaque(std::vector<std::uint32_t> t)
{
    for (auto& c : t)
    {
        c |= 0xff000000u;
    }
    return t;
}

// DecodeImage gets bytes and a length but no file name, so these cases also check that the format
// is recognised from the content.
std::optional<CImage> Decode(const Bytes& b)
{
    return d3dx::DecodeImage(b.data(), b.size());
}

struct CGoodFile
{
    const char* name;
    std::function<Bytes()> make;
    std::vector<std::uint32_t> expected;
};

// The image is 2 by 2, so four pixels are needed. A non-zero alpha mask also sets the header's
// alpha flag.
Bytes Dds16(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a,
            std::vector<std::uint16_t> pixels)
{
    Bytes d = DdsHeader(2, 2, kDdsRgb | (a ? kDdsAlphaPixels : 0), 16, r, g, b, a);
    for (auto p : pixels)
    {
        d.push_back(std::uint8_t(p));
        d.push_back(std::uint8_t(p >> 8));
    }
    return d;
}

} // namespace

TEST(ImageDecode, AcceptedLayoutsGiveTheSameTexels)
{
    const std::vector<CGoodFile> files = {
        {"dds a8r8g8b8", [] { return DdsArgb(2, 2, kTexels); }, kTexels},
        {"dds x8r8g8b8",
         []
         {
             Bytes d = DdsHeader(2, 2, kDdsRgb, 32, 0xff0000, 0xff00, 0xff);
             for (auto t : kTexels)
             {
                 // The unused top byte is stored as zero, yet the expected texels are opaque:
                 // without an alpha mask the byte must not be taken for alpha.
                 Append32(d, t & 0xffffff);
             }
             return d;
         },
         Opaque(kTexels)},
        {"dds r8g8b8",
         []
         {
             Bytes d = DdsHeader(2, 2, kDdsRgb, 24, 0xff0000, 0xff00, 0xff);
             for (auto t : kTexels)
             {
                 // The masks put blue in the lowest byte, so blue is written first.
                 d.insert(d.end(), {std::uint8_t(t), std::uint8_t(t >> 8), std::uint8_t(t >> 16)});
             }
             return d;
         },
         Opaque(kTexels)},
        {"dds r5g6b5",
         [] {
             // A full 5-bit or 6-bit channel has to widen to 255, not to 248 or 252, for these
             // pixels to equal the 8-bit ones.
             return Dds16(0xf800, 0x07e0, 0x001f, 0, {0xf800, 0x07e0, 0x001f, 0xffff});
         },
         Opaque(kTexels)},
        {"dds a1r5g5b5",
         [] {
             // The top bit is alpha. 0x7fff has it clear, so the last texel is fully transparent
             // but keeps its white colour.
             return Dds16(0x7c00, 0x03e0, 0x001f, 0x8000, {0xfc00, 0x83e0, 0x801f, 0x7fff});
         },
         {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0x00ffffffu}},
        {"dds luminance",
         []
         {
             // A single mask is given, and its value goes to all three colour channels: 0x80
             // becomes 0xff808080.
             Bytes d = DdsHeader(2, 1, kDdsLuminance, 8, 0xff);
             d.insert(d.end(), {0x00, 0x80});
             return d;
         },
         {0xff000000u, 0xff808080u}},
        {"tga 24 bottom-left", [] { return Tga(2, 2, 24, false, false, kTexels); }, Opaque(kTexels)},
        {"tga 24 top-left", [] { return Tga(2, 2, 24, true, false, kTexels); }, Opaque(kTexels)},
        {"tga 32 bottom-left", [] { return Tga(2, 2, 32, false, false, kTexels); }, kTexels},
        {"tga 32 top-left", [] { return Tga(2, 2, 32, true, false, kTexels); }, kTexels},
        {"tga 24 rle", [] { return Tga(2, 2, 24, false, true, kTexels); }, Opaque(kTexels)},
        {"tga 32 rle top-left", [] { return Tga(2, 2, 32, true, true, kTexels); }, kTexels},
        {"bmp 24 bottom-up", [] { return Bmp(2, 2, false, kTexels); }, Opaque(kTexels)},
        {"bmp 24 top-down", [] { return Bmp(2, 2, true, kTexels); }, Opaque(kTexels)},
        {"bmp 8 paletted",
         [] {
             // The texels are indices and kTexels is the palette. The last entry has 0x80 in its
             // top byte, which must be ignored, as the result is expected to be opaque.
             return Bmp(2, 2, false, {0, 1, 2, 3}, kTexels);
         },
         Opaque(kTexels)},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        const auto image = Decode(file.make());
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width * image->height, file.expected.size());
        EXPECT_EQ(image->texels, file.expected);
    }
}

TEST(ImageDecode, CompressedBlocks)
{
    struct CCase
    {
        const char* fourCc;
        Bytes block;
        std::vector<std::uint32_t> firstRow;
    };
    // Colour block: red and blue end points; texels 0..3 use indices 0, 1, 2, 3.
    const Bytes fourColour = {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0};
    // With the first end point below the second (0x001f < 0xf800), DXT1 switches to three colours:
    // index 2 is the midpoint, 0x7f in red and blue, and index 3 is transparent black. In both
    // blocks 0xe4 holds the indices 0, 1, 2, 3 from its low bits up.
    const Bytes threeColour = {0x1f, 0x00, 0x00, 0xf8, 0xe4, 0, 0, 0};
    // DXT3 stores four bits of alpha per texel, low nibble first: 0xf0, 0x0f reads as 0, 15, 15,
    // 0, which widens to 0, 255, 255, 0.
    Bytes dxt3 = {0xf0, 0x0f, 0, 0, 0, 0, 0, 0};
    dxt3.insert(dxt3.end(), fourColour.begin(), fourColour.end());
    // DXT5 stores two alpha end points and three-bit codes. 0x88 followed by zero bits reads as
    // codes 0, 1, 2, 0, giving 255, 0, 219 and 255; code 2 is 6/7 of 255, rounded to 0xdb.
    Bytes dxt5 = {255, 0, 0x88, 0, 0, 0, 0, 0};
    dxt5.insert(dxt5.end(), fourColour.begin(), fourColour.end());
    const std::vector<CCase> cases = {
        {"DXT1", fourColour, {0xffff0000u, 0xff0000ffu, 0xffaa0055u, 0xff5500aau}},
        {"DXT1", threeColour, {0xff0000ffu, 0xffff0000u, 0xff7f007fu, 0x00000000u}},
        {"DXT3", dxt3, {0x00ff0000u, 0xff0000ffu, 0xffaa0055u, 0x005500aau}},
        {"DXT5", dxt5, {0xffff0000u, 0x000000ffu, 0xdbaa0055u, 0xff5500aau}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fourCc);
        // An image one texel high still takes a whole 4 by 4 block, of which the first row is
        // used.
        Bytes d = DdsHeader(4, 1, kDdsFourCc, FourCc(c.fourCc));
        d.insert(d.end(), c.block.begin(), c.block.end());
        const auto image = Decode(d);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, 4u);
        ASSERT_EQ(image->height, 1u);
        EXPECT_EQ(image->texels, c.firstRow);
    }
}

TEST(ImageDecode, RefusesDamagedOrUnsupportedFiles)
{
    struct CCase
    {
        const char* name;
        std::function<Bytes()> make;
    };
    // Most cases take a well-formed file and spoil one thing, so a refusal can be traced to that
    // one rule.
    const std::vector<CCase> cases = {
        {"empty", [] { return Bytes{}; }},
        {"dds header only", [] { return DdsArgb(2, 2, {}); }},
        {"dds one texel short",
         []
         {
             Bytes d = DdsArgb(2, 2, kTexels);
             d.pop_back();
             return d;
         }},
        {"dds zero width", [] { return DdsArgb(0, 2, kTexels); }},
        {"dds too wide", [] { return DdsHeader(5000, 1, kDdsRgb, 32, 0xff0000, 0xff00, 0xff); }},
        {"dds huge sides",
         [] { return DdsHeader(0xffffffffu, 0xffffffffu, kDdsRgb, 32, 0xff0000, 0xff00, 0xff); }},
        {"dds wrong header size",
         []
         {
             Bytes d = DdsArgb(2, 2, kTexels);
             // Offset 4 holds the header's own size, which must be 124.
             Put32(d, 4, 100);
             return d;
         }},
        {"dds unknown four cc",
         []
         {
             Bytes d = DdsHeader(4, 4, kDdsFourCc, FourCc("DXT2"));
             // The 16 bytes are what a 4 by 4 DXT2 image needs, so the refusal comes from the code
             // and not from missing data.
             d.resize(d.size() + 16);
             return d;
         }},
        {"dds dxt5 block missing",
         []
         {
             Bytes d = DdsHeader(8, 4, kDdsFourCc, FourCc("DXT5"));
             // An 8 by 4 image is two blocks of 16 bytes, and one is supplied.
             d.resize(d.size() + 16);
             return d;
         }},
        {"dds mask beyond bit count",
         []
         {
             // The red mask needs bits 16 to 23, which a 16-bit pixel does not have.
             Bytes d = DdsHeader(1, 1, kDdsRgb, 16, 0xff0000, 0xff00, 0xff);
             d.resize(d.size() + 2);
             return d;
         }},
        {"dds no masks",
         []
         {
             Bytes d = DdsHeader(1, 1, kDdsRgb, 32);
             d.resize(d.size() + 4);
             return d;
         }},
        {"dds cube map",
         []
         {
             Bytes d = DdsArgb(2, 2, kTexels);
             Put32(d, 112, 0x200);
             return d;
         }},
        {"tga short pixels",
         []
         {
             Bytes t = Tga(2, 2, 24, false, false, kTexels);
             t.pop_back();
             return t;
         }},
        {"tga run past the image",
         []
         {
             Bytes t = Tga(2, 2, 24, false, true, kTexels);
             // The header is 18 bytes and each packet 4, so the fourth packet starts at 18 + 3 * 4
             // = 30.
             t[30] = 0x81; // the last packet a run of two where one texel is left
             return t;
         }},
        {"tga runs end early",
         []
         {
             Bytes t = Tga(2, 2, 32, false, true, kTexels);
             // A 32-bit packet is 1 + 4 bytes, so the data ends cleanly between packets with one
             // texel still to fill.
             t.resize(t.size() - 5);
             return t;
         }},
        {"tga 16 bit", [] { return Tga(2, 2, 16, false, false, kTexels); }},
        {"tga colour map",
         []
         {
             Bytes t = Tga(2, 2, 24, false, false, kTexels);
             t[1] = 1;
             return t;
         }},
        {"tga zero height", [] { return Tga(2, 0, 24, false, false, {}); }},
        {"tga right to left",
         []
         {
             Bytes t = Tga(2, 2, 24, false, false, kTexels);
             t[17] |= 0x10;
             return t;
         }},
        {"bmp short pixels",
         []
         {
             Bytes b = Bmp(2, 2, false, kTexels);
             // Rows are padded to a multiple of four, here from 6 to 8 bytes, so the byte removed
             // is padding. The last row must be complete all the same.
             b.resize(b.size() - 1);
             return b;
         }},
        {"bmp offset past the end",
         []
         {
             Bytes b = Bmp(2, 2, false, kTexels);
             Put32(b, 10, 0x7fffffff);
             return b;
         }},
        {"bmp palette index outside the palette",
         [] {
             // The palette has four entries, so index 4 is the first one outside it.
             return Bmp(2, 2, false, {0, 1, 2, 4}, kTexels);
         }},
        {"bmp palette larger than its bits",
         []
         {
             Bytes b = Bmp(2, 2, false, {0, 1, 2, 3}, kTexels);
             // Eight bits can address 256 entries, so a palette of 300 is refused.
             Put32(b, 46, 300);
             return b;
         }},
        {"bmp most negative height",
         []
         {
             Bytes b = Bmp(2, 2, false, kTexels);
             // A negative height means top-down rows, but the negation of this value does not fit
             // in 32 bits.
             Put32(b, 22, 0x80000000u);
             return b;
         }},
        {"bmp run-length compressed",
         []
         {
             Bytes b = Bmp(2, 2, false, {0, 1, 2, 3}, kTexels);
             // Offset 30 is the compression field, where 1 means 8-bit run-length coding.
             Put32(b, 30, 1);
             return b;
         }},
        {"bmp header only",
         []
         {
             Bytes b = Bmp(2, 2, false, kTexels);
             // Twenty bytes end inside the width field, before the 54 bytes of headers are
             // complete.
             b.resize(20);
             return b;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Decode(c.make()).has_value());
    }
}

TEST(ImageResample, SameSizeCopiesAndOtherSizesBlend)
{
    CImage image{2, 2, kTexels};
    EXPECT_EQ(d3dx::Resample(image, 2, 2).texels, kTexels);

    CImage flat{3, 3, std::vector<std::uint32_t>(9, 0xff204060u)};
    // Neither side scales by a whole number, so the blend weights vary from texel to texel. A flat
    // colour must still come out exactly, which fails if they do not add up to one.
    const CImage bigger = d3dx::Resample(flat, 8, 5);
    EXPECT_EQ(bigger.width, 8u);
    EXPECT_EQ(bigger.height, 5u);
    EXPECT_EQ(bigger.texels, std::vector<std::uint32_t>(40, 0xff204060u));

    // Black to white across: the middle of the wider image lies between the two.
    CImage ramp{2, 1, {0xff000000u, 0xffffffffu}};
    const CImage wide = d3dx::Resample(ramp, 4, 1);
    EXPECT_LT(wide.texels[1] & 0xff, wide.texels[2] & 0xff);
    EXPECT_GT(wide.texels[1] & 0xff, 0u);
    EXPECT_LT(wide.texels[2] & 0xff, 255u);
}

TEST(ImageResample, BoxMipsAverageAndChainsEndAtOne)
{
    // Each channel is averaged on its own: alpha (255 + 255 + 0 + 0) / 4 = 127.5 rounds up to 0x80
    // and blue (0 + 4 + 8 + 12) / 4 = 6. Weighting colour by alpha would give 2 instead.
    CImage image{2, 2, {0xff000000u, 0xff000004u, 0x00000008u, 0x0000000cu}};
    const CImage half = d3dx::HalveBox(image);
    ASSERT_EQ(half.width, 1u);
    ASSERT_EQ(half.height, 1u);
    EXPECT_EQ(half.texels[0], 0x80000006u);

    // A side of one stays at one instead of halving to zero, so the texels are averaged in pairs
    // along the row.
    CImage strip{4, 1, {0xff0000ffu, 0xff0000ffu, 0xff00ff00u, 0xff00ff00u}};
    const CImage halfStrip = d3dx::HalveBox(strip);
    EXPECT_EQ(halfStrip.width, 2u);
    EXPECT_EQ(halfStrip.height, 1u);
    EXPECT_EQ(halfStrip.texels, (std::vector<std::uint32_t>{0xff0000ffu, 0xff00ff00u}));

    struct CCount
    {
        std::uint32_t w, h, levels;
    };
    // The longer side sets the count, halving and rounding down until it is one: 5 by 3 goes 5, 2,
    // 1, which is three levels.
    for (const CCount c :
         {CCount{1, 1, 1}, CCount{256, 256, 9}, CCount{1024, 512, 11}, CCount{5, 3, 3}, CCount{1, 64, 7}})
    {
        EXPECT_EQ(d3dx::FullMipCount(c.w, c.h), c.levels) << c.w << "x" << c.h;
    }
}
