/*
 * Turns the recorded draws back into printed texts. A draw counts when it has the text vertex
 * format, a wanted font on stage 0 and at least two vertices; position and colour are then read
 * from the raw vertex bytes.
 */
#include "PrintedText.h"

#include "platform/d3d8/testing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
        // The second vertex of a character quad is its top-left corner.
        const std::uint8_t* corner = draw.vertices.data() + draw.stride;
        float x = 0;
        float y = 0;
        D3DCOLOR color = 0;
        std::memcpy(&x, corner, sizeof x);
        std::memcpy(&y, corner + 4, sizeof y);
        // The colour follows the four floats of the transformed position, 4 * 4 = 16 bytes in.
        std::memcpy(&color, corner + 16, sizeof color);
        // A character is two triangles, so 10 primitives give a length of 5.
        prints.push_back({draw.primitiveCount / 2, static_cast<int>(x), static_cast<int>(y), color});
    }
    return prints;
}
