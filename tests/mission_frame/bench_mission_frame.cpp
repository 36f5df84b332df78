// Whole game frames as the shell runs them over the full content: GameLogic (logic, drawing and
// Present, which here waits until the frame is drawn) once per frame, with the game's clock moved
// a 60th of a second per frame whatever the frame really took, so every run sees the same scenes.
//
//   bench_mission_frame [--scene demo|battle] [--backend opengl|recording] [--from S] [--to S]
//                       [--anisotropy N]
//
// Scenes: "demo", the attract demo's mission from 20 s in until it ends (at 45 s); "battle", a
// mission played with the guns, the beam pods and the homing missiles held down and the fighter
// steered at the nearest Jyin craft, from 5 s in until the fighter is lost or 60 s (the waves
// close in, shots, missiles and trails fly, craft explode). Without --scene both run; without
// --backend both backends run. For each it prints the frames timed, frames per second, the
// median, 99th-percentile and slowest frame, the slowest second, and the mean time per frame
// outside Present (the game's code and the driver's work on the calling thread as the draws are
// made), in Present (the rest of the driver's work, waited for), the main thread's processor
// time and the other threads' (the driver's rasterisers). On the recording device the frame is
// the game's own work. --anisotropy N makes the timed frames sample with N-times anisotropic
// filtering, as the game sets it up on an adapter that offers it, to compare with the filtering
// offered here.
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "input/MyDInput.h"
#include "mission/Mission.h"
#include "platform/d3d8/testing.h"
#include "platform/dinput/testing.h"
#include "platform/dmusic/testing.h"
#include "platform/dshow/testing.h"
#include "platform/win32/testing.h"
#include "shell/Game.h"
#include "shell/ScreenFactory.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "tests/harness/ContentInstall.h"
#include "world/Player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
constexpr int kFramesPerSecond = 60;
constexpr float kSteerDeadZone = 0.05f; // sine of the angle off the nose left alone
constexpr float kCloseEnough = 300.0f;

struct Scene
{
    std::string name;
    bool demo = false;
    double from = 0;
    double to = 0;
    DWORD anisotropy = 0; // 0: the filters the game chose
};

struct Frame
{
    double wall = 0;    // seconds
    double present = 0; // seconds in Present
    double cpu = 0;     // main thread's processor seconds
    double others = 0;  // processor seconds of the other threads (the driver's rasterisers)
};

double ClockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

HWND BenchmarkWindow()
{
    static HWND window = []
    {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "frame benchmark";
        RegisterClassExA(&windowClass);
        return CreateWindowExA(0, "frame benchmark", "frame benchmark", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                               nullptr, nullptr, nullptr, nullptr);
    }();
    return window;
}

void Report(const Scene& scene, const char* backend, const std::vector<Frame>& frames)
{
    std::vector<double> wall;
    double total = 0;
    double present = 0;
    double cpu = 0;
    double others = 0;
    for (const Frame& f : frames)
    {
        wall.push_back(f.wall * 1000);
        total += f.wall;
        present += f.present;
        cpu += f.cpu;
        others += f.others;
    }
    double slowestSecond = 0;
    for (std::size_t start = 0; start + kFramesPerSecond <= frames.size(); start += kFramesPerSecond / 2)
    {
        double second = 0;
        for (std::size_t i = start; i < start + kFramesPerSecond; ++i)
            second += frames[i].wall;
        slowestSecond = std::max(slowestSecond, second);
    }
    const double n = frames.empty() ? 1 : static_cast<double>(frames.size());
    std::printf(
        "%-7s %-9s %5zu frames  %6.1f fps  median %6.2f ms  p99 %6.2f ms  max %7.2f ms  "
        "slowest second %5.1f fps  mean: outside Present %5.2f ms, in Present %5.2f ms, main thread's "
        "processor %5.2f ms, other threads' processor %5.2f ms\n",
        scene.name.c_str(), backend, frames.size(), total > 0 ? n / total : 0, Percentile(wall, 0.5),
        Percentile(wall, 0.99), wall.empty() ? 0 : *std::max_element(wall.begin(), wall.end()),
        slowestSecond > 0 ? kFramesPerSecond / slowestSecond : 0, (total - present) / n * 1000,
        present / n * 1000, cpu / n * 1000, others / n * 1000);
    std::fflush(stdout);
}

// The player's keys for this frame: the guns, the beam pods and the homing missiles held down, and
// the fighter turned towards the nearest Jyin craft, at full throttle while it is far.
void SteerAtNearestJyin(dinput::testing::ScriptedInput& input)
{
    for (int action : {ACTION_FIRE, ACTION_SPECIAL, ACTION_HLW})
        input.SetKey(kDefaultKeyboardMap[action], true);
    auto* mission = dynamic_cast<CMission*>(GameState::CurrentScreen);
    const CObject* player = mission != nullptr ? mission->Player : nullptr;
    const CObject* nearest = nullptr;
    float nearestDistance = 0;
    for (int i = 0; player != nullptr && mission->EnemyList.GetAt(i) != nullptr; ++i)
    {
        const CObject* enemy = mission->EnemyList.GetAt(i);
        const D3DXVECTOR3 d = enemy->Position - player->Position;
        const float distance = D3DXVec3Length(&d);
        if (nearest == nullptr || distance < nearestDistance)
        {
            nearest = enemy;
            nearestDistance = distance;
        }
    }
    float side = 0;
    if (nearest != nullptr)
    {
        const D3DXVECTOR3 d = nearest->Position - player->Position;
        side = (player->Forward.z * d.x - player->Forward.x * d.z) / std::max(nearestDistance, 1.0f);
    }
    input.SetKey(kDefaultKeyboardMap[ACTION_RIGHT], side > kSteerDeadZone);
    input.SetKey(kDefaultKeyboardMap[ACTION_LEFT], side < -kSteerDeadZone);
    input.SetKey(kDefaultKeyboardMap[ACTION_FORWARD], nearest != nullptr && nearestDistance > kCloseEnough);
}

