/*
 * Controls the fixed-function state of the Direct3D device through cached copies in D3DState, so
 * that a switch already in the wanted position costs no device call. ResetD3DOptions writes a
 * known baseline to both the device and the cache, and the switches rely on the two agreeing from
 * then on. Code that sets one of these states directly on the device must update the cache as
 * well. The remaining functions clear and present the back buffer and tint the screen, either by a
 * gamma ramp applied at present time or by a blended quad.
 */
#include "graphics/RenderStates.h"

#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/TextureManager.h"
#include "platform/d3dx/d3dx8math.h"
#include "shell/core/Trace.h"

#include <algorithm>

namespace
{
// Gives a missing device one common outcome: an error under the caller's name, and E_FAIL.
HRESULT NoDevice(const char* name)
{
    ReportError("No Device!", name);
    return E_FAIL;
}

// A switch that keeps one render state in step with a 0/1 cache.
HRESULT SwitchRenderState(int& cache, int wanted, D3DRENDERSTATETYPE state, DWORD value, const char* message,
                          const char* name)
{
    if (!D3DState::Device)
        return NoDevice(name);
    // The cache is trusted without asking the device, which is why ResetD3DOptions must set both.
    if (cache == wanted)
        return S_OK;
    const HRESULT hr = D3DState::Device->SetRenderState(state, value);
    if (FAILED(hr))
    {
        ReportError(message, name);
        return hr;
    }
    // Updated only after the device accepted the value, so a failed switch is tried again on the
    // next call.
    cache = wanted;
    return S_OK;
}

constexpr const char* ResetName = "ResetD3DOptions";

// Writes without consulting a cache and without testing the device; ResetD3DOptions has tested it
// before the first call.
HRESULT ResetRenderState(D3DRENDERSTATETYPE state, DWORD value, const char* message)
{
    return ReportIfFailed(D3DState::Device->SetRenderState(state, value), message, ResetName);
}

HRESULT ResetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value, const char* message)
{
    return ReportIfFailed(D3DState::Device->SetTextureStageState(stage, type, value), message, ResetName);
}

bool Has(DWORD caps, DWORD bit)
{
    return (caps & bit) != 0;
}

// Shifts an 8-bit level, clamps it and widens it to the 16 bits of a gamma ramp. Multiplying by
// 257 maps 255 exactly to 65535. Level 200 with shift 100 is clamped to 255 and gives 65535, while
// level 10 with shift -20 gives 0.
WORD GammaEntry(int level, int shift)
{
    return static_cast<WORD>(std::clamp(level + shift, 0, 255) * 257);
}
} // namespace

