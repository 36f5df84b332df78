// One walk over the file's objects reads every mesh and frame into bounded tables, checking each count
// against its limit and each index against what it names at the moment it is read; nothing read is
// trusted later. The meshes are then placed by their frames and merged into one, in the file's own
// left-handed coordinates, winding and texture orientation, identical corners shared.
#include "platform/d3dx/detail/XMeshReader.h"

#include "platform/d3dx/detail/XTokenizer.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace d3dx
{
namespace
{

constexpr std::uint32_t kMaxVertices = 65535;
constexpr std::uint32_t kMaxFaces = 1u << 21;
constexpr std::uint32_t kMaxCorners = 256;
constexpr std::uint32_t kMaxListed = 1u << 22;  // normals, colours, weights, materials
// Of the merged mesh: four per vertex of a 16-bit mesh, more than any closed surface (two per vertex)
// even drawn from both sides, and a bound on the later steps' work.
constexpr std::size_t kMaxTriangles = 4 * kMaxMeshVertices;
constexpr std::size_t kMaxFrames = 1u << 16;
constexpr int kMaxDepth = 64;

using CMatrix = std::array<float, 16>; // row vectors: p' = p * M, translation in the last row
constexpr CMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct CFrame
{
    std::size_t parent = 0; // the root (frame 0) is its own parent
    CMatrix local = kIdentity;
    bool hasMatrix = false;
};

// One Mesh object as the file states it.
struct CMeshPart
{
    std::size_t frame = 0;
    std::vector<CVec3> positions;
    std::vector<std::uint32_t> corners;       // per face
    std::vector<std::uint32_t> indices;       // every face's corners, in order
    std::vector<CVec3> normals;               // with MeshNormals
    std::vector<std::uint32_t> normalIndices; // laid out like indices
    std::vector<std::array<float, 2>> uvs;    // with MeshTextureCoords, one per vertex
    std::vector<std::uint32_t> materialIds;   // with MeshMaterialList: one per face, or one for all
    std::uint32_t materialCount = 0;
    bool hasNormals = false;
    bool hasTexture = false;
    bool hasMaterials = false;
};

// Where an object sits: the mesh it belongs to (if any), its frame, and whether it is a frame's own
// child (the only place a FrameTransformMatrix counts).
struct CScope
{
    CMeshPart* mesh = nullptr;
    std::size_t frame = 0;
    bool inFrame = false;
};

class CReader
{
public:
    explicit CReader(CTokenizer& tokens) : tokens_(tokens) { frames_.emplace_back(); }

    // A file with no faces at all is refused here as well: there is nothing to load from it.
    bool File()
    {
        if (!Objects(0, CScope{}) || tokens_.Next().kind != EKind::End)
        {
            return false;
        }
        for (const CMeshPart& part : parts_)
        {
            if (!part.corners.empty())
            {
                return true;
            }
        }
        return false;
    }

    const std::vector<CFrame>& Frames() const { return frames_; }
    const std::vector<CMeshPart>& Parts() const { return parts_; }

private:
    bool Count(std::uint32_t limit, std::uint32_t& value)
    {
        const CToken t = tokens_.Next();
        if (t.kind != EKind::Number || !(t.number >= 0) || t.number > double(limit) ||
            t.number != std::floor(t.number))
        {
            return false;
        }
        value = std::uint32_t(t.number);
        return true;
    }

    // A finite number that a float holds.
    bool Number(float& value)
    {
        const CToken t = tokens_.Next();
        if (t.kind != EKind::Number || !(std::fabs(t.number) <= 3.0e38))
        {
            return false;
        }
        value = float(t.number);
        return true;
    }

    bool Vector(CVec3& v) { return Number(v.x) && Number(v.y) && Number(v.z); }

    bool Numbers(std::uint64_t count)
    {
        float ignored = 0;
        for (std::uint64_t i = 0; i < count; ++i)
        {
            if (!Number(ignored))
            {
                return false;
            }
        }
        return true;
    }

    // Objects until the closing brace of the enclosing one (left unread) or the end of the data.
    bool Objects(int depth, const CScope& scope)
    {
        if (depth > kMaxDepth)
        {
            return false;
        }
        for (;;)
        {
            switch (tokens_.Peek().kind)
            {
            case EKind::End:
                return depth == 0;
            case EKind::Close:
                return depth > 0;
            case EKind::Error:
                return false;
            case EKind::Open: // a reference: { name }
                if (!Reference())
                {
                    return false;
                }
                break;
            case EKind::Name:
                if (!Object(depth, scope))
                {
                    return false;
                }
                break;
            default:
                if (depth == 0)
                {
                    return false;
                }
                tokens_.Next(); // data of an object we do not look into
                break;
            }
        }
    }

    bool Reference()
    {
        tokens_.Next();
        while (tokens_.Peek().kind == EKind::Name || tokens_.Peek().kind == EKind::Other)
        {
            tokens_.Next();
        }
        return tokens_.Next().kind == EKind::Close;
    }

    bool Object(int depth, const CScope& scope)
    {
        const std::string type(tokens_.Next().text);
        // Optional name and GUID before the brace.
        for (int k = 0; k < 2 && tokens_.Peek().kind != EKind::Open; ++k)
        {
            const EKind kind = tokens_.Peek().kind;
            if (kind != EKind::Name && kind != EKind::Other && kind != EKind::Number)
            {
                return depth > 0; // a name used as data in an object we skip
            }
            tokens_.Next();
        }
        if (tokens_.Next().kind != EKind::Open)
        {
            return false;
        }
        if (type == "template")
        {
            return SkipBody();
        }
        const CScope inside{scope.mesh, scope.frame, false};
        bool ok = true;
        if (type == "Mesh")
        {
            CMeshPart part;
            part.frame = scope.frame;
            ok = Mesh(part) && Objects(depth + 1, CScope{&part, scope.frame, false});
            parts_.push_back(std::move(part));
        }
        else if (type == "Frame")
        {
            if (frames_.size() >= kMaxFrames)
            {
                return false;
            }
            frames_.push_back(CFrame{scope.frame});
            ok = Objects(depth + 1, CScope{nullptr, frames_.size() - 1, true});
        }
        else if (scope.inFrame && type == "FrameTransformMatrix")
        {
            ok = FrameMatrix(frames_[scope.frame]) && Objects(depth + 1, inside);
        }
        else if (scope.mesh != nullptr && type == "MeshNormals")
        {
            ok = Normals(*scope.mesh) && Objects(depth + 1, CScope{nullptr, scope.frame, false});
        }
        else if (scope.mesh != nullptr && type == "MeshTextureCoords")
        {
            ok = TextureCoords(*scope.mesh) && Objects(depth + 1, CScope{nullptr, scope.frame, false});
        }
        else if (scope.mesh != nullptr && type == "MeshVertexColors")
        {
            ok = VertexColours(*scope.mesh) && Objects(depth + 1, CScope{nullptr, scope.frame, false});
        }
        else if (scope.mesh != nullptr && type == "MeshMaterialList")
        {
            ok = MaterialList(*scope.mesh, depth + 1);
        }
        else if (scope.mesh != nullptr && type == "SkinWeights")
        {
            ok = SkinWeights(*scope.mesh) && Objects(depth + 1, CScope{nullptr, scope.frame, false});
        }
        else
        {
            ok = Objects(depth + 1, CScope{nullptr, scope.frame, false});
        }
        return ok && tokens_.Next().kind == EKind::Close;
    }

    bool SkipBody()
    {
        int open = 1;
        while (open > 0)
        {
            const CToken t = tokens_.Next();
            if (t.kind == EKind::End || t.kind == EKind::Error)
            {
                return false;
            }
            open += t.kind == EKind::Open ? 1 : t.kind == EKind::Close ? -1 : 0;
        }
        return true;
    }

    bool FrameMatrix(CFrame& frame)
    {
        if (frame.hasMatrix)
        {
            return false; // one place per frame
        }
        frame.hasMatrix = true;
        for (float& value : frame.local)
        {
            if (!Number(value))
            {
                return false;
            }
        }
        return true;
    }

    bool Mesh(CMeshPart& part)
    {
        std::uint32_t vertices = 0, faces = 0;
        if (!Count(kMaxVertices, vertices))
        {
            return false;
        }
        part.positions.resize(vertices);
        for (CVec3& p : part.positions)
        {
            if (!Vector(p))
            {
                return false;
            }
        }
        if (!Count(kMaxFaces, faces))
        {
            return false;
        }
        part.corners.reserve(faces);
        for (std::uint32_t f = 0; f < faces; ++f)
        {
            std::uint32_t corners = 0;
            if (!Count(kMaxCorners, corners) || corners < 3)
            {
                return false;
            }
            for (std::uint32_t k = 0; k < corners; ++k)
            {
                std::uint32_t index = 0;
                if (!Count(kMaxVertices, index) || index >= vertices)
                {
                    return false;
                }
                part.indices.push_back(index);
            }
            part.corners.push_back(corners);
        }
        return true;
    }

    // Normals by face corner: the same faces with the same corner counts, each index a listed normal.
    bool Normals(CMeshPart& part)
    {
        std::uint32_t normals = 0, faces = 0;
        if (part.hasNormals || !Count(kMaxListed, normals))
        {
            return false;
        }
        part.hasNormals = true;
        for (std::uint32_t i = 0; i < normals; ++i)
        {
            CVec3 n;
            if (!Vector(n))
            {
                return false;
            }
            part.normals.push_back(n);
        }
        if (!Count(kMaxFaces, faces) || faces != part.corners.size())
        {
            return false;
        }
        part.normalIndices.reserve(part.indices.size());
        for (std::uint32_t f = 0; f < faces; ++f)
        {
            std::uint32_t corners = 0;
            if (!Count(kMaxCorners, corners) || corners != part.corners[f])
            {
                return false;
            }
            for (std::uint32_t k = 0; k < corners; ++k)
            {
                std::uint32_t index = 0;
                if (!Count(kMaxListed, index) || index >= normals)
                {
                    return false;
                }
                part.normalIndices.push_back(index);
            }
        }
        return true;
    }

    bool TextureCoords(CMeshPart& part)
    {
        std::uint32_t count = 0;
        if (part.hasTexture || !Count(kMaxVertices, count) || count != part.positions.size())
        {
            return false;
        }
        part.hasTexture = true;
        part.uvs.resize(count);
        for (auto& uv : part.uvs)
        {
            if (!Number(uv[0]) || !Number(uv[1]))
            {
                return false;
            }
        }
        return true;
    }

    // Checked, not kept: the merged mesh has no vertex colours.
    bool VertexColours(const CMeshPart& part)
    {
        std::uint32_t count = 0;
        if (!Count(kMaxListed, count))
        {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint32_t index = 0;
            if (!Count(kMaxVertices, index) || index >= part.positions.size() || !Numbers(4))
            {
                return false;
            }
        }
        return true;
    }

    // The list's materials follow it, exactly as many as it declares: each an object with its
    // colours, power, specular and emissive colours before any children (a texture file name), or a
    // reference to a material given elsewhere in the file.
    bool MaterialList(CMeshPart& part, int depth)
    {
        if (part.hasMaterials || !MaterialIds(part))
        {
            return false;
        }
        part.hasMaterials = true;
        for (std::uint32_t i = 0; i < part.materialCount; ++i)
        {
            if (tokens_.Peek().kind == EKind::Open)
            {
                if (!Reference())
                {
                    return false;
                }
                continue;
            }
            if (tokens_.Next().text != "Material")
            {
                return false;
            }
            if (tokens_.Peek().kind == EKind::Name)
            {
                tokens_.Next();
            }
            if (tokens_.Next().kind != EKind::Open || !Numbers(11) || !Objects(depth + 1, CScope{}) ||
                tokens_.Next().kind != EKind::Close)
            {
                return false;
            }
        }
        return tokens_.Peek().kind == EKind::Close;
    }

    bool MaterialIds(CMeshPart& part)
    {
        std::uint32_t count = 0;
        if (!Count(kMaxListed, part.materialCount) || !Count(kMaxFaces, count))
        {
            return false;
        }
        if (count != part.corners.size() && count != 1)
        {
            return false;
        }
        part.materialIds.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint32_t id = 0;
            if (!Count(kMaxListed, id) || id >= part.materialCount)
            {
                return false;
            }
            part.materialIds.push_back(id);
        }
        return true;
    }

    // Checked, not kept: the merged mesh is not skinned.
    bool SkinWeights(const CMeshPart& part)
    {
        std::uint32_t count = 0;
        if (tokens_.Next().kind != EKind::String || !Count(kMaxListed, count))
        {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint32_t index = 0;
            if (!Count(kMaxVertices, index) || index >= part.positions.size())
            {
                return false;
            }
        }
        return Numbers(std::uint64_t(count) + 16);
    }

    CTokenizer& tokens_;
    std::vector<CFrame> frames_;
    std::vector<CMeshPart> parts_;
};

CMatrix Multiply(const CMatrix& a, const CMatrix& b)
{
    CMatrix m{};
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
            {
                sum += a[r * 4 + k] * b[k * 4 + c];
            }
            m[r * 4 + c] = sum;
        }
    }
    return m;
}