// The texture filters the game takes from an adapter that offers that degree of anisotropy.
bool UseAnisotropy(DWORD degree)
{
    D3DState::MaxAnisotropy = degree;
    D3DState::MagFilter = D3DState::MinFilter = D3DTEXF_ANISOTROPIC;
    D3DState::TextureFiltering = 0;
    return D3DState::Device->SetTextureStageState(0, D3DTSS_MAXANISOTROPY, degree) == D3D_OK &&
           TurnOnTextureFiltering() == S_OK;
}

// Runs the scene from the game's start-up on the mission screen; false when the game failed.
bool Run(const Scene& scene, d3d8::testing::Backend backend)
{
    // One clock for every run, never set back: the frame pacer keeps the time of the previous
    // frame, and a clock started again would make the next run's first frame wait (in game time)
    // until the previous run's last one, past the attract demo's end.
    static win32test::FakeClock& clock = win32test::UseFakeClock();
    clock.Step(10000);
    win32test::RecordMessageBoxes(true);
    win32test::CaptureDebugOutput(true);
    d3d8::testing::ResetControls();
    d3d8::testing::UseBackend(backend);
    d3d8::testing::LogCalls(false);
    d3d8::testing::FinishPresents(true);
    mixer::testing::UseOfflineOutput();
    dmusic::testing::Reset();
    dshow::testing::UseFakeGraph();
    dinput::testing::ScriptedInput input;
    static const harness::CContentInstall full(BRAKMOOR_FULL_CONTENT_DIR);
    AppState::InstallFolder = full.Folder();
    AppState::Instance = win32::ThisModule();
    AppState::MainWindow = BenchmarkWindow();
    GameState::ErrorText[0] = '\0';
    GameState::EyeCatch = scene.demo ? 1 : 0;
    GameState::CurrentScreen = CreateScreen(SCREEN_MISSION);
    GameState::CurrentScreenId = GameState::NextScreenId = SCREEN_MISSION;
    GameState::FadeLevel = 0;

    bool ok = GameInit() == S_OK;
    std::vector<Frame> frames;
    const int first = static_cast<int>(scene.from * kFramesPerSecond);
    const int last = static_cast<int>(scene.to * kFramesPerSecond);
    for (int frame = 0; ok && frame < last && GameState::CurrentScreenId == SCREEN_MISSION &&
                        GameState::NextScreenId == SCREEN_MISSION;
         ++frame)
    {
        if (frame == first && scene.anisotropy > 1)
            ok = UseAnisotropy(scene.anisotropy);
        if (!scene.demo)
            SteerAtNearestJyin(input);
        const double presentBefore = d3d8::testing::PresentSeconds();
        const double cpuBefore = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double processBefore = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        ok = GameLogic() == S_OK;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        if (frame >= first)
        {
            const double cpu = ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
            frames.push_back({wall.count(), d3d8::testing::PresentSeconds() - presentBefore, cpu,
                              ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore - cpu});
        }
    }
    if (!ok || GameState::ErrorText[0] != '\0')
        std::fprintf(stderr, "%s: the game failed: %s\n", scene.name.c_str(), GameState::ErrorText);
    else
        Report(scene, backend == d3d8::testing::Backend::OpenGL ? "opengl" : "recording", frames);
    GameShutdown();
    d3d8::testing::ResetControls();
    dshow::testing::UseRealGraph();
    mixer::testing::UseDeviceOutput();
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<Scene> scenes = {{"demo", true, 20, 45}, {"battle", false, 5, 60}};
    std::vector<d3d8::testing::Backend> backends = {d3d8::testing::Backend::OpenGL,
                                                    d3d8::testing::Backend::Recording};
    double from = -1;
    double to = -1;
    DWORD anisotropy = 0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--scene")
            std::erase_if(scenes, [&](const Scene& s) { return s.name != value; });
        else if (option == "--backend" && (value == "opengl" || value == "recording"))
            backends = {value == "opengl" ? d3d8::testing::Backend::OpenGL
                                          : d3d8::testing::Backend::Recording};
        else if (option == "--from")
            from = std::atof(value.c_str());
        else if (option == "--to")
            to = std::atof(value.c_str());
        else if (option == "--anisotropy")
            anisotropy = static_cast<DWORD>(std::atoi(value.c_str()));
        else
        {
            std::fprintf(stderr, "unknown option %s %s\n", option.c_str(), value.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0 || scenes.empty())
    {
        std::fprintf(stderr,
                     "usage: %s [--scene demo|battle] [--backend opengl|recording] [--from S] [--to S] "
                     "[--anisotropy N]\n",
                     argv[0]);
        return 2;
    }
    bool ok = true;
    for (Scene& scene : scenes)
    {
        if (from >= 0)
            scene.from = from;
        if (to >= 0)
            scene.to = to;
        scene.anisotropy = anisotropy;
        for (d3d8::testing::Backend backend : backends)
            ok = Run(scene, backend) && ok;
    }
    return ok ? 0 : 1;
}
