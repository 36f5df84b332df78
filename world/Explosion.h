// Explosions: an animated fireball billboard that plays through the 16 cells of its atlas at full
// strength and then fades. Making one plays the explosion sound at its position.
#pragma once

#include "platform/com/com.h"
#include "platform/d3dx/d3dx8math.h"

class CExplosion
{
public:
    static constexpr int AtlasTexture = 400;
    static constexpr int LastCell = 15;

    CExplosion(float x, float y, float z, float size);

    void Update();
    // Queues the explosion's billboard.
    HRESULT Render();

    int Frame = 0;
    float Size; // the billboard's size, also the range of the explosion's light
    D3DXVECTOR3 Position;
    int Alpha = 255;
};

HRESULT LoadExplosionDynamics();
void UnloadExplosionDynamics();
