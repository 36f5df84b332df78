/*
 * Runs device start-up, shutdown and viewport code against scripted adapters and checks which
 * CreateDevice calls it makes, in what order, what it leaves in D3DState and which errors it
 * reports. A typical test builds adapters with Adapter or Desktop, passes them to ScriptAdapters
 * before calling InitDirect3DDevice, and may queue CreateDevice results that are used up one per
 * attempt. The attempts are then read back through Attempts or CreateDeviceAttempts. Failure
 * messages are driven by a table whose rows arrange their fault inside the test, once the fixture
 * has reset the shared state.
 */
#include "GraphicsFixture.h"

#include "graphics/D3DState.h"
#include "graphics/Device.h"

#include <functional>

namespace
{
using namespace d3d8::testing;

constexpr DWORD Software = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
constexpr DWORD Hardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;
// Contains the Hardware bit as well, so the tests compare whole flag values; a bit test for
// Hardware would also accept a pure device.
constexpr DWORD Pure = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;

D3DDISPLAYMODE Mode(UINT width, UINT height, UINT refresh, D3DFORMAT format)
{
    return {width, height, refresh, format};
}

// An adapter that takes every 16- and 32-bit format, with or without hardware transform and
// lighting and destination-alpha blending.
AdapterScript Adapter(bool hardware, bool destAlpha, std::vector<D3DDISPLAYMODE> modes)
{
    AdapterScript adapter = StandardAdapter();
    // Both bits are cleared first so that the argument alone decides them, whatever
    // StandardAdapter sets.
    adapter.caps.DevCaps &= ~(D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE);
    if (hardware)
        adapter.caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    if (destAlpha)
        adapter.caps.DestBlendCaps |= D3DPBLENDCAPS_DESTALPHA;
    else
        adapter.caps.DestBlendCaps &= ~D3DPBLENDCAPS_DESTALPHA;
    adapter.caps.RasterCaps |= D3DPRASTERCAPS_DITHER;
    adapter.modes = std::move(modes);
    // Tests make a format fail the device type check by removing its entry from this map.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8})
        adapter.checkDeviceType[format] = D3D_OK;
    return adapter;
}

// The part of a recorded CreateDevice call that shows the search order. It has no refresh rate, so
// two modes of one adapter that differ only in refresh compare equal here.
struct Attempt
{
    UINT Adapter;
    D3DFORMAT Format;
    DWORD Flags;
    bool operator==(const Attempt&) const = default;
};
// GoogleTest finds this through argument-dependent lookup when it prints a mismatch, so it has to
// stay in the namespace of Attempt.
void PrintTo(const Attempt& a, std::ostream* out)
{
    *out << "{" << a.Adapter << ", " << a.Format << ", " << a.Flags << "}";
}

std::vector<Attempt> Attempts()
{
    std::vector<Attempt> attempts;
    for (const CreateDeviceAttempt& a : CreateDeviceAttempts())
        attempts.push_back({a.adapter, a.parameters.BackBufferFormat, a.behaviorFlags});
    return attempts;
}

class DeviceTest : public GraphicsTest
{
};

// The expected result is 1 only when the first candidate is strictly better. A tie gives 0, just
// like a worse candidate, which lets a sort that moves a candidate only on 1 keep ties in
// enumeration order.
TEST(CompareDisplayModes, FirstDecidingRuleWins)
{
    // Adapter number and size stay fixed, so only the four ranked properties vary. The lambda
    // takes them in ranking order, which is not the member order of DisplayModeCandidate.
    auto candidate = [](int hardware, D3DFORMAT format, unsigned destAlpha, unsigned refresh)
    { return DisplayModeCandidate{0, 800, 600, refresh, format, destAlpha, hardware, 0, nullptr}; };
    struct Case
    {
        const char* Label;
        DisplayModeCandidate First, Second;
        int Expected;
    };
    // Where a higher rule decides, the loser is given better values further down: the 24-bit mode
    // that loses to 32 bits has destination alpha and 85 Hz against none and 60 Hz.
    // D3DFMT_A8R8G8B8 has no rank, so those pairs fall through to destination alpha and then
    // refresh. In the last row 0x80000000 would be negative as a signed number and lose to 1.
    const Case cases[] = {
        {"hardware beats a better format", candidate(1, D3DFMT_R5G6B5, 0, 60),
         candidate(0, D3DFMT_X8R8G8B8, 1, 85), 1},
        {"software loses to hardware", candidate(0, D3DFMT_X8R8G8B8, 1, 85),
         candidate(1, D3DFMT_R5G6B5, 0, 60), 0},
        {"32 before 24 bits", candidate(1, D3DFMT_X8R8G8B8, 0, 60), candidate(1, D3DFMT_R8G8B8, 1, 85), 1},
        {"24 before 16 bits", candidate(0, D3DFMT_R8G8B8, 0, 60), candidate(0, D3DFMT_R5G6B5, 1, 85), 1},
        {"565 before 555", candidate(0, D3DFMT_R5G6B5, 0, 60), candidate(0, D3DFMT_X1R5G5B5, 1, 85), 1},
        {"worse format", candidate(0, D3DFMT_X1R5G5B5, 1, 85), candidate(0, D3DFMT_R8G8B8, 0, 60), 0},
        {"unranked format: destination alpha", candidate(0, D3DFMT_A8R8G8B8, 1, 60),
         candidate(0, D3DFMT_X8R8G8B8, 0, 85), 1},
        {"unranked format: refresh", candidate(0, D3DFMT_X8R8G8B8, 0, 85),
         candidate(0, D3DFMT_A8R8G8B8, 0, 60), 1},
        {"same format, without destination alpha", candidate(0, D3DFMT_R5G6B5, 0, 85),
         candidate(0, D3DFMT_R5G6B5, 1, 60), 0},
        {"higher refresh", candidate(1, D3DFMT_R5G6B5, 1, 85), candidate(1, D3DFMT_R5G6B5, 1, 75), 1},
        {"lower refresh", candidate(1, D3DFMT_R5G6B5, 1, 75), candidate(1, D3DFMT_R5G6B5, 1, 85), 0},
        {"equal", candidate(1, D3DFMT_R5G6B5, 1, 75), candidate(1, D3DFMT_R5G6B5, 1, 75), 0},
        {"refresh compared unsigned", candidate(0, D3DFMT_R5G6B5, 0, 0x80000000u),
         candidate(0, D3DFMT_R5G6B5, 0, 1), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareDisplayModes(c.First, c.Second), c.Expected) << c.Label;
}

TEST_F(DeviceTest, CandidatesAreTriedHardwareFirstThenByFormatDestinationAlphaAndEnumerationOrder)
{
    // The 640 by 480 and 1024 by 768 modes do not match the requested size and must not show up
    // among the attempts.
    ScriptAdapters({
        Adapter(false, false,
                {Mode(800, 600, 60, D3DFMT_R5G6B5), Mode(800, 600, 60, D3DFMT_X8R8G8B8),
                 Mode(640, 480, 60, D3DFMT_X8R8G8B8)}),
        Adapter(true, true,
                {Mode(800, 600, 75, D3DFMT_R5G6B5), Mode(800, 600, 85, D3DFMT_X1R5G5B5),
                 Mode(800, 600, 60, D3DFMT_X8R8G8B8), Mode(1024, 768, 60, D3DFMT_X8R8G8B8)}),
    });
    // Three hardware attempts plus five software ones. When the last is refused the search returns
    // E_FAIL, not the code CreateDevice gave.
    ScriptCreateDevice(std::vector<HRESULT>(8, D3DERR_NOTAVAILABLE));
    EXPECT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), E_FAIL);

