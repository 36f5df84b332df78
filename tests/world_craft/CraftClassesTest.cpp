/*
 * Runs one table of seven craft classes through construction, loading, unloading and failed loads,
 * then checks two behaviours of docking points. A load changes state that the whole class shares:
 * it fills a mesh that existing craft also point to, and sets the radius that later constructions
 * copy. That radius outlives the unload and passes from one test to the next in the same process,
 * so the constructor test does not expect a fixed radius and the initial value is checked in a
 * child process.
 */
#include "tests/world_support/WorldFixture.h"

#include "tests/graphics/ContentFolder.h"

#include "graphics/TextureManager.h"
#include "graphics/TextureTable.h"
#include "world/CraftClasses.h"
#include "world/Player.h"
#include "world/Shot.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
struct CraftClass
{
    const char* Name;
    // The caller owns the craft this returns; the tests wrap it in a unique_ptr at once.
    std::function<CEntity*()> Make;
    HRESULT (*Load)();
    void (*Unload)();
    int Texture;
    int MeshId;
    float Scale;
    const char* TextureFailure;
    const char* MeshFailure;
};

template <typename T> std::function<CEntity*()> Maker()
{
    return [] { return new T(); };
}

// ConstructorsGiveEachClassItsValues pairs these rows with its own by index, so a new class needs
// its row at the same place in both tables. The three Jyin classes share texture 600, so a test
// has to unload one row before it checks the next.
const CraftClass Classes[] = {
    {"DockingPoint", Maker<CDockingPoint>(), LoadDockingPointDynamics, UnloadDockingPointDynamics, 700, 400,
     30.0f, "Load Docking Point Texture Failed!", "Load Docking Point Dynamics Failed!"},
    {"JyinArtillery", Maker<CJyinArtillery>(), LoadJyinArtilleryDynamics, UnloadJyinArtilleryDynamics, 600,
     300, 6.0f, "Load Jyin Artillery Texture Failed!", "Load Jyin Artillery Dynamics Failed!"},
    {"JyinPointy", Maker<CJyinPointy>(), LoadJyinPointyDynamics, UnloadJyinPointyDynamics, 600, 301, 4.0f,
     "Load Jyin Pointy Texture Failed!", "Load Jyin Pointy Dynamics Failed!"},
    {"JyinScout", Maker<CJyinScout>(), LoadJyinScoutDynamics, UnloadJyinScoutDynamics, 600, 302, 3.0f,
     "Load Jyin Scout Texture Failed!", "Load Jyin Scout Dynamics Failed!"},
    {"MSFighter", Maker<CMSFighter>(), LoadMSFighterDynamics, UnloadMSFighterDynamics, 701, 403, 2.5f,
     "Load MS Fighter Texture Failed!", "Load MS Fighter Dynamics Failed!"},
    {"ZeziZirevStriker", Maker<CZeziZirevStriker>(), LoadZeziZirevStrikerDynamics,
     UnloadZeziZirevStrikerDynamics, 702, 402, 3.5f, "Load ZeziZirev Striker Texture Failed!",
     "Load ZeziZirev Striker Dynamics Failed!"},
    {"Player", Maker<CPlayer>(), LoadPlayerDynamics, UnloadPlayerDynamics, 703, 401, 2.0f,
     "Load Player Texture Failed!", "Load Player Dynamics Failed!"},
};

// Finds the file name behind a texture id by linear search, so that a test archive can hold just
// the texture a class asks for. An id outside the table gives null.
const char* TextureFile(int id)
{
    for (const texture_table::TextureEntry& entry : texture_table::Textures)
        if (entry.Id == id)
            return entry.File;
    return nullptr;
}

// Loads the mesh into an object of its own, so the radius comes without the class's scale and the
// mesh shared by the craft is not touched. A failed load is recorded as a test failure but does
// not stop the caller.
float UnscaledRadius(int meshId)
{
    CProgressiveMesh mesh;
    EXPECT_EQ(mesh.LoadMesh(meshId), S_OK);
    return mesh.Radius;
}

