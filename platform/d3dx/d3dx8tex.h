// Textures made from DDS, TGA and BMP files in memory.
#pragma once

#include "platform/d3dx/d3dx8core.h"

// Image and mip filters. Every resampling uses the triangle filter and every mip level a box
// filter, whichever is named.
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

enum D3DXIMAGE_FILEFORMAT : DWORD
{
    D3DXIFF_BMP = 0,
    D3DXIFF_TGA = 2,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO
{
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// Decodes the file (DDS: uncompressed formats and DXT1/3/5; TGA: 24 or 32 bits, either origin, raw
// or run-length encoded; BMP: 1 to 32 bits, uncompressed) and creates a texture of width x height
// (0 or D3DX_DEFAULT: the image's own), resampled when the sizes differ, with mipLevels levels (0 or
// D3DX_DEFAULT: a full chain to 1 x 1; never more than that). The format must be D3DFMT_A8R8G8B8 (or
// D3DFMT_UNKNOWN, which means the same). A nonzero colour key turns texels of exactly that colour into
// transparent black. Damaged or unsupported files answer D3DXERR_INVALIDDATA. The palette is never
// written (no format here has one).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colourKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture8** texture);
