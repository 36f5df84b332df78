// Every sound effect is 16-bit mono PCM WAV, the drones loop without a click, and every music
// track is constant-bit-rate MP3 that decodes to its intended length.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <cstring>

#include "tests/content/ContentFiles.h"

namespace
{

// Checks the packed sound effects and music tracks from their raw bytes. For an effect, ParseWav
// uses the little-endian readers to turn one archive entry into a Wav, which the first test
// measures for format, length, loudness, loop seam and difference from the other effects. For
// music, ScanFrames walks the MP3 frame headers while DecodedFrames runs the same bytes through
// mpg123, and the second test requires the two counts to agree. Both tests repeat for each content
// folder and expect shorter sounds from the tiny profile.
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // There is no bounds check, so the caller must know that at + 1 is inside the buffer. The low
    // byte comes first: 0x22, 0x56 reads as 0x5622, which is 22050.
    return b[at] | b[at + 1] << 8;
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

struct Wav
{
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<short> samples;
};

// Walks the RIFF chunks; fails the test on a malformed file.
Wav ParseWav(const std::vector<std::uint8_t>& b)
{
    Wav w;
    // The size test comes first so that both comparisons stay inside the buffer; a failed file
    // yields a Wav with zero fields and no samples.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
    {
        ADD_FAILURE() << "not RIFF/WAVE";
        return w;
    }
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    // The first chunk follows the 12-byte RIFF header. The condition guarantees that a chunk's
    // 8-byte id and size can be read; fewer than 8 leftover bytes end the walk.
    for (std::size_t at = 12; at + 8 <= b.size();)
    {
        const std::uint32_t size = U32(b, at + 4);
        if (at + 8 + size > b.size())
        {
            ADD_FAILURE() << "chunk runs past the end";
            return w;
        }
        if (!std::memcmp(b.data() + at, "fmt ", 4))
        {
            w.format = static_cast<int>(U16(b, at + 8));
            w.channels = static_cast<int>(U16(b, at + 10));
            w.rate = static_cast<int>(U32(b, at + 12));
            w.bits = static_cast<int>(U16(b, at + 22));
            // The stored byte rate must follow from the other fields: 22050 Hz, one channel and 16
            // bits give 44100.
            EXPECT_EQ(U32(b, at + 16), static_cast<std::uint32_t>(w.rate * w.channels * w.bits / 8));
        }
        else if (!std::memcmp(b.data() + at, "data", 4))
        {
            // Samples are two bytes each; testing i + 1 leaves out a lone last byte when the size
            // is odd.
            for (std::size_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<short>(U16(b, at + 8 + i)));
        }
        // RIFF pads odd-sized chunks to an even length without counting the pad byte in the size,
        // so a chunk of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return w;
}

struct Effect
{
    const char* name;
    double fullSeconds; // the tiny set cuts everything to at most 0.1 s
    bool loops;
};

const Effect kEffects[] = {
    {"engines.wav", 1.6, true},
    {"lowhealth.wav", 1.0, true},
    {"HLWTargetLock_22khz16bMonoTrimmed.wav", 0.14, false},
    {"homingfire_22khz16bMono.wav", 0.7, false},
    {"beamfire.wav", 0.25, false},
    {"alien beam3_22khz16bMonoPitUVolU45Trimmed.wav", 0.5, false},
    {"jyinfire.wav", 0.25, false},
    {"explosion3.wav", 1.2, false},
    {"collision.wav", 0.25, false},
    {"collisionTerran.wav", 0.25, false},
    {"10-AudioTrack 10-3_22khz16bMonoTrimmed.wav", 1.6, false},
    {"error_22khz16bMono.wav", 0.3, false},
    {"valuechange_22khz16bMonoVolU.wav", 0.08, false},
    {"stagewin_22khz16bMono.wav", 2.5, false},
};

TEST(Sounds, EffectsAreMonoPcmOfTheirLengthAndTheDronesLoopSmoothly)
{
    for (const ContentFolder& folder : ContentFolders())
    {
        const bool tiny = std::string(folder.profile) == "tiny";
        const ArchiveFiles effects = UnpackByName(folder.path, archive::kEffectArchive);
        std::vector<std::vector<short>> all;
        for (const Effect& e : kEffects)
        {
            SCOPED_TRACE(std::string(folder.profile) + " " + e.name);
            const Wav w = ParseWav(Stored(effects, e.name));
            EXPECT_EQ(w.format, 1);
            EXPECT_EQ(w.channels, 1);
            EXPECT_EQ(w.bits, 16);
            EXPECT_EQ(w.rate, 22050);
            // The tiny profile caps long effects and leaves short ones alone: 1.6 s becomes 0.1 s
            // (2205 samples), while 0.08 s stays 0.08 s.
            const double seconds = tiny ? std::min(e.fullSeconds, 0.1) : e.fullSeconds;
            EXPECT_NEAR(static_cast<double>(w.samples.size()), seconds * 22050, 1.0);
            // The largest step between neighbouring samples serves as the sound's own measure of
            // smoothness, so the loop check below needs no fixed threshold.
            int peak = 0, largestStep = 0;
            for (std::size_t i = 0; i < w.samples.size(); ++i)
            {
                peak = std::max(peak, std::abs(static_cast<int>(w.samples[i])));
                if (i)
                    largestStep = std::max(largestStep, std::abs(w.samples[i] - w.samples[i - 1]));
            }
            EXPECT_GT(peak, 3000) << "audible";
            if (e.loops && !w.samples.empty())
            {
                // The jump from the last sample back to the first is no larger than the sound's own steps.
                EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), largestStep);
            }
            all.push_back(w.samples);
        }
        // Each pair is compared once, so two names cannot share the same audio. The entries of all
        // are in the order of kEffects, which lets one index serve both.
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j)
                EXPECT_NE(all[i], all[j]) << kEffects[i].name << " " << kEffects[j].name;
    }
}

