#include "PrintedText.h"

#include "platform/d3d8/testing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// A character quad is six vertices; its second one is the top-left corner, sampling the top-left
// corner of the character's cell in the 16 by 16 glyph grid.
constexpr std::size_t kVerticesPerCharacter = 6;
constexpr std::size_t kCornerVertex = 1;
constexpr std::size_t kPositionOffset = 0;
constexpr std::size_t kColorOffset = 16;
constexpr std::size_t kTexCoordOffset = 20;

float ReadFloat(const std::uint8_t* bytes)
{
    float value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The character whose cell the corner samples: code = row * 16 + column, as the fonts lay it out
// (bytes above 127 give negative cells, which the same sum brings back).
char CharacterAt(const std::uint8_t* corner)
{
    const int column = static_cast<int>(std::lround(ReadFloat(corner + kTexCoordOffset) * 16.0f));
    const int row = static_cast<int>(std::lround(ReadFloat(corner + kTexCoordOffset + 4) * 16.0f));
    return static_cast<char>(row * 16 + column);
}
} // namespace

std::vector<harness::PrintedText> harness::RecordedPrints(const std::vector<IDirect3DTexture8*>& fonts)
{
    constexpr DWORD kTextFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    std::vector<PrintedText> prints;
    for (const d3d8::testing::Draw& draw : d3d8::testing::Draws())
    {
        const bool fontBound =
            fonts.empty() || std::find(fonts.begin(), fonts.end(), draw.state.textures[0]) != fonts.end();
        if (!fontBound || draw.fvf != kTextFormat || draw.vertices.size() < 2 * draw.stride)
            continue;
        const std::uint8_t* first = draw.vertices.data() + kCornerVertex * draw.stride;
        std::string text;
        for (std::size_t i = 0; i < draw.primitiveCount / 2; ++i)
        {
            const std::size_t corner = (i * kVerticesPerCharacter + kCornerVertex) * draw.stride;
            if (corner + draw.stride > draw.vertices.size())
                break;
            text += CharacterAt(draw.vertices.data() + corner);
        }
        D3DCOLOR color = 0;
        std::memcpy(&color, first + kColorOffset, sizeof color);
        prints.push_back({text, static_cast<int>(ReadFloat(first + kPositionOffset)),
                          static_cast<int>(ReadFloat(first + kPositionOffset + 4)), color});
    }
    return prints;
}

void harness::PrintTo(const PrintedText& print, std::ostream* out)
{
    *out << "{\"" << print.text << "\", " << print.x << ", " << print.y << ", 0x" << std::hex << print.color
         << std::dec << "}";
}
