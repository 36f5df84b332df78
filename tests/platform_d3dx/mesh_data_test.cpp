// X reading into one mesh, format conversion, adjacency, compaction, bounding sphere and ray test.
#include "platform/d3dx/detail/MeshData.h"
#include "platform/d3dx/detail/XMeshReader.h"
#include "tests/platform_d3dx/MeshFiles.h"

#include <gtest/gtest.h>

#include <numeric>

using d3dx::CMeshData;
using d3dx::CVec3;

namespace
{

// The length is passed along with the pointer, so the text is read as plain bytes and needs no
// terminator. An empty result means the reader refused the input.
std::optional<CMeshData> Read(const std::string& text)
{
    return d3dx::ReadXMesh(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Vertices are stored as bytes, so they are copied into floats rather than read in place. The
// array starts at zero and at most 32 bytes are copied: a 24-byte vertex fills values 0 to 5 and
// leaves 6 and 7 zero.
std::array<float, 8> VertexValues(const CMeshData& mesh, std::size_t v)
{
    std::array<float, 8> values{};
    std::memcpy(values.data(), mesh.vertices.data() + v * mesh.stride,
                std::min<std::size_t>(mesh.stride, 32));
    return values;
}

// Only the first occurrence is changed. A pattern that is not found fails the test, because the
// unchanged text would otherwise pass for an altered file.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

} // namespace

TEST(XMeshReader, CubeKeepsTheFilesVerticesFacesAndMaterials)
{
    const auto mesh = Read(testfiles::CubeX(2.0f));
    ASSERT_TRUE(mesh.has_value());
    // 0x112 combines position (0x002), normal (0x010) and one texture set (0x100): 12 + 12 + 8 =
    // 32 bytes. The 24 vertices are four for each of the six sides, since corners shared by sides
    // differ in their normals.
    EXPECT_EQ(mesh->fvf, 0x112u);
    EXPECT_EQ(mesh->stride, 32u);
    EXPECT_EQ(mesh->VertexCount(), 24u);
    EXPECT_EQ(mesh->FaceCount(), 12u);
    EXPECT_EQ(mesh->materialCount, 2u);
    EXPECT_EQ(std::count(mesh->attributes.begin(), mesh->attributes.end(), 0u), 2);
    EXPECT_EQ(std::count(mesh->attributes.begin(), mesh->attributes.end(), 1u), 10);
    // The first face of the -z side: its corners in the file's order and place (moved by its frame),
    // the side's normal and the file's texture coordinates.
    const auto face =
        std::find(mesh->attributes.begin(), mesh->attributes.end(), 0u) - mesh->attributes.begin();
    // Each row is position, normal, then texture coordinates. The x values 1 and 3 are the cube's
    // -1 and 1 moved by the 2 passed to CubeX.
    const std::array<float, 8> expected[3] = {
        {1, -1, -1, 0, 0, -1, 0, 1}, {1, 1, -1, 0, 0, -1, 0, 0}, {3, 1, -1, 0, 0, -1, 1, 0}};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(VertexValues(*mesh, mesh->indices[face * 3 + k]), expected[k]) << "corner " << k;
    }
}

TEST(XMeshReader, RefusesBrokenFiles)
{
    const std::string cube = testfiles::CubeX();
    struct CCase
    {
        const char* name;
        std::string text;
    };
    // The altered files sit close to the limits. The cube has vertices 0 to 23, so 24 is the first
    // bad index; it has two materials, so 7 names none; and it lists 12 faces where the changed
    // count announces 13.
    const std::vector<CCase> cases = {
        {"empty", ""},
        {"not an x file", "hello world, this is not a mesh"},
        {"truncated", cube.substr(0, cube.size() / 2)},
        {"header only", "xof 0303txt 0032\n"},
        {"face index past the vertices", Replace(cube, "3;0,1,2;,", "3;0,1,24;,")},
        {"material id past the materials", Replace(cube, "   0,\n   0,\n", "   0,\n   7,\n")},
        {"more faces than listed", Replace(cube, "  12;\n  3;", "  13;\n  3;")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(c.text).has_value());
    }
}

// The binary form has to give the same kind of result as text. This triangle carries positions
// only, so its format has neither normals nor texture coordinates.
TEST(XMeshReader, BinaryFilesReadLikeText)
{
    const auto good = testfiles::BinaryTriangleX();
    const auto mesh = d3dx::ReadXMesh(good.data(), good.size());
    ASSERT_TRUE(mesh.has_value());
    EXPECT_EQ(mesh->fvf, d3dx::kFvfXyz);
    EXPECT_EQ(mesh->VertexCount(), 3u);
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(mesh->materialCount, 1u);
    const auto bad = testfiles::BinaryTriangleX(3);
    EXPECT_FALSE(d3dx::ReadXMesh(bad.data(), bad.size()).has_value());
    // Without its last 20 bytes the file ends early, and the reader must return nothing rather
    // than a partial mesh.
    auto cut = good;
    cut.resize(cut.size() - 20);
    EXPECT_FALSE(d3dx::ReadXMesh(cut.data(), cut.size()).has_value());
}

// The trip from 32 bytes to 24 and back shows both halves of a conversion: position and normal
// survive, while texture coordinates dropped on the way return as zeros.
TEST(MeshData, ConvertKeepsSharedComponentsAndZeroesNewOnes)
{
    const CMeshData cube = *Read(testfiles::CubeX());
    const auto plain = d3dx::ConvertFvf(cube, d3dx::kFvfXyz | d3dx::kFvfNormal);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->stride, 24u);
    const auto back = d3dx::ConvertFvf(*plain, 0x112);
    ASSERT_TRUE(back.has_value());
    for (std::size_t v = 0; v < cube.VertexCount(); ++v)
    {
        // Floats 0 to 2 are the position, 3 to 5 the normal and 6 to 7 the texture coordinates, so
        // only the last two differ from the original vertex.
        auto expected = VertexValues(cube, v);
        expected[6] = expected[7] = 0;
        EXPECT_EQ(VertexValues(*back, v), expected);
    }
    EXPECT_EQ(back->indices, cube.indices);
    EXPECT_EQ(back->attributes, cube.attributes);
    EXPECT_FALSE(d3dx::ConvertFvf(cube, 0x010).has_value()); // no position
    EXPECT_FALSE(d3dx::ConvertFvf(cube, 0x212).has_value()); // two texture sets
}

