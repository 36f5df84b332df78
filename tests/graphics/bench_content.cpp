// How long the graphics layer takes to load every texture and every mesh of the full content.
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/Mesh.h"
#include "graphics/TextureManager.h"
#include "platform/d3d8/testing.h"
#include "platform/win32/testing.h"
#include "shell/core/AppState.h"
#include "tests/harness/ContentInstall.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
// Every id here must load from the full content, since a single failure marks the whole run as an
// error.
constexpr int TextureIds[] = {0,   1,   2,   3,   4,   100, 101, 102, 103, 104, 105, 106,
                              107, 108, 109, 110, 200, 300, 301, 400, 401, 402, 403, 404,
                              405, 406, 407, 500, 501, 600, 700, 701, 702, 703};
constexpr int StaticMeshIds[] = {100, 101};
constexpr int ProgressiveMeshIds[] = {200, 201, 202, 300, 301, 302, 400, 401, 402, 403};

// The device on the recording backend (argument 0: decoding and mesh work only) or on OpenGL
// (argument 1: with the uploads), full screen at 800 by 600 as the game makes it.
bool MakeDevice(benchmark::State& state)
{
    win32test::CaptureDebugOutput(true);
    // Static because the benchmark library may call the function several times while it settles
    // the iteration count, and both benchmarks come through here. The links are made once and stay
    // until the process ends, so InstallFolder keeps naming a folder that exists.
    static const harness::CContentInstall full(BRAKMOOR_FULL_CONTENT_DIR);
    AppState::InstallFolder = full.Folder();
    HWND window = nullptr;
    if (state.range(0) == 1)
    {
        d3d8::testing::UseBackend(d3d8::testing::Backend::OpenGL);
        // Made on the first OpenGL run and reused by later ones, because registering the same
        // window class name twice in a process fails. The recording backend gets a null window
        // instead.
        static HWND openGlWindow = []
        {
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.lpszClassName = "graphics benchmark";
            RegisterClassExA(&windowClass);
            return CreateWindowExA(0, "graphics benchmark", "graphics benchmark", WS_POPUP | WS_VISIBLE, 0, 0,
                                   800, 600, nullptr, nullptr, nullptr, nullptr);
        }();
        window = openGlWindow;
    }
    else
        d3d8::testing::UseBackend(d3d8::testing::Backend::Recording);
    // The backend has to be chosen before this call, which makes the device on it. On failure the
    // caller returns without entering its timing loop or reaching ShutdownD3D.
    if (InitDirect3DDevice(window, 800, 600, 0) != S_OK)
    {
        state.SkipWithError("no device");
        return false;
    }
    return true;
}

void LoadAllTextures(benchmark::State& state)
{
    if (!MakeDevice(state))
        return;
    for (auto _ : state)
    {
        for (int id : TextureIds)
            if (TextureManager.LoadTexture(id) != S_OK)
                state.SkipWithError("a texture failed to load");
        // Only loading is timed. The release runs with the clock stopped, and it has to happen on
        // each pass so that the next one loads the textures again instead of finding them held.
        state.PauseTiming();
        TextureManager.ReleaseAll();
        state.ResumeTiming();
    }
    ShutdownD3D();
}
// The arguments reach MakeDevice as state.range(0): 0 for the recording backend, 1 for OpenGL.
BENCHMARK(LoadAllTextures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void LoadAllMeshes(benchmark::State& state)
{
    if (!MakeDevice(state))
        return;
    for (auto _ : state)
    {
        // New objects are made on each pass, so their construction counts in the measured time
        // along with the loading.
        auto meshes = std::make_unique<CMesh[]>(std::size(StaticMeshIds));
        auto progressive = std::make_unique<CProgressiveMesh[]>(std::size(ProgressiveMeshIds));
        for (std::size_t i = 0; i < std::size(StaticMeshIds); ++i)
            if (meshes[i].LoadMesh(StaticMeshIds[i]) != S_OK)
                state.SkipWithError("a mesh failed to load");
        for (std::size_t i = 0; i < std::size(ProgressiveMeshIds); ++i)
            if (progressive[i].LoadMesh(ProgressiveMeshIds[i]) != S_OK)
                state.SkipWithError("a progressive mesh failed to load");
        state.PauseTiming();
        // Reset by hand while the clock is stopped. Left to the end of the loop body, the
        // destructors would run after ResumeTiming and be measured. It also means no mesh is left
        // when ShutdownD3D runs.
        meshes.reset();
        progressive.reset();
        state.ResumeTiming();
    }
    ShutdownD3D();
}
BENCHMARK(LoadAllMeshes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
