/*
 * Turns float samples in [-1, 1] into complete audio files held in memory. Both encoders pass
 * every sample through the same 16-bit conversion. The WAV path then writes a fixed 44-byte header
 * followed by the samples, while the MP3 path feeds LAME in chunks and must flush it at the end,
 * because the encoder holds samples back between calls.
 */
#include "tools/content/Audio.h"
#include "tools/content/Bytes.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace content
{
namespace
{

short ToPcm(float v)
{
    // Clamping comes first because a value beyond 16 bits would not survive the cast. Scaling by
    // 32767 keeps both ends symmetric: -1 gives -32767, and 0.5 gives 16383.5, rounded to 16384.
    return static_cast<short>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int rate)
{
    const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out{'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of
    // data chunk header make 36.
    Put32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second: 22050 Hz mono at two bytes a sample gives 44100.
    Put32(out, static_cast<std::uint32_t>(rate * 2));
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataSize);
    for (float s : samples)
        Put16(out, static_cast<std::uint16_t>(ToPcm(s)));
    return out;
}

std::vector<std::uint8_t> EncodeMp3(const std::vector<float>& left, const std::vector<float>& right, int rate,
                                    int kbps)
{
    lame_global_flags* lame = lame_init();
    if (!lame)
        throw std::runtime_error("the MP3 encoder does not start");
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 0); // plain frames only: the duration follows from the frame count
    if (lame_init_params(lame) < 0)
    {
        lame_close(lame);
        throw std::runtime_error("the MP3 encoder refuses its settings");
    }
    std::vector<short> l(left.size()), r(right.size());
    std::transform(left.begin(), left.end(), l.begin(), ToPcm);
    std::transform(right.begin(), right.end(), r.begin(), ToPcm);
    std::vector<std::uint8_t> out;
    const int chunk = 8192;
    // LAME's worst case for one call is 1.25 times the samples plus 7200 bytes, here 17440.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(chunk * 5 / 4 + 7200));
    for (std::size_t i = 0; i < l.size(); i += chunk)
    {
        const int n = static_cast<int>(std::min<std::size_t>(chunk, l.size() - i));
        const int written = lame_encode_buffer(lame, l.data() + i, r.data() + i, n, buffer.data(),
                                               static_cast<int>(buffer.size()));
        if (written < 0)
        {
            lame_close(lame);
            throw std::runtime_error("the MP3 encoder fails");
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    // Without the flush the last buffered samples would be missing from the end of the sound.
    const int written = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (written > 0)
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    lame_close(lame);
    return out;
}

} // namespace content
