// Bringing in the Jyin waves and keeping the rock field full around the moving camera.
#include "mission/Mission.h"
#include "mission/MissionRules.h"

#include "audio/AudioSFX.h"
#include "shell/core/Ticks.h"
#include "shell/core/Trace.h"
#include "world/CraftClasses.h"
#include "world/Debris.h"
#include "world/Random.h"

#include <cmath>
#include <new>

namespace
{
// Keeps the enemy list and both rock lists supplied, at set-up and again whenever the field is
// recycled. Recycling first brings in Jyin craft if a wave is due, then drops small rocks that lie
// too far from the camera, and finally refills the freed places. Each new object is created first,
// because its radius decides where it fits, and is deleted if no clear place is found or its list
// refuses it. The initial flag selects the wide scatter of set-up instead of the later waves and
// edge ring.
constexpr int kWaveSize = 5;
constexpr SfxId kWarpInSound = 10;
// Below 1 so that a new rock lies within FieldRadius; on the edge itself, rounding could put it
// outside, where RecycleField removes small rocks.
constexpr float kRefillRingShare = 0.99f;
constexpr float kTwoPi = 6.28318530718f;

// A new Jyin craft of a random kind: scout, pointy or artillery.
CEntity* MakeJyinCraft()
{
    // Cuts 1 to 4 down to a whole number: a fraction of 0.1 gives 1 (scout), 0.5 gives 2 (pointy)
    // and 0.9 gives 3 (artillery). A fraction of exactly 1 would give 4, which the default case
    // turns into a scout.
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
        // The start square is centred on the world origin, not the camera, and reaches 7500 units
        // each way.
        const float x = 7500.0f - 15000.0f * RandomFraction();
        const float z = 7500.0f - 15000.0f * RandomFraction();
        return D3DXVECTOR3(x, 0.0f, z);
    }
    D3DXMATRIX turn;
    // Turns a unit vector by a random angle about the vertical axis, so every direction around the
    // camera is equally open. With a FieldRadius of 1000 the rock lands 990 units away.
    D3DXMatrixRotationY(&turn, kTwoPi * RandomFraction());
    const D3DXVECTOR3 ahead(0.0f, 0.0f, -1.0f);
    D3DXVECTOR3 direction;
    D3DXVec3TransformCoord(&direction, &ahead, &turn);
    D3DXVec3Normalize(&direction, &direction);
    return foot + direction * (kRefillRingShare * fieldRadius);
}
// Fills a rock list up to its capacity: each new rock, of the smaller kind 65 times in 100, goes to
// the first clear spot drawn, at the height heightFor(radius) gives. A rock that finds no clear place,
// or that the list refuses, ends the refill until the next call.
template <typename Rock, typename List, typename RadiusOf, typename HeightFor>
void RefillRockList(CMission& mission, List& list, int initial, RadiusOf radiusOf, HeightFor heightFor)
{
    const D3DXVECTOR3 foot = FootPoint(mission.Eye);
    while (!list.IsFull())
    {
        const int kind = 100.0f * RandomFraction() < 65.0f ? 1 : 2;
        Rock* rock = new (std::nothrow) Rock(kind);
        if (!rock)
            break;
        const float r = radiusOf(*rock);
        auto spot = [&]
        {
            D3DXVECTOR3 position = RockSpot(foot, mission.FieldRadius, initial);
            // Drawn anew on each attempt, so a retry changes the height as well as the place.
            position.y = heightFor(r);
            return position;
        };
        D3DXVECTOR3 position;
        if (!mission.FindClearPlace(r, 0, spot, position))
        {
            delete rock;
            // Stops instead of trying another rock: in a crowded field, the loop might otherwise
            // never fill the list.
            break;
        }
        rock->SetPosition(position);
        if (!list.Add(rock))
        {
            delete rock;
            break;
        }
    }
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
    // Set-up ignores the wait; later calls leave until NextWaveTime is reached.
    if (!initial && TickIsPast(NextWaveTime, now))
    {
        TraceMessage("Too Soon - Leaving RefillJyinForces!", kName, 0);
        return;
    }
    // Craft in the list and craft destroyed both count against the mission's total, so with 20
    // listed and 97 destroyed only 3 more may come.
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
    // Later craft come as a full wave of five or singly: room for 7 gives 5, room for 3 gives 1.
    // The count is at least 1 here, since the list is not full and the total is not reached.
    if (!initial)
        count = count >= kWaveSize ? kWaveSize : 1;

    // Multiplied by 10 below, so craft appear up to 3000 units from the spawn point on each axis
    // at set-up, and up to 1000 later.
    const float spread = initial ? 300.0f : 100.0f;
    for (int i = 0; i < count; ++i)
    {
        CEntity* craft = MakeJyinCraft();
        if (!craft)
            continue;
        auto spot = [&]
        {
            const float x = (spread - 2.0f * spread * RandomFraction()) * 10.0f;
            const float z = (spread - 2.0f * spread * RandomFraction()) * 10.0f;
            return spawnPoint + D3DXVECTOR3(x, 0.0f, z);
        };
        D3DXVECTOR3 position;
        if (!FindClearPlace(craft->Radius, 1, spot, position))
        {
            delete craft;
            // A craft that cannot be placed is skipped, not retried; it was never counted, so a
            // later wave can still bring it.
            continue;
        }
        craft->SetPosition(position);
        if (!initial)
            craft->BeginWarpEffect();
        if (!EnemyList.Add(craft))
            delete craft;
    }
    // One sound for the whole wave, played at the spawn point and not at each craft.
    if (!initial)
        AudioSFX.PlayAudioSFX(kWarpInSound, spawnPoint);
    // The cast cuts to whole seconds before the multiplication: a fraction of 0.7 gives 3.5, then
    // 3, then 3000 ms. A result of 0 lets the next call bring a wave at once.
    NextWaveTime = now + static_cast<DWORD>(5.0f * RandomFraction()) * 1000;
    TraceMessage("Leaving CMission::RefillJyinForces!", kName, 0);
}

