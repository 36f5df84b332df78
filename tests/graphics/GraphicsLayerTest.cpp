#include "GraphicsFixture.h"

#include "graphics/D3DState.h"
#include "shell/GameLayers.h"

namespace
{
using namespace d3d8::testing;

class GraphicsLayerTest : public GraphicsTest
{
};

TEST_F(GraphicsLayerTest, TheShellsDeviceHooksReachTheDevice)
{
    GameLayers& layers = Layers();
    ASSERT_FALSE(layers.HasDevice());
    ASSERT_EQ(layers.InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
    ASSERT_TRUE(layers.HasDevice());

    // A lost device in the shell's codes, then the reset protocol: the back buffer is let go
    // before the reset (the device refuses otherwise) and taken again after it.
    ScriptCooperativeLevel({D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3D_OK});
    EXPECT_EQ(layers.TestCooperativeLevel(), kDeviceLostCode);
    EXPECT_EQ(layers.TestCooperativeLevel(), kDeviceNotResetCode);
    ASSERT_EQ(layers.ResetDevice(), S_OK);
    EXPECT_EQ(D3DState::BackBuffer, nullptr);
    ASSERT_EQ(layers.ReacquireBackBuffer(), S_OK);
    EXPECT_NE(D3DState::BackBuffer, nullptr);
    EXPECT_EQ(layers.TestCooperativeLevel(), S_OK);
    EXPECT_EQ(layers.ResetD3DOptions(), S_OK);

    EXPECT_EQ(layers.BeginScene(), S_OK);
    EXPECT_EQ(layers.SetWorldIdentity(), S_OK);
    EXPECT_EQ(State().transforms[D3DTS_WORLD]._11, 1.0f);
    EXPECT_EQ(layers.AdjustScreenColor(0x80000000), S_OK);
    EXPECT_EQ(layers.EndScene(), S_OK);
    EXPECT_EQ(layers.PresentScene(), S_OK);
    EXPECT_EQ(layers.GetSmallFastFontLineHeight(), 10);
    layers.ShutdownD3D();
    EXPECT_FALSE(layers.HasDevice());
    EXPECT_TRUE(ReportedErrors().empty());
}
} // namespace
