// Meshes loaded from X files, their optimisation and validation, progressive meshes, bounding
// spheres and ray tests. Meshes keep 16-bit indices; their vertex formats hold a position and
// optionally a normal, a diffuse colour and one 2D texture coordinate set.
#pragma once

#include "platform/d3dx/d3dx8core.h"

// Mesh options: where the vertex and index buffers live.
constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_VB_SYSTEMMEM = 0x010;
constexpr DWORD D3DXMESH_VB_MANAGED = 0x020;
constexpr DWORD D3DXMESH_IB_SYSTEMMEM = 0x100;
constexpr DWORD D3DXMESH_IB_MANAGED = 0x200;
constexpr DWORD D3DXMESH_SYSTEMMEM = D3DXMESH_VB_SYSTEMMEM | D3DXMESH_IB_SYSTEMMEM;
constexpr DWORD D3DXMESH_MANAGED = D3DXMESH_VB_MANAGED | D3DXMESH_IB_MANAGED;

// OptimizeInplace flags.
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;

// Progressive-mesh simplification by vertex or by face count.
constexpr DWORD D3DXMESHSIMP_VERTEX = 0x1;
constexpr DWORD D3DXMESHSIMP_FACE = 0x2;

extern const IID IID_ID3DXBaseMesh;
extern const IID IID_ID3DXMesh;
extern const IID IID_ID3DXPMesh;

// A run of faces of one attribute (material) and the vertices they use.
struct D3DXATTRIBUTERANGE
{
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};

struct ID3DXMesh;

struct ID3DXBaseMesh : IUnknown
{
    // Draws the faces of one attribute with the mesh's buffers and vertex format (which it binds).
    virtual HRESULT DrawSubset(DWORD attribute) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;
    virtual DWORD GetOptions() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    // A plain mesh of the same faces in another vertex format: shared components copied, new ones 0.
    virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** clone) = 0;
    // Referenced buffers that the caller releases.
    virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** buffer) = 0;
    virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** buffer) = 0;
    virtual HRESULT LockVertexBuffer(DWORD flags, BYTE** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, BYTE** data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    // With a null table only the number of ranges is given.
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
};

struct ID3DXMesh : ID3DXBaseMesh
{
    // One attribute a face; changes take effect at the unlock.
    virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
    // D3DXMESHOPT_COMPACT drops vertices no face uses; D3DXMESHOPT_ATTRSORT orders the faces by
    // attribute (keeping their order within one). The adjacency (3 a face) follows the faces; the
    // face remap gets the old number of each new face, the vertex remap buffer the old number of
    // each new vertex.
    virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                    DWORD* faceRemap, ID3DXBuffer** vertexRemap) = 0;
};

// A mesh whose vertices can be taken away one at a time and given back: at n vertices it uses
// vertices 0 .. n - 1 only, each a valid simplification of the one above.
struct ID3DXPMesh : ID3DXBaseMesh
{
    // n is clamped to the minimum and maximum.
    virtual HRESULT SetNumVertices(DWORD vertices) = 0;
    virtual DWORD GetMaxVertices() = 0;
    virtual DWORD GetMinVertices() = 0;
    virtual DWORD GetMaxFaces() = 0;
    virtual DWORD GetMinFaces() = 0;
};

// Reads every mesh of the X file (text or binary, uncompressed) into one: frames' transformations
// applied, one attribute a face naming its material, the material count given. The adjacency
// buffer holds 3 words a face (vertices at one position count as one). A materials buffer is not
// made (the call fails with E_NOTIMPL when one is asked for).
HRESULT D3DXLoadMeshFromXInMemory(const void* data, DWORD size, DWORD options, IDirect3DDevice8* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount,
                                  ID3DXMesh** mesh);

// Indices within the vertices, attributes one per face, adjacency (when given) naming faces that
// name the face back. D3DXERR_INVALIDMESH otherwise, with a text in the errors buffer when one is
// asked for.
HRESULT D3DXValidMesh(ID3DXMesh* mesh, const DWORD* adjacency, ID3DXBuffer** errors);

// A progressive mesh of the mesh's faces, simplified by vertex (D3DXMESHSIMP_VERTEX only) down to
// minValue vertices, or to the fewest at which a face is left when that is more; set to its
// maximum. Attribute and vertex weights are not used.
HRESULT D3DXGeneratePMesh(ID3DXMesh* mesh, const DWORD* adjacency, const void* attributeWeights,
                          const float* vertexWeights, DWORD minValue, DWORD options, ID3DXPMesh** pmesh);

// Centre: the mean of the positions; radius: the largest distance from it.
HRESULT D3DXComputeBoundingSphere(const void* vertices, DWORD count, DWORD fvf, D3DXVECTOR3* centre,
                                  float* radius);

// The nearest face that the ray position + t x direction (t >= 0) meets, from either side: hit, its
// face, its barycentric u and v and t (in lengths of the direction). A list of all hits is not made
// (E_NOTIMPL when one is asked for).
HRESULT D3DXIntersect(ID3DXBaseMesh* mesh, const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection,
                      BOOL* hit, DWORD* faceIndex, float* u, float* v, float* distance, ID3DXBuffer** allHits,
                      DWORD* hitCount);
