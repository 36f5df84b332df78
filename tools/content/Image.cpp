/*
 * A float RGBA canvas with soft-edged drawing, and encoders that turn it into DDS, TGA or BMP
 * bytes. The shapes work out how much of each pixel they cover and leave the mixing and the
 * clipping at the image border to one blend routine. Colours are kept unpremultiplied and may
 * leave the range 0 to 1 while drawing. The encoders clamp and round each channel to a byte, and
 * differ in row order, padding and whether alpha is kept.
 */
#include "tools/content/Image.h"
#include "tools/content/Bytes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace content
{

// Alpha is interpolated like the colours, and t is not clamped, so values outside 0 to 1
// extrapolate.
Color Lerp(const Color& a, const Color& b, float t)
{
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

CImage::CImage(int width, int height, Color fill)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, fill)
{
}

// Source-over compositing for unpremultiplied colours; pixels outside the image are ignored. Red
// at alpha 0.5 over opaque blue gives an outgoing alpha of 1, with red 0.5 and blue 0.5.
void CImage::Blend(int x, int y, const Color& c, float coverage)
{
    if (!Inside(x, y))
        return;
    Color& d = At(x, y);
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    const float outA = a + d.a * (1.0f - a);
    // Nothing visible on either side: the pixel is reset, as the divisions below would be by zero.
    if (outA <= 0.0f)
    {
        d = Color{};
        return;
    }
    d.r = (c.r * a + d.r * d.a * (1.0f - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1.0f - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1.0f - a)) / outA;
    d.a = outA;
}

// Additive light: colours pile up and can pass 1 until Clamp is called. Alpha only rises to the
// strongest contribution, so overlapping glows do not add up in it.
void CImage::Add(int x, int y, const Color& c, float coverage)
{
    if (!Inside(x, y))
        return;
    Color& d = At(x, y);
    const float a = c.a * coverage;
    d.r += c.r * a;
    d.g += c.g * a;
    d.b += c.b * a;
    d.a = std::max(d.a, a);
}

// The right and bottom edges are exclusive: 0, 0, 2, 2 fills four pixels. The loop bounds are
// clipped, so a rectangle partly or wholly outside is fine.
void CImage::FillRect(int x0, int y0, int x1, int y1, const Color& c)
{
    for (int y = std::max(0, y0); y < std::min(m_height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(m_width, x1); ++x)
            Blend(x, y, c);
}

void CImage::Disc(float cx, float cy, float radius, const Color& c)
{
    // The box is a pixel larger than the disc to take in the soft edge; parts beyond the image are
    // dropped by Blend.
    const int x0 = static_cast<int>(std::floor(cx - radius - 1)),
              x1 = static_cast<int>(std::ceil(cx + radius + 1));
    const int y0 = static_cast<int>(std::floor(cy - radius - 1)),
              y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Coverage falls from 1 to 0 over one pixel around the edge. With radius 5, a centre
            // at distance 4.5 is full, at 5 half, at 5.5 empty.
            Blend(x, y, c, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
        }
}

void CImage::Ring(float cx, float cy, float radius, float width, const Color& c)
{
    // The stroke is centred on the radius: radius 10 with width 4 spans 8 to 12.
    const float outer = radius + width * 0.5f;
    const int x0 = static_cast<int>(std::floor(cx - outer - 1)),
              x1 = static_cast<int>(std::ceil(cx + outer + 1));
    const int y0 = static_cast<int>(std::floor(cy - outer - 1)),
              y1 = static_cast<int>(std::ceil(cy + outer + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius);
            Blend(x, y, c, std::clamp(width * 0.5f - d + 0.5f, 0.0f, 1.0f));
        }
}

void CImage::Line(float x0, float y0, float x1, float y1, float width, const Color& c)
{
    const float half = width * 0.5f;
    const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    const int bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    const int by1 = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    const float dx = x1 - x0, dy = y1 - y0;
    // The lower limit avoids dividing by zero when both ends coincide; such a line comes out as a
    // dot of the given width.
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x)
        {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Position of the nearest point along the segment, 0 at the start and 1 at the end.
            // Clamping it measures distance from the end points beyond the ends, which rounds the
            // caps.
            const float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
            const float d = std::hypot(px - t * dx, py - t * dy);
            Blend(x, y, c, std::clamp(half - d + 0.5f, 0.0f, 1.0f));
        }
}

void CImage::Polygon(const std::vector<float>& xy, const Color& c)
{
    // Points are x, y pairs; fewer than three enclose nothing, so nothing is drawn.
    const std::size_t n = xy.size() / 2;
    if (n < 3)
        return;
    float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (std::size_t i = 0; i < n; ++i)
    {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    auto inside = [&](float px, float py)
    {
        // Even-odd rule: each edge crossed by a ray towards +x flips the state, so an area
        // enclosed twice counts as outside. The outline closes itself, as j starts at the last
        // point.
        bool in = false;
        for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // The first test passes only when the edge's ends lie on different sides of the row,
            // so horizontal edges are skipped and yj - yi is never zero in the division.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
    for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y)
        for (int x = static_cast<int>(std::floor(minX)); x <= static_cast<int>(std::ceil(maxX)); ++x)
        {
            // Sixteen sample points per pixel, at offsets 0.125, 0.375, 0.625 and 0.875 on each
            // axis, smooth the edges: 8 hits give a coverage of 0.5.
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f);
            if (hits)
                Blend(x, y, c, hits / 16.0f);
        }
}

void CImage::RoundRect(float x0, float y0, float x1, float y1, float radius, float width, const Color& c,
                       bool fill)
{
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // Half sizes of the core rectangle left after taking the corner radius off each side: 20 wide
    // with radius 4 gives 6.
    const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    for (int y = static_cast<int>(std::floor(y0)) - 1; y <= static_cast<int>(std::ceil(y1)); ++y)
        for (int x = static_cast<int>(std::floor(x0)) - 1; x <= static_cast<int>(std::ceil(x1)); ++x)
        {
            // signed distance to the rounded rectangle's edge, negative inside
            const float qx = std::fabs(x + 0.5f - cx) - hx, qy = std::fabs(y + 0.5f - cy) - hy;
            // The first term is the distance outside the core, the second is negative within it;
            // subtracting the radius moves the zero line out to the rounded edge. The centre of a
            // 20 by 20 shape with radius 4 gives 0 - 6 - 4 = -10.
            const float sd = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                             std::min(std::max(qx, qy), 0.0f) - radius;
            // The outline lies inside the edge, unlike Ring's centred stroke: with width 2 it
            // covers distances from -2 to 0, so the shape's outer size does not grow.
            const float coverage =
                fill ? std::clamp(0.5f - sd, 0.0f, 1.0f)
                     : std::clamp(width * 0.5f - std::fabs(sd + width * 0.5f) + 0.5f, 0.0f, 1.0f);
            if (coverage > 0)
                Blend(x, y, c, coverage);
        }
}

void CImage::Clamp()
{
    for (Color& p : m_pixels)
    {
        p.r = std::clamp(p.r, 0.0f, 1.0f);
        p.g = std::clamp(p.g, 0.0f, 1.0f);
        p.b = std::clamp(p.b, 0.0f, 1.0f);
        p.a = std::clamp(p.a, 0.0f, 1.0f);
    }
}

void CImage::MakeOpaque()
{
    for (Color& p : m_pixels)
        p.a = 1.0f;
}

// Gives the colours as they would look over black. Alpha itself stays, so a second call would
// darken again: 0.8 at alpha 0.5 becomes 0.4, then 0.2.
void CImage::PremultiplyToBlack()
{
    for (Color& p : m_pixels)
    {
        const float a = std::clamp(p.a, 0.0f, 1.0f);
        p.r *= a;
        p.g *= a;
        p.b *= a;
    }
}

// Composites rather than copies: transparent source pixels let the existing picture show through,
// and parts beyond the border are dropped.
void CImage::Paste(const CImage& src, int x, int y)
{
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i)
            Blend(x + i, y + j, src.At(i, j));
}

