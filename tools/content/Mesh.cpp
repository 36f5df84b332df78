/*
 * Builds closed triangle meshes as index lists over shared vertices, then sizes, orients and
 * serialises them. Loft, Lathe (which GlobeSphere also goes through) and Sphere fill positions,
 * uvs and faces but leave normals empty. Finish must therefore run before WriteXFile, which reads
 * one normal per position. Finish reverses either the whole face list or none of it, so a builder
 * has to wind its faces consistently, with neighbouring triangles crossing their common edge in
 * opposite directions.
 */
#include "tools/content/Mesh.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

namespace content
{

double Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}

// A zero vector yields +z instead of a division by zero, so the result has unit length even where
// summed face normals cancel out.
Vec3 Normalised(Vec3 a)
{
    const double l = Length(a);
    return l > 0 ? a * (1.0 / l) : Vec3{0, 0, 1};
}

// Vertex 0 is the nose, then come `rings` blocks of `sides` vertices, then the tail centre. The
// section function is called once per ring vertex and never at t = 0 or t = 1.
Mesh Loft(double length, int rings, int sides, const CrossSection& section)
{
    Mesh m;
    const double pi = std::numbers::pi;
    m.positions.push_back({0, 0, -length / 2});
    m.uvs.push_back({0.5, 0.0});
    for (int k = 1; k <= rings; ++k)
    {
        const double t = static_cast<double>(k) / (rings + 1);
        for (int s = 0; s < sides; ++s)
        {
            const double theta = 2 * pi * s / sides;
            const auto p = section(t, theta);
            m.positions.push_back({p[0], p[1], -length / 2 + t * length});
            // u runs around from the underside (0) over the flanks (0.5) to the top (1), the same on
            // both flanks
            const double fromTop = std::fmod(theta - pi / 2 + 2 * pi, 2 * pi);
            m.uvs.push_back({std::fabs(fromTop / pi - 1.0), t});
        }
    }
    // This is the z of the last ring, which makes the cap flat: with length 10 and 12 rings both
    // lie at 5 - 10/13, about 4.23.
    m.positions.push_back({0, 0, length / 2 - length / (rings + 1)});
    m.uvs.push_back({0.5, 1.0});
    const int tail = static_cast<int>(m.positions.size()) - 1;
    // Rings count from 1 because index 0 is the nose. The modulo closes the ring: with 24 sides,
    // ring(1, 24) is vertex 1 again, while ring(2, 0) is 25.
    auto ring = [sides](int k, int s) { return 1 + (k - 1) * sides + (s % sides); };
    for (int s = 0; s < sides; ++s)
        m.faces.push_back({0, ring(1, s + 1), ring(1, s)});
    for (int k = 1; k < rings; ++k)
        for (int s = 0; s < sides; ++s)
        {
            m.faces.push_back({ring(k, s), ring(k, s + 1), ring(k + 1, s + 1)});
            m.faces.push_back({ring(k, s), ring(k + 1, s + 1), ring(k + 1, s)});
        }
    for (int s = 0; s < sides; ++s)
        m.faces.push_back({tail, ring(rings, s), ring(rings, s + 1)});
    return m;
}

