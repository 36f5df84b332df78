/*
 * Exercises a player craft from construction through updating, on-screen text and firing,
 * comparing its public fields and the trace lines its methods leave. Most tests build a craft,
 * disturb a few fields, make one call and read the result. Firing is checked as a chain: targets
 * are locked, request flags are raised, and FireShots turns both into shots and pods in the
 * caller's lists while clearing them. Traces pile up per function name, so a test that wants one
 * call's lines calls ForgetTraces just before it.
 */
#include "tests/world_support/WorldFixture.h"

#include "graphics/Billboard.h"
#include "shell/core/GameState.h"
#include "world/CraftClasses.h"
#include "world/Player.h"
#include "world/Shot.h"

#include <memory>

namespace
{
using PlayerTest = WorldTest;

// A fresh player is ready to fire but asks for nothing: both weapons are loaded and both request
// flags are 0. SpWeapon.Firer points back at the craft holding it, so it is tied to the object's
// address.
TEST_F(PlayerTest, DefaultConstructionArmsTheHLWAndTheLauncher)
{
    CPlayer player;
    EXPECT_EQ(player.HLW.Type, kWeaponHomingLock);
    EXPECT_EQ(player.HLW.Barrels, 4);
    EXPECT_EQ(player.HLW.Damage, 200);
    EXPECT_EQ(player.SpWeapon.Firer, &player);
    EXPECT_EQ(player.SpWeapon.PodsLeft, 4);
    EXPECT_EQ(player.SpWeapon.ReloadTime, 180);
    EXPECT_EQ(player.FireHLWFlag, 0);
    EXPECT_EQ(player.PodLaunchFlag, 0);
    EXPECT_EQ(Traces("CPlayer::CPlayer"), (std::vector<std::string>{"Entering CPlayer Default Constructor!",
                                                                    "Leaving CPlayer Default Constructor!"}));
}

// Copying a player is not a plain field copy. The loadout carries over (damage level 5 gives 80
// damage, 4 barrels, Alternate 0, maximum shield 750), while worn state starts anew: shield 10
// becomes 750, hit points 20 become 500, pods 0 become 4, and score 1234 becomes 0.
TEST_F(PlayerTest, AMissionCopyTakesTheLoadoutAtFullStrength)
{
    CPlayer templatePlayer;
    templatePlayer.Weapon.SetDamageLevel(5);
    templatePlayer.Weapon.SetNumBarrels(4);
    templatePlayer.Weapon.Alternate = 0;
    templatePlayer.SetMaxShield(750.0f);
    templatePlayer.SetShield(10.0f);
    templatePlayer.SetHitPoints(20);
    templatePlayer.SpWeapon.PodsLeft = 0;
    templatePlayer.SpWeapon.Cooldown = 90;
    templatePlayer.Weapon.ReloadCounter = 7;
    templatePlayer.Score = 1234;
    // Both constructors trace under the same name, so the template's own lines must go first or
    // they would precede the copy's two.
    ForgetTraces();

    CPlayer copy(templatePlayer);
    EXPECT_EQ(copy.Kind, kKindPlayer);
    EXPECT_FLOAT_EQ(copy.Mass, 50.0f);
    EXPECT_EQ(copy.HitPoints, 500);
    EXPECT_FLOAT_EQ(copy.MaxShield, 750.0f);
    EXPECT_FLOAT_EQ(copy.Shield, 750.0f);
    EXPECT_EQ(copy.Weapon.Damage, 80);
    EXPECT_EQ(copy.Weapon.Barrels, 4);
    EXPECT_EQ(copy.Weapon.Alternate, 0);
    EXPECT_EQ(copy.Weapon.ReloadCounter, 0);
    EXPECT_EQ(copy.HLW.Barrels, 4);
    EXPECT_EQ(copy.HLW.Type, kWeaponHomingLock);
    EXPECT_EQ(copy.SpWeapon.PodsLeft, 4);
    EXPECT_EQ(copy.SpWeapon.Cooldown, 0);
    // The copy must point at itself. A pointer carried over would name the template as the firer
    // of the copy's pods.
    EXPECT_EQ(copy.SpWeapon.Firer, &copy);
    EXPECT_EQ(copy.Score, 0u);
    EXPECT_EQ(copy.KillValue, 50000);
    EXPECT_EQ(copy.DyingFrames, 120);
    EXPECT_EQ(copy.TextureId, 703);
    EXPECT_EQ(Traces("CPlayer::CPlayer"), (std::vector<std::string>{"Entering CPlayer Copy Constructor!",
                                                                    "Leaving CPlayer Copy Constructor!"}));
}

TEST_F(PlayerTest, AMissionCopyTakesTheClassRadiusAnew)
{
    CreateDevice();
    CPlayer templatePlayer;
    // A radius of 1 stands for a template made before the mesh was loaded. The copy has to be made
    // after LoadPlayerDynamics, since its radius is taken from the mesh.
    templatePlayer.Radius = templatePlayer.BaseRadius = 1.0f;
    ASSERT_EQ(LoadPlayerDynamics(), S_OK);
    CPlayer copy(templatePlayer);
    EXPECT_EQ(templatePlayer.Radius, 1.0f);
    // Rules out a mesh whose radius happens to be 1, with which the next check would pass even for
    // a radius copied from the template.
    EXPECT_NE(copy.Radius, 1.0f);
    EXPECT_EQ(copy.Radius, copy.Mesh->Radius);
    EXPECT_EQ(copy.BaseRadius, copy.Radius);
}

// The global template exists before any mesh does, so its radius is the placeholder 1; a real
// radius comes only with a copy made once the class is loaded.
TEST_F(PlayerTest, TheTemplatePlayerIsBuiltBeforeAnyDeviceResources)
{
    EXPECT_EQ(TemplatePlayer.Radius, 1.0f);
    EXPECT_EQ(TemplatePlayer.Kind, kKindPlayer);
    EXPECT_EQ(TemplatePlayer.SpWeapon.Firer, &TemplatePlayer);
}

TEST_F(PlayerTest, AHeavyHitNeverStunsThePlayer)
{
    CPlayer player;
    player.SetShield(0.0f);
    player.TakeDamage(300); // overflow 300 of 500 hit points: stunned for 720 frames on other craft
    // Shows that the hit did set a stun, so the 0 found later is the work of Update.
    ASSERT_GT(player.StunFrames, 0);
    player.Update();
    EXPECT_EQ(player.StunFrames, 0);
    // The same Update still recharges the shield, from 0 to 250/900, about 0.28.
    EXPECT_NEAR(player.Shield, 250.0f / 900.0f, 1e-5f);
    EXPECT_EQ(Traces("CPlayer::Update"),
              (std::vector<std::string>{"Entering CPlayer::Update!", "Leaving CPlayer::Update!"}));
}

TEST_F(PlayerTest, DisplayInfoShowsChargeAndPods)
{
    struct Case
    {
        int HLWCounter;
        int PodsLeft;
        int Cooldown;
        const char* HLWText;
        std::uint32_t HLWColor;
        const char* PodText;
        std::uint32_t PodColor;
    };
    // The charge is the elapsed part of a 120-frame reload, cut to a whole percent and padded to
    // three digits: counter 60 gives 050%, and 119 leaves 1/120, or 0.8%, shown as 000%. Pods show
    // as ready only with a pod left and no cooldown: three pods with cooldown 10 are not ready,
    // nor are zero pods with cooldown 0.
    const Case cases[] = {
        {0, 4, 0, "HLW: 100%", kDisplayReady, "B.POD: 4", kDisplayReady},
        {60, 3, 10, "HLW: 050%", kDisplayNotReady, "B.POD: 3", kDisplayNotReady},
        {119, 0, 0, "HLW: 000%", kDisplayNotReady, "B.POD: 0", kDisplayNotReady},
    };
    for (const Case& c : cases)
    {
        CPlayer player;
        player.HLW.ReloadCounter = c.HLWCounter;
        player.SpWeapon.PodsLeft = c.PodsLeft;
        player.SpWeapon.Cooldown = c.Cooldown;
        char hlw[16];
        char pods[16];
        std::uint32_t hlwColor = 0;
        std::uint32_t podColor = 0;
        player.GetDisplayInfo(hlw, sizeof hlw, hlwColor, pods, sizeof pods, podColor);
        EXPECT_STREQ(hlw, c.HLWText);
        EXPECT_EQ(hlwColor, c.HLWColor) << c.HLWText;
        EXPECT_STREQ(pods, c.PodText);
        EXPECT_EQ(podColor, c.PodColor) << c.PodText;
    }
}

// Flashes must be queued whether or not the base class draws anything. The base's last trace
// proves it left early for the invisible craft, yet one billboard entry exists for the one lit
// barrel.
TEST_F(PlayerTest, HLWFlashesShowEvenWhenTheCraftIsOutOfView)
{
    CPlayer player;
    player.HLW.FlashAlphas[0] = 255;
    player.Visible = 0;
    // The billboard list is global, so it is emptied here for an exact count and again at the end
    // to leave nothing for later tests.
    Billboard.ResetAllEntries(1);
    ForgetTraces();
    EXPECT_EQ(player.RenderEffects(), S_OK);
    ASSERT_EQ(Billboard.GetCount(), 1);
    EXPECT_EQ(Billboard.GetEntry(0).TextureId, 500);
    EXPECT_EQ(
        Traces("CPlayer::RenderEffects"),
        (std::vector<std::string>{"Entering CPlayer::RenderEffects!", "Leaving CPlayer::RenderEffects!"}));
    EXPECT_EQ(Traces("CEntity::RenderEffects").back(), "Not On Screen - Leaving RenderEffects!");
    Billboard.ResetAllEntries(1);
}

// A player craft at the origin heading along -z, with an enemy 1000 ahead locked for the HLW.
class PlayerFireTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        m_player.Update();
        m_enemy.SetPosition(D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
        ForgetTraces();
    }