    // The first pass takes adapter 1's three modes by format, so its 60 Hz 32-bit mode precedes
    // its 85 Hz 555 mode. The second pass takes all five matching modes with software processing
    // and no longer ranks hardware: adapter 0's 32-bit mode now comes before adapter 1's 565 mode.
    // Within one format adapter 1 leads because it has destination alpha.
    const std::vector<Attempt> expected = {
        {1, D3DFMT_X8R8G8B8, Pure},     {1, D3DFMT_R5G6B5, Pure},       {1, D3DFMT_X1R5G5B5, Pure},
        {1, D3DFMT_X8R8G8B8, Software}, {0, D3DFMT_X8R8G8B8, Software}, {1, D3DFMT_R5G6B5, Software},
        {0, D3DFMT_R5G6B5, Software},   {1, D3DFMT_X1R5G5B5, Software},
    };
    EXPECT_EQ(Attempts(), expected);
    for (const CreateDeviceAttempt& attempt : CreateDeviceAttempts())
    {
        EXPECT_EQ(attempt.type, D3DDEVTYPE_HAL);
        // The refresh rate of a mode only ranks it. The modes run at 60, 75 and 85 Hz, yet the
        // device is asked for with 0, the default rate.
        EXPECT_EQ(attempt.parameters.FullScreen_RefreshRateInHz, 0u);
        EXPECT_EQ(attempt.parameters.FullScreen_PresentationInterval, UINT{D3DPRESENT_INTERVAL_ONE});
        EXPECT_EQ(attempt.parameters.BackBufferWidth, 800u);
        EXPECT_EQ(attempt.parameters.EnableAutoDepthStencil, TRUE);
        EXPECT_EQ(attempt.parameters.AutoDepthStencilFormat, D3DFMT_D16);
        EXPECT_EQ(attempt.parameters.Windowed, FALSE);
    }
    // Eight refusals lead to a single report, made after the search has run out.
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"InitDirect3DDevice", "Unable to Create Video Device!"}}));
    EXPECT_EQ(D3DState::Device, nullptr);
}

