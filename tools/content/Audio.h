// Sound encoders: 16-bit PCM WAV and constant-bit-rate MP3 (libmp3lame).
#pragma once

#include <cstdint>
#include <vector>

namespace content
{

inline constexpr int kEffectRate = 22050; // sound effects: 22 kHz mono
inline constexpr int kMusicRate = 44100;  // music: 44.1 kHz stereo
inline constexpr int kMusicBitRate = 128; // kbit/s, constant

// Samples in [-1, 1], clipped.
std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int rate);
// Stereo samples in [-1, 1]; both channels the same length.
std::vector<std::uint8_t> EncodeMp3(const std::vector<float>& left, const std::vector<float>& right, int rate,
                                    int kbps);

} // namespace content
