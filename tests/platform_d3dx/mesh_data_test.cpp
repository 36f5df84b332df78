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

// Empty when the reader refuses the text.
std::optional<CMeshData> Read(const std::string& text)
{
    return d3dx::ReadXMesh(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The first eight floats of a vertex. A shorter vertex leaves the rest at zero: at a stride of 12
// only the first three are filled. The fixed size lets tests compare whole vertices with ==.
std::array<float, 8> VertexValues(const CMeshData& mesh, std::size_t v)
{
    std::array<float, 8> values{};
    std::memcpy(values.data(), mesh.vertices.data() + v * mesh.stride,
                std::min<std::size_t>(mesh.stride, 32));
    return values;
}

// Changes the first match only. A pattern that is not found fails the test, since the text would
// otherwise go on unedited and the case would check nothing.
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
    // 0x112 is position (0x002), normal (0x010) and one texture coordinate set (0x100), which
    // makes 12 + 12 + 8 = 32 bytes.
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
    // The shift of 2 takes x from -1 to 1 and from 1 to 3, while the normal stays as it was.
    const std::array<float, 8> expected[3] = {
        {1, -1, -1, 0, 0, -1, 0, 1}, {1, 1, -1, 0, 0, -1, 0, 0}, {3, 1, -1, 0, 0, -1, 1, 0}};
    for (int k = 0; k < 3; ++k)
    {
        // Corners are looked up through the index list, so the test fixes their order within the
        // face but not how the reader numbers vertices.
        EXPECT_EQ(VertexValues(*mesh, mesh->indices[face * 3 + k]), expected[k]) << "corner " << k;
    }
}

TEST(XMeshReader, RefusesBrokenFiles)
{
    const std::string cube = testfiles::CubeX();
    // The cube with nothing after its face list.
    const std::string bare = cube.substr(0, cube.find("  MeshNormals {")) + " }\n}\n";
    struct CCase
    {
        const char* name;
        std::string text;
    };
    // The bad numbers sit just outside what the cube has: index 24 with vertices 0 to 23, and 13
    // or 25 where 12 faces or 24 vertices follow. Material id 7 is well past the two materials.
    const std::vector<CCase> cases = {
        {"empty", ""},
        {"not an x file", "hello world, this is not a mesh"},
        {"truncated", cube.substr(0, cube.size() / 2)},
        {"header only", "xof 0303txt 0032\n"},
        {"face index past the vertices", Replace(cube, "3;0,1,2;,", "3;0,1,24;,")},
        {"material id past the materials", Replace(cube, "   0,\n   0,\n", "   0,\n   7,\n")},
        {"more faces than listed", Replace(cube, "  12;\n  3;", "  13;\n  3;")},
        // With nothing after the face list, the face reading alone has to refuse these.
        {"more vertices than listed", Replace(bare, "box {\n  24;", "box {\n  25;")},
        {"a face list cut short", Replace(bare, "  3;20,21,22;,\n  3;20,22,23;;\n", "  3;20,21,22;;\n")},
        {"a face cut short", Replace(bare, "  3;0,1,2;,\n", "  3;0,1;,\n")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(c.text).has_value());
    }
}

// The text a modelling tool's exporter writes: a header and a template, a material given at the top
// and named from the mesh, a quad, nested frames (scaled by 2 and moved by 1 along x inside one
// moved by 5 along z).
const char kToolExport[] = R"(xof 0303txt 0032
template Header { <3D82AB43-62DA-11cf-AB39-0020AF71E433> WORD major; WORD minor; DWORD flags; }
Header { 1; 0; 1; }
Material Shiny { 0.8;0.8;0.8;1.0;; 12.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; TextureFilename { "Player.tga"; } }
Frame Root {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1;; }
 Frame Body {
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 1,0,0,1;; }
  Mesh Quad {
   4; -1;-1;0;, -1;1;0;, 1;1;0;, 1;-1;0;;
   1; 4;0,1,2,3;;
   MeshNormals { 1; 0;0;-1;; 1; 4;0,0,0,0;; }
   MeshTextureCoords { 4; 0;1;, 0;0;, 1;0;, 1;1;; }
   MeshMaterialList { 1; 1; 0;; { Shiny } }
  }
 }
}
)";

