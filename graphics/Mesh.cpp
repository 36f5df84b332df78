/*
 * Loads meshes from the archive by id, rescales them, measures their bounding radius and draws
 * them. A load looks the id up in the table for its kind of mesh, parses the file into an ordinary
 * D3DX mesh, converts and optimises it, and then either keeps that mesh or generates a progressive
 * one from it. The shared template tells the two kinds apart through overloads chosen by the
 * pointer type of its Mesh member. Scaling and measuring work on the whole vertex set, while
 * drawing a progressive mesh first sets its vertex count from the requested detail. A non-null
 * Mesh is what marks an object as loaded.
 */
#include "graphics/Mesh.h"

#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/Archive.h"
#include "shell/core/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// unique_ptr calls its deleter only for a non-null pointer, so an owner may be built from an
// output pointer that a failed call left null.
template <class T> struct ComRelease
{
    void operator()(T* object) const { object->Release(); }
};
template <class T> using ComOwner = std::unique_ptr<T, ComRelease<T>>;

struct MeshEntry
{
    int Id;
    const char* File;
};

// Ids are looked up within one table only, so the same file can serve both kinds: 101 here and 401
// below name the same one.
constexpr MeshEntry StaticMeshes[] = {
    {100, "BKSky_BC.x"},
    {101, "Dorirerezaz12_BC.x"},
};

constexpr MeshEntry ProgressiveMeshes[] = {
    {200, "BigRock04_BC.x"},          {201, "rock05_BC.x"},        {202, "rock05_BC.x"},
    {300, "JyinArtillery06_BC.x"},    {301, "JyinSpiny_BC.x"},     {302, "JyinScout_BC.x"},
    {400, "DockingPoint_BC.x"},       {401, "Dorirerezaz12_BC.x"}, {402, "ZezizirevStriker13_BC.x"},
    {403, "NewTerranFighter05_BC.x"},
};

// The first match wins, and an unknown id gives nullptr, which LoadMesh turns into a failure.
template <std::size_t N> const char* FileOf(const MeshEntry (&table)[N], int id)
{
    for (const MeshEntry& entry : table)
        if (entry.Id == id)
            return entry.File;
    return nullptr;
}

// The format must hold exactly one %s. snprintf cuts a long file name to fit the buffer and still
// terminates the message.
HRESULT FailWithFile(const char* format, const char* file, const char* name, HRESULT hr)
{
    char message[128];
    std::snprintf(message, sizeof message, format, file);
    return ReportFailure(message, name, hr);
}

