// The mouse cursor: its texture and sprite, and its drawing through the sprite on the recording
// device at the cursor position.
#include "InputFixture.h"

#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "platform/d3d8/testing.h"
#include "shell/core/AppState.h"
#include "tests/harness/ContentInstall.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The id under which LoadDynamics leaves the cursor image in TextureManager, and which
// UnloadDynamics empties again.
constexpr int kCursorTexture = 110;

class CursorTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        d3d8::testing::ResetControls();
        d3d8::testing::UseBackend(d3d8::testing::Backend::Recording);
        // The archives must be in place and InstallFolder set before anything is loaded. The
        // device comes before m_owner, whose sprite and texture are made on it.
        harness::LinkArchives(BRAKMOOR_TINY_CONTENT_DIR, InstallFolder());
        AppState::InstallFolder = InstallFolder();
        ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
        ASSERT_EQ(m_owner.Initialize(), S_OK);
        // Drops what the set-up logged, so a test's expectations match only lines it caused
        // itself.
        ClearLines();
    }

    void TearDown() override
    {
        // The tests begin a scene and do not end it, and a failed assertion can stop them
        // anywhere, so an open scene is closed here. The device is null when the set-up failed
        // before making it.
        if (D3DState::Device && d3d8::testing::StateOf(D3DState::Device).inScene)
            D3DState::Device->EndScene();
        // The cursor's sprite and texture go before the device. Only then is the live object
        // report read, where anything still held would show up and fail the test.
        m_owner.UnloadDynamics();
        ShutdownD3D();
        EXPECT_EQ(d3d8::testing::LiveObjectReport(), "");
        d3d8::testing::ResetControls();
        // InstallFolder outlives the fixture, so it is emptied to keep this test's folder from
        // reaching the next one.
        AppState::InstallFolder.clear();
        InputTest::TearDown();
    }

    CMyDInput m_owner;
};

TEST_F(CursorTest, DrawnThroughTheSpriteAtTheCursor)
{
    ASSERT_EQ(m_owner.LoadDynamics(), S_OK);
    ID3DXSprite* const sprite = m_owner.CursorSprite;
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(m_owner.LoadDynamics(), S_OK); // loaded again: the sprite held is kept
    EXPECT_EQ(m_owner.CursorSprite, sprite);
    IDirect3DTexture8* const texture = TextureManager.GetTexture(kCursorTexture);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);

    // The motion reaches the cursor only through Update, so it has to come first.
    m_input->MoveMouse(25, -40);
    ASSERT_EQ(m_owner.Update(), S_OK);
    ASSERT_EQ(D3DState::Device->BeginScene(), D3D_OK);
    // Cleared just before the call, so the single draw expected below can only come from
    // RenderCursor.
    d3d8::testing::ClearLog();
    ASSERT_EQ(m_owner.RenderCursor(), S_OK);

    const auto& draws = d3d8::testing::Draws();
    ASSERT_EQ(draws.size(), 1u);
    const d3d8::testing::Draw& draw = draws[0];
    EXPECT_EQ(draw.fvf, DWORD{D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1});
    EXPECT_EQ(draw.state.textures[0], texture);
    ASSERT_EQ(draw.vertices.size(), 4 * draw.stride);
    // The whole image, unscaled, its top-left corner at the cursor (pixel centres at +0.5), untinted.
    struct Corner
    {
        float x, y;
    };
    // The cursor starts at the screen centre, 400 by 300, so the motion of 25 and -40 puts it at
    // 425, 260.
    const float left = 425.0f - 0.5f, top = 260.0f - 0.5f;
    const Corner corners[4] = {{left, top},
                               {left + float(desc.Width), top},
                               {left, top + float(desc.Height)},
                               {left + float(desc.Width), top + float(desc.Height)}};
    for (int i = 0; i < 4; ++i)
    {
        // Position is the first thing in a vertex. The colour follows the four floats x, y, z and
        // rhw, hence offset 16.
        float xy[2];
        DWORD colour;
        std::memcpy(xy, &draw.vertices[i * draw.stride], sizeof xy);
        std::memcpy(&colour, &draw.vertices[i * draw.stride + 16], sizeof colour);
        EXPECT_FLOAT_EQ(xy[0], corners[i].x) << i;
        EXPECT_FLOAT_EQ(xy[1], corners[i].y) << i;
        EXPECT_EQ(colour, 0xffffffffu) << i;
    }

    ASSERT_EQ(m_owner.UnloadDynamics(), S_OK);
    EXPECT_EQ(m_owner.CursorSprite, nullptr);
    EXPECT_EQ(TextureManager.GetTexture(kCursorTexture), nullptr);
}

TEST_F(CursorTest, FailuresAreReportedAndTheSpriteEnded)
{
    EXPECT_EQ(m_owner.RenderCursor(), E_FAIL);
    EXPECT_TRUE(ErrorReported("CMyDInput::RenderCursor", "Begin Mouse Cursor Sprite Usage Failed!"));

    ASSERT_EQ(m_owner.LoadDynamics(), S_OK);
    ASSERT_EQ(D3DState::Device->BeginScene(), D3D_OK);
    // The sprite has begun by now and its drawing goes through this device call, so the failure
    // appears at the draw step and not at Begin.
    d3d8::testing::FailCall("DrawPrimitiveUP", E_FAIL);
    EXPECT_EQ(m_owner.RenderCursor(), E_FAIL);
    EXPECT_TRUE(ErrorReported("CMyDInput::RenderCursor", "Draw Mouse Cursor Failed!"));
    d3d8::testing::ClearFailures();

    // Only the texture goes. The sprite stays, so RenderCursor gets past Begin and fails on the
    // missing image.
    TextureManager.UnloadTexture(kCursorTexture);
    EXPECT_EQ(m_owner.RenderCursor(), E_FAIL);
    EXPECT_TRUE(ErrorReported("CMyDInput::RenderCursor", "Mouse Cursor Not Loaded!"));
    // Each failure ended the sprite: it can begin again.
    EXPECT_EQ(m_owner.CursorSprite->Begin(), D3D_OK);
    EXPECT_EQ(m_owner.CursorSprite->End(), D3D_OK);

    // No cursor image in the archive folder.
    m_owner.UnloadDynamics();
    // Set after the unload, so that LoadDynamics has to go to the folder for the image. The failed
    // load must leave no sprite behind.
    AppState::InstallFolder = "/nonexistent/";
    EXPECT_TRUE(FAILED(m_owner.LoadDynamics()));
    EXPECT_TRUE(ErrorReported("CMyDInput::LoadDynamics", "Load Mouse Cursor Texture Failed!"));
    EXPECT_EQ(m_owner.CursorSprite, nullptr);
}

} // namespace
