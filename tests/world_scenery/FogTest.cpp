/*
 * Checks the cloud of fog puffs around the camera: how it is set up, moved, faded, queued for
 * drawing and given its textures. Tests that depend on the view call Prepare first, because
 * RecycleStructures places and fades puffs relative to the current eye and view direction. Render
 * then turns the puffs into Billboard entries, which the tests read back without drawing them.
 * Random placement is checked by its range, or by replaying the game's generator from a fixed
 * seed.
 */
#include "SceneryFixture.h"

#include "platform/win32/crt.h"

#include "graphics/Billboard.h"
#include "graphics/TextureManager.h"
#include "world/Fog.h"

#include <cmath>

namespace
{
using namespace d3d8::testing;

class FogTest : public SceneryTest
{
};

TEST_F(FogTest, PuffsStartAroundTheOriginWithTheirTexturesAndARoll)
{
    CFog fog(6);
    ASSERT_NE(fog.Puffs, nullptr);
    EXPECT_EQ(fog.PuffCount, 6);
    EXPECT_FLOAT_EQ(fog.Radius, 500.0f);
    const int textures[6] = {401, 402, 403, 401, 402, 403};
    for (int i = 0; i < 6; ++i)
    {
        const FogPuff& puff = fog.Puffs[i];
        EXPECT_EQ(puff.TextureId, textures[i]) << i;
        EXPECT_EQ(puff.Alpha, 0);
        for (float coordinate : {puff.Position.x, puff.Position.y, puff.Position.z})
            EXPECT_LE(std::fabs(coordinate), 500.0f);
        // A rotation about the view axis only.
        EXPECT_FLOAT_EQ(puff.Orientation.x, 0.0f);
        EXPECT_FLOAT_EQ(puff.Orientation.y, 0.0f);
        EXPECT_NEAR(puff.Orientation.z * puff.Orientation.z + puff.Orientation.w * puff.Orientation.w, 1.0f,
                    1e-5f);
    }

    // A count of 0 or below keeps the puffs there are.
    const FogPuff* const puffs = fog.Puffs.get();
    for (int count : {0, -3})
    {
        ForgetTraces();
        fog.SetNumStructures(count);
        // The same address shows that the array was not allocated anew, which an equal count alone
        // would not prove.
        EXPECT_EQ(fog.Puffs.get(), puffs);
        EXPECT_EQ(fog.PuffCount, 6);
        EXPECT_EQ(Traces("CFog::SetNumStructures"),
                  (std::vector<std::string>{"Entering CFog::SetNumStructures!",
                                            "No Structure - Leaving SetNumStructures!"}));
    }
    fog.SetNumStructures(2);
    EXPECT_EQ(fog.PuffCount, 2);
}

TEST_F(FogTest, RecyclingKeepsPuffsWithinTheRadiusAndFadesThemByDistance)
{
    Prepare(); // the camera at the origin, looking along +z
    struct Case
    {
        D3DXVECTOR3 position;
        bool moved;
        int alpha;
        float reappearsAlongZ; // +1 ahead of the camera, -1 behind
    };
    // Alpha falls from 192 at the eye to 0 at 500, so 250 gives 192 x (1 - 250 / 500) = 96. A puff
    // at exactly 500 stays; one at 500.5 is moved to 495, where 192 x 0.01 = 1.92 is cut to 1. A
    // puff ahead returns behind and the reverse; one level with the eye, as at x = -900, also
    // returns behind.
    const Case cases[] = {
        {{0.0f, 0.0f, 500.0f}, false, 0, 0.0f},   {{0.0f, 0.0f, 250.0f}, false, 96, 0.0f},
        {{0.0f, 0.0f, 0.0f}, false, 192, 0.0f},   {{0.0f, 0.0f, 500.5f}, true, 1, -1.0f},
        {{30.0f, 40.0f, -600.0f}, true, 1, 1.0f}, {{-900.0f, 0.0f, 0.0f}, true, 1, -1.0f},
    };
    CFog fog(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.position.x << " " << c.position.y << " " << c.position.z);
        FogPuff& puff = fog.Puffs[0];
        puff.Position = c.position;
        const D3DXQUATERNION before = puff.Orientation;
        fog.RecycleStructures();
        EXPECT_EQ(puff.Alpha, c.alpha);
        if (!c.moved)
        {
            EXPECT_EQ(puff.Position, c.position);
            EXPECT_EQ(puff.Orientation.z, before.z);
            continue;
        }
        EXPECT_NEAR(D3DXVec3Length(&puff.Position), 495.0f, 0.01f);
        EXPECT_FLOAT_EQ(puff.Position.y, 0.0f);
        // Within about 30 degrees of the line of view, on the side the case expects.
        const float cosine = c.reappearsAlongZ * puff.Position.z / 495.0f;
        // The drawn angle runs from about 30.006 down to -29.99 degrees, so the limit of 30.02
        // leaves a little room for rounding.
        EXPECT_GE(cosine, std::cos(30.02f * 3.1415927f / 180.0f));
    }
}

