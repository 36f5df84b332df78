// Format conversion, adjacency, validation, compaction, attribute sorting, bounding sphere and ray test.
#include "platform/d3dx/detail/MeshData.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

namespace d3dx
{
namespace
{

// Formats with a bit outside this mask are refused by StrideOfFvf. A new component needs its bit
// here plus matching steps in LayoutOf, StrideOfFvf and ConvertFvf, or offsets and strides stop
// agreeing.
constexpr DWORD kKnownFvfBits = kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfTex1;

// Offsets of the optional components inside a vertex of `fvf`; -1 when absent.
struct CLayout
{
    int normal = -1, diffuse = -1, tex = -1;
};

// Adds up offsets in the fixed order position, normal, diffuse, texture coordinates, so a
// component's place depends on which earlier ones are present. With normal and texture but no
// diffuse, the result is normal 12, diffuse -1, tex 24. The format itself is not checked here.
CLayout LayoutOf(DWORD fvf)
{
    CLayout layout;
    int offset = 12;
    if (fvf & kFvfNormal)
    {
        layout.normal = offset;
        offset += 12;
    }
    if (fvf & kFvfDiffuse)
    {
        layout.diffuse = offset;
        offset += 4;
    }
    if (fvf & kFvfTex1)
    {
        layout.tex = offset;
    }
    return layout;
}

CVec3 Sub(CVec3 a, CVec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
CVec3 Cross(CVec3 a, CVec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(CVec3 a, CVec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

CVec3 ReadPosition(const std::uint8_t* vertices, std::size_t stride, std::size_t i)
{
    CVec3 p;
    std::memcpy(&p, vertices + i * stride, sizeof p);
    return p;
}

// Compares raw float bits with no tolerance, so two positions are the same only when their bytes
// are. 0.0 and -0.0 therefore count as different places.
struct CPositionKey
{
    std::uint32_t bits[3];
    bool operator==(const CPositionKey& o) const { return std::equal(bits, bits + 3, o.bits); }
};

struct CPositionHash
{
    std::size_t operator()(const CPositionKey& k) const
    {
        return (std::size_t(k.bits[0]) * 73856093u) ^ (std::size_t(k.bits[1]) * 19349663u) ^
               (std::size_t(k.bits[2]) * 83492791u);
    }
};

} // namespace

// The sizes must match the steps in LayoutOf. Position, normal and one texture set (0x112) give 12
// + 12 + 8 = 32 bytes.
std::optional<std::size_t> StrideOfFvf(DWORD fvf)
{
    if ((fvf & kFvfXyz) == 0 || (fvf & ~kKnownFvfBits) != 0)
    {
        return std::nullopt;
    }
    std::size_t stride = 12;
    stride += (fvf & kFvfNormal) ? 12 : 0;
    stride += (fvf & kFvfDiffuse) ? 4 : 0;
    stride += (fvf & kFvfTex1) ? 8 : 0;
    return stride;
}

// Works out the component offsets on both sides and copies what the two formats share, vertex by
// vertex. The source is read with its own stride, so mesh.fvf and mesh.stride have to describe the
// same layout. An unsupported target format yields nullopt before anything is built.
std::optional<CMeshData> ConvertFvf(const CMeshData& mesh, DWORD fvf)
{
    const auto stride = StrideOfFvf(fvf);
    if (!stride)
    {
        return std::nullopt;
    }
    CMeshData out;
    out.fvf = fvf;
    out.stride = *stride;
    out.indices = mesh.indices;
    out.attributes = mesh.attributes;
    out.materialCount = mesh.materialCount;
    const std::size_t count = mesh.VertexCount();
    // The zero fill is what gives components missing from the source their value, since the loop
    // below writes shared ones only.
    out.vertices.assign(count * out.stride, 0);
    const CLayout from = LayoutOf(mesh.fvf), to = LayoutOf(fvf);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t* src = mesh.vertices.data() + i * mesh.stride;
        std::uint8_t* dst = out.vertices.data() + i * out.stride;
        std::memcpy(dst, src, 12);
        if (from.normal >= 0 && to.normal >= 0)
        {
            std::memcpy(dst + to.normal, src + from.normal, 12);
        }
        if (from.diffuse >= 0 && to.diffuse >= 0)
        {
            std::memcpy(dst + to.diffuse, src + from.diffuse, 4);
        }
        if (from.tex >= 0 && to.tex >= 0)
        {
            std::memcpy(dst + to.tex, src + from.tex, 8);
        }
    }
    return out;
}

// Pairs up edges in one pass over the faces: an edge waits in a map until a later face brings the
// same edge in the opposite direction. Indices are used unchecked to look up rep, so they must
// already be below VertexCount().
std::vector<DWORD> GenerateAdjacency(const CMeshData& mesh)
{
    const std::size_t faces = mesh.FaceCount();
    // Representative vertex per position, so that seam vertices count as one.
    std::vector<std::uint32_t> rep(mesh.VertexCount());
    std::unordered_map<CPositionKey, std::uint32_t, CPositionHash> first;
    for (std::size_t i = 0; i < rep.size(); ++i)
    {
        CVec3 p = mesh.Position(i);
        CPositionKey key;
        std::memcpy(key.bits, &p, sizeof key.bits);
        // emplace leaves an existing entry alone, so rep holds the lowest vertex number at that
        // position. If vertices 0 and 5 coincide, both get 0.
        rep[i] = first.emplace(key, std::uint32_t(i)).first->second;
    }
    std::vector<DWORD> adjacency(faces * 3, kNoNeighbour);
    // Directed edge (a, b) of a face meets the edge (b, a) of its neighbour; the first unpaired match wins.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> open;
    for (std::size_t f = 0; f < faces; ++f)
    {
        for (int k = 0; k < 3; ++k)
        {
            const std::uint32_t a = rep[mesh.indices[f * 3 + k]], b = rep[mesh.indices[f * 3 + (k + 1) % 3]];
            // An edge whose ends coincide would be its own reverse, so it is left without a
            // neighbour.
            if (a == b)
            {
                continue;
            }
            // A slot encodes face and edge together: edge 1 of face 2 is slot 7, and 7 / 3 gives
            // the face back.
            const std::uint32_t slot = std::uint32_t(f * 3 + k);
            auto match = open.find({b, a});
            // The face test keeps a folded face such as a, b, a from becoming its own neighbour,
            // which IsValidMesh refuses. When several edges wait under one key, the one stored
            // last is taken.
            if (match != open.end() && !match->second.empty() && match->second.back() / 3 != f)
            {
                const std::uint32_t other = match->second.back();
                match->second.pop_back();
                // Both sides are written together, which keeps the adjacency mutual, and the
                // popped edge cannot be paired again.
                adjacency[slot] = other / 3;
                adjacency[other] = DWORD(f);
                continue;
            }
            open[{a, b}].push_back(slot);
        }
    }
    return adjacency;
}

bool IsValidMesh(const CMeshData& mesh, const DWORD* adjacency)
{
    const std::size_t faces = mesh.FaceCount(), vertices = mesh.VertexCount();
    // FaceCount() comes from the attributes, so this comparison is what keeps the f * 3 + k
    // lookups below inside the index array.
    if (mesh.indices.size() != faces * 3)
    {
        return false;
    }
    for (std::size_t f = 0; f < faces; ++f)
    {
        // The lower bound of 1 lets a mesh without materials use attribute 0.
        if (mesh.attributes[f] >= std::max<DWORD>(mesh.materialCount, 1))
        {
            return false;
        }
        for (int k = 0; k < 3; ++k)
        {
            if (mesh.indices[f * 3 + k] >= vertices)
            {
                return false;
            }
        }
    }
    if (adjacency == nullptr)
    {
        return true;
    }
    for (std::size_t f = 0; f < faces; ++f)
    {
        for (int k = 0; k < 3; ++k)
        {
            const DWORD n = adjacency[f * 3 + k];
            if (n == kNoNeighbour)
            {
                continue;
            }
            // The range test has to come before the neighbour's own three entries are read through
            // back.
            if (n >= faces || n == f)
            {
                return false;
            }
            const DWORD* back = adjacency + std::size_t(n) * 3;
            if (back[0] != f && back[1] != f && back[2] != f)
            {
                return false;
            }
        }
    }
    return true;
}

// Builds the new face order, then the new vertex order, and rewrites indices, attributes and
// adjacency through both. Indices must be valid, and adjacencyIn, when given, must hold three
// entries per face. It is copied first, so adjacencyOut may point to the same array.
CReorder Reorder(CMeshData& mesh, bool compact, bool sort, const DWORD* adjacencyIn, DWORD* adjacencyOut)
{
    const std::size_t faces = mesh.FaceCount(), vertexCount = mesh.VertexCount();
    const std::vector<DWORD> adjacency =
        adjacencyIn ? std::vector<DWORD>(adjacencyIn, adjacencyIn + faces * 3) : GenerateAdjacency(mesh);
    CReorder reorder;
    reorder.oldFace.resize(faces);
    std::iota(reorder.oldFace.begin(), reorder.oldFace.end(), 0u);
    if (sort)
    {
        std::stable_sort(reorder.oldFace.begin(), reorder.oldFace.end(),
                         [&](std::uint32_t a, std::uint32_t b)
                         { return mesh.attributes[a] < mesh.attributes[b]; });
    }
    // The inverse of oldFace, needed because adjacency entries hold old face numbers. An oldFace
    // of {2, 0, 1} gives a newFace of {1, 2, 0}.
    std::vector<DWORD> newFace(faces);
    for (std::size_t i = 0; i < faces; ++i)
    {
        newFace[reorder.oldFace[i]] = DWORD(i);
    }
    // Without compact every vertex starts out as used, so the loop below keeps them all and the
    // numbering stays as it was.
    std::vector<bool> used(vertexCount, !compact);
    for (std::uint32_t index : mesh.indices)
    {
        used[index] = true;
    }
    std::vector<std::uint32_t> newVertex(vertexCount, 0);
    std::vector<std::uint8_t> vertices;
    for (std::size_t v = 0; v < vertexCount; ++v)
    {
        if (used[v])
        {
            // The size before the push is the vertex's new number. With vertices 0 and 2 used out
            // of three, oldVertex is {0, 2} and newVertex is {0, 0, 1}; the middle 0 is not read,
            // as no index names vertex 1.
            newVertex[v] = std::uint32_t(reorder.oldVertex.size());
            reorder.oldVertex.push_back(std::uint32_t(v));
            vertices.insert(vertices.end(), mesh.vertices.begin() + std::ptrdiff_t(v * mesh.stride),
                            mesh.vertices.begin() + std::ptrdiff_t((v + 1) * mesh.stride));
        }
    }
    std::vector<std::uint32_t> indices(faces * 3);
    std::vector<DWORD> attributes(faces), newAdjacency(faces * 3);
    for (std::size_t i = 0; i < faces; ++i)
    {
        const std::uint32_t old = reorder.oldFace[i];
        attributes[i] = mesh.attributes[old];
        for (int k = 0; k < 3; ++k)
        {
            indices[i * 3 + k] = newVertex[mesh.indices[old * 3 + k]];
            const DWORD n = adjacency[old * 3 + k];
            // Corners keep their order, so slot k still belongs to edge k. The range test turns
            // kNoNeighbour, and any other number past the last face, into kNoNeighbour instead of
            // indexing newFace with it.
            newAdjacency[i * 3 + k] = n < faces ? newFace[n] : kNoNeighbour;
        }
    }
    // The mesh is replaced only now because the loops above still read its old arrays.
    mesh.vertices = std::move(vertices);
    mesh.indices = std::move(indices);
    mesh.attributes = std::move(attributes);
    if (adjacencyOut != nullptr)
    {
        std::copy(newAdjacency.begin(), newAdjacency.end(), adjacencyOut);
    }
    return reorder;
}

// Opens a range whenever the attribute differs from the previous face's, so unsorted faces can
// give one attribute several ranges. Needs three indices per attribute entry.
std::vector<CAttributeRange> BuildAttributeTable(const std::vector<std::uint32_t>& indices,
                                                 const std::vector<DWORD>& attributes)
{
    std::vector<CAttributeRange> table;
    for (std::size_t f = 0; f < attributes.size(); ++f)
    {
        if (table.empty() || table.back().attribute != attributes[f])
        {
            table.push_back({attributes[f], DWORD(f), 0, 0xffffffffu, 0});
        }
        CAttributeRange& range = table.back();
        ++range.faceCount;
        // Recovers the highest index from start and count; a count of 0 marks a fresh range.
        // Indices 4, 6, 5 give start 4 and count 3; a following face 2, 4, 8 starts from last = 6
        // and ends with start 2 and count 7.
        DWORD last = range.vertexCount == 0 ? 0 : range.vertexStart + range.vertexCount - 1;
        for (int k = 0; k < 3; ++k)
        {
            const DWORD index = indices[f * 3 + k];
            range.vertexStart = std::min(range.vertexStart, index);
            last = std::max(last, index);
        }
        range.vertexCount = last - range.vertexStart + 1;
    }
    return table;
}

bool ComputeBoundingSphere(const std::uint8_t* vertices, std::size_t count, std::size_t stride, CVec3& centre,
                           float& radius)
{
    // On failure centre and radius are left untouched.
    if (vertices == nullptr || count == 0 || stride < 12)
    {
        return false;
    }
    double sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < count; ++i)
    {
        const CVec3 p = ReadPosition(vertices, stride, i);
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    // The centre is rounded to float before the second pass, so the radius is measured from the
    // very point the caller receives.
    centre = {float(sum[0] / double(count)), float(sum[1] / double(count)), float(sum[2] / double(count))};
    double largest = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const CVec3 d = Sub(ReadPosition(vertices, stride, i), centre);
        largest = std::max(largest, double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    }
    radius = float(std::sqrt(largest));
    return true;
}

// Solves origin + t * direction = p0 + u * e1 + v * e2 for each face. The distance is t, counted
// in lengths of direction, so it is a true distance only for a unit vector. A negative det is
// accepted too, which makes both sides of a face hittable.
CRayHit IntersectRay(const std::uint8_t* vertices, std::size_t vertexCount, std::size_t stride,
                     const std::uint32_t* indices, std::size_t faceCount, CVec3 origin, CVec3 direction)
{
    CRayHit best;
    for (std::size_t f = 0; f < faceCount; ++f)
    {
        const std::uint32_t* face = indices + f * 3;
        if (face[0] >= vertexCount || face[1] >= vertexCount || face[2] >= vertexCount)
        {
            continue;
        }
        const CVec3 p0 = ReadPosition(vertices, stride, face[0]);
        const CVec3 e1 = Sub(ReadPosition(vertices, stride, face[1]), p0);
        const CVec3 e2 = Sub(ReadPosition(vertices, stride, face[2]), p0);
        const CVec3 p = Cross(direction, e2);
        const float det = Dot(e1, p);
        if (det == 0 || !std::isfinite(det))
        {
            continue; // parallel to the face, a degenerate face or a zero direction
        }
        const float inverse = 1.0f / det;
        const CVec3 s = Sub(origin, p0);
        const float u = Dot(s, p) * inverse;
        // Written as a negated condition so that a NaN, which fails both comparisons, is rejected
        // as well.
        if (!(u >= 0 && u <= 1))
        {
            continue;
        }
        const CVec3 q = Cross(s, e1);
        const float v = Dot(direction, q) * inverse;
        if (!(v >= 0 && u + v <= 1))
        {
            continue;
        }
        const float t = Dot(e2, q) * inverse;
        // The strict comparison keeps the lower face number when two faces are hit at the same
        // distance.
        if (t >= 0 && (!best.hit || t < best.distance))
        {
            best = {true, f, t, u, v};
        }
    }
    return best;
}

} // namespace d3dx
