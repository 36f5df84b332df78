// Every texture decodes in the format its name gives, at its table size, with the alpha its use
// needs, and the layouts the drawing code relies on are where it looks for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "tests/content/ContentFiles.h"

namespace
{

// The common form all three file formats are turned into, so the checks below need not know about
// row order, padding or channel order.
struct Decoded
{
    int width = 0, height = 0;
    int bitsPerPixel = 0;
    std::vector<std::array<std::uint8_t, 4>> rgba; // top row first
    const std::array<std::uint8_t, 4>& At(int x, int y) const
    {
        // The casts make the index size_t before multiplying. In a picture 256 wide, texel (3, 2)
        // is element 2 * 256 + 3 = 515.
        return rgba[static_cast<std::size_t>(y) * width + x];
    }
    int Alpha(int x, int y) const { return At(x, y)[3]; }
};

// Little-endian, as all three formats store their numbers: bytes 0x00 0x02 give 512.
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8;
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // U16 returns an unsigned value, so moving the high half up by 16 cannot run into a sign bit.
    return U16(b, at) | U16(b, at + 2) << 16;
}

// Decodes the three formats the generator writes; fails the test on anything else.
Decoded Decode(const std::string& name, const std::vector<std::uint8_t>& b)
{
    Decoded d;
    // Takes the last four characters, so names must have a three-letter extension in lower case.
    // Whatever is neither .dds nor .tga is read as BMP and has to pass that branch's signature
    // checks.
    const std::string ext = name.substr(name.size() - 4);
    std::size_t data = 0, pitch = 0;
    bool bottomUp = false;
    if (ext == ".dds")
    {
        // The magic takes 4 bytes and the header 124, which is why the pixels start at byte 128.
        // The red and alpha masks checked below fix the byte order in memory as blue, green, red,
        // alpha, the order the pixel loop reads.
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "DDS ");
        EXPECT_EQ(U32(b, 4), 124u);
        d.height = static_cast<int>(U32(b, 12));
        d.width = static_cast<int>(U32(b, 16));
        EXPECT_EQ(U32(b, 84), 0u) << "no FourCC: uncompressed";
        d.bitsPerPixel = static_cast<int>(U32(b, 88));
        EXPECT_EQ(U32(b, 92), 0x00FF0000u);
        EXPECT_EQ(U32(b, 104), 0xFF000000u);
        data = 128;
        pitch = static_cast<std::size_t>(d.width) * 4;
    }
    else if (ext == ".tga")
    {
        EXPECT_EQ(b[2], 2) << "uncompressed true colour";
        d.width = static_cast<int>(U16(b, 12));
        d.height = static_cast<int>(U16(b, 14));
        d.bitsPerPixel = b[16];
        // Bit 0x20 of the descriptor means the top row is stored first; without it the rows run
        // from the bottom up.
        bottomUp = (b[17] & 0x20) == 0;
        // The header's 18 bytes are followed by an optional id field, whose length is byte 0.
        data = 18 + b[0];
        pitch = static_cast<std::size_t>(d.width) * d.bitsPerPixel / 8;
    }
    else
    {
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(U32(b, 14), 40u);
        d.width = static_cast<int>(U32(b, 18));
        d.height = static_cast<int>(U32(b, 22));
        d.bitsPerPixel = static_cast<int>(U16(b, 28));
        EXPECT_EQ(U32(b, 30), 0u) << "BI_RGB";
        bottomUp = true;
        data = U32(b, 10);
        // BMP rows are padded to a multiple of four bytes. A width of 32 gives 96 bytes and needs
        // no padding, while a width of 33 would give 99 and be rounded up to 100.
        pitch = (static_cast<std::size_t>(d.width) * 3 + 3) & ~std::size_t{3};
    }
    const int bytes = d.bitsPerPixel / 8;
    d.rgba.reserve(static_cast<std::size_t>(d.width) * d.height);
    // The depth is checked before any texel is read, because the loop derives its step from it. On
    // failure the size is already set but rgba is empty.
    if (d.bitsPerPixel != 24 && d.bitsPerPixel != 32)
    {
        ADD_FAILURE() << name << ": " << d.bitsPerPixel << " bits per pixel";
        return d;
    }
    // Whole rows, including padding, have to be present, so that the loop below can index without
    // further checks.
    if (b.size() < data + pitch * d.height)
    {
        ADD_FAILURE() << name << ": pixel data cut short";
        return d;
    }
    for (int y = 0; y < d.height; ++y)
    {
        // In a bottom-up file of height 32, picture row 0 comes from stored row 31, so rgba always
        // starts with the top row.
        const std::size_t row = data + pitch * static_cast<std::size_t>(bottomUp ? d.height - 1 - y : y);
        for (int x = 0; x < d.width; ++x)
        {
            const std::uint8_t* p = &b[row + static_cast<std::size_t>(x) * bytes];
            // Files store blue first, so the channels are swapped into red, green, blue. A 24-bit
            // texel has no alpha byte and counts as fully opaque.
            d.rgba.push_back({p[2], p[1], p[0], static_cast<std::uint8_t>(bytes == 4 ? p[3] : 255)});
        }
    }
    return d;
}

