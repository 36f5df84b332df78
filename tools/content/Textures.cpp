// The thirty-four textures. Sizes and layouts follow what the game's drawing code expects: the
// sprite rectangles and font cells are in texels of these exact sizes.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tools/content/Content.h"
#include "tools/content/Random.h"
#include "tools/content/Text.h"

namespace content
{
namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

const Color kWhite = Rgba(1, 1, 1, 1);
const Color kClear = Rgba(0, 0, 0, 0);

// Smoothstep from 0 at edge0 to 1 at edge1, flat outside. The edges may be given in falling order,
// which many callers use for a fade-out: Smooth(40, 0, 10) has t = 0.75 and returns 0.84, while 40
// or more returns 0. Equal edges would divide by zero.
float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// ---- Space scenes -------------------------------------------------------------------------

void Starfield(CImage& image, std::uint64_t seed, int count, float brightness)
{
    // Stars take their random numbers in a fixed order (x, y, brightness, tint), so adding,
    // removing or swapping a draw changes every star after it for the same seed.
    CRandom random(seed);
    for (int i = 0; i < count; ++i)
    {
        const float x = static_cast<float>(random.Range(0, image.Width()));
        const float y = static_cast<float>(random.Range(0, image.Height()));
        // Cubing the draw makes faint stars common and bright ones rare: 0.5 becomes 0.125 and 0.9
        // becomes 0.729. At brightness 1 a draw has to exceed about 0.79 to pass the 0.5 limit for
        // a cross.
        const float m = static_cast<float>(std::pow(random.Uniform(), 3.0)) * brightness;
        const float tint = static_cast<float>(random.Uniform());
        const Color c = Rgba(0.8f + 0.2f * tint, 0.85f, 1.0f - 0.2f * tint, 1);
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        image.Add(ix, iy, c, 0.3f + m);
        if (m > 0.5f)
        { // the brightest get a small cross of light
            for (int d = 1; d <= 2; ++d)
            {
                // The arms weaken with distance: m = 1 gives 0.36 next to the star and 0.18 one
                // texel further. Subtracting 0.4 lets the cross start faintly, at 0.06 for m just
                // over 0.5. Near the border the arms reach outside the image, so Add has to accept
                // such coordinates.
                const float f = (m - 0.4f) / d * 0.6f;
                image.Add(ix + d, iy, c, f);
                image.Add(ix - d, iy, c, f);
                image.Add(ix, iy + d, c, f);
                image.Add(ix, iy - d, c, f);
            }
        }
    }
}

// Coloured nebula clouds: fbm noise mapped onto two colours over a base.
void Nebula(CImage& image, std::uint32_t seed, Color base, Color first, Color second, float scale,
            float strength)
{
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            // Both axes are divided by the width, so the clouds are not stretched on an image that
            // is wider than high. At scale 1 a 1024 by 512 image spans 8 noise units across and 4
            // down.
            const double u = x * scale / image.Width() * 8.0, v = y * scale / image.Width() * 8.0;
            const float n1 = static_cast<float>(Fbm2(u, v, 6, 0, seed));
            // The shifted position and the other seed keep the second colour's clouds from lying
            // on top of the first's.
            const float n2 = static_cast<float>(Fbm2(u + 17.3, v + 5.1, 6, 0, seed + 7));
            const float a = Smooth(0.45f, 0.85f, n1) * strength;
            const float b = Smooth(0.5f, 0.9f, n2) * strength * 0.8f;
            Color c = base;
            // The first colour replaces the base by blending, while the second is added as light
            // on top. The sums are not limited here; the callers clamp the image once their scene
            // is drawn.
            c = Lerp(c, first, a);
            c.r += second.r * b;
            c.g += second.g * b;
            c.b += second.b * b;
            c.a = 1;
            image.At(x, y) = c;
        }
}

// A lit planet: a shaded disc with banded surface and a thin atmosphere rim.
void Planet(CImage& image, float cx, float cy, float radius, Color surface, Color bands, std::uint32_t seed)
{
    // Direction towards the light, up and to the left and out of the picture, since y grows
    // downwards. Its length is about 0.997, so the dot product below can be used as the cosine
    // without normalising.
    const float lx = -0.6f, ly = -0.5f, lz = 0.62f;
    // The 12 extra texels on each side make room for the atmosphere. The rim has fallen to
    // exp(-4), about 0.02, at that distance, so the end of the box does not show.
    for (int y = static_cast<int>(cy - radius - 12); y <= static_cast<int>(cy + radius + 12); ++y)
        for (int x = static_cast<int>(cx - radius - 12); x <= static_cast<int>(cx + radius + 12); ++x)
        {
            // Planets may hang over the border: the big one on the title is centred at y 560 in an
            // image 512 high.
            if (!image.Inside(x, y))
                continue;
            // Position of the texel's centre in units of the radius, so the disc's edge lies at
            // length 1.
            const float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
            const float d2 = dx * dx + dy * dy;
            if (d2 < 1.0f)
            {
                // Height of the unit sphere above this point. (dx, dy, dz) is then the surface
                // normal, and its dot product with the light direction gives the brightness.
                const float dz = std::sqrt(1.0f - d2);
                const float light = std::max(0.0f, dx * lx + dy * ly + dz * lz);
                // Noise runs seven times faster down than across, which draws it out into
                // horizontal bands; the dx term in the second coordinate tilts them slightly.
                const float band = static_cast<float>(Fbm2(dx * 2.0, dy * 14.0 + dx * 0.5, 4, 0, seed));
                Color c = Lerp(surface, bands, Smooth(0.35f, 0.7f, band));
                // The 0.05 keeps the night side just visible instead of black.
                const float k = 0.05f + 1.1f * std::pow(light, 1.2f);
                // The opacity is the distance to the edge in texels, limited to 1, which smooths
                // the outline over one texel. With radius 36, a point at 0.98 of the radius gets
                // 0.02 * 36 = 0.72.
                image.Blend(x, y, Rgba(c.r * k, c.g * k, c.b * k, 1),
                            std::clamp((1.0f - std::sqrt(d2)) * radius, 0.0f, 1.0f));
            }
            const float dist = std::sqrt(d2);
            // A bell curve centred on the disc's edge, about 6 texels wide on both sides, so the
            // haze also lies over the planet's outer surface.
            const float rim = std::exp(-std::pow((dist - 1.0f) * radius / 6.0f, 2.0f));
            // Cosine between the direction from the centre and the light's, which makes the rim
            // stronger on the lit side; 0.15 of it remains on the far side. The lower limit avoids
            // a division by zero at the centre.
            const float side = std::max(0.0f, (dx * lx + dy * ly) / std::max(dist, 1e-3f));
            image.Add(x, y, Rgba(0.4f, 0.6f, 1.0f, 1), rim * (0.15f + 0.6f * side));
        }
}