// Reads a mesh file from the archive and brings it into the program's vertex format, optimised,
// with its subset count and its adjacency. Clone, optimise and validation failures are reported and
// the load goes on with the mesh as it is.
HRESULT LoadOptimisedMesh(const char* file, const char* name, DWORD& subsetCount, ComOwner<ID3DXMesh>& result,
                          std::vector<DWORD>& adjacency)
{
    std::unique_ptr<BYTE[]> data;
    DWORD length = 0;
    HRESULT hr = ParseMeshFromDAT(file, data, length);
    // A call that succeeds but delivers nothing is turned into E_FAIL, so that the caller never
    // sees a success code without a mesh. The same pattern recurs after the other calls with
    // output pointers.
    if (FAILED(hr) || !data || length == 0)
        return FailWithFile("Retrieve Mesh File Failed:  '%s'", file, name, FAILED(hr) ? hr : E_FAIL);

    ID3DXBuffer* loadedAdjacency = nullptr;
    ID3DXMesh* loaded = nullptr;
    // Only the number of materials is asked for, not the materials themselves; textures and
    // materials are passed in at draw time.
    hr = D3DXLoadMeshFromXInMemory(data.get(), length, D3DXMESH_MANAGED, D3DState::Device, &loadedAdjacency,
                                   nullptr, &subsetCount, &loaded);
    // The parsed mesh no longer needs the file bytes, so they are freed before the conversion
    // takes more memory.
    data.reset();
    // Both outputs get an owner before the result is checked, so each return below releases them.
    ComOwner<ID3DXBuffer> adjacencyOwner(loadedAdjacency);
    ComOwner<ID3DXMesh> mesh(loaded);
    if (FAILED(hr) || !loaded)
        return FailWithFile("Load Mesh From File Failed:  '%s'", file, name, FAILED(hr) ? hr : E_FAIL);

    // A mesh already in the wanted format skips the clone. After a failed clone the old format
    // stays, which is why drawing and scaling ask the mesh for its format instead of assuming
    // MeshFVF.
    if (mesh->GetFVF() != MeshFVF)
    {
        ID3DXMesh* clone = nullptr;
        if (SUCCEEDED(mesh->CloneMeshFVF(D3DXMESH_MANAGED, MeshFVF, D3DState::Device, &clone)) && clone)
            mesh.reset(clone);
        else
            ReportError("Clone Mesh Failed!", name);
    }

    // The new adjacency starts as a copy of the loaded one, so that a failed optimise still leaves
    // valid data for the steps after it.
    adjacency.assign(std::size_t{3} * mesh->GetNumFaces(), 0xffffffffu);
    // The array has three entries per face, one for each edge, and 0xffffffff means no neighbour.
    // A mesh of 100 faces has 300 entries, and they stay at that value when the loader returned no
    // adjacency.
    if (loadedAdjacency)
    {
        // The copy takes the smaller of the two sizes, so neither the buffer nor the array is
        // overrun. The buffer size is in bytes, hence the division by 4.
        const std::size_t words =
            std::min<std::size_t>(adjacency.size(), loadedAdjacency->GetBufferSize() / 4);
        std::memcpy(adjacency.data(), loadedAdjacency->GetBufferPointer(), words * sizeof(DWORD));
    }
    // OptimizeInplace reads the old adjacency while it writes the new one, so the two need
    // separate arrays. The copy also serves to undo a partly written result.
    const std::vector<DWORD> adjacencyIn = adjacency;
    // Sorting by attribute gathers the faces of each subset together, and compacting drops unused
    // vertices and faces. Both can reorder faces, so from here on only the new adjacency matches
    // the mesh.
    if (FAILED(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT, adjacencyIn.data(),
                                     adjacency.data(), nullptr, nullptr)))
    {
        adjacency = adjacencyIn;
        ReportError("Optimize Mesh Failed!", name);
    }
    if (FAILED(D3DXValidMesh(mesh.get(), adjacency.data(), nullptr)))
        ReportError("Validate Mesh Failed!", name);

    // The caller's owner is filled only here, so it stays as it was when the load fails.
    result = std::move(mesh);
    return S_OK;
}

// Raises a progressive mesh to its full vertex count for as long as it lives, then puts back the
// count it had; a static mesh is always whole.
class FullDetail
{
public:
    // A static mesh leaves m_mesh null, which makes the destructor do nothing. The template code
    // can therefore create a FullDetail for either kind.
    explicit FullDetail(ID3DXMesh*) {}
    explicit FullDetail(ID3DXPMesh* mesh) : m_mesh(mesh), m_vertices(mesh->GetNumVertices())
    {
        // The interface exposes only the current number of vertices. For a mesh showing 200 of
        // 1000, scaling without this step would leave 800 at the old size.
        m_mesh->SetNumVertices(m_mesh->GetMaxVertices());
    }
    ~FullDetail()
    {
        if (m_mesh)
            m_mesh->SetNumVertices(m_vertices);
    }
    // A copy would put the vertex count back a second time, possibly after someone else had
    // changed it.
    FullDetail(const FullDetail&) = delete;
    FullDetail& operator=(const FullDetail&) = delete;

private:
    ID3DXPMesh* m_mesh = nullptr;
    DWORD m_vertices = 0;
};

// The class name, the mesh table and the last step of a load, for each kind of mesh.
const char* ClassName(ID3DXMesh*)
{
    return "CMesh";
}
const char* ClassName(ID3DXPMesh*)
{
    return "CProgressiveMesh";
}

const char* MeshFile(ID3DXMesh*, int id)
{
    return FileOf(StaticMeshes, id);
}
const char* MeshFile(ID3DXPMesh*, int id)
{
    return FileOf(ProgressiveMeshes, id);
}

// A static mesh is used as loaded.
HRESULT FinishLoad(ComOwner<ID3DXMesh>& loaded, std::vector<DWORD>&, const char*, ID3DXMesh*& mesh)
{
    // Ownership passes from the smart pointer to the raw member, and UnloadMesh is what releases
    // it later.
    mesh = loaded.release();
    return S_OK;
}

