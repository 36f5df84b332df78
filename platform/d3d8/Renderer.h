// What a device backend does with the calls the device has checked. The base class draws nothing:
// it is the recording backend's renderer. The OpenGL renderer (GlRenderer.cpp) overrides it.
#pragma once

#include "platform/d3d8/Objects.h"

namespace d3d8
{
class CRenderer
{
public:
    virtual ~CRenderer() = default;
    virtual HRESULT Start(HWND /*window*/, const D3DPRESENT_PARAMETERS& /*parameters*/) { return D3D_OK; }
    virtual HRESULT Reset(const D3DPRESENT_PARAMETERS& /*parameters*/) { return D3D_OK; }
    // True while the window is minimised or has lost focus (full screen only).
    virtual bool WindowLost() { return false; }

    virtual void CreateTexture(CTextureStore& /*texture*/) {}
    virtual void UploadTextureLevel(CTextureStore& /*texture*/, UINT /*level*/) {}
    virtual void DestroyTexture(CTextureStore& /*texture*/) {}
    virtual void CreateBuffer(CBufferStore& /*buffer*/) {}
    // Writes bytes [offset, offset + size) of the store to the renderer's buffer; discard gives the
    // buffer fresh storage first.
    virtual void UploadBuffer(CBufferStore& /*buffer*/, UINT /*offset*/, UINT /*size*/, bool /*discard*/) {}
    virtual void DestroyBuffer(CBufferStore& /*buffer*/) {}

    virtual void Clear(DWORD /*flags*/, D3DCOLOR /*color*/, float /*z*/, const DeviceState& /*state*/) {}
    virtual void Draw(const DrawRequest& /*request*/, const DeviceState& /*state*/) {}
    virtual HRESULT Present(const DeviceState& /*state*/) { return D3D_OK; }

    virtual bool ReadBackBuffer(testing::Image& /*image*/) { return false; }
    virtual bool ReadPresented(testing::Image& /*image*/) { return false; }
};
} // namespace d3d8
