/*
 * Keeps one array of motes around the camera and draws it through a vertex buffer that every CDust
 * shares. The constructor scatters the motes; RecycleParticles then has to run with the current
 * camera before Render, because it sets both their places and their alpha. LoadDustDynamics must
 * create the shared buffer before anything appears. The motes live apart from that buffer, so they
 * outlast an unload and reload.
 */
#include "world/Dust.h"

#include "graphics/Color.h"
#include "shell/core/Trace.h"
#include "world/Random.h"

#include <algorithm>
#include <new>

namespace
{
// A recycled mote goes just inside the rim, so that it is not moved again at once.
constexpr float RecycledDistance = CDust::Radius * 0.99f;

IDirect3DVertexBuffer8* g_dustBuffer = nullptr;
} // namespace

CDust::CDust()
{
    TraceMessage("Entering CDust::CDust!", "CDust::CDust", 1);
    // A failed allocation leaves Motes null instead of throwing; RecycleParticles then does
    // nothing and Render returns E_FAIL.
    Motes.reset(new (std::nothrow) PointVertex[Count]);
    if (!Motes)
    {
        ReportError("Dust List Creation Failed!", "CDust::CDust");
        return;
    }
    for (int i = 0; i < Count; ++i)
    {
        PointVertex& mote = Motes[i];
        // Fills a cube around the world origin, not the camera. Its corners lie about 1299 units
        // out, so the first RecycleParticles already has motes to bring in.
        mote.x = Radius - RandomFraction() * 2.0f * Radius;
        mote.y = Radius - RandomFraction() * 2.0f * Radius;
        mote.z = Radius - RandomFraction() * 2.0f * Radius;
        // One value dims all three channels, which keeps the brown hue: a fraction of 0.5 gives
        // 96, 56, 32.
        const int darker = static_cast<int>(RandomFraction() * 64.0f);
        mote.Color = PackColor(255, 128 - darker, 88 - darker, 64 - darker);
    }
    TraceMessage("Leaving CDust::CDust!", "CDust::CDust", 0);
}

CDust::~CDust()
{
    TraceMessage("Entering CDust::~CDust!", "CDust::~CDust", 1);
    Motes.reset();
    TraceMessage("Leaving CDust::~CDust!", "CDust::~CDust", 0);
}

void CDust::RecycleParticles(const D3DXVECTOR3& camera)
{
    constexpr const char* name = "CDust::RecycleParticles";
    TraceMessage("Entering CDust::RecycleParticles!", name, 1);
    for (int i = 0; Motes && i < Count; ++i)
    {
        PointVertex& mote = Motes[i];
        const D3DXVECTOR3 offset(mote.x - camera.x, mote.y - camera.y, mote.z - camera.z);
        float distance = D3DXVec3Length(&offset);
        if (distance > Radius)
        {
            // Drawn one by one: x, then y, then z.
            const float x = 1.0f - 2.0f * RandomFraction();
            const float y = 1.0f - 2.0f * RandomFraction();
            const float z = 1.0f - 2.0f * RandomFraction();
            D3DXVECTOR3 direction(x, y, z);
            D3DXVec3Normalize(&direction, &direction);
            // The alpha below must come from the new place, not from the one the mote has just
            // left.
            distance = RecycledDistance;
            mote.x = camera.x + direction.x * distance;
            mote.y = camera.y + direction.y * distance;
            mote.z = camera.z + direction.z * distance;
        }
        // A mote at the camera itself would reach 256; it stays at the most opaque level.
        const int alpha = std::min(128 + static_cast<int>((1.0f - distance / Radius) * 128.0f), 255);
        // Only the top byte changes, so the mote keeps its own shade. At 375 units alpha is 192; a
        // recycled mote gets 129.
        mote.Color = (mote.Color & 0x00ffffffu) | (static_cast<D3DCOLOR>(alpha) << 24);
    }
    TraceMessage("Leaving CDust::RecycleParticles!", name, 0);
}

HRESULT CDust::Render(const D3DXVECTOR3& streak)
{
    constexpr const char* name = "CDust::Render";
    TraceMessage("Entering CDust::Render!", name, 1);
    if (!Motes)
    {
        ReportError("No Dust List For Render!", name);
        return E_FAIL;
    }
    // Unloaded: nothing to draw with.
    if (!g_dustBuffer)
    {
        TraceMessage("Leaving CDust::Render!", name, 0);
        return S_OK;
    }
    const HRESULT hr =
        RenderStreaksAndPoints(g_dustBuffer, Motes.get(), Count, streak, name, "Render Dust Failed!");
    if (FAILED(hr))
        return hr;
    TraceMessage("Leaving CDust::Render!", name, 0);
    return hr;
}

HRESULT LoadDustDynamics()
{
    return CreatePointBuffer(g_dustBuffer, 2 * CDust::Count, "Create Dust Vertex Buffer Failed!",
                             "LoadDustDynamics");
}

HRESULT UnloadDustDynamics()
{
    return ReleasePointBuffer(g_dustBuffer);
}