CVec3 TransformPoint(const CVec3& p, const CMatrix& m)
{
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

// Normals follow the inverse transpose of the upper 3x3; its cofactors, signed by the determinant,
// point the same way, and the length is set afterwards.
CMatrix NormalMatrix(const CMatrix& m)
{
    auto at = [&](int r, int c) { return m[r * 4 + c]; };
    CMatrix n{};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            n[r * 4 + c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
        }
    }
    const float det = at(0, 0) * n[0] + at(0, 1) * n[1] + at(0, 2) * n[2];
    if (det < 0)
    {
        for (float& v : n)
        {
            v = -v;
        }
    }
    return n;
}

CVec3 TransformNormal(const CVec3& v, const CMatrix& n)
{
    CVec3 out{v.x * n[0] + v.y * n[4] + v.z * n[8], v.x * n[1] + v.y * n[5] + v.z * n[9],
              v.x * n[2] + v.y * n[6] + v.z * n[10]};
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    if (length > 0 && std::isfinite(length))
    {
        out = {out.x / length, out.y / length, out.z / length};
    }
    return out;
}

struct CVertexKey
{
    std::array<float, 8> values{}; // position, normal, texture coordinate
    // Compares bits, not numbers: 0.0 and -0.0 stay two vertices, and a NaN equals itself, so it
    // can still be found in the map. The hash reads the same 32 bytes, which keeps the two in
    // agreement.
    bool operator==(const CVertexKey& o) const
    {
        return std::memcmp(values.data(), o.values.data(), 32) == 0;
    }
};

