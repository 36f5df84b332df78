/*
 * Keeps a large textured quad drifting under a screen: ResetGrid lays out its corners, ScrollGrid
 * moves them one step per call and DrawGrid submits them as they stand. The position lives in the
 * caller's vertex array, so the array has to be reset before the first scroll or draw.
 */
#include "screens/ScreenGrid.h"

#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "screens/ScreenHelpers.h"
#include "shell/core/Trace.h"

namespace
{
constexpr int kGridTexture = 2;
constexpr float kGridRepeats = 30.0f;
constexpr DWORD kGridFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
} // namespace

void ResetGrid(GridVertex (&grid)[4], D3DCOLOR color)
{
    const float size = 2.0f * static_cast<float>(D3DState::ScreenWidth);
    grid[0] = {0.0f, 0.0f, 0.0f, 1.0f, color, 0.0f, 0.0f};
    grid[1] = {size, 0.0f, 0.0f, 1.0f, color, kGridRepeats, 0.0f};
    grid[2] = {0.0f, size, 0.0f, 1.0f, color, 0.0f, kGridRepeats};
    grid[3] = {size, size, 0.0f, 1.0f, color, kGridRepeats, kGridRepeats};
}

void ScrollGrid(GridVertex (&grid)[4])
{
    const float width = static_cast<float>(D3DState::ScreenWidth);
    for (GridVertex& vertex : grid)
    {
        vertex.x -= 0.5f;
        vertex.y -= 1.0f;
    }
    // At width 640 the x jump comes after 1280 calls and the y jump after 640; corners 0 and 2
    // share x, corners 0 and 1 share y.
    if (grid[0].x <= -width)
    {
        grid[0].x = grid[2].x = 0.0f;
        grid[1].x = grid[3].x = 2.0f * width;
    }
    if (grid[0].y <= -width)
    {
        grid[0].y = grid[1].y = 0.0f;
        grid[2].y = grid[3].y = 2.0f * width;
    }
}

HRESULT DrawGrid(const GridVertex (&grid)[4], const char* drawFailure, const char* name)
{
    HRESULT result = ReportIfFailed(SetVertexShader(kGridFormat), "Set Vertex Shader Failed!", name);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(TextureManager.SetTexture(kGridTexture), "Set Grid Texture Failed!", name);
    if (FAILED(result))
        return result;
    // Two triangles from four vertices, so the corners must stay in strip order: top left, top
    // right, bottom left, bottom right.
    return ReportIfFailed(D3DState::Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, grid, sizeof grid[0]),
                          drawFailure, name);
}