// Sets each state directly instead of through the switches below, because the cache may not match
// the device yet: a switch whose cache already holds 0 would return without a call. The first
// failing step ends the reset, and the steps after it are not carried out.
HRESULT ResetD3DOptions()
{
    TraceMessage("Entering ResetD3DOptions!", ResetName, 1);
    IDirect3DDevice8* device = D3DState::Device;
    if (!device)
        return NoDevice(ResetName);
    const D3DCAPS8& caps = D3DState::Caps;
    HRESULT hr;

    if (FAILED(hr = ReportIfFailed(device->SetStreamSource(0, nullptr, 0), "Initialize Stream Source Failed!",
                                   ResetName)))
        return hr;
    if (FAILED(hr = ResetRenderState(D3DRS_STENCILENABLE, FALSE, "Set No Stencil Buffer Failed!")))
        return hr;
    if (FAILED(hr = ResetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE,
                                     "Set No Geometry Vertex Blending Failed!")))
        return hr;
    if (FAILED(hr = ResetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE,
                                     "Set No Geometry Indexed Vertex Blending Failed!")))
        return hr;
    if (FAILED(hr = ResetRenderState(D3DRS_CLIPPING, TRUE, "Enable D3D Clipping Failed!")))
        return hr;
    if (FAILED(
            hr = ResetRenderState(D3DRS_CLIPPLANEENABLE, 0, "Disable User-Defined Clipping Planes Failed!")))
        return hr;
    if (FAILED(hr = ResetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID, "Set Fillmode Failed!")))
        return hr;

    // Cache and device are set as a pair here, and likewise for the other cached states in this
    // function.
    D3DState::Lighting = 0;
    if (FAILED(hr = ResetRenderState(D3DRS_LIGHTING, FALSE, "Turn off Lighting Failed!")))
        return hr;
    // Remembered so that TurnOnEdgeAntiAliasing can succeed without doing anything on a device
    // that lacks the feature.
    D3DState::EdgeAntiAliasSupported = Has(caps.RasterCaps, D3DPRASTERCAPS_ANTIALIASEDGES) ? 1 : 0;
    D3DState::EdgeAntiAliasing = 0;
    if (FAILED(hr = ResetRenderState(D3DRS_EDGEANTIALIAS, FALSE, "Turn Off Edge AntiAliasing Failed!")))
        return hr;
    if (FAILED(hr = ResetRenderState(D3DRS_ZENABLE, D3DZB_TRUE, "Enable Z Buffer Failed!")))
        return hr;
    // Depth testing is on but depth writing is off, so drawing code that should hide what is drawn
    // later has to turn the writes on itself.
    D3DState::ZBufferWrites = 0;
    if (FAILED(hr = ResetRenderState(D3DRS_ZWRITEENABLE, FALSE, "Turn Off Z Buffer Writes Failed!")))
        return hr;
    D3DState::Fog = 0;
    if (FAILED(hr = ResetRenderState(D3DRS_FOGENABLE, FALSE, "Turn Off Fog Failed!")))
        return hr;

    // Fog is computed either per vertex or per pixel: one mode is linear and the other is none.
    // Vertex fog is preferred, and only that branch sets range fog, where the device offers it.
    // Fog itself stays off until TurnOnFog.
    if (Has(caps.RasterCaps, D3DPRASTERCAPS_FOGVERTEX))
    {
        if (FAILED(hr = ResetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR, "Set Vertex Fog Failed!")))
            return hr;
        if (FAILED(hr = ResetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE, "Set Not Pixel Fog Failed!")))
            return hr;
        const DWORD range = Has(caps.RasterCaps, D3DPRASTERCAPS_FOGRANGE) ? TRUE : FALSE;
        if (FAILED(hr = ResetRenderState(D3DRS_RANGEFOGENABLE, range, "Set Range Fog Failed!")))
            return hr;
    }
    else
    {
        if (FAILED(hr = ResetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE, "Set Not Vertex Fog Failed!")))
            return hr;
        if (FAILED(hr = ResetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR, "Set Pixel Fog Failed!")))
            return hr;
    }

    if (FAILED(hr = ResetRenderState(D3DRS_LOCALVIEWER, FALSE, "Turn off Local Viewer Failed!")))
        return hr;
    if (FAILED(hr = ResetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE, "Turn Off multisampling Failed!")))
        return hr;

    // Gives the cache a format the device really holds, so the first SetVertexShader with another
    // format is sent on.
    D3DState::VertexShader = D3DFVF_XYZ;
    if (FAILED(hr = ReportIfFailed(device->SetVertexShader(D3DFVF_XYZ), "Reset Vertex Shader Failed!",
                                   ResetName)))
        return hr;
    // The texture manager's remembered id is left alone: it never names a texture that is bound
    // while the device is reset, so its next bind of a real texture reaches the device.
    if (FAILED(hr = ReportIfFailed(device->SetTexture(0, nullptr), "Initialize Texture Tracker Failed!",
                                   ResetName)))
        return hr;
    // Wrapping is what lets texture coordinates outside 0 to 1 repeat the texture, as the font
    // code needs for negative character codes.
    if (FAILED(hr = ResetStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP,
                                    "Initialize Texture U Addressing Failed!")))
        return hr;
    if (FAILED(hr = ResetStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP,
                                    "Initialize Texture V Addressing Failed!")))
        return hr;
    // A back buffer with 8 bits per channel needs no dithering; any other format, such as a 16-bit
    // one, gets it to soften colour steps.
    const DWORD dither = D3DState::PresentParameters.BackBufferFormat != D3DFMT_X8R8G8B8 ? TRUE : FALSE;
    if (FAILED(hr = ResetRenderState(D3DRS_DITHERENABLE, dither, "Set Dithering Failed!")))
        return hr;

    // The best filters the device offers.
    const DWORD filters = caps.TextureFilterCaps;
    // These fields only record the choice. The device receives the filters from
    // TurnOnTextureFiltering further down.
    D3DState::MagFilter = Has(filters, D3DPTFILTERCAPS_MAGFLINEAR) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    D3DState::MinFilter = Has(filters, D3DPTFILTERCAPS_MINFLINEAR) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    // Anisotropic filtering needs both the raster capability and a degree above 1. It then
    // replaces the linear or point choice separately for magnification and minification, as each
    // has its own capability bit.
    if (Has(caps.RasterCaps, D3DPRASTERCAPS_ANISOTROPY) && caps.MaxAnisotropy > 1)
    {
        D3DState::MaxAnisotropy = caps.MaxAnisotropy;
        if (FAILED(hr = ResetStageState(0, D3DTSS_MAXANISOTROPY, caps.MaxAnisotropy,
                                        "Set Degree of Anisotropy Failed!")))
            return hr;
        if (Has(filters, D3DPTFILTERCAPS_MAGFANISOTROPIC))
            D3DState::MagFilter = D3DTEXF_ANISOTROPIC;
        if (Has(filters, D3DPTFILTERCAPS_MINFANISOTROPIC))
            D3DState::MinFilter = D3DTEXF_ANISOTROPIC;
    }
    else
    {
        D3DState::MaxAnisotropy = 1;
        if (FAILED(hr = ResetStageState(0, D3DTSS_MAXANISOTROPY, 1, "Set Degree of Anisotropy Failed!")))
            return hr;
    }
    // Without mipmap support the filter must be none; otherwise linear is preferred to point.
    if (!Has(caps.TextureCaps, D3DPTEXTURECAPS_MIPMAP))
        D3DState::MipFilter = D3DTEXF_NONE;
    else if (Has(filters, D3DPTFILTERCAPS_MIPFLINEAR))
        D3DState::MipFilter = D3DTEXF_LINEAR;
    else if (Has(filters, D3DPTFILTERCAPS_MIPFPOINT))
        D3DState::MipFilter = D3DTEXF_POINT;
    else
        D3DState::MipFilter = D3DTEXF_NONE;
    // Set to 0 first, since a leftover 1 would make the call below return before it sent the new
    // filters. It has to come after the filters are chosen.
    D3DState::TextureFiltering = 0;
    if (FAILED(hr = ReportIfFailed(TurnOnTextureFiltering(), "Turn On TextureFiltering Failed!", ResetName)))
        return hr;

    D3DState::Specular = 0; // the device's own default; nothing to set
    D3DState::DestAlphaSupported = Has(caps.DestBlendCaps, D3DPBLENDCAPS_DESTALPHA) ? 1 : 0;
    // Blending starts off, but both factors are set already to source alpha and its inverse.
    // Switching normal blending on later takes only the enable state.
    D3DState::AlphaBlending = 0;
    if (FAILED(
            hr = ResetRenderState(D3DRS_ALPHABLENDENABLE, FALSE, "Initialize Alpha Blending State Failed!")))
        return hr;
    if (FAILED(hr = ResetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA, "Set Source Alpha Blending Failed!")))
        return hr;
    // 0 stands for the inverse source alpha as destination factor and 1 for destination alpha; the
    // two blending switches depend on this.
    D3DState::ReinforcedBlending = 0;
    if (FAILED(hr = ResetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA,
                                     "Set Destination Alpha Blending Failed!")))
        return hr;

    struct StageStep
    {
        DWORD Stage;
        D3DTEXTURESTAGESTATETYPE Type;
        DWORD Value;
        const char* Message;
    };
    // Stage 0 multiplies the texture by the vertex or material colour, for colour and alpha alike,
    // which is how text and quads get their tint. Disabling stage 1 ends the texture cascade
    // there.
    static constexpr StageStep stageSteps[] = {
        {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE, "Set T0 Alpha Arg 1 Failed!"},
        {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE, "Set T0 Alpha Arg 2 Failed!"},
        {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE, "Set T0 Alpha Blending Operation Failed!"},
        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE, "Set T0 Color Arg 1 Failed!"},
        {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE, "Set T0 Color Arg 2 Failed!"},
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE, "Set T0 Color Blending Operation Failed!"},
        {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE, "Set T1 Alpha Blending Operation Failed!"},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE, "Set T1 Color Blending Operation Failed!"},
    };
    for (const StageStep& step : stageSteps)
        if (FAILED(hr = ResetStageState(step.Stage, step.Type, step.Value, step.Message)))
            return hr;

    // Texels whose modulated alpha is 0 or 1 (of 255) are never drawn.
    if (Has(caps.AlphaCmpCaps, D3DPCMPCAPS_GREATEREQUAL))
    {
        // The test applies to the alpha after stage 0: a result of 1 is rejected and 2 passes. The
        // reference value and function are set before the test is enabled.
        if (FAILED(hr = ResetRenderState(D3DRS_ALPHAREF, 2, "Set Alpha Testing Value Failed!")))
            return hr;
        if (FAILED(hr = ResetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL,
                                         "Set Alpha Testing Function Failed!")))
            return hr;
        if (FAILED(hr = ResetRenderState(D3DRS_ALPHATESTENABLE, TRUE, "Enable Alpha Testing Failed!")))
            return hr;
    }
    else if (FAILED(hr = ResetRenderState(D3DRS_ALPHATESTENABLE, FALSE, "Disable Alpha Testing Failed!")))
        return hr;

    // Counter-clockwise triangles are culled, so geometry must be wound clockwise to be seen.
    // Without this capability culling stays off and TurnOnBackFaceCulling leaves it so.
    if (Has(caps.PrimitiveMiscCaps, D3DPMISCCAPS_CULLCCW))
    {
        D3DState::CullingSupported = 1;
        D3DState::BackFaceCulling = 1;
        if (FAILED(hr = ResetRenderState(D3DRS_CULLMODE, D3DCULL_CCW, "Turn On Back Face Culling Failed!")))
            return hr;
    }
    else
    {
        D3DState::CullingSupported = 0;
        D3DState::BackFaceCulling = 0;
        if (FAILED(hr = ResetRenderState(D3DRS_CULLMODE, D3DCULL_NONE, "Turn off Back Face Culling Failed!")))
            return hr;
    }

    if (FAILED(hr = ReportIfFailed(CreateViewport(), "Create Viewport Failed!", ResetName)))
        return hr;
    SetupProjectionMatrix(); // its result does not decide the reset

    TraceMessage("Leaving ResetD3DOptions!", ResetName, 0);
    return S_OK;
}

