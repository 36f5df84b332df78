// Every model parses (assimp) into one closed, valid, textured mesh of the radius its in-game
// scale needs, wound clockwise as seen from the side it is seen from.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <map>
#include <set>

#include "tests/content/ContentFiles.h"

namespace
{

struct Expected
{
    const char* name;
    double radius;
    bool seenFromInside;
    bool noseOnAxis; // a craft whose nose is one point on the -z axis
};

// File radii: the game scales them to about 10 (player), 15..30 (alien craft), 12.5 and 17.5
// (allies), 150 (station: with a fighter well below the 700 its set-up needs), 375 (big rock: above
// 250, so it breaks up), 80 and 40 (medium and small rocks: below 100, so they recycle).
const Expected kExpected[] = {
    {"BKSky_BC.x", 500, true, false},
    {"Dorirerezaz12_BC.x", 5, false, true},
    {"BigRock04_BC.x", 5, false, false},
    {"rock05_BC.x", 8, false, false},
    {"JyinArtillery06_BC.x", 5, false, true},
    {"JyinSpiny_BC.x", 5, false, false},
    {"JyinScout_BC.x", 5, false, true},
    {"DockingPoint_BC.x", 5, false, false},
    {"ZezizirevStriker13_BC.x", 5, false, true},
    {"NewTerranFighter05_BC.x", 5, false, true},
};

using Point = std::array<float, 3>;

void CheckMesh(const Expected& e, const std::vector<std::uint8_t>& bytes)
{
    Assimp::Importer importer;
    // assimp turns X files right-handed (z negated, winding reversed); undo that to check the
    // file's own left-handed frame.
    const aiScene* scene = importer.ReadFileFromMemory(
        bytes.data(), bytes.size(),
        aiProcess_ValidateDataStructure | aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder, "x");
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumMeshes, 1u);
    const aiMesh* mesh = scene->mMeshes[0];
    ASSERT_TRUE(mesh->HasNormals());
    ASSERT_TRUE(mesh->HasTextureCoords(0));
    EXPECT_GE(scene->mNumMaterials, 1u);
    ASSERT_GT(mesh->mNumFaces, 0u);

    // Weld corners by position: the surface must be closed and two-manifold over the welded points.
    std::map<Point, int> ids;
    std::vector<aiVector3D> points;
    auto id = [&](const aiVector3D& v)
    {
        const auto [it, added] = ids.emplace(Point{v.x, v.y, v.z}, static_cast<int>(points.size()));
        if (added)
            points.push_back(v);
        return it->second;
    };
    std::map<std::pair<int, int>, int> directedEdges;
    std::set<std::array<int, 3>> faces;
    double volume = 0;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
    {
        const aiFace& face = mesh->mFaces[f];
        ASSERT_EQ(face.mNumIndices, 3u);
        const aiVector3D a = mesh->mVertices[face.mIndices[0]], b = mesh->mVertices[face.mIndices[1]],
                         c = mesh->mVertices[face.mIndices[2]];
        const int ia = id(a), ib = id(b), ic = id(c);
        const aiVector3D n = (b - a) ^ (c - a);
        EXPECT_GT(n.Length(), 1e-6 * e.radius * e.radius) << "degenerate face " << f;
        std::array<int, 3> sorted{ia, ib, ic};
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(faces.insert(sorted).second) << "duplicate face " << f;
        ++directedEdges[{ia, ib}];
        ++directedEdges[{ib, ic}];
        ++directedEdges[{ic, ia}];
        volume += a * (b ^ c);
        // Normals point to the side the face is seen from, as its clockwise winding does.
        const aiVector3D vn = mesh->mNormals[face.mIndices[0]] + mesh->mNormals[face.mIndices[1]] +
                              mesh->mNormals[face.mIndices[2]];
        EXPECT_GT(vn * n, 0) << "normal against face " << f;
    }
    for (const auto& [edge, count] : directedEdges)
    {
        ASSERT_EQ(count, 1) << "edge used twice in one direction";
        ASSERT_EQ(directedEdges.count({edge.second, edge.first}), 1u) << "open edge";
    }
    // Clockwise seen from outside makes cross(b - a, c - a) point outward: positive volume.
    if (e.seenFromInside)
    {
        EXPECT_LT(volume, 0);
    }
    else
    {
        EXPECT_GT(volume, 0);
    }
    // Centred: the bounding-sphere centre (the vertex average) is the origin; the radius as given.
    aiVector3D centre(0, 0, 0);
    for (const aiVector3D& p : points)
        centre += p;
    centre /= static_cast<float>(points.size());
    EXPECT_LT(centre.Length(), 1e-3 * e.radius);
    double radius = 0;
    const aiVector3D* nose = &points[0];
    for (const aiVector3D& p : points)
    {
        radius = std::max(radius, static_cast<double>((p - centre).Length()));
        if (p.z < nose->z)
            nose = &p;
    }
    EXPECT_NEAR(radius, e.radius, 1e-3 * e.radius);
    if (e.noseOnAxis)
    {
        EXPECT_LT(std::hypot(nose->x, nose->y), 0.05 * e.radius) << "the foremost point is not on the z axis";
        EXPECT_LT(nose->z, -0.5 * e.radius) << "the nose does not point along -z";
    }
}

TEST(Meshes, ParseIntoOneClosedValidMeshOfTheirRadius)
{
    for (const ContentFolder& folder : ContentFolders())
    {
        const ArchiveFiles meshes = UnpackByName(folder.path, archive::kMeshArchive);
        for (const Expected& e : kExpected)
        {
            SCOPED_TRACE(std::string(folder.profile) + " " + e.name);
            CheckMesh(e, Stored(meshes, e.name));
        }
    }
}

} // namespace
