/*
 * Checks the behaviour that CObject gives to all bodies: motion, orientation, limits, hit points,
 * lights, copying and the refusal to render without a mesh. Forces and turns are collected first,
 * through AddThrust and the yaw, pitch and roll calls, and take effect in Update, which moves the
 * body, decays its rates and empties the thrust and the light slots. Callers must therefore supply
 * thrust and lights again for every tick.
 */
#include "tests/world_support/WorldFixture.h"

#include "world/Object.h"

#include <cmath>
#include <limits>

namespace
{
using ObjectTest = WorldTest;

// A body at height 0 is tied to the plane: vertical thrust is dropped when added, and Update
// clears vertical speed and levels the heading. Any other height leaves the body free.
TEST_F(ObjectTest, ABodyOnThePlaneStaysOnIt)
{
    CObject body(nullptr);
    body.Pitch = 0.3f; // its heading would point upwards
    body.AddThrust(D3DXVECTOR3(0.0f, 10.0f, 5.0f));
    EXPECT_EQ(body.Thrust.y, 0.0f);
    body.Velocity.y = 4.0f;
    body.Update();
    EXPECT_EQ(body.Position.y, 0.0f);
    EXPECT_EQ(body.Velocity.y, 0.0f);
    EXPECT_EQ(body.Forward.y, 0.0f);
    // Removing the upward part of a pitched heading would shorten it, so it must be brought back
    // to length 1.
    EXPECT_NEAR(D3DXVec3Length(&body.Forward), 1.0f, 1e-5f);
    EXPECT_EQ(body.Thrust, D3DXVECTOR3(0.0f, 0.0f, 0.0f));

    CObject above(nullptr);
    above.Position = D3DXVECTOR3(0.0f, 5.0f, 0.0f);
    above.AddThrust(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    above.Update();
    // The thrust becomes velocity and moves the body within the same update, so the height goes
    // from 5 to 5 + 2 = 7.
    EXPECT_TRUE(Near(above.Position, D3DXVECTOR3(1.0f, 7.0f, 3.0f)));
}

TEST_F(ObjectTest, TheNoseTurnsWithYawPitchAndRoll)
{
    struct Case
    {
        float Yaw, Pitch, Roll, Height;
        D3DXVECTOR3 Nose;
    };
    const float s = std::sin(0.5f), c = std::cos(0.5f);
    // With yaw and pitch of 0.5, s is 0.479 and c is 0.878, which gives the nose (-0.421, 0.479,
    // -0.770). On the plane the height is dropped and the rest divided by its length c, leaving
    // (-s, 0, -c).
    const Case cases[] = {
        {1.5707964f, 0.0f, 0.0f, 10.0f, {-1.0f, 0.0f, 0.0f}}, // a quarter turn to the left
        {-0.5f, 0.0f, 0.0f, 10.0f, {s, 0.0f, -c}},
        {0.0f, 0.5f, 0.0f, 10.0f, {0.0f, s, -c}},       // nose up
        {0.0f, 0.0f, 1.0f, 10.0f, {0.0f, 0.0f, -1.0f}}, // a roll spins about the nose
        {0.5f, 0.5f, 0.3f, 10.0f, {-s * c, s, -c * c}},
        {0.5f, 0.5f, 0.3f, 0.0f, {-s, 0.0f, -c}}, // on the plane: level, still unit length
    };
    for (const Case& k : cases)
    {
        CObject body(nullptr);
        body.SetPosition(D3DXVECTOR3(5.0f, k.Height, 7.0f));
        body.Yaw = k.Yaw;
        body.Pitch = k.Pitch;
        body.Roll = k.Roll;
        body.Update();
        EXPECT_TRUE(Near(body.Forward, k.Nose, 1e-5f)) << k.Yaw << " " << k.Pitch << " " << k.Roll;
        // The world matrix carries the body's -z axis along the same nose.
        const D3DXVECTOR3 ahead(0.0f, 0.0f, -1.0f);
        D3DXVECTOR3 tip;
        D3DXVec3TransformCoord(&tip, &ahead, &body.WorldMatrix);
        // The transformed point includes the body's position, so that is subtracted to get a
        // direction. At height 0 only Forward is compared, as it has been levelled there.
        if (k.Height != 0.0f)
        {
            EXPECT_TRUE(Near(tip - body.Position, k.Nose, 1e-5f));
        }
    }
}

// Vectors longer than 50 are shortened without changing direction: (48, 0, 64) has length 80, so
// it is scaled by 50 / 80 to (30, 0, 40). The limit holds for velocity set directly, for thrust,
// and for the velocity that thrust produces.
TEST_F(ObjectTest, SpeedsAndThrustsAreCutToFifty)
{
    struct Case
    {
        D3DXVECTOR3 In;
        D3DXVECTOR3 Out;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 80.0f}, {0.0f, 0.0f, 50.0f}},
        {{48.0f, 0.0f, 64.0f}, {30.0f, 0.0f, 40.0f}},
        {{30.0f, 0.0f, 40.0f}, {30.0f, 0.0f, 40.0f}}, // exactly 50 stays 50
        {{3.0f, 0.0f, 4.0f}, {3.0f, 0.0f, 4.0f}},
    };
    for (const Case& c : cases)
    {
        CObject body(nullptr);
        body.SetVelocity(c.In);
        EXPECT_TRUE(Near(body.Velocity, c.Out));
        CObject pushed(nullptr);
        pushed.AddThrust(c.In);
        EXPECT_TRUE(Near(pushed.Thrust, c.Out));
        pushed.Update();
        EXPECT_TRUE(Near(pushed.Velocity, c.Out));
    }
}