struct CVertexHash
{
    std::size_t operator()(const CVertexKey& k) const
    {
        std::uint32_t words[8];
        std::memcpy(words, k.values.data(), sizeof words);
        std::size_t h = 1469598103u;
        for (std::uint32_t w : words)
        {
            h = (h ^ w) * 1099511628211ull;
        }
        return h;
    }
};

// The parts, placed by their frames, as one mesh: polygons split into fans, identical corners shared,
// each part's material ids after those of the parts before it (a part without a list has one).
class CMerger
{
public:
    CMerger(bool normals, bool texture) : normals_(normals), texture_(texture)
    {
        mesh_.fvf = kFvfXyz | (normals ? kFvfNormal : 0) | (texture ? kFvfTex1 : 0);
        mesh_.stride = *StrideOfFvf(mesh_.fvf);
    }

    bool Add(const CMeshPart& part, const CMatrix& world)
    {
        const CMatrix normalMatrix = NormalMatrix(world);
        const DWORD base = mesh_.materialCount;
        mesh_.materialCount += part.hasMaterials ? part.materialCount : 1;
        std::size_t first = 0; // the face's first corner in part.indices
        for (std::size_t f = 0; f < part.corners.size(); ++f)
        {
            const DWORD material =
                base +
                (part.materialIds.empty() ? 0 : part.materialIds[part.materialIds.size() == 1 ? 0 : f]);
            for (std::uint32_t k = 1; k + 1 < part.corners[f]; ++k)
            {
                if (mesh_.attributes.size() >= kMaxTriangles)
                {
                    return false;
                }
                for (std::size_t corner : {first, first + k, first + k + 1})
                {
                    std::uint32_t vertex = 0;
                    if (!Corner(part, corner, world, normalMatrix, vertex))
                    {
                        return false;
                    }
                    mesh_.indices.push_back(vertex);
                }
                mesh_.attributes.push_back(material);
            }
            first += part.corners[f];
        }
        return true;
    }

