/*
 * Checks how a CEntity takes damage, dies, recovers, moves, aims, fires and shows its effects. The
 * tests write a craft's fields directly, step it with Update or call one action, and compare the
 * result with worked numbers, so the rates per tick are part of what is fixed here. One Update
 * advances stun, shield, spin, roll, glow, target and warp together, which is why a test sets just
 * the state it is after. The effect tests draw on a logging device and read back queued
 * billboards, draws, traces and reported errors.
 */
#include "tests/world_support/WorldFixture.h"

#include "graphics/Billboard.h"
#include "graphics/CameraState.h"

#include <cmath>
#include <limits>

namespace
{
using EntityTest = WorldTest;

// Damage comes off the shield first and the overflow comes off the hit points. An overflow above a
// tenth of the maximum hit points also stuns, for overflow / maximum x 1200 frames; exactly a
// tenth does not.
TEST_F(EntityTest, TheShieldTakesHitsFirstAndAHeavyOverflowStuns)
{
    struct Case
    {
        float Shield;
        int MaxHitPoints;
        int Hit;
        float ShieldAfter;
        int HitPointsAfter;
        int StunAfter;
    };
    const Case cases[] = {
        {100.0f, 1000, 40, 60.0f, 1000, 0}, // the shield takes it all
        {10.0f, 300, 50, 0.0f, 260, 160},   // overflow 40 is above 30: 40 / 300 x 1200
        {0.0f, 1000, 100, 0.0f, 900, 0},    // overflow 100 is not above 100
        {50.0f, 1000, 0, 50.0f, 1000, 0},   // no damage
        {50.0f, 1000, -20, 50.0f, 1000, 0},
    };
    for (const Case& c : cases)
    {
        CEntity craft(nullptr);
        // The maximum goes first, because SetHitPoints cuts its value to the maximum in force at
        // that moment.
        craft.SetMaxHitPoints(c.MaxHitPoints);
        craft.SetHitPoints(c.MaxHitPoints);
        craft.Shield = c.Shield;
        // TakeDamage returns 1 for the hit that brings the hit points to 0. Every row leaves some,
        // so 0 is expected throughout, also for a zero or negative hit.
        EXPECT_EQ(craft.TakeDamage(c.Hit), 0) << c.Hit;
        EXPECT_FLOAT_EQ(craft.GetShield(), c.ShieldAfter) << c.Hit;
        EXPECT_EQ(craft.GetHitPoints(), c.HitPointsAfter) << c.Hit;
        EXPECT_EQ(craft.StunFrames, c.StunAfter) << c.Hit;
    }

    CEntity craft(nullptr);
    craft.Shield = 0.0f;
    craft.StunFrames = 5;
    // Lowering the maximum also lowers the current hit points to 300, so SetHitPoints is not
    // needed. The hit of 60 then stuns for 60 / 300 x 1200 = 240 frames and leaves the 240 points
    // that the next hit takes exactly.
    craft.SetMaxHitPoints(300);
    EXPECT_EQ(craft.TakeDamage(60), 0);
    EXPECT_EQ(craft.StunFrames, 5 + 240); // stuns add up
    EXPECT_EQ(craft.TakeDamage(240), 1);  // exactly to 0: this hit destroyed it
    EXPECT_EQ(craft.GetHitPoints(), 0);

    // A hit beyond any count of frames stuns for the longest count there is, never a negative one.
    for (int hit : {std::numeric_limits<int>::max(), 2000000000})
    {
        CEntity wreck(nullptr);
        wreck.Shield = 0.0f;
        // Starting from 7 means that holding the new stun at the largest int is not enough: adding
        // it to the frames already there must be held as well.
        wreck.StunFrames = 7;
        EXPECT_EQ(wreck.TakeDamage(hit), 1) << hit;
        EXPECT_EQ(wreck.GetHitPoints(), 0) << hit;
        EXPECT_EQ(wreck.StunFrames, std::numeric_limits<int>::max()) << hit;
    }
}

// Losing the last hit point starts a dying phase rather than ending the craft: it counts
// DyingFrames down in Update, and IsDead stays false until that is over.
TEST_F(EntityTest, ADestroyedCraftDiesAfterItsDyingFrames)
{
    CEntity craft(nullptr);
    // Only a range is required of the starting count. The test then sets 3 itself, so that the
    // number of updates below is fixed.
    EXPECT_GE(craft.DyingFrames, 2);
    EXPECT_LE(craft.DyingFrames, 122);
    craft.DyingFrames = 3;
    craft.Shield = 0.0f;
    craft.TakeDamage(5000);
    EXPECT_FALSE(craft.IsDead());
    // Speed and spin are set after the fatal hit, so the checks below see only what the dying
    // updates do to them.
    craft.Velocity = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    craft.YawRate = 0.01f;

    // With DyingFrames at 3, three updates leave the craft dying and the fourth makes it dead.
    // That fourth update no longer boosts the spin, hence the lone factor 0.9 in the yaw rate
    // check at the end.
    const LifeState expected[] = {kDying, kDying, kDying, kDead};
    for (LifeState state : expected)
    {
        craft.Update();
        EXPECT_EQ(craft.LifeState, state);
    }
    EXPECT_TRUE(craft.IsDead());
    EXPECT_FLOAT_EQ(craft.Velocity.x, 10.0f); // a wreck keeps its speed
    EXPECT_EQ(craft.GetShield(), 0.0f);       // and regains no shield
    // A wreck's spin loses only 1 % per tick (1.1 x 0.9) while it is dying.
    EXPECT_NEAR(craft.YawRate, 0.01f * std::pow(0.99f, 3.0f) * 0.9f, 1e-6f);
}

// An unstunned craft regains maximum / 900 of shield per tick, for example 250 / 900 = 0.278. A
// stunned one regains nothing and its spin grows instead of simply decaying.
TEST_F(EntityTest, ShieldRegenerationStopsWhileStunned)
{
    // From empty to full in exactly 900 unstunned ticks, whatever the maximum.
    for (float maximum : {250.0f, 100.0f, 1000.0f, 300.0f, 70.0f})
    {
        CEntity filling(nullptr);
        filling.SetMaxShield(maximum);
        filling.SetShield(0.0f);
        filling.Update();
        EXPECT_NEAR(filling.GetShield(), maximum / 900.0f, 1e-5f);
        // The update above already counts as the first tick. The limit of 1000 ends the loop if
        // the shield stops short of its maximum.
        int ticks = 1;
        while (filling.GetShield() < maximum && ticks < 1000)
        {
            filling.Update();
            ++ticks;
        }
        // Adding a rounded step 900 times can end slightly below the maximum, which would cost a
        // 901st tick. The several maxima guard against that, and the equality after it against
        // overshooting.
        EXPECT_EQ(ticks, 900) << maximum;
        EXPECT_EQ(filling.GetShield(), maximum);
    }

    CEntity craft(nullptr);
    craft.SetMaxShield(250.0f);

    craft.SetShield(100.0f);
    craft.StunFrames = 2;
    craft.YawRate = 0.01f;
    craft.Update();
    EXPECT_EQ(craft.GetShield(), 100.0f);
    // While stunned the yaw rate is raised by 5 % before the usual 10 % decay: 0.01 x 1.05 x 0.9 =
    // 0.00945. The same tick uses up one of the two stun frames.
    EXPECT_NEAR(craft.YawRate, 0.01f * 1.05f * 0.9f, 1e-7f);
    EXPECT_EQ(craft.StunFrames, 1);

    craft.SetMaxShield(-1.0f); // ignored
    EXPECT_EQ(craft.GetMaxShield(), 250.0f);
    // A lower maximum pulls the current shield down with it, here from 100 to 50, so the shield
    // does not exceed its maximum.
    craft.SetMaxShield(50.0f);
    EXPECT_EQ(craft.GetShield(), 50.0f);
    craft.SetShield(-4.0f);
    EXPECT_EQ(craft.GetShield(), 0.0f);
}

// Shows the two halves of banking: Update pulls roll and pitch back towards level, while the turn
// calls change roll and yaw at once, without waiting for an update.
TEST_F(EntityTest, BankedTurnsLevelOut)
{
    // Unstunned, the roll and the pitch each lose 5 % per update; the roll is held within a quarter
    // turn either way, the pitch is not held.
    struct Case
    {
        float Angle;
        float RollAfter;
        float PitchAfter;
    };
    // An angle of 2 becomes 2 x 0.95 = 1.9. The pitch keeps that value, but the roll is cut to a
    // quarter turn, 1.5707964. An angle of 0.5 stays inside the limit and both become 0.475.
    for (const Case c :
         {Case{2.0f, 1.5707964f, 1.9f}, Case{0.5f, 0.475f, 0.475f}, Case{-2.0f, -1.5707964f, -1.9f}})
    {
        CEntity craft(nullptr);
        craft.Roll = c.Angle;
        craft.Pitch = c.Angle;
        craft.Update();
        EXPECT_NEAR(craft.Roll, c.RollAfter, 1e-6f) << c.Angle;
        EXPECT_NEAR(craft.Pitch, c.PitchAfter, 1e-6f) << c.Angle;
    }

    CEntity craft(nullptr);
    // Each unit of turn adds 0.025 to the roll and 0.01 to the yaw, negative for TurnLeft. Four
    // units right after two left therefore end at +0.05 and +0.02.
    craft.TurnLeft(2);
    EXPECT_FLOAT_EQ(craft.Roll, -0.05f);
    EXPECT_FLOAT_EQ(craft.Yaw, -0.02f);
    craft.TurnRight(4);
    EXPECT_FLOAT_EQ(craft.Roll, 0.05f);
    EXPECT_FLOAT_EQ(craft.Yaw, 0.02f);
}

// Glow and speed both settle where the gain per push equals the loss per tick. The acceleration is
// 20 / mass, so a mass of 20 gives a push of exactly 1.
TEST_F(EntityTest, EngineGlowAndSpeedSettle)
{
    CEntity craft(nullptr);
    craft.SetMass(20.0f);
    EXPECT_EQ(craft.GetAcceleration(), 1.0f);
    craft.Update();
    for (int tick = 1; tick <= 20; ++tick)
    {
        craft.Accelerate();
        craft.Update();
    }
    // Each tick makes the glow (glow + 1) x 0.95, which tends to 19. After 20 ticks it is 19 x (1
    // - 0.95^20), about 12.19, still below the limit of 16 that is reached after about 36 ticks.
    EXPECT_NEAR(craft.EngineGlow, 19.0f * (1.0f - std::pow(0.95f, 20.0f)), 1e-3f);
    for (int tick = 21; tick <= 400; ++tick)
    {
        craft.Accelerate();
        craft.Update();
    }
    EXPECT_EQ(craft.EngineGlow, 16.0f);
    // Damping of 0.97 per tick against one push per tick: 0.97 x acceleration / 0.03.
    EXPECT_NEAR(D3DXVec3Length(&craft.Velocity), 0.97f / 0.03f, 0.01f);

    CEntity slow(nullptr);
    // Braking lowers the glow below zero at once, and the next update brings it back to exactly 0
    // rather than to a damped -0.475.
    slow.Decelerate();
    EXPECT_EQ(slow.EngineGlow, -0.5f);
    slow.Update();
    EXPECT_EQ(slow.EngineGlow, 0.0f);
}

// A strafe changes the velocity directly, by 20 per unit, with no update in between: 0.5 left
// gives +10, then 1.0 right takes off 20 and gives -10.
TEST_F(EntityTest, StrafesPushSideways)
{
    CEntity craft(nullptr);
    craft.Forward = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    craft.StrafeLeft(0.5f);
    EXPECT_FLOAT_EQ(craft.Roll, -0.05f);
    // Heading -z (toward the viewer, y up, left-handed), the craft's left is +x.
    EXPECT_TRUE(Near(craft.Velocity, D3DXVECTOR3(10.0f, 0.0f, 0.0f)));
    craft.StrafeRight(1.0f);
    EXPECT_TRUE(Near(craft.Velocity, D3DXVECTOR3(-10.0f, 0.0f, 0.0f)));
}

// Target is a bare pointer to another craft, so it has to be let go in time. Update does so once
// the target is not alive, and ForgetCraft does so at once, for the craft named.
TEST_F(EntityTest, UpdateDropsATargetThatIsNoLongerAlive)
{
    CEntity craft(nullptr);
    CEntity target(nullptr);
    craft.Target = &target;
    // AimHighlight lasts for one update only: it is cleared even though the target is alive and
    // stays selected.
    craft.AimHighlight = 2;
    craft.Update();
    EXPECT_EQ(craft.Target, &target);
    EXPECT_EQ(craft.AimHighlight, 0);
    target.LifeState = kDying;
    craft.Update();
    EXPECT_EQ(craft.Target, nullptr);

    craft.Target = &target;
    craft.ForgetCraft(&target);
    EXPECT_EQ(craft.Target, nullptr);
}

TEST_F(EntityTest, WarpInFadesOutInAboutThirtyFourUpdates)
{
    CEntity craft(nullptr);
    craft.BeginWarpEffect();
    int updates = 0;
    // The limit of 100 keeps the loop from running forever if the warp never ends. The fade must
    // end at exactly 0, not slightly below it.
    while (craft.WarpState == kWarpIn && updates < 100)
    {
        craft.Update();
        ++updates;
    }
    EXPECT_EQ(updates, 34);
    EXPECT_EQ(craft.WarpFade, 0.0f);
}

// A copy takes over the configuration (mass, shield, side, weapon type and barrels) but none of
// the source's running state: reload, fire request, score, kill value, life state and target
// return to their starting values. A dying source thus yields a living copy.
TEST_F(EntityTest, ACopyTakesTheSetUpAndStartsAfresh)
{
    CEntity source(nullptr);
    source.SetMass(2.0f);
    source.SetMaxShield(300.0f);
    source.SetShield(120.0f);
    source.Side = kSideJyin;
    source.Weapon.SetType(kWeaponJyinHeavy);
    source.Weapon.SetNumBarrels(3);
    source.Weapon.ReloadCounter = 7;
    source.FireFlag = 1;
    source.Score = 40;
    source.KillValue = 9;
    source.LifeState = kDying;
    CEntity target(nullptr);
    source.Target = &target;
    source.Position = D3DXVECTOR3(5.0f, 0.0f, 5.0f);

    const CEntity copy(source);
    EXPECT_EQ(copy.Kind, kKindEntity);
    // The mass shows through the acceleration: 20 / 2 = 10.
    EXPECT_EQ(copy.GetAcceleration(), 10.0f);
    EXPECT_EQ(copy.MaxShield, 300.0f);
    EXPECT_EQ(copy.Shield, 120.0f);
    EXPECT_EQ(copy.Side, kSideJyin);
    EXPECT_EQ(copy.Weapon.Type, kWeaponJyinHeavy);
    EXPECT_EQ(copy.Weapon.Barrels, 3);
    EXPECT_EQ(copy.Weapon.ReloadCounter, 0);
    EXPECT_EQ(copy.FireFlag, 0);
    EXPECT_EQ(copy.Score, 0u);
    EXPECT_EQ(copy.KillValue, 1);
    EXPECT_EQ(copy.LifeState, kAlive);
    EXPECT_EQ(copy.Target, nullptr);
    EXPECT_EQ(copy.PreviousPosition, copy.Position); // effects before the first save see the craft itself
}

// FireFlag is a request for one volley. FireShots returns early without it, and otherwise clears
// it, so a craft must ask again for each volley.
TEST_F(EntityTest, FireShotsFiresOnlyWhenAsked)
{
    CPointerList<CShot> shots(10);
    CPointerList<CPod> pods(1);
    CEntity craft(nullptr);
    PlaceCraft(craft, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    craft.FireShots(shots, pods);
    EXPECT_EQ(shots.GetCount(), 0);
    EXPECT_EQ(Traces("CEntity::FireShots"),
              (std::vector<std::string>{"Entering CEntity::FireShots!",
                                        "Don't Want to Fire - Leaving FireShots!"}));

    craft.FireFlag = 1;
    craft.FireShots(shots, pods);
    EXPECT_EQ(craft.FireFlag, 0);
    EXPECT_EQ(shots.GetCount(), 1);

    CEntity homing(nullptr);
    PlaceCraft(homing, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    homing.Weapon.SetType(kWeaponHomingLock);
    homing.Weapon.SetNumBarrels(4);
    CEntity enemy(nullptr);
    PlaceCraft(enemy, D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    homing.AddLockTarget(&enemy);
    EXPECT_TRUE(homing.IsTargetLocked(&enemy));
    EXPECT_FALSE(homing.IsTargetLocked(nullptr));
    EXPECT_EQ(homing.GetLockCount(), 1);
    EXPECT_EQ(craft.GetLockCount(), 0); // not a homing weapon
    homing.FireFlag = 1;
    homing.FireShots(shots, pods);
    // One shot from the first craft plus one for each of the four homing barrels, although only
    // one target is locked. Firing also empties the lock list, so targets must be locked anew.
    EXPECT_EQ(shots.GetCount(), 5);
    EXPECT_EQ(shots.GetAt(4)->Type, kWeaponHomingLock);
    EXPECT_EQ(homing.GetLockCount(), 0);
}

// Gives the effect tests a ready scene: a craft of radius 8 at the origin, heading -z, with the
// camera behind it at z = 100. RenderEffects queues flashes and glow as billboards but draws the
// exhaust directly, so the two are counted in different places.
class EntityEffectsTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        CreateDevice();
        BeginScene();
        CameraState::Eye = D3DXVECTOR3(0.0f, 0.0f, 100.0f);
        PlaceCraft(m_craft, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 8.0f);
        // The effects use the saved previous state, so it is saved after the craft is placed;
        // otherwise they would start from an older position.
        m_craft.SavePreviousState();
        m_craft.Visible = 1;
    }

    int ExhaustDraws() const
    {
        // Counts only the draw call that the exhaust cone uses; a comparison adds 1 or 0.
        int count = 0;
        for (const d3d8::testing::Draw& draw : d3d8::testing::Draws())
            count += draw.call == "DrawIndexedPrimitiveUP";
        return count;
    }

    CEntity m_craft{nullptr};
};

TEST_F(EntityEffectsTest, AnAlliedCraftShowsFlashesGlowAndExhaust)
{
    m_craft.Weapon.FlashAlphas[0] = 192;
    m_craft.EngineGlow = 3.0f;
    m_craft.FlickerCounter = 4;
    ASSERT_EQ(m_craft.RenderEffects(), 0);
    // Stops the test here on a wrong count, since the entries read below might not exist.
    ASSERT_EQ(Billboard.GetCount(), 2);
    EXPECT_EQ(Billboard.GetEntry(0).TextureId, 501); // the muzzle flash
    const BillboardEntry& glow = Billboard.GetEntry(1);
    EXPECT_EQ(glow.TextureId, 500);
    EXPECT_EQ(glow.Color, 0xA0FFFFFFu);
    // One base radius behind the centre (+z here), then a quarter radius toward the camera.
    EXPECT_TRUE(Near(glow.Position, D3DXVECTOR3(0.0f, 0.0f, 10.0f)));
    EXPECT_EQ(ExhaustDraws(), 1);
    // The length follows the craft and its engine: radius 8, plus glow 3, plus 1, makes 12.
    EXPECT_EQ(m_craft.Exhaust.Length, 8.0f + 3.0f + 1.0f);
    EXPECT_EQ(Traces("CEntity::RenderEffects").back(), "Leaving CEntity::RenderEffects!");
}

TEST_F(EntityEffectsTest, WhoShowsWhichEffects)
{
    struct Case
    {
        Side CraftSide;
        ObjectKind Kind;
        bool Warping;
        int Billboards;
        int Exhausts;
    };
    // An alliance craft shows muzzle flash, glow and exhaust, a docking point the muzzle flash
    // alone, and a Jyin craft none of these even with its flash set. The warp flash is independent
    // of side and adds one billboard.
    const Case cases[] = {
        {kSideJyin, kKindEntity, false, 0, 0},
        {kSideJyin, kKindEntity, true, 1, 0},            // only the warp flash
        {kSideAlliance, kKindDockingPoint, false, 1, 0}, // muzzle flash, no exhaust
        {kSideAlliance, kKindEntity, true, 3, 1},
    };
    for (const Case& c : cases)
    {
        // Billboards and logged draws add up, so both are emptied or a row would also count those
        // of the rows before it.
        Billboard.ResetAllEntries(1);
        d3d8::testing::ClearLog();
        m_craft.Side = c.CraftSide;
        m_craft.Kind = c.Kind;
        m_craft.Weapon.FlashAlphas[0] = 192;
        m_craft.WarpState = c.Warping ? kWarpIn : kWarpNone;
        m_craft.WarpFade = 0.5f;
        ASSERT_EQ(m_craft.RenderEffects(), 0);
        EXPECT_EQ(Billboard.GetCount(), c.Billboards) << c.CraftSide << " " << c.Kind;
        EXPECT_EQ(ExhaustDraws(), c.Exhausts) << c.CraftSide << " " << c.Kind;
        if (c.Warping)
        {
            // The warp flash is queued last, after any muzzle flash and glow, so it is the entry
            // at count - 1.
            const BillboardEntry& flash = Billboard.GetEntry(c.Billboards - 1);
            EXPECT_EQ(flash.TextureId, 404);
            EXPECT_EQ(flash.Color, 0x7FFFFFFFu); // alpha 127 of 255 x 0.5
            EXPECT_TRUE(Near(flash.Position, D3DXVECTOR3(0.0f, 0.0f, 14.0f)));
        }
    }
}

// RenderEffects has two early exits, both of which return 0. The last trace tells them apart, and
// the muzzle flash is set so that there would be something to show.
TEST_F(EntityEffectsTest, NothingIsDrawnOutOfViewOrFarAway)
{
    m_craft.Weapon.FlashAlphas[0] = 192;
    m_craft.Visible = 0;
    ASSERT_EQ(m_craft.RenderEffects(), 0);
    EXPECT_EQ(Traces("CEntity::RenderEffects").back(), "Not On Screen - Leaving RenderEffects!");

    m_craft.Visible = 1;
    CameraState::Eye = D3DXVECTOR3(0.0f, 0.0f, 4001.0f);
    ASSERT_EQ(m_craft.RenderEffects(), 0);
    EXPECT_EQ(Traces("CEntity::RenderEffects").back(), "Too Far Away - Leaving RenderEffects!");
    EXPECT_EQ(Billboard.GetCount(), 0);
    EXPECT_EQ(ExhaustDraws(), 0);
}

TEST_F(EntityEffectsTest, AFailedExhaustIsReported)
{
    d3d8::testing::FailCall("DrawIndexedPrimitiveUP", D3DERR_INVALIDCALL);
    EXPECT_EQ(m_craft.RenderEffects(), D3DERR_INVALIDCALL);
    // The message appears twice because the failure is reported at both levels, first by
    // CExhaust::Render and then by its caller, whose name the last entry carries.
    EXPECT_EQ(ReportedMessages(),
              (std::vector<std::string>{"Render Exhaust Failed!", "Render Exhaust Failed!"}));
    EXPECT_EQ(ReportedErrors().back().Name, "CEntity::RenderEffects");
}
} // namespace