TEST(MeshData, AdjacencyWeldsSeamsAndValidationChecksIt)
{
    const CMeshData cube = *Read(testfiles::CubeX());
    auto adjacency = d3dx::GenerateAdjacency(cube);
    // There is one entry for each edge of each face, 12 * 3 = 36. Neighbouring sides have their
    // own vertices, so matching by index alone would leave the cube's outer edges open; no missing
    // neighbour means edges were matched by position.
    ASSERT_EQ(adjacency.size(), 36u);
    EXPECT_EQ(std::count(adjacency.begin(), adjacency.end(), d3dx::kNoNeighbour), 0);
    EXPECT_TRUE(d3dx::IsValidMesh(cube, adjacency.data()));

    auto oneSided = adjacency;
    // The choice between 5 and 6 makes sure the entry really changes, whatever it held before.
    oneSided[0] = oneSided[0] == 5 ? 6 : 5; // names a face that does not name it back
    EXPECT_FALSE(d3dx::IsValidMesh(cube, oneSided.data()));
    auto outside = adjacency;
    // Faces run from 0 to 11, so 12 is the first number that names no face.
    outside[4] = 12;
    EXPECT_FALSE(d3dx::IsValidMesh(cube, outside.data()));
    CMeshData badIndex = cube;
    badIndex.indices[7] = 24;
    // With no adjacency given, the refusal can only come from the mesh's own data: here an index
    // past vertex 23, below an attribute past material 1.
    EXPECT_FALSE(d3dx::IsValidMesh(badIndex, nullptr));
    CMeshData badAttribute = cube;
    badAttribute.attributes[3] = 2;
    EXPECT_FALSE(d3dx::IsValidMesh(badAttribute, nullptr));
}

TEST(MeshData, CompactionDropsUnusedVerticesAndSortingGroupsAttributes)
{
    CMeshData cube = *Read(testfiles::CubeX());
    // Reverse the face order (attributes 1 .. then 0) and add an unused vertex at the front.
    CMeshData mesh = cube;
    // One 32-byte vertex at the front moves the others up by one, so each index has to grow by one
    // to keep naming the same vertex.
    mesh.vertices.insert(mesh.vertices.begin(), 32, 0);
    for (auto& index : mesh.indices)
    {
        ++index;
    }
    // Six swaps of face f with face 11 - f reverse all twelve. Corners keep their order within a
    // face, so the winding is unchanged.
    for (std::size_t f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 3; ++k)
        {
            std::swap(mesh.indices[f * 3 + k], mesh.indices[(11 - f) * 3 + k]);
        }
        std::swap(mesh.attributes[f], mesh.attributes[11 - f]);
    }
    // This must come after the edits above, because the adjacency has to describe the face order
    // that Reorder receives.
    const auto adjacencyIn = d3dx::GenerateAdjacency(mesh);
    std::vector<DWORD> adjacencyOut(36);
    const auto reorder = d3dx::Reorder(mesh, true, true, adjacencyIn.data(), adjacencyOut.data());
    EXPECT_EQ(mesh.VertexCount(), 24u);
    EXPECT_EQ(mesh.vertices, cube.vertices);
    std::vector<std::uint32_t> shifted(24);
    std::iota(shifted.begin(), shifted.end(), 1u);
    // oldVertex gives the former index for each new one: new vertex 0 was 1, and new vertex 23 was
    // 24. The remaining vertices keep their order, which is why the data equals the cube's again.
    EXPECT_EQ(reorder.oldVertex, shifted);
    // After the reversal the two faces of attribute 0 were at 10 and 11. They move to the front,
    // and faces with equal attributes keep their relative order.
    EXPECT_EQ(reorder.oldFace, (std::vector<std::uint32_t>{10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(std::is_sorted(mesh.attributes.begin(), mesh.attributes.end()));
    // The adjacency carried through the reorder must match one worked out afresh from the result.
    EXPECT_EQ(adjacencyOut, d3dx::GenerateAdjacency(mesh));
    const auto table = d3dx::BuildAttributeTable(mesh.indices, mesh.attributes);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].faceStart, 0u);
    EXPECT_EQ(table[0].faceCount, 2u);
    EXPECT_EQ(table[0].vertexStart, 0u);
    // The two triangles of attribute 0 form one side, which uses four vertices.
    EXPECT_EQ(table[0].vertexCount, 4u);
    EXPECT_EQ(table[1].faceStart, 2u);
    EXPECT_EQ(table[1].faceCount, 10u);
}