TEST_F(ObjectTest, AnglesWrapWithinTwoPi)
{
    struct Case
    {
        float Angle;
        float Rate;
        float Expected;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {6.2f, 0.05f, 6.25f},
        {6.28f, 0.05f, 0.0468145f},
        {-6.3f, 0.0f, -0.0168147f},
        {infinity, 0.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.01f, 0.0f},
    };
    for (const Case& c : cases)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            CObject body(nullptr);
            // Pointers to the fields let one loop put the same case through yaw, pitch and roll,
            // each on a fresh body.
            float* angles[] = {&body.Yaw, &body.Pitch, &body.Roll};
            float* rates[] = {&body.YawRate, &body.PitchRate, &body.RollRate};
            *angles[axis] = c.Angle;
            *rates[axis] = c.Rate;
            body.Update();
            EXPECT_NEAR(*angles[axis], c.Expected, 1e-5f) << c.Angle << " axis " << axis;
        }
    }
    CObject spun(nullptr);
    // Floats near 1e9 are 64 apart, so subtracting one turn at a time would round back to the same
    // value and never finish.
    spun.Yaw = 1e9f; // wraps at once, without stepping
    spun.Update();
    EXPECT_LE(std::fabs(spun.Yaw), 6.2831855f);
}

// Added rates accumulate but are held within 0.05 either way, so a large single push counts no
// more than 0.05. Each update then keeps 90 % of them.
TEST_F(ObjectTest, RatesAreHeldAndDecay)
{
    CObject body(nullptr);
    body.AddYaw(1.0f);
    body.AddPitch(-1.0f);
    body.AddRoll(0.02f);
    body.AddRoll(0.02f);
    EXPECT_FLOAT_EQ(body.YawRate, 0.05f);
    EXPECT_FLOAT_EQ(body.PitchRate, -0.05f);
    EXPECT_FLOAT_EQ(body.RollRate, 0.04f);

    body.Update();
    EXPECT_FLOAT_EQ(body.YawRate, 0.045f);
    // One update has already run, so this makes 38 in all: 0.05 x 0.9^38 = 0.00091, just under the
    // bound, where 37 would leave 0.00101.
    for (int tick = 1; tick < 38; ++tick)
        body.Update();
    EXPECT_LT(body.YawRate, 0.001f);
}

