// Reads a RIFF/WAVE file held in memory into PCM samples, checking every size against the buffer.
#pragma once

#include "platform/dmusic/Mixer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace mixer
{

// Accepts uncompressed PCM (format tag 1) with 8 or 16 bits per sample and one or two channels.
// 8-bit samples are widened to 16 bits. On refusal answers false and, when why is given, a short
// reason.
bool ParseWav(const std::uint8_t* data, std::size_t size, PcmSound& sound, std::string* why = nullptr);

} // namespace mixer