// Depth is cleared to 1.0, the far end of the range, so that anything drawn next passes the depth
// test. The stencil value is ignored, as its flag is not given. The caller must make sure that a
// device exists.
HRESULT ClearBackBuffer(const D3DCOLOR& color)
{
    return ReportIfFailed(
        D3DState::Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0),
        "Clear Back Buffer Failed!", "ClearBackBuffer");
}

// The colour shift gathered since the last successful present goes into the gamma ramp just before
// the frame is shown. With no shift gathered the ramp is the plain one, so the tint ends by itself
// in the next frame.
HRESULT PresentScene()
{
    if (D3DState::FullscreenGamma == 1)
        ApplyGammaShift(D3DState::ColorShift.Red, D3DState::ColorShift.Green, D3DState::ColorShift.Blue);
    const HRESULT hr = D3DState::Device->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(hr))
    {
        ReportError("Present Scene Failed!", "PresentScene");
        return hr; // the shift is kept for the next attempt
    }
    // The shift lasts for one presented frame, and whoever wants a lasting tint must add it again
    // each frame.
    D3DState::ColorShift = {};
    return S_OK;
}

// Builds a ramp for each channel from the 256 input levels, each moved by the channel's shift. It
// does nothing unless the fullscreen gamma flag is 1 and a device exists.
void ApplyGammaShift(int red, int green, int blue)
{
    if (D3DState::FullscreenGamma != 1 || !D3DState::Device)
        return;
    D3DGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i)
    {
        ramp.red[i] = GammaEntry(i, red);
        ramp.green[i] = GammaEntry(i, green);
        ramp.blue[i] = GammaEntry(i, blue);
    }
    // The ramp goes to the display as computed, without colour calibration.
    D3DState::Device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
}

