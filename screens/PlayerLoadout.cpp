#include "screens/PlayerLoadout.h"

#include "shell/GameState.h"
#include "world/Entity.h"
#include "world/Pod.h"

namespace
{
constexpr float kBaseShield = 250.0f;
constexpr int kBaseBarrels = 2;
} // namespace

void ResetCraftLoadout(CEntity& craft, CSpWeapon& special)
{
    craft.Weapon.SetDamageLevel(0);
    craft.Weapon.SetNumBarrels(kBaseBarrels);
    craft.SetMaxShield(kBaseShield);
    RestockCraftSpecial(special);
}

void RestockCraftSpecial(CSpWeapon& special)
{
    special.Init(0);
}

void ApplyCraftLoadout(CEntity& craft)
{
    craft.Weapon.SetDamageLevel(GameState::BeamStrength);
    craft.Weapon.SetNumBarrels(GameState::BeamBarrels + kBaseBarrels);
    craft.Weapon.Alternate = GameState::PrimaryWeaponType;
    craft.SetMaxShield(static_cast<float>(GameState::ShieldLevel) * 0.2f * kBaseShield + kBaseShield);
}

// The template player craft is not part of the world yet; until it is, these have nothing to set.
void ResetTemplateLoadout() {}
void RestockTemplateSpecial() {}
void ApplyTemplateLoadout() {}
