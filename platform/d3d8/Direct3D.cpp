// The Direct3D object: the adapters, their modes and caps, and device creation.
#include "platform/d3d8/Objects.h"
#include "platform/d3d8/Renderer.h"

#include <cstdio>
#include <cstring>

// Interfaces are identified by comparing these values, so a changed digit makes the interface
// unknown to callers that hold the published one.
const IID IID_IDirect3D8 = {0x1dd9e8da, 0x1c77, 0x4d40, {0xb0, 0xcf, 0x98, 0xfe, 0xfd, 0xff, 0x95, 0x12}};
const IID IID_IDirect3DDevice8 = {
    0x7385e5df, 0x8fe8, 0x41d5, {0x86, 0xb6, 0xd7, 0xb4, 0x85, 0x47, 0xb6, 0xcf}};
const IID IID_IDirect3DTexture8 = {
    0xe4cdd575, 0x2866, 0x4f01, {0xb1, 0x2e, 0x7e, 0xec, 0xe1, 0xec, 0x93, 0x58}};
const IID IID_IDirect3DSurface8 = {
    0xb96eebca, 0xb326, 0x4ea5, {0x88, 0x2f, 0x2f, 0xf5, 0xba, 0xe0, 0x21, 0xdd}};
const IID IID_IDirect3DVertexBuffer8 = {
    0x8aeeeac7, 0x05f9, 0x44d4, {0xb5, 0x91, 0x00, 0x0b, 0x0d, 0xf1, 0xcb, 0x95}};
const IID IID_IDirect3DIndexBuffer8 = {
    0x0e689c9a, 0x053d, 0x44a0, {0x9d, 0x92, 0xdb, 0x0e, 0x3d, 0x75, 0x0f, 0x86}};