// Selects the rule CheckAlpha applies. Outside this choice it decides one more thing: an opaque
// TGA or BMP must be 24-bit, and one with any other use 32-bit.
enum class EAlpha
{
    Opaque, // alpha 255 everywhere
    Sprite, // both clear and covered texels
    Effect, // additive: clear on every border, black wherever clear
    Font,   // white glyphs on clear
    Ring,   // a profile along v: clear top and bottom rows, every column alike
};

struct Expected
{
    const char* name;
    int width, height;
    EAlpha alpha;
};

// Sizes are exact, and the order does not matter because each file is looked up by name.
const Expected kExpected[] = {
    {"BkTitleSplash4.tga", 1024, 512, EAlpha::Opaque},
    {"Ad3.tga", 1024, 512, EAlpha::Opaque},
    {"BkConfigGrid01.bmp", 32, 32, EAlpha::Opaque},
    {"Sky06.tga", 1024, 512, EAlpha::Opaque},
    {"BkOverlayMenuTemplate.tga", 256, 256, EAlpha::Sprite},
    {"BkFontSmall4.dds", 128, 128, EAlpha::Font},
    {"GameTestFontBankGothicEdited_02.dds", 256, 256, EAlpha::Font},
    {"QM_logo5_Screen_512x128x24bppx72dpi.tga", 512, 128, EAlpha::Opaque},
    {"QM_logo_presents_Screen_256x64x24bppx72dpi.dds", 256, 64, EAlpha::Opaque},
    {"BkBriefingTemplate2.tga", 512, 512, EAlpha::Sprite},
    {"BkConfigOmni.dds", 256, 256, EAlpha::Sprite},
    {"BkStoryMapFA.tga", 512, 512, EAlpha::Opaque},
    {"BkBriefingConfigArrows4.dds", 64, 32, EAlpha::Sprite},
    {"BkNewHud7GA_Main.dds", 512, 64, EAlpha::Sprite},
    {"BkNewHud7CA2.dds", 256, 256, EAlpha::Sprite},
    {"GameCursor_04.dds", 32, 32, EAlpha::Sprite},
    {"Rock03.bmp", 256, 256, EAlpha::Opaque},
    {"BkBeamHeadTrailSmokeNoisy.dds", 128, 128, EAlpha::Effect},
    {"BkPod4.dds", 64, 64, EAlpha::Effect},
    {"BkExplosionSheetB.dds", 512, 512, EAlpha::Effect},
    {"BkCloud_AT1.dds", 256, 256, EAlpha::Effect},
    {"BkCloud_AT2.dds", 256, 256, EAlpha::Effect},
    {"BkCloud_AT4.dds", 256, 256, EAlpha::Effect},
    {"BkJyinWarp4.dds", 128, 128, EAlpha::Effect},
    {"BkGreyScaleCollisionLight.dds", 64, 64, EAlpha::Effect},
    {"BkJunkDebNew4.dds", 64, 64, EAlpha::Effect},
    {"BkShockwave8.dds", 64, 64, EAlpha::Ring},
    {"BkCollisionShieldNew.dds", 128, 128, EAlpha::Effect},
    {"BkMuzzleFlash3_AMF5.dds", 128, 128, EAlpha::Effect},
    {"pat13b.bmp", 256, 256, EAlpha::Opaque},
    {"NewDockingPoint.tga", 256, 256, EAlpha::Opaque},
    {"MSFighter.tga", 256, 256, EAlpha::Opaque},
    {"ZeziZirevStriker.tga", 256, 256, EAlpha::Opaque},
    {"Player.tga", 256, 256, EAlpha::Opaque},
};

