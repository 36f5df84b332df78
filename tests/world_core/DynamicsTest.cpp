/*
 * Tests the loading and unloading of the world's textures, two render paths and the sounds of
 * weapons, against a simulated Direct3D device and a small content folder. The device can be told
 * to fail a chosen call, and it logs draws and transforms, which the tests read back together with
 * the reported errors and traces. Failures set on the device are cleared by the tests that set
 * them, so they don't reach the next one. The sound test at the end uses a fixture of its own and
 * compares the effects played, in order.
 */
#include "tests/world_support/WorldFixture.h"

#include "audio/AudioSFX.h"
#include "graphics/TextureManager.h"
#include "platform/dmusic/testing.h"
#include "shell/core/AppState.h"
#include "tests/harness/ContentInstall.h"
#include "world/Exhaust.h"

namespace
{
class DynamicsTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Points the loaders at the linked content, so this has to be set before a test loads
        // anything. The member that owns the folder lives until after TearDown.
        AppState::InstallFolder = m_install.Folder();
        CreateDevice();
    }
    void TearDown() override
    {
        // Textures are let go before the base fixture takes down what it set up.
        TextureManager.ReleaseAll();
        WorldTest::TearDown();
    }

    // The tiny content, linked into a folder of the test's own.
    harness::CContentInstall m_install{BRAKMOOR_TINY_CONTENT_DIR};
};

TEST_F(DynamicsTest, TheWorldTexturesLoadAndUnload)
{
    struct Case
    {
        HRESULT (*Load)();
        void (*Unload)();
        std::vector<int> Textures;
    };
    // Texture 500 belongs to two of the cases. That works because each case unloads its textures,
    // and checks that they are gone, before the next one loads.
    const Case cases[] = {
        {LoadEntityDynamics, UnloadEntityDynamics, {500, 404}},
        {LoadWeaponDynamics, UnloadWeaponDynamics, {500, 501}},
        {LoadPodDynamics, UnloadPodDynamics, {301}},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(c.Load(), 0) << ::testing::PrintToString(ReportedErrors());
        for (int id : c.Textures)
            EXPECT_NE(TextureManager.GetTexture(id), nullptr) << id;
        c.Unload();
        for (int id : c.Textures)
            EXPECT_EQ(TextureManager.GetTexture(id), nullptr) << id;
    }
    // Each loader ran once, so exactly one pair of entry and exit traces is expected.
    EXPECT_EQ(Traces("LoadEntityDynamics"),
              (std::vector<std::string>{"Entering LoadEntityDynamics!", "Leaving LoadEntityDynamics!"}));
    EXPECT_EQ(Traces("UnloadPodDynamics"),
              (std::vector<std::string>{"Entering UnloadPodDynamics!", "Leaving UnloadPodDynamics!"}));
}

TEST_F(DynamicsTest, AFailedTextureIsReportedAndStopsTheLoad)
{
    struct Case
    {
        HRESULT (*Load)();
        // How many CreateTexture calls succeed before one fails: 0 fails the first texture of the
        // load, 1 the second.
        int FailingTexture;
        ReportedError Error;
    };
    const Case cases[] = {
        {LoadEntityDynamics, 0, {"CEntity::LoadDynamics", "Load Engine Texture Failed!"}},
        {LoadEntityDynamics, 1, {"CEntity::LoadDynamics", "Load Warp Texture Failed!"}},
        {LoadWeaponDynamics, 0, {"LoadWeaponDynamics", "Load HLW Muzzle Texture Failed!"}},
        {LoadWeaponDynamics, 1, {"LoadWeaponDynamics", "Load Muzzle Flash Texture Failed!"}},
        {LoadPodDynamics, 0, {"LoadPodDynamics", "Load Pod Texture Failed!"}},
    };
    for (const Case& c : cases)
    {
        // With a failing second texture the first may have been loaded already. Releasing
        // everything and clearing errors and failures lets each case count from its own first
        // texture.
        TextureManager.ReleaseAll();
        ClearErrors();
        d3d8::testing::ClearFailures();
        d3d8::testing::Failure failure;
        failure.call = "CreateTexture";
        failure.code = E_OUTOFMEMORY;
        failure.skip = c.FailingTexture;
        d3d8::testing::FailCall(failure);
        EXPECT_TRUE(FAILED(c.Load())) << c.Error.Message;
        ASSERT_FALSE(ReportedErrors().empty());
        // Just the last report is compared, so others made before it on the way up don't matter.
        EXPECT_EQ(ReportedErrors().back(), c.Error);
    }
    d3d8::testing::ClearFailures();
}