// Paints from back to front: nebula, stars and planets, then the darkening, then the glow and the
// sharp title. The darkening has to come before the lettering, or it would dim any text it
// reaches.
CImage TitleSplash()
{
    CImage img(1024, 512);
    Nebula(img, 101, Rgba(0.01f, 0.01f, 0.03f), Rgba(0.25f, 0.05f, 0.3f), Rgba(0.05f, 0.12f, 0.3f), 1.0f,
           0.8f);
    Starfield(img, 102, 1400, 1.0f);
    Planet(img, 130, 560, 260, Rgba(0.2f, 0.35f, 0.6f), Rgba(0.6f, 0.7f, 0.8f), 103);
    Planet(img, 690, 120, 36, Rgba(0.6f, 0.4f, 0.3f), Rgba(0.9f, 0.7f, 0.5f), 104);
    // Darken where the menu (x 316..484, y 371..441) and the version texts are printed.
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
        {
            // The maximum is 0 inside the rectangle and the distance to its nearest side beyond it
            // (the larger of the two axes at a corner). Full darkness therefore fades out over 40
            // texels: at x = 296, y = 400 the distance is 20 and the value 0.5.
            const float menu =
                Smooth(40, 0, std::max({316.0f - x, x - 484.0f, 361.0f - y, y - 451.0f, 0.0f}));
            const float corner = Smooth(60, 0, std::max({700.0f - x, 480.0f - y, 0.0f}));
            // Taking the larger of the two instead of their sum keeps the factor at 0.15 or above
            // where the dark areas might meet.
            const float k = 1.0f - 0.85f * std::max(menu, corner);
            Color& c = img.At(x, y);
            c.r *= k;
            c.g *= k;
            c.b *= k;
        }
    img.Clamp();
    CFontFace big("DejaVuSans-Bold.ttf", 72);
    CFontFace small("DejaVuSansCondensed.ttf", 20);
    // Title with a soft glow behind it.
    CImage glow(1024, 512);
    big.DrawCentred(glow, 400, 190, "BRAKMOOR DAZU", Rgba(0.4f, 0.7f, 1.0f, 1));
    for (int pass = 0; pass < 3; ++pass)
    {
        // The blur needs a second image: writing into the one being read would mix already blurred
        // neighbours into the next texels.
        CImage next(1024, 512);
        for (int y = 1; y < 511; ++y)
            for (int x = 1; x < 1023; ++x)
            {
                // A 3 by 3 box average of the alpha, with the colour set afresh. The loops leave
                // out the border texels so that all nine neighbours exist. The factor 1.3 makes up
                // for the thinning as the glow spreads; inside a large solid area it would raise 1
                // to about 2.2 in three passes, and the clamp after the lettering limits the sum.
                float a = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i)
                        a += glow.At(x + i, y + j).a;
                next.At(x, y) = Rgba(0.3f, 0.6f, 1.0f, a / 9.0f * 1.3f);
            }
        glow = next;
    }
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x)
            img.Add(x, y, glow.At(x, y), glow.At(x, y).a * 0.8f);
    // Drawn at the same centre and baseline as the glow's source; the two calls have to be moved
    // together.
    big.DrawCentred(img, 400, 190, "BRAKMOOR DAZU", Rgba(0.92f, 0.96f, 1.0f, 1));
    small.DrawCentred(img, 400, 232, "A   D E E P   S P A C E   D E M O", Rgba(0.7f, 0.8f, 0.95f, 1));
    img.Clamp();
    img.MakeOpaque();
    return img;
}

CImage Advertisement()
{
    CImage img(1024, 512);
    Nebula(img, 111, Rgba(0.02f, 0.02f, 0.05f), Rgba(0.05f, 0.15f, 0.3f), Rgba(0.2f, 0.05f, 0.2f), 0.7f,
           0.6f);
    Starfield(img, 112, 500, 0.6f);
    // The panel's fill and outline share one rectangle. Its middle is (40 + 760) / 2 = 400, which
    // is the centre used for all the texts.
    img.RoundRect(40, 30, 760, 482, 18, 0, Rgba(0.0f, 0.02f, 0.06f, 0.75f), true);
    img.RoundRect(40, 30, 760, 482, 18, 3, Rgba(0.4f, 0.7f, 1.0f, 1), false);
    CFontFace title("DejaVuSans-Bold.ttf", 54);
    CFontFace body("DejaVuSans.ttf", 21);
    CFontFace bold("DejaVuSans-Bold.ttf", 22);
    title.DrawCentred(img, 400, 100, "HOW TO BUY", Rgba(1.0f, 0.85f, 0.35f, 1));
    img.Line(140, 120, 660, 120, 2, Rgba(1.0f, 0.85f, 0.35f, 0.8f));
    const char* lines[] = {
        "You have been playing the demo of Brakmoor Dazu.",
        "",
        "The full game takes you through the whole campaign:",
        "more missions, more alien fleets, more ways to fit out",
        "your fighter, and the story of the Brakmoor belt to its end.",
        "",
    };
    // The baseline of the next line. Six entries of 30 texels move it from 165 to 345, which puts
    // the two bold lines at 350 and 382. An added entry pushes both down by 30, towards the
    // closing line fixed at 455.
    int y = 165;
    for (const char* line : lines)
    {
        body.DrawCentred(img, 400, y, line, Rgba(0.88f, 0.92f, 1.0f, 1));
        y += 30;
    }
    bold.DrawCentred(img, 400, y + 5, "Ask for Brakmoor Dazu wherever games are sold,", Rgba(1, 1, 1, 1));
    bold.DrawCentred(img, 400, y + 37, "or order it from Quillmark directly.", Rgba(1, 1, 1, 1));
    body.DrawCentred(img, 400, 455, "Thank you for playing!", Rgba(1.0f, 0.85f, 0.35f, 1));
    img.Clamp();
    img.MakeOpaque();
    return img;
}

// The parameter has no name because the picture does not depend on the profile.
CImage Sky(EProfile)
{
    CImage img(1024, 512);
    // Near the fog colour (16, 8, 24), so distant fog and sky agree.
    Nebula(img, 121, Rgba(16 / 255.0f, 8 / 255.0f, 24 / 255.0f), Rgba(0.22f, 0.08f, 0.28f),
           Rgba(0.04f, 0.08f, 0.2f), 1.5f, 0.7f);
    Starfield(img, 122, 2500, 0.9f);
    img.Clamp();
    img.MakeOpaque();
    return img;
}

// ---- Fonts --------------------------------------------------------------------------------

// Every printable character in its cell of a 16 by 16 grid (cell = character code), white, with
// the glyph's coverage as alpha. The baseline sits so capitals and descenders both fit the cell.
// boost steepens the coverage, which keeps the thinnest strokes of the small font visible.
CImage FontSheet(int cell, const std::string& file, int pixelSize, int baseline, float boost)
{
    // Sixteen cells a side: a cell of 8 gives a 128 by 128 sheet, a cell of 16 gives 256 by 256.
    CImage img(cell * 16, cell * 16, kClear);
    CFontFace face(file, pixelSize);
    // Codes 33 to 126 are drawn; the cell of the space (32) and all the others outside the range
    // stay clear.
    for (int c = 33; c <= 126; ++c)
    {
        const GlyphBitmap g = face.Render(static_cast<char32_t>(c));
        // The low four bits of the code pick the column, the rest the row: 'A' is 65, so column 1,
        // row 4, which starts at (16, 64) with a cell of 16.
        const int cellX = (c % 16) * cell, cellY = (c / 16) * cell;
        // Centred by the width of the bitmap; the glyph's own left offset and advance are not
        // used.
        const int left = cellX + (cell - g.width) / 2;
        for (int j = 0; j < g.height; ++j)
            for (int i = 0; i < g.width; ++i)
            {
                const int x = left + i, y = cellY + baseline - g.top + j;
                // A glyph larger than its cell is cut off, otherwise its edge would show up beside
                // the neighbouring character.
                if (x < cellX || x >= cellX + cell || y < cellY || y >= cellY + cell)
                    continue;
                // With a boost of 1.5 a coverage of 0.4 becomes 0.6, and anything from two thirds
                // upwards becomes solid.
                const float a = std::min(1.0f, g.coverage[static_cast<std::size_t>(j) * g.width + i] * boost);
                img.At(x, y) = Rgba(1, 1, 1, std::max(img.At(x, y).a, a));
            }
    }
    return img;
}

// ---- Maker's logo -------------------------------------------------------------------------

