// The fourteen sound effects, synthesised at 22 kHz mono. The two drones are exact loops: every
// tone in them completes a whole number of cycles over the loop and their noise is filtered around
// the loop, so the end runs into the start without a click.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "tools/content/Audio.h"
#include "tools/content/Content.h"
#include "tools/content/Synth.h"

namespace content
{
namespace
{

constexpr int kRate = kEffectRate;

using Voice = std::function<double(double t, double duration)>;

std::vector<float> Render(double seconds, const Voice& voice, double gain = 0.8)
{
    const int n = static_cast<int>(std::lround(seconds * kRate));
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(gain * voice(static_cast<double>(i) / kRate, seconds));
    // A few milliseconds of fade at both ends, so no one-shot starts or stops with a click.
    const int fade = std::min(n / 4, kRate / 400);
    for (int i = 0; i < fade; ++i)
    {
        out[i] *= static_cast<float>(i) / fade;
        out[n - 1 - i] *= static_cast<float>(i) / fade;
    }
    return out;
}

// Noise shaped by a low-pass filter run twice around the loop, so that it joins seamlessly.
std::vector<double> LoopedNoise(int n, double cutoff, std::uint64_t seed)
{
    CNoise noise(seed);
    std::vector<double> raw(static_cast<std::size_t>(n));
    for (double& v : raw)
        v = noise.Next();
    std::vector<double> out(raw.size());
    CLowPass filter;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i)
            out[i] = filter.Process(raw[i], cutoff, kRate);
    return out;
}

// Engine hum: a low drone with a whine above it and a slow throb, 1.6 s around.
std::vector<float> Engines(double loop)
{
    const int n = static_cast<int>(std::lround(loop * kRate));
    const std::vector<double> rumble = LoopedNoise(n, 300.0, 11);
    const double base = std::round(55.0 * loop) / loop; // whole cycles per loop
    const double whine = std::round(440.0 * loop) / loop;
    const double throb = std::round(5.0 * loop) / loop;
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double am = 0.8 + 0.2 * std::sin(kTwoPi * throb * t);
        const double v =
            am * (0.45 * SawPartials(kTwoPi * base * t, 6) + 0.12 * std::sin(kTwoPi * whine * t)) +
            1.6 * rumble[i];
        out[i] = static_cast<float>(0.6 * v);
    }
    return out;
}

// Low-health alarm: a high-low pair of beeps, then silence up to the loop's end.
std::vector<float> LowHealth(double loop)
{
    const double scale = loop / 1.0;
    return Render(
        loop,
        [scale](double t, double)
        {
            const double beep = 0.2 * scale;
            double v = 0;
            if (t < beep)
                v = Gate(t, beep - 0.02, 0.005, 0.015) * SquarePartials(kTwoPi * 988.0 * t, 4);
            const double t2 = t - 0.25 * scale;
            if (t2 >= 0 && t2 < beep)
                v = Gate(t2, beep - 0.02, 0.005, 0.015) * SquarePartials(kTwoPi * 740.0 * t2, 4);
            return 0.7 * v;
        },
        0.8);
}