// A progressive mesh is generated from the loaded one, simplified as far as it goes.
HRESULT FinishLoad(ComOwner<ID3DXMesh>& loaded, std::vector<DWORD>& adjacency, const char* name,
                   ID3DXPMesh*& mesh)
{
    ID3DXPMesh* progressive = nullptr;
    // The minimum of 1 vertex is a request that the simplifier need not reach. Render therefore
    // asks the finished mesh for its real minimum.
    const HRESULT hr = D3DXGeneratePMesh(loaded.get(), adjacency.data(), nullptr, nullptr, 1,
                                         D3DXMESHSIMP_VERTEX, &progressive);
    if (FAILED(hr) || !progressive)
        return ReportFailure("Generate Progressive Mesh Failed!", name, FAILED(hr) ? hr : E_FAIL);
    mesh = progressive;
    // The progressive mesh stands on its own once generated, so the source mesh can go.
    loaded.reset();
    return S_OK;
}

// "Class::Operation" of the kind of mesh.
template <class Interface> std::string OperationName(const char* operation)
{
    return std::string(ClassName(static_cast<Interface*>(nullptr))) + "::" + operation;
}

// Multiplies the positions of every vertex of the mesh by the factor that takes it from its
// current scale to the new one.
HRESULT ScalePositions(ID3DXBaseMesh* mesh, float& currentScale, float scale, const char* name)
{
    BYTE* vertices = nullptr;
    const HRESULT hr = mesh->LockVertexBuffer(0, &vertices);
    if (FAILED(hr) || !vertices)
        return ReportFailure("Lock Vertex Buffer Failed!", name, FAILED(hr) ? hr : E_FAIL);
    // The scale is absolute, measured from the loaded size. Going from scale 2 to 3 multiplies by
    // 1.5, so a coordinate loaded as 4 goes from 8 to 12. The division cannot meet zero, because
    // ScaleMesh accepts only scales above zero.
    const float factor = currentScale == 1.0f ? scale : scale / currentScale;
    // The stride is the mesh's own: a mesh left in another format by a failed clone is scaled
    // within its buffer too.
    const UINT stride = VertexStride(mesh->GetFVF());
    const DWORD count = mesh->GetNumVertices();
    for (DWORD i = 0; i < count; ++i)
    {
        // The position is the first field of a vertex in these formats. Normals stay untouched,
        // since an equal factor on all three axes does not turn them.
        float position[3];
        BYTE* vertex = vertices + std::size_t{i} * stride;
        std::memcpy(position, vertex, sizeof position);
        for (float& coordinate : position)
            coordinate *= factor;
        std::memcpy(vertex, position, sizeof position);
    }
    // Recorded only after the positions have changed; when the lock fails, the old scale still
    // describes the buffer.
    currentScale = scale;
    mesh->UnlockVertexBuffer();
    return S_OK;
}

HRESULT BoundingRadius(ID3DXBaseMesh* mesh, float& radius, const char* name)
{
    IDirect3DVertexBuffer8* buffer = nullptr;
    HRESULT hr = mesh->GetVertexBuffer(&buffer);
    if (FAILED(hr) || !buffer)
        return ReportFailure("Get Vertex Buffer Failed!", name, FAILED(hr) ? hr : E_FAIL);
    // GetVertexBuffer adds a reference, which this owner gives back on every return.
    ComOwner<IDirect3DVertexBuffer8> owner(buffer);
    BYTE* vertices = nullptr;
    hr = buffer->Lock(0, 0, &vertices, D3DLOCK_READONLY);
    if (FAILED(hr))
        return ReportFailure("Vertex Buffer Lock Failed!", name, hr);
    D3DXVECTOR3 centre;
    hr = D3DXComputeBoundingSphere(vertices, mesh->GetNumVertices(), mesh->GetFVF(), &centre, &radius);
    // Unlocked before the result is checked, so a failed computation does not leave the buffer
    // locked. Of the sphere only the radius is passed on.
    buffer->Unlock();
    if (FAILED(hr))
        return ReportFailure("Compute Bounding Sphere Failed!", name, hr);
    return S_OK;
}

