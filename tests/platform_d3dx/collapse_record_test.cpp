// The collapse record behind progressive meshes: every level from one vertex to all of them keeps
// exactly its vertices, only valid faces, and the shape for as long as it can.
#include "platform/d3dx/detail/CollapseRecord.h"
#include "platform/d3dx/detail/XMeshReader.h"
#include "tests/platform_d3dx/MeshFiles.h"

#include <gtest/gtest.h>

using d3dx::CMeshData;

namespace
{

double SignedVolume(const CMeshData& mesh, const std::vector<std::uint32_t>& indices)
{
    double volume = 0;
    for (std::size_t f = 0; f + 2 < indices.size(); f += 3)
    {
        const auto a = mesh.Position(indices[f]), b = mesh.Position(indices[f + 1]),
                   c = mesh.Position(indices[f + 2]);
        volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                   double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                   double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
                  6.0;
    }
    return volume;
}

struct CLevels
{
    CMeshData mesh; // renumbered
    d3dx::CCollapseRecord record;
};

CLevels Build(const CMeshData& mesh)
{
    CLevels levels;
    levels.record = d3dx::BuildCollapseRecord(mesh);
    levels.mesh = d3dx::Renumber(mesh, levels.record);
    return levels;
}

// Every level: faces use only the first n vertices, no face repeats a vertex, and faces only go away
// as n falls.
void ExpectEveryLevelValid(const CLevels& levels)
{
    const std::size_t count = levels.mesh.VertexCount();
    ASSERT_EQ(levels.record.parent.size(), count);
    for (std::size_t i = 1; i < count; ++i)
    {
        ASSERT_LT(levels.record.parent[i], i);
    }
    std::size_t previousFaces = 0;
    for (std::size_t n = 1; n <= count; ++n)
    {
        std::vector<std::uint32_t> indices;
        std::vector<DWORD> attributes;
        d3dx::FacesAtLevel(levels.record, levels.mesh.indices, levels.mesh.attributes, n, indices,
                           attributes);
        ASSERT_EQ(indices.size(), attributes.size() * 3);
        ASSERT_GE(attributes.size(), previousFaces) << "level " << n;
        previousFaces = attributes.size();
        for (std::size_t f = 0; f < attributes.size(); ++f)
        {
            const std::uint32_t* face = indices.data() + f * 3;
            ASSERT_TRUE(face[0] < n && face[1] < n && face[2] < n) << "level " << n;
            ASSERT_TRUE(face[0] != face[1] && face[1] != face[2] && face[0] != face[2]) << "level " << n;
        }
    }
    EXPECT_EQ(previousFaces, levels.mesh.FaceCount());
}

std::vector<std::uint32_t> FacesAt(const CLevels& levels, std::size_t n)
{
    std::vector<std::uint32_t> indices;
    std::vector<DWORD> attributes;
    d3dx::FacesAtLevel(levels.record, levels.mesh.indices, levels.mesh.attributes, n, indices, attributes);
    return indices;
}

} // namespace

TEST(CollapseRecord, SphereLevelsStayValidAndKeepTheirVolume)
{
    const CMeshData sphere = testfiles::Sphere(8, 12, 2.0f);
    const CLevels levels = Build(sphere);
    ExpectEveryLevelValid(levels);
    const double full = SignedVolume(levels.mesh, FacesAt(levels, sphere.VertexCount()));
    EXPECT_NEAR(full, SignedVolume(sphere, sphere.indices), 1e-6);
    // Half the vertices still make most of the ball, and a dozen something solid.
    EXPECT_GT(SignedVolume(levels.mesh, FacesAt(levels, sphere.VertexCount() / 2)) / full, 0.85);
    EXPECT_GT(SignedVolume(levels.mesh, FacesAt(levels, 12)) / full, 0.4);
    EXPECT_FALSE(levels.record.cutShort);
}

TEST(CollapseRecord, CubeSeamsCloseBeforeItsCornersMove)
{
    const std::string text = testfiles::CubeX();
    const CMeshData cube = *d3dx::ReadXMesh(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const CLevels levels = Build(cube);
    ExpectEveryLevelValid(levels);
    // 24 vertices, 3 at each corner: at 8 the box is whole.
    EXPECT_EQ(FacesAt(levels, 8).size(), 36u);
    EXPECT_NEAR(std::abs(SignedVolume(levels.mesh, FacesAt(levels, 8))), 8.0, 1e-5);
}

TEST(CollapseRecord, LooseVerticesAndSeparatePiecesStillReachOneVertex)
{
    CMeshData mesh = testfiles::Sphere(4, 5);
    const CMeshData other = testfiles::Sphere(3, 4, 0.5f);
    const auto offset = std::uint32_t(mesh.VertexCount());
    mesh.vertices.insert(mesh.vertices.end(), other.vertices.begin(), other.vertices.end());
    for (auto index : other.indices)
    {
        mesh.indices.push_back(index + offset);
    }
    mesh.attributes.insert(mesh.attributes.end(), other.attributes.begin(), other.attributes.end());
    mesh.vertices.insert(mesh.vertices.end(), 64, 0); // two vertices no face uses
    const CLevels levels = Build(mesh);
    ExpectEveryLevelValid(levels);
    EXPECT_TRUE(FacesAt(levels, 2).empty());
}

// A hostile file can put thousands of faces around every vertex, where every collapse would evaluate
// ever larger fans: the work is budgeted, so the record comes back (cut short) and stays valid.
TEST(CollapseRecord, FacesPiledOnFewVerticesAreCutShortAndStayValid)
{
    CMeshData mesh;
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    constexpr std::uint32_t kVertices = 400;
    for (std::uint32_t v = 0; v < kVertices; ++v)
    {
        const float p[3] = {float(next() % 1000) / 100, float(next() % 1000) / 100, float(next() % 1000) / 100};
        mesh.vertices.insert(mesh.vertices.end(), reinterpret_cast<const std::uint8_t*>(p),
                             reinterpret_cast<const std::uint8_t*>(p) + sizeof p);
    }
    while (mesh.attributes.size() < 16000)
    {
        const std::uint32_t a = next() % kVertices, b = next() % kVertices, c = next() % kVertices;
        if (a != b && b != c && a != c)
        {
            mesh.indices.insert(mesh.indices.end(), {a, b, c});
            mesh.attributes.push_back(0);
        }
    }
    mesh.materialCount = 1;
    const CLevels levels = Build(mesh);
    EXPECT_TRUE(levels.record.cutShort);
    ExpectEveryLevelValid(levels);
}
