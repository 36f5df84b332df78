/*
 * Counts updates in Frame, which picks the atlas cell and, once the last cell is reached, starts
 * the fade. Render only queues a billboard, and LoadExplosionDynamics has to load the atlas
 * beforehand.
 */
#include "world/Explosion.h"

#include "audio/AudioSFX.h"
#include "graphics/Billboard.h"
#include "graphics/Color.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"

#include <algorithm>

namespace
{
constexpr SfxId ExplosionSound = 7;
constexpr int FadePerUpdate = 32;
} // namespace

CExplosion::CExplosion(float x, float y, float z, float size) : Size(size), Position(x, y, z)
{
    // Copying an explosion does not run this constructor, so a copy makes no second sound.
    AudioSFX.PlayAudioSFX(ExplosionSound, Position);
}

void CExplosion::Update()
{
    ++Frame;
    // Frames 0 to 15 keep alpha 255. Frame 16 lowers it to 223, and the eighth step, at frame 23,
    // would reach -1 and is held at 0.
    if (Frame > LastCell)
        Alpha = std::max(Alpha - FadePerUpdate, 0);
}

HRESULT CExplosion::Render()
{
    constexpr const char* name = "CExplosion::Render";
    TraceMessage("Entering CExplosion::Render!", name, 1);
    const std::int16_t cell = static_cast<std::int16_t>(std::min(Frame, LastCell));
    Billboard.AddBillboardFrame(AtlasTexture, cell, Position, PackColor(Alpha, 255, 255, 255),
                                D3DXVECTOR3(Size, Size, Size), D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
    TraceMessage("Leaving CExplosion::Render!", name, 0);
    return S_OK;
}

HRESULT LoadExplosionDynamics()
{
    constexpr const char* name = "LoadExplosionDynamics";
    TraceMessage("Entering LoadExplosionDynamics!", name, 1);
    const HRESULT hr = TextureManager.LoadTexture(CExplosion::AtlasTexture);
    if (FAILED(hr))
    {
        ReportError("Load Explosion Texture Failed!", name);
        return hr;
    }
    TraceMessage("Leaving LoadExplosionDynamics!", name, 0);
    return S_OK;
}

void UnloadExplosionDynamics()
{
    TextureManager.UnloadTexture(CExplosion::AtlasTexture);
}
