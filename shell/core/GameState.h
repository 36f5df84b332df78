// The game-state globals shared by the shell, the mission and the screens.
#pragma once

#include "platform/win32/win32.h"

class CScreen;

// The screens, by the id a screen asks for in SetNextScreen.
enum ScreenId : int
{
    SCREEN_SPLASH = 0,
    SCREEN_CONFIG = 1,
    SCREEN_MISSION = 2,
    SCREEN_PRESENTATION = 3,
    SCREEN_RESULTS = 4,
    SCREEN_CREDITS = 5,
    SCREEN_ADVERTISEMENT = 7,
};

namespace GameState
{
// The id of the current screen (written only by the screen transition) and the requested one; a
// change is pending while they differ.
extern int CurrentScreenId;
extern int NextScreenId;
// Primary weapon choice: 1 stagger shot, 0 pulse shot.
extern int PrimaryWeaponType;
// The current screen, owned.
extern CScreen* CurrentScreen;
// The overlay options menu is shown and runs instead of the screen.
extern int OverlayMenuShown;
// Darkness of the fade quad, 0..255.
extern int FadeLevel;
// How the mission ended: 0 success, 1 a defended craft destroyed, 2 player destroyed.
extern int MissionState;
// The attract demo runs.
extern int EyeCatch;
// Score handed from the mission to the results.
extern unsigned MissionScore;
// Time-multiplier frames left.
extern int TimeCounter;
// Best total score of the run.
extern unsigned BestScore;
// Upgrades: beam strength 0..20, extra barrels 0..2, shield 0..20.
extern int BeamStrength;
extern int BeamBarrels;
extern int ShieldLevel;
// The first error message of the run; once set, frames stop.
extern char ErrorText[256];
// The game is paused.
extern int Paused;
// Frame pacing: performance-counter frequency and the counter values of the pacing wait.
extern LONGLONG CounterFrequency;
extern LONGLONG PreviousCounter;
extern LONGLONG CurrentCounter;
// ESC is ignored until the tick count has passed this.
extern DWORD EscapeTime;
} // namespace GameState