// Shifts from several callers add up within a frame: 40 and 30 in red make 70. The sums are not
// limited here; GammaEntry clamps the result for each level.
void AddScreenColorShift(int red, int green, int blue)
{
    if (D3DState::FullscreenGamma != 1)
        return;
    D3DState::ColorShift.Red += red;
    D3DState::ColorShift.Green += green;
    D3DState::ColorShift.Blue += blue;
}

// Drops what has been gathered, so the next present uses the plain ramp unless more is added.
void ResetScreenColorShift()
{
    D3DState::ColorShift = {};
}

// Tints the picture drawn so far by blending a coloured quad over it. The alpha of the colour is
// the strength: 0 leaves the picture unchanged and 255 covers it.
HRESULT AdjustScreenColor(const D3DCOLOR& color)
{
    constexpr const char* name = "AdjustScreenColor";
    if (!D3DState::Device)
        return NoDevice(name);
    HRESULT hr;
    if (FAILED(hr = ReportIfFailed(SetNormalAlphaBlending(), "Set Alpha Blending Mode Failed!", name)))
        return hr;
    // Only the colours are rewritten; the corner positions are used as D3DState holds them.
    for (ScreenQuadVertex& vertex : D3DState::ScreenQuad)
        vertex.Color = color;
    if (FAILED(hr = ReportIfFailed(SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE),
                                   "Set Vertex Shader Failed!", name)))
        return hr;
    // Stage 0 multiplies by the bound texture, so one left from an earlier draw would show up in
    // the tint.
    if (FAILED(hr = ReportIfFailed(TextureManager.SetTexture(NoTexture), "Set No Texture Failed!", name)))
        return hr;
    // The quad's vertices are already in screen space and ignore this matrix. It does replace the
    // world transform, so a later draw of world geometry has to set its own.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DState::Device->SetTransform(D3DTS_WORLD, &identity);
    // A strip of two triangles uses four vertices of the quad.
    return ReportIfFailed(D3DState::Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, D3DState::ScreenQuad,
                                                            sizeof(ScreenQuadVertex)),
                          "Adjust Screen Color Failed!", name);
}

