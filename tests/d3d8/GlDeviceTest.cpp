// The OpenGL device around its frames: loss and reset, screenshots, and the caps its adapter offers.
#include "platform/d3d8/GlShaders.h"
#include "platform/d3d8/Objects.h"
#include "platform/win32/sdl_window.h"
#include "tests/d3d8/GlFixture.h"
#include "tests/harness/TempFolder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

using namespace d3d8test;
namespace t = d3d8::testing;

namespace
{
// Tests what happens to a device between and around frames. The full-screen fixture drives the
// device through loss and reset by feeding window events to SDL, checking the result code at each
// stage and then drawing with a texture that was made before the loss. The screenshot test runs on
// the ordinary windowed fixture: it presents three differently coloured frames with the
// environment variables set, then reads the PNG files back through PngPixel.
class GlFullScreenTest : public GlTest
{
protected:
    void SetUp() override
    {
        // This must precede the base SetUp, which copies the flag into the presentation parameters
        // and creates the device from them.
        windowed = FALSE;
        GlTest::SetUp();
    }
};

// The PNG's pixel as ARGB, or 0 when it cannot be read.
std::uint32_t PngPixel(const std::string& path, int x, int y, int* width = nullptr)
{
    int w = 0;
    int h = 0;
    int channels = 0;
    // The last argument makes stb_image deliver three channels whatever the file holds, which the
    // offset below relies on. The failure value 0 cannot be mistaken for a pixel, since Rgb sets
    // the alpha to 0xFF.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (data == nullptr)
        return 0;
    if (width != nullptr)
        *width = w;
    // Rows are tightly packed: in an 800-wide image, pixel (15, 15) starts at (15 * 800 + 15) * 3
    // = 36045. The coordinates are not checked, so they must lie inside the image.
    const stbi_uc* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
    const std::uint32_t pixel = Rgb(p[0], p[1], p[2]);
    stbi_image_free(data);
    return pixel;
}
} // namespace

TEST_F(GlFullScreenTest, LostWindowMakesTheDeviceLostAndResetNeedsDefaultPoolResourcesGone)
{
    // Created once, before both rounds of loss and reset, so the final draw shows that managed
    // contents survive without being filled again.
    IDirect3DTexture8* managed = Texture(1, 1, {0xff00ff00u});
    SDL_Window* sdlWindow = win32::SdlWindowOf(window);
    ASSERT_NE(sdlWindow, nullptr);
    // Pushes a made-up window event and drains the message queue at once, so that the event is
    // handled before the next call on the device.
    auto send = [&](SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(sdlWindow);
        event.window.event = static_cast<Uint8>(id);
        SDL_PushEvent(&event);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    };
    struct Case
    {
        SDL_WindowEventID lose, regain;
    };
    for (const Case& c : {Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                          Case{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}})
    {
        // Every round needs its own buffer in the default pool, because this is the resource that
        // has to block Reset until it is released.
        IDirect3DVertexBuffer8* dynamic = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(80, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x44, D3DPOOL_DEFAULT,
                                             &dynamic),
                  D3D_OK);
        EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
        send(c.lose);
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST) << c.lose;
        // Presenting on a lost device is expected to report success; the loss is learnt from
        // TestCooperativeLevel.
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
        send(c.regain);
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << c.regain;
        // The window is back, but the default-pool buffer is still alive, so Reset must refuse.
        // The same call succeeds once the buffer is released.
        EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
        dynamic->Release();
        ASSERT_EQ(device->Reset(&pp), D3D_OK);
        EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    }

    // The managed texture still draws after the reset, which put every state back to its default
    // (lighting on again, so the quad is drawn unlit only once it is switched off).
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    Clear(0xff000000u);
    const VertexRhwTextured quad[4] = {{0, 0, 0, 1, 0xffffffffu, 0, 0},
                                       {4, 0, 0, 1, 0xffffffffu, 1, 0},
                                       {0, 4, 0, 1, 0xffffffffu, 0, 1},
                                       {4, 4, 0, 1, 0xffffffffu, 1, 1}};
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, managed);
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexRhwTextured)), D3D_OK);
    device->EndScene();
    // White vertices modulated with the single green texel leave plain green.
    EXPECT_EQ(Frame().At(2, 2), 0xff00ff00u);
    managed->Release();
}

