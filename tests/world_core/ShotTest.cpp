/*
 * Checks a shot's life tick by tick: its defaults, its flight out to the range, the fade and
 * death, the steering of homing missiles and the trail it leaves. Arm gives a shot the numbers a
 * CWeapon holds for a type and a nose along -z, so the expected positions can be worked out by
 * hand. The tests then step CShot::Update and read the public fields. For the trail, Update has to
 * come before CreateNewTrailSegment, because a segment spans the distance covered by the last
 * move.
 */
#include "tests/world_support/WorldFixture.h"

#include "world/Trail.h"

#include <cmath>

namespace
{
using ShotTest = WorldTest;

// A shot as a weapon of the type builds it, at the origin heading -z.
void Arm(CShot& shot, WeaponType type)
{
    // The weapon is only a source of numbers, read at its starting damage level, and SetType has
    // to run before its fields are copied. The type is set on the shot as well because that is
    // what picks the shot's width.
    CWeapon weapon;
    weapon.SetType(type);
    shot.SetType(type);
    shot.Range = weapon.Range;
    shot.Speed = weapon.ShotSpeed;
    shot.Damage = weapon.Damage;
    shot.SetOrientation(D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(ShotTest, ANewShot)
{
    CShot shot;
    EXPECT_EQ(shot.Width, 5.0f);
    EXPECT_EQ(shot.Alpha, 255);
    EXPECT_EQ(shot.FirstSegment, 1);
    EXPECT_EQ(shot.State, kShotFlying);
    EXPECT_EQ(shot.Orientation.w, 1.0f);
    EXPECT_EQ(Traces("CShot"), (std::vector<std::string>{"Entering CShot Default Constructor!",
                                                         "Leaving CShot Default Constructor!"}));

    // SetType replaces the constructor's width of 5. The same shot goes through all the types, so
    // the width has to follow the latest one and keep nothing of the type before.
    for (WeaponType type : {0, 4, 8})
    {
        shot.SetType(type);
        EXPECT_EQ(shot.Width, 2.0f) << type;
    }
    for (WeaponType type : {1, 2, 3})
    {
        shot.SetType(type);
        EXPECT_EQ(shot.Width, 1.0f) << type;
    }

    // The vector comes back at length 50 with its direction kept: 45 x 50 / 75 = 30 and 60 x 50 /
    // 75 = 40.
    shot.SetVelocity(D3DXVECTOR3(0.0f, 45.0f, 60.0f)); // length 75
    EXPECT_TRUE(Near(shot.Velocity, D3DXVECTOR3(0.0f, 30.0f, 40.0f)));
}

TEST_F(ShotTest, ABeamFliesItsRangeThenFadesAndDies)
{
    CShot shot;
    Arm(shot, kWeaponBeam);
    int moves = 0;
    int fullAlphaMoves = 0;
    int updates = 0;
    // The limit of 100 updates ends the loop if the shot never dies, so the counts below fail
    // instead of the test hanging.
    while (shot.State != kShotDead && updates < 100)
    {
        const float z = shot.Position.z;
        shot.Update();
        ++updates;
        // The shot flies along z alone, so a changed z means that this update moved it.
        if (shot.Position.z != z)
        {
            ++moves;
            fullAlphaMoves += shot.Alpha == 255;
        }
    }
    // Thirty moves of 50 cover the range of 1500 exactly, which is not yet past it, so a 31st move
    // still runs at full alpha. Each of the 13 fading moves then takes 20 off: 255 - 13 x 20 = -5.
    // The last update finds the alpha used up and marks the shot dead without moving it.
    EXPECT_EQ(fullAlphaMoves, 31);
    EXPECT_EQ(moves, 31 + 13); // it moves on at full speed while it fades
    EXPECT_EQ(updates, 31 + 14);
    EXPECT_EQ(shot.Alpha, -5);
    EXPECT_EQ(Traces("CShot::Update").back(), "Just Died - Leaving CShot::Update!");
}

TEST_F(ShotTest, TheFirstMoveSetsTheCrossSection)
{
    CShot shot;
    Arm(shot, kWeaponBeam);
    shot.SetPosition(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    // The cross section is taken before the position changes, so its points keep z = 3 while the
    // shot ends at 3 - 50 = -47. Their order is the centre, plus and minus a2, then plus and minus
    // a1, each arm as long as the width.
    shot.Update();
    // Heading -z: a1 = d x up = (1, 0, 0), a2 = d x a1 = (0, -1, 0); width 2.
    const D3DXVECTOR3 expected[] = {
        {1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 3.0f}, {1.0f, 4.0f, 3.0f}, {3.0f, 2.0f, 3.0f}, {-1.0f, 2.0f, 3.0f}};
    for (int i = 0; i < kCrossSectionPoints; ++i)
        EXPECT_TRUE(Near(shot.CrossSection[i], expected[i])) << i;
    EXPECT_TRUE(Near(shot.Position, D3DXVECTOR3(1.0f, 2.0f, -47.0f)));
    EXPECT_EQ(shot.Travelled, 50.0f);

    shot.Update(); // later moves leave it to the trail segments
    EXPECT_TRUE(Near(shot.CrossSection[0], expected[0]));
}

TEST_F(ShotTest, FirersAndTargetsAreDroppedOnceNoLongerAlive)
{
    CEntity firer(nullptr);
    CEntity target(nullptr);
    CShot beam;
    Arm(beam, kWeaponBeam);
    beam.Firer = &firer;
    beam.Target = &target;
    beam.Update();
    EXPECT_EQ(beam.Firer, &firer);
    EXPECT_EQ(beam.Target, nullptr); // only a homing shot keeps a target

    // The life state is looked at inside Update, so the pointer to a dying firer stays until the
    // next call.
    firer.LifeState = kDying;
    beam.Update();
    EXPECT_EQ(beam.Firer, nullptr);

    CShot missile;
    Arm(missile, kWeaponHomingLock);
    missile.Firer = &firer;
    missile.Target = &target;
    // ForgetCraft clears the pointer at once, with no Update in between, whether the craft is held
    // as target or as firer.
    missile.ForgetCraft(&target);
    missile.ForgetCraft(&firer);
    EXPECT_EQ(missile.Target, nullptr);
    EXPECT_EQ(missile.Firer, nullptr);
}

TEST_F(ShotTest, AMissileSpeedsUpAndTurnsTowardItsTarget)
{
    CEntity target(nullptr);
    PlaceCraft(target, D3DXVECTOR3(300.0f, 0.0f, -300.0f));
    CShot missile;
    Arm(missile, kWeaponHomingLock);
    missile.Target = &target;
    missile.Update();
    EXPECT_FLOAT_EQ(missile.Travelled, 10.0f); // 40 % of 25 at launch
    EXPECT_GT(missile.Direction.x, 0.0f);      // turned a fifth of the way toward the target
    EXPECT_LT(missile.Direction.x, std::sin(3.14159265f / 4.0f));
    // The bearing is the cosine of the angle to the target before the turn, 0.707 for 45 degrees.
    // After the turn of 9 degrees it would be about 0.81, so this check tells the two apart.
    EXPECT_FLOAT_EQ(missile.LastBearing, std::cos(3.14159265f / 4.0f));

    // Once the target has died it flies straight on at its ramped speed and fades at its range.
    target.LifeState = kDying;
    const D3DXVECTOR3 heading = missile.Direction;
    int updates = 0;
    // At 10 or more per tick the remaining 1490 take at most 150 updates, well within the limit.
    while (missile.State == kShotFlying && updates < 500)
    {
        missile.Update();
        ++updates;
    }
    EXPECT_TRUE(Near(missile.Direction, heading));
    EXPECT_EQ(missile.Target, nullptr);
    EXPECT_GT(missile.Travelled, 1500.0f);
    EXPECT_EQ(missile.State, kShotFading);
}

TEST_F(ShotTest, AMissileTurnsByAShareThatGrowsWithItsFlightAndSpeedsUpToItsFullSpeed)
{
    struct Case
    {
        float Travelled; // of the range of 1500
        float Share;     // of the angle to the target turned in one tick
        float Speed;
    };
    // Both values follow from the part of the range flown before this move. The share is 0.2 plus
    // that part, held at 0.9; the speed is 25 x (0.4 + 0.6 x part). At 600 of 1500 the part is
    // 0.4: the missile turns 0.6 of 45 degrees, which is 27, and moves 25 x 0.64 = 16.
    const Case cases[] = {
        {0.0f, 0.2f, 10.0f},    // launch: a fifth, at 40 % of 25
        {600.0f, 0.6f, 16.0f},  // 0.4 flown: 0.2 + 0.4
        {1050.0f, 0.9f, 20.5f}, // 0.7 flown: held at 0.9
        {1350.0f, 0.9f, 23.5f}, // 0.9 flown
    };
    for (const Case& c : cases)
    {
        CEntity target(nullptr);
        PlaceCraft(target, D3DXVECTOR3(300.0f, 0.0f, -300.0f)); // 45 degrees to the right
        CShot missile;
        Arm(missile, kWeaponHomingLock);
        missile.Target = &target;
        // Travelled is set by hand while the missile still sits at the origin, so the position
        // after one update is simply the heading times the speed.
        missile.Travelled = c.Travelled;
        missile.Update();
        const float turned = c.Share * 0.7853982f;
        const D3DXVECTOR3 heading(std::sin(turned), 0.0f, -std::cos(turned));
        EXPECT_TRUE(Near(missile.Direction, heading, 1e-5f)) << c.Travelled;
        EXPECT_TRUE(Near(missile.Velocity, heading * c.Speed, 1e-4f)) << c.Travelled;
        EXPECT_TRUE(Near(missile.Position, heading * c.Speed, 1e-4f)) << c.Travelled;
        EXPECT_FLOAT_EQ(missile.Travelled, c.Travelled + c.Speed) << c.Travelled;
    }
}

TEST_F(ShotTest, AMissileTurnsAFifthOfTheWayAroundToATargetBehindIt)
{
    struct Attitude
    {
        float Yaw, Pitch, Roll;
    };
    const Attitude attitudes[] = {{0.0f, 0.0f, 0.0f}, {0.7f, 0.0f, 0.0f}, {-1.2f, 0.3f, 0.5f}};
    // How far the target lies off straight behind the missile.
    const float offBehind[] = {0.0f, 1e-4f, 1e-2f, 0.5f};
    for (const Attitude& a : attitudes)
    {
        for (float off : offBehind)
        {
            SCOPED_TRACE(::testing::Message()
                         << a.Yaw << ", " << a.Pitch << ", " << a.Roll << " off by " << off);
            CShot missile;
            Arm(missile, kWeaponHomingLock);
            const D3DXVECTOR3 start(40.0f, -20.0f, 60.0f);
            missile.SetPosition(start);
            D3DXQUATERNION attitude;
            D3DXQuaternionRotationYawPitchRoll(&attitude, a.Yaw, a.Pitch, a.Roll);
            missile.SetOrientation(attitude);
            const D3DXVECTOR3 heading = missile.Direction;
            // The side is a unit vector square to the heading, which puts toTarget at an angle of
            // pi - off from the heading. The cross product needs a heading that is not vertical,
            // and the attitudes above keep to that.
            D3DXVECTOR3 side;
            const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
            D3DXVec3Cross(&side, &heading, &up);
            D3DXVec3Normalize(&side, &side);
            const D3DXVECTOR3 toTarget = -std::cos(off) * heading + std::sin(off) * side;
            CEntity target(nullptr);
            PlaceCraft(target, start + 400.0f * toTarget);
            missile.Target = &target;
            missile.Update();

            const D3DXQUATERNION& q = missile.Orientation;
            EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
            // A fifth of the angle to the target, at 40 % of its speed.
            const float turned = 0.2f * (3.14159265f - off);
            // With off at 0 no side is nearer than another, so only the size of the turn can be
            // checked: a fifth of 180 degrees is 36, with a cosine of 0.809.
            EXPECT_NEAR(D3DXVec3Dot(&missile.Direction, &heading), std::cos(turned), 1e-5f);
            EXPECT_TRUE(Near(missile.Position, start + missile.Direction * 10.0f, 1e-4f));
            if (off > 0.0f)
            {
                // Toward the side the target lies on.
                const D3DXVECTOR3 expected = std::cos(turned) * heading + std::sin(turned) * side;
                EXPECT_TRUE(Near(missile.Direction, expected, 1e-4f));
            }
        }
    }
}

TEST_F(ShotTest, AMissileThatPassesItsTargetFades)
{
    struct Case
    {
        D3DXVECTOR3 TargetPosition;
        float LastBearing;
        ShotState After;
    };
    // The missile heads along -z, so a target at z = 100 has a bearing of -1. It counts as passed
    // only when the bearing is below zero after a positive LastBearing; abeam the bearing is 0,
    // which is not below it.
    const Case cases[] = {
        {{0.0f, 0.0f, 100.0f}, 0.5f, kShotFading}, // behind after being ahead: passed
        {{0.0f, 0.0f, 100.0f}, 0.0f, kShotFlying}, // behind from the start: still homing
        {{100.0f, 0.0f, 0.0f}, 0.5f, kShotFlying}, // exactly abeam: still homing
    };
    for (const Case& c : cases)
    {
        CEntity target(nullptr);
        PlaceCraft(target, c.TargetPosition);
        CShot missile;
        Arm(missile, kWeaponHomingLock);
        missile.Target = &target;
        missile.LastBearing = c.LastBearing;
        missile.Update();
        EXPECT_EQ(missile.State, c.After) << c.TargetPosition.z << " " << c.LastBearing;
        EXPECT_EQ(missile.Target == nullptr, c.After == kShotFading);
    }
}
} // namespace

namespace
{
using ShotTrailTest = WorldTest;

TEST_F(ShotTrailTest, NoSegmentBeforeTheFirstMove)
{
    CTrailList trails(10);
    CShot shot;
    Arm(shot, kWeaponBeam);
    shot.CreateNewTrailSegment(trails);
    EXPECT_EQ(trails.GetSegments().GetCount(), 0);
    EXPECT_EQ(Traces("CShot::CreateNewTrailSegment"),
              (std::vector<std::string>{"Entering CShot::CreateNewTrailSegment!",
                                        "Initial Position - Leaving CreateNewTrailSegment!"}));
}

TEST_F(ShotTrailTest, EachMoveLeavesASegmentFromTheLastCrossSection)
{
    struct Case
    {
        WeaponType Type;
        int FadeStep;
        float Width;
    };
    for (const Case c : {Case{0, 100, 2.0f}, Case{3, 75, 1.0f}, Case{4, 5, 2.0f}, Case{6, 100, 2.0f}})
    {
        CTrailList trails(10);
        CShot shot;
        Arm(shot, c.Type);
        shot.Speed = 10.0f; // a homing shot moves 4 on its first update
        shot.Color1 = D3DCOLORVALUE{1.0f, 0.5f, 0.0f, 1.0f};
        shot.Color2 = D3DCOLORVALUE{0.25f, 1.0f, 1.0f, 1.0f};
        shot.Update();
        shot.CreateNewTrailSegment(trails);
        shot.Update();
        shot.CreateNewTrailSegment(trails);

        CPointerList<CTrail>& segments = trails.GetSegments();
        ASSERT_EQ(segments.GetCount(), 2) << c.Type;
        const CTrail& first = *segments.GetAt(0);
        const CTrail& second = *segments.GetAt(1);
        EXPECT_EQ(first.FadeStep, c.FadeStep) << c.Type;
        EXPECT_EQ(first.Alpha, 255);
        EXPECT_EQ(first.First, 1);
        EXPECT_EQ(second.First, 0);
        // The colour parts are scaled to 255 and cut, not rounded: 0.5 gives 127.5, stored as 7F,
        // and 0.25 gives 63.75, stored as 3F. Alpha is the top byte, then red, green and blue.
        EXPECT_EQ(first.Color1, 0xFFFF7F00u);
        EXPECT_EQ(first.Color2, 0xFF3FFFFFu);
        // The first segment runs from the muzzle (the origin) to the position after the first move.
        EXPECT_TRUE(Near(first.Points[CTrail::PreviousCentre], D3DXVECTOR3(0.0f, 0.0f, 0.0f))) << c.Type;
        EXPECT_TRUE(Near(first.Points[CTrail::CurrentCentre], first.Position));
        EXPECT_TRUE(Near(first.Points[CTrail::PreviousPlusA1], D3DXVECTOR3(c.Width, 0.0f, 0.0f))) << c.Type;
        // For this heading a2 points down, so the minus a2 point lies at +Width on y.
        EXPECT_TRUE(Near(first.Points[CTrail::PreviousMinusA2], D3DXVECTOR3(0.0f, c.Width, 0.0f))) << c.Type;
        EXPECT_TRUE(Near(second.Points[CTrail::PreviousCentre], first.Position)); // the chain is unbroken
        EXPECT_TRUE(Near(second.Points[CTrail::CurrentCentre], shot.Position));
        // The second move of a homing shot is slightly longer than 4, so the length is compared
        // with the two positions instead of a fixed number.
        EXPECT_FLOAT_EQ(second.Length, std::fabs(shot.Position.z - first.Position.z));
    }
}

TEST_F(ShotTrailTest, ASegmentTheFullListRefusesIsDropped)
{
    CTrailList trails(0);
    CShot shot;
    Arm(shot, kWeaponBeam);
    shot.Update();
    shot.CreateNewTrailSegment(
        trails); // the refused segment is deleted (the sanitizer build would see a leak)
    EXPECT_EQ(trails.GetSegments().GetCount(), 0);
    // The mark is cleared even though nothing was stored, so a later segment of this shot would
    // not count as its first.
    EXPECT_EQ(shot.FirstSegment, 0);
    EXPECT_EQ(Traces("CShot::CreateNewTrailSegment").back(), "Leaving CShot::CreateNewTrailSegment!");
}
} // namespace
