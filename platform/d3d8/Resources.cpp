// Textures, vertex and index buffers and the back-buffer surface. Each keeps its bytes on the CPU
// side and hands them to the renderer when unlocked.
#include "platform/d3d8/Objects.h"
#include "platform/d3d8/Renderer.h"

#include <type_traits>

namespace d3d8
{
// Locks hand out pointers straight into a resource's own CPU bytes, and the matching unlock passes
// the changed level or byte range to the renderer unless the lock was read-only. A level or buffer
// that is locked refuses a second lock until it is unlocked. Objects reach the device through a
// shared DeviceLink whose pointer is tested at each use: once it is null, unlocks upload nothing
// and destructors skip Forget. Texture and buffer locks and unlocks open a CCall first, so a
// scripted failure returns before any lock state changes.
UINT BytesPerPixel(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

namespace
{
HRESULT DeviceOf(const std::shared_ptr<DeviceLink>& link, IDirect3DDevice8** device)
{
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    *device = link->device;
    // The out pointer is already written here, so a caller whose device has gone gets null along
    // with the error.
    if (link->device == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and has to Release it.
    link->device->AddRef();
    return D3D_OK;
}

// Null once the device has gone, so callers must test the result.
CRenderer* RendererOf(const std::shared_ptr<DeviceLink>& link)
{
    return link->device != nullptr ? &link->device->Renderer() : nullptr;
}

// The buffer lock rules shared by vertex and index buffers.
HRESULT LockBuffer(CBufferStore& store, UINT offset, UINT size, BYTE** data, DWORD flags)
{
    if (data == nullptr)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    const UINT length = static_cast<UINT>(store.bytes.size());
    // An offset equal to the length passes and can only give an empty lock. Refusing larger
    // offsets here keeps length - offset from wrapping below zero in the next checks.
    if (store.locked || offset > length)
        return D3DERR_INVALIDCALL;
    // Size 0 means the rest of the buffer: with 100 bytes and offset 40 it becomes 60.
    if (size == 0)
        size = length - offset;
    // Compared by subtraction because offset + size can wrap: offset 40 with size 0xFFFFFFF0 would
    // add up to 24 and seem to fit into 100 bytes.
    if (size > length - offset)
        return D3DERR_INVALIDCALL;
    // Unlock takes no arguments, so the range and flags stored here are all UnlockBuffer has to
    // decide what to upload.
    store.locked = true;
    store.lockOffset = offset;
    store.lockSize = size;
    store.lockFlags = flags;
    *data = store.bytes.data() + offset;
    return D3D_OK;
}

HRESULT UnlockBuffer(CBufferStore& store, CRenderer* renderer)
{
    if (!store.locked)
        return D3DERR_INVALIDCALL;
    store.locked = false;
    // Without a renderer the unlock still succeeds and the bytes stay in the store.
    if (renderer != nullptr && !(store.lockFlags & D3DLOCK_READONLY))
    {
        // Discard gives the renderer's buffer fresh storage, so the whole store is sent even when
        // the lock covered only part of it. Sending just the range would leave the rest of the new
        // storage unfilled.
        const bool discard = (store.lockFlags & D3DLOCK_DISCARD) != 0;
        if (discard)
            renderer->UploadBuffer(store, 0, static_cast<UINT>(store.bytes.size()), true);
        else
            renderer->UploadBuffer(store, store.lockOffset, store.lockSize, false);
    }
    return D3D_OK;
}
} // namespace

// ---------------------------------------------------------------------------------------------

CTexture::CTexture(std::shared_ptr<DeviceLink> link, CTextureStore store)
    : TObject("Texture", IID_IDirect3DTexture8), link_(std::move(link)), store_(std::move(store))
{
}

CTexture::~CTexture()
{
    // The destructor body runs before the members are destroyed, so store_ is still intact while
    // the device unbinds the texture and frees the renderer's object.
    if (link_->device != nullptr)
        link_->device->Forget(this);
}

HRESULT CTexture::GetDevice(IDirect3DDevice8** device)
{
    return DeviceOf(link_, device);
}

DWORD CTexture::GetLevelCount()
{
    return static_cast<DWORD>(store_.levels.size());
}

HRESULT CTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    CCall call("Texture::GetLevelDesc", {level});
    if (call.Failed())
        return call.Injected();
    if (level >= store_.levels.size() || desc == nullptr)
        return call.Return(D3DERR_INVALIDCALL);
    const CTextureLevel& l = store_.levels[level];
    *desc = {
        store_.format,       D3DRTYPE_SURFACE, store_.usage, store_.pool, static_cast<UINT>(l.bytes.size()),
        D3DMULTISAMPLE_NONE, l.width,          l.height};
    return call.Return(D3D_OK);
}

HRESULT CTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    CCall call("Texture::LockRect", {level, flags});
    if (call.Failed())
        return call.Injected();
    // The locked flag belongs to the level, so different levels of one texture can be locked at
    // the same time.
    if (level >= store_.levels.size() || locked == nullptr || store_.levels[level].locked)
        return call.Return(D3DERR_INVALIDCALL);
    CTextureLevel& l = store_.levels[level];
    std::size_t start = 0;
    if (rect != nullptr)
    {
        // Right and bottom are exclusive, so they may equal the level's size, while empty or
        // inverted rectangles are refused. Ruling out negative values first makes the casts to
        // size_t below valid.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
            rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right ||
            rect->top >= rect->bottom)
            return call.Return(D3DERR_INVALIDCALL);
        // With a pitch of 256 and 4 bytes per pixel, top 2 and left 3 give 2 * 256 + 3 * 4 = 524.
        start = static_cast<std::size_t>(rect->top) * l.pitch +
                static_cast<std::size_t>(rect->left) * BytesPerPixel(store_.format);
    }
    l.locked = true;
    l.lockFlags = flags;
    // The pitch is that of the full level even for a partial rectangle, since rows still lie that
    // far apart in the level's bytes.
    locked->Pitch = static_cast<int>(l.pitch);
    locked->pBits = l.bytes.data() + start;
    return call.Return(D3D_OK);
}

