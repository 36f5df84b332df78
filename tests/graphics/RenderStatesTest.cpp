/*
 * Exercises the render state functions against a device whose calls are counted, logged and can be
 * made to fail. Each function is judged from two sides that must agree: the state the device ends
 * up with and the cached copy in D3DState. A switch consults its cache to skip redundant calls, so
 * a cache that moved without the device would leave later switches doing nothing. Most tests
 * therefore follow one path: create the device, set capabilities or caches by hand, call the
 * function, then compare device state, cache, call count and reported errors. The later tests
 * cover gamma, presenting, the full reset and the full-screen colour quad.
 */
#include "GraphicsFixture.h"

#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "platform/d3dx/d3dx8math.h"

#include <cstring>

namespace
{
using namespace d3d8::testing;

// Adds short readers for the device's state and set counters. Most tests must call CreateDevice
// first, because the base fixture starts without a device.
class RenderStatesTest : public GraphicsTest
{
protected:
    // Tests compare this count with an earlier reading instead of a fixed number, so sets made
    // while the device was created do not matter.
    int RenderStateSets(D3DRENDERSTATETYPE state) const { return SetCountsOf(Device()).renderStates[state]; }
    DWORD RenderState(D3DRENDERSTATETYPE state) const { return State().renderStates[state]; }
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        return State().stageStates[stage][type];
    }
};

// The single-state switches: each pair sets one render state, each switch only when its cache
// says otherwise, and keeps the cache when the device refuses.
struct SwitchPair
{
    const char* Label;
    // Null when a row has no simple counterpart for switching on; the tests then put the state on
    // by hand, or skip that half.
    HRESULT (*On)();
    HRESULT (*Off)();
    // Points at the static cache itself, so a test can force it to either value before calling a
    // switch.
    int* Cache;
    D3DRENDERSTATETYPE State;
    // The value the device must hold, which is not always TRUE or FALSE: culling uses D3DCULL_CCW
    // and D3DCULL_NONE.
    DWORD OnValue;
    DWORD OffValue;
    const char* OnName;
    // Compared character for character, including the uneven capitals of "Turn on" and "Turn On",
    // so rewording a message in the switches means changing its row too.
    const char* OnMessage;
    const char* OffName;
    const char* OffMessage;
};

// Blending has only an Off entry because it is switched on by two functions that also manage the
// destination factor; those have their own tests further down.
const SwitchPair SwitchPairs[] = {
    {"lighting", TurnOnLighting, TurnOffLighting, &D3DState::Lighting, D3DRS_LIGHTING, TRUE, FALSE,
     "TurnOnLighting", "Turn on Lighting Failed!", "TurnOffLighting", "Turn off Lighting Failed!"},
    {"culling", TurnOnBackFaceCulling, TurnOffBackFaceCulling, &D3DState::BackFaceCulling, D3DRS_CULLMODE,
     D3DCULL_CCW, D3DCULL_NONE, "TurnOnBackFaceCulling", "Turn on Back Face Culling Failed!",
     "TurnOffBackFaceCulling", "Turn off Back Face Culling Failed!"},
    {"edge antialiasing", TurnOnEdgeAntiAliasing, TurnOffEdgeAntiAliasing, &D3DState::EdgeAntiAliasing,
     D3DRS_EDGEANTIALIAS, TRUE, FALSE, "TurnOnEdgeAntiAliasing", "Turn on Edge AntiAliasing Failed!",
     "TurnOffEdgeAntiAliasing", "Turn off Edge AntiAliasing Failed!"},
    {"z writes", TurnOnZBufferWrites, TurnOffZBufferWrites, &D3DState::ZBufferWrites, D3DRS_ZWRITEENABLE,
     TRUE, FALSE, "TurnOnZBufferWrites", "Turn on Z Buffer Writes Failed!", "TurnOffZBufferWrites",
     "Turn off Z Buffer Writes Failed!"},
    {"fog", TurnOnFog, TurnOffFog, &D3DState::Fog, D3DRS_FOGENABLE, TRUE, FALSE, "TurnOnFog",
     "Turn on Fog Failed!", "TurnOffFog", "Turn off Fog Failed!"},
    {"specular", TurnOnSpecular, TurnOffSpecular, &D3DState::Specular, D3DRS_SPECULARENABLE, TRUE, FALSE,
     "TurnOnSpecular", "Turn On Specular Lighting Failed!", "TurnOffSpecular",
     "Turn Off Specular Lighting Failed!"},
    {"blending off", nullptr, SetNoAlphaBlending, &D3DState::AlphaBlending, D3DRS_ALPHABLENDENABLE, TRUE,
     FALSE, nullptr, nullptr, "SetNoAlphaBlending", "Turn off Alpha Blending Failed!"},
};

