#include "tests/world_support/WorldFixture.h"

#include "world/CraftClasses.h"
#include "world/ShotCollisions.h"

#include "audio/AudioSFX.h"
#include "platform/dmusic/testing.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr SfxId kCollision = 8;
constexpr SfxId kTerranCollision = 9;

// A 40-damage beam that moved from the origin to (0, 0, -50) this frame.
CShot* Beam(CEntity* firer = nullptr, D3DXVECTOR3 velocity = {0, 0, -50})
{
    CShot* shot = new CShot();
    shot->SetType(kWeaponBeam);
    shot->Damage = 40;
    shot->Speed = 50.0f;
    shot->Range = 1500.0f;
    shot->Velocity = velocity;
    shot->Position = velocity;
    shot->Travelled = D3DXVec3Length(&velocity);
    shot->Color1 = {1.0f, 0.0f, 0.0f, 1.0f};
    shot->Color2 = {0.0f, 0.0f, 1.0f, 1.0f};
    shot->Firer = firer;
    return shot;
}

template <typename T> T* Craft(D3DXVECTOR3 position, float radius = 10.0f)
{
    T* craft = new T();
    craft->Position = position;
    craft->Radius = craft->BaseRadius = radius;
    return craft;
}

// The lists a shot collision pass works on.
struct ShotLists
{
    template <typename T> HRESULT Collide(CPointerList<T>& objects)
    {
        return CheckAndRunShotObjectCollisions(m_shots, objects, m_junk, m_impacts);
    }

    CPointerList<CShot> m_shots{200};
    CJunkList m_junk;
    CPointerList<CImpact> m_impacts{1000};
};

class ShotCollisionTest : public WorldTest, public ShotLists
{
};

TEST_F(ShotCollisionTest, AShieldStrongerThanTheShotIsASphere)
{
    // Shield 100 against 40 damage: the craft of radius 10, 30 ahead, is struck where the segment
    // enters its sphere, 20 along; the shield takes the damage and flashes.
    CPointerList<CEntity> craft(4);
    CJyinScout* victim = Craft<CJyinScout>({0, 0, -30});
    craft.Add(victim);
    CShot* shot = Beam();
    m_shots.Add(shot);
    ForgetTraces();
    ASSERT_EQ(Collide(craft), S_OK);

    EXPECT_EQ(shot->State, kShotDead);
    EXPECT_TRUE(Near(shot->Position, D3DXVECTOR3(0, 0, -20)));
    EXPECT_FLOAT_EQ(victim->Shield, 60.0f);
    EXPECT_EQ(victim->HitPoints, 100);
    ASSERT_EQ(m_impacts.GetCount(), 1);
    const CImpact& flash = *m_impacts.GetAt(0);
    EXPECT_EQ(flash.Shield, 1);
    EXPECT_EQ(flash.Size, 25.0f);
    EXPECT_TRUE(Near(flash.Position, D3DXVECTOR3(0, 0, -20)));
    EXPECT_EQ(flash.Color.r, 1.0f);
    EXPECT_EQ(flash.Color.b, 0.0f);
    EXPECT_EQ(m_junk.Points.GetCount(), 0);
    EXPECT_EQ(Traces("CheckAndRunShotObjectCollisions"),
              (std::vector<std::string>{"Entering CheckAndRunShotObjectCollisions!",
                                        "Leaving CheckAndRunShotObjectCollisions!"}));
}

