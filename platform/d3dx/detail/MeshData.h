// A mesh as the mesh objects keep it on the CPU side: vertices in their vertex format, three indices per
// face and one material (attribute) id per face.
#pragma once

#include "platform/win32/win32.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace d3dx
{

// Vertex format bits the mesh code understands.
constexpr DWORD kFvfXyz = 0x002;
constexpr DWORD kFvfNormal = 0x010;
constexpr DWORD kFvfDiffuse = 0x040;
constexpr DWORD kFvfTex1 = 0x100;

// Marks "no neighbour" in an adjacency array.
constexpr DWORD kNoNeighbour = 0xffffffffu;

// Meshes keep 16-bit indices, so no mesh has more vertices than this.
constexpr std::size_t kMaxMeshVertices = 65535;

struct CVec3
{
    float x = 0, y = 0, z = 0;
};

// Byte size of one vertex of `fvf`, or nothing for a format the mesh code does not handle (a position
// is required; a normal, a diffuse colour and one 2D texture coordinate set are optional).
std::optional<std::size_t> StrideOfFvf(DWORD fvf);

struct CMeshData
{
    DWORD fvf = kFvfXyz;
    std::size_t stride = 12;
    std::vector<std::uint8_t> vertices; // VertexCount() * stride bytes
    std::vector<std::uint32_t> indices; // 3 per face
    std::vector<DWORD> attributes;      // 1 per face
    DWORD materialCount = 0;

    std::size_t VertexCount() const { return stride == 0 ? 0 : vertices.size() / stride; }
    std::size_t FaceCount() const { return attributes.size(); }

    CVec3 Position(std::size_t vertex) const
    {
        CVec3 p;
        std::memcpy(&p, vertices.data() + vertex * stride, sizeof p);
        return p;
    }
};

// The same vertices in another format: shared components copied, new ones zero.
std::optional<CMeshData> ConvertFvf(const CMeshData& mesh, DWORD fvf);

// Neighbour faces across edges 0-1, 1-2 and 2-0 of every face. Vertices at the same position count as
// one, so faces meet across texture seams.
std::vector<DWORD> GenerateAdjacency(const CMeshData& mesh);

// Every index names a vertex, every attribute a material, and the adjacency (3 per face) names faces
// that name this face back.
bool IsValidMesh(const CMeshData& mesh, const DWORD* adjacency);

// What a reordering did: the old number of every face and of every vertex, in their new order.
struct CReorder
{
    std::vector<std::uint32_t> oldFace;
    std::vector<std::uint32_t> oldVertex;
};

// With compact, drops the vertices no face uses (the others keep their order); with sort, orders the
// faces by attribute (keeping their order within one). The adjacency follows the faces; adjacencyIn
// may be null (it is then generated), and so may adjacencyOut (3 words a face).
CReorder Reorder(CMeshData& mesh, bool compact, bool sort, const DWORD* adjacencyIn, DWORD* adjacencyOut);

// The first face of each attribute and the number of its faces, for attribute-sorted faces.
struct CAttributeRange
{
    DWORD attribute = 0;
    DWORD faceStart = 0;
    DWORD faceCount = 0;
    DWORD vertexStart = 0; // lowest vertex index the range's faces use
    DWORD vertexCount = 0; // highest minus lowest plus one
};
std::vector<CAttributeRange> BuildAttributeTable(const std::vector<std::uint32_t>& indices,
                                                 const std::vector<DWORD>& attributes);

// Mean of the positions and the largest distance from it.
bool ComputeBoundingSphere(const std::uint8_t* vertices, std::size_t count, std::size_t stride, CVec3& centre,
                           float& radius);

// Nearest intersection of the ray origin + t * direction (t >= 0) with the triangles, either side.
struct CRayHit
{
    bool hit = false;
    std::size_t face = 0;
    float distance = 0;
    float u = 0, v = 0;
};
CRayHit IntersectRay(const std::uint8_t* vertices, std::size_t vertexCount, std::size_t stride,
                     const std::uint32_t* indices, std::size_t faceCount, CVec3 origin, CVec3 direction);

} // namespace d3dx