TEST(XMeshReader, ReadsWhatAModellingToolWrites)
{
    const auto mesh = Read(kToolExport);
    ASSERT_TRUE(mesh.has_value());
    EXPECT_EQ(mesh->fvf, 0x112u);
    // The list holds only the reference { Shiny }, so this also shows that a material given at the
    // top of the file is found by name.
    EXPECT_EQ(mesh->materialCount, 1u);
    // The quad as a fan from its first corner, in the file's winding, placed by both frames.
    ASSERT_EQ(mesh->FaceCount(), 2u);
    // The inner frame applies first, then the outer: (-1, -1, 0) is scaled to (-2, -2, 0), moved
    // to (-1, -2, 0) and then to (-1, -2, 5). The normal keeps unit length despite the scale of 2.
    const std::array<float, 8> corners[4] = {{-1, -2, 5, 0, 0, -1, 0, 1},
                                             {-1, 2, 5, 0, 0, -1, 0, 0},
                                             {3, 2, 5, 0, 0, -1, 1, 0},
                                             {3, -2, 5, 0, 0, -1, 1, 1}};
    // Triangles 0,1,2 and 0,2,3 share corners 0 and 2, so six indices need only the four vertices
    // expected below.
    const int fan[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(VertexValues(*mesh, mesh->indices[k]), corners[fan[k]]) << "corner " << k;
    }
    EXPECT_EQ(mesh->VertexCount(), 4u) << "corners the faces share are one vertex";
}

TEST(XMeshReader, NormalsFollowTheFramesInverseTranspose)
{
    // A frame that stretches x by 4: the normal (1, 0, -1) of a face becomes (1/4, 0, -1), made unit
    // length (stretched with the positions it would be (4, 0, -1)).
    const std::string text = Replace(
        Replace(kToolExport, "2,0,0,0, 0,2,0,0, 0,0,2,0, 1,0,0,1", "4,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1"),
        "0;0;-1;;", "1;0;-1;;");
    const auto mesh = Read(text);
    ASSERT_TRUE(mesh.has_value());
    // All four corners use the one normal, so any vertex would do here. The outer frame only moves
    // the quad and has no effect on normals.
    const auto v = VertexValues(*mesh, 0);
    // The length of (0.25, 0, -1) is about 1.031, so the expected normal is about (0.243, 0,
    // -0.970).
    const float length = std::sqrt(0.25f * 0.25f + 1.0f);
    EXPECT_NEAR(v[3], 0.25f / length, 1e-6f);
    EXPECT_NEAR(v[4], 0.0f, 1e-6f);
    EXPECT_NEAR(v[5], -1.0f / length, 1e-6f);
}

// Separators are not part of the reading: a comma or semicolon too many or too few reads the same
// mesh, so no two readings of one file can differ. The X fuzz target replays these shapes and the
// short lists of RefusesBrokenFiles, made from its seed cube, as regression inputs.
TEST(XMeshReader, SeparatorsDoNotChangeTheMesh)
{
    const auto proper = Read(testfiles::CubeX(2.0f));
    ASSERT_TRUE(proper.has_value());
    const std::string cube = testfiles::CubeX(2.0f);
    // Each row edits one place and leaves every number as it is. The third row shows that blanks
    // alone are enough to separate numbers.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"3;0,1,2;,", "3;0,1,2,,"},
             {"3;0,1,2;,", "3;0;1;2;;;"},
             {"3;0,1,2;,", "3 0 1 2"},
             {"  12;\n  3;", "  12\n  3 "},
             {"box {\n  24;", "box {\n  24"},
             {"-1.000000;-1.000000;-1.000000;,", "-1.000000;-1.000000;-1.000000;,,"},
             {"  3;0,2,3;,\n", "  3;0,2,3;;;,\n"}})
    {
        SCOPED_TRACE(to);
        const auto changed = Read(Replace(cube, from, to));
        EXPECT_TRUE(changed.has_value());
        if (!changed)
        {
            continue; // the other rows still report
        }
        // The comparison is exact, without a tolerance, because both texts hold the same numbers
        // in the same order.
        EXPECT_EQ(changed->vertices, proper->vertices);
        EXPECT_EQ(changed->indices, proper->indices);
        EXPECT_EQ(changed->attributes, proper->attributes);
    }
}

