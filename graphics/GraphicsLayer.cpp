/*
 * Fills the shell's table of graphics hooks with functions that drive the Direct3D 8 device. Some
 * entries point straight at functions of the graphics layer; others are small adapters that change
 * the argument order or type, or read the device pointer at the time of the call. The hooks share
 * the device and the back buffer pointer in D3DState. Two of them belong in order: ResetDevice
 * gives up the back buffer, and ReacquireBackBuffer fetches it again after a successful reset.
 */
#include "graphics/GraphicsLayer.h"

#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "platform/d3dx/d3dx8math.h"
#include "shell/GameLayers.h"

namespace
{
// The device's answers for a lost device, in the codes the shell tells apart.
HRESULT CooperativeLevel()
{
    // Results other than the two handled below, success included, pass through unchanged.
    const HRESULT result = D3DState::Device->TestCooperativeLevel();
    if (result == D3DERR_DEVICELOST)
        return kDeviceLostCode;
    if (result == D3DERR_DEVICENOTRESET)
        return kDeviceNotResetCode;
    return result;
}

HRESULT ResetDevice()
{
    // Direct3D 8 refuses to reset a device while a reference to its back buffer is held, so that
    // reference goes first. Clearing the pointer keeps a repeated attempt from releasing it twice.
    if (D3DState::BackBuffer)
    {
        D3DState::BackBuffer->Release();
        D3DState::BackBuffer = nullptr;
    }
    return D3DState::Device->Reset(&D3DState::PresentParameters);
}

HRESULT ReacquireBackBuffer()
{
    // GetBackBuffer adds a reference, which ResetDevice gives back before the next reset.
    const HRESULT result = D3DState::Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &D3DState::BackBuffer);
    if (FAILED(result))
        D3DState::BackBuffer = nullptr;
    return result;
}

HRESULT SetWorldIdentity()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return D3DState::Device->SetTransform(D3DTS_WORLD, &identity);
}
} // namespace

void WireGraphicsLayer(GameLayers& layers)
{
    layers.InitDirect3DDevice = InitDirect3DDevice;
    layers.ShutdownD3D = ShutdownD3D;
    layers.HasDevice = [] { return D3DState::Device != nullptr; };
    layers.TestCooperativeLevel = CooperativeLevel;
    layers.ResetDevice = ResetDevice;
    layers.ReacquireBackBuffer = ReacquireBackBuffer;
    layers.ResetD3DOptions = ResetD3DOptions;
    layers.ClearBackBuffer = [](DWORD color) { return ClearBackBuffer(color); };
    layers.SetWorldIdentity = SetWorldIdentity;
    layers.BeginScene = [] { return D3DState::Device->BeginScene(); };
    layers.EndScene = [] { return D3DState::Device->EndScene(); };
    layers.PresentScene = PresentScene;
    layers.AdjustScreenColor = [](DWORD color) { return AdjustScreenColor(color); };
    layers.TurnOffLighting = TurnOffLighting;
    layers.SetNormalAlphaBlending = SetNormalAlphaBlending;
    layers.TurnOffFog = TurnOffFog;
    layers.SetTexture = [](DWORD textureId)
    { return TextureManager.SetTexture(static_cast<int>(textureId)); };
    layers.LoadFontDynamics = CFastFont::LoadDynamics;
    layers.UnloadFontDynamics = []
    {
        CFastFont::UnloadDynamics();
        return S_OK;
    };
    // The hook takes the position before the text, the font function the text before the position.
    layers.PrintSmallFastFontText = [](int x, int y, const char* text, DWORD color)
    { return PrintSmallFastFontText(text, x, y, color); };
    layers.PrintFastFontText = [](int x, int y, const char* text, DWORD color)
    { return PrintFastFontText(text, x, y, color); };
    layers.GetSmallFastFontCharWidth = GetSmallFastFontCharWidth;
    layers.GetSmallFastFontLineHeight = GetSmallFastFontLineHeight;
    layers.GetFastFontCharWidth = GetFastFontCharWidth;
}