TEST(MeshData, ReorderWithoutFlagsChangesNothing)
{
    CMeshData mesh = testfiles::Sphere(4, 5);
    // The attributes now begin 1, 0, so the mesh is unsorted and a sort made without being asked
    // for would show.
    mesh.attributes[0] = 1;
    mesh.materialCount = 2;
    const CMeshData before = mesh;
    const auto reorder = d3dx::Reorder(mesh, false, false, nullptr, nullptr);
    EXPECT_EQ(mesh.vertices, before.vertices);
    EXPECT_EQ(mesh.indices, before.indices);
    EXPECT_EQ(mesh.attributes, before.attributes);
    EXPECT_EQ(reorder.oldFace.size(), before.FaceCount());
    // A face remap of full length in ascending order is the identity when it is a permutation.
    EXPECT_TRUE(std::is_sorted(reorder.oldFace.begin(), reorder.oldFace.end()));
}

TEST(MeshData, BoundingSphereIsAroundTheMeanOfThePositions)
{
    struct CCase
    {
        std::vector<CVec3> points;
        CVec3 centre;
        float radius;
    };
    // In the third case the mean is 4 / 4 = 1 and the farthest point is 3 away, whereas the
    // smallest sphere would have centre 2 and radius 2. A single point gives radius 0.
    const std::vector<CCase> cases = {
        {{{0, 0, 0}, {2, 0, 0}}, {1, 0, 0}, 1},
        {{{5, 5, 5}}, {5, 5, 5}, 0},
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 0, 0}}, {1, 0, 0}, 3}, // the mean, not the smallest sphere
        {{{-1, -1, -1}, {1, 1, 1}, {1, -1, 1}, {-1, 1, -1}}, {0, 0, 0}, std::sqrt(3.0f)},
    };
    for (const auto& c : cases)
    {
        // Positions at a 16-byte stride, the extra word left as noise.
        std::vector<float> data;
        for (const auto& p : c.points)
        {
            data.insert(data.end(), {p.x, p.y, p.z, 99.0f});
        }
        CVec3 centre;
        // Starting at -1 makes a radius that was never written differ from each expected value,
        // including 0.
        float radius = -1;
        ASSERT_TRUE(d3dx::ComputeBoundingSphere(reinterpret_cast<const std::uint8_t*>(data.data()),
                                                c.points.size(), 16, centre, radius));
        EXPECT_FLOAT_EQ(centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(centre.y, c.centre.y);
        EXPECT_FLOAT_EQ(centre.z, c.centre.z);
        EXPECT_FLOAT_EQ(radius, c.radius);
    }
    CVec3 centre;
    float radius;
    // No points means no mean, so the call reports failure.
    EXPECT_FALSE(d3dx::ComputeBoundingSphere(nullptr, 0, 12, centre, radius));
}

TEST(MeshData, RayFindsTheNearestFaceFromEitherSide)
{
    const CMeshData cube = *Read(testfiles::CubeX());
    struct CCase
    {
        const char* name;
        CVec3 origin, direction;
        bool hit;
        float distance;
    };
    // Distance counts in lengths of the direction vector: from x = -5 to the side at -1 is 4
    // units, which a direction of length 2 covers in 2. The diagonal ray meets the cube exactly on
    // the edge at x = y = -1, 2 * sqrt(2) away, and must not slip between the sides.
    const std::vector<CCase> cases = {
        {"front", {0.5f, 0.25f, -5}, {0, 0, 1}, true, 4},
        {"from inside", {0, 0, 0}, {0, 1, 0}, true, 1},
        {"long direction", {-5, 0, 0}, {2, 0, 0}, true, 2},
        {"diagonal", {-3, -3, 0.5f}, {0.70710678f, 0.70710678f, 0}, true, 2.8284271f},
        {"beside", {3, 0, -5}, {0, 0, 1}, false, 0},
        {"facing away", {0, 0, -5}, {0, 0, -1}, false, 0},
        {"zero direction", {0, 0, -5}, {0, 0, 0}, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto hit = d3dx::IntersectRay(cube.vertices.data(), cube.VertexCount(), cube.stride,
                                            cube.indices.data(), cube.FaceCount(), c.origin, c.direction);
        EXPECT_EQ(hit.hit, c.hit);
        // The distance is compared only for hits; a miss makes no promise about it here.
        if (c.hit)
        {
            EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
        }
    }
}
