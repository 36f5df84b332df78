// Interface ids of the library and its memory buffer.
#include "platform/com/com.h"
#include "platform/d3dx/d3dx8mesh.h"

#include <new>
#include <vector>

// Defines the library's interface ids and a fixed-size, zero-filled byte buffer, which
// D3DXCreateBuffer hands out for callers such as the mesh functions to fill.
const IID IID_ID3DXBuffer = {0x7b1e0a01, 0x5c4d, 0x4e21, {0x9a, 0x10, 0x3d, 0x58, 0x11, 0x42, 0x70, 0x01}};
const IID IID_ID3DXSprite = {0x7b1e0a02, 0x5c4d, 0x4e21, {0x9a, 0x10, 0x3d, 0x58, 0x11, 0x42, 0x70, 0x02}};
const IID IID_ID3DXBaseMesh = {0x7b1e0a03, 0x5c4d, 0x4e21, {0x9a, 0x10, 0x3d, 0x58, 0x11, 0x42, 0x70, 0x03}};
const IID IID_ID3DXMesh = {0x7b1e0a04, 0x5c4d, 0x4e21, {0x9a, 0x10, 0x3d, 0x58, 0x11, 0x42, 0x70, 0x04}};
const IID IID_ID3DXPMesh = {0x7b1e0a05, 0x5c4d, 0x4e21, {0x9a, 0x10, 0x3d, 0x58, 0x11, 0x42, 0x70, 0x05}};

namespace
{

class CBuffer final : public com::CObject<ID3DXBuffer>
{
public:
    explicit CBuffer(DWORD size) : bytes_(size, 0) {}

    // Null for a size of 0, so callers must not copy into an empty buffer. Otherwise the address
    // holds for the object's life, since nothing resizes bytes_.
    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return DWORD(bytes_.size()); }

private:
    // Casts to the interface before the pointer becomes void*, because callers cast it back to
    // that same interface.
    void* Find(REFIID iid) override
    {
        return IsEqualGUID(iid, IID_ID3DXBuffer) ? static_cast<ID3DXBuffer*>(this) : CObject::Find(iid);
    }

    std::vector<std::uint8_t> bytes_;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer)
{
    if (buffer == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *buffer = new (std::nothrow) CBuffer(size);
    return *buffer != nullptr ? D3D_OK : E_OUTOFMEMORY;
}
