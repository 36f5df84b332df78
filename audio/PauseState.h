// The game's pause flag. Changing it pauses or resumes the music and the sound effects with it.
#pragma once

void SetPauseState(int state);
int GetPauseState();
