/*
 * Stores the pause flag in GameState and, when it changes, toggles the music and the drones.
 */
#include "audio/PauseState.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "shell/core/GameState.h"
#include "shell/core/Trace.h"

void SetPauseState(int state)
{
    // Both calls below are toggles, so repeating the same state would undo it.
    if (state == GameState::Paused)
        return;
    GameState::Paused = state;
    ReportIfFailed(Audio.PauseAudioBGM(), "Pause/UnPause BGM Failed!", "SetPauseState");
    AudioSFX.TogglePause();
}

int GetPauseState()
{
    return GameState::Paused;
}
