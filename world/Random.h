// The world's random fraction: the game's 15-bit generator scaled to 0..1, both ends included.
#pragma once

#include "platform/win32/crt.h"

inline float RandomFraction()
{
    return static_cast<float>(GameRand()) / 32767.0f;
}