namespace d3d8
{
namespace testing
{
// Describes an adapter without touching any hardware. The recording backend uses it as it stands
// unless adapters were scripted, and the OpenGL probe starts from it and overwrites what it can
// measure, so a value changed here shows up in both.
AdapterScript StandardAdapter()
{
    AdapterScript a;
    a.description = "Brakmoor OpenGL 3.3 adapter";
    a.driver = "OpenGL 3.3";
    D3DCAPS8& c = a.caps;
    c.DeviceType = D3DDEVTYPE_HAL;
    c.Caps2 = D3DCAPS2_FULLSCREENGAMMA;
    c.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    // Dithering is claimed because 16-bit back buffers are drawn at 8 bits a channel, which
    // needs none.
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                   D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ANISOTROPY;
    c.ZCmpCaps = 0xFF;
    // One list serves source and destination, so both sides advertise the same factors.
    const DWORD blends = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCALPHA |
                         D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA | D3DPBLENDCAPS_INVDESTALPHA;
    c.SrcBlendCaps = blends;
    c.DestBlendCaps = blends;
    c.AlphaCmpCaps = 0xFF;
    c.TextureCaps = D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_ALPHA;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                          D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFPOINT |
                          D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    c.TextureAddressCaps = 0x7;
    c.TextureOpCaps =
        D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE;
    c.MaxTextureWidth = 4096;
    c.MaxTextureHeight = 4096;
    c.MaxAnisotropy = 16;
    c.MaxTextureBlendStages = 2;
    c.MaxSimultaneousTextures = 1;
    c.MaxActiveLights = D3D8_MAX_LIGHTS;
    c.MaxPrimitiveCount = 0xFFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 255;
    c.MaxPointSize = 1.0f;
    a.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    // Gives four modes, 800x600 and 1024x768 in each format. Formats that get no entry in
    // checkDeviceType are answered with D3DERR_NOTAVAILABLE by CheckDeviceType.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
    {
        a.modes.push_back({800, 600, 60, format});
        a.modes.push_back({a.desktop.Width, a.desktop.Height, a.desktop.RefreshRate, format});
        a.checkDeviceType[format] = D3D_OK;
    }
    return a;
}
} // namespace testing

// The adapter list is filled once here; the query methods only read it, and an adapter number is
// an index into it.
CDirect3D::CDirect3D(testing::Backend backend) : TObject("Direct3D", IID_IDirect3D8), backend_(backend)
{
    const Controls& c = TheControls();
    if (backend == testing::Backend::Recording)
    {
        // The flag, not the list's size, decides: a script with no adapters gives a machine
        // without any, while no script gives the standard one.
        adapters_ =
            c.adaptersScripted ? c.adapters : std::vector<testing::AdapterScript>{testing::StandardAdapter()};
        return;
    }
    testing::AdapterScript adapter;
    // A failed probe leaves the list empty, so the count is 0 and the methods that take an adapter
    // number reject every one.
    if (ProbeGlAdapter(adapter))
        adapters_.push_back(adapter);
}

CDirect3D::~CDirect3D() = default;

UINT CDirect3D::GetAdapterCount()
{
    CCall call("GetAdapterCount", {});
    return static_cast<UINT>(adapters_.size());
}

HRESULT CDirect3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier)
{
    CCall call("GetAdapterIdentifier", {adapter, flags});
    // An injected failure is tested before the arguments, so it wins even over a call that would
    // be invalid anyway. The other methods that test for one before validating keep the same
    // order.
    if (call.Failed())
        return call.Injected();
    if (adapter >= adapters_.size() || identifier == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    const testing::AdapterScript& a = adapters_[adapter];
    if (a.identifierResult != D3D_OK)
        return call.Return(a.identifierResult);
    *identifier = D3DADAPTER_IDENTIFIER8{};
    // snprintf cuts a long name to the field and still terminates it.
    std::snprintf(identifier->Description, sizeof identifier->Description, "%s", a.description.c_str());
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", a.driver.c_str());
    return call.Return(D3D_OK);
}

UINT CDirect3D::GetAdapterModeCount(UINT adapter)
{
    CCall call("GetAdapterModeCount", {adapter});
    // There is no error channel here, so an unknown adapter reports 0 modes.
    return adapter < adapters_.size() ? static_cast<UINT>(adapters_[adapter].modes.size()) : 0;
}

HRESULT CDirect3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode)
{
    CCall call("EnumAdapterModes", {adapter, mode});
    if (call.Failed())
        return call.Injected();
    // The adapter test has to come first, because the mode test indexes the list with it.
    if (adapter >= adapters_.size() || mode >= adapters_[adapter].modes.size() || displayMode == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    *displayMode = adapters_[adapter].modes[mode];
    return call.Return(D3D_OK);
}

HRESULT CDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    CCall call("GetAdapterDisplayMode", {adapter});
    if (call.Failed())
        return call.Injected();
    if (adapter >= adapters_.size() || displayMode == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    *displayMode = adapters_[adapter].desktop;
    return call.Return(D3D_OK);
}

HRESULT CDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                   D3DFORMAT backBufferFormat, BOOL windowed)
{
    CCall call("CheckDeviceType",
               {adapter, type, displayFormat, backBufferFormat, static_cast<DWORD>(windowed)});
    if (call.Failed())
        return call.Injected();
    if (adapter >= adapters_.size())
        return call.Return(D3DERR_INVALIDCALL);
    if (type != D3DDEVTYPE_HAL)
        return call.Return(D3DERR_NOTAVAILABLE);
    const auto& answers = adapters_[adapter].checkDeviceType;
    // Only the display format picks the answer; the back buffer format and the windowed flag go no
    // further than the call record.
    const auto found = answers.find(displayFormat);
    return call.Return(found == answers.end() ? D3DERR_NOTAVAILABLE : found->second);
}

HRESULT CDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    CCall call("GetDeviceCaps", {adapter, type});
    if (call.Failed())
        return call.Injected();
    if (adapter >= adapters_.size() || caps == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    if (type != D3DDEVTYPE_HAL)
        return call.Return(D3DERR_NOTAVAILABLE);
    if (adapters_[adapter].capsResult != D3D_OK)
        return call.Return(adapters_[adapter].capsResult);
    *caps = adapters_[adapter].caps;
    // The stored caps do not know their position in the list, so the ordinal is filled into the
    // caller's copy.
    caps->AdapterOrdinal = adapter;
    return call.Return(D3D_OK);
}