HRESULT CTexture::UnlockRect(UINT level)
{
    CCall call("Texture::UnlockRect", {level});
    if (call.Failed())
        return call.Injected();
    if (level >= store_.levels.size() || !store_.levels[level].locked)
        return call.Return(D3DERR_INVALIDCALL);
    CTextureLevel& l = store_.levels[level];
    l.locked = false;
    // The rectangle is not remembered, so the renderer is given the whole level even after a
    // partial lock.
    if (CRenderer* renderer = RendererOf(link_); renderer != nullptr && !(l.lockFlags & D3DLOCK_READONLY))
        renderer->UploadTextureLevel(store_, level);
    return call.Return(D3D_OK);
}

// ---------------------------------------------------------------------------------------------

template <class Interface>
TBuffer<Interface>::TBuffer(const char* kind, const IID& iid, std::shared_ptr<DeviceLink> link,
                            CBufferStore store)
    : TObject<Interface>(kind, iid), link_(std::move(link)), store_(std::move(store)),
      lockName_(std::string(kind) + "::Lock"), unlockName_(std::string(kind) + "::Unlock")
{
}

template <class Interface> HRESULT TBuffer<Interface>::GetDevice(IDirect3DDevice8** device)
{
    return DeviceOf(link_, device);
}

template <class Interface> D3DRESOURCETYPE TBuffer<Interface>::GetType()
{
    // Any interface but the vertex buffer's counts as an index buffer, which holds for the two
    // instantiations below.
    return std::is_same_v<Interface, IDirect3DVertexBuffer8> ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER;
}

template <class Interface> HRESULT TBuffer<Interface>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    CCall call(lockName_, {offset, size, flags});
    if (call.Failed())
    {
        // This path never reaches LockBuffer, which otherwise clears the pointer on failure.
        if (data != nullptr)
            *data = nullptr;
        return call.Injected();
    }
    return call.Return(LockBuffer(store_, offset, size, data, flags));
}

template <class Interface> HRESULT TBuffer<Interface>::Unlock()
{
    CCall call(unlockName_, {});
    if (call.Failed())
        return call.Injected();
    return call.Return(UnlockBuffer(store_, RendererOf(link_)));
}

// The member bodies are defined in this source file only, so these lines produce the code other
// files link to. A further buffer interface would need its own line.
template class TBuffer<IDirect3DVertexBuffer8>;
template class TBuffer<IDirect3DIndexBuffer8>;

CVertexBuffer::CVertexBuffer(std::shared_ptr<DeviceLink> link, CBufferStore store, DWORD fvf)
    : TBuffer("VertexBuffer", IID_IDirect3DVertexBuffer8, std::move(link), std::move(store)), fvf_(fvf)
{
}

CVertexBuffer::~CVertexBuffer()
{
    // Here the object is still a CVertexBuffer, which selects the matching Forget overload, and
    // the base class holding store_ is still alive.
    if (link_->device != nullptr)
        link_->device->Forget(this);
}

// Makes no CCall, so scripted failures and the call log do not touch it.
HRESULT CVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA,
             D3DRTYPE_VERTEXBUFFER,
             store_.usage,
             store_.pool,
             static_cast<UINT>(store_.bytes.size()),
             fvf_};
    return D3D_OK;
}

CIndexBuffer::CIndexBuffer(std::shared_ptr<DeviceLink> link, CBufferStore store, D3DFORMAT format)
    : TBuffer("IndexBuffer", IID_IDirect3DIndexBuffer8, std::move(link), std::move(store)), format_(format)
{
}

CIndexBuffer::~CIndexBuffer()
{
    if (link_->device != nullptr)
        link_->device->Forget(this);
}

HRESULT CIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = {format_, D3DRTYPE_INDEXBUFFER, store_.usage, store_.pool,
             static_cast<UINT>(store_.bytes.size())};
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------

CSurface::CSurface(std::shared_ptr<DeviceLink> link, D3DSURFACE_DESC desc)
    : TObject("Surface", IID_IDirect3DSurface8), link_(std::move(link)), desc_(desc)
{
}

CSurface::~CSurface()
{
    if (link_->device != nullptr)
        link_->device->Forget(this);
}

HRESULT CSurface::GetDevice(IDirect3DDevice8** device)
{
    return DeviceOf(link_, device);
}

HRESULT CSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}
} // namespace d3d8