// MPEG-1 Layer III frame headers from the first sync on: every frame has the same bit rate.
struct FrameScan
{
    int frames = 0;
    bool constantBitRate = true;
    bool clean = true; // frames follow each other with nothing in between
};

FrameScan ScanFrames(const std::vector<std::uint8_t>& b)
{
    // Indexed by the top four bits of the header's third byte. A zero here or in kRates marks a
    // value the scan refuses, because no frame length follows from it.
    static const int kBitRates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    FrameScan scan;
    int firstRateIndex = -1;
    for (std::size_t at = 0; at + 4 <= b.size();)
    {
        // The mask drops the lowest bit of the second byte, which only tells whether a checksum
        // follows, so both 0xFA and 0xFB pass. The scan starts at byte 0, so a tag ahead of the
        // first frame also clears the clean flag.
        if (b[at] != 0xFF || (b[at + 1] & 0xFE) != 0xFA)
        { // MPEG-1, Layer III
            scan.clean = false;
            break;
        }
        const int rateIndex = b[at + 2] >> 4, sampleIndex = (b[at + 2] >> 2) & 3,
                  padding = (b[at + 2] >> 1) & 1;
        if (!kBitRates[rateIndex] || !kRates[sampleIndex])
        {
            scan.clean = false;
            break;
        }
        if (firstRateIndex < 0)
            firstRateIndex = rateIndex;
        if (rateIndex != firstRateIndex)
            scan.constantBitRate = false;
        // The length is rounded down before the padding byte is added: at 128 kbit/s and 44100 Hz,
        // 18432000 / 44100 gives 417, or 418 with padding. An error here would make the next
        // header check miss its sync.
        at += static_cast<std::size_t>(144000 * kBitRates[rateIndex] / kRates[sampleIndex] + padding);
        ++scan.frames;
    }
    return scan;
}

// Decodes the whole track; returns the number of sample frames (per channel).
long DecodedFrames(const std::vector<std::uint8_t>& bytes, long* rate, int* channels)
{
    // The caller must set *channels to 0 beforehand: it is written only when mpg123 reports a
    // format, and the return statement uses it to tell whether that happened.
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h)
        return -1;
    mpg123_open_feed(h);
    // The whole track is handed over at once, so the loop below never has to supply more data.
    mpg123_feed(h, bytes.data(), bytes.size());
    std::vector<unsigned char> out(1 << 16);
    long total = 0;
    int encoding = 0;
    for (;;)
    {
        size_t done = 0;
        const int result = mpg123_read(h, out.data(), out.size(), &done);
        total += static_cast<long>(done);
        // mpg123 announces the format through this result before it delivers samples, so it must
        // not end the loop.
        if (result == MPG123_NEW_FORMAT)
        {
            mpg123_getformat(h, rate, channels, &encoding);
            continue;
        }
        // Running out of fed data ends the loop here, and so does a decoding error; an error shows
        // up as too few frames.
        if (result != MPG123_OK)
            break;
    }
    mpg123_delete(h);
    // The total is in bytes and each 16-bit sample takes two: 4608 stereo bytes are 1152 sample
    // frames.
    return *channels ? total / (2 * *channels) : -1;
}

TEST(Sounds, MusicIsConstantBitRateMp3DecodingToItsLength)
{
    struct Track
    {
        const char* name;
        double fullSeconds;
    };
    const Track tracks[] = {
        {"TRACK07.mp3", 48.0}, {"TRACK10.mp3", 38.4}, {"TRACK11.mp3", 64.0}, {"vortane.mp3", 72.0}};
    for (const ContentFolder& folder : ContentFolders())
    {
        const ArchiveFiles music = UnpackByName(folder.path, archive::kMusicArchive);
        for (const Track& t : tracks)
        {
            SCOPED_TRACE(std::string(folder.profile) + " " + t.name);
            const std::vector<std::uint8_t>& bytes = Stored(music, t.name);
            const double seconds = std::string(folder.profile) == "tiny" ? 1.0 : t.fullSeconds;
            const FrameScan scan = ScanFrames(bytes);
            EXPECT_TRUE(scan.clean);
            EXPECT_TRUE(scan.constantBitRate);
            long rate = 0;
            int channels = 0;
            const long frames = DecodedFrames(bytes, &rate, &channels);
            EXPECT_EQ(rate, 44100);
            EXPECT_EQ(channels, 2);
            // An MPEG-1 Layer III frame holds 1152 samples per channel, so the decoder must have
            // produced output for every header the scan counted.
            EXPECT_EQ(frames, scan.frames * 1152L);
            // The encoder adds up to about two frames of lead-in and padding.
            EXPECT_GE(frames, static_cast<long>(seconds * 44100));
            // For a one-second track the allowed range is 44100 to 47556 sample frames, which
            // admits 39 to 41 MP3 frames.
            EXPECT_LE(frames, static_cast<long>(seconds * 44100) + 3 * 1152);
        }
    }
}

} // namespace