TEST(XMeshReader, RefusesWhatItCannotCheck)
{
    const std::string tool = kToolExport;
    const std::string cube = testfiles::CubeX();
    struct CCase
    {
        const char* name;
        std::string text;
    };
    // The header is written once, in front of the 70 frames, and cut off the cube placed inside
    // them. The cube is otherwise unchanged, so the depth is what gets the text refused.
    std::string deep = "xof 0303txt 0032\n";
    for (int i = 0; i < 70; ++i)
    {
        deep += "Frame {\n";
    }
    deep += cube.substr(std::string("xof 0303txt 0032\n").size());
    for (int i = 0; i < 70; ++i)
    {
        deep += "}\n";
    }
    // A float ends near 3.4e38, so 1e39 does not fit. 3e38 does, but the inner frame's scale of 2
    // takes it to 6e38. Entries of 1e20 also fit, while the product of two of them, 1e40, does
    // not. The second matrix is an identity and the second normal list a copy of the first, so
    // those are refused for being there twice, not for their values. The two-corner case edits the
    // normals' faces along with the mesh's, so that the corner counts still agree.
    const std::vector<CCase> cases = {
        {"a position past a float", Replace(cube, "-1.000000;-1.000000;-1.000000", "-1.0;1e39;-1.0")},
        {"a texture coordinate past a float", Replace(tool, "0;1;, 0;0;,", "0;1e39;, 0;0;,")},
        {"a position that is not a number", Replace(tool, "4; -1;-1;0;", "4; -1;nan;0;")},
        {"an infinite matrix entry", Replace(tool, "0,0,5,1", "0,0,-inf,1")},
        {"a placement past a float",
         Replace(tool, "1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1", "3e38,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1")},
        {"a placement whose normals overflow",
         Replace(tool, "1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1", "1e20,0,0,0, 0,1e20,0,0, 0,0,1,0, 0,0,5,1")},
        {"two matrices for one frame",
         Replace(tool, " Frame Body {",
                 " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n Frame Body {")},
        {"two normal lists for one mesh",
         Replace(tool, "   MeshTextureCoords",
                 "   MeshNormals { 1; 0;0;-1;; 1; 4;0,0,0,0;; }\n   MeshTextureCoords")},
        {"a normal index past the normals", Replace(tool, "4;0,0,0,0;;", "4;0,0,1,0;;")},
        {"normals for fewer corners than the face has", Replace(tool, "4;0,0,0,0;;", "3;0,0,0;;")},
        {"texture coordinates for fewer vertices",
         Replace(tool, "MeshTextureCoords { 4; 0;1;, 0;0;, 1;0;, 1;1;; }",
                 "MeshTextureCoords { 3; 0;1;, 0;0;, 1;0;; }")},
        {"fewer materials than the list declares",
         Replace(tool, "1; 1; 0;; { Shiny }", "2; 1; 0;; { Shiny }")},
        {"a face of two corners", Replace(Replace(tool, "1; 4;0,1,2,3;;", "2; 3;0,1,2;, 2;0,1;;"),
                                          "1; 4;0,0,0,0;;", "2; 3;0,0,0;, 2;0,0;;")},
        {"nested deeper than any tool writes", deep},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(c.text).has_value());
    }
}

TEST(XMeshReader, RefusesMoreTrianglesThanFourPerVertexOfA16BitMesh)
{
    // Builds three vertices and the same triangle `faces` times over. Repeated faces are allowed,
    // so the count alone decides whether the text is read.
    auto text = [](std::size_t faces)
    {
        std::string s = "xof 0303txt 0032\nMesh {\n3; 0;0;0;, 1;0;0;, 0;1;0;;\n" + std::to_string(faces) + ";\n";
        for (std::size_t f = 0; f < faces; ++f)
        {
            s += "3;0,1,2;,";
        }
        return s + "\n}\n";
    };
    // The limit is fixed and does not depend on this mesh's own three vertices: 4 * 65535 = 262140
    // triangles are still read, and one more is refused.
    const auto most = Read(text(4 * 65535));
    ASSERT_TRUE(most.has_value());
    EXPECT_EQ(most->FaceCount(), 4u * 65535u);
    EXPECT_FALSE(Read(text(4 * 65535 + 1)).has_value());
}