// Calls each switch twice in a row. The first call finds a differing cache and sets the state; the
// second finds a match and must still return S_OK without reaching the device.
TEST_F(RenderStatesTest, EachSwitchTouchesTheDeviceOnlyWhenItsCacheDiffers)
{
    CreateDevice();
    // Both flags are forced on because the culling and edge switches leave their state off when
    // the capability is missing, which would fail their rows.
    D3DState::CullingSupported = 1;
    D3DState::EdgeAntiAliasSupported = 1;
    for (const SwitchPair& pair : SwitchPairs)
    {
        SCOPED_TRACE(pair.Label);
        // Counted per render state, so sets of other states cannot disturb the sums.
        const int before = RenderStateSets(pair.State);
        if (pair.On)
        {
            *pair.Cache = 0;
            EXPECT_EQ(pair.On(), S_OK);
            EXPECT_EQ(pair.On(), S_OK);
            EXPECT_EQ(RenderState(pair.State), pair.OnValue);
            EXPECT_EQ(*pair.Cache, 1);
            // Two calls, one set: with 5 earlier sets the count must now be 6, not 7.
            EXPECT_EQ(RenderStateSets(pair.State), before + 1);
        }
        else
        {
            // Without an On function, the device is put into the on state directly, so that Off
            // has a real change to make and its final value proves something.
            Device()->SetRenderState(pair.State, pair.OnValue);
            *pair.Cache = 1;
        }
        // Read after both branches, because the direct SetRenderState above may itself raise the
        // count.
        const int afterOn = RenderStateSets(pair.State);
        EXPECT_EQ(pair.Off(), S_OK);
        EXPECT_EQ(pair.Off(), S_OK);
        EXPECT_EQ(RenderState(pair.State), pair.OffValue);
        EXPECT_EQ(*pair.Cache, 0);
        EXPECT_EQ(RenderStateSets(pair.State), afterOn + 1);
    }
    EXPECT_TRUE(ReportedErrors().empty());
}

// A refused call must leave the cache at its old value. Were it updated anyway, the next call
// would see a match, skip the device and leave the wrong state in place.
TEST_F(RenderStatesTest, ARefusedSwitchReportsUnderItsNameAndKeepsItsCache)
{
    CreateDevice();
    D3DState::CullingSupported = 1;
    D3DState::EdgeAntiAliasSupported = 1;
    constexpr HRESULT refused = D3DERR_INVALIDCALL;
    for (const SwitchPair& pair : SwitchPairs)
    {
        SCOPED_TRACE(pair.Label);
        // The refusal is limited to this row's render state, so sets of other states still go
        // through.
        FailCall(Refusal("SetRenderState", refused, pair.State));
        if (pair.On)
        {
            ClearErrors();
            *pair.Cache = 0;
            EXPECT_EQ(pair.On(), refused);
            EXPECT_EQ(*pair.Cache, 0);
            // The whole error list is compared, so a second report or one under another name also
            // fails the row.
            EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{pair.OnName, pair.OnMessage}}));
        }
        // The On half may have left an error behind, and the comparison below expects the Off
        // error alone.
        ClearErrors();
        *pair.Cache = 1;
        EXPECT_EQ(pair.Off(), refused);
        EXPECT_EQ(*pair.Cache, 1);
        EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{pair.OffName, pair.OffMessage}}));
        // Lifts the refusal so that it does not outlast its row.
        ClearFailures();
    }
}

// CreateDevice is deliberately absent here. Each function must return E_FAIL and report once under
// its own name, whatever its cache holds.
TEST_F(RenderStatesTest, WithoutADeviceEverySwitchReportsNoDevice)
{
    struct Case
    {
        const char* Name;
        // SetVertexShader and AdjustScreenColor take an argument, so their rows wrap the call in a
        // lambda without captures, which converts to this plain function pointer.
        HRESULT (*Switch)();
    };
    const Case cases[] = {
        {"SetNoAlphaBlending", SetNoAlphaBlending},
        {"SetNormalAlphaBlending", SetNormalAlphaBlending},
        {"SetReinforcedAlphaBlending", SetReinforcedAlphaBlending},
        {"TurnOnBackFaceCulling", TurnOnBackFaceCulling},
        {"TurnOffBackFaceCulling", TurnOffBackFaceCulling},
        {"TurnOnLighting", TurnOnLighting},
        {"TurnOffLighting", TurnOffLighting},
        {"TurnOnEdgeAntiAliasing", TurnOnEdgeAntiAliasing},
        {"TurnOffEdgeAntiAliasing", TurnOffEdgeAntiAliasing},
        {"TurnOnZBufferWrites", TurnOnZBufferWrites},
        {"TurnOffZBufferWrites", TurnOffZBufferWrites},
        {"TurnOnTextureFiltering", TurnOnTextureFiltering},
        {"TurnOffTextureFiltering", TurnOffTextureFiltering},
        {"TurnOnFog", TurnOnFog},
        {"TurnOffFog", TurnOffFog},
        {"TurnOnSpecular", TurnOnSpecular},
        {"TurnOffSpecular", TurnOffSpecular},
        {"ResetD3DOptions", ResetD3DOptions},
        {"SetVertexShader", [] { return SetVertexShader(D3DFVF_XYZ); }},
        {"AdjustScreenColor", [] { return AdjustScreenColor(0xff000000); }},
    };
    for (const Case& c : cases)
    {
        ClearErrors();
        EXPECT_EQ(c.Switch(), E_FAIL) << c.Name;
        // Exactly one entry is allowed, so a function that went on to call another switch, which
        // would report as well, fails its row.
        EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{c.Name, "No Device!"}}));
    }
}

