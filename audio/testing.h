// Test access to the effect player's audio paths and panned buffers, which the game reaches only
// through the player's own operations.
#pragma once

#include "audio/AudioSFX.h"

namespace audiotest
{
enum class SfxPath
{
    Default,
    Behind,
    Left,
    Right,
    Voice,
    Drone0,
    Drone1
};

struct EffectPlayerAccess
{
    static IDirectMusicAudioPath8* Path(const CAudioSFX& player, SfxPath path);
    static IDirectSoundBuffer8* LeftBuffer(const CAudioSFX& player);
    static IDirectSoundBuffer8* RightBuffer(const CAudioSFX& player);
};
} // namespace audiotest
