// The head-up display's arithmetic: colours, segment counts, icon row and text placement.
#include "mission/HudLayout.h"
#include "mission/MissionRules.h"

#include <gtest/gtest.h>

// Feeds the layout functions plain numbers and compares the colours, counts and coordinates they
// return with literals, so no device, sprite or mission has to exist. Most tests walk a table of
// cases and stream the input into the failure message. The functions chain in use: Ratio supplies
// the fraction for HudRamp, and HudScreenPoint yields the kind of point that TextAtTarget places
// text under. The tests share no state, and those that need a screen take it as 800 by 600.
TEST(HudLayout, RampGoesFromRedToGreen)
{
    // The fraction becomes t = 255 * fraction with its decimals dropped; red is 255 - t and green
    // is t. At 1.5 red is 255 - 382 = -127, which wraps to 0x81, so the ramp does not clamp its
    // input.
    struct Case
    {
        float fraction;
        int alpha;
        D3DCOLOR expected;
    } cases[] = {
        {1.0f, 255, 0xff00ff00}, {0.0f, 255, 0xffff0000}, {0.5f, 0x80, 0x80807f00}, // t = 127
        {0.0f, 0, 0x00ff0000},   {1.5f, 255, 0xff817e00}, // t = 382: each component taken modulo 256
    };
    for (const Case& c : cases)
        EXPECT_EQ(HudRamp(c.fraction, c.alpha), c.expected) << c.fraction << " " << c.alpha;
}

TEST(HudLayout, RatioWithoutAMaximumIsZero)
{
    EXPECT_FLOAT_EQ(mission::Ratio(125.0f, 250.0f), 0.5f);
    EXPECT_EQ(mission::Ratio(10.0f, 0.0f), 0.0f);
    EXPECT_EQ(HudRamp(mission::Ratio(10.0f, 0.0f), 255), 0xffff0000);
    EXPECT_EQ(ShieldSegments(10.0f, 0.0f), 0);
    // Points that remain keep one structure segment lit even at a ratio of 0, where the shield
    // count falls to none.
    EXPECT_EQ(StructureSegments(10, 0), 1);
}

TEST(HudLayout, SegmentCounts)
{
    // With 500 points a segment stands for 25. The count is the whole segments plus one, capped at
    // 20: 474 gives 18 + 1 = 19, 475 gives 19 + 1 = 20. Zero points are the exception and give 0.
    struct Case
    {
        int hitPoints;
        int maxHitPoints;
        int structure;
    } structure[] = {{500, 500, 20}, {499, 500, 20}, {475, 500, 20}, {474, 500, 19},
                     {250, 500, 11}, {1, 500, 1},    {0, 500, 0}};
    for (const Case& c : structure)
        EXPECT_EQ(StructureSegments(c.hitPoints, c.maxHitPoints), c.structure) << c.hitPoints;

    // Shield segments are rounded down without the extra one, at 12.5 units each: 12 is 0.96 of a
    // segment and gives 0.
    struct ShieldCase
    {
        float shield;
        int segments;
    } shields[] = {{250.0f, 20}, {125.0f, 10}, {12.0f, 0}, {13.0f, 1}, {0.0f, 0}};
    for (const ShieldCase& c : shields)
        EXPECT_EQ(ShieldSegments(c.shield, 250.0f), c.segments) << c.shield;
}

TEST(HudLayout, ObjectiveIconRowLeavesTheMiddleFree)
{
    const int expected[] = {225, 275, 325, 442, 492, 542};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(ObjectiveIconX(k), expected[k]) << k;
}

TEST(HudLayout, StatusWords)
{
    EXPECT_STREQ(ObjectiveStatusWord(1, true), "DEFEND");
    EXPECT_STREQ(ObjectiveStatusWord(1, false), "FAILED");
    EXPECT_STREQ(ObjectiveStatusWord(0, true), "DESTROY");
    EXPECT_STREQ(ObjectiveStatusWord(0, false), "SUCCESS");
}

TEST(HudLayout, ScreenPointOfTheViewCentreIsTheScreenCentre)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 at(0.0f, 0.0f, 1.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // A vertical field of view of 90 degrees makes half the view's height equal to the depth, so y
    // = 25 at z = 50 is halfway up: 300 - 150 = 150.
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 2.0f, 800.0f / 600.0f, 1.0f, 1000.0f);
    const D3DXVECTOR2 centre = HudScreenPoint(D3DXVECTOR3(0.0f, 0.0f, 50.0f), view, projection, 800, 600);
    EXPECT_FLOAT_EQ(centre.x, 400.0f);
    EXPECT_FLOAT_EQ(centre.y, 300.0f);
    // Up in the world is up on the screen: a smaller y.
    const D3DXVECTOR2 above = HudScreenPoint(D3DXVECTOR3(0.0f, 25.0f, 50.0f), view, projection, 800, 600);
    EXPECT_FLOAT_EQ(above.y, 150.0f);
}

TEST(HudLayout, TextsAtTheObjectiveCraft)
{
    // In view, x is the point less half the text width, held between 0 and 800 - width, and y is
    // the point plus 64 plus below: 400.5 - 36 gives 364. Out of view the arrow's side decides
    // instead: 42 pixels in from that edge, at y = 290 plus below.
    struct Case
    {
        const char* what;
        int textWidth;
        int below;
        bool inView;
        D3DXVECTOR2 point;
        bool arrowLeft;
        LONG x;
        LONG y;
    } cases[] = {
        {"centred under the craft", 72, 0, true, {400.5f, 200.7f}, false, 364, 264},
        {"status word a line lower", 56, 10, true, {400.5f, 200.7f}, false, 372, 274},
        {"kept off the left edge", 72, 0, true, {10.0f, 100.0f}, false, 0, 164},
        {"kept off the right edge", 72, 0, true, {795.0f, 100.0f}, false, 728, 164},
        {"beside the left arrow", 72, 0, false, {}, true, 42, 290},
        {"beside the right arrow", 72, 0, false, {}, false, 686, 290},
        {"status beside the right arrow", 56, 10, false, {}, false, 702, 300},
    };
    for (const Case& c : cases)
    {
        const POINT corner = TextAtTarget(c.textWidth, c.below, c.inView, c.point, c.arrowLeft, 800, 600, 5);
        EXPECT_EQ(corner.x, c.x) << c.what;
        EXPECT_EQ(corner.y, c.y) << c.what;
    }
}