// A missing capability is not an error: switching on returns S_OK, but neither the device nor the
// cache moves. Callers can't tell from the result that nothing was switched on.
TEST_F(RenderStatesTest, SwitchesWithoutTheirCapabilityLeaveTheirStateOff)
{
    CreateDevice();
    D3DState::CullingSupported = 0;
    // The reset leaves culling on where it is supported, so the cache is cleared first. With a
    // cache of 1 the switch could skip the device for the wrong reason and the test would show
    // nothing.
    D3DState::BackFaceCulling = 0;
    D3DState::EdgeAntiAliasSupported = 0;
    const int cullSets = RenderStateSets(D3DRS_CULLMODE);
    const int edgeSets = RenderStateSets(D3DRS_EDGEANTIALIAS);
    EXPECT_EQ(TurnOnBackFaceCulling(), S_OK);
    EXPECT_EQ(TurnOnEdgeAntiAliasing(), S_OK);
    EXPECT_EQ(D3DState::BackFaceCulling, 0);
    EXPECT_EQ(D3DState::EdgeAntiAliasing, 0);
    EXPECT_EQ(RenderStateSets(D3DRS_CULLMODE), cullSets);
    EXPECT_EQ(RenderStateSets(D3DRS_EDGEANTIALIAS), edgeSets);
}

// Passes the same handle twice and expects one set, then a different handle that the device
// refuses.
TEST_F(RenderStatesTest, VertexShaderIsSetOnceAndAFailureKeepsTheCache)
{
    CreateDevice();
    const int sets = SetCountsOf(Device()).vertexShaders;
    EXPECT_EQ(SetVertexShader(0x142), S_OK);
    EXPECT_EQ(SetVertexShader(0x142), S_OK);
    EXPECT_EQ(State().vertexShader, 0x142u);
    EXPECT_EQ(SetCountsOf(Device()).vertexShaders, sets + 1);

    FailCall("SetVertexShader", D3DERR_INVALIDCALL);
    // The handle has to differ from the cached 0x142; an equal one would be skipped and never meet
    // the refusal.
    EXPECT_EQ(SetVertexShader(0x112), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DState::VertexShader, 0x142u);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"SetVertexShader", "Set Vertex Shader Failed!"}}));
}

// The calls the device saw for the destination factor and the blending switch, in order.
std::vector<std::pair<DWORD, DWORD>> BlendCalls()
{
    // Holds state and value pairs. Other render states are filtered out, so the tests can compare
    // exact sequences even if a switch sets something else as well.
    std::vector<std::pair<DWORD, DWORD>> calls;
    // Reads the log as it stands, so a result covers everything since the log was last cleared.
    for (const Call& call : CallsNamed("SetRenderState"))
        if (call.args[0] == D3DRS_DESTBLEND || call.args[0] == D3DRS_ALPHABLENDENABLE)
            calls.emplace_back(call.args[0], call.args[1]);
    return calls;
}

TEST_F(RenderStatesTest, BlendingSwitchesChangeOnlyWhatDiffers)
{
    CreateDevice();
    // Needed because reinforced blending falls back to the normal factors when destination alpha
    // is not supported.
    ASSERT_EQ(D3DState::DestAlphaSupported, 1);
    using Calls = std::vector<std::pair<DWORD, DWORD>>;

    // From the reset (blending off, normal factors): reinforced sets the factor, then blending.
    EXPECT_EQ(SetReinforcedAlphaBlending(), S_OK);
    // The factor goes first, so blending is never enabled with the old factor, and a refused
    // factor leaves blending off.
    EXPECT_EQ(BlendCalls(), (Calls{{D3DRS_DESTBLEND, D3DBLEND_DESTALPHA}, {D3DRS_ALPHABLENDENABLE, TRUE}}));
    EXPECT_EQ(SetReinforcedAlphaBlending(), S_OK);
    // The log was not cleared, so a count still at 2 means the repeated call added nothing.
    EXPECT_EQ(BlendCalls().size(), 2u);

    // Normal after reinforced: only the destination factor; blending stays on.
    ClearLog();
    EXPECT_EQ(SetNormalAlphaBlending(), S_OK);
    EXPECT_EQ(BlendCalls(), (Calls{{D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}}));
    EXPECT_EQ(D3DState::ReinforcedBlending, 0);
    EXPECT_EQ(D3DState::AlphaBlending, 1);

    // Off after reinforced leaves the factor and its cache; normal then restores the factor first.
    EXPECT_EQ(SetReinforcedAlphaBlending(), S_OK);
    ClearLog();
    EXPECT_EQ(SetNoAlphaBlending(), S_OK);
    EXPECT_EQ(BlendCalls(), (Calls{{D3DRS_ALPHABLENDENABLE, FALSE}}));
    // This cache describes the destination factor, not whether blending is on, so it may be 1
    // while AlphaBlending is 0. It has to match the factor left on the device, or normal blending
    // would not know to restore it.
    EXPECT_EQ(D3DState::ReinforcedBlending, 1);
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), DWORD{D3DBLEND_DESTALPHA});
    ClearLog();
    EXPECT_EQ(SetNormalAlphaBlending(), S_OK);
    EXPECT_EQ(BlendCalls(), (Calls{{D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ALPHABLENDENABLE, TRUE}}));
    EXPECT_TRUE(ReportedErrors().empty());
}

