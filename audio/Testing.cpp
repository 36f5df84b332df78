/*
 * Reads the effect player's private paths and buffers through its friend struct. The pointers are
 * lent without an added reference, so callers must not release them, and they are null until the
 * player has created them.
 */
#include "audio/testing.h"

IDirectMusicAudioPath8* audiotest::EffectPlayerAccess::Path(const CAudioSFX& player, SfxPath path)
{
    switch (path)
    {
    case SfxPath::Default:
        return player.m_defaultPath;
    case SfxPath::Behind:
        return player.m_behindPath;
    case SfxPath::Left:
        return player.m_leftPath;
    case SfxPath::Right:
        return player.m_rightPath;
    case SfxPath::Voice:
        return player.m_voicePath;
    case SfxPath::Drone0:
        return player.m_dronePaths[0];
    case SfxPath::Drone1:
        return player.m_dronePaths[1];
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

IDirectSoundBuffer8* audiotest::EffectPlayerAccess::LeftBuffer(const CAudioSFX& player)
{
    return player.m_leftBuffer;
}

IDirectSoundBuffer8* audiotest::EffectPlayerAccess::RightBuffer(const CAudioSFX& player)
{
    return player.m_rightBuffer;
}
