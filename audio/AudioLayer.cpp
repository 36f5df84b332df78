/*
 * Fills the hook table with lambdas that capture nothing and forward to the global players, so
 * whoever holds the table can drive sound without including either player's header.
 */
#include "audio/AudioLayer.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "shell/GameLayers.h"

// Run this before the hooks are first called.
void WireAudioLayer(GameLayers& layers)
{
    layers.InitAudioBGM = [] { return Audio.InitAudioBGM(); };
    layers.ShutdownAudioBGM = [] { return Audio.ShutdownAudioBGM(); };
    layers.MusicPaused = [] { return Audio.IsPaused(); };
    layers.PauseAudioBGM = [] { return Audio.PauseAudioBGM(); };
    layers.InitializeEffects = [](int volume) { return AudioSFX.InitializeAudio(volume); };
    layers.ShutdownEffects = [] { return AudioSFX.ShutdownAudio(); };
    layers.EffectsPaused = [] { return AudioSFX.IsPaused(); };
    layers.ToggleEffectsPause = [] { AudioSFX.TogglePause(); };
}
