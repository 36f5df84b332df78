/*
 * Brings up the Direct3D object and a rendering device, then records the results in D3DState for
 * the drawing code. InitDirect3DDevice drops an earlier device and takes one of two paths: a
 * window adopts the desktop's format on the default adapter, while full screen collects acceptable
 * modes from the adapters in preference order and tries them until one works. Both paths leave
 * Device, Adapter, Caps and BehaviorFlags set, and the rest of the initialisation reads these.
 * CreateViewport needs the screen size stored there, and ShutdownD3D releases things in the
 * reverse order of dependence.
 */
#include "graphics/Device.h"

#include "graphics/D3DState.h"
#include "graphics/DeviceReportWriter.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/DeviceReport.h"
#include "shell/core/Trace.h"

namespace
{
// Both creation helpers report under the name of the public entry point, so a failure reads the
// same whichever path was taken.
constexpr const char* InitName = "InitDirect3DDevice";

// Meant for single-bit masks: with several bits set, one match would already give true.
bool Has(DWORD caps, DWORD bit)
{
    return (caps & bit) != 0;
}

// Pure is ignored without hardware processing, because Direct3D accepts a pure device only
// together with it. On a pure device most state queries fail, so drawing code cannot count on
// reading states back.
DWORD BehaviorFlagsFor(bool hardware, bool pure)
{
    if (!hardware)
        return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    return pure ? (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE)
                : D3DCREATE_HARDWARE_VERTEXPROCESSING;
}

// Rank of the four 16/24/32-bit display formats, best first; -1 for any other format.
int FormatRank(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_X8R8G8B8:
        return 0;
    case D3DFMT_R8G8B8:
        return 1;
    case D3DFMT_R5G6B5:
        return 2;
    case D3DFMT_X1R5G5B5:
        return 3;
    default:
        return -1;
    }
}

// The candidate list, kept in preference order and freed with all its candidates whatever way the
// search ends.
class CandidateList
{
public:
    // Copying is deleted because two lists sharing the same nodes would both free them.
    CandidateList() = default;
    CandidateList(const CandidateList&) = delete;
    CandidateList& operator=(const CandidateList&) = delete;
    ~CandidateList()
    {
        while (m_head)
            DropHead();
    }

    // Goes in front of the first candidate it is to be tried before, else at the end, so equal
    // candidates keep the order in which they were found.
    void Insert(const DisplayModeCandidate& values)
    {
        // The values are copied to the heap, so the caller may change its own struct and insert it
        // again, as the full-screen search does for the software variant.
        auto* candidate = new DisplayModeCandidate(values);
        // Walking the address of the link, not the node, makes insertion at the head, in the
        // middle and at the end of the list the same two assignments.
        DisplayModeCandidate** link = &m_head;
        while (*link && !CompareDisplayModes(*candidate, **link))
            link = &(*link)->Next;
        candidate->Next = *link;
        *link = candidate;
    }

    DisplayModeCandidate* Head() const { return m_head; }

    // Needs a non-empty list, since it reads through the head; both callers test that first.
    void DropHead()
    {
        DisplayModeCandidate* next = m_head->Next;
        delete m_head;
        m_head = next;
    }

private:
    DisplayModeCandidate* m_head = nullptr;
};

// What both paths ask of the device: the requested back-buffer size, one back buffer, no
// multisampling, a 16-bit depth buffer and the default refresh rate (a candidate's refresh rate
// only orders the candidates).
void SetCommonPresentParameters(D3DPRESENT_PARAMETERS& pp, HWND window, int width, int height, int windowed)
{
    pp.BackBufferWidth = static_cast<UINT>(width);
    pp.BackBufferHeight = static_cast<UINT>(height);
    // Direct3D 8 treats a count of 0 as 1, which also meets the one-buffer limit of the copy swap
    // effects.
    pp.BackBufferCount = 0;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.hDeviceWindow = window;
    pp.Windowed = windowed;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.Flags = 0;
    pp.FullScreen_RefreshRateInHz = 0;
}