void CMission::RefillRegularRocks(int initial)
{
    static const char* const kName = "CMission::RefillRegularRocks";
    TraceMessage("Entering CMission::RefillRegularRocks!", kName, 1);
    RefillRockList<CDebris>(
        *this, RockList, initial, [](const CDebris& rock) { return rock.Radius; },
        [](float r)
        {
            // Rocks near the plane are put on it.
            const float y = 400.0f - 800.0f * RandomFraction();
            // The band grows with the rock: at radius 50, heights between -100 and 100 become 0,
            // while a rock of radius above 200 always ends on the plane.
            return -2.0f * r < y && y < 2.0f * r ? 0.0f : y;
        });
    TraceMessage("Leaving CMission::RefillRegularRocks!", kName, 0);
}

void CMission::RefillBackgroundRocks(int initial)
{
    static const char* const kName = "CMission::RefillBackgroundRocks";
    TraceMessage("Entering CMission::RefillBackgroundRocks!", kName, 1);
    RefillRockList<CBackDebris>(
        *this, BackRockList, initial, [](const CBackDebris& rock) { return rock.GetRadius(); },
        [](float r)
        {
            // Above the play space, or on the plane.
            const float height = 400.0f - 400.0f * RandomFraction();
            // Adding the radius keeps the rock's lowest point above 400, the greatest height drawn
            // for a regular rock's centre. Radius 50 and a drawn height of 300 give 750.
            return height > 0.0f ? r + 400.0f + height : 0.0f;
        });
    TraceMessage("Leaving CMission::RefillBackgroundRocks!", kName, 0);
}

// Removal comes before the refills so that the freed places are filled in the same call. Without a
// player nothing changes and the result is still S_OK.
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
            // Distance is measured across the plane, so a rock's height does not matter. Rocks of
            // radius 100 or more stay however far away they are.
            if (rock->Radius < mission::kSmallRockRadius &&
                mission::HorizontalDistance(rock->Position, foot) > FieldRadius)
                RockList.RemoveAt(i);
            else
                ++i;
        }
        // As above, the index advances only past a rock that is kept, because after a removal the
        // next rock takes the same index.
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
