// The device: every state and rule of Direct3D 8 that the game relies on, for both backends.
#include "platform/d3d8/Objects.h"
#include "platform/d3d8/Renderer.h"

#include <algorithm>
#include <cstring>

namespace d3d8
{
namespace
{
// Keeps the complete device state in state_, checks arguments against it and leaves the drawing
// itself to a CRenderer, so both backends obey the same rules. A state setter opens a CCall, which
// may inject a failure, then checks its arguments, stores the value and raises a count. Draws
// prove their ranges, fill a DrawRequest and meet in SubmitDraw, which logs and renders. Created
// resources are listed in resources_ until Forget removes them, and Reset refuses to run while one
// from the default pool remains. Draws need an open scene, and Present needs it closed.
bool ValidPool(D3DPOOL pool)
{
    return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

// Fixed-function vertex formats this device draws: a position, then any of normal, diffuse,
// specular and up to one texture coordinate set; pre-transformed vertices carry no normal.
bool ValidVertexFormat(DWORD fvf)
{
    const DWORD known =
        D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // The position bits are compared as a whole, so formats with blend weights are refused along
    // with unknown bits.
    if ((fvf & ~known) != 0 || (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW))
        return false;
    if (position == D3DFVF_XYZRHW && (fvf & D3DFVF_NORMAL))
        return false;
    // The shift brings the set count down to the low bits. XYZ, DIFFUSE and TEX1 make 0x142, which
    // gives 1 and passes; TEX2 gives 2 and is refused.
    return ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) <= 1;
}

UINT IndexSize(D3DFORMAT format)
{
    // Zero means the format is not an index format, and callers use it to refuse the call.
    return format == D3DFMT_INDEX32 ? 4 : format == D3DFMT_INDEX16 ? 2 : 0;
}

// The largest index of count indices of the given size, or false when there are none.
bool MaxIndex(const std::uint8_t* indices, UINT count, UINT size, UINT& largest)
{
    largest = 0;
    for (UINT i = 0; i < count; ++i)
    {
        UINT value;
        if (size == 2)
        {
            // Copying byte by byte allows index data that is not aligned for its type, as user
            // memory may be. The caller must already know that count indices can be read.
            WORD v;
            std::memcpy(&v, indices + i * 2, 2);
            value = v;
        }
        else
            std::memcpy(&value, indices + i * 4, 4);
        largest = std::max(largest, value);
    }
    return count > 0;
}
} // namespace

// Takes over the renderer and starts from the default state for the given parameters. The link is
// shared with each resource the device creates and points back without counting a reference, so a
// resource does not keep the device alive.
CDevice::CDevice(std::unique_ptr<CRenderer> renderer, const D3DCAPS8& caps,
                 const D3DPRESENT_PARAMETERS& parameters)
    : TObject("Device", IID_IDirect3DDevice8), link_(std::make_shared<DeviceLink>()),
      renderer_(std::move(renderer)), caps_(caps), parameters_(parameters),
      state_(DefaultDeviceState(parameters))
{
    link_->device = this;
}

CDevice::~CDevice()
{
    // Resources that outlive the device only free their own memory from now on; the renderer's
    // objects go with the renderer.
    link_->device = nullptr;
    // A newer device may have taken this place already, so it is cleared only when it still names
    // this one.
    if (TheControls().lastDevice == this)
        TheControls().lastDevice = nullptr;
}

// Drops the texture from the list, the renderer and the bindings. The object must still be intact
// here, because the renderer is given its store.
void CDevice::Forget(CTexture* texture)
{
    resources_.erase(texture);
    renderer_->DestroyTexture(texture->Store());
    // One texture can be bound to several stages, so the loop does not stop at the first match.
    for (IDirect3DBaseTexture8*& bound : state_.textures)
        if (bound == texture)
            bound = nullptr;
}

void CDevice::Forget(CVertexBuffer* buffer)
{
    resources_.erase(buffer);
    renderer_->DestroyBuffer(buffer->Store());
    // Bindings hold no reference, so the pointer would dangle if it were left in place. The stride
    // stays, and a draw without a buffer is refused anyway.
    if (state_.streamSource == buffer)
        state_.streamSource = nullptr;
}

void CDevice::Forget(CIndexBuffer* buffer)
{
    resources_.erase(buffer);
    renderer_->DestroyBuffer(buffer->Store());
    if (state_.indices == buffer)
        state_.indices = nullptr;
}

void CDevice::Forget(CSurface* surface)
{
    resources_.erase(surface);
    // Once the cached pointer is gone, the next GetBackBuffer builds a new surface.
    if (backBuffer_ == surface)
        backBuffer_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Loss, reset, present

HRESULT CDevice::TestCooperativeLevel()
{
    CCall call("TestCooperativeLevel", {});
    if (call.Failed())
        return call.Injected();
    Controls& c = TheControls();
    if (!c.cooperativeAnswers.empty())
    {
        // A scripted answer takes precedence over the window, and each call uses up one. The two
        // loss codes also move cooperation_, so Present and Reset behave to match; other answers
        // leave it alone.
        const HRESULT answer = c.cooperativeAnswers.front();
        c.cooperativeAnswers.pop_front();
        if (answer == D3DERR_DEVICELOST)
            cooperation_ = Cooperation::Lost;
        else if (answer == D3DERR_DEVICENOTRESET)
            cooperation_ = Cooperation::NotReset;
        return call.Return(answer);
    }
    const bool windowLost = c.windowLost || renderer_->WindowLost();
    // Each call moves at most one step. A lost window turns Ready into Lost, and its return turns
    // Lost into NotReset. From there only a successful Reset leads back to Ready, so a caller sees
    // D3DERR_DEVICELOST, then D3DERR_DEVICENOTRESET, then D3D_OK.
    if (cooperation_ == Cooperation::Ready && windowLost)
        cooperation_ = Cooperation::Lost;
    else if (cooperation_ == Cooperation::Lost && !windowLost)
        cooperation_ = Cooperation::NotReset;
    switch (cooperation_)
    {
    case Cooperation::Lost:
        return call.Return(D3DERR_DEVICELOST);
    case Cooperation::NotReset:
        return call.Return(D3DERR_DEVICENOTRESET);
    case Cooperation::Ready:
        break;
    }
    return call.Return(D3D_OK);
}

HRESULT CDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    CCall call("Reset", {});
    // The parameters are logged ahead of the failure check, so a call with an injected failure
    // still shows what was asked for.
    if (parameters != nullptr)
        call.Data(parameters, sizeof *parameters);
    if (call.Failed())
        return call.Injected();
    if (parameters == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    // The window is asked again because cooperation_ learns of a loss only when
    // TestCooperativeLevel runs.
    if (cooperation_ == Cooperation::Lost || TheControls().windowLost || renderer_->WindowLost())
        return call.Return(D3DERR_DEVICELOST);
    // The back buffer and every default-pool resource must be gone first; a refused reset leaves
    // the device waiting for another.
    const bool blocked =
        std::any_of(resources_.begin(), resources_.end(),
                    [](const CLiveObject* object) { return object->Pool() == D3DPOOL_DEFAULT; });
    if (blocked)
    {
        // This applies even to a device that was Ready: from here Present shows nothing until a
        // reset succeeds.
        cooperation_ = Cooperation::NotReset;
        return call.Return(D3DERR_INVALIDCALL);
    }
    // The defaults are filled into a copy, so the caller's structure is not written and
    // parameters_ keeps the old values if the renderer refuses.
    D3DPRESENT_PARAMETERS accepted = *parameters;
    // One zero replaces both sizes. Asking for 800 by 0 on a 640 by 480 device gives 640 by 480.
    if (accepted.BackBufferWidth == 0 || accepted.BackBufferHeight == 0)
    {
        accepted.BackBufferWidth = parameters_.BackBufferWidth;
        accepted.BackBufferHeight = parameters_.BackBufferHeight;
    }
    if (accepted.hDeviceWindow == nullptr)
        accepted.hDeviceWindow = parameters_.hDeviceWindow;
    const HRESULT result = renderer_->Reset(accepted);
    if (result != D3D_OK)
    {
        cooperation_ = Cooperation::NotReset;
        return call.Return(result);
    }
    // Nothing is committed until the renderer has accepted. Then the whole state falls back to its
    // defaults, so the caller has to set its states and bindings again, while counts_ runs on.
    parameters_ = accepted;
    state_ = DefaultDeviceState(accepted);
    cooperation_ = Cooperation::Ready;
    return call.Return(D3D_OK);
}

HRESULT CDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                         const void* dirtyRegion)
{
    CCall call("Present", {});
    if (call.Failed())
        return call.Injected();
    // Only whole-window presents to the device's own window are taken, and only after EndScene.
    // This check comes before the loss check, so a bad call fails on a lost device too.
    if (sourceRect != nullptr || destRect != nullptr || destWindowOverride != nullptr ||
        dirtyRegion != nullptr || state_.inScene)
        return call.Return(D3DERR_INVALIDCALL);
    // A lost device presents nothing but reports no failure: loss shows only through
    // TestCooperativeLevel.
    if (cooperation_ != Cooperation::Ready)
        return call.Return(D3D_OK);
    const HRESULT result = renderer_->Present(state_);
    if (result != D3D_OK)
        return call.Return(result);
    // Only frames the renderer accepted are counted; presents swallowed during a loss are not.
    ++presents_;
    ScreenshotAfterPresent(*this, presents_);
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    CCall call("GetBackBuffer", {index, type});
    // The output pointer is checked and cleared before an injected failure is returned, so a
    // failed call leaves null rather than an old pointer.
    if (surface == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    *surface = nullptr;
    if (call.Failed())
        return call.Injected();
    if (index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return call.Return(D3DERR_INVALIDCALL);
    // Callers share one surface object for as long as it lives. The device's own pointer adds no
    // reference, which lets callers release the surface fully before a Reset.
    if (backBuffer_ != nullptr)
        backBuffer_->AddRef();
    else
    {
        // The size counts 4 bytes a pixel, so 640 by 480 gives 1228800.
        D3DSURFACE_DESC desc{parameters_.BackBufferFormat,
                             D3DRTYPE_SURFACE,
                             D3DUSAGE_RENDERTARGET,
                             D3DPOOL_DEFAULT,
                             parameters_.BackBufferWidth * parameters_.BackBufferHeight * 4,
                             D3DMULTISAMPLE_NONE,
                             parameters_.BackBufferWidth,
                             parameters_.BackBufferHeight};
        backBuffer_ = new CSurface(link_, desc);
        // Being listed with the default pool is what makes a surface still held block Reset.
        resources_.insert(backBuffer_);
    }
    *surface = backBuffer_;
    return call.Return(D3D_OK);
}

void CDevice::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp)
{
    CCall call("SetGammaRamp", {flags});
    // There is no result to return, so an injected failure shows only in the log and in a ramp
    // that stays unchanged.
    if (ramp == nullptr || call.Failed())
        return;
    call.Data(ramp, sizeof *ramp);
    ++counts_.gammaRamps;
    // The ramp reaches the renderer with the rest of state_ at the next Present that gets that
    // far.
    state_.gammaRamp = *ramp;
}

void CDevice::GetGammaRamp(D3DGAMMARAMP* ramp)
{
    if (ramp != nullptr)
        *ramp = state_.gammaRamp;
}

HRESULT CDevice::GetDeviceCaps(D3DCAPS8* caps)
{
    // The prefix keeps this apart from the method of the same name on IDirect3D8, so a scripted
    // failure has to use the full name.
    CCall call("Device::GetDeviceCaps", {});
    if (call.Failed())
        return call.Injected();
    if (caps == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    *caps = caps_;
    return call.Return(D3D_OK);
}

// ---------------------------------------------------------------------------------------------
// Resources

HRESULT CDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                               D3DPOOL pool, IDirect3DTexture8** texture)
{
    CCall call("CreateTexture", {width, height, levels, usage, format, pool});
    if (texture == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    *texture = nullptr;
    if (call.Failed())
        return call.Injected();
    const UINT bytesPerPixel = BytesPerPixel(format);
    // Zero bytes per pixel stands for a format that is not supported here. The size limits come
    // from the caps given to the constructor.
    if (width == 0 || height == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight ||
        bytesPerPixel == 0 || !ValidPool(pool))
        return call.Return(D3DERR_INVALIDCALL);
    // Counts the levels down to 1 by 1, with each side stopping at 1. A 256 by 64 texture takes 8
    // halvings, so its chain is 9.
    UINT chain = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++chain;
    // Zero levels asks for the full chain; asking for more than the chain holds is refused.
    if (levels == 0)
        levels = chain;
    if (levels > chain)
        return call.Return(D3DERR_INVALIDCALL);
    CTextureStore store;
    store.format = format;
    store.pool = pool;
    store.usage = usage;
    for (UINT level = 0, w = width, h = height; level < levels;
         ++level, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
    {
        CTextureLevel l;
        l.width = w;
        l.height = h;
        // Rows are packed without padding. A level 16 wide and 4 high at 4 bytes a pixel has a
        // pitch of 64 and takes 256 bytes.
        l.pitch = w * bytesPerPixel;
        // The pitch is widened before multiplying, so the product is computed in size_t. New
        // levels start as zeros.
        l.bytes.assign(static_cast<std::size_t>(l.pitch) * h, 0);
        store.levels.push_back(std::move(l));
    }
    auto* created = new CTexture(link_, std::move(store));
    resources_.insert(created);
    // The renderer is given the store inside the new object, since the local one has been moved
    // from. Forget later passes that same store to DestroyTexture.
    renderer_->CreateTexture(created->Store());
    *texture = created;
    return call.Return(D3D_OK);
}

// The shared end of both buffer creators, which must have checked the arguments first. Layout is
// the vertex format for one and the index format for the other. The caller's CCall is passed in so
// that the result lands in its log entry.
template <class TBufferObject, class Interface, class Layout>
HRESULT CDevice::MakeBuffer(CCall& call, UINT length, DWORD usage, D3DPOOL pool, Layout layout,
                            Interface** buffer)
{
    CBufferStore store;
    store.bytes.assign(length, 0);
    store.usage = usage;
    store.pool = pool;
    auto* created = new TBufferObject(link_, std::move(store), layout);
    resources_.insert(created);
    renderer_->CreateBuffer(created->Store());
    *buffer = created;
    return call.Return(D3D_OK);
}

HRESULT CDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                    IDirect3DVertexBuffer8** buffer)
{
    CCall call("CreateVertexBuffer", {length, usage, fvf, pool});
    if (buffer == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    *buffer = nullptr;
    if (call.Failed())
        return call.Injected();
    // A vertex format of 0 is accepted, because draws take their format from SetVertexShader and
    // not from the buffer.
    if (length == 0 || !ValidPool(pool) || (fvf != 0 && !ValidVertexFormat(fvf)))
        return call.Return(D3DERR_INVALIDCALL);
    return MakeBuffer<CVertexBuffer>(call, length, usage, pool, fvf, buffer);
}

HRESULT CDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer8** buffer)
{
    CCall call("CreateIndexBuffer", {length, usage, format, pool});
    if (buffer == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    *buffer = nullptr;
    if (call.Failed())
        return call.Injected();
    // Refusing other formats here lets DrawIndexedPrimitive rely on an index size of 2 or 4.
    if (length == 0 || !ValidPool(pool) || IndexSize(format) == 0)
        return call.Return(D3DERR_INVALIDCALL);
    return MakeBuffer<CIndexBuffer>(call, length, usage, pool, format, buffer);
}

// ---------------------------------------------------------------------------------------------
// Scenes and clearing

HRESULT CDevice::BeginScene()
{
    CCall call("BeginScene", {});
    if (call.Failed())
        return call.Injected();
    // Scenes do not nest: a second BeginScene fails and leaves the first scene open.
    if (state_.inScene)
        return call.Return(D3DERR_INVALIDCALL);
    state_.inScene = true;
    return call.Return(D3D_OK);
}

HRESULT CDevice::EndScene()
{
    CCall call("EndScene", {});
    if (call.Failed())
        return call.Injected();
    // An EndScene without an open scene is an error, not a harmless repeat.
    if (!state_.inScene)
        return call.Return(D3DERR_INVALIDCALL);
    state_.inScene = false;
    return call.Return(D3D_OK);
}

HRESULT CDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // Logged arguments are DWORDs, so the float depth is passed through FloatBits.
    CCall call("Clear", {count, flags, color, FloatBits(z), stencil});
    if (call.Failed())
        return call.Injected();
    // Only whole-surface clears; the depth buffer is D16, without stencil.
    const bool badFlags =
        (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 || flags == 0;
    // The depth range is checked even when only the colour is cleared, so a target clear with z at
    // 2 fails. Clearing depth also needs a device created or reset with an automatic depth buffer.
    if (count != 0 || rects != nullptr || badFlags || (flags & D3DCLEAR_STENCIL) ||
        ((flags & D3DCLEAR_ZBUFFER) && !parameters_.EnableAutoDepthStencil) || z < 0.0f || z > 1.0f)
        return call.Return(D3DERR_INVALIDCALL);
    renderer_->Clear(flags, color, z, state_);
    return call.Return(D3D_OK);
}

// ---------------------------------------------------------------------------------------------
// States

HRESULT CDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    CCall call("SetTransform", {type});
    if (matrix != nullptr)
        call.Data(matrix, sizeof *matrix);
    if (call.Failed())
        return call.Injected();
    // The type indexes the arrays below, so this bound has to be checked before either is touched.
    if (type >= D3DTS_COUNT || matrix == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    state_.transforms[type] = *matrix;
    // Counts record accepted calls, not changes: setting the same matrix twice adds 2.
    ++counts_.transforms[type];
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix)
{
    // This getter, like the other plain state getters, opens no CCall, so it leaves no log entry
    // and cannot be made to fail by a script.
    if (type >= D3DTS_COUNT || matrix == nullptr)
        return D3DERR_INVALIDCALL;
    *matrix = state_.transforms[type];
    return D3D_OK;
}

HRESULT CDevice::SetViewport(const D3DVIEWPORT8* viewport)
{
    CCall call("SetViewport", {});
    if (viewport != nullptr)
        call.Data(viewport, sizeof *viewport);
    if (call.Failed())
        return call.Injected();
    // The rectangle must lie inside the back buffer. At a width of 640, X 320 with Width 320 just
    // fits, and X 321 is refused. The depth range must be ordered and stay within 0 to 1.
    if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > parameters_.BackBufferWidth ||
        viewport->Y + viewport->Height > parameters_.BackBufferHeight || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ)
        return call.Return(D3DERR_INVALIDCALL);
    state_.viewport = *viewport;
    ++counts_.viewports;
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetViewport(D3DVIEWPORT8* viewport)
{
    if (viewport == nullptr)
        return D3DERR_INVALIDCALL;
    *viewport = state_.viewport;
    return D3D_OK;
}

HRESULT CDevice::SetMaterial(const D3DMATERIAL8* material)
{
    CCall call("SetMaterial", {});
    if (material != nullptr)
        call.Data(material, sizeof *material);
    if (call.Failed())
        return call.Injected();
    if (material == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    // The structure is copied, so the caller may change or free its own afterwards.
    state_.material = *material;
    ++counts_.materials;
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetMaterial(D3DMATERIAL8* material)
{
    if (material == nullptr)
        return D3DERR_INVALIDCALL;
    *material = state_.material;
    return D3D_OK;
}

HRESULT CDevice::SetLight(DWORD index, const D3DLIGHT8* light)
{
    CCall call("SetLight", {index});
    if (light != nullptr)
        call.Data(light, sizeof *light);
    if (call.Failed())
        return call.Injected();
    // Only the index, the type and a negative range are checked; the other light fields are stored
    // as given.
    if (index >= D3D8_MAX_LIGHTS || light == nullptr ||
        (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT &&
         light->Type != D3DLIGHT_DIRECTIONAL) ||
        light->Range < 0.0f)
        return call.Return(D3DERR_INVALIDCALL);
    // Setting a light does not switch it on. That is a separate flag, changed by LightEnable.
    state_.lights[index] = *light;
    ++counts_.lights[index];
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetLight(DWORD index, D3DLIGHT8* light)
{
    if (index >= D3D8_MAX_LIGHTS || light == nullptr)
        return D3DERR_INVALIDCALL;
    *light = state_.lights[index];
    return D3D_OK;
}

HRESULT CDevice::LightEnable(DWORD index, BOOL enable)
{
    CCall call("LightEnable", {index, static_cast<DWORD>(enable)});
    if (call.Failed())
        return call.Injected();
    if (index >= D3D8_MAX_LIGHTS)
        return call.Return(D3DERR_INVALIDCALL);
    // Any nonzero value is stored as TRUE, so GetLightEnable reports only TRUE or FALSE.
    state_.lightEnabled[index] = enable ? TRUE : FALSE;
    ++counts_.lightEnables[index];
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetLightEnable(DWORD index, BOOL* enable)
{
    if (index >= D3D8_MAX_LIGHTS || enable == nullptr)
        return D3DERR_INVALIDCALL;
    *enable = state_.lightEnabled[index];
    return D3D_OK;
}

HRESULT CDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    CCall call("SetRenderState", {state, value});
    if (call.Failed())
        return call.Injected();
    // Zero names no render state, and the upper bound protects the arrays. The value itself is not
    // checked.
    if (state == 0 || state >= D3DRS_COUNT)
        return call.Return(D3DERR_INVALIDCALL);
    state_.renderStates[state] = value;
    ++counts_.renderStates[state];
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state == 0 || state >= D3DRS_COUNT || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = state_.renderStates[state];
    return D3D_OK;
}

HRESULT CDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    // The log keeps 1 or 0 for the texture instead of its address, so entries compare equal from
    // run to run.
    CCall call("SetTexture", {stage, texture != nullptr});
    if (call.Failed())
        return call.Injected();
    if (stage >= D3D8_MAX_TEXTURE_STAGES)
        return call.Return(D3DERR_INVALIDCALL);
    // Null skips the ownership check and unbinds the stage.
    if (texture != nullptr && !Owns(static_cast<CTexture*>(texture)))
        return call.Return(D3DERR_INVALIDCALL);
    // Binding takes no reference; Forget is what clears the pointer.
    state_.textures[stage] = texture;
    ++counts_.textures[stage];
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (stage >= D3D8_MAX_TEXTURE_STAGES || texture == nullptr)
        return D3DERR_INVALIDCALL;
    *texture = state_.textures[stage];
    // The caller receives a reference of its own and must release it.
    if (*texture != nullptr)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT CDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    CCall call("SetTextureStageState", {stage, type, value});
    if (call.Failed())
        return call.Injected();
    // Both bounds matter because the states form a table indexed by stage and then by type.
    if (stage >= D3D8_MAX_TEXTURE_STAGES || type == 0 || type >= D3DTSS_COUNT)
        return call.Return(D3DERR_INVALIDCALL);
    state_.stageStates[stage][type] = value;
    ++counts_.stageStates[stage][type];
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage >= D3D8_MAX_TEXTURE_STAGES || type == 0 || type >= D3DTSS_COUNT || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = state_.stageStates[stage][type];
    return D3D_OK;
}

HRESULT CDevice::SetVertexShader(DWORD fvf)
{
    CCall call("SetVertexShader", {fvf});
    if (call.Failed())
        return call.Injected();
    // Only vertex format codes are accepted, under the same rule as for vertex buffers, except
    // that 0 is refused here.
    if (!ValidVertexFormat(fvf))
        return call.Return(D3DERR_INVALIDCALL);
    state_.vertexShader = fvf;
    ++counts_.vertexShaders;
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetVertexShader(DWORD* fvf)
{
    if (fvf == nullptr)
        return D3DERR_INVALIDCALL;
    *fvf = state_.vertexShader;
    return D3D_OK;
}

HRESULT CDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    CCall call("SetStreamSource", {stream, buffer != nullptr, stride});
    if (call.Failed())
        return call.Injected();
    // Stream 0 is the only one, and a buffer has to pass Owns before it is bound.
    if (stream != 0 || (buffer != nullptr && !Owns(static_cast<CVertexBuffer*>(buffer))))
        return call.Return(D3DERR_INVALIDCALL);
    state_.streamSource = buffer;
    // A stride of 0 is stored without complaint; the draws that read the buffer refuse it.
    state_.streamStride = stride;
    ++counts_.streamSources;
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride)
{
    if (stream != 0 || buffer == nullptr || stride == nullptr)
        return D3DERR_INVALIDCALL;
    *buffer = state_.streamSource;
    *stride = state_.streamStride;
    if (*buffer != nullptr)
        (*buffer)->AddRef();
    return D3D_OK;
}

HRESULT CDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    CCall call("SetIndices", {buffer != nullptr, baseVertexIndex});
    if (call.Failed())
        return call.Injected();
    if (buffer != nullptr && !Owns(static_cast<CIndexBuffer*>(buffer)))
        return call.Return(D3DERR_INVALIDCALL);
    state_.indices = buffer;
    // Kept beside the indices because DrawIndexedPrimitive adds it to each index.
    state_.baseVertexIndex = baseVertexIndex;
    ++counts_.indices;
    return call.Return(D3D_OK);
}

HRESULT CDevice::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex)
{
    if (buffer == nullptr || baseVertexIndex == nullptr)
        return D3DERR_INVALIDCALL;
    *buffer = state_.indices;
    *baseVertexIndex = state_.baseVertexIndex;
    if (*buffer != nullptr)
        (*buffer)->AddRef();
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Draws. Each checks that every vertex and index it reads lies inside its source; a draw of
// nothing succeeds and draws nothing.

HRESULT CDevice::SubmitDraw(CCall& call, const char* name, DrawRequest& request, UINT firstVertex,
                            UINT vertexCount, const std::uint8_t* vertices, const std::uint8_t* indices)
{
    // Format and texture are filled in here from the current state, so the draw methods describe
    // only their geometry. The request carries the texture of stage 0 alone; the renderer also
    // receives state_.
    request.fvf = state_.vertexShader;
    request.texture =
        state_.textures[0] != nullptr ? &static_cast<CTexture*>(state_.textures[0])->Store() : nullptr;
    if (Logging())
    {
        testing::Draw draw;
        draw.call = name;
        draw.type = request.type;
        draw.primitiveCount = request.primitiveCount;
        draw.fvf = request.fvf;
        draw.stride = request.stride;
        draw.firstVertex = firstVertex;
        draw.startVertex = request.startVertex;
        draw.startIndex = request.startIndex;
        draw.baseVertexIndex = request.baseVertex;
        // The vertices are copied, so the log stays true after the buffer changes. The pointer
        // already stands at firstVertex: 4 vertices with a stride of 24 copy 96 bytes from there.
        draw.vertices.assign(vertices, vertices + static_cast<std::size_t>(vertexCount) * request.stride);
        if (request.indexed)
        {
            for (UINT i = 0; i < request.elementCount; ++i)
            {
                if (request.indices32)
                {
                    DWORD v;
                    std::memcpy(&v, indices + i * 4, 4);
                    draw.indices.push_back(static_cast<WORD>(v));
                }
                else
                {
                    WORD v;
                    std::memcpy(&v, indices + i * 2, 2);
                    draw.indices.push_back(v);
                }
            }
        }
        // The whole state is copied before the user-memory draws unbind their sources, so the log
        // shows the bindings as they were at the draw.
        draw.state = state_;
        TheControls().draws.push_back(std::move(draw));
        // Ties the call's log entry to the draw just added, which is the last in the list.
        call.Drew(TheControls().draws.size() - 1);
    }
    renderer_->Draw(request, state_);
    return call.Return(D3D_OK);
}

HRESULT CDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    CCall call("DrawPrimitive", {type, startVertex, primitiveCount});
    if (call.Failed())
        return call.Injected();
    const UINT count = VertexCountOf(type, primitiveCount);
    auto* buffer = static_cast<CVertexBuffer*>(state_.streamSource);
    // A draw of nothing has a count of 0 and so lands here too. It succeeds inside a scene, even
    // with no buffer bound; every other case is an error, including a buffer that is still locked.
    if (!state_.inScene || count == 0 || buffer == nullptr || state_.streamStride == 0 ||
        buffer->Store().locked)
        return call.Return(primitiveCount == 0 && state_.inScene ? D3D_OK : D3DERR_INVALIDCALL);
    const std::vector<std::uint8_t>& bytes = buffer->Store().bytes;
    // Start vertex 4 with 6 vertices of stride 24 needs (4 + 6) * 24 = 240 bytes, so a buffer of
    // 240 passes and one of 239 fails. The sum is made in size_t.
    if ((static_cast<std::size_t>(startVertex) + count) * state_.streamStride > bytes.size())
        return call.Return(D3DERR_INVALIDCALL);
    DrawRequest request;
    request.type = type;
    request.primitiveCount = primitiveCount;
    request.elementCount = count;
    request.stride = state_.streamStride;
    request.vertexBuffer = &buffer->Store();
    request.startVertex = startVertex;
    return SubmitDraw(call, "DrawPrimitive", request, startVertex, count,
                      bytes.data() + static_cast<std::size_t>(startVertex) * state_.streamStride, nullptr);
}

HRESULT CDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                      UINT primitiveCount)
{
    CCall call("DrawIndexedPrimitive", {type, minIndex, numVertices, startIndex, primitiveCount});
    if (call.Failed())
        return call.Injected();
    const UINT count = VertexCountOf(type, primitiveCount);
    auto* vertices = static_cast<CVertexBuffer*>(state_.streamSource);
    auto* indices = static_cast<CIndexBuffer*>(state_.indices);
    if (!state_.inScene || count == 0 || vertices == nullptr || indices == nullptr ||
        state_.streamStride == 0 || vertices->Store().locked || indices->Store().locked)
        return call.Return(primitiveCount == 0 && state_.inScene ? D3D_OK : D3DERR_INVALIDCALL);
    const UINT indexSize = IndexSize(indices->Format());
    const std::vector<std::uint8_t>& indexBytes = indices->Store().bytes;
    const std::vector<std::uint8_t>& vertexBytes = vertices->Store().bytes;
    // The index range is proven first, because MaxIndex then reads all of it.
    if ((static_cast<std::size_t>(startIndex) + count) * indexSize > indexBytes.size())
        return call.Return(D3DERR_INVALIDCALL);
    const std::uint8_t* used = indexBytes.data() + static_cast<std::size_t>(startIndex) * indexSize;
    UINT largest = 0;
    // The result can be ignored, since a count of 0 has already returned.
    MaxIndex(used, count, indexSize, largest);
    // Only whole vertices count: 100 bytes at a stride of 24 hold 4.
    const std::size_t vertexCount = vertexBytes.size() / state_.streamStride;
    const std::size_t base = state_.baseVertexIndex;
    // Both the highest index used and the declared range must fit after the base is added. With
    // base 10 and 14 vertices, a largest index of 3 reaches vertex 13 and passes; minIndex 0 with
    // numVertices 5 would end at 15 and fails.
    if (base + largest >= vertexCount || base + minIndex + numVertices > vertexCount)
        return call.Return(D3DERR_INVALIDCALL);
    DrawRequest request;
    request.type = type;
    request.primitiveCount = primitiveCount;
    request.elementCount = count;
    request.stride = state_.streamStride;
    request.vertexBuffer = &vertices->Store();
    request.indexed = true;
    request.indices32 = indexSize == 4;
    request.indexBuffer = &indices->Store();
    request.startIndex = startIndex;
    request.baseVertex = state_.baseVertexIndex;
    // The log's vertex copy starts where the declared range starts: base 10 and minIndex 2 give
    // vertex 12.
    const UINT first = state_.baseVertexIndex + minIndex;
    HRESULT result =
        SubmitDraw(call, "DrawIndexedPrimitive", request, first, numVertices,
                   vertexBytes.data() + static_cast<std::size_t>(first) * state_.streamStride, used);
    // SubmitDraw does not receive minIndex as such, so both values are added to the entry it has
    // just appended.
    if (Logging() && !TheControls().draws.empty())
    {
        TheControls().draws.back().minIndex = minIndex;
        TheControls().draws.back().numVertices = numVertices;
    }
    return result;
}

// As on Direct3D 8, a user-memory draw leaves stream 0 (and, for the indexed form, the indices)
// unbound.
HRESULT CDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                 UINT vertexStride)
{
    CCall call("DrawPrimitiveUP", {type, primitiveCount, vertexStride});
    if (call.Failed())
        return call.Injected();
    const UINT count = VertexCountOf(type, primitiveCount);
    // The vertices come from the caller, so no bound buffer is needed and none is checked.
    if (!state_.inScene || count == 0 || vertexData == nullptr || vertexStride == 0)
        return call.Return(primitiveCount == 0 && state_.inScene ? D3D_OK : D3DERR_INVALIDCALL);
    DrawRequest request;
    request.type = type;
    request.primitiveCount = primitiveCount;
    request.elementCount = count;
    request.stride = vertexStride;
    request.userVertices = vertexData;
    request.userVertexBytes = count * vertexStride;
    const HRESULT result = SubmitDraw(call, "DrawPrimitiveUP", request, 0, count,
                                      static_cast<const std::uint8_t*>(vertexData), nullptr);
    // The binding is dropped only after SubmitDraw, which copies the state for the log. A refused
    // or empty draw returns earlier and leaves the stream bound.
    state_.streamSource = nullptr;
    state_.streamStride = 0;
    return result;
}

HRESULT CDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                        UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                        const void* vertexData, UINT vertexStride)
{
    CCall call("DrawIndexedPrimitiveUP",
               {type, minIndex, numVertices, primitiveCount, indexFormat, vertexStride});
    if (call.Failed())
        return call.Injected();
    const UINT count = VertexCountOf(type, primitiveCount);
    const UINT indexSize = IndexSize(indexFormat);
    // Unlike the buffer form, this one also refuses an empty vertex range, unless there are no
    // primitives to draw.
    if (!state_.inScene || count == 0 || vertexData == nullptr || indexData == nullptr || vertexStride == 0 ||
        indexSize == 0 || numVertices == 0)
        return call.Return(primitiveCount == 0 && state_.inScene ? D3D_OK : D3DERR_INVALIDCALL);
    const auto* indices = static_cast<const std::uint8_t*>(indexData);
    UINT largest = 0;
    MaxIndex(indices, count, indexSize, largest);
    // Indices count from the start of vertexData, not from minIndex. With minIndex 2 and
    // numVertices 4 the array must hold 6 vertices, so index 5 passes and index 6 is refused.
    const UINT vertexCount = minIndex + numVertices;
    if (largest >= vertexCount)
        return call.Return(D3DERR_INVALIDCALL);
    DrawRequest request;
    request.type = type;
    request.primitiveCount = primitiveCount;
    request.elementCount = count;
    request.stride = vertexStride;
    request.userVertices = vertexData;
    request.userVertexBytes = vertexCount * vertexStride;
    request.indexed = true;
    request.indices32 = indexSize == 4;
    request.userIndices = indexData;
    // The renderer gets the array from its first vertex, while the log copies only the declared
    // range, starting minIndex vertices in.
    const HRESULT result = SubmitDraw(call, "DrawIndexedPrimitiveUP", request, minIndex, numVertices,
                                      static_cast<const std::uint8_t*>(vertexData) +
                                          static_cast<std::size_t>(minIndex) * vertexStride,
                                      indices);
    if (Logging() && !TheControls().draws.empty())
    {
        TheControls().draws.back().minIndex = minIndex;
        TheControls().draws.back().numVertices = numVertices;
    }
    // Both sources are dropped together with stride and base, so the next buffer draw needs
    // SetStreamSource, and an indexed one SetIndices as well.
    state_.streamSource = nullptr;
    state_.streamStride = 0;
    state_.indices = nullptr;
    state_.baseVertexIndex = 0;
    return result;
}
} // namespace d3d8
