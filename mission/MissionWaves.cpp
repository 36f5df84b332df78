// Bringing in the Jyin waves and keeping the rock field full around the moving camera.
#include "mission/Mission.h"
#include "mission/MissionRules.h"

#include "audio/AudioSFX.h"
#include "shell/Ticks.h"
#include "shell/Trace.h"
#include "world/CraftClasses.h"
#include "world/Debris.h"
#include "world/Random.h"

#include <cmath>
#include <new>

namespace
{
constexpr int kWaveSize = 5;
constexpr SfxId kWarpInSound = 10;
constexpr float kRefillRingShare = 0.99f;
constexpr float kTwoPi = 6.28318530718f;

// A new Jyin craft of a random kind: scout, pointy or artillery.
CEntity* MakeJyinCraft()
{
    const int kind = static_cast<int>(3.0f * RandomFraction() + 1.0f);
    switch (kind)
    {
    case 2:
        return new (std::nothrow) CJyinPointy;
    case 3:
        return new (std::nothrow) CJyinArtillery;
    default:
        return new (std::nothrow) CJyinScout;
    }
}

// The camera's foot point on the mission plane.
D3DXVECTOR3 FootPoint(const D3DXVECTOR3& eye)
{
    return D3DXVECTOR3(eye.x, 0.0f, eye.z);
}

// Where a new rock goes across the plane: anywhere in the start square at set-up, later on the
// ring just inside the field's edge around the camera.
D3DXVECTOR3 RockSpot(const D3DXVECTOR3& foot, float fieldRadius, int initial)
{
    if (initial)
    {
        const float x = 7500.0f - 15000.0f * RandomFraction();
        const float z = 7500.0f - 15000.0f * RandomFraction();
        return D3DXVECTOR3(x, 0.0f, z);
    }
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, kTwoPi * RandomFraction());
    const D3DXVECTOR3 ahead(0.0f, 0.0f, -1.0f);
    D3DXVECTOR3 direction;
    D3DXVec3TransformCoord(&direction, &ahead, &turn);
    D3DXVec3Normalize(&direction, &direction);
    return foot + direction * (kRefillRingShare * fieldRadius);
}
} // namespace

void CMission::RefillJyinForces(D3DXVECTOR3 spawnPoint, int initial)
{
    static const char* const kName = "CMission::RefillJyinForces";
    TraceMessage("Entering CMission::RefillJyinForces!", kName, 1);
    const DWORD now = GetTickCount();
    if (EnemyList.IsFull())
    {
        TraceMessage("List Full - Leaving RefillJyinForces!", kName, 0);
        return;
    }
    if (!initial && TickIsPast(NextWaveTime, now))
    {
        TraceMessage("Too Soon - Leaving RefillJyinForces!", kName, 0);
        return;
    }
    const int listed = EnemyList.GetCount() + JyinDestroyed;
    if (listed >= JyinTotal)
    {
        TraceMessage("Limit Reached - Leaving RefillJyinForces!", kName, 0);
        return;
    }
    int count = JyinTotal - listed;
    const int freeSlots = EnemyList.GetCapacity() - EnemyList.GetCount();
    if (count > freeSlots)
        count = freeSlots;
    if (!initial)
        count = count >= kWaveSize ? kWaveSize : 1;

    const float spread = initial ? 300.0f : 100.0f;
    for (int i = 0; i < count; ++i)
    {
        CEntity* craft = MakeJyinCraft();
        if (!craft)
            continue;
        bool placed = false;
        D3DXVECTOR3 position;
        for (int attempt = 0; attempt < kPlacementAttempts && !placed; ++attempt)
        {
            const float x = (spread - 2.0f * spread * RandomFraction()) * 10.0f;
            const float z = (spread - 2.0f * spread * RandomFraction()) * 10.0f;
            position = spawnPoint + D3DXVECTOR3(x, 0.0f, z);
            placed = !CheckForPlacementOverlap(position, craft->Radius, 1);
        }
        if (!placed)
        {
            delete craft;
            continue;
        }
        craft->SetPosition(position);
        if (!initial)
            craft->BeginWarpEffect();
        if (!EnemyList.Add(craft))
            delete craft;
    }
    if (!initial)
        AudioSFX.PlayAudioSFX(kWarpInSound, spawnPoint);
    NextWaveTime = now + static_cast<DWORD>(5.0f * RandomFraction()) * 1000;
    TraceMessage("Leaving CMission::RefillJyinForces!", kName, 0);
}

