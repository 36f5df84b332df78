// How long one world tick takes for a busy field: craft updates, and shots that move and leave
// their trail segments (tracing off, as in normal play).
#include "world/Entity.h"
#include "world/Shot.h"
#include "world/Trail.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void CraftUpdates(benchmark::State& state)
{
    std::vector<std::unique_ptr<CEntity>> craft;
    for (int i = 0; i < state.range(0); ++i)
    {
        craft.push_back(std::make_unique<CEntity>(nullptr));
        craft.back()->SetPosition(D3DXVECTOR3(static_cast<float>(i) * 30.0f, 0.0f, 0.0f));
    }
    for (auto _ : state)
    {
        for (auto& c : craft)
        {
            c->Accelerate();
            c->TurnLeft(1);
            c->Update();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CraftUpdates)->Arg(100);

// Every tick each shot moves and adds a segment; the trail list fades and drops the old ones.
void ShotsWithTrails(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CPointerList<CShot> shots(count);
    CTrailList trails(2500);
    CEntity firer(nullptr);
    firer.Update();
    firer.Weapon.SetNumBarrels(12);
    for (auto _ : state)
    {
        while (!shots.IsFull())
        {
            firer.Weapon.ReloadCounter = 0;
            firer.Weapon.Fire(shots, &firer);
        }
        for (int i = 0; CShot* shot = shots.GetAt(i);)
        {
            shot->Update();
            if (shot->State == kShotDead)
            {
                shots.RemoveAt(i);
                continue;
            }
            shot->CreateNewTrailSegment(trails);
            ++i;
        }
        trails.FadeAll();
        trails.RemoveDead();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ShotsWithTrails)->Arg(500);
} // namespace

BENCHMARK_MAIN();
