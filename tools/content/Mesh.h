// Triangle meshes for the generated models: builders for closed surfaces (lofts along z, lathes
// around y, displaced spheres), the finishing step that centres, sizes, orients and lights them,
// and the text X-file writer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content
{

struct Vec3
{
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec3 a);
Vec3 Normalised(Vec3 a);

struct Mesh
{
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;              // one per position
    std::vector<std::array<double, 2>> uvs; // one per position, v = 0 at the image top
    std::vector<std::array<int, 3>> faces;
};

// A closed surface swept along z from the nose (z = -length/2, t = 0) to the tail (t = 1): at each
// of `rings` stations the cross-section gives the point for angle theta (0 = +x, pi/2 = +y), as
// (x, y). The nose is one point, the tail a flat cap around its centre. u runs from the
// underside (0) over either flank (0.5) to the top (1), v along the length, so the surface has no texture
// seam.
using CrossSection = std::function<std::array<double, 2>(double t, double theta)>;
Mesh Loft(double length, int rings, int sides, const CrossSection& section);

// A closed surface of revolution around y: profile(s) gives (radius, y) for s from 0 (bottom pole)
// to 1 (top pole); bumps(s, phi) scales the radius.
Mesh Lathe(int stations, int sides, const std::function<std::array<double, 2>(double s)>& profile,
           const std::function<double(double s, double phi)>& bumps);

// A unit icosahedron subdivided `levels` times; displace(direction) gives each vertex's radius.
Mesh Sphere(int levels, const std::function<double(Vec3 direction)>& displace);

// A latitude-longitude sphere (for the sky), poles on y.
Mesh GlobeSphere(int slices, int stacks);

// Centres the vertex centroid on the origin, scales so the farthest vertex lies at `radius`, winds
// every face clockwise as seen from outside (or, with inward, from the centre) and computes smooth
// normals pointing to the side the faces are seen from.
void Finish(Mesh& mesh, double radius, bool inward = false);

struct XMaterial
{
    float r, g, b;
    float power;
};

// The mesh as a text X file: one Mesh with MeshNormals, MeshTextureCoords and a MeshMaterialList
// of one Material.
std::vector<std::uint8_t> WriteXFile(const Mesh& mesh, const std::string& name, const XMaterial& material);

} // namespace content
