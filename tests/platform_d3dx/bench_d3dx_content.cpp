// Time to load every texture and every mesh (as a progressive mesh) of the full content.
#include "platform/d3d8/testing.h"
#include "tests/platform_d3dx/ContentLoad.h"

#include <benchmark/benchmark.h>

namespace
{

// Times the loading of a whole content folder on a recording device, once for textures and once
// for meshes. Each benchmark makes its own CDevice before the timed loop and drops it afterwards,
// so device setup stays out of the figures. One iteration is one pass over the folder.
struct CDevice
{
    CDevice()
    {
        // The backend is chosen before Direct3DCreate8 so that the device is created on it.
        d3d8::testing::UseBackend(d3d8::testing::Backend::Recording);
        d3d8::testing::LogCalls(false);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        // A made-up handle; no window is created for it.
        pp.hDeviceWindow = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                          &device);
    }
    ~CDevice()
    {
        device->Release();
        d3d->Release();
    }
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

void LoadFullTextures(benchmark::State& state)
{
    CDevice d;
    for (auto _ : state)
    {
        // Keeps the optimiser from discarding the returned results.
        benchmark::DoNotOptimize(d3dxtest::LoadAllTextures(d.device, BRAKMOOR_FULL_CONTENT_DIR));
    }
}
BENCHMARK(LoadFullTextures)->Unit(benchmark::kMillisecond);

void LoadFullMeshes(benchmark::State& state)
{
    CDevice d;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(d3dxtest::LoadAllMeshes(d.device, BRAKMOOR_FULL_CONTENT_DIR));
    }
}
BENCHMARK(LoadFullMeshes)->Unit(benchmark::kMillisecond);

} // namespace