// Without destination alpha, the reinforced switch acts like the normal one. The cache must stay 0
// to match the factor really on the device.
TEST_F(RenderStatesTest, WithoutDestinationAlphaReinforcedBlendingStaysNormal)
{
    CreateDevice();
    D3DState::DestAlphaSupported = 0;
    EXPECT_EQ(SetReinforcedAlphaBlending(), S_OK);
    EXPECT_EQ(SetReinforcedAlphaBlending(), S_OK);
    EXPECT_EQ(D3DState::ReinforcedBlending, 0);
    EXPECT_EQ(D3DState::AlphaBlending, 1);
    // Two calls leave one entry: the first enables blending, the second finds AlphaBlending
    // already 1. The destination factor is not sent, as it is still the one from the reset.
    EXPECT_EQ(BlendCalls(), (std::vector<std::pair<DWORD, DWORD>>{{D3DRS_ALPHABLENDENABLE, TRUE}}));
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), DWORD{D3DBLEND_INVSRCALPHA});
}

// Each cache follows its own step. In the "normal, second step" row the factor is accepted, so
// ReinforcedBlending goes from 1 to 0, then enabling is refused and AlphaBlending stays 0.
TEST_F(RenderStatesTest, ATwoStepSwitchStopsAtItsFailingStep)
{
    struct Case
    {
        const char* Label;
        HRESULT (*Switch)();
        const char* Name;
        int Reinforced;     // cache before
        DWORD FailingState; // the step the device refuses
        const char* Message;
        int ReinforcedAfter;
        // 0 in every row, since each failure comes before or at the step that enables blending.
        int BlendingAfter;
    };
    const Case cases[] = {
        {"normal, first step", SetNormalAlphaBlending, "SetNormalAlphaBlending", 1, D3DRS_DESTBLEND,
         "Set Normal Alpha Blending Failed!", 1, 0},
        {"normal, second step", SetNormalAlphaBlending, "SetNormalAlphaBlending", 1, D3DRS_ALPHABLENDENABLE,
         "Turn on Alpha Blending Failed!", 0, 0},
        {"reinforced, first step", SetReinforcedAlphaBlending, "SetReinforcedAlphaBlending", 0,
         D3DRS_DESTBLEND, "Set Reinforced Alpha Blending Failed!", 0, 0},
        {"reinforced, second step", SetReinforcedAlphaBlending, "SetReinforcedAlphaBlending", 0,
         D3DRS_ALPHABLENDENABLE, "Turn on Alpha Blending Failed!", 1, 0},
    };
    CreateDevice();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Label);
        // Only the caches are written, not the device. That is enough to choose the path, because
        // the switches decide by cache; with blending cached as off and the factor cached as the
        // opposite one, both steps are due.
        D3DState::AlphaBlending = 0;
        D3DState::ReinforcedBlending = c.Reinforced;
        ClearErrors();
        ClearLog();
        // Refuses by render state, which lets the other of the two steps succeed.
        FailCall(Refusal("SetRenderState", D3DERR_INVALIDCALL, c.FailingState));
        EXPECT_EQ(c.Switch(), D3DERR_INVALIDCALL);
        EXPECT_EQ(D3DState::ReinforcedBlending, c.ReinforcedAfter);
        EXPECT_EQ(D3DState::AlphaBlending, c.BlendingAfter);
        EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{c.Name, c.Message}}));
        // A failing first step never reaches the second.
        if (c.FailingState == D3DRS_DESTBLEND)
        {
            // Refused calls are logged too, so the count is 1 and not 0.
            EXPECT_EQ(BlendCalls().size(), 1u);
        }
        ClearFailures();
    }
}