CImage MakerLogo()
{
    CImage img(512, 128, Rgba(0, 0, 0, 1));
    // A quill: a curved feather vane around a shaft, ending in a nib.
    std::vector<float> vane;
    // The outline runs up one side of the feather here and back down the other below, so the
    // polygon closes without crossing itself. The sine terms are zero at both ends, where the
    // sides meet at (40, 108) and (100, 16). Halfway they lie at (80, 48) and (96, 66), which
    // gives the vane its curve.
    for (int i = 0; i <= 20; ++i)
    {
        const float t = i / 20.0f;
        vane.push_back(40 + 60 * t + 10 * std::sin(t * kPi));
        vane.push_back(108 - 92 * t - 14 * std::sin(t * kPi));
    }
    for (int i = 20; i >= 0; --i)
    {
        const float t = i / 20.0f;
        vane.push_back(40 + 60 * t + 26 * std::sin(t * kPi));
        vane.push_back(108 - 92 * t + 4 * std::sin(t * kPi));
    }
    img.Polygon(vane, Rgba(0.95f, 0.78f, 0.3f, 1));
    // The barbs leave out t = 0 and t = 1, where the vane has no width. Each ends 6 texels right
    // of and below the vane's second side: at t = 0.5 the line goes from (84, 58) to (102, 72).
    for (int i = 1; i < 10; ++i)
    {
        const float t = i / 10.0f;
        img.Line(40 + 60 * t + 14 * std::sin(t * kPi), 108 - 92 * t - 4 * std::sin(t * kPi),
                 40 + 60 * t + 26 * std::sin(t * kPi) + 6, 108 - 92 * t + 4 * std::sin(t * kPi) + 6, 1.2f,
                 Rgba(0.5f, 0.35f, 0.1f, 1));
    }
    // The shaft is drawn last to lie over the barbs, and it runs on past the lower tip of the vane
    // to form the nib.
    img.Line(34, 118, 100, 16, 2.0f, Rgba(1, 0.95f, 0.8f, 1));
    CFontFace word("DejaVuSerif-Bold.ttf", 64);
    word.Draw(img, 140, 88, "Quillmark", Rgba(0.97f, 0.97f, 1.0f, 1));
    img.Line(142, 102, 480, 102, 2.0f, Rgba(0.95f, 0.78f, 0.3f, 1));
    img.MakeOpaque();
    return img;
}

CImage Presents()
{
    CImage img(256, 64, Rgba(0, 0, 0, 1));
    CFontFace face("DejaVuSerif-Italic.ttf", 34);
    face.DrawCentred(img, 128, 42, "presents", Rgba(0.85f, 0.85f, 0.9f, 1));
    img.MakeOpaque();
    return img;
}

// ---- Menus and configuration screen -------------------------------------------------------

CImage GridTile()
{
    CImage img(32, 32, Rgba(0, 0, 0, 1));
    // The lines lie along the top and left sides only, so repeated tiles close each other's cells
    // without doubling the line.
    for (int i = 0; i < 32; ++i)
    {
        img.At(i, 0) = kWhite;
        img.At(0, i) = kWhite;
        // For i = 0 the two grey writes land on the white lines at (0, 1) and (1, 0). The white
        // writes of the next turn restore them, so the loop's direction matters.
        img.At(i, 1) = Rgba(0.35f, 0.35f, 0.35f, 1);
        img.At(1, i) = Rgba(0.35f, 0.35f, 0.35f, 1);
    }
    img.At(16, 16) = Rgba(0.5f, 0.5f, 0.5f, 1);
    return img;
}

CImage OverlayMenu()
{
    CImage img(256, 256, kClear);
    struct Panel
    {
        float x0, y0, x1, y1;
    };
    // Three panels share the sheet, and the rows from 190 down stay clear. Each shape is drawn 2
    // texels inside its rectangle, which leaves a gap between neighbours: the left ones end at x
    // 126 and the right one starts at 130.
    for (Panel p : {Panel{0, 0, 128, 128}, Panel{0, 128, 128, 190}, Panel{128, 0, 256, 190}})
    {
        img.RoundRect(p.x0 + 2, p.y0 + 2, p.x1 - 2, p.y1 - 2, 6, 0, Rgba(0.55f, 0.55f, 0.55f, 0.35f), true);
        img.RoundRect(p.x0 + 2, p.y0 + 2, p.x1 - 2, p.y1 - 2, 6, 1.5f, Rgba(1, 1, 1, 0.95f), false);
        img.FillRect(static_cast<int>(p.x0) + 6, static_cast<int>(p.y0) + 5, static_cast<int>(p.x1) - 6,
                     static_cast<int>(p.y0) + 7, Rgba(1, 1, 1, 0.6f));
    }
    return img;
}

CImage BriefingFrame()
{
    // The frame takes up the upper left 375 by 500 texels; the rest of the sheet stays clear. The
    // corner discs below are centred on the corners of the inner outline, so their coordinates
    // follow its rectangle.
    CImage img(512, 512, kClear);
    img.RoundRect(0, 0, 375, 500, 8, 0, Rgba(0.02f, 0.05f, 0.1f, 0.85f), true);
    img.RoundRect(1, 1, 374, 499, 8, 2, Rgba(0.5f, 0.8f, 1.0f, 1), false);
    img.RoundRect(4, 4, 371, 496, 6, 1, Rgba(0.3f, 0.5f, 0.7f, 0.8f), false);
    for (float cx : {4.0f, 371.0f})
        for (float cy : {4.0f, 496.0f})
            img.Disc(cx, cy, 3, Rgba(0.8f, 0.95f, 1.0f, 1));
    return img;
}

// The mission map; the config screen's blinking marker lands on (162, 385).
CImage StoryMap()
{
    CImage img(512, 512);
    Nebula(img, 131, Rgba(0.02f, 0.04f, 0.08f), Rgba(0.05f, 0.12f, 0.22f), Rgba(0.1f, 0.05f, 0.15f), 1.0f,
           0.7f);
    for (int i = 0; i < 512; i += 32)
    {
        img.Line(static_cast<float>(i), 0, static_cast<float>(i), 512, 1, Rgba(0.3f, 0.6f, 0.9f, 0.25f));
        img.Line(0, static_cast<float>(i), 512, static_cast<float>(i), 1, Rgba(0.3f, 0.6f, 0.9f, 0.25f));
    }
    Starfield(img, 132, 300, 0.5f);
    // The rock belt: a band of small grey flecks.
    CRandom random(133);
    // The flecks scatter by up to 25 texels around a bent line. It starts at (20, 150), is lowest
    // at y 270 near t = 0.63 and ends close to (350, 222). The position, the scatter and the size
    // come from one generator in this order, so a further draw would reshuffle the whole belt.
    for (int i = 0; i < 260; ++i)
    {
        const float t = static_cast<float>(random.Uniform());
        const float x = 20 + 330 * t,
                    y = 150 + 120 * std::sin(t * 2.5f) + static_cast<float>(random.Range(-25, 25));
        img.Disc(x, y, static_cast<float>(random.Range(0.8, 2.6)), Rgba(0.6f, 0.55f, 0.5f, 0.9f));
    }
    // Two docking stations and the route to the mission area.
    const Color cyan = Rgba(0.4f, 0.9f, 1.0f, 1);
    img.Ring(90, 110, 9, 2, cyan);
    img.Ring(290, 80, 9, 2, cyan);
    for (int i = 0; i < 14; ++i)
    {
        // Each of the 14 steps draws its first half and leaves the second empty, which makes the
        // route dashed.
        const float t0 = i / 14.0f, t1 = (i + 0.5f) / 14.0f;
        // A straight run from the first dock to the marker, pushed right by up to 60 texels:
        // halfway the route is at x = 126 + 60 = 186. The sine is zero at both ends, so they stay
        // exactly on (90, 110) and (162, 385).
        auto px = [](float t) { return 90 + (162 - 90) * t + 60 * std::sin(t * kPi); };
        auto py = [](float t) { return 110 + (385 - 110) * t; };
        img.Line(px(t0), py(t0), px(t1), py(t1), 2, Rgba(1.0f, 0.8f, 0.3f, 0.9f));
    }
    // Both rings share their centre with the end of the route above; a move of the marker has to
    // change all of them. The label at x 192 starts just clear of the outer ring, which reaches x
    // 188.
    img.Ring(162, 385, 16, 1.5f, Rgba(1.0f, 0.4f, 0.3f, 0.9f));
    img.Ring(162, 385, 26, 1, Rgba(1.0f, 0.4f, 0.3f, 0.6f));
    CFontFace label("DejaVuSansCondensed-Bold.ttf", 13);
    label.Draw(img, 104, 114, "DOCK ALPHA", cyan);
    label.Draw(img, 304, 84, "DOCK BETA", cyan);
    label.Draw(img, 196, 230, "BRAKMOOR BELT", Rgba(0.8f, 0.75f, 0.7f, 1));
    label.Draw(img, 192, 389, "JYIN APPROACH", Rgba(1.0f, 0.5f, 0.4f, 1));
    img.Clamp();
    img.MakeOpaque();
    return img;
}

