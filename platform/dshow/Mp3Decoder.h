// Decodes a whole MP3 stream held in memory into 16-bit PCM.
#pragma once

#include "platform/dmusic/Mixer.h"

#include <cstddef>
#include <cstdint>

namespace dshow
{

// At most this much sound is decoded from one stream; a longer one is refused.
constexpr std::size_t kMaxDecodedSeconds = 15 * 60;

// True when data starts like an MP3 stream (an ID3v2 tag or an MPEG audio frame header) and decodes
// to at least one frame in one format (a stream whose rate or channel count changes is refused).
bool DecodeMp3(const std::uint8_t* data, std::size_t size, mixer::PcmSound& sound);

} // namespace dshow