HRESULT DrawSubsets(ID3DXBaseMesh* mesh, DWORD subsetCount, const D3DMATERIAL8* material, int textureId,
                    const char* name)
{
    HRESULT hr;
    if (FAILED(hr = SetVertexShader(mesh->GetFVF())))
        return ReportFailure("Set Vertex Shader Failed!", name, hr);
    // A null material keeps the one the device already has.
    if (material)
        D3DState::Device->SetMaterial(material);
    if (FAILED(hr = TextureManager.SetTexture(textureId)))
        return ReportFailure("Set Passed Texture Failed!", name, hr);
    // All subsets share the one texture and material set above. A count of zero draws nothing and
    // still succeeds.
    for (DWORD subset = 0; subset < subsetCount; ++subset)
        if (FAILED(hr = mesh->DrawSubset(subset)))
            return ReportFailure("Mesh Subset Render Failed!", name, hr);
    return S_OK;
}

std::string Entering(const char* name)
{
    return std::string("Entering ") + name + "!";
}

std::string Leaving(const std::string& name)
{
    return "Leaving " + name + "!";
}
} // namespace

// Adds up the parts named by the format bits. MeshFVF gives 12 for the position, 12 for the normal
// and 8 for one texture pair, 32 bytes in all. Each texture set is counted as two floats, and a
// position type other than the two listed adds nothing.
UINT VertexStride(DWORD fvf)
{
    UINT stride = 0;
    switch (fvf & 0x00e) // position bits
    {
    case D3DFVF_XYZ:
        stride += 12;
        break;
    case D3DFVF_XYZRHW:
        stride += 16;
        break;
    default:
        break;
    }
    if (fvf & D3DFVF_NORMAL)
        stride += 12;
    if (fvf & D3DFVF_DIFFUSE)
        stride += 4;
    if (fvf & D3DFVF_SPECULAR)
        stride += 4;
    stride += 8 * ((fvf >> 8) & 0xf); // texture coordinate pairs
    return stride;
}

DWORD DetailVertexCount(float detail, DWORD minimum, DWORD maximum)
{
    // Also keeps the unsigned subtraction below from wrapping round, and keeps clamp from getting
    // a lower bound above its upper one.
    if (maximum <= minimum)
        return minimum;
    // clamp would let a NaN through, and converting it to an integer is undefined.
    if (std::isnan(detail))
        detail = 1.0f;
    detail = std::clamp(detail, 0.0f, 1.0f);
    // For detail 0.5 between 100 and 500 this gives 100 + 200 = 300. The fraction is cut off, and
    // the 64-bit sum leaves room for float rounding above the maximum, which the clamp then
    // removes.
    const std::int64_t n = static_cast<std::int64_t>(minimum) +
                           static_cast<std::int64_t>(detail * static_cast<float>(maximum - minimum));
    return static_cast<DWORD>(std::clamp<std::int64_t>(n, minimum, maximum));
}

// --- What both kinds share ---

template <class Interface> HRESULT TLoadedMesh<Interface>::LoadMesh(int meshId)
{
    const std::string name = OperationName<Interface>("LoadMesh");
    TraceMessage(Entering(name.c_str()).c_str(), name.c_str(), 1);
    // An object that holds a mesh keeps it whatever id is passed; loading another one takes
    // UnloadMesh first.
    if (Mesh)
    {
        TraceMessage("Mesh Loaded - Leaving LoadMesh!", name.c_str(), 0);
        return S_OK;
    }
    // Mesh is null at this point and only its type matters: it selects the table.
    const char* file = MeshFile(Mesh, meshId);
    if (!file)
        return ReportFailure("Invalid Mesh Identifier!", name.c_str(), E_FAIL);

    ComOwner<ID3DXMesh> loaded;
    std::vector<DWORD> adjacency;
    HRESULT hr = LoadOptimisedMesh(file, name.c_str(), SubsetCount, loaded, adjacency);
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = FinishLoad(loaded, adjacency, name.c_str(), Mesh)))
        return hr;
    // The new positions are at file size, so the scale of a mesh held earlier must not enter the
    // next factor.
    Scale = 1.0f;
    if (FAILED(hr = RecalculateRadius()))
        return ReportFailure("Recalculate Radius Failed!", name.c_str(), hr);
    TraceMessage(Leaving(name).c_str(), name.c_str(), 0);
    return S_OK;
}