CImage Arrows()
{
    CImage img(64, 32, kClear);
    img.Polygon({32, 8, 40, 1, 48, 8}, kWhite); // up arrow in (32,1)-(48,8)
    img.Ring(40, 24, 5.5f, 1.6f, kWhite);       // map marker in (32,16)-(48,32)
    img.Disc(40, 24, 1.8f, kWhite);
    // Four ticks at quarter turns, from just inside the ring outwards. They end 7.8 texels from
    // the centre because the marker's rectangle ends at 8.
    for (float a : {0.0f, 0.5f * kPi, kPi, 1.5f * kPi})
        img.Line(40 + 5 * std::cos(a), 24 + 5 * std::sin(a), 40 + 7.8f * std::cos(a), 24 + 7.8f * std::sin(a),
                 1.4f, kWhite);
    img.Polygon({1, 16, 14, 2, 14, 8, 8, 16, 14, 24, 14, 30},
                kWhite); // page arrow pointing left in (0,0)-(16,32)
    return img;
}

// The player's ship seen from above, nose up, clear of the rows where texts lie under it.
CImage ShipPicture()
{
    CImage img(256, 256, kClear);
    const Color hull = Rgba(0.75f, 0.8f, 0.88f, 1);
    const Color dark = Rgba(0.3f, 0.35f, 0.45f, 1);
    // The outline is a mirror image about x = 128 (138 pairs with 118, 214 with 42), so a point
    // moved on one side needs its partner moved as well.
    img.Polygon({128, 52,  138, 110, 214, 180, 214, 196, 146, 186, 140,
                 206, 116, 206, 110, 186, 42,  196, 42,  180, 118, 110},
                hull);
    img.Polygon({128, 60, 134, 110, 130, 180, 126, 180, 122, 110}, dark);
    img.Polygon({128, 92, 133, 118, 128, 132, 123, 118}, Rgba(0.3f, 0.7f, 1.0f, 1)); // canopy
    img.Line(150, 150, 210, 184, 2, Rgba(0.85f, 0.2f, 0.2f, 1));
    img.Line(106, 150, 46, 184, 2, Rgba(0.85f, 0.2f, 0.2f, 1));
    img.Disc(120, 206, 5, Rgba(1.0f, 0.7f, 0.3f, 0.9f));
    img.Disc(136, 206, 5, Rgba(1.0f, 0.7f, 0.3f, 0.9f));
    // Enforces the free rows whatever the shapes above do: y 46 to 213 is kept. The hull starts at
    // 52 and the engine discs end at about 211, so a larger ship would be cut here.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (y < 46 || y >= 214)
                img.At(x, y) = kClear;
    return img;
}

CImage Cursor()
{
    CImage img(32, 32, kClear);
    // The points are x, y pairs in order around the arrow, with the tip at (1, 1).
    const std::vector<float> arrow = {1, 1, 1, 22, 6, 17, 10, 26, 14, 24, 10, 16, 17, 16};
    std::vector<float> outline = arrow;
    // The dark arrow is filled first and its edges are then thickened; the smaller white arrow on
    // top leaves a dark border that shows up on light backgrounds.
    img.Polygon(arrow, Rgba(0, 0, 0, 0.9f));
    for (std::size_t i = 0; i < arrow.size(); i += 2)
    {
        // The remainder leads from the last point back to the first, which closes the outline:
        // with 14 numbers, i = 12 gives j = 0.
        const std::size_t j = (i + 2) % arrow.size();
        img.Line(arrow[i], arrow[i + 1], arrow[j], arrow[j + 1], 1.6f, Rgba(0, 0, 0, 0.9f));
    }
    std::vector<float> inner = {2.5f,  4,     2.5f,  18.5f, 6.5f,  14.5f, 10.5f,
                                23.5f, 12.5f, 22.5f, 8.5f,  14.5f, 13.5f, 14.5f};
    img.Polygon(inner, kWhite);
    return img;
}

// ---- Head-up display ----------------------------------------------------------------------

// The main panel, drawn at (144, 5): slots for the bars, lights and texts the HUD draws into.
CImage HudPanel()
{
    CImage img(512, 64, kClear);
    const Color frame = Rgba(1, 1, 1, 0.9f);
    // The panel body: a wide shallow trapezoid, translucent.
    img.Polygon({30, 0, 482, 0, 462, 50, 300, 50, 290, 62, 222, 62, 212, 50, 50, 50},
                Rgba(0.6f, 0.6f, 0.6f, 0.35f));
    // The strokes follow the body's edges. The top one lies at y 1 rather than 0 so that its width
    // is not cut in half by the image border.
    img.Line(30, 1, 482, 1, 1.5f, frame);
    img.Line(30, 1, 50, 50, 1.5f, frame);
    img.Line(482, 1, 462, 50, 1.5f, frame);
    img.Line(50, 50, 212, 50, 1.5f, frame);
    img.Line(300, 50, 462, 50, 1.5f, frame);
    img.Line(212, 50, 222, 62, 1.5f, frame);
    img.Line(300, 50, 290, 62, 1.5f, frame);
    img.Line(222, 62, 290, 62, 1.5f, frame);
    // The bars (structure at y 6..22, shields at y 19..35) sit on one darker strip a side; the
    // charge lights on sockets at the strips' outer ends.
    for (float x0 : {72.0f, 312.0f})
        img.RoundRect(x0, 4, x0 + 128, 37, 4, 0, Rgba(0, 0, 0, 0.35f), true);
    // The sockets mirror each other about x = 256, as 82 + 430 = 512, and so do the strips, which
    // span 72 to 200 and 312 to 440. They are drawn after the strips because they overlap their
    // ends.
    for (float cx : {82.0f, 430.0f})
    {
        img.Disc(cx, 25, 17, Rgba(0, 0, 0, 0.4f));
        img.Ring(cx, 25, 17, 1.5f, frame);
    }
    // The text well for the objective title and status (centred on x 256).
    img.RoundRect(201, 4, 311, 37, 5, 0, Rgba(0, 0, 0, 0.45f), true);
    img.RoundRect(201, 4, 311, 37, 5, 1, Rgba(1, 1, 1, 0.7f), false);
    return img;
}

// Draws two arms from each corner, both pointing inwards along the sides. An arm has to be shorter
// than half a side to leave a gap: on the 51-texel target box two arms of 14 leave 23 open.
void Brackets(CImage& img, float x0, float y0, float x1, float y1, float arm, float width, const Color& c)
{
    img.Line(x0, y0, x0 + arm, y0, width, c);
    img.Line(x0, y0, x0, y0 + arm, width, c);
    img.Line(x1, y0, x1 - arm, y0, width, c);
    img.Line(x1, y0, x1, y0 + arm, width, c);
    img.Line(x0, y1, x0 + arm, y1, width, c);
    img.Line(x0, y1, x0, y1 - arm, width, c);
    img.Line(x1, y1, x1 - arm, y1, width, c);
    img.Line(x1, y1, x1, y1 - arm, width, c);
}

