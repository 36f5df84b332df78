// Every model reads (through the game's own X reader) into one closed, valid, textured mesh of the radius its
// in-game scale needs, wound clockwise as seen from the side it is seen from.
#include "platform/d3dx/detail/XMeshReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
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

// Just what the checks below need of a 3D vector.
struct Vec
{
    double x = 0, y = 0, z = 0;
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    double operator*(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec operator^(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double Length() const { return std::sqrt(*this * *this); }
};

Vec At(const d3dx::CMeshData& mesh, std::size_t vertex, std::size_t offset)
{
    float v[3];
    std::memcpy(v, mesh.vertices.data() + vertex * mesh.stride + offset, sizeof v);
    return {v[0], v[1], v[2]};
}

void CheckMesh(const Expected& e, const std::vector<std::uint8_t>& bytes)
{
    const auto read = d3dx::ReadXMesh(bytes.data(), bytes.size());
    ASSERT_TRUE(read.has_value());
    const d3dx::CMeshData& mesh = *read;
    ASSERT_EQ(mesh.fvf, d3dx::kFvfXyz | d3dx::kFvfNormal | d3dx::kFvfTex1) << "normals and a texture";
    EXPECT_GE(mesh.materialCount, 1u);
    ASSERT_GT(mesh.FaceCount(), 0u);

    // Weld corners by position: the surface must be closed and two-manifold over the welded points.
    std::map<Point, int> ids;
    std::vector<Vec> points;
    auto id = [&](const Vec& v)
    {
        const auto [it, added] =
            ids.emplace(Point{float(v.x), float(v.y), float(v.z)}, static_cast<int>(points.size()));
        if (added)
            points.push_back(v);
        return it->second;
    };
    std::map<std::pair<int, int>, int> directedEdges;
    std::set<std::array<int, 3>> faces;
    double volume = 0;
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f)
    {
        const std::uint32_t* face = &mesh.indices[f * 3];
        const Vec a = At(mesh, face[0], 0), b = At(mesh, face[1], 0), c = At(mesh, face[2], 0);
        const int ia = id(a), ib = id(b), ic = id(c);
        const Vec n = (b - a) ^ (c - a);
        EXPECT_GT(n.Length(), 1e-6 * e.radius * e.radius) << "degenerate face " << f;
        std::array<int, 3> sorted{ia, ib, ic};
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(faces.insert(sorted).second) << "duplicate face " << f;
        ++directedEdges[{ia, ib}];
        ++directedEdges[{ib, ic}];
        ++directedEdges[{ic, ia}];
        volume += a * (b ^ c);
        // Normals point to the side the face is seen from, as its clockwise winding does.
        const Vec vn = At(mesh, face[0], 12) + At(mesh, face[1], 12) + At(mesh, face[2], 12);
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
    Vec centre;
    for (const Vec& p : points)
        centre = centre + p;
    centre = {centre.x / points.size(), centre.y / points.size(), centre.z / points.size()};
    EXPECT_LT(centre.Length(), 1e-3 * e.radius);
    double radius = 0;
    const Vec* nose = &points[0];
    for (const Vec& p : points)
    {
        radius = std::max(radius, (p - centre).Length());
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
