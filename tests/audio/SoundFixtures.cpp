/*
 * Makes the sounds the audio tests play and measures what comes out. MakeWav lays out a header and
 * samples through the little-endian Put helpers; MakeMp3 encodes a tone from Sine with LAME, and
 * FirstAudioFrame cuts a single frame out of such a stream. Rms and DecibelsBetween turn a
 * rendered mix into levels a test can compare.
 */
#include "tests/audio/SoundFixtures.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace sound_fixtures
{
namespace
{
// Low byte first, as RIFF requires, whatever the byte order of the host: 44100 becomes 44 AC 00
// 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Samples pass through here as unsigned values, which keeps their two's complement bits: -2 is
// stored as FE FF.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes exactly four characters without a terminator, so a shorter name needs its padding, as in
// "fmt ".
void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}
} // namespace

std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& samples, int rate, int channels)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and size field: 44 - 8 = 36.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, static_cast<std::uint16_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second; 44100 Hz stereo gives 176400.
    PutU32(out, static_cast<std::uint32_t>(rate * channels * 2));
    PutU16(out, static_cast<std::uint16_t>(channels * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (const std::int16_t sample : samples)
        PutU16(out, static_cast<std::uint16_t>(sample));
    return out;
}

// The peak has to stay within 32767 to fit a sample. At 441 Hz and a rate of 22050 one period
// takes 50 frames.
std::vector<std::int16_t> Sine(double frequency, int rate, std::size_t frames, double peak)
{
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(
            std::lrint(peak * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate)));
    return samples;
}

double Rms(const std::vector<std::int16_t>& mix, int channel, std::size_t first, std::size_t count)
{
    double sum = 0.0;
    // Stops at the end of the mix, while the divisor below stays count, so missing frames weigh as
    // silence: 50 frames of 1000 in a range of 100 give 707.
    for (std::size_t i = first; i < first + count && 2 * i + 1 < mix.size(); ++i)
    {
        const double value = mix[2 * i + static_cast<std::size_t>(channel)];
        sum += value * value;
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

double DecibelsBetween(double a, double b)
{
    // Tested first, so two silent levels give -200 and not 0.
    if (a <= 0.0)
        return -200.0;
    if (b <= 0.0)
        return 200.0;
    return 20.0 * std::log10(a / b);
}

std::vector<std::uint8_t> MakeMp3(double seconds, int rate, int channels, double frequency)
{
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    lame_set_VBR(lame, vbr_off);
    lame_set_quality(lame, 7);
    lame_init_params(lame);

    // Samples per channel; a fraction of a sample is dropped.
    const auto frames = static_cast<std::size_t>(seconds * rate);
    const std::vector<std::int16_t> tone = Sine(frequency, rate, frames);
    std::vector<std::int16_t> interleaved;
    for (const std::int16_t sample : tone)
        for (int c = 0; c < channels; ++c)
            interleaved.push_back(sample);

    // 1.25 bytes per sample plus 7200 is LAME's worst case for one call; the rest leaves room for
    // the flush. One second at 44.1 kHz gets 78709 bytes.
    std::vector<std::uint8_t> out(frames * 5 / 4 + 7200 + 16384);
    int written = channels == 1
                      ? lame_encode_buffer(lame, tone.data(), nullptr, static_cast<int>(frames), out.data(),
                                           static_cast<int>(out.size()))
                      : lame_encode_buffer_interleaved(lame, interleaved.data(), static_cast<int>(frames),
                                                       out.data(), static_cast<int>(out.size()));
    // The encoder holds back samples until a frame is full; flushing appends these last frames
    // behind what is already written.
    written += lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
    // The stream opens with a frame reserved for the encoder's tag; filling it in tells a decoder the
    // exact length (the encoder's delay and padding are then left out).
    std::uint8_t tag[2880];
    // Has to follow the flush, when the totals are known, and precede lame_close, which frees the
    // encoder.
    const std::size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagBytes > 0 && tagBytes <= static_cast<std::size_t>(written))
        std::copy(tag, tag + tagBytes, out.begin());
    lame_close(lame);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// Returns an empty vector when either of the first two frames has no valid header or the second is
// cut short.
std::vector<std::uint8_t> FirstAudioFrame(const std::vector<std::uint8_t>& mp3)
{
    // Frame bytes of MPEG-1 layer III: 144 * bit rate / sample rate, plus the padding byte.
    auto frameBytes = [&](std::size_t at) -> std::size_t
    {
        static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
        static const int kRates[4] = {44100, 48000, 32000, 0};
        // The mask ignores the lowest bit, which tells whether a checksum follows, so both FA and
        // FB pass as MPEG-1 layer III.
        if (at + 4 > mp3.size() || mp3[at] != 0xFF || (mp3[at + 1] & 0xFE) != 0xFA)
            return 0;
        const int kbps = kKbps[mp3[at + 2] >> 4], rate = kRates[(mp3[at + 2] >> 2) & 3];
        // At 128 kbit/s and 44100 Hz this is 417 bytes, or 418 with padding. The zeros in the
        // tables mark unusable indexes and give 0.
        return kbps && rate ? std::size_t(144 * kbps * 1000 / rate + ((mp3[at + 2] >> 1) & 1)) : 0;
    };
    // The tag frame's size is also the offset of the first audio frame.
    const std::size_t tag = frameBytes(0);
    const std::size_t frame = tag ? frameBytes(tag) : 0;
    if (frame == 0 || tag + frame > mp3.size())
        return {};
    return std::vector<std::uint8_t>(mp3.begin() + tag, mp3.begin() + tag + frame);
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // If opening fails, the stream is already in a failed state, the write does nothing and the
    // result is false.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace sound_fixtures