CImage HudAtlas()
{
    // The shapes share one sheet, each within the rectangle named beside it. A shape that outgrows
    // its rectangle would show up in its neighbour.
    CImage img(256, 256, kClear);
    // (0,0)-(64,64): homing lock: a ring with four inward ticks.
    img.Ring(32, 32, 24, 2, kWhite);
    for (int k = 0; k < 4; ++k)
    {
        // The extra eighth of a turn puts the ticks on the diagonals. They run from radius 28 to
        // 16 and so cross the ring at 24.
        const float a = k * kPi / 2 + kPi / 4;
        img.Line(32 + 16 * std::cos(a), 32 + 16 * std::sin(a), 32 + 28 * std::cos(a), 32 + 28 * std::sin(a),
                 2, kWhite);
    }
    // (64,0)-(128,64): lined up: crosshair with a diamond.
    img.Polygon({96, 14, 114, 32, 96, 50, 78, 32}, Rgba(1, 1, 1, 0.25f));
    img.Line(96, 14, 114, 32, 1.5f, kWhite);
    img.Line(114, 32, 96, 50, 1.5f, kWhite);
    img.Line(96, 50, 78, 32, 1.5f, kWhite);
    img.Line(78, 32, 96, 14, 1.5f, kWhite);
    img.Line(96, 4, 96, 20, 1.5f, kWhite);
    img.Line(96, 44, 96, 60, 1.5f, kWhite);
    img.Line(68, 32, 84, 32, 1.5f, kWhite);
    img.Line(108, 32, 124, 32, 1.5f, kWhite);
    // (128,0)-(192,64): target: corner brackets over a faint fill (alpha is the aim highlight).
    img.FillRect(134, 6, 186, 58, Rgba(1, 1, 1, 0.12f));
    Brackets(img, 134, 6, 185, 57, 14, 2.5f, kWhite);
    // (0,64)-(32,96): charge light.
    for (int y = 64; y < 96; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // Dividing by 15 instead of 16 makes the light end one texel before its cell does. The
            // exponent below 1 keeps it bright far out: halfway to the edge the alpha is still
            // 0.66.
            const float d = std::hypot(x + 0.5f - 16, y + 0.5f - 80) / 15.0f;
            if (d < 1)
                img.At(x, y) = Rgba(1, 1, 1, std::pow(1 - d, 0.6f));
        }
    // (69,72)-(189,88): twenty bar segments, 6 texels apart.
    for (int s = 0; s < 20; ++s)
        img.FillRect(69 + 6 * s, 73, 69 + 6 * s + 4, 87, kWhite);
    // (64,96)-(75,107) and (64,112)-(75,123): target structure and shield triangles.
    img.Polygon({64.5f, 97, 74.5f, 97, 69.5f, 106.5f}, kWhite);
    img.Polygon({69.5f, 112.5f, 74.5f, 122, 64.5f, 122}, kWhite);
    // (80,96)-(112,128): objective icon: a four-pointed star in a ring.
    img.Polygon({96, 99, 99, 109, 109, 112, 99, 115, 96, 125, 93, 115, 83, 112, 93, 109}, kWhite);
    img.Ring(96, 112, 13, 1.5f, kWhite);
    // (112,96)-(144,128): objective arrow pointing left.
    img.Polygon({114, 112, 130, 98, 130, 106, 142, 106, 142, 118, 130, 118, 130, 126}, kWhite);
    // (152,96)-(160,104) and (152,104)-(160,112): small icon triangles.
    img.Polygon({152.5f, 96.5f, 159.5f, 100, 152.5f, 103.5f}, kWhite);
    img.Polygon({159.5f, 104.5f, 159.5f, 111.5f, 152.5f, 108}, kWhite);
    // (0,129)-(128,256): objective overlay: a large bracketed reticle.
    Brackets(img, 6, 135, 121, 249, 24, 2.5f, kWhite);
    img.Ring(64, 192, 40, 1.5f, Rgba(1, 1, 1, 0.8f));
    for (int k = 0; k < 4; ++k)
    {
        // Without the diagonal offset used for the lock, these ticks lie on the axes, reaching
        // from 6 texels inside the ring to 8 outside it.
        const float a = k * kPi / 2;
        img.Line(64 + 34 * std::cos(a), 192 + 34 * std::sin(a), 64 + 48 * std::cos(a), 192 + 48 * std::sin(a),
                 2, kWhite);
    }
    return img;
}

// ---- Effects (additive unless said otherwise: black where clear, clear at every border) ------

// Clears the outermost texel ring and blackens every clear texel.
CImage AsEffect(CImage img)
{
    // A clear border keeps the edge colour from being smeared outwards when the texture is
    // filtered or sampled beyond its edge. This treats the outside of the image alone; pictures
    // with several frames have to keep their own inner margins.
    for (int x = 0; x < img.Width(); ++x)
        img.At(x, 0) = img.At(x, img.Height() - 1) = kClear;
    for (int y = 0; y < img.Height(); ++y)
        img.At(0, y) = img.At(img.Width() - 1, y) = kClear;
    // The clamp goes before the multiplication, since some shapes arrive with channels above 1:
    // the clouds' blue can reach 1.05.
    img.Clamp();
    img.PremultiplyToBlack();
    return img;
}

CImage RadialGlow(int size, float power, Color colour, float rim)
{
    CImage img(size, size, kClear);
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Distance from the centre, scaled to reach 1 one texel before the border. Texels from
            // there on, the corners included, keep the clear fill.
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / (c - 1);
            if (d >= 1)
                continue;
            // A higher power draws the light closer to the centre.
            float a = std::pow(1 - d, power);
            // The rim is a narrow bell curve around d = 0.8. The factor (1 - d) * 5 is 1 right
            // there and 0 at the edge, so rim is the height added at the peak: 0.25 on top of 0.2
            // to the power 1.6 gives about 0.33. A rim of 0 leaves the plain glow.
            a += rim * std::exp(-std::pow((d - 0.8f) / 0.08f, 2.0f)) * (1 - d) * 5;
            img.At(x, y) = Rgba(colour.r, colour.g, colour.b, std::min(a, 1.0f));
        }
    return AsEffect(img);
}

CImage Explosion()
{
    CImage img(512, 512, kClear);
    // Sixteen frames in rows of four, 128 texels each: frame 5 starts at (128, 128).
    for (int f = 0; f < 16; ++f)
    {
        const int cx0 = (f % 4) * 128, cy0 = (f / 4) * 128;
        const float t = f / 15.0f;
        // The square root makes the ball grow fast at first and then slow down: 18 in the first
        // frame, about 39 in frame 4 and 58 in the last.
        const float radius = 18 + 40 * std::sqrt(t); // stays inside a 4-texel margin
        // These bounds keep 4 clear texels around every frame even where the noise pushes the edge
        // further out, so that neighbouring frames do not bleed into each other.
        for (int y = 4; y < 124; ++y)
            for (int x = 4; x < 124; ++x)
            {
                const float dx = x + 0.5f - 64, dy = y + 0.5f - 64;
                const float d = std::hypot(dx, dy);
                const float angle = std::atan2(dy, dx);
                // Sampling the noise along a circle avoids a seam where the angle jumps from pi to
                // -pi. The t term moves the circle a little from frame to frame, so the outline
                // changes gradually instead of flickering.
                const float n = static_cast<float>(
                    Fbm2(std::cos(angle) * 3 + 10 + t * 2, std::sin(angle) * 3 + 10 + d / 12.0, 4, 0, 401));
                // Noise of 0.5 leaves the radius unchanged; 0 pulls the edge in to three quarters.
                const float edge = radius * (0.75f + 0.5f * n);
                if (d >= edge)
                    continue;
                const float r = d / edge;
                // Hottest in the centre and early on. The time factor drops below zero after t =
                // 0.91, so the clamp leaves the last two frames without any heat, in the dark
                // smoke colour alone.
                const float heat = std::clamp((1 - t * 1.1f) * (1.2f - r), 0.0f, 1.0f);
                // Two steps make the colour ramp, from dark red over orange to nearly white. The
                // second one starts at 0.45, after the first has finished at 0.4.
                Color c = Lerp(Rgba(0.35f, 0.12f, 0.05f), Rgba(1.0f, 0.55f, 0.1f), Smooth(0.0f, 0.4f, heat));
                c = Lerp(c, Rgba(1.0f, 0.95f, 0.75f), Smooth(0.45f, 0.9f, heat));
                // The outer 30 percent of the ball fades to its edge, and the whole ball thins
                // with time to 0.3 of its strength, so the last frame is faint but not empty.
                const float a = Smooth(1.0f, 0.7f, r) * (1 - 0.7f * t) * (0.6f + 0.4f * n);
                img.At(cx0 + x, cy0 + y) = Rgba(c.r, c.g, c.b, std::clamp(a * 1.3f, 0.0f, 1.0f));
            }
    }
    return AsEffect(img);
}

