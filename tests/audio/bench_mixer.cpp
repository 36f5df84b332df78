// Cost of mixing one second of output with many voices playing: 22 kHz mono effects spread over
// seven panned and attenuated paths, as the game's effects play, plus a 44.1 kHz stereo track.
#include "platform/dmusic/Mixer.h"
#include "tests/audio/SoundFixtures.h"

#include <benchmark/benchmark.h>

namespace
{
void MixOneSecond(benchmark::State& state)
{
    const auto voices = static_cast<int>(state.range(0));
    mixer::Mixer mix(44100);
    std::vector<mixer::BusId> buses;
    for (int i = 0; i < 7; ++i)
    {
        buses.push_back(mix.CreateBus());
        mix.SetBusGain(buses.back(), -300 * i);
        mix.SetBusPan(buses.back(), (i % 3 - 1) * 5000);
        mix.SetBusMono(buses.back(), true);
    }
    auto effect = std::make_shared<mixer::PcmSound>();
    effect->rate = 22050;
    effect->channels = 1;
    effect->samples = sound_fixtures::Sine(441.0, 22050, 22050, 4000.0);
    auto track = std::make_shared<mixer::PcmSound>();
    track->rate = 44100;
    track->channels = 2;
    for (const std::int16_t sample : sound_fixtures::Sine(220.0, 44100, 44100, 4000.0))
        track->samples.insert(track->samples.end(), {sample, sample});
    for (int i = 0; i < voices; ++i)
    {
        const bool music = i == 0;
        mix.Play({.sound = music ? track : effect,
                  .bus = music ? mix.CreateBus() : buses[static_cast<std::size_t>(i) % buses.size()],
                  .repeats = mixer::kRepeatForever});
    }
    std::vector<std::int16_t> out(2 * 44100);
    for (auto _ : state)
    {
        mix.Render(out.data(), 44100);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("per second of audio");
}
BENCHMARK(MixOneSecond)->Arg(1)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);
} // namespace