TEST_F(ShotCollisionTest, HitsPushAndSpinWhatTheyStrike)
{
    struct Case
    {
        const char* Name;
        std::function<CEntity*()> Make;
        D3DXVECTOR3 Thrust;
        float Spin;
    };
    // A 40-damage shot has mass 0.4; a scout 30. Head on the push is 2 x 0.5 x 50 / 30.4 x 0.4
    // along the shot; struck off centre the scout also spins by the shot's speed across the line.
    const Case cases[] = {
        {"head on",
         [] {
             return Craft<CJyinScout>({0, 0, -30});
         },
         {0, 0, -0.657895f},
         0.0f},
        {"off centre",
         [] {
             return Craft<CJyinScout>({5, 0, -30});
         },
         {0.106685f, 0, -0.640114f},
         -0.000907100f},
        {"docking point is not spun",
         []
         {
             CEntity* station = Craft<CDockingPoint>({5, 0, -30});
             station->SetMass(30.0f);
             return station;
         },
         {0.106685f, 0, -0.640114f},
         0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CPointerList<CEntity> craft(1);
        CEntity* victim = c.Make();
        craft.Add(victim);
        m_shots.Add(Beam());
        Collide(craft);
        EXPECT_TRUE(Near(victim->Thrust, c.Thrust, 1e-5f));
        EXPECT_NEAR(victim->YawRate, c.Spin, 1e-7f);
        EXPECT_NEAR(victim->RollRate, c.Spin, 1e-7f);
        m_shots.RemoveAll();
    }
}

TEST_F(ShotCollisionTest, WhichBodyOnTheSegmentIsStruck)
{
    struct Case
    {
        const char* Name;
        std::vector<float> Distances; // of craft of radius 5 along the shot's path, in list order
        int Firer;                    // index of the shot's firer, -1 none
        ShotState State;
        D3DXVECTOR3 Velocity;
        int Struck; // index, -1 none
    };
    const D3DXVECTOR3 ahead(0, 0, -50);
    const Case cases[] = {
        {"the nearer of two", {40, 25}, -1, kShotFlying, ahead, 1},
        {"equal distances keep the first", {25, 25}, -1, kShotFlying, ahead, 0},
        {"through its own firer", {25, 40}, 0, kShotFlying, ahead, 1},
        {"its firer alone", {25}, 0, kShotFlying, ahead, -1},
        {"beyond this frame's segment", {60}, -1, kShotFlying, ahead, -1},
        {"a sphere entered exactly at the segment's end", {55}, -1, kShotFlying, ahead, -1},
        {"a fading shot still hits", {25}, -1, kShotFading, ahead, 0},
        {"a dead shot hits nothing", {25}, -1, kShotDead, ahead, -1},
        {"a shot with no heading hits nothing", {25}, -1, kShotFlying, {0, 0, 0}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CPointerList<CEntity> craft(4);
        std::vector<CEntity*> bodies;
        for (float distance : c.Distances)
        {
            bodies.push_back(Craft<CJyinScout>({0, 0, -distance}, 5.0f));
            craft.Add(bodies.back());
        }
        CShot* shot = Beam(c.Firer >= 0 ? bodies[c.Firer] : nullptr, c.Velocity);
        shot->State = c.State;
        m_shots.Add(shot);
        Collide(craft);
        for (std::size_t i = 0; i < bodies.size(); ++i)
            EXPECT_EQ(bodies[i]->Shield, static_cast<int>(i) == c.Struck ? 60.0f : 100.0f) << i;
        EXPECT_EQ(shot->State, c.Struck >= 0 ? kShotDead : c.State);
        // Every body, the firer too, is offered the shot's light, unless the shot is dead.
        for (CEntity* body : bodies)
        {
            EXPECT_EQ(body->Lights[0].Used, c.State != kShotDead);
            if (c.State != kShotDead)
            {
                EXPECT_EQ(body->Lights[0].Light.Range, 180.0f);
                EXPECT_FLOAT_EQ(body->Lights[0].Light.Diffuse.r, 0.5f);
                EXPECT_FLOAT_EQ(body->Lights[0].Light.Diffuse.b, 0.5f);
            }
        }
        m_shots.RemoveAll();
        m_impacts.RemoveAll();
    }
}

TEST_F(ShotCollisionTest, AShotsLightReachesNinetyPerUnitOfItsWidth)
{
    struct Case
    {
        const char* Name;
        WeaponType Type;
        float Range;
        bool LightsTheFarRock;
    };
    // A beam is 2 wide, a Jyin cannon bolt 1: their lights reach 180 and 90. Two rocks of radius
    // 10 beside the path, 40 and 140 from their surfaces to where the shot started this frame.
    const Case cases[] = {
        {"beam", kWeaponBeam, 180.0f, true},
        {"Jyin cannon", kWeaponJyinLight, 90.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CPointerList<CObject> rocks(2);
        CObject* rocksBeside[2] = {new CObject(nullptr), new CObject(nullptr)};
        rocksBeside[0]->Position = D3DXVECTOR3(50, 0, 0);
        rocksBeside[1]->Position = D3DXVECTOR3(150, 0, 0);
        for (CObject* rock : rocksBeside)
        {
            rock->Radius = rock->BaseRadius = 10.0f;
            rocks.Add(rock);
        }
        CShot* shot = Beam();
        shot->SetType(c.Type);
        m_shots.Add(shot);
        Collide(rocks);
        EXPECT_EQ(shot->State, kShotFlying);
        ASSERT_TRUE(rocksBeside[0]->Lights[0].Used);
        EXPECT_FLOAT_EQ(rocksBeside[0]->Lights[0].Light.Range, c.Range);
        EXPECT_EQ(rocksBeside[1]->Lights[0].Used, c.LightsTheFarRock);
        m_shots.RemoveAll();
    }
}

TEST_F(ShotCollisionTest, ShotsAtEqualDistancesFillTheLightsAndTheRestFallOut)
{
    // Eight beams passing a rock at exactly the same distance (the symmetric barrels of two
    // volleys): the first seven lights are kept, the eighth, as far as the seventh, is not.
    CPointerList<CObject> rocks(1);
    CObject* rock = new CObject(nullptr);
    rock->Position = D3DXVECTOR3(0, 0, -500);
    rocks.Add(rock);
    const D3DXVECTOR3 ring[] = {{100, 0, 0}, {-100, 0, 0}, {0, 0, 100}, {0, 0, -100}};
    for (int i = 0; i < 8; ++i)
    {
        CShot* shot = Beam();
        shot->Velocity = D3DXVECTOR3(0, 50, 0); // passing upwards, so no shot meets the rock
        shot->Position = rock->Position + ring[i % 4] + shot->Velocity;
        m_shots.Add(shot);
    }
    Collide(rocks);
    for (const LightSlot& light : rock->Lights)
        EXPECT_EQ(light.Distance, 99.0f);
    for (int i = 0; CShot* shot = m_shots.GetAt(i); ++i)
        EXPECT_EQ(shot->State, kShotFlying);
}

// Shots that break through the shield are tested against the mesh of the scout class; the
// sounds they make are heard.
class ShotMeshTest : public WorldSoundTest, public ShotLists
{
protected:
    void SetUp() override
    {
        WorldSoundTest::SetUp();
        CreateDevice();
        ASSERT_EQ(LoadJyinScoutDynamics(), S_OK);
        CJyinScout scout;
        m_mesh = scout.Mesh;
        m_radius = scout.Radius;
        ClearErrors();
    }

    // A craft on the shot's path whose shield the shot breaks through.
    template <typename T> T* Victim()
    {
        T* craft = Craft<T>({0, 0, -30}, m_radius);
        craft->Mesh = m_mesh;
        craft->SetShield(10.0f);
        return craft;
    }

    CProgressiveMesh* m_mesh = nullptr;
    float m_radius = 0.0f;
};

TEST_F(ShotMeshTest, HullHitsSparkSoundAndThrowJunk)
{
    struct Case
    {
        const char* Name;
        std::function<CEntity*()> Make;
        SfxId Sound;
    };
    const Case cases[] = {
        {"Jyin craft", [this] { return Victim<CJyinScout>(); }, kCollision},
        {"alliance craft", [this] { return Victim<CMSFighter>(); }, kTerranCollision},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        dmusic::testing::Reset();
        CPointerList<CEntity> craft(1);
        CEntity* victim = c.Make();
        victim->Velocity = D3DXVECTOR3(1, 0, 0);
        craft.Add(victim);
        CShot* shot = Beam();
        m_shots.Add(shot);
        Collide(craft);

        // The mesh lies inside the sphere: struck no nearer than the sphere's surface.
        ASSERT_EQ(shot->State, kShotDead);
        EXPECT_GE(-shot->Position.z, 30.0f - m_radius - 1e-3f);
        EXPECT_LE(-shot->Position.z, 30.0f);
        EXPECT_EQ(victim->Shield, 0.0f);
        EXPECT_EQ(victim->HitPoints, victim->MaxHitPoints - 30);
        ASSERT_EQ(m_impacts.GetCount(), 1);
        EXPECT_EQ(m_impacts.GetAt(0)->Shield, 0);
        EXPECT_EQ(m_impacts.GetAt(0)->Size, 7.5f);
        EXPECT_EQ(PlayedEffects(), std::vector<int>{c.Sound});
        ASSERT_EQ(m_junk.Points.GetCount(), 10);
        for (int i = 0; const CJunk* point = m_junk.Points.GetAt(i); ++i)
        {
            EXPECT_EQ(point->BlueFade >= 12 && point->BlueFade <= 36, true) << point->BlueFade;
            EXPECT_EQ(point->GreenFade >= 4 && point->GreenFade <= 12, true) << point->GreenFade;
            EXPECT_EQ(point->RedFade, 0);
            EXPECT_EQ(point->AlphaFade, 3);
        }
        m_shots.RemoveAll();
        m_impacts.RemoveAll();
        m_junk.Points.RemoveAll();
    }
}

// How far along the ray, given in the craft's own frame, its mesh lies.
float MeshDistance(CProgressiveMesh* mesh, const D3DXVECTOR3& start, const D3DXVECTOR3& direction)
{
    BOOL hit = FALSE;
    float distance = -1.0f;
    D3DXIntersect(mesh->Mesh, &start, &direction, &hit, nullptr, nullptr, nullptr, &distance, nullptr,
                  nullptr);
    return hit ? distance : -1.0f;
}

TEST_F(ShotMeshTest, ATurnedHullIsStruckWhereItsTurnedMeshLies)
{
    // The shot flies from the origin along -z at a craft 30 ahead. Turned a quarter about y, the
    // craft shows the shot its own -x side (its frame's x runs along the world's -z); pitched a
    // quarter, its top (its y runs along the world's z).
    struct Case
    {
        const char* Name;
        float Yaw, Pitch;
        D3DXVECTOR3 Start, Direction; // the shot's path in the craft's own frame
    };
    const Case cases[] = {
        {"level", 0.0f, 0.0f, {0, 0, 30}, {0, 0, -1}},
        {"yawed", 1.5707964f, 0.0f, {-30, 0, 0}, {1, 0, 0}},
        {"pitched", 0.0f, 1.5707964f, {0, 30, 0}, {0, -1, 0}},
        {"pitched down", 0.0f, -1.5707964f, {0, -30, 0}, {0, 1, 0}},
    };
    std::vector<float> struck;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CPointerList<CEntity> craft(1);
        CEntity* victim = Victim<CJyinScout>();
        victim->Yaw = c.Yaw;
        victim->Pitch = c.Pitch;
        craft.Add(victim);
        CShot* shot = Beam();
        m_shots.Add(shot);
        Collide(craft);
        const float expected = MeshDistance(m_mesh, c.Start, c.Direction);
        ASSERT_GT(expected, 0.0f);
        ASSERT_EQ(shot->State, kShotDead);
        EXPECT_TRUE(Near(shot->Position, D3DXVECTOR3(0.0f, 0.0f, -expected), 1e-3f));
        struck.push_back(expected);
        m_shots.RemoveAll();
        m_impacts.RemoveAll();
        m_junk.Points.RemoveAll();
    }
    // The four sides lie at different depths, so a wrong turn strikes at the wrong place.
    EXPECT_NE(struck[0], struck[1]);
    EXPECT_NE(struck[0], struck[2]);
    EXPECT_NE(struck[2], struck[3]);
}

TEST_F(ShotMeshTest, AShieldNoStrongerThanTheShotLetsItReachTheHull)
{
    struct Case
    {
        float Shield; // against 40 damage
        bool OnTheSphere;
        int ShieldFlag;
    };
    const Case cases[] = {{40.5f, true, 1}, {40.0f, false, 0}, {39.5f, false, 0}};
    const float hull = MeshDistance(m_mesh, D3DXVECTOR3(0, 0, 30), D3DXVECTOR3(0, 0, -1));
    ASSERT_GT(hull, 30.0f - m_radius + 1e-2f); // the hull lies inside the sphere
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Shield);
        CPointerList<CEntity> craft(1);
        CEntity* victim = Victim<CJyinScout>();
        victim->SetShield(c.Shield);
        craft.Add(victim);
        CShot* shot = Beam();
        m_shots.Add(shot);
        Collide(craft);
        const float depth = c.OnTheSphere ? 30.0f - m_radius : hull;
        EXPECT_TRUE(Near(shot->Position, D3DXVECTOR3(0.0f, 0.0f, -depth), 1e-3f));
        ASSERT_EQ(m_impacts.GetCount(), 1);
        EXPECT_EQ(m_impacts.GetAt(0)->Shield, c.ShieldFlag);
        m_shots.RemoveAll();
        m_impacts.RemoveAll();
        m_junk.Points.RemoveAll();
    }
}