CImage Cloud(std::uint32_t seed, float stretch)
{
    CImage img(256, 256, kClear);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // The half width of 124 leaves 4 texels beside the border. A stretch below 1 flattens
            // the cloud: 0.6 gives a half height of about 74.
            const float dx = (x + 0.5f - 128) / 124.0f, dy = (y + 0.5f - 128) / (124.0f * stretch);
            const float d = std::hypot(dx, dy);
            const float n = static_cast<float>(Fbm2(x / 40.0, y / 40.0, 5, 0, seed));
            // The noise works twice. It shifts the distance by up to 0.3 either way, which frays
            // the round outline, and it thins the inside, with holes where it is 0.2 or less.
            const float a =
                std::min(1.0f, 1.3f * Smooth(1.0f, 0.15f, d + (n - 0.5f) * 0.6f) * Smooth(0.2f, 0.65f, n));
            const float shade = 0.75f + 0.25f * n;
            img.At(x, y) = Rgba(shade, shade, shade * 1.05f, a);
        }
    return AsEffect(img);
}

// A flare drawn texel by texel from its distance to the centre (1 at the edge) and angle.
template <typename Shade> CImage RadialEffect(int size, Shade shade)
{
    CImage img(size, size, kClear);
    const float centre = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = x + 0.5f - centre, dy = y + 0.5f - centre;
            // The shade function runs for every texel, and d passes 1 two texels before the border
            // and goes on to about 1.45 in the corners. It therefore has to return zero alpha from
            // d = 1 on by itself.
            img.At(x, y) = shade(std::hypot(dx, dy) / (centre - 2), std::atan2(dy, dx));
        }
    return AsEffect(img);
}

// The warp-in flare: a violet core, six rays and a thin ring.
CImage WarpFlare()
{
    return RadialEffect(
        128,
        [](float d, float angle)
        {
            // The absolute cosine of three times the angle peaks six times around the circle, and
            // the power of 40 narrows the peaks to thin rays.
            const float rays = std::pow(std::fabs(std::cos(angle * 3)), 40.0f) * Smooth(1.0f, 0.0f, d);
            const float core = std::exp(-d * d * 30);
            // A bell curve around d = 0.55, a little over halfway out.
            const float ring = std::exp(-std::pow((d - 0.55f) / 0.05f, 2.0f)) * 0.6f;
            const Color c = Lerp(Rgba(0.6f, 0.4f, 1.0f), Rgba(1, 1, 1), core);
            // The last factor brings everything to zero at d = 1, as RadialEffect needs.
            return Rgba(c.r, c.g, c.b, std::min(1.0f, core + rays + ring) * Smooth(1.0f, 0.9f, d));
        });
}

CImage Debris()
{
    CImage img(64, 64, kClear);
    CRandom random(406);
    std::vector<float> shape;
    // The corners follow each other at equal angles with random radii, so the outline is jagged
    // but cannot cross itself. The largest radius of 27 around (32, 32) stays clear of the border
    // that is cleared later.
    for (int i = 0; i < 9; ++i)
    {
        const float a = i * 2 * kPi / 9;
        const float r = static_cast<float>(random.Range(12, 27));
        shape.push_back(32 + r * std::cos(a));
        shape.push_back(32 + r * std::sin(a));
    }
    img.Polygon(shape, Rgba(0.55f, 0.5f, 0.45f, 0.9f));
    for (std::size_t i = 0; i < shape.size(); i += 2)
    {
        const std::size_t j = (i + 2) % shape.size();
        img.Line(shape[i], shape[i + 1], shape[j], shape[j + 1], 1.5f, Rgba(1, 0.95f, 0.8f, 1));
    }
    // The index counts numbers, not corners: 8 and 9 are corner 4. The line joins it to corner 0
    // and reads as a crease across the piece.
    img.Line(shape[0], shape[1], shape[8], shape[9], 1, Rgba(0.9f, 0.85f, 0.7f, 0.8f));
    return AsEffect(img);
}

// The shock ring's profile runs along v (outer edge at the top, inner at the bottom); u wraps
// around the ring, so every column is the same and only the top and bottom rows are clear.
CImage Shockwave()
{
    CImage img(64, 64, kClear);
    for (int y = 1; y < 63; ++y)
    {
        const float v = (y + 0.5f) / 64.0f;
        // Rises steeply over the first 12 percent and then falls off slowly towards the inner
        // edge. At v = 0.12 the value is about 0.82, which the factor 1.4 below lifts to full
        // strength.
        const float a = Smooth(0.0f, 0.12f, v) * std::pow(1.0f - v, 1.6f);
        const Color c = Lerp(Rgba(0.7f, 0.85f, 1.0f), Rgba(1, 1, 1), Smooth(0.3f, 0.0f, v));
        for (int x = 0; x < 64; ++x)
            img.At(x, y) = Rgba(c.r, c.g, c.b, std::min(1.0f, a * 1.4f));
    }
    // The same finish as AsEffect but without its border clearing, which would blank the side
    // columns and cut a gap into the ring where u wraps.
    img.Clamp();
    img.PremultiplyToBlack();
    return img;
}

// Two horizontal bands: the beam head (v 0.05..0.2, smooth) and the smoke trail (v 0.3..0.45,
// noisy), each clear at its edges and brightest on its centre line.
CImage Trail()
{
    CImage img(128, 128, kClear);
    for (int y = 0; y < 128; ++y)
        for (int x = 1; x < 127; ++x)
        {
            const float v = (y + 0.5f) / 128.0f, u = (x + 0.5f) / 128.0f;
            float a = 0;
            // Besides choosing the band, the limits keep the base of the power positive. Outside
            // 0.05 to 0.2 it would be negative, and a negative number raised to 1.5 is not a
            // number. The same holds for the second band.
            if (v > 0.05f && v < 0.2f)
                a = std::pow(1.0f - std::fabs(v - 0.125f) / 0.075f, 1.5f);
            if (v > 0.3f && v < 0.45f)
            {
                // The repeat of 12 equals the 12 noise units across the width, so the smoke
                // pattern meets itself at the ends.
                const float n = static_cast<float>(Fbm2(u * 12, v * 30, 4, 12, 300));
                a = std::pow(1.0f - std::fabs(v - 0.375f) / 0.075f, 1.2f) * (0.35f + 0.9f * n);
            }
            img.At(x, y) = Rgba(1, 1, 1, std::min(a, 1.0f));
        }
    return AsEffect(img);
}

// The pod: drawn with normal blending and depth writes, so a solid round turret.
CImage Pod()
{
    CImage img(64, 64, kClear);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Scaled so that the ball's radius is 26 texels, which leaves 6 free on each side.
            const float dx = (x + 0.5f - 32) / 26, dy = (y + 0.5f - 32) / 26;
            const float d2 = dx * dx + dy * dy;
            if (d2 >= 1)
                continue;
            const float dz = std::sqrt(1 - d2);
            // The same sphere shading as for the planets, again lit from the upper left.
            const float light = std::clamp(-0.5f * dx - 0.5f * dy + 0.7f * dz, 0.0f, 1.0f);
            // The angle is first moved into 0 to 2 pi, as fmod would keep a negative sign. The
            // remainder by an eighth of a turn then darkens the first 0.08 of each sector, giving
            // eight thin joints from the centre outwards.
            const float panel = (std::fmod(std::atan2(dy, dx) + kPi, kPi / 4) < 0.08f) ? 0.6f : 1.0f;
            const float k = (0.25f + 0.85f * light) * panel;
            // The alpha fades over the last texel only, so the body stays solid up to its edge.
            img.At(x, y) =
                Rgba(0.75f * k, 0.75f * k, 0.8f * k, std::clamp((1 - std::sqrt(d2)) * 26, 0.0f, 1.0f));
        }
    // Drawn over the shaded ball to hide the point where the joints meet.
    img.Disc(32, 32, 7, Rgba(0.15f, 0.15f, 0.2f, 1));
    img.Disc(32, 32, 4, Rgba(1.0f, 0.9f, 0.9f, 1));
    return AsEffect(img);
}

