// Any bytes given to the WAV parser are refused or read within their bounds.
#include "platform/dmusic/WavParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mixer::PcmSound sound;
    if (mixer::ParseWav(data, size, sound) &&
        sound.Frames() * static_cast<std::size_t>(sound.channels) != sound.samples.size())
        __builtin_trap();
    return 0;
}