TEST(XMeshReader, BinaryFilesReadLikeText)
{
    const auto good = testfiles::BinaryTriangleX();
    const auto mesh = d3dx::ReadXMesh(good.data(), good.size());
    ASSERT_TRUE(mesh.has_value());
    // The file has no normals or texture coordinates, and the reader adds none to the format.
    EXPECT_EQ(mesh->fvf, d3dx::kFvfXyz);
    EXPECT_EQ(mesh->VertexCount(), 3u);
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(mesh->materialCount, 1u);
    // Index 3 is one past the last of the three vertices.
    const auto bad = testfiles::BinaryTriangleX(3);
    EXPECT_FALSE(d3dx::ReadXMesh(bad.data(), bad.size()).has_value());
    auto cut = good;
    // The last 20 bytes are three 2-byte closing tokens and 14 bytes of the material's float list,
    // so the list announces 11 values but the data ends in the middle of the eighth.
    cut.resize(cut.size() - 20);
    EXPECT_FALSE(d3dx::ReadXMesh(cut.data(), cut.size()).has_value());
}

TEST(MeshData, ConvertKeepsSharedComponentsAndZeroesNewOnes)
{
    const CMeshData cube = *Read(testfiles::CubeX());
    // Dropping the texture coordinates leaves 12 + 12 = 24 bytes a vertex. Converting back below
    // cannot recover them, so they are expected as zeros.
    const auto plain = d3dx::ConvertFvf(cube, d3dx::kFvfXyz | d3dx::kFvfNormal);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->stride, 24u);
    const auto back = d3dx::ConvertFvf(*plain, 0x112);
    ASSERT_TRUE(back.has_value());
    for (std::size_t v = 0; v < cube.VertexCount(); ++v)
    {
        auto expected = VertexValues(cube, v);
        expected[6] = expected[7] = 0;
        EXPECT_EQ(VertexValues(*back, v), expected);
    }
    // A conversion rewrites vertices only; faces and their attributes stay as they were.
    EXPECT_EQ(back->indices, cube.indices);
    EXPECT_EQ(back->attributes, cube.attributes);
    EXPECT_FALSE(d3dx::ConvertFvf(cube, 0x010).has_value()); // no position
    EXPECT_FALSE(d3dx::ConvertFvf(cube, 0x212).has_value()); // two texture sets
}

TEST(MeshData, AdjacencyWeldsSeamsAndValidationChecksIt)
{
    const CMeshData cube = *Read(testfiles::CubeX());
    auto adjacency = d3dx::GenerateAdjacency(cube);
    // Three entries a face, one per edge, for 12 faces.
    ASSERT_EQ(adjacency.size(), 36u);
    // The cube's sides share no vertices, so by index alone the edges between sides would have no
    // neighbour. A count of zero shows that they are matched by position.
    EXPECT_EQ(std::count(adjacency.begin(), adjacency.end(), d3dx::kNoNeighbour), 0);
    EXPECT_TRUE(d3dx::IsValidMesh(cube, adjacency.data()));

    auto oneSided = adjacency;
    // Picks 5 or 6, whichever differs from the present neighbour, so the entry is sure to change
    // and still names an existing face.
    oneSided[0] = oneSided[0] == 5 ? 6 : 5; // names a face that does not name it back
    EXPECT_FALSE(d3dx::IsValidMesh(cube, oneSided.data()));
    auto outside = adjacency;
    // Faces run from 0 to 11, so 12 is the first that does not exist. Entry 4 belongs to face 1.
    outside[4] = 12;
    EXPECT_FALSE(d3dx::IsValidMesh(cube, outside.data()));
    CMeshData badIndex = cube;
    // One past the last vertex. No adjacency is passed here or for the bad attribute, so it is the
    // mesh itself that has to be refused.
    badIndex.indices[7] = 24;
    EXPECT_FALSE(d3dx::IsValidMesh(badIndex, nullptr));
    CMeshData badAttribute = cube;
    // With two materials, 0 and 1 are the valid attributes.
    badAttribute.attributes[3] = 2;
    EXPECT_FALSE(d3dx::IsValidMesh(badAttribute, nullptr));
}