// D3DState holds the filters chosen for this device; switching on copies them to stage 0, and
// switching off replaces them with point sampling without mipmaps.
TEST_F(RenderStatesTest, TextureFilteringSwitchesBetweenTheChosenFiltersAndPointSampling)
{
    CreateDevice();
    // Three different filters, so a mix-up between magnification, minification and mip would show.
    D3DState::MagFilter = D3DTEXF_LINEAR;
    D3DState::MinFilter = D3DTEXF_ANISOTROPIC;
    D3DState::MipFilter = D3DTEXF_POINT;
    EXPECT_EQ(TurnOffTextureFiltering(), S_OK);
    EXPECT_EQ(StageState(0, D3DTSS_MAGFILTER), DWORD{D3DTEXF_POINT});
    EXPECT_EQ(StageState(0, D3DTSS_MINFILTER), DWORD{D3DTEXF_POINT});
    // Mip filtering goes to NONE, not POINT: point would still select between mip levels.
    EXPECT_EQ(StageState(0, D3DTSS_MIPFILTER), DWORD{D3DTEXF_NONE});
    EXPECT_EQ(D3DState::TextureFiltering, 0);
    EXPECT_EQ(TurnOnTextureFiltering(), S_OK);
    EXPECT_EQ(StageState(0, D3DTSS_MAGFILTER), DWORD{D3DTEXF_LINEAR});
    EXPECT_EQ(StageState(0, D3DTSS_MINFILTER), DWORD{D3DTEXF_ANISOTROPIC});
    EXPECT_EQ(StageState(0, D3DTSS_MIPFILTER), DWORD{D3DTEXF_POINT});

    // A point-only device: turning filtering on sets nothing but the cache.
    EXPECT_EQ(TurnOffTextureFiltering(), S_OK);
    // These are the very values that switching off sets, so switching on has no filter left to
    // change.
    D3DState::MagFilter = D3DState::MinFilter = D3DTEXF_POINT;
    D3DState::MipFilter = D3DTEXF_NONE;
    ClearLog();
    EXPECT_EQ(TurnOnTextureFiltering(), S_OK);
    EXPECT_EQ(CallCount("SetTextureStageState"), 0);
    EXPECT_EQ(D3DState::TextureFiltering, 1);

    // The refusal is met even though the device already point samples: switching off goes by the
    // TextureFiltering cache and does not compare the individual filters.
    FailCall(Refusal("SetTextureStageState", D3DERR_INVALIDCALL, 0, D3DTSS_MINFILTER));
    EXPECT_EQ(TurnOffTextureFiltering(), D3DERR_INVALIDCALL);
    // Still 1 after a partial failure, so another attempt is not skipped.
    EXPECT_EQ(D3DState::TextureFiltering, 1);
    EXPECT_EQ(ReportedMessages(), std::vector<std::string>{"Turn off Min Texture Filter Failed!"});
}

// Entry i of a ramp is i plus the shift, clamped to 0..255 and multiplied by 257, which maps 255
// to exactly 65535. A shift of 300 therefore saturates the whole ramp and -300 empties it.
TEST_F(RenderStatesTest, GammaRampsOfAShift)
{
    CreateDevice();
    ASSERT_EQ(D3DState::FullscreenGamma, 1);
    ApplyGammaShift(300, 0, -300);
    // Held by reference, so the later checks see each new ramp without fetching it again.
    const D3DGAMMARAMP& ramp = State().gammaRamp;
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(ramp.red[i], 65535) << i;
        ASSERT_EQ(ramp.green[i], i * 257) << i;
        ASSERT_EQ(ramp.blue[i], 0) << i;
    }
    // A zero shift must restore the identity ramp, which shows that shifts are applied to the
    // plain ramp and not added to the previous one.
    ApplyGammaShift(0, 0, 0);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(ramp.red[i], i * 257) << i;
        ASSERT_EQ(ramp.blue[i], i * 257) << i;
    }
    ApplyGammaShift(-20, 10, 0);
    EXPECT_EQ(ramp.red[19], 0);
    EXPECT_EQ(ramp.red[20], 0);
    // 21 - 20 = 1, giving 257, the first entry above the lower clamp.
    EXPECT_EQ(ramp.red[21], 257);
    EXPECT_EQ(ramp.green[245], 65535);
    // 244 + 10 = 254 is the last entry below the upper clamp; entry 245 reaches 255 and so 65535.
    EXPECT_EQ(ramp.green[244], 254 * 257);
}

