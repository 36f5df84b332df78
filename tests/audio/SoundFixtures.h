// Sounds for the audio tests: WAV files built in memory, sine tones, and levels measured on a mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sound_fixtures
{

// A RIFF/WAVE file of 16-bit PCM (interleaved when stereo).
std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& samples, int rate, int channels);

// frames frames of a sine of frequency Hz at rate, amplitude peak, on one channel.
std::vector<std::int16_t> Sine(double frequency, int rate, std::size_t frames, double peak = 16000.0);

// Root mean square of one channel (0 left, 1 right) of an interleaved stereo mix, over frames
// [first, first + count).
double Rms(const std::vector<std::int16_t>& mix, int channel, std::size_t first, std::size_t count);

// 20 log10(a / b), with silence counted as -200 dB.
double DecibelsBetween(double a, double b);

// An MP3 file (CBR 128 kbit/s) of a sine tone, encoded with LAME.
std::vector<std::uint8_t> MakeMp3(double seconds, int rate, int channels, double frequency = 440.0);

// The first frame after the encoder's tag frame of a MakeMp3 stream at 32, 44.1 or 48 kHz (MPEG-1
// layer III, constant bit rate): a valid stream of one frame (1152 samples), about 26 ms at 44.1 kHz.
std::vector<std::uint8_t> FirstAudioFrame(const std::vector<std::uint8_t>& mp3);

// Writes bytes to path; false when that fails.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace sound_fixtures