TEST_F(ObjectTest, HitPointsMassAndDamage)
{
    CObject body(nullptr);
    body.SetHitPoints(30);
    EXPECT_EQ(body.TakeDamage(0), 0);
    EXPECT_EQ(body.TakeDamage(-5), 0);
    EXPECT_EQ(body.GetHitPoints(), 30);
    // A hit larger than what is left stops at 0 and returns 1. A plain body is dead at once, with
    // no dying phase, and a further hit on it returns 0, so a kill is reported once.
    EXPECT_EQ(body.TakeDamage(50), 1);
    EXPECT_EQ(body.GetHitPoints(), 0);
    EXPECT_TRUE(body.IsDead());
    EXPECT_EQ(body.TakeDamage(50), 0);

    body.SetHitPoints(5000);
    EXPECT_EQ(body.GetHitPoints(), 1000);
    body.SetHitPoints(-3);
    EXPECT_EQ(body.GetHitPoints(), 0);
    body.SetHitPoints(800);
    // A maximum of 0 is ignored and 1000 stays in force. The valid 300 that follows also cuts the
    // current 800 down to 300.
    body.SetMaxHitPoints(0);
    EXPECT_EQ(body.GetMaxHitPoints(), 1000);
    body.SetMaxHitPoints(300);
    EXPECT_EQ(body.GetMaxHitPoints(), 300);
    EXPECT_EQ(body.GetHitPoints(), 300);

    // A mass of zero or less is replaced by 1 instead of being ignored.
    for (float mass : {0.0f, -2.0f})
    {
        body.SetMass(mass);
        EXPECT_EQ(body.Mass, 1.0f);
    }
    body.SetMass(4.0f);
    EXPECT_EQ(body.Mass, 4.0f);
}

TEST_F(ObjectTest, KindQueries)
{
    struct Case
    {
        ObjectKind Kind;
        bool Answers[4]; // IsKindOf (0), (1), (2), (3)
    };
    // A kind also answers to the kinds it builds on: player and docking point both count as entity
    // and object, but not as each other.
    const Case cases[] = {
        {kKindObject, {true, false, false, false}},
        {kKindEntity, {true, true, false, false}},
        {kKindPlayer, {true, true, true, false}},
        {kKindDockingPoint, {true, true, false, true}},
    };
    for (const Case& c : cases)
    {
        CObject body(nullptr);
        body.Kind = c.Kind;
        for (int query = 0; query < 4; ++query)
            EXPECT_EQ(body.IsKindOf(query), c.Answers[query]) << "kind " << c.Kind << " query " << query;
    }
}

// A body keeps its nearest lights in seven slots, sorted by distance from its surface. A light out
// of its own range is dropped, and when the slots are full a nearer one displaces the farthest.
TEST_F(ObjectTest, LightsAreKeptNearestFirst)
{
    CObject body(nullptr);
    body.BaseRadius = 5.0f;
    auto offer = [&body](float surfaceDistance, float range = 100.0f, float red = 1.0f)
    {
        // Adding the base radius of 5 turns the wanted surface distance into a centre position, so
        // the slot distances can be compared with the offered numbers.
        body.AddLight(D3DXVECTOR3(surfaceDistance + 5.0f, 0.0f, 0.0f), range,
                      D3DCOLORVALUE{red, 0.5f, 0.25f, 1.0f});
    };
    auto distances = [&body]()
    {
        std::vector<float> used;
        for (const LightSlot& slot : body.Lights)
        {
            // Used slots sit together at the front, so the first unused one ends the list.
            if (!slot.Used)
                break;
            used.push_back(slot.Distance);
        }
        return used;
    };

    offer(15.0f);
    // The different red marks this light, so the checks on slot 0 show that colour and position
    // moved to the front along with the distance.
    offer(10.0f, 100.0f, 0.75f);
    offer(20.0f);
    offer(30.0f, 29.0f); // beyond its own range
    EXPECT_EQ(distances(), (std::vector<float>{10.0f, 15.0f, 20.0f}));
    const LightSlot& nearest = body.Lights[0];
    EXPECT_EQ(nearest.Light.Type, D3DLIGHT_POINT);
    EXPECT_EQ(nearest.Light.Range, 100.0f);
    EXPECT_EQ(nearest.Light.Position.x, 15.0f);
    EXPECT_EQ(nearest.Light.Diffuse.r, 0.75f);
    EXPECT_EQ(nearest.Light.Specular.r, 0.75f);
    EXPECT_EQ(nearest.Light.Attenuation1, 0.01f);

    // Three lights are held already, so these four fill the seven slots.
    for (float d : {40.0f, 50.0f, 60.0f, 70.0f})
        offer(d);
    offer(80.0f); // farther than the seventh: ignored
    EXPECT_EQ(distances(), (std::vector<float>{10.0f, 15.0f, 20.0f, 40.0f, 50.0f, 60.0f, 70.0f}));
    offer(12.0f); // nearer: pushes the seventh out
    EXPECT_EQ(distances(), (std::vector<float>{10.0f, 12.0f, 15.0f, 20.0f, 40.0f, 50.0f, 60.0f}));

    body.Update(); // the lights are gathered afresh after every update
    EXPECT_TRUE(distances().empty());

    // A light on the surface or inside the body is as used as any other.
    for (float d : {10.0f, 15.0f, 0.0f, 12.0f, -3.0f})
        offer(d);
    // The light offered at -3 lies inside the body, 2 from its centre: 2 - 5 = -3. It sorts before
    // the one on the surface.
    EXPECT_EQ(distances(), (std::vector<float>{-3.0f, 0.0f, 10.0f, 12.0f, 15.0f}));
}