void CMission::RefillRegularRocks(int initial)
{
    static const char* const kName = "CMission::RefillRegularRocks";
    TraceMessage("Entering CMission::RefillRegularRocks!", kName, 1);
    const D3DXVECTOR3 foot = FootPoint(Eye);
    while (!RockList.IsFull())
    {
        const int size = 100.0f * RandomFraction() < 65.0f ? 1 : 2;
        CDebris* rock = new (std::nothrow) CDebris(size);
        if (!rock)
            break;
        const float r = rock->Radius;
        bool placed = false;
        D3DXVECTOR3 position;
        for (int attempt = 0; attempt < kPlacementAttempts && !placed; ++attempt)
        {
            position = RockSpot(foot, FieldRadius, initial);
            position.y = 400.0f - 800.0f * RandomFraction();
            if (-2.0f * r < position.y && position.y < 2.0f * r)
                position.y = 0.0f;
            placed = !CheckForPlacementOverlap(position, r, 0);
        }
        // No clear place this time: the next call tries again.
        if (!placed)
        {
            delete rock;
            break;
        }
        rock->SetPosition(position);
        if (!RockList.Add(rock))
        {
            delete rock;
            break;
        }
    }
    TraceMessage("Leaving CMission::RefillRegularRocks!", kName, 0);
}

void CMission::RefillBackgroundRocks(int initial)
{
    static const char* const kName = "CMission::RefillBackgroundRocks";
    TraceMessage("Entering CMission::RefillBackgroundRocks!", kName, 1);
    const D3DXVECTOR3 foot = FootPoint(Eye);
    while (!BackRockList.IsFull())
    {
        const int kind = 100.0f * RandomFraction() < 65.0f ? 1 : 2;
        CBackDebris* rock = new (std::nothrow) CBackDebris(kind);
        if (!rock)
            break;
        const float r = rock->GetRadius();
        bool placed = false;
        D3DXVECTOR3 position;
        for (int attempt = 0; attempt < kPlacementAttempts && !placed; ++attempt)
        {
            position = RockSpot(foot, FieldRadius, initial);
            const float height = 400.0f - 400.0f * RandomFraction();
            position.y = height > 0.0f ? r + 400.0f + height : 0.0f;
            placed = !CheckForPlacementOverlap(position, r, 0);
        }
        if (!placed)
        {
            delete rock;
            break;
        }
        rock->SetPosition(position);
        if (!BackRockList.Add(rock))
        {
            delete rock;
            break;
        }
    }
    TraceMessage("Leaving CMission::RefillBackgroundRocks!", kName, 0);
}

HRESULT CMission::RecycleField()
{
    static const char* const kName = "CMission::RecycleField";
    try
    {
        TraceMessage("Entering CMission::RecycleField!", kName, 1);
        if (!Player)
        {
            TraceMessage("Player Dead - Leaving RecycleField!", kName, 0);
            return S_OK;
        }
        RefillJyinForces(JyinSpawnPoint, 0);
        const D3DXVECTOR3 foot = FootPoint(Eye);
        for (int i = 0; CObject* rock = RockList.GetAt(i);)
        {
            if (rock->Radius < mission::kSmallRockRadius && mission::HorizontalDistance(rock->Position, foot) > FieldRadius)
                RockList.RemoveAt(i);
            else
                ++i;
        }
        for (int i = 0; CBackDebris* rock = BackRockList.GetAt(i);)
        {
            if (rock->GetRadius() < mission::kSmallRockRadius &&
                mission::HorizontalDistance(rock->Position, foot) > FieldRadius)
                BackRockList.RemoveAt(i);
            else
                ++i;
        }
        RefillRegularRocks(0);
        RefillBackgroundRocks(0);
        TraceMessage("Leaving CMission::RecycleField!", kName, 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Recycle Field Logic Error", kName);
        return E_FAIL;
    }
}