    // Members are destroyed in reverse order, so the shot and pod lists go before the craft that
    // their contents may point to.
    CPlayer m_player;
    CJyinScout m_enemy;
    CPointerList<CShot> m_shots{200};
    CPointerList<CPod> m_pods{10};
};

TEST_F(PlayerFireTest, EachFlagFiresItsWeaponOnce)
{
    m_player.AddLockTarget(&m_enemy);
    ASSERT_TRUE(m_player.IsTargetLocked(&m_enemy));
    // Asked while one lock is held, so null must not match an unused place among the locks.
    EXPECT_FALSE(m_player.IsTargetLocked(nullptr));
    m_player.FireHLWFlag = 1;
    m_player.PodLaunchFlag = 1;
    m_player.FireFlag = 1;
    m_player.FireShots(m_shots, m_pods);

    // Four missiles and one beam (the barrels alternate), one pod.
    int missiles = 0;
    int beams = 0;
    // GetAt returns null past the last shot, which ends the loop; the conditional picks which
    // counter is incremented.
    for (int i = 0; CShot* shot = m_shots.GetAt(i); ++i)
        (shot->Type == kWeaponHomingLock ? missiles : beams)++;
    EXPECT_EQ(missiles, 4);
    EXPECT_EQ(beams, 1);
    EXPECT_EQ(m_pods.GetCount(), 1);
    // Firing uses up the locks, so the next volley needs new ones.
    EXPECT_EQ(m_player.GetLockCount(), 0);
    EXPECT_EQ(m_player.FireHLWFlag + m_player.PodLaunchFlag + m_player.FireFlag, 0);
    EXPECT_EQ(Traces("CPlayer::FireSecondaryWeapon"),
              (std::vector<std::string>{"Entering CPlayer::FireSecondaryWeapon!",
                                        "Leaving CPlayer::FireSecondaryWeapon!"}));

    // Again at once: everything is reloading, the flags are still consumed.
    ForgetTraces();
    m_player.AddLockTarget(&m_enemy);
    EXPECT_EQ(m_player.GetLockCount(), 0) << "no locks while the HLW reloads";
    m_player.FireFlag = 1;
    m_player.FireShots(m_shots, m_pods);
    // Still the four missiles and one beam of the first volley: the request made during reloading
    // is dropped, not kept for later.
    EXPECT_EQ(m_shots.GetCount(), 5);
    EXPECT_EQ(m_player.FireFlag, 0);
    EXPECT_EQ(Traces("CPlayer::FireSecondaryWeapon"),
              (std::vector<std::string>{"Entering CPlayer::FireSecondaryWeapon!",
                                        "Don't want to fire - Leaving FireSecondaryWeapon!"}));
}