using CraftTest = WorldTest;

TEST_F(CraftTest, ConstructorsGiveEachClassItsValues)
{
    struct Expected
    {
        const char* Name;
        ObjectKind Kind;
        float Mass;
        float Acceleration;
        int HitPoints;
        float Shield;
        Side CraftSide;
        int KillValue;
        WeaponType Weapon;
        int Barrels;
        int Damage;
        int Alternate;
        int Texture;
        float ExhaustScale;
        int DyingFrames; // 0: random, 2 to 122
    };
    const Expected expected[] = {
        {"DockingPoint", 3, 50000.0f, 0.0004f, 10000, 1000.0f, 0, 500, 0, 1, 48, 0, 700, 1.0f, 120},
        {"JyinArtillery", 1, 90.0f, 0.2222f, 300, 300.0f, 1, 300, 3, 1, 75, 0, 600, 1.0f, 0},
        {"JyinPointy", 1, 60.0f, 0.3333f, 200, 200.0f, 1, 200, 2, 1, 50, 0, 600, 1.0f, 0},
        {"JyinScout", 1, 30.0f, 0.6667f, 100, 100.0f, 1, 100, 1, 1, 25, 0, 600, 1.0f, 0},
        {"MSFighter", 1, 30.0f, 0.6667f, 300, 200.0f, 0, 300, 0, 1, 40, 0, 701, 0.65f, 0},
        {"ZeziZirevStriker", 1, 20.0f, 1.0f, 200, 200.0f, 0, 200, 0, 1, 40, 0, 702, 0.675f, 0},
        {"Player", 2, 50.0f, 0.4f, 500, 250.0f, 0, 50000, 0, 2, 40, 1, 703, 0.725f, 120},
    };
    for (std::size_t i = 0; i < std::size(Classes); ++i)
    {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.Name);
        std::unique_ptr<CEntity> craft(Classes[i].Make());
        EXPECT_EQ(craft->Kind, e.Kind);
        EXPECT_FLOAT_EQ(craft->Mass, e.Mass);
        // The table holds four decimals, hence the tolerance. In every row the value is 20 / Mass,
        // for example 20 / 90 = 0.2222 for the artillery and 20 / 50000 = 0.0004 for the docking
        // point.
        EXPECT_NEAR(craft->GetAcceleration(), e.Acceleration, 1e-4f);
        EXPECT_EQ(craft->HitPoints, e.HitPoints);
        EXPECT_EQ(craft->MaxHitPoints, e.HitPoints);
        EXPECT_FLOAT_EQ(craft->Shield, e.Shield);
        EXPECT_FLOAT_EQ(craft->MaxShield, e.Shield);
        EXPECT_EQ(craft->Side, e.CraftSide);
        EXPECT_EQ(craft->KillValue, e.KillValue);
        EXPECT_EQ(craft->Weapon.Type, e.Weapon);
        EXPECT_EQ(craft->Weapon.Barrels, e.Barrels);
        EXPECT_EQ(craft->Weapon.Damage, e.Damage);
        EXPECT_EQ(craft->Weapon.Alternate, e.Alternate);
        EXPECT_EQ(craft->TextureId, e.Texture);
        EXPECT_FLOAT_EQ(craft->ExhaustScale, e.ExhaustScale);
        if (e.DyingFrames)
        {
            EXPECT_EQ(craft->DyingFrames, e.DyingFrames);
        }
        else
        {
            EXPECT_GE(craft->DyingFrames, 2);
            EXPECT_LE(craft->DyingFrames, 122);
        }
        // Only the equality is checked, because the radius itself depends on whether an earlier
        // test in this process loaded the class.
        EXPECT_EQ(craft->BaseRadius, craft->Radius);
        const std::string className = std::string("C") + e.Name;
        // The whole list is compared, so a constructor that ran twice or left without its second
        // message fails too.
        EXPECT_EQ(Traces(className + "::" + className),
                  (std::vector<std::string>{"Entering " + className + " Default Constructor!",
                                            "Leaving " + className + " Default Constructor!"}));
        ForgetTraces();
    }
}

