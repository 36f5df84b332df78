/*
 * Writes weapon and shield settings into the given player, from fixed starting values or from the
 * upgrade levels in GameState.
 */
#include "screens/PlayerLoadout.h"

#include "shell/core/GameState.h"
#include "world/Player.h"

namespace
{
constexpr float kBaseShield = 250.0f;
constexpr int kBaseBarrels = 2;
} // namespace

void ResetPlayerLoadout(CPlayer& player)
{
    player.Weapon.SetDamageLevel(0);
    player.Weapon.SetNumBarrels(kBaseBarrels);
    player.SetMaxShield(kBaseShield);
    RestockPlayerSpecial(player);
}

void RestockPlayerSpecial(CPlayer& player)
{
    player.SpWeapon.Init(0);
}

void ApplyPlayerLoadout(CPlayer& player)
{
    player.Weapon.SetDamageLevel(GameState::BeamStrength);
    player.Weapon.SetNumBarrels(GameState::BeamBarrels + kBaseBarrels);
    player.Weapon.Alternate = GameState::PrimaryWeaponType;
    // Each level adds a fifth of the base: level 3 gives 3 * 0.2 * 250 + 250 = 400.
    player.SetMaxShield(static_cast<float>(GameState::ShieldLevel) * 0.2f * kBaseShield + kBaseShield);
}
