// Impacts: the flash of a shot hitting a craft, a shield flash while the craft still has shield,
// else a spark on its hull in the shot's colour. Both fade out within a fraction of a second.
#pragma once

#include "platform/com/com.h"
#include "platform/d3dx/d3dx8math.h"

class CImpact
{
public:
    static constexpr int SparkTexture = 405;
    static constexpr int ShieldTexture = 500;

    CImpact(float red, float green, float blue, float alpha, int shield, float x, float y, float z,
            float size);

    void Update();
    // Queues the impact's billboard unless it has faded.
    HRESULT Render();

    float Size;
    D3DXVECTOR3 Position;
    int Shield; // nonzero: a shield flash; 0: a hull spark
    int Alpha;
    D3DCOLORVALUE Color; // of the shot; a spark is drawn in its red, green and blue
};

HRESULT LoadImpactDynamics();
void UnloadImpactDynamics();
