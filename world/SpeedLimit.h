// The one speed limit of the world: bodies, pods and shots move, and are pushed, at most 50 units
// per tick.
#pragma once

#include "platform/d3dx/d3dx8math.h"

constexpr float kMaxSpeed = 50.0f;

// Cuts a vector of length 50 or more to exactly 50, keeping its direction.
inline D3DXVECTOR3 LimitLength(const D3DXVECTOR3& v)
{
    if (D3DXVec3Length(&v) < kMaxSpeed)
        return v;
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &v);
    return unit * kMaxSpeed;
}
