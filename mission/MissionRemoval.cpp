// Removing the dead from the mission's lists and leaving their remains: explosions, burning junk
// and, for craft, a shock wave.
#include "mission/Mission.h"

#include "graphics/Camera.h"
#include "shell/core/Trace.h"
#include "world/Player.h"
#include "world/Random.h"

#include <new>

namespace
{
constexpr float kBigRockRadius = 250.0f;
constexpr int kBreakUpPieces = 10;
constexpr float kBreakUpNearest = 500.0f;

// A point with each axis drawn in x, y, z order uniformly in -reach..reach.
D3DXVECTOR3 Offset(float reach)
{
    D3DXVECTOR3 offset;
    offset.x = (1.0f - 2.0f * RandomFraction()) * reach;
    offset.y = (1.0f - 2.0f * RandomFraction()) * reach;
    offset.z = (1.0f - 2.0f * RandomFraction()) * reach;
    return offset;
}

// One piece of burning junk, starting white and cooling through yellow to red. The caller has
// drawn its offset; the fades and then the size are drawn here, sizeFactor x r being the size.
void AddBurningJunk(CJunkList& junk, int type, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity,
                    float sizeFactor)
{
    const int blueFade = 12 + static_cast<int>(24.0f * RandomFraction());
    const int greenFade = 4 + static_cast<int>(8.0f * RandomFraction());
    const float size = RandomFraction() * sizeFactor;
    junk.AddJunk(type, position.x, position.y, position.z, velocity.x, velocity.y, velocity.z, size, 0,
                 greenFade, blueFade, 3, 1);
}

// count pieces around p, each at p + o with velocity v + spread x o.
void Scatter(CJunkList& junk, int type, int count, const D3DXVECTOR3& p, const D3DXVECTOR3& v, float reach,
             float spread, float sizeFactor)
{
    for (int i = 0; i < count; ++i)
    {
        const D3DXVECTOR3 o = Offset(reach);
        AddBurningJunk(junk, type, p + o, v + o * spread, sizeFactor);
    }
}

template <typename Effect> void Append(CPointerList<Effect>& list, Effect* effect)
{
    if (effect && !list.Add(effect))
        delete effect;
}

void AddExplosion(CMission& mission, const D3DXVECTOR3& at, float size)
{
    Append(mission.ExplosionList, new (std::nothrow) CExplosion(at.x, at.y, at.z, size));
}

// A big rock destroyed in view seems to split: up to ten small rocks nobody sees are moved around
// it, made whole and sent flying outward.
void BreakUpRock(CMission& mission, const CObject& destroyed)
{
    const D3DXVECTOR3 eye = *GetCameraPosition();
    CObject* pieces[kBreakUpPieces];
    int count = 0;
    for (int i = 0; CObject* rock = mission.RockList.GetAt(i); ++i)
    {
        if (count == kBreakUpPieces)
            break;
        const D3DXVECTOR3 fromEye = rock->Position - eye;
        if (!rock->Visible && rock->Radius < kBigRockRadius && D3DXVec3Length(&fromEye) > kBreakUpNearest)
            pieces[count++] = rock;
    }
    const D3DXVECTOR3& p = destroyed.Position;
    for (int i = 0; i < count; ++i)
    {
        D3DXVECTOR3 o;
        o.z = (1.0f - 2.0f * RandomFraction()) * destroyed.Radius;
        o.y = (1.0f - 2.0f * RandomFraction()) * destroyed.Radius;
        o.x = (1.0f - 2.0f * RandomFraction()) * destroyed.Radius;
        CObject* piece = pieces[i];
        piece->SetPosition(p + o);
        piece->SetHitPoints(piece->GetMaxHitPoints());
        D3DXVECTOR3 outward = piece->Position - p;
        D3DXVec3Normalize(&outward, &outward);
        piece->SetVelocity(outward * (10.0f * RandomFraction()));
    }
}

// The remains of a destroyed craft: explosion, junk and a shock wave.
void CraftRemains(CMission& mission, const CEntity& craft)
{
    const D3DXVECTOR3& p = craft.Position;
    AddExplosion(mission, p, 5.0f * craft.BaseRadius);
    Scatter(mission.JunkList, JunkChunk, 50, p, craft.Velocity, craft.BaseRadius, 0.5f, craft.Radius * 0.5f);
    Scatter(mission.JunkList, JunkSmoke, 5, p, craft.Velocity, craft.BaseRadius, 0.5f, craft.Radius * 5.0f);
    Append(mission.ShockWaveList, new (std::nothrow) CShockWave(p.x, p.y, p.z, 0.1f * craft.Radius));
}

// About one frame in ten a dying craft bursts: a small explosion somewhere on it and a spray of
// chunks from that point.
void DyingBurst(CMission& mission, const CEntity& craft, bool allied)
{
    if (!(10.0f * RandomFraction() > 9.0f))
        return;
    const float V = craft.BaseRadius;
    const D3DXVECTOR3 at = craft.Position + Offset(V);
    AddExplosion(mission, at, V);
    for (int k = 0; allied ? k < V / 100.0f + 10.0f : k < 10; ++k)
    {
        const D3DXVECTOR3 o = Offset(V);
        AddBurningJunk(mission.JunkList, JunkChunk, at, craft.Velocity + o * 0.1f, craft.Radius * 0.1f);
    }
}

// Walks a craft list: the dead are turned into remains and removed, the dying burst.
template <typename OnRemoved>
void RemoveDeadCraft(CMission& mission, CPointerList<CEntity>& list, bool allied, OnRemoved onRemoved)
{
    for (int i = 0; CEntity* craft = list.GetAt(i);)
    {
        if (craft->IsDead())
        {
            mission.ForgetCraft(craft);
            CraftRemains(mission, *craft);
            list.RemoveAt(i);
            onRemoved();
            continue;
        }
        if (craft->LifeState == kDying)
            DyingBurst(mission, *craft, allied);
        ++i;
    }
}

template <typename T, typename IsOver> void RemoveWhere(CPointerList<T>& list, IsOver isOver)
{
    for (int i = 0; T* item = list.GetAt(i);)
    {
        if (isOver(*item))
            list.RemoveAt(i);
        else
            ++i;
    }
}
} // namespace

