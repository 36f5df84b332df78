#include "tests/world_support/WorldFixture.h"

#include "world/CraftClasses.h"
#include "world/ObjectCollisions.h"
#include "world/Player.h"

#include <cmath>
#include <functional>

namespace
{
// A rock-like body of the given mass and radius.
CObject* Body(D3DXVECTOR3 position, D3DXVECTOR3 velocity, float mass = 10.0f, float radius = 10.0f)
{
    CObject* body = new CObject(nullptr);
    body->Position = position;
    body->Velocity = velocity;
    body->SetMass(mass);
    body->Radius = radius;
    return body;
}

using CollisionTest = WorldTest;

// Two bodies of one list, A first: the pushes and spins each receives.
TEST_F(CollisionTest, PairsExchangeMomentumWhenTouchingAndClosing)
{
    struct Case
    {
        const char* Name;
        D3DXVECTOR3 PositionB;
        D3DXVECTOR3 VelocityA;
        D3DXVECTOR3 VelocityB;
        D3DXVECTOR3 ThrustA;
        D3DXVECTOR3 ThrustB;
        float SpinA;
        float SpinB;
    };
    // Mass 10 and radius 10 each. Head on at 10 per tick each: J = 2 (6 + 6) / 20 = 1.2, pushes
    // of 12; A's speed across the line (20 against B's motion) spins it 20 / 10, held at 0.05.
    const Case cases[] = {
        {"head on", {15, 0, 0}, {10, 0, 0}, {-10, 0, 0}, {-12, 0, 0}, {12, 0, 0}, 0.05f, 0.0f},
        {"exactly touching", {20, 0, 0}, {10, 0, 0}, {-10, 0, 0}, {-12, 0, 0}, {12, 0, 0}, 0.05f, 0.0f},
        {"just apart", {20.01f, 0, 0}, {10, 0, 0}, {-10, 0, 0}, {}, {}, 0.0f, 0.0f},
        {"overlapping at rest", {5, 0, 0}, {}, {}, {}, {}, 0.0f, 0.0f},
        {"overlapping, moving apart", {5, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {}, {}, 0.0f, 0.0f},
        {"one at rest", {15, 0, 0}, {10, 0, 0}, {}, {-6, 0, 0}, {6, 0, 0}, 0.0f, 0.0f},
        // A closes at 1 along the line and moves sqrt(2) - 1 across it: B is spun by that times
        // 10 / 100, negated by the side A passes on; B is at rest and spins A not at all.
        {"glancing", {0, 0, 15}, {1, 0, 1}, {}, {0, 0, -0.6f}, {0, 0, 0.6f}, 0.0f, -0.0414214f},
        {"coincident centres", {0, 0, 0}, {3, 0, 0}, {}, {}, {}, 0.0f, 0.0f},
        // Both cross the line: J = 2 (0.6 + 0.06) / 20 = 0.066. B is spun by A's sqrt(2) - 1
        // across, negated (A passes on B's left); A by B's 0.1 sqrt(2) + 0.1, not negated. Mirrored
        // in x, both signs turn.
        {"both crossing",
         {0, 0, 15},
         {1, 0, 1},
         {-0.1f, 0, -0.1f},
         {0, 0, -0.66f},
         {0, 0, 0.66f},
         0.0241421f,
         -0.0414214f},
        {"both crossing, mirrored",
         {0, 0, 15},
         {-1, 0, 1},
         {0.1f, 0, -0.1f},
         {0, 0, -0.66f},
         {0, 0, 0.66f},
         -0.0241421f,
         0.0414214f},
        // B the faster: the spins are reckoned against B's motion relative to A, and both turn.
        {"B the faster",
         {0, 0, 15},
         {0.1f, 0, 0.1f},
         {-1, 0, -1},
         {0, 0, -0.66f},
         {0, 0, 0.66f},
         -0.05f,
         0.0041421f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CPointerList<CObject> list(2);
        CObject* a = Body({0, 0, 0}, c.VelocityA);
        CObject* b = Body(c.PositionB, c.VelocityB);
        list.Add(a);
        list.Add(b);
        ASSERT_EQ(CheckAndRunObjectCollisions(list), S_OK);
        EXPECT_TRUE(Near(a->Thrust, c.ThrustA));
        EXPECT_TRUE(Near(b->Thrust, c.ThrustB));
        EXPECT_NEAR(a->YawRate, c.SpinA, 1e-6f);
        EXPECT_NEAR(a->RollRate, c.SpinA, 1e-6f);
        EXPECT_NEAR(b->YawRate, c.SpinB, 1e-6f);
        EXPECT_NEAR(b->RollRate, c.SpinB, 1e-6f);
        EXPECT_FALSE(a->Lights[0].Used) << "rocks give no light";
    }
}

TEST_F(CollisionTest, TwoListsMeetEveryPairAndDockingPointsAreNotSpun)
{
    // A rock runs into a station and a fighter, both at rest: both are pushed, only the fighter is
    // spun. The rock itself is spun by neither (they do not move).
    CPointerList<CObject> rocks(1);
    CPointerList<CEntity> craft(2);
    CObject* rock = Body({0, 0, 0}, {10, 0, 1});
    rocks.Add(rock);
    CDockingPoint* station = new CDockingPoint();
    station->Position = D3DXVECTOR3(15, 0, 0);
    station->Radius = 10.0f;
    CMSFighter* fighter = new CMSFighter();
    fighter->Position = D3DXVECTOR3(5, 0, 10);
    fighter->Radius = 10.0f;
    fighter->Velocity = D3DXVECTOR3(-1, 0, 0);
    craft.Add(station);
    craft.Add(fighter);

    ASSERT_EQ(CheckAndRunDiffObjectCollisions(rocks, craft), S_OK);
    EXPECT_GT(station->Thrust.x, 0.0f);
    EXPECT_EQ(station->YawRate, 0.0f);
    EXPECT_GT(D3DXVec3Length(&fighter->Thrust), 0.0f);
    EXPECT_NE(fighter->YawRate, 0.0f);
    EXPECT_EQ(Traces("CheckAndRunDiffObjectCollisions"),
              (std::vector<std::string>{"Entering CheckAndRunDiffObjectCollisions!",
                                        "Leaving CheckAndRunDiffObjectCollisions!"}));
}

TEST_F(CollisionTest, CraftLightTheirNeighbours)
{
    struct Case
    {
        const char* Name;
        std::function<CEntity*()> Make;
        float WarpFade; // 0: no warp-in flash
        float Light;    // grey level offered; 0: none
    };
    const Case cases[] = {
        {"allied fighter", [] { return new CMSFighter(); }, 0.0f, 0.4f},
        {"player", [] { return new CPlayer(); }, 0.0f, 0.4f},
        {"Jyin scout", [] { return new CJyinScout(); }, 0.0f, 0.0f},
        {"docking point", [] { return new CDockingPoint(); }, 0.0f, 0.0f},
        {"Jyin scout warping in", [] { return new CJyinScout(); }, 0.6f, 0.6f},
        {"allied fighter warping in", [] { return new CMSFighter(); }, 0.3f, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Apart and at rest: no contact, but the light is offered (reach 30 radii).
        CPointerList<CEntity> craft(1);
        CPointerList<CObject> rocks(1);
        CEntity* giver = c.Make();
        giver->Radius = 1.0f;
        if (c.WarpFade > 0.0f)
        {
            giver->BeginWarpEffect();
            giver->WarpFade = c.WarpFade;
        }
        craft.Add(giver);
        CObject* rock = Body({25, 0, 0}, {});
        rock->BaseRadius = 5.0f;
        rocks.Add(rock);
        CheckAndRunDiffObjectCollisions(craft, rocks);
        if (c.Light > 0.0f)
        {
            EXPECT_EQ(rock->Lights[0].Distance, 20.0f);
            EXPECT_EQ(rock->Lights[0].Light.Range, 30.0f);
            EXPECT_FLOAT_EQ(rock->Lights[0].Light.Diffuse.r, c.Light);
            EXPECT_FLOAT_EQ(rock->Lights[0].Light.Diffuse.b, c.Light);
        }
        else
        {
            EXPECT_FALSE(rock->Lights[0].Used);
        }
        EXPECT_FALSE(giver->Lights[0].Used);
    }
}

TEST_F(CollisionTest, TwoCraftLightEachOtherEachWithItsOwnLight)
{
    // An allied fighter of radius 1 and a Jyin scout of radius 2 warping in, 25 apart: each
    // receives the other's colour from the other's centre with the other's reach.
    CPointerList<CEntity> craft(2);
    CEntity* fighter = new CMSFighter();
    fighter->Radius = fighter->BaseRadius = 1.0f;
    fighter->Position = D3DXVECTOR3(0, 0, 0);
    CEntity* scout = new CJyinScout();
    scout->Radius = scout->BaseRadius = 2.0f;
    scout->Position = D3DXVECTOR3(25, 0, 0);
    scout->BeginWarpEffect();
    scout->WarpFade = 0.7f;
    craft.Add(fighter);
    craft.Add(scout);
    CheckAndRunObjectCollisions(craft);

    const LightSlot& onFighter = fighter->Lights[0];
    ASSERT_TRUE(onFighter.Used);
    EXPECT_FLOAT_EQ(onFighter.Light.Diffuse.g, 0.7f);
    EXPECT_EQ(onFighter.Light.Range, 60.0f);
    EXPECT_TRUE(Near(onFighter.Light.Position, scout->Position));
    EXPECT_FLOAT_EQ(onFighter.Distance, 24.0f);
    const LightSlot& onScout = scout->Lights[0];
    ASSERT_TRUE(onScout.Used);
    EXPECT_FLOAT_EQ(onScout.Light.Diffuse.g, 0.4f);
    EXPECT_EQ(onScout.Light.Range, 30.0f);
    EXPECT_TRUE(Near(onScout.Light.Position, fighter->Position));
    EXPECT_FLOAT_EQ(onScout.Distance, 23.0f);
    EXPECT_FALSE(fighter->Lights[1].Used);
    EXPECT_FALSE(scout->Lights[1].Used);
}

TEST_F(CollisionTest, AnEmptyListMakesNoPairs)
{
    CPointerList<CEntity> empty(8);
    CPointerList<CObject> rocks(1);
    rocks.Add(Body({0, 0, 0}, {10, 0, 0}));
    CPointerList<CPod> pods(1);
    EXPECT_EQ(CheckAndRunObjectCollisions(empty), S_OK);
    EXPECT_EQ(CheckAndRunDiffObjectCollisions(rocks, empty), S_OK);
    EXPECT_EQ(CheckAndRunPodObjectCollisions(pods, rocks), S_OK);
    EXPECT_TRUE(Near(rocks.GetAt(0)->Thrust, D3DXVECTOR3(0, 0, 0)));
}

TEST_F(CollisionTest, PodsStopAgainstWhatTheyHitAndSpinIt)
{
    struct Case
    {
        const char* Name;
        std::function<CObject*()> Make;
        D3DXVECTOR3 PodVelocity;
        D3DXVECTOR3 PodThrust;
        D3DXVECTOR3 BodyThrust;
        float Spin;
    };
    // Pod (mass 5, radius 6) against a body of mass 5 at rest: J = 2 x 0.5 x 10 / 10 = 1, so the
    // pod loses all its closing speed and the body takes it.
    const Case cases[] = {
        {"head on",
         [] {
             return Body({10, 0, 0}, {}, 5.0f, 10.0f);
         },
         {10, 0, 0},
         {-5, 0, 0},
         {5, 0, 0},
         0.0f},
        // Along the line (0.6, 0, 0.8) the pod closes at 3 of its 5: J = 0.3, pushes of 1.5. Its
        // speed across the line, 2, spins the body 2 x 5 / (5 x 10) = 0.2, held at 0.05 and
        // negated by the side the pod passes on.
        {"glancing",
         [] {
             return Body({6, 0, 8}, {}, 5.0f, 10.0f);
         },
         {5, 0, 0},
         {-0.9f, 0, -1.2f},
         {0.9f, 0, 1.2f},
         -0.05f},
        {"moving apart",
         [] {
             return Body({10, 0, 0}, {}, 5.0f, 10.0f);
         },
         {-10, 0, 0},
         {},
         {},
         0.0f},
        {"out of reach",
         [] {
             return Body({16.5f, 0, 0}, {}, 5.0f, 10.0f);
         },
         {10, 0, 0},
         {},
         {},
         0.0f},
        // Mirrored in x, with a body ten times heavier: J = 2 x 0.5 x 3 / 55; the spin 2 x 5 / 500
        // is not held and not negated.
        {"glancing, mirrored",
         [] {
             return Body({-6, 0, 8}, {}, 50.0f, 10.0f);
         },
         {-5, 0, 0},
         {1.6363636f, 0, -2.1818182f},
         {-0.1636364f, 0, 0.2181818f},
         0.02f},
        // The body the faster, closing on the slow pod: J = 2 (0.3 + 1.5) / 10; the spin
        // 0.4 x 5 / 50, reckoned against the body's motion relative to the pod, is not negated.
        {"the body the faster",
         [] {
             return Body({6, 0, 8}, {-5, 0, 0}, 5.0f, 10.0f);
         },
         {1, 0, 0},
         {-1.08f, 0, -1.44f},
         {1.08f, 0, 1.44f},
         0.04f},
        {"coincident centres",
         [] {
             return Body({0, 0, 0}, {}, 5.0f, 10.0f);
         },
         {5, 0, 0},
         {},
         {},
         0.0f},
        {"docking point is spun",
         []
         {
             CDockingPoint* station = new CDockingPoint();
             station->Position = D3DXVECTOR3(6, 0, 8);
             station->Radius = 10.0f;
             station->SetMass(5.0f);
             return station;
         },
         {5, 0, 0},
         {-0.9f, 0, -1.2f},
         {0.9f, 0, 1.2f},
         -0.05f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CPointerList<CPod> pods(1);
        CPod* pod = new CPod(nullptr);
        pod->Velocity = c.PodVelocity;
        pods.Add(pod);
        CPointerList<CObject> objects(1);
        CObject* body = c.Make();
        objects.Add(body);
        ASSERT_EQ(CheckAndRunPodObjectCollisions(pods, objects), S_OK);
        EXPECT_TRUE(Near(pod->Thrust, c.PodThrust));
        EXPECT_TRUE(Near(body->Thrust, c.BodyThrust));
        EXPECT_NEAR(body->YawRate, c.Spin, 1e-6f);
        EXPECT_NEAR(body->RollRate, c.Spin, 1e-6f);
        EXPECT_FALSE(body->Lights[0].Used) << "pods give no light";
    }
    EXPECT_EQ(Traces("CheckAndRunPodObjectCollisions").front(), "Entering CheckAndRunPodObjectCollisions!");
}

TEST_F(CollisionTest, APodsPushHasNoVerticalPart)
{
    CPointerList<CPod> pods(1);
    CPod* pod = new CPod(nullptr);
    pod->Position = D3DXVECTOR3(0, -5, 0);
    pod->Velocity = D3DXVECTOR3(0, 10, 0);
    pods.Add(pod);
    CPointerList<CObject> objects(1);
    CObject* body = Body({0, 5, 0}, {}, 5.0f, 10.0f);
    objects.Add(body);
    CheckAndRunPodObjectCollisions(pods, objects);
    EXPECT_TRUE(Near(pod->Thrust, D3DXVECTOR3(0, 0, 0)));
    EXPECT_TRUE(Near(body->Thrust, D3DXVECTOR3(0, 5, 0))) << "off the plane the body is pushed upwards";
}
} // namespace
