#include "platform/dshow/Mp3Decoder.h"

#include <mpg123.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace dshow
{
namespace
{
// Looks only at the opening bytes, so passing is no proof that the stream decodes. FF FB 90 passes
// the frame test: the sync bits are set, the version and layer bits are not the reserved values,
// and neither index is out of range.
bool LooksLikeMp3(const std::uint8_t* data, std::size_t size)
{
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0)
        return true;
    // Frame sync, a valid MPEG version and layer, and a usable bit-rate and sample-rate index.
    return size >= 4 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0 && (data[1] & 0x18) != 0x08 &&
           (data[1] & 0x06) != 0 && (data[2] & 0xF0) != 0xF0 && (data[2] & 0x0C) != 0x0C;
}

struct HandleDeleter
{
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// readAhead: the decoder confirms the first frame by the next one's header before it decodes it (this
// also finds the frame size of a free-format stream); without it a stream of one frame decodes too.
Handle OpenDecoder(bool readAhead)
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle)
        return nullptr;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | (readAhead ? 0 : MPG123_NO_READAHEAD), 0.0);
    // Any of the stream's own rates, its own channel count, always 16-bit samples.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle.get()) != MPG123_OK)
        return nullptr;
    return handle;
}

bool Decode(const std::uint8_t* data, std::size_t size, bool readAhead, mixer::PcmSound& sound)
{
    Handle handle = OpenDecoder(readAhead);
    if (!handle || mpg123_feed(handle.get(), data, size) != MPG123_OK)
        return false;

    mixer::PcmSound result;
    std::size_t maxSamples = 0;
    std::uint8_t block[16384];
    for (;;)
    {
        std::size_t done = 0;
        const int status = mpg123_read(handle.get(), block, sizeof block, &done);
        if (status == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK ||
                encoding != MPG123_ENC_SIGNED_16 || (channels != 1 && channels != 2))
                return false;
            if (result.channels != 0 && (rate != result.rate || channels != result.channels))
                return false;
            result.rate = static_cast<int>(rate);
            result.channels = channels;
            maxSamples =
                kMaxDecodedSeconds * static_cast<std::size_t>(rate) * static_cast<std::size_t>(channels);
        }
        if (done > 0)
        {
            if (result.channels == 0)
                return false;
            const std::size_t samples = done / sizeof(std::int16_t);
            if (result.samples.size() + samples > maxSamples)
                return false;
            const std::size_t old = result.samples.size();
            result.samples.resize(old + samples);
            std::memcpy(result.samples.data() + old, block, samples * sizeof(std::int16_t));
        }
        if (status == MPG123_NEED_MORE || status == MPG123_DONE)
            break;
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
            return false;
    }
    if (result.channels == 0 || result.Frames() == 0)
        return false;
    // A trailing half frame of a stereo stream cannot be played.
    result.samples.resize(result.Frames() * static_cast<std::size_t>(result.channels));
    sound = std::move(result);
    return true;
}
} // namespace

bool DecodeMp3(const std::uint8_t* data, std::size_t size, mixer::PcmSound& sound)
{
    if (data == nullptr || !LooksLikeMp3(data, size))
        return false;
    // A stream too short for the decoder's look-ahead (a single frame) is decoded again without it.
    return Decode(data, size, true, sound) || Decode(data, size, false, sound);
}

} // namespace dshow
