// The four music tracks: short arrangements of pads, arpeggios, bass, drums and a seeded melody
// over a repeating chord progression, rendered at 44.1 kHz stereo and encoded as constant-bit-rate
// MP3. Each track is a whole number of bars; sounds that ring past the end are wrapped onto the
// start, and the last tenth of a second fades out, so the player's restart just before the end
// joins the music without a jolt.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/content/Audio.h"
#include "tools/content/Content.h"
#include "tools/content/Synth.h"

namespace content
{
namespace
{

constexpr int kRate = kMusicRate;

struct Chord
{
    int root;                 // MIDI note
    std::vector<int> offsets; // semitones above the root
};

struct Song
{
    double bpm;
    int bars;
    std::vector<Chord> progression; // one chord a bar, repeated
    std::vector<int> scale;         // melody notes, semitones above the key
    int key;                        // MIDI note
    std::uint64_t seed;
    // Bars (inclusive start, exclusive end) where each part plays.
    int arpFrom, bassFrom, drumsFrom, leadFrom, leadTo;
    double padLevel, arpLevel, bassLevel, drumLevel, leadLevel;
    bool fourOnTheFloor;
    bool bell; // melody as bells instead of a square lead
    // Bars at the end without drums and bass, easing back into a quiet opening when it loops.
    int outro;
};

class CMix
{
public:
    explicit CMix(std::size_t frames) : m_left(frames), m_right(frames) {}
    // Adds one sample at frame i (wrapping around the loop) with a pan from -1 (left) to 1 (right).
    void Add(std::size_t i, double v, double pan)
    {
        i %= m_left.size();
        m_left[i] += static_cast<float>(v * (1.0 - pan) * 0.5);
        m_right[i] += static_cast<float>(v * (1.0 + pan) * 0.5);
    }
    std::size_t Frames() const { return m_left.size(); }
    std::vector<float>& Left() { return m_left; }
    std::vector<float>& Right() { return m_right; }

private:
    std::vector<float> m_left, m_right;
};

// Renders one note of `voice` (time in the note, note frequency) into the mix.
template <typename Voice> void Note(CMix& mix, double start, double seconds, double pan, Voice voice)
{
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t count = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < count; ++i)
        mix.Add(first + i, voice(static_cast<double>(i) / kRate), pan);
}

void Pad(CMix& mix, double start, double length, double freq, double level, double pan)
{
    const double release = 0.6;
    Note(mix, start, length + release, pan,
         [=](double t)
         {
             const double env = Gate(t, length, 0.4, release);
             const double detune = 1.004;
             return level * env *
                    (SawPartials(kTwoPi * freq * t, 5) + SawPartials(kTwoPi * freq * detune * t + 1.3, 5)) *
                    0.5;
         });
}

void PluckNote(CMix& mix, double start, double freq, double level, double pan, double decay)
{
    Note(mix, start, decay * 5, pan,
         [=](double t) { return level * Pluck(t, 0.003, decay) * SquarePartials(kTwoPi * freq * t, 3); });
}

void Bell(CMix& mix, double start, double freq, double level, double pan)
{
    Note(mix, start, 2.0, pan,
         [=](double t)
         {
             return level * Pluck(t, 0.004, 0.5) *
                    (std::sin(kTwoPi * freq * t) +
                     0.4 * std::sin(kTwoPi * 2.76 * freq * t) * std::exp(-t * 4));
         });
}

void Bass(CMix& mix, double start, double length, double freq, double level)
{
    Note(mix, start, length + 0.05, 0.0,
         [=](double t)
         {
             const double env = Gate(t, length, 0.005, 0.05) * (0.6 + 0.4 * std::exp(-t * 8));
             return level * env *
                    (std::sin(kTwoPi * freq * t) + 0.35 * std::sin(2 * kTwoPi * freq * t) +
                     0.15 * std::sin(3 * kTwoPi * freq * t));
         });
}

void Kick(CMix& mix, double start, double level)
{
    Note(mix, start, 0.35, 0.0,
         [=](double t)
         {
             const double phase = kTwoPi * (45.0 * t + 90.0 * (1.0 - std::exp(-t * 30.0)) / 30.0);
             return level * Pluck(t, 0.001, 0.12) * std::sin(phase);
         });
}

void Snare(CMix& mix, double start, double level, std::uint64_t seed)
{
    CNoise noise(seed);
    CLowPass filter;
    Note(mix, start, 0.25, 0.1,
         [&](double t)
         {
             const double n = noise.Next();
             return level * (Pluck(t, 0.001, 0.05) * (n - 0.5 * filter.Process(n, 1500.0, kRate)) +
                             0.4 * Pluck(t, 0.001, 0.04) * std::sin(kTwoPi * 185.0 * t));
         });
}

void Hat(CMix& mix, double start, double level, std::uint64_t seed)
{
    CNoise noise(seed);
    CLowPass filter;
    Note(mix, start, 0.08, -0.3,
         [&](double t)
         {
             const double n = noise.Next();
             return level * Pluck(t, 0.0005, 0.015) * (n - filter.Process(n, 6000.0, kRate));
         });
}

// A feedback echo around the loop: gives the parts a sense of space.
void Echo(CMix& mix, double delaySeconds, double feedback)
{
    const std::size_t delay = static_cast<std::size_t>(delaySeconds * kRate);
    const std::size_t n = mix.Frames();
    std::vector<float> l = mix.Left(), r = mix.Right();
    std::vector<float> el(n, 0.0f), er(n, 0.0f);
    for (int round = 0; round < 2; ++round) // twice, so the echo of the end reaches the start
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::size_t j = (i + n - delay) % n;
            el[i] = static_cast<float>(r[j] * 0.5 + er[j] * feedback); // ping-pong between the sides
            er[i] = static_cast<float>(l[j] * 0.5 + el[j] * feedback);
        }
    for (std::size_t i = 0; i < n; ++i)
    {
        mix.Left()[i] += el[i] * 0.35f;
        mix.Right()[i] += er[i] * 0.35f;
    }
}

