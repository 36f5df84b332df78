// Shock waves: a flat textured ring in the plane of play that grows quickly around a destroyed
// craft and fades. Every wave draws the one shared unit ring, scaled to its radius.
#pragma once

#include "platform/com/com.h"
#include "platform/d3dx/d3dx8math.h"

class CShockWave
{
public:
    static constexpr int RingTexture = 407;
    static constexpr float OuterFactor = 1.0f;
    static constexpr float InnerFactor = 0.5f;

    CShockWave(float x, float y, float z, float radius);

    void Update();
    HRESULT Render();
    float GetOuterRadius() const { return Radius * OuterFactor; }
    int IsDead() const { return Alpha <= 0 ? 1 : 0; }

    D3DXVECTOR3 Position;
    float Radius;
    float Growth = 1.0f;
    int Alpha = 300; // above 255 draws fully opaque
};

// Builds the shared ring and loads its texture.
HRESULT LoadShockWaveDynamics();
void UnloadShockWaveDynamics();
