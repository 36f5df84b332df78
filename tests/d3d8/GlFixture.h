// An OpenGL device on a real (offscreen) SDL window made through the Win32 stand-in, with helpers
// that draw pre-transformed quads and read pixels back.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/testing.h"
#include "platform/win32/testing.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace d3d8test
{
// Gives each test its own 800 x 600 window and Direct3D device over OpenGL, and fails the test if
// any object outlives it. SetUp clears the global test controls, then makes the window, the
// Direct3D object and the device in that order; TearDown releases them in reverse. The drawing
// helpers work on the shared device and leave their vertex format and texture set, so a test that
// draws by itself must select its own. Whatever a test creates it must release before TearDown.
struct VertexRhw
{
    float x, y, z, rhw;
    D3DCOLOR color;
};

// The field order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, and sizeof this struct
// is the stride given to the draw call.
struct VertexRhwTextured
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// Channels of two ARGB colours differ by at most the tolerance.
inline ::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 3)
{
    // Only red, green and blue are compared; the alpha byte at shift 24 is left out. With the
    // default tolerance 0x7f passes for 0x80, while 0x7c does not.
    for (int shift : {16, 8, 0})
    {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
        {
            char text[64];
            std::snprintf(text, sizeof text, "%06x instead of %06x", actual & 0xFFFFFFu,
                          expected & 0xFFFFFFu);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

inline std::uint32_t Rgb(int r, int g, int b)
{
    // The channels are not clamped, so each must be within 0..255 or it spills into its neighbour.
    // Alpha is set to 0xFF, the value that read-back pixels are compared with: Rgb(127, 0, 128) is
    // 0xFF7F0080.
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

class GlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done before anything is created, so that settings left by an earlier test cannot affect
        // this window or device.
        win32test::Reset();
        d3d8::testing::ResetControls();
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "d3d8 test";
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        window = CreateWindowExA(0, "d3d8 test", "d3d8 test", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        ASSERT_EQ(d3d->GetAdapterCount(), 1u) << "no OpenGL 3.3 here";
        pp = {};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        // Read here once, so a derived fixture has to change the flag before it calls this method.
        pp.Windowed = windowed;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
            D3D_OK);
        // Stage 0 modulates texture and diffuse colour in colour and alpha, as the game sets it.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // With the automatic depth buffer, depth testing would start switched on; off, later draws
        // simply cover earlier ones.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        // The default operation for alpha takes the texture's alpha alone; modulating lets the
        // vertex alpha count as well.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    void TearDown() override
    {
        // The null checks matter because TearDown also runs after a fatal assertion has stopped
        // SetUp half-way.
        if (device != nullptr)
        {
            // A count other than zero means that something still holds a reference to the device.
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d != nullptr)
            d3d->Release();
        // Asked only after both releases, since the device and the Direct3D object would otherwise
        // be live themselves.
        EXPECT_EQ(d3d8::testing::LiveObjectReport(), "");
        if (window != nullptr)
            DestroyWindow(window);
        win32test::Reset();
        d3d8::testing::ResetControls();
    }

    void Clear(D3DCOLOR color)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), D3D_OK);
    }

    // An untextured screen rectangle [x0, x1) x [y0, y1) in one colour.
    void Rectangle(float x0, float y0, float x1, float y1, D3DCOLOR color)
    {
        // Strip order is top left, top right, bottom left, bottom right. The first triangle then
        // runs clockwise on screen and survives the default culling.
        const VertexRhw quad[4] = {
            {x0, y0, 0, 1, color}, {x1, y0, 0, 1, color}, {x0, y1, 0, 1, color}, {x1, y1, 0, 1, color}};
        device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->SetTexture(0, nullptr);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexRhw)), D3D_OK);
    }

    // A texture of width x height ARGB texels, row by row.
    IDirect3DTexture8* Texture(UINT width, UINT height, const std::vector<std::uint32_t>& texels)
    {
        // The caller owns the returned texture and must release it, or the leak check in TearDown
        // fails. The vector must hold at least width * height texels.
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Copied one row at a time because the locked rows are Pitch bytes apart, which may be
        // more than width * 4.
        for (UINT y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * width],
                        width * 4);
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return texture;
    }

    // Reads the back buffer and not the presented picture, so a gamma ramp does not show in it.
    d3d8::testing::Image Frame() { return d3d8::testing::ReadBackBuffer(device); }

    BOOL windowed = TRUE;
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    // Kept after device creation so that a test can pass the same parameters to Reset.
    D3DPRESENT_PARAMETERS pp{};
};
} // namespace d3d8test
