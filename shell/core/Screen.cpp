/*
 * Starts a screen on item 0, with its creation time as InputTime.
 */
#include "shell/core/Screen.h"

CScreen::CScreen() : InputTime(GetTickCount()), Selection(0) {}