// In Direct3D 8 a vertex format code passed as the shader selects the fixed-function pipeline for
// that layout. The call is skipped when the format is already current, as when several texts are
// printed in a row.
HRESULT SetVertexShader(DWORD fvf)
{
    constexpr const char* name = "SetVertexShader";
    if (!D3DState::Device)
        return NoDevice(name);
    if (D3DState::VertexShader == fvf)
        return S_OK;
    const HRESULT hr = D3DState::Device->SetVertexShader(fvf);
    if (FAILED(hr))
    {
        ReportError("Set Vertex Shader Failed!", name);
        return hr;
    }
    D3DState::VertexShader = fvf;
    return S_OK;
}

// Only the enable state changes. The destination factor and its ReinforcedBlending flag stay, so
// the next blending switch knows which factor the device still has.
HRESULT SetNoAlphaBlending()
{
    return SwitchRenderState(D3DState::AlphaBlending, 0, D3DRS_ALPHABLENDENABLE, FALSE,
                             "Turn off Alpha Blending Failed!", "SetNoAlphaBlending");
}

namespace
{
// Second step of both blending switches: blending on, when it is off.
HRESULT TurnOnBlending(const char* name)
{
    // The device is not tested here, because both callers have done so.
    if (D3DState::AlphaBlending)
        return S_OK;
    const HRESULT hr = D3DState::Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (FAILED(hr))
    {
        ReportError("Turn on Alpha Blending Failed!", name);
        return hr;
    }
    D3DState::AlphaBlending = 1;
    return S_OK;
}
} // namespace