// The area may reach past the image; pixels there keep the new image's default fill.
CImage CImage::Crop(int x, int y, int width, int height) const
{
    CImage out(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (Inside(x + i, y + j))
                out.At(i, j) = At(x + i, y + j);
    return out;
}

// Swapping stops at half the width, as going on would swap the pairs back. With 5 columns, 0 and 4
// then 1 and 3 trade places and the middle stays.
void CImage::FlipHorizontal()
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width / 2; ++x)
            std::swap(At(x, y), At(m_width - 1 - x, y));
}

namespace
{

// Clamping before rounding keeps overbright values at 255 instead of wrapping; 0.5 becomes 128.
std::uint8_t ToByte(float v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

std::vector<std::uint8_t> EncodeDds(const CImage& image)
{
    std::vector<std::uint8_t> out;
    const std::uint32_t w = static_cast<std::uint32_t>(image.Width()),
                        h = static_cast<std::uint32_t>(image.Height());
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    Put32(out, 124);                            // header size
    Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000); // caps, height, width, pitch, pixel format
    Put32(out, h);
    Put32(out, w);
    Put32(out, w * 4); // pitch
    Put32(out, 0);     // depth
    Put32(out, 0);     // mip levels
    for (int i = 0; i < 11; ++i)
        Put32(out, 0);
    Put32(out, 32);         // pixel format size
    Put32(out, 0x40 | 0x1); // RGB with alpha
    Put32(out, 0);          // no FourCC
    Put32(out, 32);
    // Red, green, blue and alpha masks of a little-endian 32-bit pixel, so the bytes below must
    // follow in the order blue, green, red, alpha.
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
    Put32(out, 0x1000); // texture
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    // Rows go top to bottom and unpadded, in line with the pitch of four bytes per pixel.
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            const Color& c = image.At(x, y);
            out.insert(out.end(), {ToByte(c.b), ToByte(c.g), ToByte(c.r), ToByte(c.a)});
        }
    return out;
}

