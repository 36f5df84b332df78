// Making the screen of a ScreenId.
#pragma once

#include <functional>

class CScreen;

// Makes the screen of id, with its starting values; nullptr for an id without a screen class (6, or
// any value outside 0..7) and for a class that cannot be made.
CScreen* CreateScreen(int id);

// True for the ids that name a screen class.
bool IsScreenId(int id);

// Replaces the class made for id (tests, and screens whose class is not part of the game yet);
// an empty maker takes the replacement back.
using ScreenMaker = std::function<CScreen*()>;
void RegisterScreen(int id, ScreenMaker maker);
