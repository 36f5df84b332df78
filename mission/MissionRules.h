// Values and measures that more than one piece of the mission reads: the small-rock limit, the
// horizontal distance the field is measured in, the health ratio and its alarm level, and the
// drones the mission plays.
#pragma once

#include "platform/d3dx/d3dx8math.h"
#include "world/Entity.h"

#include <cmath>

namespace mission
{
// Rocks below this radius shrink with distance and are recycled when the field leaves them behind.
constexpr float kSmallRockRadius = 100.0f;
// Hit points / maximum hit points at or below which the alarm sounds, the screen pulses red and
// the display's panel turns red.
constexpr float kLowHealth = 0.25f;
// The two drones the mission plays.
constexpr int kEngineDrone = 0;
constexpr int kAlarmDrone = 1;

// Distance across the mission plane (x and z only).
inline float HorizontalDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// value / maximum; 0 when there is no maximum to measure against.
inline float Ratio(float value, float maximum)
{
    if (!(maximum > 0.0f))
        return 0.0f;
    return value / maximum;
}

inline float HitPointRatio(CObject& object)
{
    return Ratio(static_cast<float>(object.GetHitPoints()), static_cast<float>(object.GetMaxHitPoints()));
}

inline float ShieldRatio(CEntity& craft)
{
    return Ratio(craft.GetShield(), craft.GetMaxShield());
}

inline bool IsLowOnHealth(CObject& object)
{
    return HitPointRatio(object) <= kLowHealth;
}
} // namespace mission