// Uses the same vertex layout as Loft, with the bottom pole first and the top pole last. At the
// poles only the profile's y is used, so the surface closes even if the profile's radius there is
// not zero.
Mesh Lathe(int stations, int sides, const std::function<std::array<double, 2>(double s)>& profile,
           const std::function<double(double s, double phi)>& bumps)
{
    Mesh m;
    const double pi = std::numbers::pi;
    m.positions.push_back({0, profile(0.0)[1], 0});
    m.uvs.push_back({0.5, 1.0});
    for (int k = 1; k <= stations; ++k)
    {
        const double s = static_cast<double>(k) / (stations + 1);
        const auto p = profile(s);
        for (int j = 0; j < sides; ++j)
        {
            const double phi = 2 * pi * j / sides;
            const double r = p[0] * bumps(s, phi);
            m.positions.push_back({r * std::cos(phi), p[1], r * std::sin(phi)});
            // u falls from 1 at phi = 0 to 0 at pi and climbs back, so the last and first columns
            // meet without duplicate vertices.
            m.uvs.push_back({std::fabs(phi / pi - 1.0), 1.0 - s});
        }
    }
    m.positions.push_back({0, profile(1.0)[1], 0});
    m.uvs.push_back({0.5, 0.0});
    const int top = static_cast<int>(m.positions.size()) - 1;
    auto ring = [sides](int k, int j) { return 1 + (k - 1) * sides + (j % sides); };
    for (int j = 0; j < sides; ++j)
        m.faces.push_back({0, ring(1, j), ring(1, j + 1)});
    for (int k = 1; k < stations; ++k)
        for (int j = 0; j < sides; ++j)
        {
            m.faces.push_back({ring(k, j), ring(k + 1, j), ring(k + 1, j + 1)});
            m.faces.push_back({ring(k, j), ring(k + 1, j + 1), ring(k, j + 1)});
        }
    for (int j = 0; j < sides; ++j)
        m.faces.push_back({top, ring(stations, j + 1), ring(stations, j)});
    return m;
}