TEST_F(ShotMeshTest, KillsAreCreditedAcrossSidesOnly)
{
    struct Case
    {
        const char* Name;
        Side FirerSide; // -1: a shot without a firer
        bool AllianceVictim;
        int HitPoints; // left before the 40-damage hit
        std::uint32_t Score;
    };
    const Case cases[] = {
        {"alliance kills Jyin", kSideAlliance, false, 30, 100},
        {"Jyin kills alliance", kSideJyin, true, 30, 300},
        {"alliance kills alliance", kSideAlliance, true, 30, 0},
        {"Jyin kills Jyin", kSideJyin, false, 30, 0},
        {"a hit that does not kill", kSideAlliance, false, 41, 0},
        {"no firer", -1, false, 30, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        CPointerList<CEntity> craft(1);
        CEntity* victim =
            c.AllianceVictim ? static_cast<CEntity*>(Victim<CMSFighter>()) : Victim<CJyinScout>();
        victim->SetShield(0.0f);
        victim->SetHitPoints(c.HitPoints);
        craft.Add(victim);
        CMSFighter firer;
        firer.Side = c.FirerSide;
        m_shots.Add(Beam(c.FirerSide >= 0 ? &firer : nullptr));
        Collide(craft);
        EXPECT_EQ(firer.Score, c.Score);
        EXPECT_EQ(victim->HitPoints, std::max(c.HitPoints - 40, 0));
        m_shots.RemoveAll();
    }
}

TEST_F(ShotMeshTest, RocksAreStruckOnTheirMeshOnly)
{
    // A rock whose sphere is four times its mesh: a shot straight at it strikes the mesh, one
    // passing 2.5 mesh radii aside crosses the sphere and flies on.
    for (const float aside : {0.0f, 2.5f})
    {
        SCOPED_TRACE(aside);
        dmusic::testing::Reset();
        CPointerList<CObject> rocks(1);
        CObject* rock = new CObject(m_mesh);
        rock->Position = D3DXVECTOR3(aside * m_radius, 0, -30);
        rock->Radius = 4.0f * m_radius;
        rocks.Add(rock);
        CShot* shot = Beam();
        m_shots.Add(shot);
        Collide(rocks);
        const bool struck = aside == 0.0f;
        EXPECT_EQ(shot->State, struck ? kShotDead : kShotFlying);
        EXPECT_EQ(rock->HitPoints, struck ? 960 : 1000);
        EXPECT_EQ(m_impacts.GetCount(), 0);
        EXPECT_EQ(m_junk.Points.GetCount(), struck ? 10 : 0);
        EXPECT_EQ(PlayedEffects(), struck ? std::vector<int>{kCollision} : std::vector<int>{});
        m_shots.RemoveAll();
        m_junk.Points.RemoveAll();
    }
}
} // namespace
