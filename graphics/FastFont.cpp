/*
 * Draws screen-space text as two textured triangles per character, built in one static vertex
 * array. The two public print functions each pass a constant face, holding the texture, the
 * character size and the error texts, to one shared routine. That routine turns texture filtering
 * off, fills the array, sets the vertex format, texture and blending, draws, and turns filtering
 * back on. LoadDynamics and UnloadDynamics bring both font textures into the texture manager and
 * out again.
 */
#include "graphics/FastFont.h"

#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"

#include <cstring>

namespace
{
constexpr int LargeFontTexture = 101;
constexpr int SmallFontTexture = 100;
// Bounds the shared array: 64 characters of 6 vertices make 384 vertices. Print must never fill
// more characters than this.
constexpr int MaxCharacters = 64;
constexpr DWORD FontFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

using FontVertex = ScreenTextureVertex;

// Shared by both faces and rewritten by every print.
FontVertex Vertices[MaxCharacters * 6];

struct Face
{
    int TextureId;
    int Size; // quad size and advance in pixels
    const char* Name;
    const char* TextureMessage;
    const char* RenderMessage;
};

constexpr Face LargeFace = {LargeFontTexture, 16, "PrintFastFontText", "Set Fast Font Texture Failed!",
                            "Render Fast Font Failed!"};
constexpr Face SmallFace = {SmallFontTexture, 8, "PrintSmallFastFontText",
                            "Set Small Fast Font Texture Failed!", "Render Small Fast Font Failed!"};

// With rhw at 1 the coordinates are already in screen pixels, so Direct3D applies no world, view
// or projection transform to them.
void SetVertex(FontVertex& vertex, float x, float y, float u, float v, D3DCOLOR color)
{
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.0f;
    vertex.rhw = 1.0f;
    vertex.Color = color;
    vertex.u = u;
    vertex.v = v;
}

HRESULT Print(const Face& face, const char* text, int x, int y, D3DCOLOR color)
{
    if (!text)
        return E_FAIL;
    HRESULT hr;
    if (FAILED(hr = TurnOffTextureFiltering()))
        return ReportFailure("Turn Off Texture Filtering Failed!", face.Name, hr);

    // strnlen stops at the limit, so a longer text is cut and an unterminated one is not read past
    // 64 bytes.
    const int count = static_cast<int>(strnlen(text, MaxCharacters));
    const float size = static_cast<float>(face.Size);
    for (int i = 0; i < count; ++i)
    {
        const float left = static_cast<float>(x + face.Size * i);
        const float right = left + size;
        const float top = static_cast<float>(y);
        const float bottom = top + size;
        // A byte above 127 is a negative code: its cell lies outside the grid and the wrap
        // addressing of stage 0 brings it back in.
        const int code = static_cast<signed char>(text[i]);
        // The code picks a cell of the 16 by 16 grid. 'A' is 65, so column 1 and row 4, which
        // gives u from 0.0625 to 0.125 and v from 0.25 to 0.3125.
        const int column = code % 16;
        const int row = code / 16;
        const float u0 = static_cast<float>(column) / 16.0f;
        const float u1 = static_cast<float>(column + 1) / 16.0f;
        const float v0 = static_cast<float>(row) / 16.0f;
        const float v1 = static_cast<float>(row + 1) / 16.0f;
        FontVertex* quad = &Vertices[i * 6];
        // Both triangles run clockwise on screen, so the quad survives the culling of
        // counter-clockwise faces.
        SetVertex(quad[0], left, bottom, u0, v1, color);
        SetVertex(quad[1], left, top, u0, v0, color);
        SetVertex(quad[2], right, bottom, u1, v1, color);
        SetVertex(quad[3], left, top, u0, v0, color);
        SetVertex(quad[4], right, top, u1, v0, color);
        SetVertex(quad[5], right, bottom, u1, v1, color);
    }

    if (FAILED(hr = SetVertexShader(FontFVF)))
        return ReportFailure("Set Vertex Shader Failed!", face.Name, hr);
    if (FAILED(hr = TextureManager.SetTexture(face.TextureId)))
        return ReportFailure(face.TextureMessage, face.Name, hr);
    if (FAILED(hr = SetNormalAlphaBlending()))
        return ReportFailure("Set Alpha Blending Mode Failed!", face.Name, hr);
    // Two triangles per character: a text of 5 characters draws 10 triangles from the first 30
    // vertices. What earlier prints left further on in the array is not drawn.
    if (FAILED(hr = D3DState::Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(2 * count),
                                                      Vertices, sizeof(FontVertex))))
        return ReportFailure(face.RenderMessage, face.Name, hr);
    if (FAILED(hr = TurnOnTextureFiltering()))
        return ReportFailure("Turn On Texture Filtering Failed!", face.Name, hr);
    return S_OK;
}
} // namespace

HRESULT CFastFont::LoadDynamics()
{
    constexpr const char* name = "CFastFont::LoadDynamics";
    HRESULT hr;
    if (FAILED(hr = TextureManager.LoadTexture(LargeFontTexture)))
        return ReportFailure("Load FastFont Texture From File Failed!", name, hr);
    if (FAILED(hr = TextureManager.LoadTexture(SmallFontTexture)))
        return ReportFailure("Load Small FastFont Texture From File Failed!", name, hr);
    // Clears position and texture coordinates but hands each vertex its own colour back. Print
    // overwrites every vertex it draws, colour included.
    for (FontVertex& vertex : Vertices)
        SetVertex(vertex, 0.0f, 0.0f, 0.0f, 0.0f, vertex.Color);
    return S_OK;
}

void CFastFont::UnloadDynamics()
{
    TextureManager.UnloadTexture(LargeFontTexture);
    TextureManager.UnloadTexture(SmallFontTexture);
}

HRESULT PrintFastFontText(const char* text, int x, int y, D3DCOLOR color)
{
    return Print(LargeFace, text, x, y, color);
}

HRESULT PrintSmallFastFontText(const char* text, int x, int y, D3DCOLOR color)
{
    return Print(SmallFace, text, x, y, color);
}

// Must stay equal to the Size of LargeFace, which is the advance Print uses; the small width below
// pairs with SmallFace in the same way.
int GetFastFontCharWidth()
{
    return 16;
}
int GetSmallFastFontCharWidth()
{
    return 8;
}
// The small glyphs are 8 pixels high, so this step leaves 2 empty pixels between lines.
int GetSmallFastFontLineHeight()
{
    return 10;
}