// Shifts add up between frames: 40 + 10 gives 50 for red and 0 - 5 gives -5 for green.
// PresentScene turns the sum into a gamma ramp and clears it only after the device has presented.
TEST_F(RenderStatesTest, PresentConsumesTheGatheredShiftOnlyWhenItSucceeds)
{
    CreateDevice();
    AddScreenColorShift(40, 0, 0);
    AddScreenColorShift(10, -5, 0);
    EXPECT_EQ(D3DState::ColorShift.Red, 50);
    EXPECT_EQ(D3DState::ColorShift.Green, -5);

    FailCall("Present", D3DERR_DEVICELOST);
    EXPECT_EQ(PresentScene(), D3DERR_DEVICELOST);
    // The sum survives the failed present, so the colour effect is not lost but shown by the next
    // one that succeeds.
    EXPECT_EQ(D3DState::ColorShift.Red, 50);
    EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{"PresentScene", "Present Scene Failed!"}}));
    ClearFailures();

    EXPECT_EQ(PresentScene(), S_OK);
    // Entry 0 shifted by 50 gives 50 * 257, proof that the kept sum was used.
    EXPECT_EQ(State().gammaRamp.red[0], 50 * 257);
    EXPECT_EQ(D3DState::ColorShift.Red, 0);
    EXPECT_EQ(D3DState::ColorShift.Green, 0);
    // The next frame without a shift presents with the identity ramp.
    EXPECT_EQ(PresentScene(), S_OK);
    EXPECT_EQ(State().gammaRamp.red[0], 0);

    // Without full-screen gamma nothing is gathered and no ramp is set; the reset clears anyway.
    D3DState::FullscreenGamma = 0;
    const int ramps = SetCountsOf(Device()).gammaRamps;
    AddScreenColorShift(40, 40, 40);
    EXPECT_EQ(D3DState::ColorShift.Red, 0);
    EXPECT_EQ(PresentScene(), S_OK);
    EXPECT_EQ(SetCountsOf(Device()).gammaRamps, ramps);
    // Written directly, because AddScreenColorShift gathers nothing while full-screen gamma is
    // off.
    D3DState::ColorShift = {1, 2, 3};
    ResetScreenColorShift();
    EXPECT_EQ(D3DState::ColorShift.Blue, 0);
}

// After a reset, device and caches must describe the same pipeline. A cache that disagreed would
// make the next switch skip a call that is needed.
TEST_F(RenderStatesTest, ResetLeavesTheDefaultPipelineAndMatchingCaches)
{
    CreateDevice();
    // Disturb the device and the caches, then reset.
    ASSERT_EQ(TurnOnLighting(), S_OK);
    // The reset leaves z writes, lighting and blending off and filtering on, so each of these
    // calls moves away from the state it must restore.
    ASSERT_EQ(TurnOnZBufferWrites(), S_OK);
    ASSERT_EQ(SetReinforcedAlphaBlending(), S_OK);
    ASSERT_EQ(TurnOffTextureFiltering(), S_OK);
    ASSERT_EQ(SetVertexShader(0x142), S_OK);
    ASSERT_EQ(ResetD3DOptions(), S_OK);

    struct Expected
    {
        D3DRENDERSTATETYPE State;
        DWORD Value;
    };
    // The culling, alpha test, fog mode and dither rows hold for the capabilities and back buffer
    // format the fixture supplies; the next test changes those and gets other values.
    const Expected renderStates[] = {
        {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_CLIPPING, TRUE},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_LIGHTING, FALSE},
        {D3DRS_EDGEANTIALIAS, FALSE},
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, FALSE},
        {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_ALPHATESTENABLE, TRUE},
        {D3DRS_ALPHAREF, 2},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_DITHERENABLE, FALSE},
        {D3DRS_SPECULARENABLE, FALSE},
    };
    for (const Expected& e : renderStates)
        EXPECT_EQ(RenderState(e.State), e.Value) << "render state " << e.State;
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE});
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), DWORD{D3DTA_TEXTURE});
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), DWORD{D3DTA_DIFFUSE});
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), DWORD{D3DTOP_MODULATE});
    EXPECT_EQ(StageState(0, D3DTSS_ADDRESSU), DWORD{D3DTADDRESS_WRAP});
    EXPECT_EQ(StageState(0, D3DTSS_ADDRESSV), DWORD{D3DTADDRESS_WRAP});
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});
    EXPECT_EQ(StageState(1, D3DTSS_ALPHAOP), DWORD{D3DTOP_DISABLE});
    // Compared with the chosen filters instead of fixed ones, since the reset picks them from the
    // capabilities.
    EXPECT_EQ(StageState(0, D3DTSS_MAGFILTER), DWORD{D3DState::MagFilter});
    EXPECT_EQ(StageState(0, D3DTSS_MINFILTER), DWORD{D3DState::MinFilter});
    EXPECT_EQ(StageState(0, D3DTSS_MIPFILTER), DWORD{D3DState::MipFilter});
    EXPECT_EQ(StageState(0, D3DTSS_MAXANISOTROPY), D3DState::MaxAnisotropy);
    EXPECT_EQ(State().vertexShader, DWORD{D3DFVF_XYZ});
    EXPECT_EQ(State().textures[0], nullptr);
    EXPECT_EQ(State().streamSource, nullptr);
    EXPECT_EQ(State().viewport.Width, 800u);
    EXPECT_EQ(State().viewport.Height, 600u);
    // In a Direct3D perspective matrix _34 carries z into w, while it is 0 in an identity or
    // orthographic one. Non-zero shows that a perspective projection was set.
    EXPECT_NE(State().transforms[D3DTS_PROJECTION]._34, 0.0f);

    EXPECT_EQ(D3DState::VertexShader, DWORD{D3DFVF_XYZ});
    EXPECT_EQ(D3DState::Lighting, 0);
    EXPECT_EQ(D3DState::ZBufferWrites, 0);
    EXPECT_EQ(D3DState::AlphaBlending, 0);
    EXPECT_EQ(D3DState::ReinforcedBlending, 0);
    EXPECT_EQ(D3DState::TextureFiltering, 1);
    EXPECT_EQ(D3DState::BackFaceCulling, 1);
    EXPECT_EQ(D3DState::Fog, 0);
    EXPECT_EQ(D3DState::Specular, 0);
}