TEST_F(CraftTest, BeforeItsClassFirstLoadsACraftHasRadiusOne)
{
    // In a process of its own, where no class has been loaded yet.
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // The threadsafe style starts the test binary afresh for the child, so the class radii have
    // their initial values there; a plain fork would inherit those left by earlier tests. The exit
    // code carries the verdict back, because a failed expectation inside the child would not reach
    // the parent.
    EXPECT_EXIT(
        {
            bool allOne = true;
            for (const CraftClass& c : Classes)
            {
                const float radius = std::unique_ptr<CEntity>(c.Make())->Radius;
                if (radius != 1.0f)
                {
                    std::fprintf(stderr, "%s has radius %g\n", c.Name, static_cast<double>(radius));
                    allOne = false;
                }
            }
            std::exit(allOne ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(CraftTest, LoadingAClassGivesNewCraftTheScaledMeshRadius)
{
    CreateDevice();
    for (const CraftClass& c : Classes)
    {
        SCOPED_TRACE(c.Name);
        // Craft made before a load keep the radius they were given (1.0 before the class's first
        // load, as BeforeItsClassFirstLoadsACraftHasRadiusOne checks; this process may have loaded
        // the class before).
        std::unique_ptr<CEntity> before(c.Make());
        const float earlier = before->Radius;
        ForgetTraces();
        ASSERT_EQ(c.Load(), S_OK) << ::testing::PrintToString(ReportedErrors());
        const std::string load = std::string("Load") + c.Name + "Dynamics";
        EXPECT_EQ(Traces(load),
                  (std::vector<std::string>{"Entering " + load + "!", "Leaving " + load + "!"}));
        EXPECT_NE(TextureManager.GetTexture(c.Texture), nullptr);

        std::unique_ptr<CEntity> after(c.Make());
        // A craft copies the radius when it is constructed but points to the mesh its class
        // shares. The load therefore leaves the old radius alone, while the older craft sees the
        // newly loaded mesh.
        EXPECT_EQ(before->Radius, earlier);
        EXPECT_EQ(after->Mesh, before->Mesh);
        ASSERT_NE(after->Mesh->Mesh, nullptr);
        EXPECT_NEAR(after->Radius, UnscaledRadius(c.MeshId) * c.Scale, 1e-3f * after->Radius);
        EXPECT_EQ(after->BaseRadius, after->Radius);

        // A second load (after a device reset) keeps the scale.
        ASSERT_EQ(c.Load(), S_OK);
        // If the scale were applied to an already scaled radius, the second load of the player
        // would give four times the mesh radius instead of twice.
        EXPECT_EQ(std::unique_ptr<CEntity>(c.Make())->Radius, after->Radius);

        ForgetTraces();
        c.Unload();
        const std::string unload = std::string("Unload") + c.Name + "Dynamics";
        EXPECT_EQ(Traces(unload),
                  (std::vector<std::string>{"Entering " + unload + "!", "Leaving " + unload + "!"}));
        EXPECT_EQ(after->Mesh->Mesh, nullptr);
        EXPECT_EQ(TextureManager.GetTexture(c.Texture), nullptr);
        // The class radius stays after the unload, so craft made without a loaded mesh still get
        // their full size.
        EXPECT_EQ(std::unique_ptr<CEntity>(c.Make())->Radius, after->Radius);
    }
    EXPECT_EQ(ReportedErrors(), std::vector<ReportedError>{});
}

TEST_F(CraftTest, LoadStopsAtTheFirstFailingStep)
{
    CreateDevice();
    for (const CraftClass& c : Classes)
    {
        SCOPED_TRACE(c.Name);
        const std::string load = std::string("Load") + c.Name + "Dynamics";
        {
            // No archives at all: the texture fails and the mesh is not tried.
            TemporaryInstallFolder folder;
            ClearErrors();
            EXPECT_TRUE(FAILED(c.Load()));
            // Only the last error is compared, so the layers below may report their own first; the
            // loader's message has to close the list.
            EXPECT_EQ(ReportedErrors().back(), (ReportedError{load, c.TextureFailure}));
            EXPECT_EQ(std::unique_ptr<CEntity>(c.Make())->Mesh->Mesh, nullptr);
        }
        {
            // The texture but no meshes: the texture stays loaded.
            TemporaryInstallFolder folder;
            // The class's own texture is all the archive needs to get the load past its first step
            // and on to the mesh.
            folder.WriteTextureArchive({{TextureFile(c.Texture), TinyTexture(TextureFile(c.Texture))}});
            folder.WriteMeshArchive({});
            ClearErrors();
            EXPECT_TRUE(FAILED(c.Load()));
            EXPECT_EQ(ReportedErrors().back(), (ReportedError{load, c.MeshFailure}));
            EXPECT_NE(TextureManager.GetTexture(c.Texture), nullptr);
            // A failed load does not undo its first step, so the texture has to be released here.
            // Otherwise texture 600 would still be loaded when the next Jyin row starts.
            c.Unload();
        }
    }
}

TEST_F(CraftTest, DockingPointStaysPutWhateverPushesIt)
{
    CDockingPoint station;
    station.SetPosition(D3DXVECTOR3(100.0f, 0.0f, 50.0f));
    // The station gets both thrust and stun before the update. One update must clear the velocity
    // and take the stun from 40 to 0 at once, not count it down by one.
    station.AddThrust(D3DXVECTOR3(20.0f, 0.0f, 0.0f));
    station.StunFrames = 40;
    ForgetTraces();
    station.Update();
    EXPECT_TRUE(Near(station.Position, D3DXVECTOR3(100.0f, 0.0f, 50.0f)));
    EXPECT_TRUE(Near(station.Velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(station.StunFrames, 0);
    EXPECT_EQ(Traces("CDockingPoint::Update"), (std::vector<std::string>{"Entering CDockingPoint::Update!",
                                                                         "Leaving CDockingPoint::Update!"}));
}

TEST_F(CraftTest, OnlyDockingPointsLeadTheirTargetWhenTheyFire)
{
    // The target 1000 ahead moves sideways at 10 per tick; a beam (speed 50) takes 20 ticks.
    struct Case
    {
        const char* Name;
        std::function<CEntity*()> Make;
        D3DXVECTOR3 Direction;
    };
    // A flight of 1000 / 50 = 20 ticks at 10 per tick gives 200 sideways; normalised that is about
    // (0.196, 0, -0.981).
    D3DXVECTOR3 lead(200.0f, 0.0f, -1000.0f);
    D3DXVec3Normalize(&lead, &lead);
    const Case cases[] = {
        {"docking point", Maker<CDockingPoint>(), lead},
        {"fighter", Maker<CMSFighter>(), D3DXVECTOR3(0.0f, 0.0f, -1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<CEntity> firer(c.Make());
        CJyinScout target;
        target.SetPosition(D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
        target.Velocity = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
        firer->Update(); // heading along -z
        firer->Target = &target;
        CPointerList<CShot> shots(10);
        CPointerList<CPod> pods(1);

        firer->FireShots(shots, pods);
        EXPECT_EQ(shots.GetCount(), 0) << "no fire flag";

        firer->FireFlag = 1;
        firer->FireShots(shots, pods);
        EXPECT_EQ(firer->FireFlag, 0);
        ASSERT_EQ(shots.GetCount(), 1);
        D3DXVECTOR3 direction;
        D3DXVec3Normalize(&direction, &shots.GetAt(0)->Velocity);
        EXPECT_TRUE(Near(direction, c.Direction));
    }
    // The traces cover both passes of the loop. The two pairs come from the docking point's two
    // calls, without and with the fire flag; the fighter adds nothing under this name.
    EXPECT_EQ(Traces("CDockingPoint::FireShots"),
              (std::vector<std::string>{
                  "Entering CDockingPoint::FireShots!", "Don't want to fire - Leaving FireShots!",
                  "Entering CDockingPoint::FireShots!", "Leaving CDockingPoint::FireShots!"}));
}
} // namespace
