/*
 * Checks the rocks of the foreground and of the background: the radius, mass and hit points taken
 * by size class, the shared meshes with their scales, the change made by an update, the world
 * matrix of a draw and the reports of failed loads. Meshes, radii and the texture are globals
 * shared by the rocks of a class. Loading fills them, constructors read the radii, and renders
 * need the meshes. The radii outlive the meshes, so the order of loading, unloading and
 * constructing matters to what a rock gets.
 */
#include "SceneryFixture.h"

#include "graphics/TextureManager.h"
#include "world/Debris.h"

#include <cmath>

namespace
{
using namespace d3d8::testing;

class DebrisTest : public SceneryTest
{
protected:
    // Loads both sets, since they share texture 200 and the tests compare their meshes. The log is
    // cleared at the end so that a test sees its own draws.
    void LoadBoth()
    {
        Prepare();
        ASSERT_EQ(LoadDebrisDynamics(), S_OK) << ::testing::PrintToString(ReportedErrors());
        ASSERT_EQ(LoadBackDebrisDynamics(), S_OK) << ::testing::PrintToString(ReportedErrors());
        ClearLog();
    }
};

TEST_F(DebrisTest, RocksTakeTheirSizeClassAndTheKeptRadius)
{
    // A rock takes the radius kept for its size class, whatever the meshes are doing.
    const float kept[kDebrisSizeClasses] = {7.5f, 3.25f, 2.0f};
    // The radii are written by hand before anything is loaded here, which shows that the
    // constructor reads this table and not the mesh. The load below overwrites them.
    for (int size = 0; size < kDebrisSizeClasses; ++size)
        DebrisRadii[size] = kept[size];
    for (int size = 0; size < kDebrisSizeClasses; ++size)
    {
        CDebris early(size);
        EXPECT_EQ(early.Radius, kept[size]) << size;
        EXPECT_EQ(early.BaseRadius, kept[size]) << size;
    }

    LoadBoth();
    struct Case
    {
        int argument;
        int sizeClass;
        float mass;
        int hitPoints;
    };
    // An argument outside 0 to 2, on either side, falls back to the smallest class, so 7 and -1
    // both give class 2. The hit points are twice the mass in each class.
    const Case cases[] = {{0, 0, 5000.0f, 10000},
                          {1, 1, 500.0f, 1000},
                          {2, 2, 250.0f, 500},
                          {7, 2, 250.0f, 500},
                          {-1, 2, 250.0f, 500}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        CDebris rock(c.argument);
        EXPECT_EQ(rock.SizeClass, c.sizeClass);
        EXPECT_EQ(rock.Mesh, &DebrisMeshes[c.sizeClass]);
        EXPECT_EQ(rock.Mass, c.mass);
        EXPECT_EQ(rock.HitPoints, c.hitPoints);
        EXPECT_EQ(rock.MaxHitPoints, c.hitPoints);
        // Loading has stored the mesh radii in the kept table, so the two sources now agree.
        EXPECT_EQ(rock.Radius, DebrisMeshes[c.sizeClass].Radius);
        EXPECT_EQ(rock.BaseRadius, rock.Radius);
        EXPECT_EQ(rock.TextureId, 200);
        EXPECT_EQ(rock.Kind, kKindObject);
        EXPECT_GE(rock.Yaw, 0.0f);
        EXPECT_LE(rock.Yaw, 6.2831855f);
        EXPECT_EQ(rock.Pitch, 0.0f);
        EXPECT_EQ(rock.Roll, 0.0f);
        // No specular light and full diffuse: the rock has no highlight.
        EXPECT_EQ(rock.Material.Specular.r, 0.0f);
        EXPECT_EQ(rock.Material.Power, 0.0f);
        EXPECT_EQ(rock.Material.Diffuse.g, 1.0f);
    }
}

TEST_F(DebrisTest, EachClassScalesItsOwnMeshesOnce)
{
    LoadBoth();
    const float scales[3] = {75.0f, 10.0f, 5.0f};
    for (int size = 0; size < kDebrisSizeClasses; ++size)
    {
        ASSERT_NE(DebrisMeshes[size].Mesh, nullptr);
        EXPECT_EQ(DebrisMeshes[size].Scale, scales[size]);
        EXPECT_EQ(DebrisRadii[size], DebrisMeshes[size].Radius);
    }
    // Meshes 201 and 202 are loaded again for the background, at their own scales.
    EXPECT_NE(BackDebrisBigMesh.Mesh, DebrisMeshes[1].Mesh);
    EXPECT_NE(BackDebrisSmallMesh.Mesh, DebrisMeshes[2].Mesh);
    EXPECT_EQ(BackDebrisBigMesh.Scale, 50.0f);
    EXPECT_EQ(BackDebrisSmallMesh.Scale, 10.0f);
    // A radius grows with its mesh's scale, so the same mesh at 50 and at 10 differs by a factor
    // of 5; the small one, at 10 and 5, by 2.
    EXPECT_NEAR(BackDebrisBigRadius, DebrisRadii[1] * 5.0f, 1e-2f);
    EXPECT_NEAR(BackDebrisSmallRadius, DebrisRadii[2] * 2.0f, 1e-2f);
    EXPECT_EQ(BackDebrisTextureId, 200);
    EXPECT_EQ(BackDebrisMaterial.Ambient.b, 1.0f);
    EXPECT_NE(TextureManager.GetTexture(200), nullptr);

    // A second load changes nothing.
    const float radius = DebrisRadii[0];
    // Scaling a mesh that is scaled already would multiply its radius once more, so a repeated
    // load must leave it alone.
    ASSERT_EQ(LoadDebrisDynamics(), S_OK);
    EXPECT_EQ(DebrisRadii[0], radius);
    EXPECT_EQ(DebrisMeshes[0].Scale, 75.0f);

    UnloadDebrisDynamics();
    UnloadBackDebrisDynamics();
    EXPECT_EQ(DebrisMeshes[0].Mesh, nullptr);
    EXPECT_EQ(BackDebrisSmallMesh.Mesh, nullptr);
    // Both sets use texture 200, so its slot is checked after both are unloaded.
    EXPECT_EQ(TextureManager.GetTexture(200), nullptr);
    EXPECT_EQ(DebrisRadii[0], radius); // the kept radii stay
}

TEST_F(DebrisTest, ARockSlowsLevelsOutAndGlowsWithDamage)
{
    struct Case
    {
        int hitPoints;
        float emissive;
    };
    // The glow is the share of hit points lost: 5000 of 10000 gives 0.5. It is worked out in
    // Update, so setting the hit points alone is not enough for this check.
    for (const Case& c : {Case{10000, 0.0f}, Case{5000, 0.5f}, Case{0, 1.0f}})
    {
        CDebris rock(kDebrisBig);
        rock.SetHitPoints(c.hitPoints);
        rock.Update();
        EXPECT_FLOAT_EQ(rock.Material.Emissive.r, c.emissive) << c.hitPoints;
    }

    CDebris rock(kDebrisMedium);
    rock.Roll = 1.2f;
    rock.Velocity = D3DXVECTOR3(10.0f, 0.0f, -4.0f);
    rock.Update();
    // The roll is first limited to 60 degrees (1.0471976) and then damped by one percent. In the
    // other order 1.2 would become 1.188 and end at the limit itself.
    EXPECT_FLOAT_EQ(rock.Roll, 1.0471976f * 0.99f);
    // Velocity keeps 99.5 percent per update: 10 becomes 9.95 and -4 becomes -3.98.
    EXPECT_FLOAT_EQ(rock.Velocity.x, 9.95f);
    EXPECT_FLOAT_EQ(rock.Velocity.z, -3.98f);
    // The same limit holds for a roll to the other side.
    rock.Roll = -3.0f;
    rock.Update();
    EXPECT_FLOAT_EQ(rock.Roll, -1.0471976f * 0.99f);
}

TEST_F(DebrisTest, RocksDrawTheirMeshAtTheirDistanceScale)
{
    LoadBoth();
    CDebris rock(kDebrisSmall);
    rock.DistanceScale = 0.5f;
    rock.Position = D3DXVECTOR3(120.0f, 10.0f, -300.0f);
    rock.Yaw = 1.5707964f;
    rock.Update();
    ClearLog();
    ASSERT_EQ(rock.Render(1.0f), S_OK) << ::testing::PrintToString(ReportedErrors());
    ASSERT_FALSE(Draws().empty());
    // Scaled in its own frame, then turned (a quarter about y: x runs to -z) and moved to its place,
    // which the scale leaves alone.
    const D3DMATRIX& world = Draws()[0].state.transforms[D3DTS_WORLD];
    // The first three rows show where the rock's own axes go, and their length is the scale, 0.5;
    // the fourth is its place. Had the scale come last, the place would be halved to (60, 5,
    // -150).
    D3DXVECTOR3 rows[4] = {{world._11, world._12, world._13},
                           {world._21, world._22, world._23},
                           {world._31, world._32, world._33},
                           {world._41, world._42, world._43}};
    EXPECT_TRUE(Near(rows[0], D3DXVECTOR3(0.0f, 0.0f, -0.5f), 1e-5f));
    EXPECT_TRUE(Near(rows[1], D3DXVECTOR3(0.0f, 0.5f, 0.0f), 1e-5f));
    EXPECT_TRUE(Near(rows[2], D3DXVECTOR3(0.5f, 0.0f, 0.0f), 1e-5f));
    EXPECT_TRUE(Near(rows[3], rock.Position, 1e-4f));
    EXPECT_EQ(Draws()[0].state.textures[0], TextureManager.GetTexture(200));

    // A rock without a mesh reports one error and answers E_FAIL, where the exact list also rules
    // out a second report.
    rock.Mesh = nullptr;
    ClearErrors();
    EXPECT_EQ(rock.Render(1.0f), E_FAIL);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CDebris::Render", "No Dynamics Available for Render!"}}));
}

TEST_F(DebrisTest, BackgroundRocksKeepTheirOrientationAndScaleTheirRadius)
{
    LoadBoth();
    // Kinds 1 and 2 share the small mesh and its radius; kind 0 takes the big one.
    CBackDebris kind1(1);
    CBackDebris kind2(2);
    CBackDebris big(0);
    EXPECT_EQ(kind1.GetRadius(), kind2.GetRadius());
    EXPECT_EQ(kind1.GetRadius(), BackDebrisSmallRadius);
    EXPECT_EQ(big.GetRadius(), BackDebrisBigRadius);
    // The radius is multiplied by Scale when asked for, so a later change of Scale shows at once.
    kind2.Scale = 0.5f;
    EXPECT_FLOAT_EQ(kind2.GetRadius(), BackDebrisSmallRadius * 0.5f);

    const D3DXQUATERNION& q = kind1.Orientation;
    // The orientation must have length 1, or the matrix built from it would scale the rock as well
    // as turn it.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    // A copy, taken before the move, to show that SetPosition writes the translation row and keeps
    // the rotation.
    const D3DXMATRIX rotation = kind1.WorldMatrix;
    kind1.SetPosition(D3DXVECTOR3(100.0f, 200.0f, -300.0f));
    EXPECT_EQ(kind1.Position, D3DXVECTOR3(100.0f, 200.0f, -300.0f));
    EXPECT_FLOAT_EQ(kind1.WorldMatrix._41, 100.0f);
    EXPECT_FLOAT_EQ(kind1.WorldMatrix._42, 200.0f);
    EXPECT_FLOAT_EQ(kind1.WorldMatrix._43, -300.0f);
    EXPECT_FLOAT_EQ(kind1.WorldMatrix._12, rotation._12);

    ASSERT_EQ(kind2.Render(0.5f), S_OK) << ::testing::PrintToString(ReportedErrors());
    ASSERT_FALSE(Draws().empty());
    const D3DMATRIX& world = Draws()[0].state.transforms[D3DTS_WORLD];
    // The length of a row does not depend on the rotation, which is not known here. Scale and the
    // argument of Render are both 0.5; a length of 0.5 and not 0.25 shows that the matrix does not
    // hold their product.
    EXPECT_NEAR(std::sqrt(world._21 * world._21 + world._22 * world._22 + world._23 * world._23), 0.5f,
                1e-5f);

    UnloadBackDebrisDynamics();
    ClearErrors();
    EXPECT_LT(kind2.Render(1.0f), 0);
    EXPECT_TRUE(Reported("CBackDebris::Render", "Render Progressive Mesh Failed!"))
        << ::testing::PrintToString(ReportedErrors());
}

TEST_F(DebrisTest, LoadFailuresNameTheirStep)
{
    struct Case
    {
        HRESULT (*load)();
        const char* call;
        const char* name;
        const char* message;
    };
    // The texture step reports under the name of the free function, the mesh step under the
    // class's LoadDynamics, although the same function is called for both.
    const Case cases[] = {
        {LoadDebrisDynamics, "CreateTexture", "LoadDebrisDynamics", "Load Debris Texture Failed!"},
        {LoadDebrisDynamics, "CreateVertexBuffer", "CDebris::LoadDynamics", "Load Debris Dynamics Failed!"},
        {LoadBackDebrisDynamics, "CreateTexture", "LoadBackDebrisDynamics",
         "Load BackDebris Texture Failed!"},
        {LoadBackDebrisDynamics, "CreateVertexBuffer", "CBackDebris::LoadDynamics",
         "Load Debris Dynamics Failed!"},
    };
    Prepare();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // What is loaded is not loaded again, so leftovers of the last case, such as the shared
        // texture, would keep the refused call from being made.
        UnloadDebrisDynamics();
        UnloadBackDebrisDynamics();
        ClearErrors();
        FailCall(c.call, D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_LT(c.load(), 0);
        EXPECT_TRUE(Reported(c.name, c.message)) << ::testing::PrintToString(ReportedErrors());
        ClearFailures();
    }
}
} // namespace
