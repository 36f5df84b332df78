// Textures from image files: decode, resample to the asked size, build the mip chain, fill the levels.
#include "platform/d3dx/d3dx8tex.h"

#include "platform/d3dx/detail/Image.h"

#include <algorithm>
#include <cstring>

namespace
{

// Looks only at the leading bytes, checking the size before reading them. TGA has no signature at
// its start, so it is the fallback; the caller asks only after decoding has succeeded.
D3DXIMAGE_FILEFORMAT FileFormatOf(const std::uint8_t* data, std::size_t size)
{
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0)
    {
        return D3DXIFF_DDS;
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    {
        return D3DXIFF_BMP;
    }
    return D3DXIFF_TGA;
}

// The image must have the dimensions of the level, since the loop copies image.height rows without
// asking the texture for its size.
HRESULT FillLevel(IDirect3DTexture8* texture, UINT level, const d3dx::CImage& image)
{
    D3DLOCKED_RECT locked{};
    HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr))
    {
        return hr;
    }
    // A pitch may exceed the row but not fall short of it: 5 texels need 20 bytes, and a pitch of
    // 32 leaves 12 unused. That is why rows are copied one by one.
    if (locked.pBits == nullptr || locked.Pitch < int(image.width * 4))
    {
        texture->UnlockRect(level);
        return D3DERR_INVALIDCALL;
    }
    auto* rows = static_cast<std::uint8_t*>(locked.pBits);
    for (std::uint32_t y = 0; y < image.height; ++y)
    {
        std::memcpy(rows + std::size_t(y) * std::size_t(locked.Pitch),
                    image.texels.data() + std::size_t(y) * image.width, std::size_t(image.width) * 4);
    }
    return texture->UnlockRect(level);
}

} // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD /*filter*/, DWORD /*mipFilter*/,
                                            D3DCOLOR colourKey, D3DXIMAGE_INFO* sourceInfo,
                                            PALETTEENTRY* /*palette*/, IDirect3DTexture8** texture)
{
    if (texture == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (device == nullptr || data == nullptr || size == 0 ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_UNKNOWN))
    {
        return D3DERR_INVALIDCALL;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    auto decoded = d3dx::DecodeImage(bytes, size);
    if (!decoded)
    {
        return D3DXERR_INVALIDDATA;
    }
    // Reports the decoded image before any resizing, and stays filled in even if a later step
    // fails.
    if (sourceInfo != nullptr)
    {
        *sourceInfo = {decoded->width,   decoded->height,          1, 1, D3DFMT_A8R8G8B8,
                       D3DRTYPE_TEXTURE, FileFormatOf(bytes, size)};
    }
    // Zero means no key. The comparison covers all 32 bits, alpha included, so key 0xFF00FF00
    // clears opaque green but not 0x8000FF00. It comes before resampling, which could blend key
    // texels into colours that no longer match.
    if (colourKey != 0)
    {
        for (auto& t : decoded->texels)
        {
            t = t == colourKey ? 0 : t;
        }
    }
    const std::uint32_t w = (width == 0 || width == D3DX_DEFAULT) ? decoded->width : width;
    const std::uint32_t h = (height == 0 || height == D3DX_DEFAULT) ? decoded->height : height;
    if (w > d3dx::kMaxImageSide || h > d3dx::kMaxImageSide)
    {
        return D3DERR_INVALIDCALL;
    }
    const std::uint32_t full = d3dx::FullMipCount(w, h);
    // Zero or the default asks for the full chain, and larger requests are cut to it: with a full
    // count of 9, 20 gives 9 and 3 gives 3.
    const std::uint32_t levels =
        (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? full : std::min(mipLevels, full);

    IDirect3DTexture8* created = nullptr;
    HRESULT hr = device->CreateTexture(w, h, levels, usage, D3DFMT_A8R8G8B8, pool, &created);
    if (FAILED(hr))
    {
        return hr;
    }
    d3dx::CImage level = d3dx::Resample(*decoded, w, h);
    // Each level is halved from the one before, so the levels must be filled in order from 0.
    for (UINT i = 0; i < levels; ++i)
    {
        if (i > 0)
        {
            level = d3dx::HalveBox(level);
        }
        hr = FillLevel(created, i, level);
        if (FAILED(hr))
        {
            // Drops the half-filled texture; the caller's pointer is still null.
            created->Release();
            return hr;
        }
    }
    *texture = created;
    return D3D_OK;
}