// A copy takes position, motion, sizes, texture and hit points. Its kind becomes that of a plain
// object, and what belongs to a frame (visibility, distance scale, material, lights) returns to
// the starting values.
TEST_F(ObjectTest, ACopyTakesTheMotionButNotTheKindOrFrameState)
{
    CObject source(nullptr);
    source.Kind = kKindEntity;
    source.TextureId = 7;
    source.Position = D3DXVECTOR3(1.0f, 0.0f, 2.0f);
    source.Velocity = D3DXVECTOR3(3.0f, 0.0f, 0.0f);
    source.Yaw = 0.5f;
    source.RollRate = 0.01f;
    source.Radius = 12.0f;
    source.BaseRadius = 9.0f;
    source.SetMaxHitPoints(400);
    source.Blocker = 1;
    source.Visible = source.CentreInView = 1;
    source.DistanceScale = 0.3f;
    source.Material.Power = 3.0f;
    // A light right at the surface (at surface distance 0) still fills a slot.
    source.AddLight(D3DXVECTOR3(10.0f, 0.0f, 2.0f), 100.0f, D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f});
    // Makes sure the source does hold a light; without it the check for an empty slot in the copy
    // would prove nothing.
    ASSERT_TRUE(source.Lights[0].Used);

    CObject copy(source);
    EXPECT_EQ(copy.Kind, kKindObject);
    EXPECT_EQ(copy.TextureId, 7);
    EXPECT_EQ(copy.Position, source.Position);
    EXPECT_EQ(copy.Velocity, source.Velocity);
    EXPECT_EQ(copy.Yaw, 0.5f);
    EXPECT_EQ(copy.RollRate, 0.01f);
    EXPECT_EQ(copy.Radius, 12.0f);
    EXPECT_EQ(copy.BaseRadius, 9.0f);
    EXPECT_EQ(copy.GetMaxHitPoints(), 400);
    EXPECT_EQ(copy.Blocker, 1);
    EXPECT_EQ(copy.Visible, 0);
    EXPECT_EQ(copy.CentreInView, 0);
    EXPECT_EQ(copy.DistanceScale, 1.0f);
    EXPECT_EQ(copy.Material.Power, 25.0f);
    EXPECT_FALSE(copy.Lights[0].Used);
}

TEST_F(ObjectTest, RenderWithoutAMeshFails)
{
    // The device exists, so the failure comes from the missing mesh alone. This path reports an
    // error and leaves without a "Leaving" trace.
    CreateDevice();
    CObject body(nullptr);
    EXPECT_EQ(body.Render(1.0f), E_FAIL);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CObject::Render", "No Dynamics Available for Render!"}}));
    EXPECT_EQ(Traces("CObject::Render"), std::vector<std::string>{"Entering CObject::Render!"});
}
} // namespace