// The muzzle flash: a hot core with eight long and eight short spikes.
CImage MuzzleFlash()
{
    return RadialEffect(
        128,
        [](float d, float angle)
        {
            // Four times the angle gives eight peaks. The second term's peaks are narrower, end at
            // d = 0.6 and are turned by pi / 32, about 6 degrees, so each short spike stands close
            // beside a long one.
            const float spikes =
                std::pow(std::fabs(std::cos(angle * 4)), 12.0f) * Smooth(1.0f, 0.1f, d) +
                std::pow(std::fabs(std::cos(angle * 4 + kPi / 8)), 30.0f) * Smooth(0.6f, 0.0f, d) * 0.6f;
            const float core = std::exp(-d * d * 18);
            const Color c = Lerp(Rgba(1.0f, 0.85f, 0.5f), Rgba(1, 1, 1), core);
            // As in the warp flare, the last factor clears everything from d = 1 on.
            return Rgba(c.r, c.g, c.b, std::min(1.0f, core + spikes) * Smooth(1.0f, 0.85f, d));
        });
}

// ---- Surfaces (opaque) --------------------------------------------------------------------

// Rock: layered noise with dark cracks. The rocks' texture coordinates wrap, so every noise layer
// repeats across the image and the texture tiles without a seam.
CImage RockSurface()
{
    CImage img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // 256 / 32 makes 8 noise units across the image, which is the repeat passed in the
            // next call. Whoever changes the scale has to change the repeat with it, or a seam
            // appears.
            const double u = x / 32.0, v = y / 32.0;
            const float n = static_cast<float>(Fbm2(u, v, 6, 8, 200));
            // The noise crosses 0.5 along winding lines, and texels within 0.03 of that value
            // become cracks. This layer runs at half the scale, so its repeat is 4; the shift by 3
            // does not affect the tiling.
            const float cracks = Smooth(
                0.03f, 0.0f, std::fabs(static_cast<float>(Fbm2(u * 0.5 + 3, v * 0.5, 4, 4, 201)) - 0.5f));
            // With n = 0.5 the brightness is 0.65 on plain rock and 0.4 in the middle of a crack.
            const float k = 0.35f + 0.6f * n - 0.25f * cracks;
            img.At(x, y) = Rgba(0.62f * k, 0.56f * k, 0.5f * k, 1);
        }
    img.Clamp();
    img.MakeOpaque();
    return img;
}

// The alien hull: dark organic plates between glowing green veins (a cell pattern, tiling like
// the rock).
CImage AlienHull()
{
    CImage img(256, 256);
    CRandom random(600);
    std::vector<std::array<float, 2>> seeds;
    for (int i = 0; i < 40; ++i)
        seeds.push_back({static_cast<float>(random.Range(0, 256)), static_cast<float>(random.Range(0, 256))});
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // Distances to the nearest and the second nearest cell centre, starting larger than
            // any real one.
            float d1 = 1e9f, d2 = 1e9f;
            for (const auto& s : seeds)
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox)
                    {
                        // Each centre is also tried in the eight neighbouring copies of the image.
                        // A cell that runs over one border therefore continues at the opposite
                        // one, which makes the pattern tile.
                        const float d = std::hypot(x - s[0] - ox * 256.0f, y - s[1] - oy * 256.0f);
                        if (d < d1)
                        {
                            // The old nearest distance has to move to second place before it is
                            // overwritten.
                            d2 = d1;
                            d1 = d;
                        }
                        else if (d < d2)
                        {
                            d2 = d;
                        }
                    }
            // The two distances are equal on the border between cells, so the difference is 0
            // there and grows inwards. The vein fades out at 4: a difference of 1 still gives
            // 0.84.
            const float vein = Smooth(4.0f, 0.0f, d2 - d1);
            const float n = static_cast<float>(Fbm2(x / 32.0, y / 32.0, 4, 8, 601));
            // Plates darken towards the veins and reach their full shade where the difference is
            // 20.
            const float plate = 0.5f + 0.5f * Smooth(0.0f, 20.0f, d2 - d1);
            Color c = Rgba(0.22f * plate + 0.1f * n, 0.1f * plate + 0.05f * n, 0.28f * plate + 0.1f * n, 1);
            c = Lerp(c, Rgba(0.35f, 1.0f, 0.45f, 1), vein * 0.85f);
            img.At(x, y) = c;
        }
    img.Clamp();
    img.MakeOpaque();
    return img;
}

// The colours and settings by which one craft differs from another. The recipes fill it by
// position, so the order of the fields must not change without changing them too; swapping two
// colours would still compile.
struct SkinStyle
{
    Color hull, underside, stripe, accent;
    // Feeds both the plate shades and the weathering, while the plate layout is the same for all
    // craft.
    std::uint32_t seed;
    bool canopy;
};

// A craft skin: u runs around the hull (0 underside, 0.5 flanks, 1 top), v from nose (top row)
// to tail. Panel lines, a stripe, a canopy on top near the nose, glowing engines at the tail.
CImage CraftSkin(const SkinStyle& s)
{
    // Each texel goes through the layers in order, and a later one covers or tints the earlier:
    // hull and plates, stripes, band, canopy, engines. Stripes and canopy thus stay free of plate
    // seams.
    CImage img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            Color c = Lerp(s.underside, s.hull, Smooth(0.2f, 0.6f, u));
            // Hull plates, each a shade lighter or darker than its neighbours, lightly weathered.
            const int plateX = x / 32, plateY = (y + (plateX % 2) * 12) / 24;
            // Every second column of plates is shifted by 12, half a plate's height, like bricks.
            // The hash depends on the plate's indices alone, so one plate has one shade
            // throughout.
            const float plate = 0.92f + 0.16f * static_cast<float>(HashToUnit(plateX, plateY, 0, s.seed));
            const float grime = 0.88f + 0.2f * static_cast<float>(Fbm2(u * 16, v * 16, 3, 16, s.seed));
            float k = plate * grime;
            // Uses the same shift as plateY, so that the lines fall exactly where the plate index
            // changes.
            const bool seam = x % 32 == 0 || (y + (plateX % 2) * 12) % 24 == 0;
            // One rivet every 6 rows, so four to a plate, in the fourth column. A rivet row leaves
            // remainder 3 and a seam row 0, so the two darkenings do not meet on one texel.
            const bool rivet = x % 32 == 3 && (y + (plateX % 2) * 12) % 6 == 3;
            if (seam)
                k *= 0.55f;
            if (rivet)
                k *= 0.75f;
            c = Rgba(c.r * k, c.g * k, c.b * k, 1);
            // A pair of stripes along each flank and a band around the hull.
            if (v > 0.22f && (std::fabs(u - 0.6f) < 0.018f || std::fabs(u - 0.66f) < 0.01f))
                c = s.stripe;
            // Comes after the stripes and so crosses over them; the limit on u leaves the
            // underside without a band.
            if (std::fabs(v - 0.55f) < 0.012f && u > 0.3f)
                c = s.accent;
            // The canopy on top behind the nose, with a glint.
            if (s.canopy && u > 0.9f && v > 0.18f && v < 0.4f)
            {
                // Strongest at u = 1 and over the front part, up to v = 0.25, and gone at the
                // canopy's rear end.
                const float glint = Smooth(0.96f, 1.0f, u) * 0.5f * Smooth(0.4f, 0.25f, v);
                c = Rgba(0.08f + glint, 0.2f + glint, 0.4f + glint, 1);
                // The crossbar takes the three rows 73 to 75 and the lower edge the two columns
                // 230 and 231.
                if (std::fabs(v - 0.29f) < 0.006f || u < 0.905f)
                    c = Rgba(0.25f, 0.27f, 0.3f, 1); // frame
            }
            // Engine nozzles glowing at the tail.
            if (v > 0.93f)
                c = Lerp(c, Rgba(1.0f, 0.65f, 0.25f, 1), Smooth(0.93f, 1.0f, v));
            img.At(x, y) = c;
        }
    img.Clamp();
    img.MakeOpaque();
    return img;
}