template <class Interface> HRESULT TLoadedMesh<Interface>::ScaleMesh(float scale)
{
    const std::string name = OperationName<Interface>("ScaleMesh");
    TraceMessage(Entering(name.c_str()).c_str(), name.c_str(), 1);
    if (!Mesh)
        return ReportFailure("Mesh doesn't exist!", name.c_str(), E_FAIL);
    // Written as a negated test so that a NaN is refused too, as well as zero and negative scales.
    if (!(scale > 0.0f))
        return ReportFailure("Invalid Mesh Scale!", name.c_str(), E_FAIL);
    HRESULT hr;
    {
        // Every vertex of the full mesh is scaled, whatever the level of detail.
        FullDetail full(Mesh);
        if (FAILED(hr = ScalePositions(Mesh, Scale, scale, name.c_str())))
            return hr;
    }
    // The radius comes from the positions themselves, so it is out of date as soon as they are
    // scaled.
    if (FAILED(hr = RecalculateRadius()))
        return ReportFailure("Recalculate Radius Failed!", name.c_str(), hr);
    TraceMessage(Leaving(name).c_str(), name.c_str(), 0);
    return S_OK;
}

template <class Interface> HRESULT TLoadedMesh<Interface>::RecalculateRadius()
{
    const std::string name = OperationName<Interface>("RecalculateRadius");
    TraceMessage(Entering(name.c_str()).c_str(), name.c_str(), 1);
    if (!Mesh)
        return ReportFailure("Mesh doesn't exist!", name.c_str(), E_FAIL);
    HRESULT hr;
    {
        FullDetail full(Mesh);
        if (FAILED(hr = BoundingRadius(Mesh, Radius, name.c_str())))
            return hr;
    }
    TraceMessage(Leaving(name).c_str(), name.c_str(), 0);
    return S_OK;
}

template <class Interface> void TLoadedMesh<Interface>::UnloadMesh()
{
    if (Mesh)
    {
        // Clearing the pointer makes a second call, or the destructor after an explicit unload, do
        // nothing, and lets LoadMesh load again.
        Mesh->Release();
        Mesh = nullptr;
    }
}

// The template bodies are in this source file, so other files can link only to the kinds
// instantiated here. A further kind would also need its own overloads of ClassName, MeshFile,
// FinishLoad and FullDetail.
template class TLoadedMesh<ID3DXMesh>;
template class TLoadedMesh<ID3DXPMesh>;

// --- CMesh ---

HRESULT CMesh::Draw(const D3DMATERIAL8* material, int textureId, const char* name, const char* leaving)
{
    TraceMessage(Entering(name).c_str(), name, 1);
    if (!Mesh)
        return ReportFailure("No Mesh Loaded for Render!", name, E_FAIL);
    const HRESULT hr = DrawSubsets(Mesh, SubsetCount, material, textureId, name);
    if (FAILED(hr))
        return hr;
    TraceMessage(leaving, name, 0);
    return S_OK;
}

HRESULT CMesh::Render(int textureId)
{
    return Draw(nullptr, textureId, "CMesh::Render - 1", "Leaving CMesh::Render - 1!");
}

HRESULT CMesh::Render(const D3DMATERIAL8& material, int textureId)
{
    return Draw(&material, textureId, "CMesh::Render - 2", "Leaving CMesh::Render - 2!");
}

// --- CProgressiveMesh ---

HRESULT CProgressiveMesh::Render(const D3DMATERIAL8& material, int textureId, float detail)
{
    constexpr const char* name = "CProgressiveMesh::Render";
    TraceMessage("Entering CProgressiveMesh::Render!", name, 1);
    if (!Mesh)
        return ReportFailure("No Mesh Loaded for Render!", name, E_FAIL);
    // The vertex count stays on the mesh after the draw. The next call with the same detail finds
    // it equal and skips the change.
    const DWORD vertices = DetailVertexCount(detail, Mesh->GetMinVertices(), Mesh->GetMaxVertices());
    if (vertices != Mesh->GetNumVertices())
        Mesh->SetNumVertices(vertices);
    const HRESULT hr = DrawSubsets(Mesh, SubsetCount, &material, textureId, name);
    if (FAILED(hr))
        return hr;
    TraceMessage("Leaving CProgressiveMesh::Render!", name, 0);
    return S_OK;
}
