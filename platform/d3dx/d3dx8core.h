// D3DX result codes, the memory buffer handed out by the mesh functions, and screen sprites.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8math.h"

constexpr DWORD D3DX_DEFAULT = 0xffffffffu;

constexpr HRESULT D3DXERR_INVALIDMESH = static_cast<HRESULT>(0x88D30101u);
constexpr HRESULT D3DXERR_CANNOTATTRSORT = static_cast<HRESULT>(0x88D30102u);
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88D30103u);
constexpr HRESULT D3DXERR_LOADEDMESHASNODATA = static_cast<HRESULT>(0x88D30104u);

extern const IID IID_ID3DXBuffer;
extern const IID IID_ID3DXSprite;

// A block of memory owned by its reference count.
struct ID3DXBuffer : IUnknown
{
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

// A zero-filled buffer of the given size.
HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

// Draws textured rectangles in screen pixels. Begin saves every device state the sprite uses and
// End puts it back; a Draw outside Begin and End brackets itself.
struct ID3DXSprite : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    virtual HRESULT Begin() = 0;
    // The source rectangle (whole texture when null) is drawn at its size in pixels, scaled (a
    // negative factor mirrors it about the translation point), turned by rotation radians about
    // the rotation centre (in scaled pixels from the image's top-left corner), with its top-left
    // corner at the translation. The colour multiplies the texels.
    virtual HRESULT Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                         const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                         D3DCOLOR colour) = 0;
    virtual HRESULT End() = 0;
};

HRESULT D3DXCreateSprite(IDirect3DDevice8* device, ID3DXSprite** sprite);