// Edits D3DState::Caps after the device exists and resets again, so the reset has to choose from
// that stored copy.
TEST_F(RenderStatesTest, ResetChoosesFiltersAndPipelineFromTheCaps)
{
    struct Case
    {
        const char* Label;
        // Changes the shared capabilities in place and nothing restores them between rows, so each
        // row must set or clear what its expected result depends on.
        void (*Adjust)(D3DCAPS8&);
        D3DTEXTUREFILTERTYPE Mag, Min, Mip;
        unsigned Anisotropy;
    };
    const Case cases[] = {
        {"point only",
         [](D3DCAPS8& c)
         {
             // No magnification or minification capability is offered, and both fall back to
             // point.
             c.TextureFilterCaps = D3DPTFILTERCAPS_MIPFPOINT;
             c.RasterCaps &= ~D3DPRASTERCAPS_ANISOTROPY;
         },
         D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT, 1},
        {"linear without mipmaps",
         [](D3DCAPS8& c)
         {
             c.TextureFilterCaps =
                 D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFLINEAR;
             // A linear mip filter is offered, but without mipmapped textures the mip filter must
             // be NONE.
             c.TextureCaps &= ~D3DPTEXTURECAPS_MIPMAP;
             c.RasterCaps &= ~D3DPRASTERCAPS_ANISOTROPY;
         },
         D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE, 1},
        {"anisotropic minification",
         [](D3DCAPS8& c)
         {
             // Anisotropic filtering is offered for minification only, so magnification settles
             // for linear.
             c.TextureFilterCaps = D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MINFLINEAR |
                                   D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFLINEAR;
             // Puts back the mipmap capability that the row before took away.
             c.TextureCaps |= D3DPTEXTURECAPS_MIPMAP;
             c.RasterCaps |= D3DPRASTERCAPS_ANISOTROPY;
             c.MaxAnisotropy = 8;
         },
         D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 8},
        {"anisotropy cap but a maximum of 1",
         [](D3DCAPS8& c)
         {
             // Only anisotropic filters are offered, yet a maximum of 1 rules them out. With no
             // linear capability either, the choice drops to point.
             c.TextureFilterCaps = D3DPTFILTERCAPS_MAGFANISOTROPIC | D3DPTFILTERCAPS_MINFANISOTROPIC;
             c.RasterCaps |= D3DPRASTERCAPS_ANISOTROPY;
             c.MaxAnisotropy = 1;
         },
         D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE, 1},
    };
    CreateDevice();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Label);
        c.Adjust(D3DState::Caps);
        ASSERT_EQ(ResetD3DOptions(), S_OK);
        EXPECT_EQ(D3DState::MagFilter, c.Mag);
        EXPECT_EQ(D3DState::MinFilter, c.Min);
        EXPECT_EQ(D3DState::MipFilter, c.Mip);
        EXPECT_EQ(D3DState::MaxAnisotropy, c.Anisotropy);
        EXPECT_EQ(StageState(0, D3DTSS_MAXANISOTROPY), c.Anisotropy);
    }

    // No culling, alpha-test, vertex-fog or edge capability, on a 16-bit back buffer.
    D3DState::Caps.PrimitiveMiscCaps &= ~D3DPMISCCAPS_CULLCCW;
    // The reset's alpha test uses GREATEREQUAL, so without that comparison the test is switched
    // off altogether.
    D3DState::Caps.AlphaCmpCaps &= ~D3DPCMPCAPS_GREATEREQUAL;
    // Without vertex fog the reset selects linear table fog instead.
    D3DState::Caps.RasterCaps &= ~(D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_ANTIALIASEDGES);
    // A 16-bit format is what turns dithering on.
    D3DState::PresentParameters.BackBufferFormat = D3DFMT_R5G6B5;
    ASSERT_EQ(ResetD3DOptions(), S_OK);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD{D3DCULL_NONE});
    EXPECT_EQ(D3DState::CullingSupported, 0);
    EXPECT_EQ(D3DState::BackFaceCulling, 0);
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), DWORD{FALSE});
    EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD{D3DFOG_NONE});
    EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), DWORD{D3DFOG_LINEAR});
    EXPECT_EQ(RenderState(D3DRS_DITHERENABLE), DWORD{TRUE});
    EXPECT_EQ(D3DState::EdgeAntiAliasSupported, 0);
}

