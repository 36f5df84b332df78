// The template player craft's loadout as the front-end screens set it: the title screen puts it
// back to the starting loadout and the configuration screen writes the chosen upgrades into it.
#pragma once

class CEntity;
class CSpWeapon;

// Beam damage level 0, two barrels, a maximum shield of 250 and a full pod launcher.
void ResetCraftLoadout(CEntity& craft, CSpWeapon& special);
// A full pod launcher only.
void RestockCraftSpecial(CSpWeapon& special);
// The upgrades of GameState: beam damage level, 2 + the extra barrels, the barrels fired in turn for
// the stagger shot, and a maximum shield of 250 plus 50 a shield level.
void ApplyCraftLoadout(CEntity& craft);

// The same on the template player craft.
void ResetTemplateLoadout();
void RestockTemplateSpecial();
void ApplyTemplateLoadout();