CImage StationSkin()
{
    CImage img(256, 256);
    CRandom random(700);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const float n = static_cast<float>(Fbm2(x / 32.0, y / 32.0, 3, 0, 701));
            float k = 0.45f + 0.25f * n;
            // A grid of darker lines every 16 texels; 256 is a multiple of 16, so the panels stay
            // whole at the border.
            if (x % 16 == 0 || y % 16 == 0)
                k *= 0.6f;
            img.At(x, y) = Rgba(0.7f * k, 0.72f * k, 0.78f * k, 1);
        }
    // Lit windows in rows, and warning stripes.
    for (int y = 8; y < 256; y += 32)
        for (int x = 4; x < 256; x += 8)
            if (random.Uniform() < 0.6)
                img.FillRect(x, y, x + 4, y + 3, Rgba(1.0f, 0.9f, 0.55f, 1));
    // The band lies between the window rows at 104 and 136, so it covers no window. The sum of x
    // and y makes the stripes diagonal, 8 texels wide; they repeat every 16 and so continue across
    // the left and right borders. Between the yellow ones the panels show through.
    for (int x = 0; x < 256; ++x)
        for (int y = 120; y < 136; ++y)
            if (((x + y) / 8) % 2 == 0)
                img.At(x, y) = Rgba(0.9f, 0.7f, 0.1f, 1);
    img.MakeOpaque();
    return img;
}

// One entry of the texture table: the name the picture goes by, whether its alpha matters when it
// is encoded, and the function that paints it.
struct TextureRecipe
{
    const char* name;
    bool alpha;
    // A plain function pointer, which accepts lambdas without captures. Everything a recipe needs
    // besides the profile therefore has to be written inside its lambda.
    CImage (*make)(EProfile);
};

// The order here is the order of both result lists below. Entries with alpha set to false paint
// pictures that are opaque throughout, so nothing is lost when the channel is left out; a picture
// with clear parts needs true.
const TextureRecipe kTextures[] = {
    {"BkTitleSplash4.tga", false, [](EProfile) { return TitleSplash(); }},
    {"Ad3.tga", false, [](EProfile) { return Advertisement(); }},
    {"BkConfigGrid01.bmp", false, [](EProfile) { return GridTile(); }},
    {"Sky06.tga", false, [](EProfile p) { return Sky(p); }},
    {"BkOverlayMenuTemplate.tga", true, [](EProfile) { return OverlayMenu(); }},
    {"BkFontSmall4.dds", true, [](EProfile) { return FontSheet(8, "DejaVuSansMono-Bold.ttf", 8, 6, 1.5f); }},
    {"GameTestFontBankGothicEdited_02.dds", true,
     [](EProfile) { return FontSheet(16, "DejaVuSansCondensed-Bold.ttf", 15, 12, 1.0f); }},
    {"QM_logo5_Screen_512x128x24bppx72dpi.tga", false, [](EProfile) { return MakerLogo(); }},
    {"QM_logo_presents_Screen_256x64x24bppx72dpi.dds", false, [](EProfile) { return Presents(); }},
    {"BkBriefingTemplate2.tga", true, [](EProfile) { return BriefingFrame(); }},
    {"BkConfigOmni.dds", true, [](EProfile) { return ShipPicture(); }},
    {"BkStoryMapFA.tga", false, [](EProfile) { return StoryMap(); }},
    {"BkBriefingConfigArrows4.dds", true, [](EProfile) { return Arrows(); }},
    {"BkNewHud7GA_Main.dds", true, [](EProfile) { return HudPanel(); }},
    {"BkNewHud7CA2.dds", true, [](EProfile) { return HudAtlas(); }},
    {"GameCursor_04.dds", true, [](EProfile) { return Cursor(); }},
    {"Rock03.bmp", false, [](EProfile) { return RockSurface(); }},
    {"BkBeamHeadTrailSmokeNoisy.dds", true, [](EProfile) { return Trail(); }},
    {"BkPod4.dds", true, [](EProfile) { return Pod(); }},
    {"BkExplosionSheetB.dds", true, [](EProfile) { return Explosion(); }},
    {"BkCloud_AT1.dds", true, [](EProfile) { return Cloud(4011, 0.75f); }},
    {"BkCloud_AT2.dds", true, [](EProfile) { return Cloud(4022, 0.6f); }},
    {"BkCloud_AT4.dds", true, [](EProfile) { return Cloud(4044, 0.9f); }},
    {"BkJyinWarp4.dds", true, [](EProfile) { return WarpFlare(); }},
    {"BkGreyScaleCollisionLight.dds", true, [](EProfile) { return RadialGlow(64, 2.2f, kWhite, 0.0f); }},
    {"BkJunkDebNew4.dds", true, [](EProfile) { return Debris(); }},
    {"BkShockwave8.dds", true, [](EProfile) { return Shockwave(); }},
    {"BkCollisionShieldNew.dds", true, [](EProfile) { return RadialGlow(128, 1.6f, kWhite, 0.25f); }},
    {"BkMuzzleFlash3_AMF5.dds", true, [](EProfile) { return MuzzleFlash(); }},
    {"pat13b.bmp", false, [](EProfile) { return AlienHull(); }},
    {"NewDockingPoint.tga", false, [](EProfile) { return StationSkin(); }},
    {"MSFighter.tga", false,
     [](EProfile)
     {
         return CraftSkin({Rgba(0.82f, 0.84f, 0.86f), Rgba(0.45f, 0.47f, 0.5f), Rgba(0.2f, 0.4f, 0.85f),
                           Rgba(0.9f, 0.9f, 0.3f), 701, true});
     }},
    {"ZeziZirevStriker.tga", false,
     [](EProfile)
     {
         return CraftSkin({Rgba(0.62f, 0.6f, 0.45f), Rgba(0.35f, 0.33f, 0.25f), Rgba(0.9f, 0.5f, 0.1f),
                           Rgba(0.9f, 0.3f, 0.1f), 702, true});
     }},
    {"Player.tga", false,
     [](EProfile)
     {
         return CraftSkin({Rgba(0.9f, 0.92f, 0.96f), Rgba(0.4f, 0.45f, 0.55f), Rgba(0.85f, 0.15f, 0.15f),
                           Rgba(0.2f, 0.5f, 1.0f), 703, true});
     }},
};

} // namespace

// Returns one job per table entry without painting anything yet; a picture is made and encoded
// when its job runs. The jobs hold a reference to their entry, which stays valid because the table
// lives as long as the program. The profile is copied, since the parameter is gone once this
// function returns.
std::vector<Job> TextureJobs(EProfile profile)
{
    std::vector<Job> jobs;
    for (const TextureRecipe& recipe : kTextures)
    {
        jobs.push_back(Job{recipe.name, [&recipe, profile]
                           { return EncodeByName(recipe.name, recipe.make(profile), recipe.alpha); }});
    }
    return jobs;
}

// Paints all the pictures at once, in table order, and returns them unencoded. Unlike the jobs
// this keeps every image in memory together, and the alpha setting is not passed on.
std::vector<TextureImage> TextureImages(EProfile profile)
{
    std::vector<TextureImage> images;
    for (const TextureRecipe& recipe : kTextures)
        images.push_back({recipe.name, recipe.make(profile)});
    return images;
}

} // namespace content