TEST_F(FogTest, APuffComesBackAtTheRimWithTheCamerasHeightInItsOffset)
{
    // The camera 100 above the plane looking along +z; a puff far behind it comes back ahead,
    // turned about y by the drawn angle, its offset raised by the camera's height before it is
    // cut to 495.
    Prepare();
    const D3DXVECTOR3 eye(50.0f, 100.0f, -20.0f);
    Look(eye, eye + D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    CFog fog(1);
    FogPuff& puff = fog.Puffs[0];
    puff.Position = eye + D3DXVECTOR3(0.0f, 0.0f, -800.0f);
    // Seeded after the fog is built, since its random start uses up draws too. The same seed is
    // set again below, so the first number RecycleStructures draws is the one used here for the
    // angle.
    GameSrand(31);
    const float angle = 0.5237035f - static_cast<float>(GameRand()) / 32767.0f * 3.1415927f * 0.3333f;
    GameSrand(31);
    fog.RecycleStructures();
    D3DXVECTOR3 offset(500.0f * std::sin(angle), 100.0f, 500.0f * std::cos(angle));
    // The raised offset is sqrt(500 x 500 + 100 x 100) = 509.9 long, so it shrinks by 0.971 and
    // its height becomes about 97, which puts the puff near y = 197.
    offset *= 495.0f / D3DXVec3Length(&offset);
    EXPECT_TRUE(Near(puff.Position, eye + offset, 1e-2f));
    EXPECT_EQ(puff.Alpha, 1);
}

TEST_F(FogTest, PuffsAreQueuedAsBillboardsInTheirAlpha)
{
    Prepare();
    CFog fog(6);
    fog.Red = 10;
    fog.Green = 20;
    fog.Blue = 30;
    // New puffs have alpha 0, so this step gives them the alphas that the entries are compared
    // with.
    fog.RecycleStructures();
    ASSERT_EQ(fog.Render(), S_OK);
    ASSERT_EQ(Billboard.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        const BillboardEntry& entry = Billboard.GetEntry(i);
        const FogPuff& puff = fog.Puffs[i];
        EXPECT_EQ(entry.TextureId, puff.TextureId);
        EXPECT_EQ(entry.Position, puff.Position);
        // The fog's 10, 20 and 30 are 0x0a, 0x14 and 0x1e in the low three bytes; the puff's own
        // alpha fills the top one.
        EXPECT_EQ(entry.Color, (static_cast<D3DCOLOR>(puff.Alpha) << 24) | 0x0a141eu);
        EXPECT_EQ(entry.Size, D3DXVECTOR3(600.0f, 450.0f, 1.0f));
        EXPECT_EQ(entry.Orientation.z, puff.Orientation.z);
        EXPECT_EQ(entry.Frame, -1);
    }

    fog.Puffs.reset();
    fog.PuffCount = 0;
    fog.RecycleStructures();
    EXPECT_EQ(fog.Render(), E_FAIL);
    EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{"CFog::Render", "No Fog List For Render!"}}));
}

TEST_F(FogTest, TheThreePuffTexturesLoadInOrder)
{
    Prepare();
    {
        CFog fog(6);
        ASSERT_EQ(fog.LoadDynamics(), S_OK);
        for (int id : {401, 402, 403})
            EXPECT_NE(TextureManager.GetTexture(id), nullptr) << id;
    }
    // The fog's end frees them.
    for (int id : {401, 402, 403})
        EXPECT_EQ(TextureManager.GetTexture(id), nullptr) << id;

    const char* messages[] = {"Load Fog Texture 1 Failed!", "Load Fog Texture 2 Failed!",
                              "Load Fog Texture 3 Failed!"};
    for (int k = 0; k < 3; ++k)
    {
        CFog fog(6);
        ClearErrors();
        Failure failure = Refusal("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
        // Lets k texture creations succeed first, so the failure hits texture k + 1. This works on
        // each pass because the previous fog freed its textures when it ended, and they must be
        // created again.
        failure.skip = k;
        FailCall(failure);
        EXPECT_EQ(fog.LoadDynamics(), D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_TRUE(Reported("CFog::LoadDynamics", messages[k]))
            << ::testing::PrintToString(ReportedErrors());
        ClearFailures();
    }
}
} // namespace