std::vector<std::uint8_t> RenderSong(const Song& song, double seconds)
{
    const double beat = 60.0 / song.bpm;
    const double bar = 4 * beat;
    const std::size_t frames = static_cast<std::size_t>(std::lround(seconds * kRate));
    CMix mix(frames);
    CRandom random(song.seed);
    const int bars = std::max(1, static_cast<int>(seconds / bar + 0.5));
    int melodyIndex = 2;
    for (int b = 0; b < bars; ++b)
    {
        const Chord& chord = song.progression[static_cast<std::size_t>(b) % song.progression.size()];
        const double t0 = b * bar;
        for (std::size_t k = 0; k < chord.offsets.size(); ++k)
        {
            Pad(mix, t0, bar - 0.1, MidiToHz(chord.root + chord.offsets[k]), song.padLevel,
                k % 2 ? 0.4 : -0.4);
        }
        if (b >= song.arpFrom)
        {
            for (int s = 0; s < 8; ++s)
            {
                const int note = chord.root + 12 +
                                 chord.offsets[static_cast<std::size_t>(s) % chord.offsets.size()] +
                                 (s >= 4 ? 12 : 0);
                PluckNote(mix, t0 + s * beat / 2, MidiToHz(note), song.arpLevel, s % 2 ? 0.5 : -0.5, 0.12);
            }
        }
        const bool beforeOutro = b < bars - song.outro;
        if (b >= song.bassFrom && beforeOutro)
        {
            for (int s = 0; s < 8; ++s)
            {
                const int note = chord.root - 12 + (s == 3 || s == 7 ? 7 : 0);
                Bass(mix, t0 + s * beat / 2, beat / 2 - 0.03, MidiToHz(note), song.bassLevel);
            }
        }
        if (b >= song.drumsFrom && beforeOutro)
        {
            for (int s = 0; s < 4; ++s)
            {
                if (song.fourOnTheFloor || s % 2 == 0)
                    Kick(mix, t0 + s * beat, song.drumLevel);
                if (s % 2 == 1)
                    Snare(mix, t0 + s * beat, song.drumLevel * 0.6, random.Next());
                Hat(mix, t0 + s * beat + beat / 2, song.drumLevel * 0.4, random.Next());
            }
        }
        if (b >= song.leadFrom && b < song.leadTo)
        {
            // A seeded walk over the scale, two or four notes a bar.
            const int notes = random.Int(0, 1) ? 4 : 2;
            for (int s = 0; s < notes; ++s)
            {
                melodyIndex =
                    std::clamp(melodyIndex + random.Int(-2, 2), 0, static_cast<int>(song.scale.size()) - 1);
                const double freq =
                    MidiToHz(song.key + 12 + song.scale[static_cast<std::size_t>(melodyIndex)]);
                const double start = t0 + s * bar / notes;
                if (song.bell)
                {
                    Bell(mix, start, freq, song.leadLevel, 0.2);
                }
                else
                {
                    PluckNote(mix, start, freq, song.leadLevel, 0.2, bar / notes * 0.5);
                }
            }
        }
    }
    Echo(mix, beat * 0.75, 0.35);
    // Normalise, and fade the last tenth of a second where the player restarts the track.
    float peak = 1e-6f;
    for (std::size_t i = 0; i < frames; ++i)
        peak = std::max({peak, std::fabs(mix.Left()[i]), std::fabs(mix.Right()[i])});
    const float gain = 0.85f / peak;
    const std::size_t fadeOut = std::min<std::size_t>(frames / 4, kRate / 10), fadeIn = kRate / 200;
    for (std::size_t i = 0; i < frames; ++i)
    {
        float g = gain;
        if (i + fadeOut > frames)
            g *= static_cast<float>(frames - i) / fadeOut;
        if (i < fadeIn)
            g *= static_cast<float>(i) / fadeIn;
        mix.Left()[i] *= g;
        mix.Right()[i] *= g;
    }
    return EncodeMp3(mix.Left(), mix.Right(), kRate, kMusicBitRate);
}

