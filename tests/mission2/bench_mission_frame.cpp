// The cost of whole mission frames over the full content: a freshly set-up mission (player,
// docking points, escorts, rocks and the first Jyin craft) run for 300 frames with the player
// turning and firing, both halves of each frame, on the recording device (argument 0: the game's
// own work and the recorded calls) or on OpenGL (argument 1: with the drawing).
#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/FastFont.h"
#include "input/MyDInput.h"
#include "mission/Mission.h"
#include "platform/d3d8/testing.h"
#include "platform/dmusic/testing.h"
#include "platform/dshow/testing.h"
#include "platform/win32/testing.h"
#include "shell/AppState.h"
#include "shell/GameState.h"
#include "tests/harness/ContentInstall.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// At 16 ms a frame this is 4.8 seconds of mission time in each iteration.
constexpr int kFrames = 300;

// Brings up content, device, fonts and sound in that order. On failure it marks the run as skipped
// and returns false, and the caller must then return without entering the timing loop.
bool StartLayers(benchmark::State& state)
{
    win32test::CaptureDebugOutput(true);
    // With an error already stored nothing writes an error report beside the content.
    std::snprintf(GameState::ErrorText, sizeof GameState::ErrorText, "%s", "benchmark");
    // Static because the benchmark library may call the function several times; the content is
    // installed once and shared by all runs.
    static const harness::CContentInstall full(BRAKMOOR_FULL_CONTENT_DIR);
    AppState::InstallFolder = full.Folder();
    HWND window = nullptr;
    if (state.range(0) == 1)
    {
        d3d8::testing::UseBackend(d3d8::testing::Backend::OpenGL);
        // The window class is registered and the window created on the first OpenGL run only;
        // later runs reuse the same window.
        static HWND openGlWindow = []
        {
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.lpszClassName = "mission benchmark";
            RegisterClassExA(&windowClass);
            return CreateWindowExA(0, "mission benchmark", "mission benchmark", WS_POPUP | WS_VISIBLE, 0, 0,
                                   800, 600, nullptr, nullptr, nullptr, nullptr);
        }();
        window = openGlWindow;
    }
    else
        d3d8::testing::UseBackend(d3d8::testing::Backend::Recording);
    d3d8::testing::LogCalls(false);
    // The fonts are loaded only once the device exists, because the second call is skipped when
    // the first fails.
    if (InitDirect3DDevice(window, 800, 600, 0) != S_OK || CFastFont::LoadDynamics() != S_OK)
    {
        state.SkipWithError("no device");
        return false;
    }
    mixer::testing::UseOfflineOutput();
    dshow::testing::UseFakeGraph();
    AppState::MainWindow = reinterpret_cast<HWND>(0x100);
    if (Audio.InitAudioBGM() != S_OK || AudioSFX.InitializeAudio(100) != S_OK)
    {
        state.SkipWithError("no audio");
        return false;
    }
    return true;
}

void StopLayers()
{
    // Fonts go before ShutdownD3D, the reverse of the order in which StartLayers set them up.
    CFastFont::UnloadDynamics();
    Audio.ShutdownAudioBGM();
    AudioSFX.ShutdownAudio();
    ShutdownD3D();
    dshow::testing::UseRealGraph();
    mixer::testing::UseDeviceOutput();
}

void MissionFrames(benchmark::State& state)
{
    // Mission time then advances by exactly 16 ms a frame however fast the machine is, so each run
    // simulates the same span.
    win32test::FakeClock& clock = win32test::UseFakeClock();
    if (!StartLayers(state))
        return;
    std::memset(MyDInput.Keyboard.KeyState, 0, sizeof MyDInput.Keyboard.KeyState);
    // The keys are set once and stay down for all frames, so the craft keeps firing, turning and
    // accelerating.
    for (int action : {ACTION_FIRE, ACTION_LEFT, ACTION_FORWARD})
        MyDInput.Keyboard.KeyState[kDefaultKeyboardMap[action]] = kKeyDown;
    for (auto _ : state)
    {
        // Loading is kept out of the measurement. Each iteration needs a new mission because
        // running the frames changes it, and the first frames of a mission are not the same work
        // as later ones.
        state.PauseTiming();
        auto mission = std::make_unique<CMission>();
        if (mission->LoadScreen() != S_OK)
        {
            state.SkipWithError("no mission");
            break;
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            clock.Step(16);
            // Only the rendering half runs between BeginScene and EndScene; RunScreen follows once
            // the scene is closed, and both halves are timed.
            D3DState::Device->BeginScene();
            mission->RenderAndRunScreen();
            D3DState::Device->EndScene();
            mission->RunScreen();
        }
        state.PauseTiming();
        mission->UnloadScreen();
        mission.reset();
        // The timer has to be running again when the iteration ends, since the next one begins by
        // pausing it.
        state.ResumeTiming();
    }
    // Counting frames as items makes the reported rate frames per second: an iteration of 600 ms
    // gives 300 / 0.6 = 500.
    state.SetItemsProcessed(state.iterations() * kFrames);
    std::memset(MyDInput.Keyboard.KeyState, 0, sizeof MyDInput.Keyboard.KeyState);
    StopLayers();
    win32test::UseRealClock();
}
} // namespace

BENCHMARK(MissionFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
