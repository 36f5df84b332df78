/*
 * Fades and draws the flash of a single hit. The constructor picks the starting opacity from the
 * shield flag, each Update lowers it by a fixed step, and Render queues one billboard while any
 * opacity is left. Nothing here removes a spent impact; Render merely skips it. Both kinds draw
 * with textures loaded by LoadImpactDynamics.
 */
#include "world/Impact.h"

#include "graphics/Billboard.h"
#include "graphics/Color.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"

namespace
{
constexpr int ShieldAlpha = 255;
constexpr int SparkAlpha = 160;
constexpr int ShieldFade = 10;
constexpr int SparkFade = 16;
// A spark is a streak this many times wider than high.
constexpr float SparkStretch = 8.0f;
} // namespace

CImpact::CImpact(float red, float green, float blue, float alpha, int shield, float x, float y, float z,
                 float size)
    : Size(size), Position(x, y, z), Shield(shield),
      Alpha(shield ? ShieldAlpha : SparkAlpha), Color{red, green, blue, alpha}
{
}

// A spark falls from 160 to 0 in exactly 10 updates; a shield flash reaches 5 after 25 and -5 on
// the 26th. Alpha is not clamped, so Render has to test for 0 or below.
void CImpact::Update()
{
    Alpha -= Shield ? ShieldFade : SparkFade;
}

HRESULT CImpact::Render()
{
    constexpr const char* name = "CImpact::Render";
    TraceMessage("Entering CImpact::Render!", name, 1);
    if (Alpha <= 0)
    {
        TraceMessage("Dead Impact - Leaving Render!", name, 0);
        return S_OK;
    }
    const D3DXQUATERNION identity(0.0f, 0.0f, 0.0f, 1.0f);
    // At alpha 255 the shield's green is 128 and its blue 0; at alpha 5 they are 253 and 250.
    if (Shield)
    {
        // A fresh flash is dark green and turns toward cyan as it fades.
        Billboard.AddBillboard(ShieldTexture, Position, PackColor(Alpha, 0, 255 - Alpha / 2, 255 - Alpha),
                               D3DXVECTOR3(Size, Size, Size), identity);
    }
    else
    {
        // Opacity comes from Alpha alone; the shot's own Color.a is not used.
        Billboard.AddBillboard(
            SparkTexture, Position,
            PackColor(static_cast<float>(Alpha), Color.r * 255.0f, Color.g * 255.0f, Color.b * 255.0f),
            D3DXVECTOR3(SparkStretch * Size, Size, Size), identity);
    }
    TraceMessage("Leaving CImpact::Render!", name, 0);
    return S_OK;
}

HRESULT LoadImpactDynamics()
{
    constexpr const char* name = "LoadImpactDynamics";
    TraceMessage("Entering LoadImpactDynamics!", name, 1);
    HRESULT hr = TextureManager.LoadTexture(CImpact::SparkTexture);
    if (FAILED(hr))
    {
        ReportError("Load Spark Texture Failed!", name);
        return hr;
    }
    if (FAILED(hr = TextureManager.LoadTexture(CImpact::ShieldTexture)))
    {
        ReportError("Load Shield Texture Failed!", name);
        return hr;
    }
    TraceMessage("Leaving LoadImpactDynamics!", name, 0);
    return S_OK;
}

void UnloadImpactDynamics()
{
    TextureManager.UnloadTexture(CImpact::SparkTexture);
    TextureManager.UnloadTexture(CImpact::ShieldTexture);
}
