// Small synthesis helpers shared by the sound effects and the music: oscillators, envelopes, a
// one-pole filter and deterministic noise.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tools/content/Random.h"

namespace content
{

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Attack-decay envelope: rises linearly over `attack` seconds, then falls exponentially with time
// constant `decay`.
inline double Pluck(double t, double attack, double decay)
{
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Attack-sustain-release over a note of `length` seconds.
inline double Gate(double t, double length, double attack, double release)
{
    if (t < 0 || t > length + release)
        return 0;
    double a = t < attack ? t / attack : 1.0;
    if (t > length)
        a *= 1.0 - (t - length) / release;
    return a;
}

inline double MidiToHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Band-limited-ish waveforms by a few partials (no aliasing at the rates used).
inline double SawPartials(double phase, int partials)
{
    double v = 0;
    for (int k = 1; k <= partials; ++k)
        v += std::sin(phase * k) / k;
    return v * 0.6;
}
inline double SquarePartials(double phase, int partials)
{
    double v = 0;
    for (int k = 1; k <= partials * 2; k += 2)
        v += std::sin(phase * k) / k;
    return v * 0.9;
}

// One-pole low-pass filter; cutoff in Hz.
class CLowPass
{
public:
    double Process(double x, double cutoff, int rate)
    {
        const double a = 1.0 - std::exp(-kTwoPi * cutoff / rate);
        m_state += a * (x - m_state);
        return m_state;
    }

private:
    double m_state = 0;
};

// White noise in [-1, 1] from a seeded generator.
class CNoise
{
public:
    explicit CNoise(std::uint64_t seed) : m_random(seed) {}
    double Next() { return m_random.Range(-1.0, 1.0); }

private:
    CRandom m_random;
};

} // namespace content