TEST_F(DeviceTest, EqualCandidatesKeepEnumerationOrderAndRefreshOrdersModes)
{
    ScriptAdapters({
        Adapter(true, false, {Mode(800, 600, 60, D3DFMT_R5G6B5), Mode(800, 600, 85, D3DFMT_R5G6B5)}),
        Adapter(true, false, {Mode(800, 600, 85, D3DFMT_R5G6B5)}),
    });
    // Three matching modes, each tried with hardware and then with software processing. As an
    // Attempt holds no refresh rate, adapter 1 standing between adapter 0's two entries is what
    // proves the order: plain enumeration order would give 0, 0, 1.
    ScriptCreateDevice(std::vector<HRESULT>(6, D3DERR_NOTAVAILABLE));
    EXPECT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), E_FAIL);
    // Adapter 0's 85 Hz mode, then adapter 1's (a tie, found later), then the 60 Hz mode.
    const std::vector<Attempt> expected = {
        {0, D3DFMT_R5G6B5, Pure},     {1, D3DFMT_R5G6B5, Pure},     {0, D3DFMT_R5G6B5, Pure},
        {0, D3DFMT_R5G6B5, Software}, {1, D3DFMT_R5G6B5, Software}, {0, D3DFMT_R5G6B5, Software},
    };
    EXPECT_EQ(Attempts(), expected);
}

TEST_F(DeviceTest, HardwareFailuresAreRetriedWithSoftwareVertexProcessing)
{
    ScriptAdapters(
        {Adapter(true, true, {Mode(800, 600, 60, D3DFMT_X8R8G8B8), Mode(800, 600, 60, D3DFMT_R5G6B5)})});
    // The two hardware attempts fail with different codes and neither ends the search. The third
    // result goes to the software retry, which starts again from the best mode.
    ScriptCreateDevice({D3DERR_NOTAVAILABLE, D3DERR_DRIVERINTERNALERROR, D3D_OK});
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
    EXPECT_EQ(Attempts(),
              (std::vector<Attempt>{
                  {0, D3DFMT_X8R8G8B8, Pure}, {0, D3DFMT_R5G6B5, Pure}, {0, D3DFMT_X8R8G8B8, Software}}));
    EXPECT_EQ(D3DState::BehaviorFlags, Software);
    EXPECT_EQ(D3DState::PresentParameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    // Refusals on the way to a working device are not reported.
    EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(DeviceTest, OutOfVideoMemoryEndsTheSearchAtOnce)
{
    ScriptAdapters(
        {Adapter(true, true, {Mode(800, 600, 60, D3DFMT_X8R8G8B8), Mode(800, 600, 60, D3DFMT_R5G6B5)})});
    // Two hardware and two software attempts are possible here, so stopping after two shows that
    // this code cuts the search short. It is also returned as it is instead of becoming E_FAIL.
    ScriptCreateDevice({D3DERR_NOTAVAILABLE, D3DERR_OUTOFVIDEOMEMORY});
    EXPECT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(CreateDeviceAttempts().size(), 2u);
    EXPECT_EQ(D3DState::Device, nullptr);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"InitDirect3DDevice",
                                           "Not enough video memory!\nClosing other applications "
                                           "may help."}}));
}

