/*
 * Turns a WAV image in memory into 16-bit samples. ParseWav first walks the chunks, checking each
 * size before moving on, and only notes where the format and the data lie. It then validates the
 * format fields and converts the samples, so the two chunks may come in either order.
 */
#include "platform/dmusic/WavParser.h"

#include <cstring>

namespace mixer
{
namespace
{
constexpr std::uint16_t kFormatPcm = 1;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

std::uint32_t ReadU32(const std::uint8_t* p)
{
    // Assembled byte by byte, so neither the host's byte order nor the alignment of p matters. The
    // bytes 44 AC 00 00 (hex) give 44100.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool Refuse(std::string* why, const char* reason)
{
    if (why != nullptr)
        *why = reason;
    return false;
}
} // namespace

bool ParseWav(const std::uint8_t* data, std::size_t size, PcmSound& sound, std::string* why)
{
    if (data == nullptr || size < 12)
        return Refuse(why, "too short for a RIFF header");
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Refuse(why, "not a RIFF/WAVE file");
    const std::uint64_t riffSize = ReadU32(data + 4);
    // The RIFF size counts from byte 8 and includes the four bytes of "WAVE", hence the minimum of
    // 4. size is at least 12 here, so the subtraction cannot wrap.
    if (riffSize < 4 || riffSize > size - 8)
        return Refuse(why, "RIFF size runs past the data");
    // Anything in the buffer beyond the RIFF size is ignored.
    const std::size_t end = static_cast<std::size_t>(8 + riffSize);

    const std::uint8_t* format = nullptr;
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmBytes = 0;
    std::size_t offset = 12;
    // Fewer than 8 bytes left cannot hold a chunk header, so such a tail ends the walk without an
    // error.
    while (offset + 8 <= end)
    {
        const std::uint8_t* chunk = data + offset;
        const std::uint64_t chunkSize = ReadU32(chunk + 4);
        // The loop condition guarantees that end - offset - 8 is not negative, which this unsigned
        // comparison depends on.
        if (chunkSize > end - offset - 8)
            return Refuse(why, "chunk runs past the data");
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (format != nullptr)
                return Refuse(why, "two format chunks");
            // The fields read after the loop reach up to byte 15 of this chunk.
            if (chunkSize < 16)
                return Refuse(why, "format chunk shorter than 16 bytes");
            format = chunk + 8;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (pcm != nullptr)
                return Refuse(why, "two data chunks");
            pcm = chunk + 8;
            pcmBytes = static_cast<std::size_t>(chunkSize);
        }
        // Chunks are padded to an even length; a missing pad byte at the very end is tolerated.
        offset += 8 + static_cast<std::size_t>(chunkSize) + (chunkSize & 1);
    }
    if (format == nullptr)
        return Refuse(why, "no format chunk");
    if (pcm == nullptr)
        return Refuse(why, "no data chunk");

    const std::uint16_t tag = ReadU16(format);
    const std::uint16_t channels = ReadU16(format + 2);
    const std::uint32_t rate = ReadU32(format + 4);
    const std::uint16_t blockAlign = ReadU16(format + 12);
    const std::uint16_t bits = ReadU16(format + 14);
    if (tag != kFormatPcm)
        return Refuse(why, "not uncompressed PCM");
    if (channels != 1 && channels != 2)
        return Refuse(why, "neither mono nor stereo");
    if (bits != 8 && bits != 16)
        return Refuse(why, "neither 8 nor 16 bits per sample");
    if (rate < kMinRate || rate > kMaxRate)
        return Refuse(why, "sample rate out of range");
    // 16-bit stereo must give 4, for example. Passing this also proves blockAlign is not zero
    // before it is used as a divisor.
    if (blockAlign != channels * (bits / 8))
        return Refuse(why, "block alignment does not match the format");

    const std::size_t frames = pcmBytes / blockAlign; // a trailing partial frame is dropped
    const std::size_t count = frames * channels;
    // Filled separately and moved out at the end, so a refusal leaves the caller's sound
    // untouched.
    PcmSound result;
    result.rate = static_cast<int>(rate);
    result.channels = channels;
    result.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        if (bits == 16)
            result.samples[i] = static_cast<std::int16_t>(ReadU16(pcm + 2 * i));
        else
            result.samples[i] = static_cast<std::int16_t>((static_cast<int>(pcm[i]) - 128) * 256);
    }
    sound = std::move(result);
    return true;
}

} // namespace mixer
