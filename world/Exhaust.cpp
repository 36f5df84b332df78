/*
 * Builds a hexagonal tube from Length on each render and draws it straight from two arrays in
 * ordinary memory. LoadExhaustDynamics must have filled the indices first; until then they are all
 * 0, every triangle is degenerate and nothing shows. All exhausts overwrite the same vertices,
 * which works because the draw call has finished with the memory when it returns.
 */
#include "world/Exhaust.h"

#include "graphics/Color.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"

namespace
{
ExhaustVertex ConeVertices[kExhaustVertexCount] = {};
std::uint16_t ConeIndices[kExhaustIndexCount] = {};

// The nozzle ring: a hexagon 2 wide and 2 high whose top and bottom edges are 1 wide.
constexpr float kRing[6][2] = {{-0.5f, 1.0f}, {0.5f, 1.0f},   {1.0f, 0.0f},
                               {0.5f, -1.0f}, {-0.5f, -1.0f}, {-1.0f, 0.0f}};
} // namespace

HRESULT CExhaust::Render()
{
    TraceMessage("Entering CExhaust::Render!", "CExhaust::Render", 1);
    const D3DCOLOR nozzle = PackColor(255, 255, 255, 255);
    const D3DCOLOR tail = PackColor(0, 0, 128, 255);
    for (int i = 0; i < 6; ++i)
    {
        // Vertices 0 to 5 form the nozzle and 6 to 11 the tail, with i and i + 6 at the same
        // corner. The index pairs rely on this layout.
        ConeVertices[i] = {kRing[i][0], kRing[i][1], 0.0f, nozzle};
        // The tail ring is the same hexagon at half size.
        ConeVertices[i + 6] = {kRing[i][0] * 0.5f, kRing[i][1] * 0.5f, Length, tail};
    }

    HRESULT result = SetVertexShader(ExhaustFVF);
    if (FAILED(result))
    {
        ReportError("Set Vertex Shader Failed!", "CExhaust::Render");
        return result;
    }
    // The vertices carry only position and colour, so a texture left from an earlier draw must not
    // stay bound.
    result = TextureManager.SetTexture(NoTexture);
    if (FAILED(result))
    {
        ReportError("Set No Texture Failed!", "CExhaust::Render");
        return result;
    }
    // A strip of 14 indices yields 14 - 2 = 12 triangles, two for each of the six sides.
    result =
        D3DState::Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, kExhaustVertexCount, 12, ConeIndices,
                                                 D3DFMT_INDEX16, ConeVertices, sizeof(ExhaustVertex));
    if (FAILED(result))
    {
        ReportError("Render Exhaust Failed!", "CExhaust::Render");
        return result;
    }
    TraceMessage("Leaving CExhaust::Render!", "CExhaust::Render", 0);
    return 0;
}

HRESULT LoadExhaustDynamics()
{
    TraceMessage("Entering LoadExhaustDynamics!", "LoadExhaustDynamics", 1);
    // Each nozzle vertex is paired with the tail vertex behind it; the last pair closes the tube.
    for (int i = 0; i < 6; ++i)
    {
        // The strip runs 6, 0, 7, 1 and so on; its first side consists of triangles 6, 0, 7 and 0,
        // 7, 1.
        ConeIndices[i * 2] = static_cast<std::uint16_t>(i + 6);
        ConeIndices[i * 2 + 1] = static_cast<std::uint16_t>(i);
    }
    ConeIndices[12] = 6;
    ConeIndices[13] = 0;
    TraceMessage("Leaving LoadExhaustDynamics!", "LoadExhaustDynamics", 0);
    return 0;
}

void UnloadExhaustDynamics() {}

const ExhaustVertex* GetExhaustVertices()
{
    return ConeVertices;
}

const std::uint16_t* GetExhaustIndices()
{
    return ConeIndices;
}