// Needs blending on and the inverse source alpha as destination factor, and changes only what
// differs. Coming from reinforced blending that is still enabled, it makes one device call; if
// blending has been turned off since, it makes two.
HRESULT SetNormalAlphaBlending()
{
    constexpr const char* name = "SetNormalAlphaBlending";
    if (!D3DState::Device)
        return NoDevice(name);
    if (D3DState::AlphaBlending && !D3DState::ReinforcedBlending)
        return S_OK;
    // The factor is corrected before blending is enabled. If this call fails, the flag stays 1 and
    // the next attempt starts here again.
    if (D3DState::ReinforcedBlending)
    {
        const HRESULT hr = D3DState::Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        if (FAILED(hr))
        {
            ReportError("Set Normal Alpha Blending Failed!", name);
            return hr;
        }
        D3DState::ReinforcedBlending = 0;
    }
    return TurnOnBlending(name);
}

// Weights the picture behind by the alpha stored in the back buffer instead of the inverse of the
// source alpha. On a device without that capability the flag stays 0, and the call amounts to
// turning normal blending on.
HRESULT SetReinforcedAlphaBlending()
{
    constexpr const char* name = "SetReinforcedAlphaBlending";
    if (!D3DState::Device)
        return NoDevice(name);
    if (D3DState::AlphaBlending && D3DState::ReinforcedBlending)
        return S_OK;
    // Without destination-alpha blending the blending stays normal.
    if (!D3DState::ReinforcedBlending && D3DState::DestAlphaSupported)
    {
        const HRESULT hr = D3DState::Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTALPHA);
        if (FAILED(hr))
        {
            ReportError("Set Reinforced Alpha Blending Failed!", name);
            return hr;
        }
        D3DState::ReinforcedBlending = 1;
    }
    return TurnOnBlending(name);
}

// A device that cannot cull counts as success, so callers need not ask first. The device is tested
// too, so that a missing one still reaches the error in SwitchRenderState.
HRESULT TurnOnBackFaceCulling()
{
    constexpr const char* name = "TurnOnBackFaceCulling";
    if (D3DState::Device && !D3DState::CullingSupported)
        return S_OK;
    return SwitchRenderState(D3DState::BackFaceCulling, 1, D3DRS_CULLMODE, D3DCULL_CCW,
                             "Turn on Back Face Culling Failed!", name);
}

// Needs no capability test: where culling is not supported the cache is already 0 and the switch
// returns at once.
HRESULT TurnOffBackFaceCulling()
{
    return SwitchRenderState(D3DState::BackFaceCulling, 0, D3DRS_CULLMODE, D3DCULL_NONE,
                             "Turn off Back Face Culling Failed!", "TurnOffBackFaceCulling");
}

// Only enables the lighting calculation; lights and materials are set by other code.
HRESULT TurnOnLighting()
{
    return SwitchRenderState(D3DState::Lighting, 1, D3DRS_LIGHTING, TRUE, "Turn on Lighting Failed!",
                             "TurnOnLighting");
}

HRESULT TurnOffLighting()
{
    return SwitchRenderState(D3DState::Lighting, 0, D3DRS_LIGHTING, FALSE, "Turn off Lighting Failed!",
                             "TurnOffLighting");
}

// Follows the same rule as back face culling: an unsupported feature is success without a device
// call, and a missing device is an error.
HRESULT TurnOnEdgeAntiAliasing()
{
    if (D3DState::Device && !D3DState::EdgeAntiAliasSupported)
        return S_OK;
    return SwitchRenderState(D3DState::EdgeAntiAliasing, 1, D3DRS_EDGEANTIALIAS, TRUE,
                             "Turn on Edge AntiAliasing Failed!", "TurnOnEdgeAntiAliasing");
}

HRESULT TurnOffEdgeAntiAliasing()
{
    return SwitchRenderState(D3DState::EdgeAntiAliasing, 0, D3DRS_EDGEANTIALIAS, FALSE,
                             "Turn off Edge AntiAliasing Failed!", "TurnOffEdgeAntiAliasing");
}