// Whether any texel in the rectangle (right and bottom exclusive) has alpha at least `least`.
bool AnyCovered(const Decoded& d, int x0, int y0, int x1, int y1, int least = 1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (d.Alpha(x, y) >= least)
                return true;
    return false;
}

// Counts all texels once, then applies the rule for the texture's use. Clear means alpha exactly
// 0, so even a texel with alpha 1 is covered.
void CheckAlpha(const Expected& e, const Decoded& d)
{
    int clear = 0, covered = 0, clearButColoured = 0, notWhite = 0;
    for (const auto& p : d.rgba)
    {
        if (p[3] == 0)
        {
            ++clear;
            if (p[0] || p[1] || p[2])
                ++clearButColoured;
        }
        else
        {
            ++covered;
            if (p[0] != 255 || p[1] != 255 || p[2] != 255)
                ++notWhite;
        }
    }
    switch (e.alpha)
    {
    case EAlpha::Opaque:
        EXPECT_EQ(std::count_if(d.rgba.begin(), d.rgba.end(), [](const auto& p) { return p[3] != 255; }), 0);
        break;
    case EAlpha::Sprite:
        EXPECT_GT(clear, 0);
        EXPECT_GT(covered, 0);
        break;
    case EAlpha::Effect:
        EXPECT_GT(covered, 0);
        EXPECT_EQ(clearButColoured, 0) << "additive texels must be black where clear";
        // Four strips, one texel thick, cover the border. A default threshold of 1 makes any alpha
        // there a failure.
        EXPECT_FALSE(AnyCovered(d, 0, 0, d.width, 1) || AnyCovered(d, 0, d.height - 1, d.width, d.height) ||
                     AnyCovered(d, 0, 0, 1, d.height) || AnyCovered(d, d.width - 1, 0, d.width, d.height))
            << "a border texel is not clear";
        break;
    case EAlpha::Font:
        EXPECT_EQ(notWhite, 0) << "glyphs are white, coverage in alpha";
        // The glyph sheet has sixteen cells to a row, indexed by character code. In the 128-wide
        // font a cell is 8 texels, so 'A' (65) lies at x = 8, y = 32. Each character from 33 to
        // 126 needs a texel with alpha of at least 128, and the space must have none.
        for (int c = 32; c < 127; ++c)
        {
            const int cell = d.width / 16, x = (c % 16) * cell, y = (c / 16) * cell;
            EXPECT_EQ(AnyCovered(d, x, y, x + cell, y + cell, 128), c != 32) << "character " << c;
        }
        // The cells of the control codes, the top two rows, must be wholly clear; here even alpha
        // 1 fails.
        for (int c = 0; c < 32; ++c)
        {
            const int cell = d.width / 16;
            EXPECT_FALSE(
                AnyCovered(d, (c % 16) * cell, (c / 16) * cell, (c % 16 + 1) * cell, (c / 16 + 1) * cell));
        }
        break;
    case EAlpha::Ring:
        EXPECT_EQ(clearButColoured, 0);
        EXPECT_FALSE(AnyCovered(d, 0, 0, d.width, 1) || AnyCovered(d, 0, d.height - 1, d.width, d.height));
        EXPECT_TRUE(AnyCovered(d, 0, 0, d.width, d.height, 200));
        // Comparing each column with column 0 proves them all alike. The fatal assertion leaves
        // CheckAlpha at the first difference and so avoids a failure for every texel.
        for (int y = 0; y < d.height; ++y)
            for (int x = 1; x < d.width; ++x)
                ASSERT_EQ(d.At(x, y), d.At(0, y)) << "row " << y;
        break;
    }
}