TEST_F(GlTest, ScreenshotsOfTheListedFramesAndOnRequest)
{
    const harness::CTempFolder folder;
    // The variables are set when the device already exists, so the test depends on their being
    // looked up after device creation.
    setenv("BRAKMOOR_SCREENSHOT_DIR", folder.Path().c_str(), 1);
    setenv("BRAKMOOR_SCREENSHOT_FRAMES", "2,3", 1);
    const D3DCOLOR colors[] = {0xff102030u, 0xff405060u, 0xff708090u};
    for (D3DCOLOR color : colors)
    {
        Clear(color);
        device->BeginScene();
        Rectangle(10, 10, 20, 20, 0xffffffffu);
        device->EndScene();
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    // Cleared as soon as the frames are presented, so that later presents in this process save
    // nothing.
    unsetenv("BRAKMOOR_SCREENSHOT_DIR");
    unsetenv("BRAKMOOR_SCREENSHOT_FRAMES");

    // Frames are numbered from 1, and only 2 and 3 were listed, so the first colour must leave no
    // file.
    EXPECT_FALSE(std::filesystem::exists(folder / "frame-000001.png"));
    int width = 0;
    EXPECT_EQ(PngPixel(folder / "frame-000002.png", 0, 0, &width), 0xff405060u);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(PngPixel(folder / "frame-000002.png", 15, 15), 0xffffffffu);
    // The far corner shows that the picture covers the full 800 x 600 and that its last row and
    // column are in place.
    EXPECT_EQ(PngPixel(folder / "frame-000003.png", 799, 599), 0xff708090u);

    ASSERT_TRUE(t::SaveScreenshot(device, folder / "now.png"));
    // The rectangle covers [10, 20) in both directions, so column 9 is the last background pixel
    // and column 10 the first white one.
    EXPECT_EQ(PngPixel(folder / "now.png", 9, 15), 0xff708090u);
    EXPECT_EQ(PngPixel(folder / "now.png", 10, 10), 0xffffffffu);
    EXPECT_FALSE(t::SaveScreenshot(device, folder / "no such folder/x.png"));
}

TEST(GlAdapterTest, SoftwareRenderersAreToldFromHardwareOnes)
{
    struct Case
    {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 SWRAST", true},
        {"Google SwiftShader", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"LLVMPIPE (LLVM 15.0.6, 128 bits)", true},
        {"D3D12 (NVIDIA GeForce RTX 3060)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d3d8::NamesSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

// A driver that says it is not accelerated is software whatever its name; one that says it is
// accelerated is still software when its name is a processor-run rasteriser's (virgl names itself
// after its host's renderer). A hardware renderer keeps the anisotropy its driver has, a software
// one offers none and only trilinear filtering.
TEST(GlAdapterTest, AnisotropyFollowsTheDriversAnswerThenTheRenderersName)
{
    struct Case
    {
        std::optional<bool> driverSaysAccelerated;
        const char* renderer;
        float driverMaximum;
        DWORD offered;
    };
    const Case cases[] = {
        {true, "AMD Radeon RX 6600 (navi23)", 16.0f, 16},
        {std::nullopt, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", 8.0f, 8},
        {false, "D3D12 (NVIDIA GeForce RTX 3060)", 16.0f, 1},
        {std::nullopt, "llvmpipe (LLVM 15.0.6, 256 bits)", 16.0f, 1},
        {std::nullopt, "D3D12 (Microsoft Basic Render Driver)", 16.0f, 1},
        {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 1.0f, 1},
        {true, "virgl (llvmpipe (LLVM 15.0.6, 256 bits))", 16.0f, 1},
        {true, "zink (llvmpipe (LLVM 15.0.6, 256 bits))", 16.0f, 1},
        {true, "virgl (AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49))", 16.0f, 16},
        {false, "virgl (AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49))", 16.0f, 1},
    };
    const DWORD anisotropic = D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    for (const Case& c : cases)
    {
        D3DCAPS8 caps = d3d8::testing::StandardAdapter().caps;
        d3d8::SetAnisotropyCaps(caps, d3d8::IsSoftwareRenderer(c.driverSaysAccelerated, c.renderer),
                                c.driverMaximum);
        EXPECT_EQ(caps.MaxAnisotropy, c.offered) << c.renderer;
        const bool offered = c.offered > 1;
        EXPECT_EQ((caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) != 0, offered) << c.renderer;
        EXPECT_EQ(caps.TextureFilterCaps & anisotropic, offered ? anisotropic : 0u) << c.renderer;
        EXPECT_NE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFLINEAR, 0u) << c.renderer;
        EXPECT_NE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR, 0u) << c.renderer;
    }
}

// Anisotropic filtering on a software rasteriser costs every textured pixel many texture reads:
// the adapter offers it only on hardware, where it offers the driver's own degree. What to expect
// comes from the renderer the test machine has, not from the code that decides.
TEST_F(GlTest, AnisotropyIsOfferedOnlyByHardwareRenderers)
{
    D3DADAPTER_IDENTIFIER8 identifier{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    D3DCAPS8 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    const DWORD anisotropic = D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    const std::string_view description(identifier.Description);
    const auto names = [&](std::string_view part)
    { return description.find(part) != std::string_view::npos; };
    const bool processorRun = names("llvmpipe") || names("softpipe");
    if (processorRun)
    {
        EXPECT_EQ(caps.MaxAnisotropy, 1u) << description;
        EXPECT_EQ(caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY, 0u);
        EXPECT_EQ(caps.TextureFilterCaps & anisotropic, 0u);
        // Trilinear filtering stays.
        EXPECT_NE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFLINEAR, 0u);
        EXPECT_NE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR, 0u);
    }
    else
    {
        // The device's context is current here: the degree its driver offers, left at 1 (with an
        // error to clear) by a driver that has no anisotropic filtering.
        GLfloat maximum = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        glGetError();
        EXPECT_EQ(caps.MaxAnisotropy, static_cast<DWORD>(std::max(1.0f, maximum))) << description;
        const bool offered = maximum > 1.0f;
        EXPECT_EQ((caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) != 0, offered);
        EXPECT_EQ(caps.TextureFilterCaps & anisotropic, offered ? anisotropic : 0u);
    }
    // Mesa's own llvmpipe says itself that it is not accelerated: through EGL's device query headless,
    // through GLX_MESA_query_renderer on SDL's x11 driver (the test command runs this test on both).
    // A virtual GPU named after its host's llvmpipe ("virgl (llvmpipe ...)") says otherwise.
    if (description.rfind("OpenGL: llvmpipe", 0) == 0)
    {
        EXPECT_EQ(d3d8::QueryDriverAcceleration(), std::optional<bool>(false)) << SDL_GetCurrentVideoDriver();
    }
}

// The fixed-function programs are cached by key: every part a program tells apart changes the key, and
// values it treats alike share a program.
TEST(GlAdapterTest, VariantsShareAProgramOnlyWhenTheyDrawAlike)
{
    using V = d3d8::ProgramVariant;
    const V base{true,          D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
                 D3DTA_TEXTURE, D3DTA_DIFFUSE,   true,          true,          D3DCMP_GREATEREQUAL};
    const std::pair<const char*, void (*)(V&)> changes[] = {
        {"textured", [](V& v) { v.textured = false; }},
        {"colorOp", [](V& v) { v.colorOp = D3DTOP_SELECTARG2; }},
        {"colorArg1", [](V& v) { v.colorArg1 = D3DTA_DIFFUSE; }},
        {"colorArg2", [](V& v) { v.colorArg2 = D3DTA_TEXTURE; }},
        {"alphaOp", [](V& v) { v.alphaOp = D3DTOP_MODULATE; }},
        {"alphaArg1", [](V& v) { v.alphaArg1 = D3DTA_DIFFUSE; }},
        {"alphaArg2", [](V& v) { v.alphaArg2 = D3DTA_TEXTURE; }},
        {"fog", [](V& v) { v.fog = false; }},
        {"alphaTest", [](V& v) { v.alphaTest = false; }},
        {"alphaFunc", [](V& v) { v.alphaFunc = D3DCMP_LESS; }},
        {"pretransformed", [](V& v) { v.pretransformed = true; }},
        {"lighting", [](V& v) { v.lighting = true; }},
        {"normalizeNormals", [](V& v) { v.normalizeNormals = true; }},
        {"specularEnable", [](V& v) { v.specularEnable = true; }},
        {"diffuseFromVertex", [](V& v) { v.diffuseFromVertex = true; }},
        {"ambientFromVertex", [](V& v) { v.ambientFromVertex = true; }},
        {"rangeFog", [](V& v) { v.rangeFog = true; }},
    };
    for (const auto& [name, change] : changes)
    {
        V changed = base;
        change(changed);
        EXPECT_NE(changed.Key(), base.Key()) << name;
    }
    V disabled = base;
    disabled.colorOp = D3DTOP_DISABLE;
    V unknown = base;
    unknown.colorOp = 13; // an operation the program does not know passes the diffuse colour on
    EXPECT_EQ(disabled.Key(), unknown.Key());
    V noTest = base;
    noTest.alphaTest = false;
    V noTestOtherFunc = noTest;
    noTestOtherFunc.alphaFunc = D3DCMP_NEVER;
    EXPECT_EQ(noTest.Key(), noTestOtherFunc.Key());
}