TEST_F(DeviceTest, AFullScreenDeviceRecordsWhatItWasMadeWith)
{
    AdapterScript adapter = Adapter(false, false, {Mode(800, 600, 60, D3DFMT_R5G6B5)});
    adapter.description = "Scripted adapter";
    adapter.caps.Caps2 &= ~D3DCAPS2_FULLSCREENGAMMA;
    // Without this capability the full-screen swap effect is expected to be
    // D3DSWAPEFFECT_COPY_VSYNC.
    adapter.caps.Caps3 &= ~D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    // The first adapter is the better one but offers no 800 by 600 mode, so the device lands on
    // adapter 1. That index differs from the 0 left by the fixture's reset, which makes the check
    // on D3DState::Adapter meaningful.
    ScriptAdapters({Adapter(true, true, {Mode(640, 480, 60, D3DFMT_X8R8G8B8)}), adapter});
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);

    EXPECT_EQ(D3DState::Adapter, 1u);
    EXPECT_STREQ(D3DState::AdapterIdentifier.Description, "Scripted adapter");
    EXPECT_EQ(D3DState::BehaviorFlags, Software);
    EXPECT_EQ(D3DState::PresentParameters.SwapEffect, D3DSWAPEFFECT_COPY_VSYNC);
    EXPECT_EQ(D3DState::PresentParameters.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(D3DState::ScreenWidth, 800);
    EXPECT_EQ(D3DState::ScreenHeight, 600);
    EXPECT_EQ(D3DState::FullscreenGamma, 0);
    EXPECT_EQ(IsFullscreenGammaSupported(), 0);
    EXPECT_NE(D3DState::BackBuffer, nullptr);
    // Corner 3 is the bottom right of the screen and corner 1 lies on its top edge. The vertices
    // are already in screen space, hence pixel coordinates and an rhw of 1.
    EXPECT_EQ(D3DState::ScreenQuad[3].x, 800.0f);
    EXPECT_EQ(D3DState::ScreenQuad[3].y, 600.0f);
    EXPECT_EQ(D3DState::ScreenQuad[1].y, 0.0f);
    EXPECT_EQ(D3DState::ScreenQuad[2].rhw, 1.0f);
    // The first clear, to opaque black, over colour and depth.
    const std::vector<Call> clears = CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 1u);
    // Clear takes its flags as third parameter, but the log holds them at index 1 and the colour
    // at index 2, so these indices are not parameter positions.
    EXPECT_EQ(clears[0].args[1], DWORD{D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER});
    EXPECT_EQ(clears[0].args[2], 0xff000000u);
}

TEST_F(DeviceTest, AWindowedDeviceUsesTheDesktopFormatOnAdapterZero)
{
    // The mode list can stay empty because a windowed device takes its format from the desktop
    // mode.
    AdapterScript adapter = Adapter(true, true, {});
    adapter.desktop = Mode(1920, 1080, 60, D3DFMT_X8R8G8B8);
    // Hardware transform and lighting remains, so the expected flags are Hardware rather than
    // Pure.
    adapter.caps.DevCaps &= ~D3DDEVCAPS_PUREDEVICE;
    ScriptAdapters({adapter});
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 1), S_OK);
    ASSERT_EQ(CreateDeviceAttempts().size(), 1u);
    const CreateDeviceAttempt& attempt = CreateDeviceAttempts()[0];
    EXPECT_EQ(attempt.adapter, 0u);
    EXPECT_EQ(attempt.behaviorFlags, Hardware);
    EXPECT_EQ(attempt.parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(attempt.parameters.Windowed, TRUE);
    // Direct3D 8 accepts only the default interval, 0, for a windowed device.
    EXPECT_EQ(attempt.parameters.FullScreen_PresentationInterval, 0u);
    EXPECT_EQ(attempt.parameters.SwapEffect, D3DSWAPEFFECT_DISCARD);
}

// A windowed device made after a full-screen one on another adapter names adapter zero, and the
// adapter's description read afterwards is adapter zero's.
TEST_F(DeviceTest, AWindowedDeviceAfterAFullScreenOneOnAdapterOneNamesAdapterZero)
{
    AdapterScript first = Adapter(false, false, {Mode(800, 600, 60, D3DFMT_X8R8G8B8)});
    first.description = "first card";
    first.desktop = Mode(1920, 1080, 60, D3DFMT_X8R8G8B8);
    AdapterScript second = Adapter(true, true, {Mode(800, 600, 60, D3DFMT_X8R8G8B8)});
    second.description = "second card";
    ScriptAdapters({first, second});
    // D3DState::Adapter is 0 after a reset, so it has to become 1 first; otherwise the final check
    // on adapter zero would prove nothing. No shutdown follows, and the second call must replace
    // the recorded adapter and its identifier itself.
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 0), S_OK);
    ASSERT_EQ(D3DState::Adapter, 1u) << "the hardware adapter wins full screen";
    ASSERT_STREQ(D3DState::AdapterIdentifier.Description, "second card");
    ASSERT_EQ(InitDirect3DDevice(nullptr, 800, 600, 1), S_OK);
    EXPECT_EQ(D3DState::Adapter, 0u);
    EXPECT_STREQ(D3DState::AdapterIdentifier.Description, "first card");
}

