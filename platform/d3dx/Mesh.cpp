// Mesh objects over device buffers: the vertices live in a vertex buffer, the indices (16-bit) in an
// index buffer, the attributes on the CPU side. Operations that rework a mesh read the buffers back,
// work on a CPU copy and write the result into new buffers.
#include "platform/com/com.h"
#include "platform/d3dx/d3dx8mesh.h"

#include "platform/d3dx/detail/CollapseRecord.h"
#include "platform/d3dx/detail/MeshData.h"
#include "platform/d3dx/detail/XMeshReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace
{

using d3dx::CMeshData;

// The managed flag is tested first, so it wins when both pool flags are set. With neither flag the
// buffer goes to the default pool.
D3DPOOL VertexPool(DWORD options)
{
    if (options & D3DXMESH_VB_MANAGED)
    {
        return D3DPOOL_MANAGED;
    }
    return (options & D3DXMESH_VB_SYSTEMMEM) ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
}

D3DPOOL IndexPool(DWORD options)
{
    if (options & D3DXMESH_IB_MANAGED)
    {
        return D3DPOOL_MANAGED;
    }
    return (options & D3DXMESH_IB_SYSTEMMEM) ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
}

// Takes the pointer by reference so that the caller's own variable becomes null. Null is accepted,
// so error paths can call it on buffers that were never created, and a second call does nothing.
template <class T> void ReleaseAndClear(T*& p)
{
    if (p != nullptr)
    {
        p->Release();
        p = nullptr;
    }
}

// The buffers and attributes every mesh kind keeps, and the base mesh operations over them.
template <class TInterface> class TMeshObject : public com::CObject<TInterface>
{
public:
    // Draws each range of the table that carries the attribute, because an unsorted mesh can have
    // several. The first failing call ends the work and its code is returned. An attribute that no
    // face has draws nothing and still succeeds. The vertex format, stream 0 and the indices stay
    // set on the device afterwards.
    HRESULT DrawSubset(DWORD attribute) override
    {
        HRESULT hr = device_->SetVertexShader(fvf_);
        if (SUCCEEDED(hr))
        {
            hr = device_->SetStreamSource(0, vertexBuffer_, UINT(stride_));
        }
        if (SUCCEEDED(hr))
        {
            hr = device_->SetIndices(indexBuffer_, 0);
        }
        for (const auto& range : table_)
        {
            if (FAILED(hr))
            {
                break;
            }
            if (range.attribute == attribute && range.faceCount > 0)
            {
                // The device counts in indices where the table counts in faces: a range starting
                // at face 10 starts at index 30. The vertex range tells the device which vertices
                // those indices may touch.
                hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, range.vertexStart, range.vertexCount,
                                                   range.faceStart * 3, range.faceCount);
            }
        }
        return hr;
    }
    // There is one attribute for each face, so the length of the list is the face count. At a
    // coarser level of a progressive mesh it shrinks along with the level.
    DWORD GetNumFaces() override { return DWORD(attributes_.size()); }
    DWORD GetNumVertices() override { return DWORD(vertexCount_); }
    DWORD GetFVF() override { return fvf_; }
    DWORD GetOptions() override { return options_; }
    HRESULT GetDevice(IDirect3DDevice8** device) override
    {
        if (device == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        // The caller receives a counted reference and must release it. The buffer getters below
        // follow the same rule.
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }
    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** clone) override;
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** buffer) override
    {
        if (buffer == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        vertexBuffer_->AddRef();
        *buffer = vertexBuffer_;
        return D3D_OK;
    }
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** buffer) override
    {
        if (buffer == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        indexBuffer_->AddRef();
        *buffer = indexBuffer_;
        return D3D_OK;
    }
    HRESULT LockVertexBuffer(DWORD flags, BYTE** data) override
    {
        // Offset 0 with size 0 locks the whole buffer.
        return data == nullptr ? D3DERR_INVALIDCALL : vertexBuffer_->Lock(0, 0, data, flags);
    }
    HRESULT UnlockVertexBuffer() override { return vertexBuffer_->Unlock(); }
    HRESULT LockIndexBuffer(DWORD flags, BYTE** data) override
    {
        return data == nullptr ? D3DERR_INVALIDCALL : indexBuffer_->Lock(0, 0, data, flags);
    }
    HRESULT UnlockIndexBuffer() override { return indexBuffer_->Unlock(); }
    // On entry size is the room in table, read only when table is given; on return it is the full
    // number of ranges. A caller can therefore pass a null table first to learn the size. With 5
    // ranges and room for 3, three are copied and 5 is reported.
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override
    {
        if (size == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        if (table != nullptr)
        {
            for (std::size_t i = 0; i < table_.size() && i < *size; ++i)
            {
                const auto& r = table_[i];
                table[i] = {r.attribute, r.faceStart, r.faceCount, r.vertexStart, r.vertexCount};
            }
        }
        *size = DWORD(table_.size());
        return D3D_OK;
    }

    // The current vertices, faces and attributes as a CPU copy.
    HRESULT Read(CMeshData& mesh)
    {
        mesh.fvf = fvf_;
        mesh.stride = stride_;
        mesh.materialCount = materialCount_;
        mesh.attributes = attributes_;
        BYTE* vertices = nullptr;
        // From here on a failed lock returns early and leaves the copy partly filled, so callers
        // drop it on an error.
        HRESULT hr = vertexBuffer_->Lock(0, 0, &vertices, D3DLOCK_READONLY);
        if (FAILED(hr))
        {
            return hr;
        }
        // Copies all the vertices the buffer holds, not just those of the current level. For a
        // progressive mesh the caller cuts the copy down to GetNumVertices afterwards, as ReadMesh
        // and CloneMeshFVF do.
        mesh.vertices.assign(vertices, vertices + allocatedVertices_ * stride_);
        vertexBuffer_->Unlock();
        BYTE* indices = nullptr;
        hr = indexBuffer_->Lock(0, 0, &indices, D3DLOCK_READONLY);
        if (FAILED(hr))
        {
            return hr;
        }
        // The count comes from the attributes, not from the buffer's size: the index buffer can
        // have room for more faces than are in use, and what lies past them is left over from a
        // finer level.
        mesh.indices.resize(attributes_.size() * 3);
        for (std::size_t i = 0; i < mesh.indices.size(); ++i)
        {
            WORD index;
            // Indices are 16-bit in the buffer and 32-bit in the copy. Going through memcpy avoids
            // reading the byte pointer as another type.
            std::memcpy(&index, indices + i * 2, 2);
            mesh.indices[i] = index;
        }
        indexBuffer_->Unlock();
        return D3D_OK;
    }

protected:
    // The mesh holds a reference to its device for its whole life. The buffers stay null until
    // Store succeeds, and Create hands out a mesh only after that, which is why the other methods
    // use them without a null check.
    TMeshObject(IDirect3DDevice8* device, DWORD options) : device_(device), options_(options)
    {
        device_->AddRef();
    }
    ~TMeshObject() override
    {
        // The buffers go before the device reference, so the device is still there when they are
        // released.
        ReleaseAndClear(vertexBuffer_);
        ReleaseAndClear(indexBuffer_);
        device_->Release();
    }

    // Specialised below for each interface, so that Find can answer for the mesh's own kind as
    // well as for the base mesh. ReadMesh depends on this to tell the two kinds apart.
    static const IID& OwnIid();
    void* Find(REFIID iid) override
    {
        if (IsEqualGUID(iid, IID_ID3DXBaseMesh) || IsEqualGUID(iid, OwnIid()))
            return static_cast<TInterface*>(this);
        return com::CObject<TInterface>::Find(iid);
    }

    // New buffers for the mesh (room for `faceRoom` faces), replacing the old ones only on success.
    HRESULT Store(const CMeshData& mesh, std::size_t faceRoom)
    {
        // Vertex numbers have to fit the 16-bit index buffer, hence the upper limit. faceRoom must
        // be at least the mesh's face count, since WriteIndices writes every index it is given;
        // callers pass 1 for a mesh without faces.
        if (mesh.VertexCount() == 0 || mesh.VertexCount() > d3dx::kMaxMeshVertices || faceRoom == 0)
        {
            return D3DXERR_INVALIDMESH;
        }
        IDirect3DVertexBuffer8* vertices = nullptr;
        IDirect3DIndexBuffer8* indices = nullptr;
        HRESULT hr = device_->CreateVertexBuffer(UINT(mesh.vertices.size()), 0, mesh.fvf,
                                                 VertexPool(options_), &vertices);
        if (SUCCEEDED(hr))
        {
            // A face takes three indices of two bytes, so 100 faces need 600 bytes.
            hr = device_->CreateIndexBuffer(UINT(faceRoom * 6), 0, D3DFMT_INDEX16, IndexPool(options_),
                                            &indices);
        }
        BYTE* data = nullptr;
        // The lock's result is assigned inside the condition so that a failed lock reaches the
        // checks below instead of being lost.
        if (SUCCEEDED(hr) && SUCCEEDED(hr = vertices->Lock(0, 0, &data, 0)))
        {
            std::memcpy(data, mesh.vertices.data(), mesh.vertices.size());
            hr = vertices->Unlock();
        }
        if (SUCCEEDED(hr))
        {
            hr = WriteIndices(indices, mesh.indices);
        }
        if (FAILED(hr))
        {
            // Either pointer may still be null here, depending on which step failed. The mesh's
            // own buffers and fields have not been touched yet.
            ReleaseAndClear(vertices);
            ReleaseAndClear(indices);
            return hr;
        }
        // The old buffers are given up only now that the new ones are filled. Anyone who fetched a
        // buffer through GetVertexBuffer or GetIndexBuffer before this keeps the old one, which
        // the mesh no longer draws from.
        ReleaseAndClear(vertexBuffer_);
        ReleaseAndClear(indexBuffer_);
        vertexBuffer_ = vertices;
        indexBuffer_ = indices;
        fvf_ = mesh.fvf;
        stride_ = mesh.stride;
        allocatedVertices_ = mesh.VertexCount();
        // A stored mesh starts at full detail. Only CPMesh::SetNumVertices lowers this count
        // afterwards, while allocatedVertices_ keeps the size of the buffer.
        vertexCount_ = allocatedVertices_;
        materialCount_ = mesh.materialCount;
        attributes_ = mesh.attributes;
        table_ = d3dx::BuildAttributeTable(mesh.indices, mesh.attributes);
        return D3D_OK;
    }

    // Writes from the start of the buffer and leaves the rest as it was. A shorter list than
    // before is fine, because draws and reads take their counts from the attributes and the table.
    static HRESULT WriteIndices(IDirect3DIndexBuffer8* buffer, const std::vector<std::uint32_t>& indices)
    {
        BYTE* data = nullptr;
        HRESULT hr = buffer->Lock(0, 0, &data, 0);
        if (FAILED(hr))
        {
            return hr;
        }
        for (std::size_t i = 0; i < indices.size(); ++i)
        {
            // Keeps only the low 16 bits, so each index must be below 65536.
            const WORD index = WORD(indices[i]);
            std::memcpy(data + i * 2, &index, 2);
        }
        return buffer->Unlock();
    }

    IDirect3DDevice8* device_;
    DWORD options_;
    DWORD fvf_ = 0;
    std::size_t stride_ = 0;
    // Vertices in the buffer, against those of the current level in vertexCount_. The two differ
    // only for a progressive mesh below full detail.
    std::size_t allocatedVertices_ = 0;
    std::size_t vertexCount_ = 0;
    DWORD materialCount_ = 0;
    IDirect3DVertexBuffer8* vertexBuffer_ = nullptr;
    IDirect3DIndexBuffer8* indexBuffer_ = nullptr;
    // One entry for each face in use; its size serves as the face count throughout.
    std::vector<DWORD> attributes_;
    // Derived from the indices and attributes_, and used by DrawSubset to find what to draw.
    // Whatever changes either of them must rebuild it.
    std::vector<d3dx::CAttributeRange> table_;
};

template <> const IID& TMeshObject<ID3DXMesh>::OwnIid()
{
    return IID_ID3DXMesh;
}
template <> const IID& TMeshObject<ID3DXPMesh>::OwnIid()
{
    return IID_ID3DXPMesh;
}

// A plain mesh with a single level of detail. It adds access to the attributes and reordering to
// the shared operations, and is also what cloning produces, even from a progressive mesh.
class CMesh final : public TMeshObject<ID3DXMesh>
{
public:
    static HRESULT Create(IDirect3DDevice8* device, DWORD options, const CMeshData& data, ID3DXMesh** out)
    {
        auto* mesh = new (std::nothrow) CMesh(device, options);
        if (mesh == nullptr)
        {
            return E_OUTOFMEMORY;
        }
        // Store refuses room for no faces, so a mesh that has vertices but no faces gets an index
        // buffer for one.
        const HRESULT hr = mesh->Store(data, std::max<std::size_t>(data.FaceCount(), 1));
        if (FAILED(hr))
        {
            mesh->Release();
            return hr;
        }
        *out = mesh;
        return D3D_OK;
    }

    // Hands out the mesh's own attribute array, not a copy, and ignores the flags. Writes land at
    // once, but draws follow the old table until UnlockAttributeBuffer. The pointer must not be
    // kept across OptimizeInplace, which replaces the array.
    HRESULT LockAttributeBuffer(DWORD /*flags*/, DWORD** data) override
    {
        if (data == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        *data = attributes_.data();
        return D3D_OK;
    }
    // Rebuilds the ranges from the attributes the caller may have changed. The indices exist only
    // in the index buffer, so they have to be read back for it.
    HRESULT UnlockAttributeBuffer() override
    {
        CMeshData mesh;
        const HRESULT hr = Read(mesh);
        if (SUCCEEDED(hr))
        {
            table_ = d3dx::BuildAttributeTable(mesh.indices, attributes_);
        }
        return hr;
    }

    // Reorders a CPU copy and stores it into new buffers. The output arrays are written only after
    // Store has succeeded, so an error leaves both them and the mesh as they were.
    HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                            ID3DXBuffer** vertexRemap) override
    {
        CMeshData mesh;
        HRESULT hr = Read(mesh);
        if (FAILED(hr))
        {
            return hr;
        }
        if (!d3dx::IsValidMesh(mesh, adjacencyIn))
        {
            return D3DXERR_INVALIDMESH;
        }
        const std::size_t faces = mesh.FaceCount();
        // Three neighbours for each face. Reorder fills this local array rather than the caller's,
        // since the reordered mesh may still fail to be stored.
        std::vector<DWORD> adjacency(faces * 3);
        const d3dx::CReorder reorder =
            d3dx::Reorder(mesh, (flags & D3DXMESHOPT_COMPACT) != 0, (flags & D3DXMESHOPT_ATTRSORT) != 0,
                          adjacencyIn, adjacency.data());
        hr = Store(mesh, std::max<std::size_t>(faces, 1));
        if (FAILED(hr))
        {
            return hr;
        }
        if (adjacencyOut != nullptr)
        {
            // The caller's array needs three entries for each face: 300 for 100 faces.
            std::copy(adjacency.begin(), adjacency.end(), adjacencyOut);
        }
        if (faceRemap != nullptr)
        {
            std::copy(reorder.oldFace.begin(), reorder.oldFace.end(), faceRemap);
        }
        if (vertexRemap != nullptr)
        {
            const std::size_t kept = reorder.oldVertex.size();
            *vertexRemap = nullptr;
            if (SUCCEEDED(D3DXCreateBuffer(DWORD(kept * 4), vertexRemap)) && kept > 0)
            {
                std::memcpy((*vertexRemap)->GetBufferPointer(), reorder.oldVertex.data(), kept * 4);
            }
        }
        return D3D_OK;
    }

private:
    using TMeshObject::TMeshObject;
};

// Keeps the full index and attribute lists and the collapse record on the CPU. Changing the level
// rewrites only the index buffer; the vertex buffer always holds the full mesh, ordered so that a
// level of n vertices uses just the first n.
class CPMesh final : public TMeshObject<ID3DXPMesh>
{
public:
    static HRESULT Create(IDirect3DDevice8* device, DWORD options, const CMeshData& data, DWORD minimum,
                          ID3DXPMesh** out)
    {
        auto* pmesh = new (std::nothrow) CPMesh(device, options);
        if (pmesh == nullptr)
        {
            return E_OUTOFMEMORY;
        }
        // Faces grouped by attribute, so that each level's attribute ranges stay whole.
        CMeshData sorted = data;
        // Compacts and sorts in one go; no adjacency is passed in or wanted back. This has to come
        // before the record is built, because the record refers to the mesh as it is then.
        d3dx::Reorder(sorted, true, true, nullptr, nullptr);
        pmesh->record_ = d3dx::BuildCollapseRecord(sorted);
        const CMeshData ordered = d3dx::Renumber(sorted, pmesh->record_);
        pmesh->fullIndices_ = ordered.indices;
        pmesh->fullAttributes_ = ordered.attributes;
        // The index buffer gets room for the full mesh's faces, so every coarser level fits into
        // it later without a new buffer.
        HRESULT hr = pmesh->Store(ordered, std::max<std::size_t>(ordered.FaceCount(), 1));
        if (SUCCEEDED(hr))
        {
            // The order matters: CoarsestLevel clamps to maximum_ and searches up to it, and the
            // smallest face count is taken at the minimum_ it finds.
            pmesh->maximum_ = DWORD(ordered.VertexCount());
            pmesh->minimum_ = pmesh->CoarsestLevel(minimum);
            pmesh->minFaces_ = pmesh->FaceCountAt(pmesh->minimum_);
        }
        if (FAILED(hr))
        {
            pmesh->Release();
            return hr;
        }
        *out = pmesh;
        return D3D_OK;
    }

    HRESULT SetNumVertices(DWORD vertices) override
    {
        // Requests out of range are moved to the nearest limit rather than refused: with limits 4
        // and 100, asking for 2 gives 4 and asking for 500 gives 100.
        const DWORD n = std::clamp(vertices, minimum_, maximum_);
        std::vector<std::uint32_t> indices;
        std::vector<DWORD> attributes;
        // Each level is made from the full lists, not from the current level, so the detail can go
        // up or down in any order.
        d3dx::FacesAtLevel(record_, fullIndices_, fullAttributes_, n, indices, attributes);
        const HRESULT hr = WriteIndices(indexBuffer_, indices);
        if (FAILED(hr))
        {
            return hr;
        }
        // The counts, attributes and table change together, and only after the indices are
        // written, so that they keep describing the same level.
        vertexCount_ = n;
        attributes_ = std::move(attributes);
        // Uses the member, since the local list has just been moved from.
        table_ = d3dx::BuildAttributeTable(indices, attributes_);
        return D3D_OK;
    }
    DWORD GetMaxVertices() override { return maximum_; }
    DWORD GetMinVertices() override { return minimum_; }
    DWORD GetMaxFaces() override { return DWORD(fullAttributes_.size()); }
    DWORD GetMinFaces() override { return minFaces_; }

private:
    using TMeshObject::TMeshObject;

    // The fewest vertices, no fewer than asked, at which the collapses leave a face: the mesh is
    // never simplified away to nothing. Faces only come back as vertices do.
    DWORD CoarsestLevel(DWORD asked) const
    {
        // A request for 0 becomes 1, and one above the full mesh becomes the full mesh.
        DWORD empty = std::clamp<DWORD>(asked, 1, maximum_);
        if (FaceCountAt(empty) > 0)
        {
            return empty;
        }
        DWORD drawn = maximum_; // the full mesh has faces
        while (empty + 1 < drawn)
        {
            // The loop runs only while there is a level between the two, so middle differs from
            // both and each pass narrows the gap. Halving the difference also avoids overflowing a
            // sum.
            const DWORD middle = empty + (drawn - empty) / 2;
            if (FaceCountAt(middle) > 0)
            {
                drawn = middle;
            }
            else
            {
                empty = middle;
            }
        }
        return drawn;
    }

    // Works out the level's faces and counts them without touching the buffers or the current
    // level. It builds both lists on each call, which is why CoarsestLevel tries as few levels as
    // it can.
    DWORD FaceCountAt(DWORD n) const
    {
        std::vector<std::uint32_t> indices;
        std::vector<DWORD> attributes;
        d3dx::FacesAtLevel(record_, fullIndices_, fullAttributes_, n, indices, attributes);
        return DWORD(attributes.size());
    }

    d3dx::CCollapseRecord record_;
    // The full mesh's faces in the renumbered vertex order, the source of every level. They are
    // set once in Create and not changed after.
    std::vector<std::uint32_t> fullIndices_;
    std::vector<DWORD> fullAttributes_;
    DWORD maximum_ = 0;
    DWORD minimum_ = 1;
    DWORD minFaces_ = 0;
};

// Defined down here because it creates a CMesh, which must be complete by then. The clone may go
// to another device, and takes its pools from the options given here, not from this mesh.
template <class TInterface>
HRESULT TMeshObject<TInterface>::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device,
                                              ID3DXMesh** clone)
{
    if (clone == nullptr || device == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *clone = nullptr;
    CMeshData mesh;
    HRESULT hr = Read(mesh);
    if (FAILED(hr))
    {
        return hr;
    }
    mesh.vertices.resize(vertexCount_ * stride_); // a progressive mesh clones its current level
    auto converted = d3dx::ConvertFvf(mesh, fvf);
    // ConvertFvf gives nothing when it cannot make the format. 32-bit indices are refused because
    // Store makes only 16-bit index buffers.
    if (!converted || (options & D3DXMESH_32BIT))
    {
        return D3DERR_INVALIDCALL;
    }
    return CMesh::Create(device, options, *converted, clone);
}

// Finds out which kind of mesh it has by asking for each interface in turn, then reads it through
// its concrete class.
HRESULT ReadMesh(ID3DXBaseMesh* mesh, CMeshData& data)
{
    void* object = nullptr;
    if (SUCCEEDED(mesh->QueryInterface(IID_ID3DXMesh, &object)))
    {
        // The pointer is turned back into the interface type that Find returned before the cast
        // down to the class. This holds only for meshes created by CMesh::Create, so a foreign
        // implementation of the interface must not be passed in.
        auto* m = static_cast<CMesh*>(static_cast<ID3DXMesh*>(object));
        const HRESULT hr = m->Read(data);
        // Gives back the reference that QueryInterface added.
        m->Release();
        return hr;
    }
    if (SUCCEEDED(mesh->QueryInterface(IID_ID3DXPMesh, &object)))
    {
        auto* m = static_cast<CPMesh*>(static_cast<ID3DXPMesh*>(object));
        const HRESULT hr = m->Read(data);
        // Read copies the full vertex buffer; the current level uses only its first vertices, so
        // the rest is cut off.
        data.vertices.resize(std::size_t(m->GetNumVertices()) * data.stride);
        m->Release();
        return hr;
    }
    return D3DERR_INVALIDCALL;
}

} // namespace