TEST_F(DynamicsTest, AnObjectIsDrawnScaledAroundItsPosition)
{
    CProgressiveMesh mesh;
    ASSERT_EQ(mesh.LoadMesh(200), S_OK) << ::testing::PrintToString(ReportedErrors());
    CObject body(&mesh);
    body.SetPosition(D3DXVECTOR3(10.0f, 0.0f, 20.0f));
    body.DistanceScale = 0.5f;
    BeginScene();
    // Emptied after the scene has begun, so that the draws checked below come from this Render.
    d3d8::testing::ClearLog();
    ASSERT_EQ(body.Render(1.0f), 0) << ::testing::PrintToString(ReportedErrors());
    // The scale sits on the diagonal and the position in the fourth row, as Direct3D lays out its
    // matrices. The position stays 10 and 20 and is not halved, which shows that scaling comes
    // before the move.
    const D3DMATRIX& world = State().transforms[D3DTS_WORLD];
    EXPECT_EQ(world.m[0][0], 0.5f);
    EXPECT_EQ(world.m[1][1], 0.5f);
    EXPECT_EQ(world.m[3][0], 10.0f);
    EXPECT_EQ(world.m[3][2], 20.0f);
    EXPECT_FALSE(d3d8::testing::Draws().empty());
    EXPECT_EQ(Traces("CObject::Render"),
              (std::vector<std::string>{"Entering CObject::Render!", "Leaving CObject::Render!"}));
}

TEST_F(DynamicsTest, AnExhaustThatCannotUnbindTheTextureFails)
{
    ASSERT_EQ(TextureManager.LoadTexture(500), S_OK);
    ASSERT_EQ(TextureManager.SetTexture(500), S_OK); // a texture is bound: the exhaust must unbind it
    ASSERT_EQ(LoadExhaustDynamics(), 0);
    BeginScene();
    // Set after the SetTexture and the load above, which have to succeed; the next SetTexture is
    // the one made by the exhaust.
    d3d8::testing::FailCall("SetTexture", D3DERR_INVALIDCALL);
    CExhaust exhaust;
    EXPECT_EQ(exhaust.Render(), D3DERR_INVALIDCALL);
    ASSERT_FALSE(ReportedErrors().empty());
    EXPECT_EQ(ReportedErrors().back(), (ReportedError{"CExhaust::Render", "Set No Texture Failed!"}));
    d3d8::testing::ClearFailures();
}
} // namespace

namespace
{
TEST_F(WorldSoundTest, EachWeaponPlaysItsSound)
{
    CPointerList<CShot> shots(50);
    CPointerList<CPod> pods(5);
    CEntity firer(nullptr);
    PlaceCraft(firer, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    CEntity target(nullptr);
    PlaceCraft(target, D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    target.CentreInView = 1;

    firer.Weapon.Fire(shots, &firer); // beam
    firer.Weapon.SetType(kWeaponJyinMedium);
    firer.Weapon.ReloadCounter = 0;
    firer.Weapon.FireAt(shots, &firer, &target); // Jyin cannon
    firer.Weapon.SetType(kWeaponHomingLock);
    firer.Weapon.SetNumBarrels(4);
    firer.Weapon.ReloadCounter = 0;
    firer.Weapon.AddLock(&target);
    firer.Weapon.FireHLW(shots, &firer); // homing
    CSpWeapon launcher;
    launcher.Firer = &firer;
    launcher.LaunchPod(pods); // pod launch
    // The pod just launched; LaunchPod must have added it to the list for this to be valid.
    CPod& pod = *pods.GetAt(0);
    pod.Weapon.ReloadCounter = 0;
    CPointerList<CEntity> targets(1);
    CPointerList<CEntity> blockers(1);
    auto* enemy = new CEntity(nullptr);
    PlaceCraft(*enemy, D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    targets.Add(enemy);
    pod.Update(shots, targets, blockers); // the pod's beam
    // In firing order: 4 for the beam, 6 for the cannon, 3 for the homing shot, 5 for the pod's
    // launch, and 4 again because the pod fires a beam as well.
    EXPECT_EQ(PlayedEffects(), (std::vector<int>{4, 6, 3, 5, 4}));
}
} // namespace
