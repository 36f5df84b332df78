/*
 * Defines the shared globals and their start values. Both screen ids start equal, so no transition
 * is pending at first, and an empty ErrorText means no error has been reported yet.
 */
#include "shell/core/GameState.h"

namespace GameState
{
int CurrentScreenId = SCREEN_PRESENTATION;
int NextScreenId = SCREEN_PRESENTATION;
int PrimaryWeaponType = 1;
CScreen* CurrentScreen = nullptr;
int OverlayMenuShown = 0;
int FadeLevel = 0;
int MissionState = 0;
int EyeCatch = 0;
unsigned MissionScore = 0;
int TimeCounter = 0;
unsigned BestScore = 0;
int BeamStrength = 0;
int BeamBarrels = 0;
int ShieldLevel = 0;
char ErrorText[256] = {};
int Paused = 0;
LONGLONG CounterFrequency = 0;
LONGLONG PreviousCounter = 0;
LONGLONG CurrentCounter = 0;
DWORD EscapeTime = 0;
} // namespace GameState
