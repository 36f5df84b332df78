// A floating-point RGBA image and the drawing helpers the texture recipes use, plus the encoders
// for the file formats the game reads (uncompressed DDS, TGA and BMP).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content
{

struct Color
{
    float r = 0, g = 0, b = 0, a = 0;
};

inline Color Rgba(float r, float g, float b, float a = 1.0f)
{
    return Color{r, g, b, a};
}
Color Lerp(const Color& a, const Color& b, float t);

class CImage
{
public:
    CImage() = default;
    CImage(int width, int height, Color fill = {});

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Color& At(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    const Color& At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Source-over blending of c (its alpha scaled by coverage) onto the pixel.
    void Blend(int x, int y, const Color& c, float coverage = 1.0f);
    // Adds c's colour (scaled by its alpha and coverage) to the pixel, keeping the pixel's alpha
    // the larger of the two: light on light.
    void Add(int x, int y, const Color& c, float coverage = 1.0f);

    void FillRect(int x0, int y0, int x1, int y1, const Color& c); // right/bottom exclusive, blended
    // An anti-aliased disc (filled) or ring (width > 0) centred at (cx, cy).
    void Disc(float cx, float cy, float radius, const Color& c);
    void Ring(float cx, float cy, float radius, float width, const Color& c);
    // An anti-aliased line of the given width.
    void Line(float x0, float y0, float x1, float y1, float width, const Color& c);
    // A filled, anti-aliased convex or concave polygon (even-odd), by 4x4 supersampling.
    void Polygon(const std::vector<float>& xy, const Color& c);
    // A rectangle outline with rounded corners.
    void RoundRect(float x0, float y0, float x1, float y1, float radius, float width, const Color& c,
                   bool fill);

    // Clamps every channel to [0, 1].
    void Clamp();
    // Sets alpha to 1 everywhere (for opaque images).
    void MakeOpaque();
    // Multiplies colour by alpha (for additive effects: black where transparent).
    void PremultiplyToBlack();
    // Copies src into this image with its top-left at (x, y), blended.
    void Paste(const CImage& src, int x, int y);
    CImage Crop(int x, int y, int width, int height) const;
    void FlipHorizontal();

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Color> m_pixels;
};

// Encoders. Channels are clamped and rounded to 8 bits.
std::vector<std::uint8_t> EncodeDds(const CImage& image);                 // A8R8G8B8, one level
std::vector<std::uint8_t> EncodeTga(const CImage& image, bool withAlpha); // type 2, 24 or 32 bit, bottom-up
std::vector<std::uint8_t> EncodeBmp(const CImage& image); // 24 bit, bottom-up, rows padded to 4

// Encodes by the file name's extension: .dds, .tga (32 bit when withAlpha), .bmp.
std::vector<std::uint8_t> EncodeByName(const std::string& name, const CImage& image, bool withAlpha);

} // namespace content