TEST(MeshData, CompactionDropsUnusedVerticesAndSortingGroupsAttributes)
{
    CMeshData cube = *Read(testfiles::CubeX());
    // Reverse the face order (attributes 1 .. then 0) and add an unused vertex at the front.
    CMeshData mesh = cube;
    // 32 zero bytes are one whole vertex at this stride. It moves the others up by one, so the
    // indices have to follow.
    mesh.vertices.insert(mesh.vertices.begin(), 32, 0);
    for (auto& index : mesh.indices)
    {
        ++index;
    }
    // Swaps face f with face 11 - f and stops halfway; running on to 12 would swap them all back.
    // Afterwards the ten faces of attribute 1 come first and the two of attribute 0 last.
    for (std::size_t f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 3; ++k)
        {
            std::swap(mesh.indices[f * 3 + k], mesh.indices[(11 - f) * 3 + k]);
        }
        std::swap(mesh.attributes[f], mesh.attributes[11 - f]);
    }
    // Has to be taken before `Reorder`, which changes the mesh in place, because the input
    // adjacency speaks of the old face numbers.
    const auto adjacencyIn = d3dx::GenerateAdjacency(mesh);
    std::vector<DWORD> adjacencyOut(36);
    const auto reorder = d3dx::Reorder(mesh, true, true, adjacencyIn.data(), adjacencyOut.data());
    EXPECT_EQ(mesh.VertexCount(), 24u);
    // The vertices that are left keep their order, so dropping the front one gives back the cube's
    // own vertex bytes.
    EXPECT_EQ(mesh.vertices, cube.vertices);
    std::vector<std::uint32_t> shifted(24);
    std::iota(shifted.begin(), shifted.end(), 1u);
    // `oldVertex` maps from new to old: new vertex 0 was vertex 1, and so on up to 24.
    EXPECT_EQ(reorder.oldVertex, shifted);
    // The attribute 0 faces stood at 10 and 11 and now lead. Within one attribute the old order is
    // kept.
    EXPECT_EQ(reorder.oldFace, (std::vector<std::uint32_t>{10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(std::is_sorted(mesh.attributes.begin(), mesh.attributes.end()));
    // The adjacency carried over to the new numbers must equal one worked out afresh from the
    // sorted mesh.
    EXPECT_EQ(adjacencyOut, d3dx::GenerateAdjacency(mesh));
    // The table describes one run of faces per attribute, which is why it is built after the sort.
    // Attribute 0 covers faces 0 and 1 and the four vertices of side 0; attribute 1 starts at face
    // 2.
    const auto table = d3dx::BuildAttributeTable(mesh.indices, mesh.attributes);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].faceStart, 0u);
    EXPECT_EQ(table[0].faceCount, 2u);
    EXPECT_EQ(table[0].vertexStart, 0u);
    EXPECT_EQ(table[0].vertexCount, 4u);
    EXPECT_EQ(table[1].faceStart, 2u);
    EXPECT_EQ(table[1].faceCount, 10u);
}

TEST(MeshData, ReorderWithoutFlagsChangesNothing)
{
    CMeshData mesh = testfiles::Sphere(4, 5);
    // An attribute 1 in front of all the zeros leaves the faces unsorted, so a sort that ran
    // anyway would show.
    mesh.attributes[0] = 1;
    // Attribute 1 needs a second material to be valid.
    mesh.materialCount = 2;
    const CMeshData before = mesh;
    const auto reorder = d3dx::Reorder(mesh, false, false, nullptr, nullptr);
    EXPECT_EQ(mesh.vertices, before.vertices);
    EXPECT_EQ(mesh.indices, before.indices);
    EXPECT_EQ(mesh.attributes, before.attributes);
    EXPECT_EQ(reorder.oldFace.size(), before.FaceCount());
    // Together with the size above, a sorted order means that each face stayed in its place.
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
    // In the third case the mean is (0 + 0 + 0 + 4) / 4 = 1 and the farthest point is 3 away; the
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
            // A reader that ignored the stride would take 99 for the next point's x and miss the
            // expected centre by far.
            data.insert(data.end(), {p.x, p.y, p.z, 99.0f});
        }
        CVec3 centre;
        // Starts at a value no case expects, so the case with radius 0 cannot pass on a result
        // that was never written.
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
    // No points have no mean, so the call reports failure, and the outputs are not looked at.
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
    // units, which a direction of length 2 covers in 2. The front ray also leaves through the far
    // side at 6, and the nearer 4 has to win. The ray from inside meets its face from the back.
    // The diagonal one hits the edge between two sides, at the square root of 8.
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
        // On a miss the distance is left unchecked, so the zeros in those rows are only fillers.
        if (c.hit)
        {
            EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
        }
    }
}