struct FailureCase
{
    const char* Message;
    int Windowed;
    // Kept as a function because the table is built before the tests run, while SetUp resets the
    // backend's controls for each test. It is called in the test body, before the device is made.
    std::function<void()> Arrange;
    HRESULT Result;
};

class DeviceFailureTest : public DeviceTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(DeviceFailureTest, ReportsItsMessageAndReturns)
{
    const FailureCase& c = GetParam();
    c.Arrange();
    EXPECT_EQ(InitDirect3DDevice(nullptr, 800, 600, c.Windowed), c.Result);
    const std::vector<ReportedError> errors = ReportedErrors();
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // reported. Only the last error is compared; earlier ones may precede it.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), (ReportedError{"InitDirect3DDevice", c.Message}));
}

// Differs from E_FAIL so that the table shows which failures hand on the device's code and which
// are turned into E_FAIL. Refused capabilities, for example, return this value in full screen but
// E_FAIL in a window.
constexpr HRESULT Refused = D3DERR_INVALIDCALL;

// Adapter for the windowed rows. The adjustment is a plain function pointer, so the lambdas passed
// to it cannot capture; null leaves the capabilities as they are.
AdapterScript Desktop(D3DFORMAT format, void (*adjust)(D3DCAPS8&) = nullptr)
{
    AdapterScript adapter = Adapter(true, true, {});
    adapter.desktop = Mode(1280, 1024, 60, format);
    if (adjust)
        adjust(adapter.caps);
    return adapter;
}

const FailureCase FailureCases[] = {
    {"Create IDirect3D8 Object Failed!", 0, [] { FailCall("Direct3DCreate8", E_FAIL); }, E_FAIL},
    {"Unable to Access DirectX Capabilities!", 0,
     []
     {
         AdapterScript adapter = StandardAdapter();
         adapter.capsResult = Refused;
         ScriptAdapters({adapter});
     },
     Refused},
    {"Get Adapter Mode Info Failed!", 0, [] { FailCall("EnumAdapterModes", Refused); }, Refused},
    {"Video Hardware Insufficient!", 0,
     []
     {
         // The first mode matches only the width, the second only the height and the third
         // neither, so a check of just one dimension would let a mode through.
         ScriptAdapters({Adapter(true, true,
                                 {Mode(800, 768, 60, D3DFMT_X8R8G8B8), Mode(640, 600, 60, D3DFMT_X8R8G8B8),
                                  Mode(1024, 768, 60, D3DFMT_X8R8G8B8)})});
     },
     E_FAIL},
    {"Video Hardware Insufficient!", 0,
     []
     {
         // A 16-bit mode needs dithering; the 32-bit mode fails the device-type check; the
         // other adapter lacks modulation.
         AdapterScript adapter =
             Adapter(false, false, {Mode(800, 600, 60, D3DFMT_R5G6B5), Mode(800, 600, 60, D3DFMT_X8R8G8B8)});
         adapter.caps.RasterCaps &= ~D3DPRASTERCAPS_DITHER;
         adapter.checkDeviceType.erase(D3DFMT_X8R8G8B8);
         AdapterScript plain = Adapter(true, true, {Mode(800, 600, 60, D3DFMT_X8R8G8B8)});
         plain.caps.TextureOpCaps &= ~D3DTEXOPCAPS_MODULATE;
         ScriptAdapters({adapter, plain});
     },
     E_FAIL},
    {"Get Adapter Information Failed!", 0,
     []
     {
         AdapterScript adapter = StandardAdapter();
         adapter.identifierResult = Refused;
         ScriptAdapters({adapter});
     },
     Refused},
    {"Clear Back Buffer Failed!", 0, [] { FailCall("Clear", Refused); }, Refused},
    {"Get Back Buffer Failed!", 0, [] { FailCall("GetBackBuffer", Refused); }, Refused},
    {"Initialize D3D Options Failed!", 0,
     [] { FailCall(Refusal("SetRenderState", Refused, D3DRS_FILLMODE)); }, Refused},
    {"Get Display Adapter Info Failed!", 1, [] { FailCall("GetAdapterDisplayMode", Refused); }, Refused},
    {"Check Device Type Failed!", 1,
     []
     {
         AdapterScript adapter = Desktop(D3DFMT_X8R8G8B8);
         adapter.checkDeviceType.clear();
         ScriptAdapters({adapter});
     },
     E_FAIL},
    {"Get Device Caps Failed!", 1,
     []
     {
         AdapterScript adapter = Desktop(D3DFMT_X8R8G8B8);
         adapter.capsResult = Refused;
         ScriptAdapters({adapter});
     },
     E_FAIL},
    {"Source Alpha Blending Not Supported!", 1,
     [] { ScriptAdapters({Desktop(D3DFMT_X8R8G8B8, [](D3DCAPS8& c) { c.SrcBlendCaps = 0; })}); }, E_FAIL},
    {"Dest Alpha Blending Not Supported!", 1,
     [] { ScriptAdapters({Desktop(D3DFMT_X8R8G8B8, [](D3DCAPS8& c) { c.DestBlendCaps = 0; })}); }, E_FAIL},
    {"Dithering Not Supported!", 1,
     [] {
         // The desktop is 16-bit because dithering is demanded for such modes; the 32-bit desktop
         // of the other rows would not reach this error.
         ScriptAdapters(
             {Desktop(D3DFMT_R5G6B5, [](D3DCAPS8& c) { c.RasterCaps &= ~D3DPRASTERCAPS_DITHER; })});
     },
     E_FAIL},
    {"Create the Render Device Failed!", 1,
     []
     {
         ScriptAdapters({Desktop(D3DFMT_X8R8G8B8)});
         // In a window the code is handed on too, but the last message is the general one, not the
         // video memory text of the full-screen search.
         ScriptCreateDevice({D3DERR_OUTOFVIDEOMEMORY});
     },
     D3DERR_OUTOFVIDEOMEMORY},
};