// Tries a single configuration on the default adapter; a missing capability ends the attempt with
// a report instead of leading to another choice.
HRESULT CreateWindowedDevice(HWND window, int width, int height, int windowed)
{
    IDirect3D8* d3d = D3DState::Direct3D;
    D3DPRESENT_PARAMETERS& pp = D3DState::PresentParameters;
    pp = {};
    D3DDISPLAYMODE desktop = {};
    HRESULT hr = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    if (FAILED(hr))
        return ReportFailure("Get Display Adapter Info Failed!", InitName, hr);

    SetCommonPresentParameters(pp, window, width, height, windowed);
    // In a window the back buffer takes the desktop's own format, so there is no conversion when
    // presenting and no mode to choose.
    pp.BackBufferFormat = desktop.Format;
    // Direct3D 8 accepts no other presentation interval for a windowed device.
    pp.FullScreen_PresentationInterval = 0; // the default

    if (FAILED(d3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, desktop.Format, desktop.Format,
                                    windowed)))
        return ReportFailure("Check Device Type Failed!", InitName, E_FAIL);
    if (FAILED(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &D3DState::Caps)))
        return ReportFailure("Get Device Caps Failed!", InitName, E_FAIL);
    const D3DCAPS8& caps = D3DState::Caps;
    pp.SwapEffect = Has(caps.Caps3, D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ? D3DSWAPEFFECT_DISCARD
                                                                               : D3DSWAPEFFECT_COPY;
    if (!Has(caps.SrcBlendCaps, D3DPBLENDCAPS_SRCALPHA))
        return ReportFailure("Source Alpha Blending Not Supported!", InitName, E_FAIL);
    if (!Has(caps.DestBlendCaps, D3DPBLENDCAPS_INVSRCALPHA))
        return ReportFailure("Dest Alpha Blending Not Supported!", InitName, E_FAIL);
    // Dithering is demanded below the 32-bit format: a desktop in R5G6B5 passes if the adapter can
    // dither, while X8R8G8B8 passes without the test.
    if (desktop.Format != D3DFMT_X8R8G8B8 && !Has(caps.RasterCaps, D3DPRASTERCAPS_DITHER))
        return ReportFailure("Dithering Not Supported!", InitName, E_FAIL);

    const bool hardware = Has(caps.DevCaps, D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    D3DState::BehaviorFlags =
        BehaviorFlagsFor(hardware, hardware && Has(caps.DevCaps, D3DDEVCAPS_PUREDEVICE));
    hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DState::BehaviorFlags, &pp,
                           &D3DState::Device);
    if (FAILED(hr))
    {
        // Keeps the pointer null after a failure, since other code takes a non-null Device as
        // usable.
        D3DState::Device = nullptr;
        return ReportFailure("Create the Render Device Failed!", InitName, hr);
    }
    D3DState::Adapter = D3DADAPTER_DEFAULT;
    return S_OK;
}