std::vector<float> Effect(int id, double length)
{
    switch (id)
    {
    case 2: // lock blip: two quick rising pips
        return Render(length,
                      [](double t, double d)
                      {
                          const double f = t < d / 2 ? 1760.0 : 2350.0;
                          return Pluck(std::fmod(t, d / 2), 0.002, d / 6) * std::sin(kTwoPi * f * t);
                      });
    case 3:
    { // homing volley: a rushing whoosh under a falling tone
        auto noise = std::make_shared<CNoise>(3);
        auto filter = std::make_shared<CLowPass>();
        return Render(length,
                      [noise, filter](double t, double d)
                      {
                          const double env = Pluck(t, 0.03, d / 3);
                          const double hiss = filter->Process(noise->Next(), 800.0 + 5000.0 * t / d, kRate);
                          const double f = 600.0 * std::exp(-t * 2.0);
                          return env * (1.4 * hiss + 0.35 * std::sin(kTwoPi * f * t * (1.0 - 0.5 * t)));
                      });
    }
    case 4: // beam volley: a bright falling zap
        return Render(length,
                      [](double t, double d)
                      {
                          // frequency falls from 2400 Hz as exp(-9 t); p is its running phase
                          const double p = kTwoPi * 2400.0 * (1.0 - std::exp(-9.0 * t)) / 9.0;
                          return Pluck(t, 0.002, d / 3) * SquarePartials(p, 3);
                      });
    case 5: // pod launch: a wobbling rising alien warble
        return Render(
            length,
            [](double t, double d)
            {
                // frequency rises from 200 to 900 Hz, with a 30 Hz vibrato
                const double p = kTwoPi * (200.0 * t + 350.0 * t * t / d) + 3.0 * std::sin(kTwoPi * 30.0 * t);
                return Gate(t, d * 0.7, 0.02, d * 0.3) * (0.7 * std::sin(p) + 0.3 * std::sin(2 * p));
            });
    case 6: // alien cannon: a low buzzing zap, ring modulated
        return Render(length,
                      [](double t, double d)
                      {
                          const double p = kTwoPi * 900.0 * (1.0 - std::exp(-6.0 * t)) / 6.0;
                          return Pluck(t, 0.003, d / 3) * SawPartials(p, 8) *
                                 std::sin(kTwoPi * 70.0 * t + 1.0);
                      });
    case 7:
    { // explosion: a falling boom under a roar of filtered noise
        auto noise = std::make_shared<CNoise>(7);
        auto filter = std::make_shared<CLowPass>();
        auto filter2 = std::make_shared<CLowPass>();
        return Render(length,
                      [noise, filter, filter2](double t, double d)
                      {
                          const double roar = filter2->Process(
                              filter->Process(noise->Next(), 1800.0 * std::exp(-t * 2.5) + 150.0, kRate),
                              2500.0, kRate);
                          const double boom = std::sin(kTwoPi * (60.0 * t - 12.0 * t * t));
                          return Pluck(t, 0.004, d / 4) * (2.5 * roar + 0.6 * boom * Pluck(t, 0.004, 0.25));
                      });
    }
    case 8:
    { // hull hit on an alien: a ringing metallic clank
        auto noise = std::make_shared<CNoise>(8);
        return Render(length,
                      [noise](double t, double)
                      {
                          const double ring = 0.5 * std::sin(kTwoPi * 350.0 * t) +
                                              0.35 * std::sin(kTwoPi * 871.0 * t) +
                                              0.25 * std::sin(kTwoPi * 1433.0 * t);
                          return Pluck(t, 0.001, 0.06) * ring + Pluck(t, 0.0005, 0.008) * noise->Next();
                      });
    }
    case 9:
    { // hull hit on an ally: a duller, heavier thud
        auto noise = std::make_shared<CNoise>(9);
        auto filter = std::make_shared<CLowPass>();
        return Render(length,
                      [noise, filter](double t, double)
                      {
                          const double body = 0.6 * std::sin(kTwoPi * (180.0 * t - 100.0 * t * t)) +
                                              0.3 * std::sin(kTwoPi * 410.0 * t);
                          return Pluck(t, 0.001, 0.07) * body +
                                 1.5 * Pluck(t, 0.001, 0.03) * filter->Process(noise->Next(), 900.0, kRate);
                      });
    }
    case 10: // a new alien wave: an ominous swelling minor chord with a rising sweep
        return Render(length,
                      [](double t, double d)
                      {
                          const double env = Gate(t, d * 0.6, d * 0.4, d * 0.4);
                          double v = 0;
                          for (double f : {110.0, 130.8, 164.8, 220.7})
                              v += SawPartials(kTwoPi * f * t, 5);
                          const double sweep = std::sin(kTwoPi * (300.0 * t + 300.0 * t * t / d));
                          return env * (0.25 * v + 0.2 * sweep * (t / d));
                      });
    case 11: // refused: two low buzzes
        return Render(length,
                      [](double t, double d)
                      {
                          const double half = d / 2;
                          const double local = std::fmod(t, half);
                          return Gate(local, half * 0.7, 0.005, 0.02) * SquarePartials(kTwoPi * 196.0 * t, 6);
                      });
    case 12: // menu click: a short bright tick
        return Render(length,
                      [](double t, double) {
                          return Pluck(t, 0.001, 0.015) *
                                 (std::sin(kTwoPi * 1200.0 * t) + 0.5 * std::sin(kTwoPi * 2400.0 * t));
                      });
    case 13: // stage won: a rising bell arpeggio resolving into a chord
        return Render(length,
                      [](double t, double d)
                      {
                          const double notes[] = {72, 76, 79, 84};
                          double v = 0;
                          const double step = d * 0.12;
                          for (int k = 0; k < 4; ++k)
                          {
                              const double start = k * step;
                              const double f = MidiToHz(notes[k]);
                              const double local = t - start;
                              v += Pluck(local, 0.005, d * 0.35) *
                                   (std::sin(kTwoPi * f * local) + 0.3 * std::sin(kTwoPi * 2.01 * f * local));
                          }
                          return 0.3 * v;
                      });
    default:
        return {};
    }
}

} // namespace

std::vector<Job> SoundJobs(EProfile profile)
{
    struct Recipe
    {
        const char* name;
        int id;
        double seconds;
    };
    static const Recipe recipes[] = {
        {"engines.wav", 0, 1.6},
        {"lowhealth.wav", 1, 1.0},
        {"HLWTargetLock_22khz16bMonoTrimmed.wav", 2, 0.14},
        {"homingfire_22khz16bMono.wav", 3, 0.7},
        {"beamfire.wav", 4, 0.25},
        {"alien beam3_22khz16bMonoPitUVolU45Trimmed.wav", 5, 0.5},
        {"jyinfire.wav", 6, 0.25},
        {"explosion3.wav", 7, 1.2},
        {"collision.wav", 8, 0.25},
        {"collisionTerran.wav", 9, 0.25},
        {"10-AudioTrack 10-3_22khz16bMonoTrimmed.wav", 10, 1.6},
        {"error_22khz16bMono.wav", 11, 0.3},
        {"valuechange_22khz16bMonoVolU.wav", 12, 0.08},
        {"stagewin_22khz16bMono.wav", 13, 2.5},
    };
    std::vector<Job> jobs;
    for (const Recipe& s : recipes)
    {
        // The tiny set keeps every sound but cuts it to at most a tenth of a second.
        const double seconds = profile == EProfile::Tiny ? std::min(s.seconds, 0.1) : s.seconds;
        const int id = s.id;
        jobs.push_back(Job{s.name, [id, seconds]
                           {
                               std::vector<float> samples = id == 0   ? Engines(seconds)
                                                            : id == 1 ? LowHealth(seconds)
                                                                      : Effect(id, seconds);
                               return EncodeWav(samples, kRate);
                           }});
    }
    return jobs;
}

} // namespace content
