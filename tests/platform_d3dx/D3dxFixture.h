// A recording device with helpers to make D3DX objects from the small test files.
#pragma once

#include "platform/d3dx/d3dx8.h"
#include "tests/d3d8/RecordingFixture.h"
#include "tests/platform_d3dx/ImageFiles.h"
#include "tests/platform_d3dx/MeshFiles.h"

namespace d3dxtest
{

// Builds D3DX textures and meshes from in-memory files on the inherited device and reads texture
// levels back for comparison. Texture makes what Texels later reads; Load is the common path for
// meshes, wrapped by LoadOrFail and Progressive. Failures are recorded with EXPECT, which does not
// stop the test, so a returned pointer can still be null. The caller owns the returned objects and
// has to release them.
class D3dxTest : public d3d8test::RecordingTest
{
protected:
    IDirect3DTexture8* Texture(const testfiles::Bytes& file, UINT width = 0, UINT height = 0, UINT levels = 1)
    {
        IDirect3DTexture8* texture = nullptr;
        // The format is fixed at A8R8G8B8 whatever the file holds, because Texels reads four bytes
        // per texel.
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                      device, file.data(), UINT(file.size()), width, height, levels, 0, D3DFMT_A8R8G8B8,
                      D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
                  D3D_OK);
        return texture;
    }

    // The texels of one level, top row first.
    std::vector<std::uint32_t> Texels(IDirect3DTexture8* texture, UINT level)
    {
        D3DSURFACE_DESC desc{};
        EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<std::uint32_t> texels;
        for (UINT y = 0; y < desc.Height; ++y)
        {
            // Pitch counts bytes and may exceed Width * 4, so the row start is found on a byte
            // pointer before the cast.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch);
            texels.insert(texels.end(), row, row + desc.Width);
        }
        texture->UnlockRect(level);
        return texels;
    }

    HRESULT Load(const std::string& text, ID3DXMesh** mesh, ID3DXBuffer** adjacency = nullptr,
                 DWORD* materials = nullptr)
    {
        return D3DXLoadMeshFromXInMemory(text.data(), DWORD(text.size()), D3DXMESH_MANAGED, device, adjacency,
                                         nullptr, materials, mesh);
    }

    ID3DXMesh* LoadOrFail(const std::string& text)
    {
        ID3DXMesh* mesh = nullptr;
        EXPECT_EQ(Load(text, &mesh), D3D_OK);
        return mesh;
    }

    // A progressive mesh of the text's mesh, made the way the game makes one.
    ID3DXPMesh* Progressive(const std::string& text)
    {
        ID3DXMesh* mesh = nullptr;
        ID3DXBuffer* adjacency = nullptr;
        EXPECT_EQ(Load(text, &mesh, &adjacency), D3D_OK);
        ID3DXPMesh* pmesh = nullptr;
        // After a failed load there is no adjacency to read either, so this guard covers both
        // pointers.
        if (mesh != nullptr)
        {
            EXPECT_EQ(D3DXGeneratePMesh(mesh, static_cast<DWORD*>(adjacency->GetBufferPointer()), nullptr,
                                        nullptr, 1, D3DXMESHSIMP_VERTEX, &pmesh),
                      D3D_OK);
            // Both inputs are done with once the progressive mesh exists; the caller is left with
            // one object to release.
            mesh->Release();
            adjacency->Release();
        }
        return pmesh;
    }
};

} // namespace d3dxtest