// Works in two passes: the first gathers the modes of the requested size from the adapters, the
// second creates a device from the best candidate that succeeds. The early returns need no
// clean-up, because the destructor of the list frees what is left.
HRESULT CreateFullscreenDevice(HWND window, int width, int height, int windowed)
{
    IDirect3D8* d3d = D3DState::Direct3D;
    D3DCAPS8& caps = D3DState::Caps;
    CandidateList candidates;
    HRESULT hr;

    const UINT adapters = d3d->GetAdapterCount();
    for (UINT adapter = 0; adapter < adapters; ++adapter)
    {
        const UINT modes = d3d->GetAdapterModeCount(adapter);
        if (FAILED(hr = d3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps)))
            return ReportFailure("Unable to Access DirectX Capabilities!", InitName, hr);
        // An adapter without these blending and texture operations is skipped rather than
        // reported, as another one may still qualify.
        if (!Has(caps.SrcBlendCaps, D3DPBLENDCAPS_SRCALPHA) ||
            !Has(caps.DestBlendCaps, D3DPBLENDCAPS_INVSRCALPHA) ||
            !Has(caps.TextureOpCaps, D3DTEXOPCAPS_MODULATE))
            continue;
        for (UINT k = 0; k < modes; ++k)
        {
            D3DDISPLAYMODE mode = {};
            if (FAILED(hr = d3d->EnumAdapterModes(adapter, k, &mode)))
                return ReportFailure("Get Adapter Mode Info Failed!", InitName, hr);
            // Size must match exactly, but the same size may be listed at several refresh rates
            // and formats, and these become separate candidates.
            if (mode.Width != static_cast<UINT>(width) || mode.Height != static_cast<UINT>(height))
                continue;
            if (FAILED(d3d->CheckDeviceType(adapter, D3DDEVTYPE_HAL, mode.Format, mode.Format, FALSE)))
                continue;
            if (mode.Format != D3DFMT_X8R8G8B8 && !Has(caps.RasterCaps, D3DPRASTERCAPS_DITHER))
                continue;
            const bool hardware = Has(caps.DevCaps, D3DDEVCAPS_HWTRANSFORMANDLIGHT);
            DisplayModeCandidate candidate = {};
            candidate.Adapter = adapter;
            candidate.Width = mode.Width;
            candidate.Height = mode.Height;
            candidate.RefreshRate = mode.RefreshRate;
            candidate.Format = mode.Format;
            // Holds the masked bit, not 0 or 1; the comparison tests it only for zero.
            candidate.DestAlphaBlend = caps.DestBlendCaps & D3DPBLENDCAPS_DESTALPHA;
            candidate.HardwareVertexProcessing = hardware ? 1 : 0;
            candidate.PureDevice = hardware && Has(caps.DevCaps, D3DDEVCAPS_PUREDEVICE) ? 1 : 0;
            candidates.Insert(candidate);
            // With hardware processing, a size offered at 60 and 85 Hz in one format gives four
            // entries, ordered 85 hardware, 60 hardware, 85 software, 60 software.
            if (hardware)
            {
                // The same mode once more with software vertex processing, tried after every
                // hardware candidate.
                candidate.HardwareVertexProcessing = 0;
                candidate.PureDevice = 0;
                candidates.Insert(candidate);
            }
        }
    }
    if (!candidates.Head())
        return ReportFailure("Video Hardware Insufficient!", InitName, E_FAIL);

    D3DPRESENT_PARAMETERS& pp = D3DState::PresentParameters;
    pp = {};
    SetCommonPresentParameters(pp, window, width, height, windowed);
    // Presents at most once per vertical retrace.
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;

    while (DisplayModeCandidate* candidate = candidates.Head())
    {
        pp.BackBufferFormat = candidate->Format;
        D3DState::BehaviorFlags =
            BehaviorFlagsFor(candidate->HardwareVertexProcessing, candidate->PureDevice);
        // The caps are read again because the first pass left those of the last adapter enumerated
        // in the shared record. On success they then describe the adapter in use, which the gamma
        // test in InitDirect3DDevice depends on.
        if (FAILED(hr = d3d->GetDeviceCaps(candidate->Adapter, D3DDEVTYPE_HAL, &caps)))
            return ReportFailure("Unable to Access DirectX Capabilities!", InitName, hr);
        pp.SwapEffect = Has(caps.Caps3, D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ? D3DSWAPEFFECT_DISCARD
                                                                                   : D3DSWAPEFFECT_COPY_VSYNC;
        hr = d3d->CreateDevice(candidate->Adapter, D3DDEVTYPE_HAL, window, D3DState::BehaviorFlags, &pp,
                               &D3DState::Device);
        if (SUCCEEDED(hr))
        {
            D3DState::Adapter = candidate->Adapter;
            return S_OK;
        }
        D3DState::Device = nullptr;
        // Lack of video memory stops the search at once, with a message the user can act on; other
        // errors move on to the next candidate.
        if (hr == D3DERR_OUTOFVIDEOMEMORY)
            return ReportFailure("Not enough video memory!\nClosing other applications may help.", InitName,
                                 hr);
        candidates.DropHead();
    }
    return ReportFailure("Unable to Create Video Device!", InitName, E_FAIL);
}
} // namespace

// The criteria apply in order: hardware vertex processing, format rank, destination alpha, refresh
// rate. X8R8G8B8 at 60 Hz therefore beats R5G6B5 at 85 Hz when both use hardware, since ranks 0
// and 2 settle it before the rates are seen. If either format has rank -1, the format step is
// passed over. Full equality gives 0, which CandidateList::Insert relies on to keep the order of
// discovery.
int CompareDisplayModes(const DisplayModeCandidate& candidate, const DisplayModeCandidate& other)
{
    if (!candidate.HardwareVertexProcessing && other.HardwareVertexProcessing)
        return 0;
    if (candidate.HardwareVertexProcessing && !other.HardwareVertexProcessing)
        return 1;
    const int rank = FormatRank(candidate.Format);
    const int otherRank = FormatRank(other.Format);
    if (rank >= 0 && otherRank >= 0 && rank != otherRank)
        return rank < otherRank ? 1 : 0;
    if (candidate.DestAlphaBlend && !other.DestAlphaBlend)
        return 1;
    if (!candidate.DestAlphaBlend && other.DestAlphaBlend)
        return 0;
    return candidate.RefreshRate > other.RefreshRate ? 1 : 0;
}

