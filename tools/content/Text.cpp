/*
 * Turns text into pixels one glyph at a time and blends them into an image. Render does the base
 * work: it has FreeType load a character into the face's glyph slot, then copies the result into a
 * bitmap the caller owns. Measure and Draw call it for each byte of the text and add up the
 * advances, and DrawCentred runs both, so its text is rasterised twice. The slot is overwritten by
 * each load, so one instance must not be used by two threads at once, although these methods are
 * const.
 */
#include "tools/content/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace content
{

std::string FontFolder()
{
#ifdef BRAKMOOR_FONT_DIR
    return BRAKMOOR_FONT_DIR;
#else
    return "/usr/share/fonts/truetype/dejavu";
#endif
}

std::string_view FontPackage(std::string_view file)
{
    // The plain faces come with fonts-dejavu-core; the condensed, light, oblique and italic ones
    // with fonts-dejavu-extra.
    constexpr std::string_view coreFonts[] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                              "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                              "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf"};
    const bool core = std::find(std::begin(coreFonts), std::end(coreFonts), file) != std::end(coreFonts);
    return core ? "fonts-dejavu-core" : "fonts-dejavu-extra";
}

CFontFace::CFontFace(const std::string& file, int pixelSize, bool hinted, bool mono)
    : m_hinted(hinted), m_mono(mono)
{
    if (FT_Init_FreeType(&m_library) != 0)
        throw std::runtime_error("FreeType does not start");
    const std::string path = FontFolder() + "/" + file;
    if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0)
    {
        // The destructor does not run when a constructor throws, so the library is released here.
        FT_Done_FreeType(m_library);
        throw std::runtime_error("cannot open the font " + path + " (Debian package " +
                                 std::string(FontPackage(file)) + ")");
    }
    FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixelSize));
}

CFontFace::~CFontFace()
{
    // The face goes first: closing the library also destroys its faces and would leave m_face
    // dangling.
    FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
}

GlyphBitmap CFontFace::Render(char32_t code) const
{
    GlyphBitmap out;
    FT_Int32 flags = FT_LOAD_RENDER;
    if (!m_hinted)
        flags |= FT_LOAD_NO_HINTING;
    if (m_mono)
        flags |= FT_LOAD_TARGET_MONO;
    // A failed load gives an empty glyph with advance 0, so it draws nothing and takes no room. A
    // character the font lacks is no failure: FreeType loads the missing-glyph shape.
    if (FT_Load_Char(m_face, code, flags) != 0)
        return out;
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // FreeType counts 64 units to the pixel: an advance of 608 is 9.5 pixels and rounds to 10.
    out.advance = static_cast<int>(std::lround(slot->advance.x / 64.0));
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            // Rows are pitch bytes apart, which can be more than the pixels need.
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            float v;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
            {
                // Eight pixels share a byte, the leftmost in the highest bit: x = 10 tests byte 1
                // with mask 0x20.
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 1.0f : 0.0f;
            }
            else
            {
                v = row[x] / 255.0f;
            }
            out.coverage[static_cast<std::size_t>(y) * out.width + x] = v;
        }
    return out;
}

int CFontFace::Ascender() const
{
    return static_cast<int>(std::lround(m_face->size->metrics.ascender / 64.0));
}
int CFontFace::Descender() const
{
    return static_cast<int>(std::lround(-m_face->size->metrics.descender / 64.0));
}

int CFontFace::Measure(std::string_view text) const
{
    int width = 0;
    for (char c : text)
        width += Render(static_cast<unsigned char>(c)).advance;
    return width;
}

int CFontFace::Draw(CImage& image, int x, int y, std::string_view text, const Color& color) const
{
    for (char c : text)
    {
        // Each byte is one character code. The cast keeps bytes above 127 positive where char is
        // signed: 0xE9 becomes 233.
        const GlyphBitmap g = Render(static_cast<unsigned char>(c));
        for (int j = 0; j < g.height; ++j)
            for (int i = 0; i < g.width; ++i)
            {
                const float cov = g.coverage[static_cast<std::size_t>(j) * g.width + i];
                // The bitmap's first row lies g.top above the baseline: with y = 100 and top = 9
                // it lands on row 91.
                if (cov > 0)
                    image.Blend(x + g.left + i, y - g.top + j, color, cov);
            }
        x += g.advance;
    }
    return x;
}

int CFontFace::DrawCentred(CImage& image, int centreX, int y, std::string_view text, const Color& color) const
{
    return Draw(image, centreX - Measure(text) / 2, y, text, color);
}

} // namespace content
