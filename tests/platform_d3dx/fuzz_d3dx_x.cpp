// Arbitrary bytes through the X reader and on along the game's way to a drawn mesh: loaded onto a
// recording device, brought into the game's vertex format, optimised, validated, made progressive and
// drawn subset by subset at its lowest, middle and full detail. A mesh the reader accepts must stay
// valid at every step; every drawn index must name a vertex of the level drawn.
#include "platform/d3d8/testing.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/d3dx/detail/XMeshReader.h"
#include "tests/harness/FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

using fuzzing::Require;

// One device for the whole run, kept (and reachable) until the process ends.
IDirect3D8* d3d = nullptr;

IDirect3DDevice8* Device()
{
    static IDirect3DDevice8* device = []
    {
        d3d8::testing::UseBackend(d3d8::testing::Backend::Recording);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        Require(d3d != nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        IDirect3DDevice8* created = nullptr;
        Require(SUCCEEDED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &created)));
        return created;
    }();
    return device;
}

// The CPU-side mesh pipeline on the reader's own result (the collapse itself runs in LoadAndDraw).
void CheckMeshData(d3dx::CMeshData mesh)
{
    Require(d3dx::IsValidMesh(mesh, nullptr));
    std::vector<DWORD> adjacency(mesh.FaceCount() * 3);
    d3dx::Reorder(mesh, true, true, nullptr, adjacency.data());
    Require(d3dx::IsValidMesh(mesh, adjacency.data()));
}

// Every index of the mesh's faces names one of its vertices.
void CheckIndices(ID3DXBaseMesh* mesh)
{
    BYTE* data = nullptr;
    Require(SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data)));
    const auto* indices = reinterpret_cast<const WORD*>(data);
    for (DWORD i = 0; i < mesh->GetNumFaces() * 3; ++i)
    {
        Require(indices[i] < mesh->GetNumVertices());
    }
    mesh->UnlockIndexBuffer();
}

void DrawEverySubset(ID3DXBaseMesh* mesh, DWORD subsets)
{
    CheckIndices(mesh);
    for (DWORD subset = 0; subset < subsets; ++subset)
    {
        Require(SUCCEEDED(mesh->DrawSubset(subset)));
    }
}

// The game's steps from the file to a drawn progressive mesh.
void LoadAndDraw(const std::uint8_t* data, std::size_t size)
{
    IDirect3DDevice8* device = Device();
    ID3DXBuffer* adjacencyBuffer = nullptr;
    ID3DXMesh* loaded = nullptr;
    DWORD subsets = 0;
    Require(SUCCEEDED(D3DXLoadMeshFromXInMemory(data, DWORD(size), D3DXMESH_MANAGED, device, &adjacencyBuffer,
                                                nullptr, &subsets, &loaded)));
    ID3DXMesh* mesh = loaded;
    if (mesh->GetFVF() != (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1))
    {
        ID3DXMesh* clone = nullptr;
        Require(SUCCEEDED(loaded->CloneMeshFVF(D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                                               device, &clone)));
        loaded->Release();
        mesh = clone;
    }
    Require(adjacencyBuffer->GetBufferSize() == mesh->GetNumFaces() * 12);
    std::vector<DWORD> adjacencyIn(mesh->GetNumFaces() * 3);
    std::memcpy(adjacencyIn.data(), adjacencyBuffer->GetBufferPointer(), adjacencyIn.size() * 4);
    adjacencyBuffer->Release();
    std::vector<DWORD> adjacency(adjacencyIn.size());
    Require(SUCCEEDED(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT, adjacencyIn.data(),
                                            adjacency.data(), nullptr, nullptr)));
    Require(SUCCEEDED(D3DXValidMesh(mesh, adjacency.data(), nullptr)));
    Require(SUCCEEDED(device->BeginScene()));
    DrawEverySubset(mesh, subsets);

    ID3DXPMesh* progressive = nullptr;
    Require(SUCCEEDED(
        D3DXGeneratePMesh(mesh, adjacency.data(), nullptr, nullptr, 1, D3DXMESHSIMP_VERTEX, &progressive)));
    mesh->Release();
    const DWORD most = progressive->GetMaxVertices();
    for (DWORD level : {DWORD(1), most / 2 + 1, most})
    {
        progressive->SetNumVertices(level);
        DrawEverySubset(progressive, subsets);
    }
    progressive->Release();
    Require(SUCCEEDED(device->EndScene()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto mesh = d3dx::ReadXMesh(data, size);
    if (!mesh)
    {
        return 0;
    }
    CheckMeshData(*mesh);
    LoadAndDraw(data, size);
    d3d8::testing::ClearLog(); // keeps the recorded draws from piling up
    return 0;
}