const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10, 12, 14, 15};
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16};

} // namespace

// Track lengths (full set): title 48 s, configuration 38.4 s, mission 64 s, credits 72 s.
std::vector<Job> MusicJobs(EProfile profile)
{
    const bool tiny = profile == EProfile::Tiny;
    auto job = [tiny](const char* name, Song song)
    {
        const double seconds = tiny ? 1.0 : song.bars * 4 * 60.0 / song.bpm;
        return Job{name, [song, seconds] { return RenderSong(song, seconds); }};
    };
    // Title: a slow, wide A-minor theme that builds from pads to a light beat.
    Song title{
        100,    20,    {{57, {0, 3, 7, 12}}, {53, {0, 4, 7, 12}}, {48, {0, 4, 7, 12}}, {55, {0, 4, 7, 12}}},
        kMinor, 57,    400,
        4,      8,     12,
        8,      20,    0.10,
        0.10,   0.30,  0.45,
        0.14,   false, true,
        2};
    // Configuration: a steady D-minor groove.
    Song config{125,    20,    {{50, {0, 3, 7}}, {46, {0, 4, 7}}, {48, {0, 4, 7}}, {45, {0, 3, 7}}},
                kMinor, 50,    401,
                0,      2,     4,
                8,      16,    0.07,
                0.10,   0.35,  0.50,
                0.10,   false, false,
                0};
    // Mission: a driving E-minor track with a four-on-the-floor beat.
    Song mission{120,    32,   {{52, {0, 3, 7}}, {48, {0, 4, 7}}, {50, {0, 4, 7}}, {47, {0, 3, 7}}},
                 kMinor, 52,   402,
                 2,      0,    4,
                 8,      28,   0.06,
                 0.12,   0.40, 0.60,
                 0.12,   true, false,
                 0};
    // Credits: a calm F-major progression with bells.
    Song credits{
        80,     24,    {{53, {0, 4, 7, 11}}, {52, {0, 3, 7, 10}}, {50, {0, 3, 7, 10}}, {48, {0, 4, 7, 11}}},
        kMajor, 53,    403,
        8,      4,     16,
        4,      24,    0.12,
        0.07,   0.25,  0.30,
        0.16,   false, true,
        2};
    return {job("TRACK07.mp3", title), job("TRACK10.mp3", config), job("TRACK11.mp3", mission),
            job("vortane.mp3", credits)};
}

} // namespace content