void CMission::ForgetCraft(CEntity* craft)
{
    auto forgetIn = [craft](CPointerList<CEntity>& list)
    {
        for (int i = 0; CEntity* holder = list.GetAt(i); ++i)
            holder->ForgetCraft(craft);
    };
    forgetIn(AllianceList);
    forgetIn(EnemyList);
    for (int i = 0; CShot* shot = ShotList.GetAt(i); ++i)
        shot->ForgetCraft(craft);
    for (int i = 0; CPod* pod = PodList.GetAt(i); ++i)
        pod->ForgetCraft(craft);
    for (MissionObjective* objective : Objectives)
        if (objective && objective->Target == craft)
            objective->Target = nullptr;
    if (Player == craft)
        Player = nullptr;
    if (LinedUpTarget == craft)
        LinedUpTarget = nullptr;
}

HRESULT CMission::RemoveDeadStuff()
{
    static const char* const kName = "CMission::RemoveDeadStuff";
    try
    {
        TraceMessage("Entering CMission::RemoveDeadStuff!", kName, 1);
        RemoveWhere(ShotList, [](const CShot& shot) { return shot.State == kShotDead; });

        for (int i = 0; CPod* pod = PodList.GetAt(i);)
        {
            if (pod->Ammunition > 0)
            {
                ++i;
                continue;
            }
            const float radius = *CPod::GetRadius();
            CExplosion* explosion = new (std::nothrow)
                CExplosion(pod->Position.x, pod->Position.y, pod->Position.z, 10.0f * radius);
            for (int piece = 0; piece < 10; ++piece)
            {
                const D3DXVECTOR3 o = Offset(radius);
                AddBurningJunk(JunkList, JunkChunk, pod->Position + o, (o - pod->Velocity) * 0.5f,
                               radius * 0.5f);
            }
            Append(ExplosionList, explosion);
            PodList.RemoveAt(i);
        }

        RemoveWhere(ExplosionList, [](const CExplosion& explosion) { return explosion.Alpha <= 0; });
        RemoveWhere(ImpactList, [](const CImpact& impact) { return impact.Alpha <= 0; });
        TrailList.RemoveDead();
        RemoveWhere(ShockWaveList, [](const CShockWave& wave) { return wave.IsDead() != 0; });

        for (int i = 0; CObject* rock = RockList.GetAt(i);)
        {
            if (!rock->IsDead())
            {
                ++i;
                continue;
            }
            const D3DXVECTOR3& p = rock->Position;
            AddExplosion(*this, p, 2.5f * rock->BaseRadius);
            Scatter(JunkList, JunkChunk, 50, p, rock->Velocity, rock->BaseRadius, 0.1f, rock->Radius * 0.25f);
            Scatter(JunkList, JunkSmoke, 5, p, rock->Velocity, rock->BaseRadius, 0.5f, rock->Radius * 5.0f);
            if (rock->Radius > kBigRockRadius && rock->Visible)
                BreakUpRock(*this, *rock);
            RockList.RemoveAt(i);
        }

        RemoveDeadCraft(*this, AllianceList, true, [] {});
        RemoveDeadCraft(*this, EnemyList, false, [this] { ++JyinDestroyed; });
        TraceMessage("Leaving CMission::RemoveDeadStuff!", kName, 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Mission Screen Remove Dead Stuff Error", kName);
        return E_FAIL;
    }
}
