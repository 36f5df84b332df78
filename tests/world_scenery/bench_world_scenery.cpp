// How long the per-frame scenery work takes at full load (tracing off, as in normal play): the
// junk update with every list full, the dust recycling, and the trail list writing its full
// 2500 segments into the recording device's buffer.
#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/TextureManager.h"
#include "platform/d3d8/testing.h"
#include "shell/core/AppState.h"
#include "tests/harness/ContentInstall.h"
#include "world/Dust.h"
#include "world/Junk.h"
#include "world/Trail.h"

#include <benchmark/benchmark.h>

namespace
{
// Tops every list up to its capacity.
void FillJunk(CJunkList& junk)
{
    const struct
    {
        int Type;
        CPointerList<CJunk>& List;
    } lists[] = {{JunkPoint, junk.Points}, {JunkChunk, junk.Chunks}, {JunkSmoke, junk.Smoke}};
    for (const auto& entry : lists)
        while (!entry.List.IsFull())
            junk.AddJunk(entry.Type, 0, 0, 0, 1, 0, 0, 5.0f, 0, 4, 12, 3, 1);
}

void JunkUpdate(benchmark::State& state)
{
    CJunkList junk;
    for (auto _ : state)
    {
        state.PauseTiming();
        FillJunk(junk);
        state.ResumeTiming();
        junk.Update();
    }
    state.SetItemsProcessed(state.iterations() * 3 * CJunkList::Capacity);
}
BENCHMARK(JunkUpdate);

void DustRecycle(benchmark::State& state)
{
    CDust dust;
    float z = 0.0f;
    for (auto _ : state)
    {
        z += 20.0f; // a fast camera: some motes fall behind every frame
        dust.RecycleParticles(D3DXVECTOR3(0.0f, 0.0f, z));
    }
    state.SetItemsProcessed(state.iterations() * CDust::Count);
}
BENCHMARK(DustRecycle);

void TrailRender(benchmark::State& state)
{
    // The tiny content in a folder of the benchmark's own, where an error report may be written.
    harness::CContentInstall content(BRAKMOOR_TINY_CONTENT_DIR);
    AppState::InstallFolder = content.Folder();
    d3d8::testing::UseBackend(d3d8::testing::Backend::Recording);
    d3d8::testing::LogCalls(false);
    if (FAILED(InitDirect3DDevice(nullptr, 800, 600, 0)))
    {
        state.SkipWithError("no device");
        return;
    }
    D3DState::Device->BeginScene();
    SetupViewMatrix(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    {
        CTrailList trails(2500);
        if (FAILED(trails.LoadDynamics()))
            state.SkipWithError("no trail buffers");
        for (int i = 0; i < 2500; ++i)
        {
            auto* segment = new CTrail(255, 75, D3DXVECTOR3(0.0f, 0.0f, 10.0f + static_cast<float>(i)));
            trails.AddTrail(segment);
        }
        for (auto _ : state)
            benchmark::DoNotOptimize(trails.Render());
        state.SetItemsProcessed(state.iterations() * 2500);
    }
    D3DState::Device->EndScene();
    TextureManager.ReleaseAll();
    ShutdownD3D();
}
BENCHMARK(TrailRender);
} // namespace

BENCHMARK_MAIN();
