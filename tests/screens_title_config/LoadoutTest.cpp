// The loadout the title screen resets and the configuration screen writes into the player craft.
#include "screens/PlayerLoadout.h"
#include "shell/core/GameState.h"
#include "tests/shell/ShellFixture.h"
#include "world/Player.h"

#include <gtest/gtest.h>

namespace
{
using Loadout = ShellFixture;

// Writes each loadout into a new craft, then resets the same craft, so the reset has real upgrades
// to undo.
TEST_F(Loadout, UpgradesReachTheCraftAndTheResetTakesThemBack)
{
    const struct
    {
        int beam, barrels, shield, type;
        int damageLevel, barrelCount, alternate;
        // Each shield level adds 50 to a base of 250, so level 20 gives 250 + 1000 = 1250. Barrels
        // start at 2 and gain one per level, while the beam level becomes the damage level
        // directly.
        float maxShield;
    } cases[] = {{0, 0, 0, 1, 0, 2, 1, 250.0f},
                 {1, 0, 0, 0, 1, 2, 0, 250.0f},
                 {0, 1, 0, 1, 0, 3, 1, 250.0f},
                 {0, 0, 1, 1, 0, 2, 1, 300.0f},
                 {0, 2, 20, 0, 0, 4, 0, 1250.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.beam << c.barrels << c.shield << c.type);
        CPlayer craft;
        // Emptied first, so the check after the reset shows that the pods were refilled to
        // capacity.
        craft.SpWeapon.PodsLeft = 0;
        GameState::BeamStrength = c.beam;
        GameState::BeamBarrels = c.barrels;
        GameState::ShieldLevel = c.shield;
        GameState::PrimaryWeaponType = c.type;
        ApplyPlayerLoadout(craft);
        EXPECT_EQ(craft.Weapon.DamageLevel, c.damageLevel);
        EXPECT_EQ(craft.Weapon.Barrels, c.barrelCount);
        EXPECT_EQ(craft.Weapon.Alternate, c.alternate);
        EXPECT_EQ(craft.MaxShield, c.maxShield);

        ResetPlayerLoadout(craft);
        EXPECT_EQ(craft.Weapon.DamageLevel, 0);
        EXPECT_EQ(craft.Weapon.Barrels, 2);
        EXPECT_EQ(craft.MaxShield, 250.0f);
        EXPECT_EQ(craft.SpWeapon.PodsLeft, craft.SpWeapon.Capacity);
        EXPECT_EQ(craft.SpWeapon.System, 0);
    }
}
} // namespace