TEST_F(PlayerFireTest, TheAttractDemoLocksItsTargetAndItsNeighbour)
{
    struct Case
    {
        const char* Name;
        int EyeCatch;
        float TargetDistance;
        int Visible;
        int Locks;
    };
    // The first row meets every condition; each other row changes just one of them, and that alone
    // must bring the locks to 0.
    const Case cases[] = {
        {"visible at 1400", 1, 1400.0f, 1, 2},
        {"at 1600", 1, 1600.0f, 1, 0},
        {"not visible", 1, 1400.0f, 0, 0},
        {"outside the demo", 0, 1400.0f, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // This is global state that outlives the player. The last row sets it to 0, so the loop
        // ends with the demo switched off.
        GameState::EyeCatch = c.EyeCatch;
        CPlayer player;
        player.Radius = 1.0f;
        player.Update();
        CPointerList<CEntity> own(8);
        CPointerList<CEntity> opposing(20);
        CPointerList<CObject> rocks(1);
        // The target straight ahead; a second craft 700 from it, a third 800 from it.
        CEntity* target = new CJyinScout();
        target->Position = D3DXVECTOR3(0.0f, 0.0f, -c.TargetDistance);
        target->Visible = c.Visible;
        CEntity* near = new CJyinScout();
        near->Position = target->Position + D3DXVECTOR3(700.0f, 0.0f, 0.0f);
        CEntity* far = new CJyinScout();
        far->Position = target->Position + D3DXVECTOR3(-800.0f, 0.0f, 0.0f);
        // The target is added in the middle, so it cannot be picked merely for being first or last
        // in the list.
        for (CEntity* craft : {far, target, near})
        {
            craft->Radius = 1.0f;
            opposing.Add(craft);
        }
        player.Target = target; // the current target keeps its rating edge

        player.MakeDecision(own, opposing, rocks, m_pods);
        EXPECT_EQ(player.GetLockCount(), c.Locks);
        // The same decision that takes the locks also requests the missiles; without locks no
        // request is raised.
        EXPECT_EQ(player.FireHLWFlag, c.Locks ? 1 : 0);
        if (c.Locks)
        {
            EXPECT_TRUE(player.IsTargetLocked(target));
            EXPECT_TRUE(player.IsTargetLocked(near));
            EXPECT_FALSE(player.IsTargetLocked(far));
        }
        if (!c.EyeCatch)
        {
            // Outside the demo the input flies the craft: nothing changes.
            EXPECT_EQ(player.FireFlag, 0);
            EXPECT_EQ(player.Yaw, 0.0f);
            EXPECT_TRUE(Near(player.Velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f)));
        }
    }
}

// The cast changes only the static type, so a call made on a plain craft reference must still
// clear the player's lock as well as its Target. Either one left behind would point at a craft
// that has been removed.
TEST_F(PlayerFireTest, ForgettingACraftDropsItsHLWLock)
{
    m_player.AddLockTarget(&m_enemy);
    m_player.Target = &m_enemy;
    // As the mission's removal pass does it, through the craft base.
    static_cast<CEntity&>(m_player).ForgetCraft(&m_enemy);
    EXPECT_EQ(m_player.GetLockCount(), 0);
    EXPECT_EQ(m_player.Target, nullptr);
}
} // namespace
