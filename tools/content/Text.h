// Text rasterised with FreeType from the DejaVu fonts Debian ships, for the font textures and the
// writing on the splash, advertisement, logo and screen textures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/content/Image.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace content
{

// The folder holding the DejaVu fonts.
std::string FontFolder();

// The Debian package that ships a DejaVu font file of that folder.
std::string_view FontPackage(std::string_view file);

struct GlyphBitmap
{
    int width = 0, height = 0;
    int left = 0, top = 0;       // offset of the bitmap from the pen position (top: above the baseline)
    int advance = 0;             // whole pixels
    std::vector<float> coverage; // width * height, 0..1
};

// One font at one pixel size. Each instance owns its FreeType library, so threads can use their
// own instances freely.
class CFontFace
{
public:
    // file: a file name in FontFolder(). hinted: snap outlines to the pixel grid (crisp small text);
    // mono: render one-bit coverage (no grey edges at all).
    CFontFace(const std::string& file, int pixelSize, bool hinted = true, bool mono = false);
    ~CFontFace();
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    GlyphBitmap Render(char32_t code) const;
    int Ascender() const;  // pixels above the baseline
    int Descender() const; // pixels below (positive)
    int Measure(std::string_view text) const;
    // Draws text with its baseline at y, starting at x; returns the pen's x afterwards.
    int Draw(CImage& image, int x, int y, std::string_view text, const Color& color) const;
    int DrawCentred(CImage& image, int centreX, int y, std::string_view text, const Color& color) const;

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    bool m_hinted;
    bool m_mono;
};

} // namespace content
