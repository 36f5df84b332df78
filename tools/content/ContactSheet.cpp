#include <algorithm>
#include <stdexcept>

#include "tools/content/Generate.h"
#include "tools/content/Text.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace content
{

void WriteContactSheet(EProfile profile, const std::string& pngPath)
{
    const std::vector<TextureImage> textures = TextureImages(profile);
    const int cell = 272, label = 20, columns = 6;
    const int rows = static_cast<int>((textures.size() + columns - 1) / columns);
    CImage sheet(columns * cell, rows * (cell + label), Rgba(0.1f, 0.1f, 0.12f, 1));
    CFontFace font("DejaVuSansCondensed.ttf", 12);
    for (std::size_t i = 0; i < textures.size(); ++i)
    {
        const CImage& image = textures[i].image;
        const int x0 = static_cast<int>(i % columns) * cell + 8,
                  y0 = static_cast<int>(i / columns) * (cell + label) + 4;
        // Whole-texel downscaling keeps fonts and atlases readable; larger images shrink to fit.
        const int step = std::max({1, (image.Width() + 255) / 256, (image.Height() + 255) / 256});
        const int w = image.Width() / step, h = image.Height() / step;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
                Color c = dark ? Rgba(0.25f, 0.25f, 0.28f, 1) : Rgba(0.4f, 0.4f, 0.44f, 1);
                const Color& p = image.At(x * step, y * step);
                c = Lerp(c, Rgba(p.r, p.g, p.b, 1), std::clamp(p.a, 0.0f, 1.0f));
                sheet.At(x0 + x, y0 + y) = c;
            }
        const std::string caption =
            textures[i].name + "  " + std::to_string(image.Width()) + "x" + std::to_string(image.Height());
        font.Draw(sheet, x0, y0 + 256 + 14, caption, Rgba(0.9f, 0.9f, 0.9f, 1));
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(sheet.Width()) * sheet.Height() * 3);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
        {
            const Color& c = sheet.At(x, y);
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * sheet.Width() + x) * 3];
            p[0] = static_cast<unsigned char>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<unsigned char>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<unsigned char>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
        }
    if (!stbi_write_png(pngPath.c_str(), sheet.Width(), sheet.Height(), 3, rgb.data(), sheet.Width() * 3))
    {
        throw std::runtime_error("cannot write " + pngPath);
    }
}

} // namespace content
