// Dust: 1000 motes scattered around the camera and kept within 750 units of it by moving each one
// that falls behind to the far side of the cloud; nearer motes are more opaque. Drawn like the
// stars, as streaks and points, so that the player senses speed.
#pragma once

#include "world/StreakPass.h"

#include <memory>

class CDust
{
public:
    static constexpr int Count = 1000;
    static constexpr float Radius = 750.0f;

    CDust();
    ~CDust();
    CDust(const CDust&) = delete;
    CDust& operator=(const CDust&) = delete;

    // Brings back every mote farther than the radius from the camera and sets each mote's alpha
    // from its distance.
    void RecycleParticles(const D3DXVECTOR3& camera);
    HRESULT Render(const D3DXVECTOR3& streak);

    std::unique_ptr<PointVertex[]> Motes; // Count motes, or null when they could not be made
};

HRESULT LoadDustDynamics();
HRESULT UnloadDustDynamics();
