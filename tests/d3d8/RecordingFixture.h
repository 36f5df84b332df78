// A recording device as the game creates it: full screen, 800x600 X8R8G8B8 with a D16 depth
// buffer, on a window handle that is only a number.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/testing.h"

#include <gtest/gtest.h>

namespace d3d8test
{
// No window stands behind this number, so it must not reach code that calls the window system.
inline HWND FakeWindow()
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
}

// Returned by value, so a test can change its copy without affecting others.
inline D3DPRESENT_PARAMETERS GamePresentParameters()
{
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = FakeWindow();
    pp.Windowed = FALSE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return pp;
}

// Gives each test a new device and an empty log, and checks afterwards that the test released what
// it created.
class RecordingTest : public ::testing::Test
{
protected:
    // The controls are reset before the backend is chosen, and both come before creation, so
    // nothing left over from an earlier test can script it.
    void SetUp() override
    {
        d3d8::testing::ResetControls();
        d3d8::testing::UseBackend(d3d8::testing::Backend::Recording);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        pp = GamePresentParameters();
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                    &device),
                  D3D_OK);
        d3d8::testing::ClearLog();
    }

    // The pointers may be null when SetUp stopped early or a test released the device itself. The
    // report is read after both releases, so anything still listed is a leak.
    void TearDown() override
    {
        if (device != nullptr)
            device->Release();
        if (d3d != nullptr)
            d3d->Release();
        EXPECT_EQ(d3d8::testing::LiveObjectReport(), "");
        d3d8::testing::ResetControls();
    }

    // Needs a live device; a test that has released it must not call this.
    const d3d8::DeviceState& State() const { return d3d8::testing::StateOf(device); }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    // Kept so that tests can pass the same parameters to Reset.
    D3DPRESENT_PARAMETERS pp{};
};
} // namespace d3d8test
