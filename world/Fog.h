// Fog: a small cloud of large, soft, camera-facing puffs that always surrounds the camera. A puff
// that drifts out of the cloud comes back at the rim on the other side of the camera, near the
// line of view; near puffs are dense and puffs at the rim invisible. (The device's distance fog
// is another thing.)
#pragma once

#include "platform/com/com.h"
#include "platform/d3dx/d3dx8math.h"

#include <memory>

struct FogPuff
{
    D3DXVECTOR3 Position;
    int Alpha = 0; // 0..192, from the distance to the camera
    int TextureId = 401;
    D3DXQUATERNION Orientation; // roll about the view axis only
};

class CFog
{
public:
    static constexpr int PuffTextures[3] = {401, 402, 403};
    static constexpr float PuffWidth = 600.0f;
    static constexpr float PuffHeight = 450.0f;

    explicit CFog(int puffCount);
    ~CFog();
    CFog(const CFog&) = delete;
    CFog& operator=(const CFog&) = delete;

    // Makes count new puffs scattered around the origin; a count of 0 or below keeps the old ones.
    void SetNumStructures(int count);
    // One pass around the current camera: brings back the puffs beyond the radius and sets every
    // puff's alpha from its distance.
    void RecycleStructures();
    // Queues one billboard per puff.
    HRESULT Render();
    HRESULT LoadDynamics();
    void UnloadDynamics();

    int PuffCount;
    float Radius = 500.0f;
    std::unique_ptr<FogPuff[]> Puffs; // PuffCount puffs, or null
    int Red = 255;
    int Green = 255;
    int Blue = 255;
};
