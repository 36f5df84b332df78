/*
 * Checks how CWeapon derives its values from type and damage level and turns them into shots in a
 * caller's list. Fire sends a volley along the nose, FireAt and FireAtTarget turn it onto a
 * target, FireHLW spends collected locks on homing missiles, and FireFromPod fires for a pod. A
 * volley needs a reload counter of zero and sets it again, so tests step Update or clear the
 * counter between volleys. Firing also fills the flash fields, which Update fades and rolls and
 * RenderMuzzleFlashes queues. Two rotation helpers are tested on their own, and the last part
 * repeats the volleys with turned firers.
 */
#include "tests/world_support/WorldFixture.h"

#include "graphics/Billboard.h"
#include "platform/win32/crt.h"

#include <cmath>

namespace
{
using WeaponTest = WorldTest;

TEST_F(WeaponTest, TypesAndLevelsGiveTheirValues)
{
    struct Case
    {
        WeaponType Type;
        int Level;
        int Damage;
        int Reload;
        float Range;
        float Speed;
        D3DCOLORVALUE Color1;
        D3DCOLORVALUE Color2;
    };
    // Damage grows by a fifth of the type's base per level: 40 x (1 + 0.2 x 3) = 64 at level 3 and
    // 40 x 3 = 120 at level 10. Type 0 also loses red as the level rises, 0.05 per level in Color1
    // and 0.0375 in Color2, so level 3 gives 0.85 and 0.8875.
    const Case cases[] = {
        {0, 0, 40, 10, 1500.0f, 50.0f, {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f}},
        {0, 3, 64, 10, 1500.0f, 50.0f, {0.85f, 1.0f, 0.0f, 1.0f}, {0.8875f, 1.0f, 0.0f, 1.0f}},
        {0, 10, 120, 10, 1500.0f, 50.0f, {0.5f, 1.0f, 0.0f, 1.0f}, {0.625f, 1.0f, 0.0f, 1.0f}},
        {1, 10, 75, 16, 1500.0f, 25.0f, {1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.25f, 0.0f, 1.0f}},
        {2, 0, 50, 24, 1500.0f, 25.0f, {1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.5f, 0.0f, 1.0f}},
        {3, 1, 90, 32, 1500.0f, 25.0f, {1.0f, 0.0f, 0.0f, 1.0f}, {0.75f, 0.0f, 1.0f, 1.0f}},
        {4, 0, 200, 120, 1500.0f, 25.0f, {0.0f, 1.0f, 1.0f, 1.0f}, {96.0f / 255.0f, 1.0f, 1.0f, 1.0f}},
        // A type without damage keeps the colours it had (here those of type 4).
        {9, 5, 0, 120, 2000.0f, 0.0f, {0.0f, 1.0f, 1.0f, 1.0f}, {96.0f / 255.0f, 1.0f, 1.0f, 1.0f}},
    };
    // One weapon runs through the whole table, and the last row depends on that: it expects the
    // colours left by the row before it. Reordering the rows changes what it has to expect.
    CWeapon weapon;
    for (const Case& c : cases)
    {
        weapon.SetDamageLevel(c.Level);
        weapon.SetType(c.Type);
        EXPECT_EQ(weapon.Damage, c.Damage) << c.Type << " level " << c.Level;
        EXPECT_EQ(weapon.ReloadTime, c.Reload) << c.Type;
        EXPECT_EQ(weapon.Range, c.Range) << c.Type;
        EXPECT_EQ(weapon.ShotSpeed, c.Speed) << c.Type;
        EXPECT_FLOAT_EQ(weapon.Color1.r, c.Color1.r) << c.Type;
        EXPECT_FLOAT_EQ(weapon.Color1.g, c.Color1.g) << c.Type;
        EXPECT_FLOAT_EQ(weapon.Color2.r, c.Color2.r) << c.Type;
        EXPECT_FLOAT_EQ(weapon.Color2.g, c.Color2.g) << c.Type;
        EXPECT_FLOAT_EQ(weapon.Color2.b, c.Color2.b) << c.Type;
        EXPECT_EQ(weapon.Color2.a, 1.0f);
    }
    // A level outside 0 to 10 is held at the nearer end instead of being refused.
    weapon.SetDamageLevel(-3);
    EXPECT_EQ(weapon.DamageLevel, 0);
    weapon.SetDamageLevel(14);
    EXPECT_EQ(weapon.DamageLevel, 10);
}

TEST_F(WeaponTest, BarrelCountsAreHeldAndDropTheLocks)
{
    CWeapon weapon;
    weapon.SetType(kWeaponHomingLock);
    weapon.SetNumBarrels(4);
    CEntity enemy(nullptr);
    // There has to be a lock before the barrel count changes, or the lock count of zero below
    // would prove nothing.
    ASSERT_EQ(weapon.AddLock(&enemy), 1);
    weapon.SetNumBarrels(20);
    EXPECT_EQ(weapon.Barrels, 12);
    EXPECT_EQ(weapon.GetLockCount(), 0);
    EXPECT_EQ(weapon.Locks.GetCapacity(), 12);
    weapon.SetNumBarrels(-1);
    EXPECT_EQ(weapon.Barrels, 0);
}

TEST_F(WeaponTest, AVolleyFansItsMuzzlesAcrossTheNose)
{
    struct Case
    {
        int Barrels;
        std::vector<float> Degrees;
    };
    const Case cases[] = {{1, {0.0f}}, {2, {-22.5f, 22.5f}}, {3, {-33.75f, 0.0f, 33.75f}}};
    for (const Case& c : cases)
    {
        CPointerList<CShot> shots(20);
        // Each case gets a new firer, because a reused one would still be reloading from the case
        // before and would fire nothing.
        CEntity firer(nullptr);
        PlaceCraft(firer, D3DXVECTOR3(100.0f, 0.0f, 50.0f), 20.0f);
        CEntity target(nullptr);
        firer.Target = &target;
        firer.Weapon.SetNumBarrels(c.Barrels);
        firer.Weapon.Fire(shots, &firer);
        ASSERT_EQ(shots.GetCount(), c.Barrels);
        for (int i = 0; i < c.Barrels; ++i)
        {
            const CShot* shot = shots.GetAt(i);
            // Barrel 0 has the negative angle, which lies on the +x side of a nose along -z. With
            // two barrels it sits at x = 100 + 13 x sin 22.5 = 104.97 and z = 50 - 13 x cos 22.5 =
            // 37.99.
            const float angle = c.Degrees[i] * 3.14159265f / 180.0f;
            // 0.65 radii ahead (-z), turned about y by the barrel's angle.
            const D3DXVECTOR3 muzzle(100.0f - 13.0f * std::sin(angle), 0.0f, 50.0f - 13.0f * std::cos(angle));
            EXPECT_TRUE(Near(shot->Position, muzzle, 1e-3f)) << c.Barrels << " barrel " << i;
            EXPECT_TRUE(Near(firer.Weapon.MuzzlePositions[i], muzzle, 1e-3f));
            EXPECT_TRUE(Near(shot->Velocity, D3DXVECTOR3(0.0f, 0.0f, -50.0f))); // all parallel
            EXPECT_TRUE(Near(shot->Direction, D3DXVECTOR3(0.0f, 0.0f, -1.0f)));
            EXPECT_EQ(shot->Firer, &firer);
            EXPECT_EQ(shot->Target, &target);
            EXPECT_EQ(shot->Damage, 40);
            EXPECT_EQ(shot->Range, 1500.0f);
            EXPECT_EQ(firer.Weapon.FlashAlphas[i], 192);
        }
        EXPECT_EQ(firer.Weapon.FlashSize, 20.0f);
        EXPECT_FLOAT_EQ(firer.Weapon.FlashColor[0], 1.0f);
        EXPECT_EQ(firer.Weapon.ReloadCounter, 10);
    }
}

TEST_F(WeaponTest, ReloadAndFlashesCountDown)
{
    CPointerList<CShot> shots(20);
    CEntity firer(nullptr);
    PlaceCraft(firer, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    CWeapon& weapon = firer.Weapon;
    weapon.Fire(shots, &firer);
    EXPECT_EQ(SoundsPlayed(), 1);
    weapon.Fire(shots, &firer); // reloading: nothing
    EXPECT_EQ(shots.GetCount(), 1);
    EXPECT_EQ(SoundsPlayed(), 1);
    // This flash loses 100 per update and stops at zero, so it goes 192, 92, 0.
    weapon.Update();
    EXPECT_EQ(weapon.FlashAlphas[0], 92);
    weapon.Update();
    EXPECT_EQ(weapon.FlashAlphas[0], 0);
    // Two updates have already run, so these eight complete the reload time of ten.
    for (int tick = 2; tick < 10; ++tick)
        weapon.Update();
    EXPECT_EQ(weapon.ReloadCounter, 0);

    weapon.SetType(kWeaponHomingLock);
    // A homing flash fades by only 10 per update: 25 updates leave 5 and the 26th ends at 0. Slot
    // 1 fades as well, although the weapon has a single barrel.
    weapon.FlashAlphas[1] = 255;
    int seen = 0;
    while (weapon.FlashAlphas[1] > 0)
    {
        ++seen;
        weapon.Update();
    }
    EXPECT_EQ(seen, 26);

    // With no barrels there is no volley, so the reload must not start either.
    CWeapon none;
    none.SetNumBarrels(0);
    none.Fire(shots, &firer);
    EXPECT_EQ(none.ReloadCounter, 0);
    EXPECT_EQ(shots.GetCount(), 1);
}

TEST_F(WeaponTest, EveryUpdateRollsTheFlashAnew)
{
    CWeapon weapon;
    for (int seed : {5, 77})
    {
        GameSrand(seed);
        // The two numbers are drawn in the order the updates will draw them, and the seed is then
        // set again so the weapon sees the same sequence. This works only while Update takes
        // exactly one number per call; an extra draw would shift the second roll.
        const float first = static_cast<float>(GameRand()) / 32767.0f * 6.2831855f;
        const float second = static_cast<float>(GameRand()) / 32767.0f * 6.2831855f;
        GameSrand(seed);
        for (float roll : {first, second})
        {
            weapon.Update();
            // A roll about the view axis alone.
            const D3DXQUATERNION& q = weapon.FlashRotation;
            EXPECT_NEAR(q.x, 0.0f, 1e-6f) << seed;
            EXPECT_NEAR(q.y, 0.0f, 1e-6f) << seed;
            // A quaternion holds half the angle of its turn, hence the sine and cosine of roll / 2
            // in z and w.
            EXPECT_NEAR(q.z, std::sin(roll * 0.5f), 1e-5f) << seed;
            EXPECT_NEAR(q.w, std::cos(roll * 0.5f), 1e-5f) << seed;
        }
    }
}

TEST_F(WeaponTest, ACopyTakesTheSetUpButStartsAfresh)
{
    CWeapon source;
    source.SetType(kWeaponHomingLock);
    source.SetNumBarrels(6);
    source.SetDamageLevel(4);
    source.Alternate = 1;
    source.ReloadCounter = 33;
    source.NextBarrel = 2;
    source.FlashSize = 24.0f;
    source.FlashAlphas[1] = 255;
    source.MuzzlePositions[1] = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    CEntity locked(nullptr);
    // AddLock refuses while the weapon reloads, so the counter is cleared for the call and put
    // back to 33 afterwards. That leaves the source with both a lock and a running reload, neither
    // of which the copy may take.
    source.ReloadCounter = 0;
    ASSERT_EQ(source.AddLock(&locked), 1);
    source.ReloadCounter = 33;

    CWeapon copy;
    // The copy first gets values of its own in the fields that CopyFrom has to reset. On a fresh
    // weapon the zeros expected below could pass without any reset.
    copy.SetType(kWeaponJyinHeavy);
    copy.ReloadCounter = 7;
    copy.NextBarrel = 4;
    copy.FlashAlphas[1] = 100;
    copy.MuzzlePositions[1] = D3DXVECTOR3(9.0f, 9.0f, 9.0f);
    copy.FlashSize = 5.0f;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Type, kWeaponHomingLock);
    EXPECT_EQ(copy.Barrels, 6);
    EXPECT_EQ(copy.DamageLevel, 4);
    EXPECT_EQ(copy.Damage, 360); // 200 x 1.8, recomputed for the type
    EXPECT_EQ(copy.ReloadTime, 120);
    EXPECT_EQ(copy.Alternate, 1);
    EXPECT_EQ(copy.ReloadCounter, 0);
    EXPECT_EQ(copy.NextBarrel, 0);
    EXPECT_EQ(copy.FlashAlphas[1], 0);
    EXPECT_EQ(copy.MuzzlePositions[1], D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // A size of 1 is neither the source's 24 nor the copy's old 5, so it shows a reset and not a
    // copied or untouched value.
    EXPECT_EQ(copy.FlashSize, 1.0f);
    EXPECT_EQ(copy.GetLockCount(), 0);
    EXPECT_EQ(copy.Locks.GetCapacity(), source.Locks.GetCapacity());
    EXPECT_FLOAT_EQ(copy.Color1.g, 1.0f);
    EXPECT_FLOAT_EQ(copy.Color1.r, 0.0f);
}

TEST_F(WeaponTest, AlternatingBarrelsFireInTurnAtHalfTheReload)
{
    CPointerList<CShot> shots(20);
    CEntity firer(nullptr);
    PlaceCraft(firer, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 20.0f);
    firer.Weapon.SetNumBarrels(2);
    firer.Weapon.Alternate = 1;
    // The factor is the sine of 22.5 degrees, so the two muzzles lie 4.97 to either side. The
    // third entry repeats the first, which checks that the turn passes back to barrel 0 after the
    // last one.
    const float sides[] = {13.0f * 0.38268343f, -13.0f * 0.38268343f, 13.0f * 0.38268343f};
    for (float x : sides)
    {
        firer.Weapon.Fire(shots, &firer);
        // The reload time of 10 is halved to 5 here. The five updates at the end of the loop bring
        // it exactly to zero; with fewer, the next Fire would do nothing.
        EXPECT_EQ(firer.Weapon.ReloadCounter, 5);
        ASSERT_EQ(shots.GetCount(), 1);
        EXPECT_NEAR(shots.GetAt(0)->Position.x, x, 1e-3f);
        shots.RemoveAll();
        for (int tick = 0; tick < 5; ++tick)
            firer.Weapon.Update();
    }
}

TEST_F(WeaponTest, AFullShotListEndsTheVolleyButStillReloads)
{
    CPointerList<CShot> shots(2);
    CEntity firer(nullptr);
    PlaceCraft(firer, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    firer.Weapon.SetNumBarrels(5);
    // The list takes two of the five shots and the volley ends there. It still counts as fired:
    // the full reload starts, and there is one sound for the volley, not one per shot.
    firer.Weapon.Fire(shots, &firer);
    EXPECT_EQ(shots.GetCount(), 2);
    EXPECT_EQ(firer.Weapon.ReloadCounter, 10);
    EXPECT_EQ(SoundsPlayed(), 1);
}

TEST_F(WeaponTest, AimedVolleysLeadMovingCraftButNotDockingPoints)
{
    CPointerList<CShot> shots(20);
    CEntity firer(nullptr);
    PlaceCraft(firer, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    firer.Weapon.SetType(kWeaponJyinLight);
    CEntity target(nullptr);
    PlaceCraft(target, D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
    target.Velocity = D3DXVECTOR3(10.0f, 0.0f, 0.0f);

    firer.Weapon.FireAt(shots, &firer, nullptr); // neither given nor held: nothing
    EXPECT_EQ(shots.GetCount(), 0);

    firer.Target = &target;
    firer.Weapon.FireAtTarget(shots, &firer);
    ASSERT_EQ(shots.GetCount(), 1);
    // 1000 away at 25 per tick: 40 ticks of the target's motion.
    D3DXVECTOR3 lead(400.0f, 0.0f, -1000.0f);
    // The flight time is estimated once, from the present distance. The path to the led point is
    // about 1077 long, or 43 ticks, and the lead is not worked out again for it; a refined lead
    // would fail here.
    D3DXVec3Normalize(&lead, &lead);
    EXPECT_TRUE(Near(shots.GetAt(0)->Velocity, lead * 25.0f, 1e-3f));
    EXPECT_TRUE(Near(shots.GetAt(0)->Direction, lead, 1e-4f));
    EXPECT_EQ(shots.GetAt(0)->Target, &target);

    shots.RemoveAll();
    firer.Weapon.ReloadCounter = 0;
    // The target keeps its velocity of 10 per tick, so its kind alone decides that no lead is
    // taken.
    target.Kind = kKindDockingPoint;
    firer.Weapon.FireAt(shots, &firer, &target);
    ASSERT_EQ(shots.GetCount(), 1);
    EXPECT_TRUE(Near(shots.GetAt(0)->Direction, D3DXVECTOR3(0.0f, 0.0f, -1.0f), 1e-4f));

    // A weapon whose shots do not move has no lead to take: it aims at the moving target itself.
    shots.RemoveAll();
    firer.Weapon.SetType(7);
    firer.Weapon.ReloadCounter = 0;
    target.Kind = kKindEntity;
    // The offset is 500 long, which gives the direction (0.6, 0, -0.8). The muzzle lies 6.5 along
    // it, 0.65 of a radius of 10.
    target.SetPosition(D3DXVECTOR3(300.0f, 0.0f, -400.0f));
    firer.Weapon.FireAt(shots, &firer, &target);
    ASSERT_EQ(shots.GetCount(), 1);
    EXPECT_TRUE(Near(shots.GetAt(0)->Direction, D3DXVECTOR3(0.6f, 0.0f, -0.8f), 1e-4f));
    EXPECT_TRUE(Near(shots.GetAt(0)->Position, D3DXVECTOR3(0.6f, 0.0f, -0.8f) * 6.5f, 1e-4f));
}

class HomingTest : public WorldTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before any craft is placed. Four barrels give room for two
        // locks, and the radius of 10 puts the launch points 10 behind the centre and 5 above and
        // below it.
        WorldTest::SetUp();
        PlaceCraft(m_firer, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 10.0f);
        m_firer.Weapon.SetType(kWeaponHomingLock);
        m_firer.Weapon.SetNumBarrels(4);
    }
    // A living craft at the position, marked in view.
    CEntity& Enemy(int index, const D3DXVECTOR3& position)
    {
        // The craft live in the fixture, so another call with the same index moves the same
        // object, and a lock that holds its address now refers to the new position.
        PlaceCraft(m_enemies[index], position);
        m_enemies[index].CentreInView = 1;
        return m_enemies[index];
    }

    CEntity m_firer{nullptr};
    CEntity m_enemies[3]{CEntity(nullptr), CEntity(nullptr), CEntity(nullptr)};
};

TEST_F(HomingTest, LocksNeedALivingCraftAFreeSlotAndAReadyWeapon)
{
    CWeapon& weapon = m_firer.Weapon;
    CEntity& a = Enemy(0, D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    CEntity& b = Enemy(1, D3DXVECTOR3(100.0f, 0.0f, -500.0f));
    CEntity& c = Enemy(2, D3DXVECTOR3(-100.0f, 0.0f, -500.0f));
    EXPECT_EQ(weapon.AddLock(nullptr), 0);
    EXPECT_EQ(weapon.AddLock(&a), 1);
    EXPECT_EQ(weapon.AddLock(&a), 0); // already locked
    EXPECT_EQ(weapon.AddLock(&b), 1);
    EXPECT_EQ(weapon.AddLock(&c), 0); // 4 barrels hold 2 locks
    EXPECT_EQ(weapon.IsLocked(&a), 1);
    EXPECT_EQ(weapon.IsLocked(&c), 0);
    EXPECT_EQ(weapon.IsLocked(nullptr), 0);
    // A slot has to be free for the next check, or a full list could be what refuses the dying
    // craft.
    weapon.Locks.RemoveAll();

    c.LifeState = kDying;
    EXPECT_EQ(weapon.AddLock(&c), 0);
    weapon.ReloadCounter = 3;
    EXPECT_EQ(weapon.AddLock(&a), 0);
    weapon.ReloadCounter = 0;
    // Room for locks is half the barrel count, rounded down: four or five barrels hold two, one
    // holds none. The counter was cleared just before, so the reload cannot be the cause of the
    // refusal.
    weapon.SetNumBarrels(1);
    EXPECT_EQ(weapon.AddLock(&a), 0); // one barrel holds none

    CWeapon beam;
    // This weapon has enough barrels, is not reloading and is offered a living craft, so its type
    // is what refuses the lock.
    beam.SetNumBarrels(4);
    EXPECT_EQ(beam.AddLock(&a), 0);
    EXPECT_EQ(beam.IsLocked(&a), 0);
}

TEST_F(HomingTest, PruningKeepsLocksFrom200To2000InView)
{
    struct Case
    {
        float Distance;
        int InView;
        int OnScreenFlag;
        bool Kept;
    };
    // Both limits belong to the kept range, and a tenth beyond either one drops the lock. The last
    // two rows differ in the flag alone: when it is set, a craft out of view loses its lock; when
    // it is clear, the view does not matter.
    const Case cases[] = {
        {200.0f, 1, 1, true},   {2000.0f, 1, 1, true}, {199.9f, 1, 1, false},
        {2000.1f, 1, 1, false}, {500.0f, 0, 1, false}, {500.0f, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        m_firer.Weapon.Locks.RemoveAll();
        CEntity& enemy = Enemy(0, D3DXVECTOR3(c.Distance, 0.0f, 0.0f));
        enemy.CentreInView = c.InView;
        ASSERT_EQ(m_firer.Weapon.AddLock(&enemy), 1);
        m_firer.Weapon.PruneLocks(m_firer.Position, c.OnScreenFlag);
        EXPECT_EQ(m_firer.Weapon.GetLockCount(), c.Kept ? 1 : 0) << c.Distance << " " << c.InView;
    }

    CEntity& dying = Enemy(1, D3DXVECTOR3(500.0f, 0.0f, 0.0f));
    CEntity& alive = Enemy(2, D3DXVECTOR3(600.0f, 0.0f, 0.0f));
    m_firer.Weapon.Locks.RemoveAll();
    // The lock is taken while the craft still lives, since AddLock would refuse it later. Both
    // craft are within range, so only the life state can separate them when the firer updates.
    m_firer.Weapon.AddLock(&dying);
    m_firer.Weapon.AddLock(&alive);
    dying.LifeState = kDying;
    m_firer.Update(); // a craft prunes its homing weapon with the on-screen flag clear
    ASSERT_EQ(m_firer.Weapon.GetLockCount(), 1);
    EXPECT_EQ(m_firer.Weapon.Locks.GetAt(0)->Craft, &alive);

    // This craft is alive and in range, so pruning would keep it; ForgetCraft drops the lock
    // regardless.
    m_firer.Weapon.ForgetCraft(&alive);
    EXPECT_EQ(m_firer.Weapon.GetLockCount(), 0);
}

TEST_F(HomingTest, SharesFollowTheBearingOrder)
{
    struct Case
    {
        int Barrels;
        int Locks;
        std::vector<int> ShotsPerEnemy; // by enemy index
    };
    // Enemy 1, on the -x side, has the larger key: it comes first although it was locked second.
    const Case cases[] = {{4, 1, {4}}, {4, 2, {2, 2}}, {5, 2, {2, 3}}};
    // Five missiles on two locks make two each with one left over. The extra one goes to the first
    // lock in the bearing order, which is enemy 1, hence {2, 3} by enemy index.
    for (const Case& c : cases)
    {
        CPointerList<CShot> shots(20);
        // Changing the barrel count empties the lock list, so it has to come before AddLock. The
        // counter still stands at 120 from the previous case and would block the new locks.
        m_firer.Weapon.SetNumBarrels(c.Barrels);
        m_firer.Weapon.ReloadCounter = 0;
        CEntity* enemies[] = {&Enemy(0, D3DXVECTOR3(300.0f, 0.0f, -500.0f)),
                              &Enemy(1, D3DXVECTOR3(-300.0f, 0.0f, -500.0f))};
        for (int i = 0; i < c.Locks; ++i)
            ASSERT_EQ(m_firer.Weapon.AddLock(enemies[i]), 1);
        EXPECT_EQ(m_firer.Weapon.GetLockCount(), c.Locks); // five barrels hold two locks as well
        m_firer.Weapon.FireHLW(shots, &m_firer);
        ASSERT_EQ(shots.GetCount(), c.Barrels);
        std::vector<int> perEnemy(c.Locks, 0);
        // GetAt gives null past the last shot, and that ends the loop.
        for (int i = 0; CShot* shot = shots.GetAt(i); ++i)
        {
            for (int e = 0; e < c.Locks; ++e)
                perEnemy[e] += shot->Target == enemies[e];
            EXPECT_EQ(shot->Type, kWeaponHomingLock);
            EXPECT_EQ(shot->Velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f)); // they ramp up in flight
            EXPECT_EQ(shot->Damage, 200);
        }
        EXPECT_EQ(perEnemy, c.ShotsPerEnemy) << c.Barrels << " barrels";
        // A volley uses up its locks, so the next one needs new ones even after the reload has run
        // out.
        EXPECT_EQ(m_firer.Weapon.GetLockCount(), 0);
        EXPECT_EQ(m_firer.Weapon.ReloadCounter, 120);
        EXPECT_EQ(m_firer.Weapon.FlashAlphas[0], 255);
        EXPECT_EQ(m_firer.Weapon.FlashAlphas[1], 255);
        EXPECT_EQ(m_firer.Weapon.FlashSize, 24.0f);
    }
}

TEST_F(HomingTest, MissilesLeaveInPairsAboveAndBelowTheTail)
{
    CPointerList<CShot> shots(20);
    m_firer.Weapon.AddLock(&Enemy(0, D3DXVECTOR3(0.0f, 0.0f, -500.0f)));
    m_firer.Weapon.FireHLW(shots, &m_firer);
    ASSERT_EQ(shots.GetCount(), 4);
    for (int k = 0; k < 4; ++k)
    {
        const CShot* shot = shots.GetAt(k);
        EXPECT_TRUE(Near(shot->Position, D3DXVECTOR3(0.0f, k % 2 == 0 ? 5.0f : -5.0f, 10.0f))) << k;
        // Square to the side of the firer (+x for heading -z), fanned about the forward axis.
        EXPECT_NEAR(shot->Direction.z, 0.0f, 1e-5f) << k;
        // Integer division puts shots 0 and 1 in pair 0 and shots 2 and 3 in pair 1. The two
        // angles are 45 and 135 degrees, whose sines are equal, so the height is 0.707 for all
        // four. Which side each pair leaves toward is checked in the test with the turned firer.
        const float pair = static_cast<float>(k / 2);
        const float angle = (pair + 0.5f) * 3.1415927f / 2.0f;
        EXPECT_NEAR(std::fabs(shot->Direction.y), std::sin(angle), 1e-4f) << k;
    }
    EXPECT_NEAR(shots.GetAt(0)->Direction.y, -shots.GetAt(1)->Direction.y, 1e-5f);
    EXPECT_EQ(SoundsPlayed(), 1);

    // No lock, no volley.
    m_firer.Weapon.ReloadCounter = 0;
    m_firer.Weapon.FireHLW(shots, &m_firer);
    EXPECT_EQ(shots.GetCount(), 4);
    EXPECT_EQ(m_firer.Weapon.ReloadCounter, 0);
}

TEST_F(WeaponTest, MuzzleFlashesAreQueuedAsBillboards)
{
    CWeapon weapon;
    weapon.SetNumBarrels(3);
    // Slot 1 stays at zero and is skipped, so barrel 2 becomes entry 1 of the queue. In the
    // colour, the alpha of 192 is C0 and the green of 0.5 is cut to 7F.
    weapon.FlashAlphas[0] = 192;
    weapon.FlashAlphas[2] = 92;
    weapon.FlashAlphas[3] = 200; // beyond the barrel count
    weapon.FlashColor[0] = 1.0f;
    weapon.FlashColor[1] = 0.5f;
    weapon.FlashColor[2] = 0.0f;
    weapon.FlashSize = 20.0f;
    weapon.MuzzlePositions[2] = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    ASSERT_EQ(weapon.RenderMuzzleFlashes(), 0);
    ASSERT_EQ(Billboard.GetCount(), 2);
    EXPECT_EQ(Billboard.GetEntry(0).Color, 0xC0FF7F00u);
    EXPECT_EQ(Billboard.GetEntry(1).TextureId, 501);
    EXPECT_EQ(Billboard.GetEntry(1).Position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Billboard.GetEntry(1).Size, D3DXVECTOR3(20.0f, 20.0f, 20.0f));

    // The queue is emptied first, or the two entries from above would be counted again. A homing
    // flash has its own texture and is white: FlashColor is still orange here and must not show.
    Billboard.ResetAllEntries(1);
    weapon.SetType(kWeaponHomingLock);
    ASSERT_EQ(weapon.RenderMuzzleFlashes(), 0);
    ASSERT_EQ(Billboard.GetCount(), 2);
    EXPECT_EQ(Billboard.GetEntry(0).TextureId, 500);
    EXPECT_EQ(Billboard.GetEntry(0).Color, 0xC0FFFFFFu);
    EXPECT_EQ(Billboard.GetEntry(0).Orientation.w, 1.0f);
}

TEST_F(WeaponTest, TheFlashIsDrawnWithTheRollOfTheLastUpdate)
{
    // Each update rolls the flash afresh; what is queued between two updates carries that
    // update's roll, not the one before it nor none.
    CWeapon weapon;
    // The flash has to outlast both updates. At 100 per update, 255 leaves 155 and then 55,
    // whereas the 192 of a fired shot would reach zero on the second, and nothing would be queued.
    weapon.FlashAlphas[0] = 255;
    GameSrand(5);
    // A braced list is evaluated from left to right, so rolls[0] is the first number drawn and
    // belongs to the first update.
    const float rolls[] = {static_cast<float>(GameRand()) / 32767.0f * 6.2831855f,
                           static_cast<float>(GameRand()) / 32767.0f * 6.2831855f};
    // If the two rolls were nearly equal, a flash drawn with the earlier one could pass the checks
    // below.
    ASSERT_GT(std::fabs(rolls[0] - rolls[1]), 0.1f);
    GameSrand(5);
    for (float roll : rolls)
    {
        weapon.Update();
        Billboard.ResetAllEntries(1);
        ASSERT_EQ(weapon.RenderMuzzleFlashes(), 0);
        ASSERT_EQ(Billboard.GetCount(), 1);
        const D3DXQUATERNION& q = Billboard.GetEntry(0).Orientation;
        EXPECT_NEAR(q.x, 0.0f, 1e-6f) << roll;
        EXPECT_NEAR(q.y, 0.0f, 1e-6f) << roll;
        EXPECT_NEAR(q.z, std::sin(roll * 0.5f), 1e-5f) << roll;
        EXPECT_NEAR(q.w, std::cos(roll * 0.5f), 1e-5f) << roll;
    }
}

TEST(RotationArc, TurnsOneUnitVectorOntoAnother)
{
    struct Case
    {
        D3DXVECTOR3 From;
        D3DXVECTOR3 To;
    };
    // The pairs cover a quarter turn, a turn of about 143 degrees (dot product -0.8), and a
    // quarter turn from a slanted start.
    const Case cases[] = {
        {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.6f, 0.8f}},
        {{0.6f, 0.0f, 0.8f}, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        D3DXQUATERNION q;
        RotationArc(&q, &c.From, &c.To);
        D3DXMATRIX m;
        D3DXMatrixRotationQuaternion(&m, &q);
        D3DXVECTOR3 turned;
        D3DXVec3TransformCoord(&turned, &c.From, &m);
        EXPECT_TRUE(Near(turned, c.To, 1e-5f));
    }
    D3DXQUATERNION q;
    const D3DXVECTOR3 ahead(0.0f, 0.0f, -1.0f);
    RotationArc(&q, &ahead, &ahead);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    const D3DXVECTOR3 back(0.0f, 0.0f, 1.0f);
    // Opposite vectors have a zero cross product and so give no axis. The result fixed here is a
    // zero vector part with w at 0.5, which has length 0.5 and is no half turn. Turning a nose to
    // straight behind is tested through AimRotation instead.
    RotationArc(&q, &ahead, &back);
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_EQ(q.x * q.x + q.y * q.y + q.z * q.z, 0.0f);

    // A dot product rounded just below -1 gives no NaN.
    const D3DXVECTOR3 nearlyBack(1e-4f, 0.0f, 1.0f);
    // Lengthening one vector by a rounding step takes the dot product slightly below -1. One plus
    // that value is negative, and a square root of it would be NaN.
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &nearlyBack);
    const D3DXVECTOR3 scaled = ahead * 1.0000001f;
    RotationArc(&q, &scaled, &unit);
    EXPECT_FALSE(std::isnan(q.w));
    EXPECT_FALSE(std::isnan(q.x));
}
} // namespace

namespace
{
// The firer's nose for a yaw, pitch and roll: the -z axis raised by the pitch, then turned by the
// yaw (the roll spins about the nose and leaves it).
D3DXVECTOR3 NoseOf(float yaw, float pitch)
{
    // A positive yaw turns the nose to the left: level at yaw 0.7 it is about (-0.64, 0, -0.76),
    // and with all angles zero it is (0, 0, -1).
    return D3DXVECTOR3(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
}

// A point of the body's own frame in the world: rolled about z, pitched about x, turned about y,
// then moved to the body's position.
D3DXVECTOR3 BodyToWorld(const D3DXVECTOR3& local, const CEntity& body)
{
    D3DXMATRIX roll, pitch, yaw, rotation;
    D3DXMatrixRotationZ(&roll, body.Roll);
    D3DXMatrixRotationX(&pitch, body.Pitch);
    D3DXMatrixRotationY(&yaw, body.Yaw);
    // D3DX multiplies row vectors, so the leftmost matrix acts first: roll, then pitch, then yaw.
    // Another order gives another point as soon as two of the angles differ from zero.
    D3DXMatrixMultiply(&rotation, &roll, &pitch);
    D3DXMatrixMultiply(&rotation, &rotation, &yaw);
    D3DXVECTOR3 world;
    D3DXVec3TransformCoord(&world, &local, &rotation);
    return world + body.Position;
}

// A firer away from the origin, turned and moved once so that its matrix and nose are its own.
void Turn(CEntity& firer, float yaw, float pitch, float roll)
{
    PlaceCraft(firer, D3DXVECTOR3(100.0f, 30.0f, -40.0f), 20.0f);
    firer.Yaw = yaw;
    firer.Pitch = pitch;
    firer.Roll = roll;
    // The qualified name runs CObject's update alone and not the craft's own. The angles have to
    // be set before it, since Forward is worked out from them here.
    firer.CObject::Update();
}

struct Attitude
{
    float Yaw, Pitch, Roll;
};
// The first attitude is a plain yaw, easy to follow by hand. The second uses all three angles, so
// an ignored roll or a wrong order of rotations shows.
const Attitude Attitudes[] = {{0.7f, 0.0f, 0.0f}, {-1.2f, 0.3f, 0.5f}};

TEST(AimRotation, TurnsTheNoseOntoTheAimUpToAndIncludingStraightBehind)
{
    // Noses of the turned attitudes and straight up; aims from straight behind them to well off it,
    // toward either side.
    const D3DXVECTOR3 noses[] = {NoseOf(0.7f, 0.0f), NoseOf(-1.2f, 0.3f), {0.0f, 1.0f, 0.0f}};
    const float offBehind[] = {0.0f, 1e-5f, 1e-4f, 1e-3f, 1e-2f, 0.1f, 0.5f, 2.0f};
    for (const D3DXVECTOR3& nose : noses)
    {
        D3DXVECTOR3 side;
        const D3DXVECTOR3 x(1.0f, 0.0f, 0.0f);
        // The x axis serves only to find a direction square to the nose. None of the noses is
        // parallel to it, so the cross product is not zero. The second product gives a direction
        // square to both, so the aims leave straight behind along two different planes.
        D3DXVec3Cross(&side, &nose, &x);
        D3DXVec3Normalize(&side, &side);
        D3DXVECTOR3 other;
        D3DXVec3Cross(&other, &nose, &side);
        for (const D3DXVECTOR3& away : {side, other})
        {
            for (float angle : offBehind)
            {
                SCOPED_TRACE(::testing::Message()
                             << nose.x << ", " << nose.y << ", " << nose.z << " off by " << angle
                             << " toward " << away.x << ", " << away.y << ", " << away.z);
                // The aim lies at pi - angle from the nose. At 0 it is straight behind, where both
                // sides give the same aim; at 2.0 it is about 65 degrees off the nose and so ahead
                // of it.
                D3DXVECTOR3 aim = -std::cos(angle) * nose + std::sin(angle) * away;
                D3DXVec3Normalize(&aim, &aim);
                const D3DXQUATERNION q = AimRotation(nose, aim);
                EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
                D3DXMATRIX m;
                D3DXMatrixRotationQuaternion(&m, &q);
                D3DXVECTOR3 turned;
                D3DXVec3TransformCoord(&turned, &nose, &m);
                EXPECT_TRUE(Near(turned, aim, 2e-5f));
            }
        }
    }
}

TEST_F(WeaponTest, AStraightVolleyLeavesAlongTheTurnedNoseFromTheTurnedMuzzles)
{
    for (const Attitude& a : Attitudes)
    {
        SCOPED_TRACE(a.Yaw);
        CPointerList<CShot> shots(20);
        CEntity firer(nullptr);
        Turn(firer, a.Yaw, a.Pitch, a.Roll);
        EXPECT_TRUE(Near(firer.Forward, NoseOf(a.Yaw, a.Pitch), 1e-5f));
        firer.Weapon.SetNumBarrels(3);
        firer.Weapon.Fire(shots, &firer);
        ASSERT_EQ(shots.GetCount(), 3);
        const float degrees[] = {-33.75f, 0.0f, 33.75f};
        for (int i = 0; i < 3; ++i)
        {
            const CShot& shot = *shots.GetAt(i);
            EXPECT_TRUE(Near(shot.Velocity, NoseOf(a.Yaw, a.Pitch) * 50.0f, 1e-3f)) << i;
            EXPECT_TRUE(Near(shot.Direction, NoseOf(a.Yaw, a.Pitch), 1e-5f)) << i;
            const float angle = degrees[i] * 3.14159265f / 180.0f;
            // In the firer's own frame the nose is -z, so barrel 0 at -33.75 degrees lies at x =
            // 7.22 and z = -10.81 before BodyToWorld turns and moves it.
            const D3DXVECTOR3 local(-13.0f * std::sin(angle), 0.0f, -13.0f * std::cos(angle));
            EXPECT_TRUE(Near(shot.Position, BodyToWorld(local, firer), 1e-3f)) << i;
            EXPECT_TRUE(Near(firer.Weapon.MuzzlePositions[i], shot.Position, 1e-6f)) << i;
        }
        if (a.Pitch == 0.0f)
        {
            // Level: the middle muzzle is 0.65 radii along the nose.
            EXPECT_TRUE(Near(shots.GetAt(1)->Position,
                             firer.Position + 13.0f * D3DXVECTOR3(-std::sin(a.Yaw), 0.0f, -std::cos(a.Yaw)),
                             1e-3f));
        }
    }
}

TEST_F(WeaponTest, AnAimedVolleyFromATurnedFirerLeavesTowardItsTarget)
{
    struct Case
    {
        Attitude Firer;
        D3DXVECTOR3 TargetOffset;
    };
    const Case cases[] = {
        {{0.7f, 0.0f, 0.0f}, {300.0f, 0.0f, -200.0f}},
        {{0.7f, 0.0f, 0.0f}, {-500.0f, 0.0f, 100.0f}},
        {{-1.2f, 0.3f, 0.5f}, {200.0f, 150.0f, 400.0f}},
        // Straight behind the turned firer: the shot still leaves toward the target.
        {{0.7f, 0.0f, 0.0f}, -600.0f * NoseOf(0.7f, 0.0f)},
        {{-1.2f, 0.3f, 0.5f}, -600.0f * NoseOf(-1.2f, 0.3f)},
        {{0.7f, 0.0f, 0.0f}, -600.0f * NoseOf(0.7f, 0.0f) + D3DXVECTOR3(0.0f, 0.02f, 0.0f)},
        {{0.7f, 0.0f, 0.0f}, -600.0f * NoseOf(0.7f, 0.0f) + D3DXVECTOR3(0.01f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.Firer.Yaw << " at " << c.TargetOffset.x << ", "
                                          << c.TargetOffset.y << ", " << c.TargetOffset.z);
        CPointerList<CShot> shots(20);
        CEntity firer(nullptr);
        Turn(firer, c.Firer.Yaw, c.Firer.Pitch, c.Firer.Roll);
        firer.Weapon.SetType(kWeaponJyinLight);
        CEntity target(nullptr);
        PlaceCraft(target, firer.Position + c.TargetOffset);
        firer.Weapon.FireAt(shots, &firer, &target);
        ASSERT_EQ(shots.GetCount(), 1);
        // The target is given no velocity, so there is no lead and the aim is the plain offset. In
        // the last two rows it lies only some hundred-thousandths of a radian off straight behind,
        // where the axis of the turn is hardest to find.
        D3DXVECTOR3 aim = c.TargetOffset;
        D3DXVec3Normalize(&aim, &aim);
        const CShot& shot = *shots.GetAt(0);
        EXPECT_TRUE(Near(shot.Velocity, aim * 25.0f, 2e-3f));
        EXPECT_TRUE(Near(shot.Direction, aim, 1e-4f));
        // The condition lets the level rows straight behind through, but leaves out the one raised
        // by 0.02.
        if (c.Firer.Pitch == 0.0f && c.TargetOffset.y == 0.0f)
        {
            // Level and aimed in the plane: the muzzle is 0.65 radii along the aim.
            EXPECT_TRUE(Near(shot.Position, firer.Position + aim * 13.0f, 2e-3f));
        }
    }
}

TEST_F(WeaponTest, TheMuzzlesOfAnAimedVolleyFanAroundTheAim)
{
    // Level firer at yaw 0.7, target 60 degrees to its left in the plane: the fan turns with the aim.
    CPointerList<CShot> shots(20);
    CEntity firer(nullptr);
    Turn(firer, 0.7f, 0.0f, 0.0f);
    firer.Weapon.SetNumBarrels(3);
    const float bearing = 0.7f + 1.0471976f;
    CEntity target(nullptr);
    PlaceCraft(target, firer.Position + 800.0f * D3DXVECTOR3(-std::sin(bearing), 0.0f, -std::cos(bearing)));
    firer.Weapon.FireAt(shots, &firer, &target);
    ASSERT_EQ(shots.GetCount(), 3);
    const float degrees[] = {-33.75f, 0.0f, 33.75f};
    for (int i = 0; i < 3; ++i)
    {
        // The barrel angles add to the bearing of the aim, 0.7 + 1.0472 = 1.7472, and not to the
        // firer's yaw. A fan laid around the nose would be 60 degrees away.
        const float angle = bearing + degrees[i] * 3.14159265f / 180.0f;
        EXPECT_TRUE(Near(shots.GetAt(i)->Position,
                         firer.Position - 13.0f * D3DXVECTOR3(std::sin(angle), 0.0f, std::cos(angle)), 2e-3f))
            << i;
    }
}

TEST_F(HomingTest, MissilesFromATurnedFirerLeaveSquareToItsSideAndFanAroundItsNose)
{
    for (const Attitude& a : Attitudes)
    {
        SCOPED_TRACE(::testing::Message() << a.Yaw << ", " << a.Pitch << ", " << a.Roll);
        CPointerList<CShot> shots(20);
        Turn(m_firer, a.Yaw, a.Pitch, a.Roll);
        // The volley of the previous attitude left the reload running, and AddLock needs it at
        // zero. Turn has to come before Enemy as well, because the enemy is placed along the new
        // Forward.
        m_firer.Weapon.ReloadCounter = 0;
        m_firer.Weapon.AddLock(&Enemy(0, m_firer.Position + 500.0f * m_firer.Forward));
        m_firer.Weapon.FireHLW(shots, &m_firer);
        ASSERT_EQ(shots.GetCount(), 4);
        // Launch points above and below the tail in the firer's own frame: one radius behind,
        // half a radius up and down.
        EXPECT_TRUE(
            Near(m_firer.Weapon.MuzzlePositions[0], BodyToWorld({0.0f, 10.0f, 20.0f}, m_firer), 1e-4f));
        EXPECT_TRUE(
            Near(m_firer.Weapon.MuzzlePositions[1], BodyToWorld({0.0f, -10.0f, 20.0f}, m_firer), 1e-4f));
        if (a.Pitch == 0.0f && a.Roll == 0.0f)
        {
            const D3DXVECTOR3 tail =
                m_firer.Position + 20.0f * D3DXVECTOR3(std::sin(a.Yaw), 0.0f, std::cos(a.Yaw));
            EXPECT_TRUE(
                Near(m_firer.Weapon.MuzzlePositions[0], tail + D3DXVECTOR3(0.0f, 10.0f, 0.0f), 1e-4f));
        }
        // Level and square to the left of the nose (the yaw turned a quarter more), whatever the
        // pitch and roll; fanned about the nose by 45 degrees for the first pair and 135 for the
        // second, the even shot of a pair toward the nose's own up.
        const D3DXVECTOR3 nose = NoseOf(a.Yaw, a.Pitch);
        const D3DXVECTOR3 side(-std::cos(a.Yaw), 0.0f, std::sin(a.Yaw));
        D3DXVECTOR3 up;
        // For a level nose along -z this gives (0, 0, -1) x (-1, 0, 0) = (0, 1, 0). Swapping the
        // factors would turn up into down and exchange the two shots of each pair.
        D3DXVec3Cross(&up, &nose, &side);
        const float fan[] = {0.7853982f, 0.7853982f, 2.3561945f, 2.3561945f};
        for (int k = 0; k < 4; ++k)
        {
            const CShot& shot = *shots.GetAt(k);
            const float sign = k % 2 == 0 ? 1.0f : -1.0f;
            // The first pair has a positive cosine and leaves toward the side; at 135 degrees the
            // cosine is negative, so the second pair leaves toward the opposite one. The sign
            // parts the shots of a pair into up and down.
            const D3DXVECTOR3 expected = side * std::cos(fan[k]) + up * (sign * std::sin(fan[k]));
            EXPECT_TRUE(Near(shot.Direction, expected, 1e-4f)) << k;
            EXPECT_NEAR(D3DXVec3Dot(&shot.Direction, &nose), 0.0f, 1e-5f) << k;
            EXPECT_TRUE(Near(shot.Position, m_firer.Weapon.MuzzlePositions[k % 2], 1e-6f)) << k;
        }
    }
}

TEST_F(WeaponTest, APodAimsFromItsRimAtItsTargetWhereverItLies)
{
    // A pod's shot is turned from the -z nose onto the target; a target along +z lies straight
    // behind that nose.
    const D3DXVECTOR3 offsets[] = {
        {300.0f, -100.0f, 200.0f}, {0.0f, 0.0f, -500.0f},  {0.0f, 0.0f, 500.0f},
        {0.01f, 0.0f, 500.0f},     {0.0f, -0.02f, 500.0f}, {3.0f, 2.0f, 500.0f},
    };
    for (const D3DXVECTOR3& offset : offsets)
    {
        SCOPED_TRACE(::testing::Message() << offset.x << ", " << offset.y << ", " << offset.z);
        CPointerList<CShot> shots(20);
        CEntity owner(nullptr);
        CPod pod(&owner);
        pod.Position = D3DXVECTOR3(50.0f, 10.0f, -20.0f);
        pod.Weapon.ReloadCounter = 0;
        CEntity target(nullptr);
        PlaceCraft(target, pod.Position + offset);
        const int ammunition = pod.Ammunition;
        pod.Weapon.FireFromPod(shots, &pod, &target);
        ASSERT_EQ(shots.GetCount(), 1);
        D3DXVECTOR3 aim = offset;
        D3DXVec3Normalize(&aim, &aim);
        CShot& shot = *shots.GetAt(0);
        // The muzzle is 6 from the pod's centre toward the target, so it moves around the rim with
        // the aim instead of staying on the nose side.
        const D3DXVECTOR3 muzzle = pod.Position + aim * 6.0f;
        EXPECT_TRUE(Near(shot.Position, muzzle, 1e-4f));
        EXPECT_TRUE(Near(shot.Direction, aim, 1e-5f));
        EXPECT_TRUE(Near(shot.Velocity, aim * pod.Weapon.ShotSpeed, 1e-3f));
        // The shot carries the pod's owner as its firer and not the pod, while the ammunition is
        // taken from the pod itself.
        EXPECT_EQ(shot.Firer, &owner);
        EXPECT_EQ(shot.Target, &target);
        EXPECT_TRUE(Near(pod.Weapon.MuzzlePositions[0], shot.Position, 1e-6f));
        EXPECT_EQ(pod.Weapon.FlashAlphas[0], 192);
        // The flash takes the mean of the shot's two colours, part by part.
        EXPECT_FLOAT_EQ(pod.Weapon.FlashColor[0], (shot.Color1.r + shot.Color2.r) * 0.5f);
        EXPECT_FLOAT_EQ(pod.Weapon.FlashColor[1], (shot.Color1.g + shot.Color2.g) * 0.5f);
        EXPECT_EQ(pod.Ammunition, ammunition - 1);
        // In flight the shot keeps to the line from the pod to the target.
        shot.Update();
        EXPECT_TRUE(Near(shot.Position, muzzle + aim * pod.Weapon.ShotSpeed, 1e-3f));
    }
}
} // namespace
