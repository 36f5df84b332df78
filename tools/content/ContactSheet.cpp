/*
 * Draws preview sheets of the generated models and textures and saves them as PNG. Each sheet is a
 * grid of fixed cells with a label strip under each cell, and its row count follows from the
 * number of items. Models go through a small software rasteriser with its own depth buffer per
 * cell; textures are scaled by whole steps over a checkerboard. Both sheets end in the same PNG
 * writer, which clips colours to the displayable range and drops alpha.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/content/Generate.h"
#include "tools/content/Text.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace content
{

namespace
{

void WritePng(const CImage& sheet, const std::string& pngPath)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(sheet.Width()) * sheet.Height() * 3);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
        {
            const Color& c = sheet.At(x, y);
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * sheet.Width() + x) * 3];
            // Adding 0.5 before the cast rounds to nearest, so 0.5 becomes 128. The clamp matters
            // because model lighting can exceed 1.
            p[0] = static_cast<unsigned char>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<unsigned char>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<unsigned char>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
        }
    // The last argument is the row stride in bytes; rows are packed without padding.
    if (!stbi_write_png(pngPath.c_str(), sheet.Width(), sheet.Height(), 3, rgb.data(), sheet.Width() * 3))
    {
        throw std::runtime_error("cannot write " + pngPath);
    }
}

// Draws a model into a square of the sheet: orthographic, from ahead, left and above (the nose
// points along -z), with its skin and a directional light. Only faces wound clockwise on screen
// are drawn, as the game's culling does.
void RenderModel(CImage& sheet, int left, int top, int size, const Model& model, const CImage& skin)
{
    // The view basis: forward points away from the viewer into the scene. Up needs no normalising,
    // being the cross product of two perpendicular unit vectors.
    const Vec3 forward = Normalised(Vec3{0.7, -0.55, 1.0});
    const Vec3 right = Normalised(Cross(Vec3{0, 1, 0}, forward));
    const Vec3 up = Cross(forward, right);
    const Vec3 light = Normalised(Vec3{-0.4, 0.8, -0.45});
    double radius = 0;
    for (const Vec3& p : model.mesh.positions)
        radius = std::max(radius, Length(p));
    // The vertex farthest from the model's origin lands at most 0.45 of the cell from its centre,
    // so the model fits from any angle: 144 pixels in a cell of 320.
    const double scale = size * 0.45 / radius;
    std::vector<double> depth(static_cast<std::size_t>(size) * size, 1e30);
    struct Projected
    {
        double x, y, z;
    };
    std::vector<Projected> points;
    // Screen rows grow downwards, so the up component is subtracted. The third value is the
    // distance along the view, used only for depth.
    for (const Vec3& p : model.mesh.positions)
        points.push_back(
            {size / 2.0 + Dot(p, right) * scale, size / 2.0 - Dot(p, up) * scale, Dot(p, forward)});
    for (const auto& f : model.mesh.faces)
    {
        const Projected &a = points[f[0]], &b = points[f[1]], &c = points[f[2]];
        // Twice the signed area. With y pointing down, clockwise is positive: (0,0), (10,0),
        // (10,10) gives 100. Dropping zero as well keeps edge-on triangles out of the divisions by
        // area below.
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (area <= 0)
            continue;
        // The bounding box is clipped to the cell, so a triangle can't write into a neighbouring
        // cell or outside the depth buffer.
        const int x0 = std::max(0, static_cast<int>(std::min({a.x, b.x, c.x})));
        const int x1 = std::min(size - 1, static_cast<int>(std::max({a.x, b.x, c.x})) + 1);
        const int y0 = std::max(0, static_cast<int>(std::min({a.y, b.y, c.y})));
        const int y1 = std::min(size - 1, static_cast<int>(std::max({a.y, b.y, c.y})) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                const double px = x + 0.5, py = y + 0.5;
                // Barycentric weights of the pixel centre: each is the share of the area opposite
                // its corner, and the three sum to 1. A negative weight means the centre lies
                // outside the triangle; zero, exactly on an edge, still counts as inside.
                const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                const double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                const double wc = 1 - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0)
                    continue;
                const double z = wa * a.z + wb * b.z + wc * c.z;
                double& d = depth[static_cast<std::size_t>(y) * size + x];
                // Smaller z is nearer. On a tie the face drawn first stays.
                if (z >= d)
                    continue;
                d = z;
                // Blending unit normals shortens them, so the result is normalised again before
                // lighting.
                const Vec3 n = Normalised(model.mesh.normals[f[0]] * wa + model.mesh.normals[f[1]] * wb +
                                          model.mesh.normals[f[2]] * wc);
                const double u = wa * model.mesh.uvs[f[0]][0] + wb * model.mesh.uvs[f[1]][0] +
                                 wc * model.mesh.uvs[f[2]][0];
                const double v = wa * model.mesh.uvs[f[0]][1] + wb * model.mesh.uvs[f[1]][1] +
                                 wc * model.mesh.uvs[f[2]][1];
                // Texture coordinates wrap. The remainder of a negative number is negative in C++,
                // hence the width added in the lookup: u = -0.25 on a 256-wide skin gives -64,
                // then 192.
                const int tx = static_cast<int>(std::floor(u * skin.Width())) % skin.Width();
                const int ty = static_cast<int>(std::floor(v * skin.Height())) % skin.Height();
                const Color& t =
                    skin.At((tx + skin.Width()) % skin.Width(), (ty + skin.Height()) % skin.Height());
                // Surfaces seen from inside are drawn unlit. Others range from 0.25 facing away
                // from the light to 1.1 facing it, and the PNG writer clips the excess.
                const float k = model.seenFromInside
                                    ? 1.0f
                                    : static_cast<float>(0.25 + 0.85 * std::max(0.0, Dot(n, light)));
                sheet.At(left + x, top + y) = Rgba(t.r * k, t.g * k, t.b * k, 1);
            }
    }
}

} // namespace

void WriteModelSheet(EProfile profile, const std::string& pngPath)
{
    const std::vector<Model> models = Models(profile);
    const std::vector<TextureImage> textures = TextureImages(profile);
    const int cell = 320, label = 20, columns = 5;
    // Rounds up so a partly filled last row gets its space: 11 models in 5 columns need 3 rows.
    const int rows = static_cast<int>((models.size() + columns - 1) / columns);
    CImage sheet(columns * cell, rows * (cell + label), Rgba(0.12f, 0.12f, 0.15f, 1));
    CFontFace font("DejaVuSansCondensed.ttf", 13);
    for (std::size_t i = 0; i < models.size(); ++i)
    {
        const int left = static_cast<int>(i % columns) * cell,
                  top = static_cast<int>(i / columns) * (cell + label);
        // A model whose skin name matches no texture is drawn with the first one, so the texture
        // list must not be empty.
        const CImage* skin = &textures.front().image;
        for (const TextureImage& t : textures)
            if (t.name == models[i].skin)
                skin = &t.image;
        RenderModel(sheet, left, top, cell, models[i], *skin);
        font.Draw(sheet, left + 8, top + cell + 14,
                  models[i].name + "  " + std::to_string(models[i].mesh.faces.size()) + " faces",
                  Rgba(0.9f, 0.9f, 0.9f, 1));
    }
    WritePng(sheet, pngPath);
}

void WriteContactSheet(EProfile profile, const std::string& pngPath)
{
    const std::vector<TextureImage> textures = TextureImages(profile);
    // A cell of 272 holds the 256-pixel picture area with an 8-pixel margin on either side.
    const int cell = 272, label = 34, columns = 6;
    const int rows = static_cast<int>((textures.size() + columns - 1) / columns);
    CImage sheet(columns * cell, rows * (cell + label), Rgba(0.1f, 0.1f, 0.12f, 1));
    CFontFace font("DejaVuSansCondensed.ttf", 12);
    for (std::size_t i = 0; i < textures.size(); ++i)
    {
        const CImage& image = textures[i].image;
        const int x0 = static_cast<int>(i % columns) * cell + 8,
                  y0 = static_cast<int>(i / columns) * (cell + label) + 4;
        // Whole-texel scaling keeps fonts and atlases sharp: small images grow, large ones shrink,
        // to fit 256 by 256.
        const int step = std::max({1, (image.Width() + 255) / 256, (image.Height() + 255) / 256});
        // At most one of step and zoom exceeds 1. A 64 by 32 image has step 1 and zoom 4 and shows
        // as 256 by 128; a 300 by 100 image has step 2 and zoom 1 and shows as 150 by 50.
        const int zoom = std::max(1, 256 / std::max(image.Width(), image.Height()));
        const int w = image.Width() * zoom / step, h = image.Height() * zoom / step;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
                Color c = dark ? Rgba(0.25f, 0.25f, 0.28f, 1) : Rgba(0.4f, 0.4f, 0.44f, 1);
                // Nearest-texel lookup. The integer divisions in w and h round down, which keeps
                // these indices inside the image.
                const Color& p = image.At(x * step / zoom, y * step / zoom);
                // The texel's own alpha serves only as the mixing weight; passing 1 as its alpha
                // keeps the sheet opaque.
                c = Lerp(c, Rgba(p.r, p.g, p.b, 1), std::clamp(p.a, 0.0f, 1.0f));
                sheet.At(x0 + x, y0 + y) = c;
            }
        // Labels sit below the full 256-pixel area, whatever the image's height, so they line up
        // across a row.
        font.Draw(sheet, x0, y0 + 256 + 14, textures[i].name, Rgba(0.9f, 0.9f, 0.9f, 1));
        const std::string size = std::to_string(image.Width()) + " x " + std::to_string(image.Height()) +
                                 (zoom > 1 ? ", shown x" + std::to_string(zoom) : "");
        font.Draw(sheet, x0, y0 + 256 + 28, size, Rgba(0.6f, 0.6f, 0.6f, 1));
    }
    WritePng(sheet, pngPath);
}

} // namespace content
