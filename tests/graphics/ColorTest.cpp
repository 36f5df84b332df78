/*
 * Checks that both forms of PackColor clamp each channel to 0..255 before packing it as alpha,
 * red, green, blue.
 */
#include "graphics/Color.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
TEST(PackColor, ChannelsAreClampedAndPackedUnsigned)
{
    struct Case
    {
        int A, R, G, B;
        D3DCOLOR Expected;
    };
    // In the fourth case 300, -5, 256, 255 clamp to 255, 0, 255, 255.
    const Case cases[] = {
        {255, 0, 0, 0, 0xff000000u},      {128, 255, 255, 255, 0x80ffffffu}, {1, 2, 3, 4, 0x01020304u},
        {300, -5, 256, 255, 0xff00ffffu}, {-1, 0, 0, 0, 0x00000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackColor(c.A, c.R, c.G, c.B), c.Expected) << c.A << " " << c.R << " " << c.G << " " << c.B;
}

TEST(PackColor, FloatLevelsAreClampedBeforeConversion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Fractions are cut off, not rounded: 127.9 gives 0x7f and 0.5 gives 0.
    EXPECT_EQ(PackColor(127.9f, 1e9f, -1e9f, 0.5f), 0x7fff0000u);
    // NaN counts as 0.
    EXPECT_EQ(PackColor(nan, inf, -inf, 255.0f), 0x00ff00ffu);
}
} // namespace