HRESULT D3DXLoadMeshFromXInMemory(const void* data, DWORD size, DWORD options, IDirect3DDevice8* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount,
                                  ID3DXMesh** mesh)
{
    if (mesh == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *mesh = nullptr;
    if (adjacency != nullptr)
    {
        *adjacency = nullptr;
    }
    // A request for the materials is refused before the data is looked at. Callers pass null here
    // and can still get the number of materials through materialCount.
    if (materials != nullptr)
    {
        *materials = nullptr;
        return E_NOTIMPL;
    }
    if (data == nullptr || size == 0 || device == nullptr || (options & D3DXMESH_32BIT))
    {
        return D3DERR_INVALIDCALL;
    }
    const auto loaded = d3dx::ReadXMesh(static_cast<const std::uint8_t*>(data), size);
    if (!loaded)
    {
        return D3DXERR_INVALIDDATA;
    }
    // Kept in a local until the mesh exists, so that a failure never leaves the caller with an
    // adjacency buffer but no mesh.
    ID3DXBuffer* adjacencyBuffer = nullptr;
    if (adjacency != nullptr)
    {
        const auto words = d3dx::GenerateAdjacency(*loaded);
        HRESULT hr = D3DXCreateBuffer(DWORD(words.size() * 4), &adjacencyBuffer);
        if (FAILED(hr))
        {
            return hr;
        }
        std::memcpy(adjacencyBuffer->GetBufferPointer(), words.data(), words.size() * 4);
    }
    const HRESULT hr = CMesh::Create(device, options, *loaded, mesh);
    if (FAILED(hr))
    {
        // Does nothing when no adjacency was asked for, as the pointer is then still null.
        ReleaseAndClear(adjacencyBuffer);
        return hr;
    }
    if (adjacency != nullptr)
    {
        *adjacency = adjacencyBuffer;
    }
    if (materialCount != nullptr)
    {
        *materialCount = loaded->materialCount;
    }
    return D3D_OK;
}

HRESULT D3DXValidMesh(ID3DXMesh* mesh, const DWORD* adjacency, ID3DXBuffer** errors)
{
    if (errors != nullptr)
    {
        *errors = nullptr;
    }
    if (mesh == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    CMeshData data;
    // A failed read returns its own code, which keeps it apart from D3DXERR_INVALIDMESH, the
    // verdict on a mesh that was read.
    HRESULT hr = ReadMesh(mesh, data);
    if (FAILED(hr))
    {
        return hr;
    }
    if (d3dx::IsValidMesh(data, adjacency))
    {
        return D3D_OK;
    }
    if (errors != nullptr)
    {
        const std::string text = "The mesh's indices, attributes or adjacency do not agree.";
        // One byte more than the text, for the terminating zero. If the buffer cannot be made the
        // verdict below stays the same, just without a message.
        if (SUCCEEDED(D3DXCreateBuffer(DWORD(text.size() + 1), errors)))
        {
            std::memcpy((*errors)->GetBufferPointer(), text.c_str(), text.size() + 1);
        }
    }
    return D3DXERR_INVALIDMESH;
}

// The attribute and vertex weights are ignored. minValue is a lower bound on the vertices: the
// finished mesh may have a higher minimum, as CoarsestLevel raises it until a face is left.
HRESULT D3DXGeneratePMesh(ID3DXMesh* mesh, const DWORD* adjacency, const void* /*attributeWeights*/,
                          const float* /*vertexWeights*/, DWORD minValue, DWORD options, ID3DXPMesh** pmesh)
{
    if (pmesh == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *pmesh = nullptr;
    if (mesh == nullptr || adjacency == nullptr || options != D3DXMESHSIMP_VERTEX)
    {
        return D3DERR_INVALIDCALL;
    }
    CMeshData data;
    HRESULT hr = ReadMesh(mesh, data);
    if (FAILED(hr))
    {
        return hr;
    }
    // A mesh without faces is refused here because CoarsestLevel counts on the full mesh having
    // some.
    if (data.FaceCount() == 0 || !d3dx::IsValidMesh(data, adjacency))
    {
        return D3DXERR_INVALIDMESH;
    }
    IDirect3DDevice8* device = nullptr;
    hr = mesh->GetDevice(&device);
    if (FAILED(hr))
    {
        return hr;
    }
    hr = CPMesh::Create(device, mesh->GetOptions(), data, minValue, pmesh);
    // GetDevice added a reference for this function. It is released on success and failure alike,
    // since the new mesh takes one of its own.
    device->Release();
    return hr;
}

HRESULT D3DXComputeBoundingSphere(const void* vertices, DWORD count, DWORD fvf, D3DXVECTOR3* centre,
                                  float* radius)
{
    // Empty for a vertex format it cannot size, so it is tested below before it is used.
    const auto stride = d3dx::StrideOfFvf(fvf);
    if (vertices == nullptr || centre == nullptr || radius == nullptr || !stride || count == 0)
    {
        return D3DERR_INVALIDCALL;
    }
    d3dx::CVec3 c;
    float r = 0;
    d3dx::ComputeBoundingSphere(static_cast<const std::uint8_t*>(vertices), count, *stride, c, r);
    *centre = D3DXVECTOR3(c.x, c.y, c.z);
    *radius = r;
    return D3D_OK;
}

// Reads the whole mesh back from its buffers on each call, so the cost grows with the mesh even
// when the ray misses. A progressive mesh is tested at its current level.
HRESULT D3DXIntersect(ID3DXBaseMesh* mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection,
                      BOOL* hit, DWORD* faceIndex, float* u, float* v, float* distance, ID3DXBuffer** allHits,
                      DWORD* hitCount)
{
    if (allHits != nullptr)
    {
        *allHits = nullptr;
        return E_NOTIMPL;
    }
    if (mesh == nullptr || rayPosition == nullptr || rayDirection == nullptr || hit == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    CMeshData data;
    const HRESULT hr = ReadMesh(mesh, data);
    if (FAILED(hr))
    {
        return hr;
    }
    const auto result =
        d3dx::IntersectRay(data.vertices.data(), data.VertexCount(), data.stride, data.indices.data(),
                           data.FaceCount(), {rayPosition->x, rayPosition->y, rayPosition->z},
                           {rayDirection->x, rayDirection->y, rayDirection->z});
    *hit = result.hit ? TRUE : FALSE;
    // A miss reports face 0, which is also a valid face number, so callers must look at hit first.
    if (faceIndex != nullptr)
    {
        *faceIndex = result.hit ? DWORD(result.face) : 0;
    }
    if (u != nullptr)
    {
        *u = result.u;
    }
    if (v != nullptr)
    {
        *v = result.v;
    }
    if (distance != nullptr)
    {
        *distance = result.distance;
    }
    // Either 1 or 0: it counts the one hit reported, not all the faces the ray passes through.
    if (hitCount != nullptr)
    {
        *hitCount = result.hit ? 1 : 0;
    }
    return D3D_OK;
}
