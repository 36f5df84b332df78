// The player craft's loadout as the front-end screens set it on the template player: the title
// screen puts it back to the starting loadout and the configuration screen writes the chosen
// upgrades into it.
#pragma once

class CPlayer;

// Beam damage level 0, two barrels, a maximum shield of 250 and a full pod launcher.
void ResetPlayerLoadout(CPlayer& player);
// A full pod launcher only.
void RestockPlayerSpecial(CPlayer& player);
// The upgrades of GameState: beam damage level, 2 + the extra barrels, the barrels fired in turn for
// the stagger shot, and a maximum shield of 250 plus 50 a shield level.
void ApplyPlayerLoadout(CPlayer& player);