Mesh Sphere(int levels, const std::function<double(Vec3 direction)>& displace)
{
    // The golden ratio: the corners (±1, ±g, 0) and their cyclic permutations form a regular
    // icosahedron.
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<Vec3> p = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                           {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
    for (Vec3& v : p)
        v = Normalised(v);
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int level = 0; level < levels; ++level)
    {
        // Remembers the midpoint made for each edge, so the two triangles sharing it get one
        // vertex and the surface stays closed. The key is ordered because those triangles name the
        // edge's ends in opposite order.
        std::map<std::pair<int, int>, int> midpoints;
        auto mid = [&](int a, int b)
        {
            const auto key = std::minmax(a, b);
            auto it = midpoints.find(key);
            if (it != midpoints.end())
                return it->second;
            p.push_back(Normalised(p[a] + p[b]));
            const int index = static_cast<int>(p.size()) - 1;
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<std::array<int, 3>> next;
        // Each triangle becomes four with the same winding, so two levels take 20 faces to 320 and
        // 12 vertices to 162.
        for (const auto& t : f)
        {
            const int ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
            next.push_back({t[0], ab, ca});
            next.push_back({t[1], bc, ab});
            next.push_back({t[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        f = std::move(next);
    }
    Mesh m;
    for (const Vec3& d : p)
    {
        m.positions.push_back(d * displace(d));
        // The uvs follow the undisplaced direction and run from 0 to 2, with d.x = 0 giving u = 1.
        // The clamp stops rounding just beyond ±1 from making acos return NaN.
        m.uvs.push_back({std::acos(std::clamp(d.x, -1.0, 1.0)) / std::numbers::pi * 2.0,
                         std::acos(std::clamp(d.y, -1.0, 1.0)) / std::numbers::pi * 2.0});
    }
    m.faces = std::move(f);
    return m;
}

Mesh GlobeSphere(int slices, int stacks)
{
    const double pi = std::numbers::pi;
    return Lathe(
        stacks - 1, slices,
        [pi](double s)
        {
            const double a = pi * (1.0 - s);
            return std::array<double, 2>{std::sin(a), std::cos(a)};
        },
        [](double, double) { return 1.0; });
}

// The mesh needs at least two distinct positions, because the scale divides by the farthest
// distance from the centroid.
void Finish(Mesh& mesh, double radius, bool inward)
{
    Vec3 centre;
    for (const Vec3& p : mesh.positions)
        centre = centre + p;
    centre = centre * (1.0 / static_cast<double>(mesh.positions.size()));
    double farthest = 0;
    for (Vec3& p : mesh.positions)
    {
        p = p - centre;
        farthest = std::max(farthest, Length(p));
    }
    for (Vec3& p : mesh.positions)
        p = p * (radius / farthest);
    // Signed volume: positive when cross(b - a, c - a) points outward, which in the left-handed
    // view space means clockwise as seen from outside.
    double volume = 0;
    for (const auto& f : mesh.faces)
    {
        // Six times the signed volume of the tetrahedron from the origin to this face; only the
        // sign of the sum matters, so the factor stays in.
        volume += Dot(mesh.positions[f[0]], Cross(mesh.positions[f[1]], mesh.positions[f[2]]));
    }
    // A negative volume is flipped for an outward mesh and kept for an inward one; a positive
    // volume is the reverse.
    if ((volume < 0) != inward)
    {
        for (auto& f : mesh.faces)
            std::swap(f[1], f[2]);
    }
    mesh.normals.assign(mesh.positions.size(), Vec3{});
    for (const auto& f : mesh.faces)
    {
        // Left unnormalised, the cross product is twice the face's area long, so larger faces
        // weigh more in the vertex normal. It must follow the winding swap, which reverses its
        // direction.
        const Vec3 n =
            Cross(mesh.positions[f[1]] - mesh.positions[f[0]], mesh.positions[f[2]] - mesh.positions[f[0]]);
        for (int i : f)
            mesh.normals[i] = mesh.normals[i] + n;
    }
    for (Vec3& n : mesh.normals)
        n = Normalised(n);
}

std::vector<std::uint8_t> WriteXFile(const Mesh& mesh, const std::string& name, const XMaterial& material)
{
    std::string out = "xof 0303txt 0032\n\n";
    char line[160];
    // Output beyond the 160-byte buffer is cut off by snprintf, so each call, including the one
    // with the mesh name, must stay shorter than that.
    auto add = [&out, &line](const char* format, auto... values)
    {
        std::snprintf(line, sizeof line, format, values...);
        out += line;
    };
    const std::size_t nv = mesh.positions.size(), nf = mesh.faces.size();
    add("Mesh %s {\n %zu;\n", name.c_str(), nv);
    for (std::size_t i = 0; i < nv; ++i)
    {
        const Vec3& p = mesh.positions[i];
        // The semicolon after z ends the vector; the character that follows separates array
        // elements, so entries end in ";," and the last in ";;".
        add(" %.6f;%.6f;%.6f;%s\n", p.x, p.y, p.z, i + 1 < nv ? "," : ";");
    }
    add(" %zu;\n", nf);
    for (std::size_t i = 0; i < nf; ++i)
    {
        const auto& f = mesh.faces[i];
        add(" 3;%d,%d,%d;%s\n", f[0], f[1], f[2], i + 1 < nf ? "," : ";");
    }
    add("\n MeshNormals {\n  %zu;\n", nv);
    for (std::size_t i = 0; i < nv; ++i)
    {
        const Vec3& n = mesh.normals[i];
        add("  %.6f;%.6f;%.6f;%s\n", n.x, n.y, n.z, i + 1 < nv ? "," : ";");
    }
    // Normals have their own face list in the format; it repeats the mesh indices because normals
    // and positions are numbered alike.
    add("  %zu;\n", nf);
    for (std::size_t i = 0; i < nf; ++i)
    {
        const auto& f = mesh.faces[i];
        add("  3;%d,%d,%d;%s\n", f[0], f[1], f[2], i + 1 < nf ? "," : ";");
    }
    add(" }\n\n MeshTextureCoords {\n  %zu;\n", nv);
    for (std::size_t i = 0; i < nv; ++i)
    {
        add("  %.6f;%.6f;%s\n", mesh.uvs[i][0], mesh.uvs[i][1], i + 1 < nv ? "," : ";");
    }
    add(" }\n\n MeshMaterialList {\n  1;\n  %zu;\n", nf);
    // Every face points to material 0, the only one in the list.
    for (std::size_t i = 0; i < nf; ++i)
        add("  0%s\n", i + 1 < nf ? "," : ";");
    add("  Material {\n   %.6f;%.6f;%.6f;1.000000;;\n   %.6f;\n", material.r, material.g, material.b,
        material.power);
    // Specular colour, then emissive colour, followed by the braces closing Material,
    // MeshMaterialList and Mesh.
    add("   0.500000;0.500000;0.500000;;\n   0.000000;0.000000;0.000000;;\n  }\n }\n}\n");
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

} // namespace content
