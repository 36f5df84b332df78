// The device-layer record: the Direct3D object, the device and what was chosen when it was made,
// and the caches of the render states that the state switches manage. Every drawing module reads
// it; the error report prints parts of it.
#pragma once

#include "platform/d3d8/d3d8.h"

// One corner of the full-screen colour quad: a screen position and a colour (FVF 0x44, 20 bytes).
struct ScreenQuadVertex
{
    float x;
    float y;
    float z;
    float rhw;
    D3DCOLOR Color;
};
static_assert(sizeof(ScreenQuadVertex) == 20);

// One corner of a textured screen-space quad (text, the scrolling grid): a screen position, a
// colour and one texture coordinate (FVF 0x144, 28 bytes).
struct ScreenTextureVertex
{
    float x;
    float y;
    float z;
    float rhw;
    D3DCOLOR Color;
    float u;
    float v;
};
static_assert(sizeof(ScreenTextureVertex) == 28);

// The screen colour shift gathered during a frame, in signed 8-bit levels.
struct ScreenColorShift
{
    int Red;
    int Green;
    int Blue;
};

namespace D3DState
{
// Device and its creation choices.
inline IDirect3D8* Direct3D = nullptr;
inline IDirect3DDevice8* Device = nullptr;
inline unsigned Adapter = 0;
inline DWORD BehaviorFlags = 0;
inline D3DPRESENT_PARAMETERS PresentParameters = {};
inline D3DCAPS8 Caps = {};
inline D3DADAPTER_IDENTIFIER8 AdapterIdentifier = {};
inline IDirect3DSurface8* BackBuffer = nullptr;
inline int ScreenWidth = 0;
inline int ScreenHeight = 0;
inline int FullscreenGamma = 0;
inline ScreenQuadVertex ScreenQuad[4] = {};

// Caches of the managed render and texture-stage states.
inline DWORD VertexShader = 0;
inline int AlphaBlending = 0;
inline int ReinforcedBlending = 0;
inline int DestAlphaSupported = 0;
inline int CullingSupported = 0;
inline int BackFaceCulling = 0;
inline int Lighting = 0;
inline int EdgeAntiAliasSupported = 0;
inline int EdgeAntiAliasing = 0;
inline int ZBufferWrites = 0;
inline D3DTEXTUREFILTERTYPE MagFilter = D3DTEXF_POINT;
inline D3DTEXTUREFILTERTYPE MinFilter = D3DTEXF_POINT;
inline D3DTEXTUREFILTERTYPE MipFilter = D3DTEXF_NONE;
inline unsigned MaxAnisotropy = 1;
inline int TextureFiltering = 0;
inline int Fog = 0;
inline int Specular = 0;
inline ScreenColorShift ColorShift = {};
} // namespace D3DState