HRESULT InitDirect3DDevice(HWND window, int width, int height, int windowed)
{
    TraceMessage("Entering InitDirect3DDevice!", InitName, 1);
    // The Direct3D object survives repeated calls; only the device is made anew.
    if (!D3DState::Direct3D)
        D3DState::Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!D3DState::Direct3D)
        return ReportFailure("Create IDirect3D8 Object Failed!", InitName, E_FAIL);
    // Installed before creation is attempted; the writer handles the state where the Direct3D
    // object exists but Device is still null.
    SetDeviceReportWriter(WriteGraphicsDeviceReport);
    // A device made again replaces the old one: its back buffer goes first, as at shut-down.
    if (D3DState::BackBuffer)
    {
        D3DState::BackBuffer->Release();
        D3DState::BackBuffer = nullptr;
    }
    // Cleared before the new attempt, so that a path failing early cannot leave a pointer to the
    // released device.
    if (D3DState::Device)
    {
        D3DState::Device->Release();
        D3DState::Device = nullptr;
    }

    HRESULT hr = windowed ? CreateWindowedDevice(window, width, height, windowed)
                          : CreateFullscreenDevice(window, width, height, windowed);
    if (FAILED(hr))
        return hr;

    // Uses the adapter stored by the creation path, which in full screen need not be the default
    // one.
    if (FAILED(hr = D3DState::Direct3D->GetAdapterIdentifier(D3DState::Adapter, 0,
                                                             &D3DState::AdapterIdentifier)))
        return ReportFailure("Get Adapter Information Failed!", InitName, hr);
    D3DState::ScreenWidth = width;
    D3DState::ScreenHeight = height;
    const D3DCOLOR black = 0xff000000;
    if (FAILED(hr = ClearBackBuffer(black)))
        return ReportFailure("Clear Back Buffer Failed!", InitName, hr);
    // GetBackBuffer adds a reference, which this module holds until the device is replaced or shut
    // down.
    if (FAILED(hr = D3DState::Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &D3DState::BackBuffer)))
    {
        D3DState::BackBuffer = nullptr;
        return ReportFailure("Get Back Buffer Failed!", InitName, hr);
    }
    D3DState::FullscreenGamma = Has(D3DState::Caps.Caps2, D3DCAPS2_FULLSCREENGAMMA) ? 1 : 0;

    const float right = static_cast<float>(width);
    const float bottom = static_cast<float>(height);
    // Corners run top left, top right, bottom left, bottom right, the order of a two-triangle
    // strip. For 640 by 480 they are (0,0), (640,0), (0,480) and (640,480).
    const float corners[4][2] = {{0.0f, 0.0f}, {right, 0.0f}, {0.0f, bottom}, {right, bottom}};
    for (int i = 0; i < 4; ++i)
    {
        ScreenQuadVertex& vertex = D3DState::ScreenQuad[i];
        vertex.x = corners[i][0];
        vertex.y = corners[i][1];
        vertex.z = 0.0f;
        // These positions are already in screen space, so rhw is a constant 1 and no perspective
        // applies. The colours are not set here.
        vertex.rhw = 1.0f;
    }

    if (FAILED(hr = ResetD3DOptions()))
        return ReportFailure("Initialize D3D Options Failed!", InitName, hr);
    TraceMessage("Leaving InitDirect3DDevice!", InitName, 0);
    return S_OK;
}

void ShutdownD3D()
{
    TraceMessage("Entering ShutdownD3D!", "ShutdownD3D", 1);
    // Textures belong to the device, so they go while it still exists.
    TextureManager.ReleaseAll();
    if (D3DState::BackBuffer)
    {
        D3DState::BackBuffer->Release();
        D3DState::BackBuffer = nullptr;
    }
    if (IDirect3DDevice8* device = D3DState::Device)
    {
        // A device holds references to its bound buffers and textures; unbinding them first lets
        // those go. Setting a plain vertex format likewise replaces whatever vertex shader was
        // selected.
        device->SetStreamSource(0, nullptr, 0);
        device->SetIndices(nullptr, 0);
        device->SetTexture(0, nullptr);
        device->SetVertexShader(D3DFVF_XYZ);
        device->Release();
        D3DState::Device = nullptr;
    }
    // Goes last, as the device was made from it. With the pointers nulled, a second call skips
    // these releases.
    if (D3DState::Direct3D)
    {
        D3DState::Direct3D->Release();
        D3DState::Direct3D = nullptr;
    }
    TraceMessage("Leaving ShutdownD3D!", "ShutdownD3D", 0);
}

// Covers the whole back buffer and the full depth range, using the size InitDirect3DDevice stored,
// so it must run after that. Without a device it returns E_FAIL and reports nothing.
HRESULT CreateViewport()
{
    if (!D3DState::Device)
        return E_FAIL;
    D3DVIEWPORT8 viewport = {};
    viewport.X = 0;
    viewport.Y = 0;
    viewport.Width = static_cast<DWORD>(D3DState::ScreenWidth);
    viewport.Height = static_cast<DWORD>(D3DState::ScreenHeight);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    const HRESULT hr = D3DState::Device->SetViewport(&viewport);
    if (FAILED(hr))
        ReportError("Set Viewport Failed!", "CreateViewport");
    return hr;
}

int IsFullscreenGammaSupported()
{
    // Zero until InitDirect3DDevice has read the caps of a created device; shut-down leaves the
    // last value in place.
    return D3DState::FullscreenGamma;
}
