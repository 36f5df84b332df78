#include "audio/Audio.h"
#include "audio/AudioSFX.h"

// The two players, built before the program starts and living for the whole run.
CAudio Audio;
CAudioSFX AudioSFX;
