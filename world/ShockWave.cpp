/*
 * Draws growing, fading rings from one vertex array that all waves share. LoadShockWaveDynamics
 * has to fill that array before the first Render, since until then it holds only zeros. Each wave
 * carries just its position, size, growth and opacity: Update changes all but the position, and
 * Render recolours the array and scales it for its own draw.
 */
#include "world/ShockWave.h"

#include "graphics/Color.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"
#include "world/Angles.h"
#include "world/SceneryVertex.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int RingSteps = 24;
constexpr int RingVertexCount = 2 * (RingSteps + 1);
// A strip of 50 vertices makes 48 triangles, two for each step.
constexpr UINT RingTriangles = RingVertexCount - 2;

// The unit ring, alternating outer and inner vertices around the circle.
TexturedVertex g_ring[RingVertexCount] = {};

} // namespace

CShockWave::CShockWave(float x, float y, float z, float radius) : Position(x, y, z), Radius(radius) {}

void CShockWave::Update()
{
    // Growth shrinks before it is used: a radius of 10 becomes 18.6, then about 32.4. Alpha falls
    // from 300, so the fade first shows at the fifth update, at 250, and the wave is dead after
    // thirty.
    Growth *= 0.86f;
    Radius *= 1.0f + Growth;
    Alpha -= 10;
}

HRESULT CShockWave::Render()
{
    constexpr const char* name = "CShockWave::Render";
    TraceMessage("Entering CShockWave::Render!", name, 1);
    if (IsDead())
    {
        TraceMessage("Dead - Leaving Render!", name, 0);
        return S_OK;
    }
    const D3DCOLOR color = PackColor(std::min(Alpha, 255), 255, 255, 255);
    // The last wave drawn left its own colour in the shared ring. DrawPrimitiveUP takes the
    // vertices during the call, so the next wave may overwrite them.
    for (TexturedVertex& vertex : g_ring)
        vertex.Color = color;
    HRESULT hr = SetVertexShader(TexturedFVF);
    if (FAILED(hr))
        return ReportFailure("Set Vertex Shader Failed!", name, hr);
    if (FAILED(hr = TextureManager.SetTexture(RingTexture)))
        return ReportFailure("Set ShockWave Texture Failed!", name, hr);
    const D3DXVECTOR3 scaling(Radius, Radius, Radius);
    D3DXMATRIX world;
    D3DXMatrixTransformation(&world, nullptr, nullptr, &scaling, nullptr, nullptr, &Position);
    D3DState::Device->SetTransform(D3DTS_WORLD, &world);
    if (FAILED(hr = D3DState::Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, RingTriangles, g_ring,
                                                      sizeof(TexturedVertex))))
        return ReportFailure("Render ShockWave Failed!", name, hr);
    TraceMessage("Leaving CShockWave::Render!", name, 0);
    return S_OK;
}

HRESULT LoadShockWaveDynamics()
{
    constexpr const char* name = "LoadShockWaveDynamics";
    TraceMessage("Entering LoadShockWaveDynamics!", name, 1);
    const float step = kTwoPi / RingSteps;
    // The extra pass repeats the starting angle and closes the ring; 24 is even, so u is 0 at both
    // ends and the texture meets.
    for (int k = 0; k <= RingSteps; ++k)
    {
        const float angle = static_cast<float>(k) * step;
        const float u = (k % 2 == 0) ? 0.0f : 1.0f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        g_ring[2 * k] = {c * CShockWave::OuterFactor, 0.0f, s * CShockWave::OuterFactor, 0xffffffff, u, 0.0f};
        g_ring[2 * k + 1] = {
            c * CShockWave::InnerFactor, 0.0f, s * CShockWave::InnerFactor, 0xffffffff, u, 1.0f};
    }
    const HRESULT hr = TextureManager.LoadTexture(CShockWave::RingTexture);
    if (FAILED(hr))
        return ReportFailure("Load ShockWave Texture Failed!", name, hr);
    TraceMessage("Leaving LoadShockWaveDynamics!", name, 0);
    return S_OK;
}

void UnloadShockWaveDynamics()
{
    TextureManager.UnloadTexture(CShockWave::RingTexture);
}