std::vector<std::uint8_t> EncodeTga(const CImage& image, bool withAlpha)
{
    std::vector<std::uint8_t> out(18, 0);
    out[2] = 2; // uncompressed true colour
    // Sizes are 16-bit, low byte first: a width of 300 is stored as 44, 1.
    out[12] = static_cast<std::uint8_t>(image.Width());
    out[13] = static_cast<std::uint8_t>(image.Width() >> 8);
    out[14] = static_cast<std::uint8_t>(image.Height());
    out[15] = static_cast<std::uint8_t>(image.Height() >> 8);
    out[16] = withAlpha ? 32 : 24;
    out[17] = withAlpha ? 8 : 0; // alpha bits; origin bottom-left
    // The bottom row goes first, to agree with the bottom-left origin in the header.
    for (int y = image.Height() - 1; y >= 0; --y)
        for (int x = 0; x < image.Width(); ++x)
        {
            const Color& c = image.At(x, y);
            out.insert(out.end(), {ToByte(c.b), ToByte(c.g), ToByte(c.r)});
            if (withAlpha)
                out.push_back(ToByte(c.a));
        }
    return out;
}

std::vector<std::uint8_t> EncodeBmp(const CImage& image)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, rounded up to 16.
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(image.Width()) * 3 + 3) & ~3u;
    const std::uint32_t dataSize = rowSize * static_cast<std::uint32_t>(image.Height());
    std::vector<std::uint8_t> out{'B', 'M'};
    // The pixels start after a 14-byte file header and a 40-byte info header, hence 54 here and in
    // the offset field.
    Put32(out, 54 + dataSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.Width()));
    Put32(out, static_cast<std::uint32_t>(image.Height())); // positive: bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0); // BI_RGB
    Put32(out, dataSize);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = image.Height() - 1; y >= 0; --y)
    {
        for (int x = 0; x < image.Width(); ++x)
        {
            const Color& c = image.At(x, y);
            out.insert(out.end(), {ToByte(c.b), ToByte(c.g), ToByte(c.r)});
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(image.Width()) * 3; pad < rowSize; ++pad)
            out.push_back(0);
    }
    return out;
}

// The last four characters choose the format, and case matters. withAlpha affects TGA only: DDS
// always stores alpha and BMP never does. Another ending, or a name of four characters or fewer,
// throws.
std::vector<std::uint8_t> EncodeByName(const std::string& name, const CImage& image, bool withAlpha)
{
    const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
    if (ext == ".dds")
        return EncodeDds(image);
    if (ext == ".tga")
        return EncodeTga(image, withAlpha);
    if (ext == ".bmp")
        return EncodeBmp(image);
    throw std::runtime_error("no image encoder for " + name);
}

} // namespace content
