/*
 * Loads every texture or mesh of an archive through D3DX and notes how each one fared. Both public
 * functions unpack their archive and return one entry per file in that order; a file that fails
 * keeps its entry, so failures show in the result code and not in a shorter list. Textures take a
 * single call, while LoadMesh takes a mesh through several steps that each depend on the one
 * before.
 */
#include "tests/platform_d3dx/ContentLoad.h"

#include "tests/content/ContentFiles.h"

namespace d3dxtest
{
namespace
{

CLoadResult LoadMesh(IDirect3DDevice8* device, const UnpackedFile& file)
{
    CLoadResult r{file.name};
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    r.result = D3DXLoadMeshFromXInMemory(file.bytes.data(), DWORD(file.bytes.size()), D3DXMESH_MANAGED,
                                         device, &adjacency, nullptr, &r.materials, &mesh);
    if (FAILED(r.result))
    {
        return r;
    }
    if (mesh->GetFVF() != 0x112)
    {
        ID3DXMesh* clone = nullptr;
        // If the conversion fails, the mesh goes on in its loaded format and the result is not
        // changed. On success the original is released, so one reference remains for the release
        // at the end.
        if (SUCCEEDED(mesh->CloneMeshFVF(D3DXMESH_MANAGED, 0x112, device, &clone)))
        {
            mesh->Release();
            mesh = clone;
        }
    }
    // Adjacency holds three entries per face, one for each edge, so 12 faces need 36. This copy
    // receives the adjacency after optimising; sorting reorders the faces, so the loaded table no
    // longer fits the later steps.
    std::vector<DWORD> optimised(static_cast<DWORD*>(adjacency->GetBufferPointer()),
                                 static_cast<DWORD*>(adjacency->GetBufferPointer()) +
                                     mesh->GetNumFaces() * 3);
    r.result = mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT,
                                     static_cast<DWORD*>(adjacency->GetBufferPointer()), optimised.data(),
                                     nullptr, nullptr);
    if (SUCCEEDED(r.result))
    {
        r.result = D3DXValidMesh(mesh, optimised.data(), nullptr);
    }
    ID3DXPMesh* pmesh = nullptr;
    if (SUCCEEDED(r.result))
    {
        // Asks for simplification down to a single vertex. The mesh may not reduce that far, so
        // GetMinVertices tells where it really stopped.
        r.result =
            D3DXGeneratePMesh(mesh, optimised.data(), nullptr, nullptr, 1, D3DXMESHSIMP_VERTEX, &pmesh);
    }
    // Stays null when an earlier step failed, and the counts then keep their initial values.
    if (pmesh != nullptr)
    {
        r.vertices = pmesh->GetMaxVertices();
        r.minimum = pmesh->GetMinVertices();
        r.faces = pmesh->GetMaxFaces();
        pmesh->Release();
    }
    mesh->Release();
    adjacency->Release();
    return r;
}

} // namespace

std::vector<CLoadResult> LoadAllTextures(IDirect3DDevice8* device, const std::string& folder)
{
    std::vector<CLoadResult> results;
    for (const auto& file : Unpack(folder, archive::kTextureArchive))
    {
        CLoadResult r{file.name};
        IDirect3DTexture8* texture = nullptr;
        // Zero for width and height takes the size from the file, and zero levels asks for the
        // full mip chain, so a 256 by 256 image reports 9 levels.
        r.result = D3DXCreateTextureFromFileInMemoryEx(
            device, file.bytes.data(), UINT(file.bytes.size()), 0, 0, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
            D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
        if (texture != nullptr)
        {
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(0, &desc);
            r.width = desc.Width;
            r.height = desc.Height;
            r.levels = texture->GetLevelCount();
            texture->Release();
        }
        results.push_back(r);
    }
    return results;
}

std::vector<CLoadResult> LoadAllMeshes(IDirect3DDevice8* device, const std::string& folder)
{
    std::vector<CLoadResult> results;
    for (const auto& file : Unpack(folder, archive::kMeshArchive))
    {
        results.push_back(LoadMesh(device, file));
    }
    return results;
}

} // namespace d3dxtest
