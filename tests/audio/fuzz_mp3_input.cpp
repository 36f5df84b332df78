// Any bytes given to the MP3 input of the music graph are refused or decoded within their bounds.
#include "platform/dshow/Mp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mixer::PcmSound sound;
    if (dshow::DecodeMp3(data, size, sound) &&
        (sound.Frames() == 0 || (sound.channels != 1 && sound.channels != 2)))
        __builtin_trap();
    return 0;
}