INSTANTIATE_TEST_SUITE_P(EachMessage, DeviceFailureTest, ::testing::ValuesIn(FailureCases));

TEST_F(DeviceTest, ShutdownReleasesEverythingAndCanRunWithNothingMade)
{
    ShutdownD3D();
    EXPECT_TRUE(ReportedErrors().empty());

    CreateDevice();
    // Valid only until ShutdownD3D releases the device; it is not used after that.
    IDirect3DDevice8* device = D3DState::Device;
    // Sets something other than D3DFVF_XYZ, so that the last recorded SetVertexShader call below
    // must come from the shutdown.
    ASSERT_EQ(device->SetVertexShader(0x142), S_OK);
    ShutdownD3D();
    EXPECT_EQ(D3DState::Device, nullptr);
    EXPECT_EQ(D3DState::Direct3D, nullptr);
    EXPECT_EQ(D3DState::BackBuffer, nullptr);
    EXPECT_EQ(LiveObjectReport(), "");
    // The device was left unbound before its release.
    const std::vector<Call> shaders = CallsNamed("SetVertexShader");
    ASSERT_FALSE(shaders.empty());
    EXPECT_EQ(shaders.back().args[0], DWORD{D3DFVF_XYZ});
    // CreateDevice clears the call log when it finishes and the test sets no indices, so this call
    // too was made by the shutdown.
    EXPECT_FALSE(CallsNamed("SetIndices").empty());
}

TEST_F(DeviceTest, MakingTheDeviceAgainReleasesTheOldOneWithItsBackBuffer)
{
    CreateDevice();
    // There is no shutdown in between. The final ShutdownD3D can only reach what D3DState points
    // to, so the first device and its back buffer have to be released while the second is made.
    CreateDevice();
    ShutdownD3D();
    EXPECT_EQ(LiveObjectReport(), "");
}

TEST_F(DeviceTest, ViewportCoversTheScreen)
{
    // Without a device the call fails quietly: E_FAIL, but no error report.
    EXPECT_EQ(CreateViewport(), E_FAIL);
    EXPECT_TRUE(ReportedErrors().empty());
    CreateDevice();
    // The test has not made a successful CreateViewport call itself, so these values show that
    // making the device also sets the viewport.
    EXPECT_EQ(State().viewport.X, 0u);
    EXPECT_EQ(State().viewport.Width, 800u);
    EXPECT_EQ(State().viewport.Height, 600u);
    EXPECT_EQ(State().viewport.MaxZ, 1.0f);
    FailCall("SetViewport", Refused);
    EXPECT_EQ(CreateViewport(), Refused);
    EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{"CreateViewport", "Set Viewport Failed!"}}));
}
} // namespace
