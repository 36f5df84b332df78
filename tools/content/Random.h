// Deterministic random numbers and noise for the content generator. Everything is computed from
// explicit seeds with our own arithmetic, so the same seed gives the same bytes on every platform
// and with every standard library.
#pragma once

#include <cmath>
#include <cstdint>

namespace content
{

// A small, fast generator (SplitMix64). Every asset makes its own from a fixed seed.
class CRandom
{
public:
    explicit CRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double low, double high) { return low + (high - low) * Uniform(); }
    int Int(int low, int high)
    { // inclusive
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t m_state;
};

// A hash of integer lattice coordinates to [0, 1), the base of the value noise below.
inline double HashToUnit(int x, int y, int z, std::uint32_t seed)
{
    std::uint64_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343ull ^
                      static_cast<std::uint32_t>(y) * 0xD8163841ull ^
                      static_cast<std::uint32_t>(z) * 0xCB1AB31Full ^ seed * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<double>(h & 0xFFFFFFull) / 16777216.0;
}

inline double SmoothStep(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// Value noise in [0, 1) on a lattice that repeats every `period` cells (period 0: no repeat), so
// textures made from it tile.
inline double ValueNoise2(double x, double y, int period, std::uint32_t seed)
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = SmoothStep(x - x0);
    const double fy = SmoothStep(y - y0);
    auto wrap = [period](int v) { return period > 0 ? ((v % period) + period) % period : v; };
    const double a = HashToUnit(wrap(x0), wrap(y0), 0, seed);
    const double b = HashToUnit(wrap(x0 + 1), wrap(y0), 0, seed);
    const double c = HashToUnit(wrap(x0), wrap(y0 + 1), 0, seed);
    const double d = HashToUnit(wrap(x0 + 1), wrap(y0 + 1), 0, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal sum of octaves of ValueNoise2, in [0, 1). With a period the result tiles at x, y in
// [0, period) of the first octave.
inline double Fbm2(double x, double y, int octaves, int period, std::uint32_t seed)
{
    double sum = 0.0, amplitude = 0.5, total = 0.0;
    for (int i = 0; i < octaves; ++i)
    {
        sum += amplitude * ValueNoise2(x, y, period, seed + static_cast<std::uint32_t>(i) * 101u);
        total += amplitude;
        amplitude *= 0.5;
        x *= 2.0;
        y *= 2.0;
        period *= 2;
    }
    return sum / total;
}

// Value noise in 3D, for rock surfaces.
inline double ValueNoise3(double x, double y, double z, std::uint32_t seed)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y)),
              z0 = static_cast<int>(std::floor(z));
    const double fx = SmoothStep(x - x0), fy = SmoothStep(y - y0), fz = SmoothStep(z - z0);
    double c[2][2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                c[i][j][k] = HashToUnit(x0 + i, y0 + j, z0 + k, seed);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    const double x00 = lerp(c[0][0][0], c[1][0][0], fx), x10 = lerp(c[0][1][0], c[1][1][0], fx);
    const double x01 = lerp(c[0][0][1], c[1][0][1], fx), x11 = lerp(c[0][1][1], c[1][1][1], fx);
    return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}

} // namespace content