TEST(Images, DecodeAtTheirTableSizeWithTheAlphaTheirUseNeeds)
{
    for (const ContentFolder& folder : ContentFolders())
    {
        const ArchiveFiles textures = UnpackByName(folder.path, archive::kTextureArchive);
        for (const Expected& e : kExpected)
        {
            SCOPED_TRACE(std::string(folder.profile) + " " + e.name);
            const Decoded d = Decode(e.name, Stored(textures, e.name));
            // Fatal, since CheckAlpha derives its cells and borders from these sizes; a mismatch
            // ends the test for the remaining textures too.
            ASSERT_EQ(d.width, e.width);
            ASSERT_EQ(d.height, e.height);
            // Named 24 bpp, and opaque TGA/BMP files, are 24-bit; DDS files are all 32-bit.
            if (std::string(e.name).ends_with(".dds"))
            {
                EXPECT_EQ(d.bitsPerPixel, 32);
            }
            else
            {
                EXPECT_EQ(d.bitsPerPixel, e.alpha == EAlpha::Opaque ? 24 : 32);
            }
            CheckAlpha(e, d);
        }
    }
}

// The layouts the drawing code samples by texel rectangles.
TEST(Images, LayoutsHoldTheirPiecesWhereTheGameLooks)
{
    // Only the tiny profile is examined here. The rectangles are in texels, so they hold for the
    // sizes that kExpected sets.
    const ArchiveFiles textures = UnpackByName(BRAKMOOR_TINY_CONTENT_DIR, archive::kTextureArchive);
    auto texture = [&](const char* name) { return Decode(name, Stored(textures, name)); };

    // The ship picture stays clear where the configuration texts lie under it.
    const Decoded ship = texture("BkConfigOmni.dds");
    // The two bands must be completely clear, while the rows from 46 to 213 between them need at
    // least one fully opaque texel.
    EXPECT_FALSE(AnyCovered(ship, 0, 0, 256, 46));
    EXPECT_FALSE(AnyCovered(ship, 0, 214, 256, 256));
    EXPECT_TRUE(AnyCovered(ship, 0, 46, 256, 214, 255));

    // The HUD atlas: every piece's rectangle holds something.
    const Decoded hud = texture("BkNewHud7CA2.dds");
    // Each piece is left, top, right, bottom, with the last two exclusive.
    const std::array<int, 4> pieces[] = {{0, 0, 64, 64},      {64, 0, 128, 64},     {128, 0, 192, 64},
                                         {0, 64, 32, 96},     {69, 72, 189, 88},    {64, 96, 75, 107},
                                         {64, 112, 75, 123},  {80, 96, 112, 128},   {112, 96, 144, 128},
                                         {152, 96, 160, 104}, {152, 104, 160, 112}, {0, 129, 128, 256}};
    for (const auto& r : pieces)
        EXPECT_TRUE(AnyCovered(hud, r[0], r[1], r[2], r[3], 200)) << r[0] << "," << r[1];
    // The bar strip is twenty segments of six texels: each drawn part ends on a segment's gap.
    for (int s = 0; s < 20; ++s)
    {
        // Segment 1 starts at x = 75: columns 75 to 78 must hold an opaque texel and column 80
        // must be clear. The last segment starts at 183 and its gap is column 188, which ends the
        // strip at 189, the right edge of its rectangle above.
        EXPECT_TRUE(AnyCovered(hud, 69 + 6 * s, 72, 69 + 6 * s + 4, 88, 255)) << "segment " << s;
        EXPECT_FALSE(AnyCovered(hud, 69 + 6 * s + 5, 72, 69 + 6 * s + 6, 88)) << "gap " << s;
    }

    // Surfaces on wrapping texture coordinates tile: the step across the wrap is no larger than
    // the image's own steps between neighbouring rows and columns.
    for (const char* name : {"Rock03.bmp", "pat13b.bmp"})
    {
        const Decoded d = texture(name);
        auto step = [&](int x0, int y0, int x1, int y1)
        {
            int sum = 0;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(d.At(x0, y0)[c] - d.At(x1, y1)[c]);
            return sum;
        };
        // inside adds up the steps between horizontal neighbours over all rows, while each across
        // sum takes one wrapping step per row or column.
        long inside = 0, acrossX = 0, acrossY = 0;
        for (int i = 0; i < d.height; ++i)
        {
            for (int x = 0; x + 1 < d.width; ++x)
                inside += step(x, i, x + 1, i);
            acrossX += step(d.width - 1, i, 0, i);
            // Here i serves as a column, which works because both images are square.
            acrossY += step(i, d.height - 1, i, 0);
        }
        // Dividing by the 255 column pairs gives the average cost of one step taken over the whole
        // height, the same scale as the across sums. The wrap may cost up to twice that.
        const long perStep = inside / (d.width - 1);
        EXPECT_LE(acrossX, 2 * perStep) << name;
        EXPECT_LE(acrossY, 2 * perStep) << name;
    }

    // The arrows sheet: up arrow, map marker, page arrow.
    const Decoded arrows = texture("BkBriefingConfigArrows4.dds");
    // In this 64 by 32 sheet, the first two rectangles share columns 32 to 47, above and below
    // each other, and the third takes the left 16 columns at full height.
    EXPECT_TRUE(AnyCovered(arrows, 32, 1, 48, 8, 200));
    EXPECT_TRUE(AnyCovered(arrows, 32, 16, 48, 32, 200));
    EXPECT_TRUE(AnyCovered(arrows, 0, 0, 16, 32, 200));

    // The trail: two bands, bright on their centre lines, clear between and around them.
    const Decoded trail = texture("BkBeamHeadTrailSmokeNoisy.dds");
    // The bands are placed as fractions of the height. At 128 the centre lines are rows 16 and 48,
    // and the clear stretches are rows 0 to 5, 26 to 37 and 58 to 127.
    const int h = trail.height;
    EXPECT_TRUE(AnyCovered(trail, 1, h / 8, 127, h / 8 + 1, 200));
    // The second band is allowed to be fainter, with a threshold of 100 against 200 for the first.
    EXPECT_TRUE(AnyCovered(trail, 1, 3 * h / 8, 127, 3 * h / 8 + 1, 100));
    EXPECT_FALSE(AnyCovered(trail, 0, 0, 128, h / 20));
    EXPECT_FALSE(AnyCovered(trail, 0, h / 5 + 1, 128, 3 * h / 10));
    EXPECT_FALSE(AnyCovered(trail, 0, 9 * h / 20 + 1, 128, h));

    // The explosion sheet animates: sixteen frames, each inside its cell's margin, no two alike,
    // and the fireball fades over the frames.
    const Decoded boom = texture("BkExplosionSheetB.dds");
    const int cell = boom.width / 4;
    std::vector<long> weight;
    for (int f = 0; f < 16; ++f)
    {
        // Frames run left to right, then down. With cells of 128 texels, frame 5 starts at (128,
        // 128).
        const int x0 = (f % 4) * cell, y0 = (f / 4) * cell;
        EXPECT_FALSE(AnyCovered(boom, x0, y0, x0 + cell, y0 + 2))
            << "frame " << f << " touches its cell's top";
        EXPECT_FALSE(AnyCovered(boom, x0, y0, x0 + 2, y0 + cell))
            << "frame " << f << " touches its cell's left";
        // Weighs red plus green by alpha, so both fading and darkening lower the sum. The largest
        // possible value, 128 * 128 * 255 * 510 = 2130739200, still fits in a 32-bit long.
        long sum = 0;
        for (int y = y0; y < y0 + cell; ++y)
            for (int x = x0; x < x0 + cell; ++x)
                sum += boom.Alpha(x, y) * (boom.At(x, y)[0] + boom.At(x, y)[1]);
        weight.push_back(sum);
    }
    // Each frame is compared with the one before it, so a frame that repeats its predecessor is
    // caught.
    for (int f = 1; f < 16; ++f)
        EXPECT_NE(weight[f], weight[f - 1]) << "frame " << f;
    // The fade is judged from two frames, 4 and 15, which leaves the frames between them free to
    // flicker.
    EXPECT_GT(weight[4], weight[15]);
}

} // namespace
