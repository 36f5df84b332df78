/*
 * A new screen takes input from its creation tick on.
 */
#include "shell/Screen.h"

CScreen::CScreen() : InputTime(GetTickCount()), Selection(0) {}