// Fails one step of the reset at a time and expects the reset to pass on the device's result and
// name that step.
TEST_F(RenderStatesTest, ResetReportsTheStepThatFailed)
{
    struct Case
    {
        Failure Refused;
        const char* Message;
    };
    const Case cases[] = {
        {Refusal("SetStreamSource", D3DERR_INVALIDCALL), "Initialize Stream Source Failed!"},
        {Refusal("SetRenderState", D3DERR_INVALIDCALL, D3DRS_FILLMODE), "Set Fillmode Failed!"},
        {Refusal("SetRenderState", D3DERR_INVALIDCALL, D3DRS_ZWRITEENABLE),
         "Turn Off Z Buffer Writes Failed!"},
        {Refusal("SetVertexShader", D3DERR_INVALIDCALL), "Reset Vertex Shader Failed!"},
        {Refusal("SetTexture", D3DERR_INVALIDCALL), "Initialize Texture Tracker Failed!"},
        {{"SetTextureStageState", D3DERR_INVALIDCALL, 0, D3DTSS_MAXANISOTROPY},
         "Set Degree of Anisotropy Failed!"},
        {{"SetTextureStageState", D3DERR_INVALIDCALL, 1, D3DTSS_COLOROP},
         "Set T1 Color Blending Operation Failed!"},
        {Refusal("SetRenderState", D3DERR_INVALIDCALL, D3DRS_CULLMODE), "Turn On Back Face Culling Failed!"},
        {Refusal("SetViewport", D3DERR_INVALIDCALL), "Create Viewport Failed!"},
    };
    CreateDevice();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Message);
        ClearErrors();
        FailCall(c.Refused);
        EXPECT_EQ(ResetD3DOptions(), D3DERR_INVALIDCALL);
        const std::vector<std::string> messages = ReportedMessages();
        ASSERT_FALSE(messages.empty());
        // Only the last entry is checked, which leaves room for a function called by the reset to
        // report its own failure first.
        EXPECT_EQ(messages.back(), c.Message);
        EXPECT_EQ(ReportedErrors().back().Name, "ResetD3DOptions");
        ClearFailures();
    }
    // A failed projection does not decide the reset.
    FailCall(Refusal("SetTransform", D3DERR_INVALIDCALL, D3DTS_PROJECTION));
    EXPECT_EQ(ResetD3DOptions(), S_OK);
}

// Reinforced blending is switched on beforehand so that AdjustScreenColor has to change the
// destination factor itself; the quad must be drawn with normal alpha blending.
TEST_F(RenderStatesTest, ScreenColorDrawsOneQuadOverTheScreenAndLeavesItsStates)
{
    CreateDevice();
    ASSERT_EQ(SetReinforcedAlphaBlending(), S_OK);
    BeginScene();
    const D3DCOLOR color = 0x80102030;
    ASSERT_EQ(AdjustScreenColor(color), S_OK);

    ASSERT_EQ(Draws().size(), 1u);
    const Draw& draw = Draws().back();
    EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw.primitiveCount, 2u);
    // Four floats for x, y, z and rhw plus a 4-byte colour: 16 + 4 = 20.
    EXPECT_EQ(draw.stride, 20u);
    EXPECT_EQ(draw.fvf, DWORD{D3DFVF_XYZRHW | D3DFVF_DIFFUSE});
    // A strip of 2 triangles needs 2 + 2 = 4 vertices.
    ASSERT_EQ(draw.vertices.size(), 4u * 20u);
    // Strip order: top left, top right, bottom left, bottom right. The two triangles share the
    // diagonal and cover the whole 800 by 600 screen.
    const float corners[4][2] = {{0, 0}, {800, 0}, {0, 600}, {800, 600}};
    for (int i = 0; i < 4; ++i)
    {
        ScreenQuadVertex vertex;
        // The draw keeps its vertices as raw bytes, so each is copied into a proper object before
        // its fields are read.
        std::memcpy(&vertex, draw.vertices.data() + 20 * i, sizeof vertex);
        EXPECT_EQ(vertex.x, corners[i][0]);
        EXPECT_EQ(vertex.y, corners[i][1]);
        EXPECT_EQ(vertex.z, 0.0f);
        // XYZRHW positions are already in screen space, so x and y are pixels and an rhw of 1
        // leaves them as they are.
        EXPECT_EQ(vertex.rhw, 1.0f);
        EXPECT_EQ(vertex.Color, color);
    }
    // Read from the state recorded with the draw, which shows what was in force when the quad was
    // drawn.
    EXPECT_EQ(draw.state.renderStates[D3DRS_ALPHABLENDENABLE], DWORD{TRUE});
    EXPECT_EQ(draw.state.renderStates[D3DRS_DESTBLEND], DWORD{D3DBLEND_INVSRCALPHA});
    EXPECT_EQ(draw.state.textures[0], nullptr);
    // The global manager must also know that nothing is bound; if it still remembered the old id,
    // it would skip the next bind of that texture.
    EXPECT_EQ(TextureManager.GetCurrentId(), NoTexture);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(std::memcmp(&draw.state.transforms[D3DTS_WORLD], &identity, sizeof identity), 0);

    FailCall("DrawPrimitiveUP", D3DERR_INVALIDCALL);
    EXPECT_EQ(AdjustScreenColor(color), D3DERR_INVALIDCALL);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"AdjustScreenColor", "Adjust Screen Color Failed!"}}));
}
} // namespace