    CMeshData Take() { return std::move(mesh_); }

private:
    bool Corner(const CMeshPart& part, std::size_t corner, const CMatrix& world, const CMatrix& normalMatrix,
                std::uint32_t& vertex)
    {
        const std::uint32_t index = part.indices[corner];
        const CVec3 p = TransformPoint(part.positions[index], world);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        {
            return false;
        }
        CVertexKey key;
        key.values[0] = p.x;
        key.values[1] = p.y;
        key.values[2] = p.z;
        if (part.hasNormals)
        {
            const CVec3 n = TransformNormal(part.normals[part.normalIndices[corner]], normalMatrix);
            if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
            {
                return false;
            }
            key.values[3] = n.x;
            key.values[4] = n.y;
            key.values[5] = n.z;
        }
        if (part.hasTexture)
        {
            key.values[6] = part.uvs[index][0];
            key.values[7] = part.uvs[index][1];
        }
        const auto [found, added] = known_.emplace(key, std::uint32_t(known_.size()));
        if (added)
        {
            if (known_.size() > kMaxMeshVertices)
            {
                return false;
            }
            AppendVertex(key);
        }
        vertex = found->second;
        return true;
    }

    void AppendVertex(const CVertexKey& key)
    {
        const std::size_t at = mesh_.vertices.size();
        mesh_.vertices.resize(at + mesh_.stride);
        std::uint8_t* out = mesh_.vertices.data() + at;
        std::memcpy(out, &key.values[0], 12);
        std::size_t offset = 12;
        if (normals_)
        {
            std::memcpy(out + offset, &key.values[3], 12);
            offset += 12;
        }
        if (texture_)
        {
            std::memcpy(out + offset, &key.values[6], 8);
        }
    }