// Goes from cheap checks to costly ones: the output pointer, injected failures, scripted results,
// argument validation, and only then a renderer. Each exit adds one entry to the attempts,
// failures included.
HRESULT CDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    CCall call("CreateDevice", {adapter, type, behaviorFlags});
    Controls& c = TheControls();
    testing::CreateDeviceAttempt attempt{adapter, type, behaviorFlags, {}, D3D_OK};
    if (parameters != nullptr)
    {
        call.Data(parameters, sizeof *parameters);
        attempt.parameters = *parameters;
    }
    // Returning through this lambda keeps the recorded attempt and the returned result the same; a
    // plain return would lose the attempt.
    auto finish = [&](HRESULT result)
    {
        attempt.result = result;
        c.attempts.push_back(attempt);
        return call.Return(result);
    };
    // The pointer must be tested before it is cleared on the next statement. From there on, a
    // failing call leaves the caller with a null device.
    if (device == nullptr)
        return finish(D3DERR_INVALIDCALL);
    *device = nullptr;
    if (call.Failed())
        return finish(call.Injected());
    // Each attempt that gets this far uses up one scripted result. D3D_OK does not force success,
    // it only lets the normal checks run: with a failure followed by D3D_OK, the first call fails
    // and the second is judged on its arguments. An injected failure returns earlier and leaves
    // the queue alone.
    if (!c.createDeviceResults.empty())
    {
        const HRESULT scripted = c.createDeviceResults.front();
        c.createDeviceResults.pop_front();
        if (scripted != D3D_OK)
            return finish(scripted);
    }
    // Exactly one processing mode must be given. Masking first lets other behaviour flags through,
    // while software and hardware together equal none of the three values and are refused.
    const DWORD processing =
        behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                         D3DCREATE_MIXED_VERTEXPROCESSING);
    const bool oneProcessing = processing == D3DCREATE_SOFTWARE_VERTEXPROCESSING ||
                               processing == D3DCREATE_HARDWARE_VERTEXPROCESSING ||
                               processing == D3DCREATE_MIXED_VERTEXPROCESSING;
    if (adapter >= adapters_.size() || parameters == nullptr || !oneProcessing)
        return finish(D3DERR_INVALIDCALL);
    if (type != D3DDEVTYPE_HAL)
        return finish(D3DERR_NOTAVAILABLE);

    // Defaults are filled into a copy, so the caller's structure stays as passed.
    D3DPRESENT_PARAMETERS accepted = *parameters;
    // One missing dimension replaces both: 640x0 becomes 800x600, not 640x600.
    if (accepted.BackBufferWidth == 0 || accepted.BackBufferHeight == 0)
    {
        accepted.BackBufferWidth = 800;
        accepted.BackBufferHeight = 600;
    }
    if (accepted.hDeviceWindow == nullptr)
        accepted.hDeviceWindow = focusWindow;
    // The base class itself serves the recording backend.
    std::unique_ptr<CRenderer> renderer =
        backend_ == testing::Backend::OpenGL ? CreateGlRenderer() : std::make_unique<CRenderer>();
    // On failure the unique_ptr destroys the renderer on return, so its destructor must cope with
    // a start that stopped halfway.
    const HRESULT started = renderer->Start(accepted.hDeviceWindow, accepted);
    if (started != D3D_OK)
        return finish(started);
    // The device takes ownership of the renderer and gets the completed parameters, not the
    // caller's.
    auto* created = new CDevice(std::move(renderer), adapters_[adapter].caps, accepted);
    *device = created;
    c.lastDevice = created;
    return finish(D3D_OK);
}
} // namespace d3d8

// Failure can only be reported as null, whether it was injected or caused by a wrong SDK version.
IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    d3d8::CCall call("Direct3DCreate8", {sdkVersion});
    if (call.Failed() || sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new d3d8::CDirect3D(d3d8::TheControls().backend);
}
