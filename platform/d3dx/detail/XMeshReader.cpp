// The parsing is assimp's, after our own structural check. It hands the data over in its own right-handed
// convention, per material mesh, with corners unshared; the flags below turn it back into the file's own
// left-handed coordinates, winding and texture orientation, and identical vertices are joined again when the
// parts are merged.
#include "platform/d3dx/detail/XMeshReader.h"

#include "platform/d3dx/detail/XFileCheck.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <unordered_map>

namespace d3dx
{
namespace
{

// Turns X-file bytes into one indexed triangle mesh. ReadXMesh runs the structural check, lets
// assimp parse, and gives the scene to CMerger, which walks the node tree, bakes each node's
// accumulated transformation into the vertices and appends the result to a single CMeshData. The
// table of known vertices is shared by the parts, so equal vertices join across materials as well.
// A failed step returns an empty optional and drops whatever was built so far.
constexpr unsigned kImportFlags = aiProcess_ConvertToLeftHanded | aiProcess_Triangulate |
                                  aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure;

struct CVertexKey
{
    std::array<float, 8> values; // position, normal, texture coordinate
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

class CMerger
{
public:
    CMerger(const aiScene& scene, bool normals, bool texture)
        : scene_(scene), normals_(normals), texture_(texture)
    {
        // Fixes the vertex layout for the whole merge. The stride must equal what AppendVertex
        // writes: 12 bytes of position, plus 12 with normals, plus 8 with texture coordinates, so
        // 32 with both.
        mesh_.fvf = kFvfXyz | (normals ? kFvfNormal : 0) | (texture ? kFvfTex1 : 0);
        mesh_.stride = *StrideOfFvf(mesh_.fvf);
        mesh_.materialCount = scene.mNumMaterials;
    }

    bool AddNode(const aiNode& node, const aiMatrix4x4& parent)
    {
        // The parent's matrix stands on the left, so a vertex goes through its own node first and
        // the root last. A mesh named by two nodes is added twice, once in each place.
        const aiMatrix4x4 transform = parent * node.mTransformation;
        for (unsigned i = 0; i < node.mNumMeshes; ++i)
        {
            if (node.mMeshes[i] >= scene_.mNumMeshes || !AddMesh(*scene_.mMeshes[node.mMeshes[i]], transform))
            {
                return false;
            }
        }
        for (unsigned i = 0; i < node.mNumChildren; ++i)
        {
            if (node.mChildren[i] == nullptr || !AddNode(*node.mChildren[i], transform))
            {
                return false;
            }
        }
        return true;
    }

    CMeshData Take() { return std::move(mesh_); }

private:
    bool AddMesh(const aiMesh& part, const aiMatrix4x4& transform)
    {
        if (part.mMaterialIndex >= scene_.mNumMaterials || part.mVertices == nullptr)
        {
            return false;
        }
        // The inverse transpose keeps normals perpendicular under uneven scaling. With x scaled by
        // 2, (1, 1, 0) becomes (0.5, 1, 0) before it is brought back to unit length.
        aiMatrix3x3 normalTransform(transform);
        normalTransform.Inverse().Transpose();
        // Maps this part's vertex numbers to numbers in the merged mesh.
        std::vector<std::uint32_t> local(part.mNumVertices);
        for (unsigned v = 0; v < part.mNumVertices; ++v)
        {
            const aiVector3D p = transform * part.mVertices[v];
            // Zeroed first, so a part without normals or texture coordinates gets zeros for them
            // when another part made the merged layout carry them.
            CVertexKey key{};
            key.values[0] = p.x;
            key.values[1] = p.y;
            key.values[2] = p.z;
            if (normals_ && part.mNormals != nullptr)
            {
                aiVector3D n = normalTransform * part.mNormals[v];
                const float length = n.Length();
                // A normal of zero or non-finite length is kept undivided.
                if (length > 0 && std::isfinite(length))
                {
                    n /= length;
                }
                key.values[3] = n.x;
                key.values[4] = n.y;
                key.values[5] = n.z;
            }
            if (texture_ && part.mTextureCoords[0] != nullptr)
            {
                key.values[6] = part.mTextureCoords[0][v].x;
                key.values[7] = part.mTextureCoords[0][v].y;
            }
            // The size is taken before insertion, so it is the new vertex's index: with 5 known, a
            // new one gets 5 and AppendVertex writes it sixth. For a known key the offered number
            // is ignored and the old index used.
            auto [found, added] = known_.emplace(key, std::uint32_t(known_.size()));
            if (added)
            {
                if (known_.size() > kMaxMeshVertices)
                {
                    return false;
                }
                AppendVertex(key);
            }
            local[v] = found->second;
        }
        for (unsigned f = 0; f < part.mNumFaces; ++f)
        {
            const aiFace& face = part.mFaces[f];
            // Triangulation leaves points and lines as they are; one such face rejects the whole
            // file.
            if (face.mNumIndices != 3 || face.mIndices == nullptr)
            {
                return false;
            }
            for (int k = 0; k < 3; ++k)
            {
                if (face.mIndices[k] >= part.mNumVertices)
                {
                    return false;
                }
                mesh_.indices.push_back(local[face.mIndices[k]]);
            }
            // Pushed once per three indices, which keeps attributes parallel to the faces.
            mesh_.attributes.push_back(part.mMaterialIndex);
        }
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

    const aiScene& scene_;
    bool normals_;
    bool texture_;
    CMeshData mesh_;
    std::unordered_map<CVertexKey, std::uint32_t, CVertexHash> known_;
};

} // namespace

std::optional<CMeshData> ReadXMesh(const std::uint8_t* data, std::size_t size)
{
    // The parser trusts some counts and indices of the file, so nothing reaches it unchecked.
    if (!CheckXFile(data, size))
    {
        return std::nullopt;
    }
    Assimp::Importer importer;
    // The importer owns the scene, so it must outlive the merger, which holds a reference to it.
    // The "x" hint stands in for the file extension that data in memory lacks.
    const aiScene* scene = importer.ReadFileFromMemory(data, size, kImportFlags, "x");
    if (scene == nullptr || scene->mRootNode == nullptr || scene->mNumMeshes == 0)
    {
        return std::nullopt;
    }
    // The merged mesh carries normals and texture coordinates when any part has them.
    bool normals = false, texture = false;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
    {
        normals = normals || scene->mMeshes[i]->mNormals != nullptr;
        texture = texture || scene->mMeshes[i]->mTextureCoords[0] != nullptr;
    }
    CMerger merger(*scene, normals, texture);
    if (!merger.AddNode(*scene->mRootNode, aiMatrix4x4()))
    {
        return std::nullopt;
    }
    CMeshData mesh = merger.Take();
    if (mesh.FaceCount() == 0 || !IsValidMesh(mesh, nullptr))
    {
        return std::nullopt;
    }
    return mesh;
}

} // namespace d3dx