    bool normals_;
    bool texture_;
    CMeshData mesh_;
    std::unordered_map<CVertexKey, std::uint32_t, CVertexHash> known_;
};

std::optional<CMeshData> Merge(const CReader& reader)
{
    // Frames are numbered in file order, so a parent's placement is known before its children's.
    std::vector<CMatrix> world;
    world.reserve(reader.Frames().size());
    for (const CFrame& frame : reader.Frames())
    {
        world.push_back(world.empty() ? frame.local : Multiply(frame.local, world[frame.parent]));
    }
    // The merged mesh carries normals and texture coordinates when any part has them.
    bool normals = false, texture = false;
    for (const CMeshPart& part : reader.Parts())
    {
        normals = normals || part.hasNormals;
        texture = texture || part.hasTexture;
    }
    CMerger merger(normals, texture);
    for (const CMeshPart& part : reader.Parts())
    {
        if (!merger.Add(part, world[part.frame]))
        {
            return std::nullopt;
        }
    }
    CMeshData mesh = merger.Take();
    if (mesh.FaceCount() == 0 || !IsValidMesh(mesh, nullptr))
    {
        return std::nullopt;
    }
    return mesh;
}

} // namespace

std::optional<CMeshData> ReadXMesh(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size < kXHeaderSize || std::memcmp(data, "xof ", 4) != 0)
    {
        return std::nullopt;
    }
    const bool text = std::memcmp(data + 8, "txt ", 4) == 0;
    const bool binary = std::memcmp(data + 8, "bin ", 4) == 0;
    const bool floats32 = std::memcmp(data + 12, "0032", 4) == 0;
    const bool floats64 = std::memcmp(data + 12, "0064", 4) == 0;
    if (!(text || binary) || !(floats32 || floats64))
    {
        return std::nullopt; // compressed files are not read
    }
    CTokenizer tokens(data, size, binary, floats64);
    CReader reader(tokens);
    if (!reader.File())
    {
        return std::nullopt;
    }
    return Merge(reader);
}

} // namespace d3dx
