// Making the screen of a ScreenId.
#pragma once

class CScreen;

// Makes the screen of id, with its starting values; nullptr for an id without a screen class (6, or
// any value outside 0..7) and for a class that cannot be made.
CScreen* CreateScreen(int id);

// True for the ids that name a screen class.
bool IsScreenId(int id);