// Affects writing only. Depth testing stays on, as ResetD3DOptions set it, so geometry drawn with
// writes off is still hidden by nearer surfaces.
HRESULT TurnOnZBufferWrites()
{
    return SwitchRenderState(D3DState::ZBufferWrites, 1, D3DRS_ZWRITEENABLE, TRUE,
                             "Turn on Z Buffer Writes Failed!", "TurnOnZBufferWrites");
}

HRESULT TurnOffZBufferWrites()
{
    return SwitchRenderState(D3DState::ZBufferWrites, 0, D3DRS_ZWRITEENABLE, FALSE,
                             "Turn off Z Buffer Writes Failed!", "TurnOffZBufferWrites");
}

// Sends the filters chosen by ResetD3DOptions to texture stage 0. One flag covers all three
// filters.
HRESULT TurnOnTextureFiltering()
{
    constexpr const char* name = "TurnOnTextureFiltering";
    IDirect3DDevice8* device = D3DState::Device;
    if (!device)
        return NoDevice(name);
    if (D3DState::TextureFiltering)
        return S_OK;
    HRESULT hr;
    // Point filtering, and none for mipmaps below, is what TurnOffTextureFiltering leaves behind,
    // so those values need not be sent.
    if (D3DState::MagFilter != D3DTEXF_POINT &&
        FAILED(hr = ReportIfFailed(device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DState::MagFilter),
                                   "Turn on Mag Texture Filter Failed!", name)))
        return hr;
    if (D3DState::MinFilter != D3DTEXF_POINT &&
        FAILED(hr = ReportIfFailed(device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DState::MinFilter),
                                   "Turn on Min Texture Filter Failed!", name)))
        return hr;
    if (D3DState::MipFilter != D3DTEXF_NONE &&
        FAILED(hr = ReportIfFailed(device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DState::MipFilter),
                                   "Turn on MipMapping Texture Filter Failed!", name)))
        return hr;
    // Reached only when every needed filter was accepted; after a partial failure the next call
    // sends them all again.
    D3DState::TextureFiltering = 1;
    return S_OK;
}

// Switches stage 0 to point sampling without mipmaps, which keeps the small bitmap glyphs sharp.
// The chosen filters stay in D3DState for the next TurnOnTextureFiltering.
HRESULT TurnOffTextureFiltering()
{
    constexpr const char* name = "TurnOffTextureFiltering";
    IDirect3DDevice8* device = D3DState::Device;
    if (!device)
        return NoDevice(name);
    if (!D3DState::TextureFiltering)
        return S_OK;
    HRESULT hr;
    if (FAILED(hr = ReportIfFailed(device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT),
                                   "Turn off Mag Texture Filter Failed!", name)))
        return hr;
    if (FAILED(hr = ReportIfFailed(device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT),
                                   "Turn off Min Texture Filter Failed!", name)))
        return hr;
    if (FAILED(hr = ReportIfFailed(device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE),
                                   "Turn off MipMapping Texture Filter Failed!", name)))
        return hr;
    // Cleared last, so that if one of the three calls fails the flag still says on and the next
    // call repeats them.
    D3DState::TextureFiltering = 0;
    return S_OK;
}

// Uses the vertex or pixel mode that ResetD3DOptions picked; fog colour and distances are not
// touched here.
HRESULT TurnOnFog()
{
    return SwitchRenderState(D3DState::Fog, 1, D3DRS_FOGENABLE, TRUE, "Turn on Fog Failed!", "TurnOnFog");
}

HRESULT TurnOffFog()
{
    return SwitchRenderState(D3DState::Fog, 0, D3DRS_FOGENABLE, FALSE, "Turn off Fog Failed!", "TurnOffFog");
}

// The cache for this state starts at 0 on the strength of the device default, so the first call
// always reaches the device.
HRESULT TurnOnSpecular()
{
    return SwitchRenderState(D3DState::Specular, 1, D3DRS_SPECULARENABLE, TRUE,
                             "Turn On Specular Lighting Failed!", "TurnOnSpecular");
}

HRESULT TurnOffSpecular()
{
    return SwitchRenderState(D3DState::Specular, 0, D3DRS_SPECULARENABLE, FALSE,
                             "Turn Off Specular Lighting Failed!", "TurnOffSpecular");
}
