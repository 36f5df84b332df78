// Small meshes for the mesh tests: X texts and meshes built directly.
#pragma once

#include "platform/d3dx/detail/MeshData.h"

#include <cmath>
#include <string>
#include <vector>

namespace testfiles
{

// A unit cube around the origin (x, y, z in -1..1) as an X text: 24 vertices (4 per side, each with the
// side's normal), 12 faces, side 0 (-z) in material 0 and the rest in material 1. The frame moves it
// by `shiftX` along x.
inline std::string CubeX(float shiftX = 0)
{
    // The matrix goes out row by row with the translation in the fourth row, so `shiftX` is that
    // row's first entry. With a shift of 2, a corner at x = -1 ends up at 1 once the frame is
    // applied.
    std::string s =
        "xof 0303txt 0032\n"
        "Frame Box {\n FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, " +
        std::to_string(shiftX) + ",0.0,0.0,1.0;; }\n Mesh box {\n  24;\n";
    // For each side: normal axis and sign; corners in clockwise order seen from outside.
    struct CSide
    {
        float n[3];
        float c[4][3];
    };
    const CSide sides[6] = {
        {{0, 0, -1}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
        {{0, 0, 1}, {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}}},
        {{-1, 0, 0}, {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}}},
        {{1, 0, 0}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
        {{0, 1, 0}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
        {{0, -1, 0}, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}},
    };
    // Six decimals are printed, so -1 becomes "-1.000000". Tests that edit this text search for
    // exactly that spelling.
    auto f = [](float v) { return std::to_string(v); };
    for (int i = 0; i < 24; ++i)
    {
        // Vertex numbers are side * 4 + corner: vertex 6 is corner 2 of side 1, at (-1, 1, 1). The
        // face and texture coordinate loops below rely on the same numbering.
        const float* c = sides[i / 4].c[i % 4];
        s += "  " + f(c[0]) + ";" + f(c[1]) + ";" + f(c[2]) + ";" + (i == 23 ? ";\n" : ",\n");
    }
    s += "  12;\n";
    for (int side = 0; side < 6; ++side)
    {
        // Each side is split along the diagonal from its first corner, which keeps the winding of
        // `sides`: side 1 gives 4,5,6 and 4,6,7.
        const int b = side * 4;
        s += "  3;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + ";,\n";
        s += "  3;" + std::to_string(b) + "," + std::to_string(b + 2) + "," + std::to_string(b + 3) + ";" +
             (side == 5 ? ";\n" : ",\n");
    }
    s += "  MeshNormals {\n   6;\n";
    for (int side = 0; side < 6; ++side)
    {
        const float* n = sides[side].n;
        s += "   " + f(n[0]) + ";" + f(n[1]) + ";" + f(n[2]) + ";" + (side == 5 ? ";\n" : ",\n");
    }
    s += "   12;\n";
    for (int face = 0; face < 12; ++face)
    {
        // Normals have their own index list. There is one per side and two faces per side, so face
        // 5 uses normal 2 at all three corners.
        const std::string n = std::to_string(face / 2);
        s += "   3;" + n + "," + n + "," + n + ";" + (face == 11 ? ";\n" : ",\n");
    }
    s += "  }\n  MeshTextureCoords {\n   24;\n";
    // Corners 0 and 1 run up the left edge of an upright side, so v falls from 1 at the bottom to
    // 0 at the top.
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 24; ++i)
    {
        s += "   " + f(uv[i % 4][0]) + ";" + f(uv[i % 4][1]) + ";" + (i == 23 ? ";\n" : ",\n");
    }
    s += "  }\n  MeshMaterialList {\n   2;\n   12;\n";
    for (int face = 0; face < 12; ++face)
    {
        // Faces 0 and 1 are side 0, which leaves 2 faces in material 0 and 10 in material 1.
        s += std::string("   ") + (face < 2 ? "0" : "1") + (face == 11 ? ";;\n" : ",\n");
    }
    s += "   Material { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
         "   Material { 0.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n  }\n }\n}\n";
    return s;
}

// A closed sphere of `rings` x `segments` quads (poles shared), vertex format position, normal and
// texture coordinate, one material.
inline d3dx::CMeshData Sphere(int rings, int segments, float radius = 1.0f)
{
    // Needs at least 2 rings and 3 segments. With 1 ring there are no vertices between the poles,
    // and the pole fans would index past the end.
    d3dx::CMeshData mesh;
    mesh.fvf = d3dx::kFvfXyz | d3dx::kFvfNormal | d3dx::kFvfTex1;
    mesh.stride = 32;
    mesh.materialCount = 1;
    auto add = [&](float x, float y, float z, float u, float v)
    {
        // (x, y, z) lies on the unit sphere, so it doubles as the normal; only the position is
        // scaled. The eight floats fill the 32-byte stride set above.
        const float values[8] = {x * radius, y * radius, z * radius, x, y, z, u, v};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(values);
        mesh.vertices.insert(mesh.vertices.end(), bytes, bytes + 32);
    };
    add(0, 1, 0, 0.5f, 0);
    for (int r = 1; r < rings; ++r)
    {
        const float theta = 3.14159265f * float(r) / float(rings);
        // The column at phi = 0 is not repeated at the full turn, so the surface has no seam:
        // Sphere(4, 5) has 2 + 3 * 5 = 17 vertices.
        for (int s = 0; s < segments; ++s)
        {
            const float phi = 2 * 3.14159265f * float(s) / float(segments);
            add(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi),
                float(s) / float(segments), float(r) / float(rings));
        }
    }
    add(0, -1, 0, 0.5f, 1);
    const std::uint32_t bottom = std::uint32_t(mesh.VertexCount() - 1);
    // Turns a row and column into a vertex index, for r from 1 to rings - 1; index 0 is the top
    // pole. The modulo joins the last column to the first: with 5 segments, ring(2, 5) is 6, the
    // same as ring(2, 0).
    auto ring = [&](int r, int s) { return std::uint32_t(1 + (r - 1) * segments + (s % segments)); };
    auto face = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
        mesh.attributes.push_back(0);
    };
    for (int s = 0; s < segments; ++s)
    {
        // The two pole fans and the quads between them wind like the cube's sides, with the cross
        // product of a face's edges pointing outward. Together they give 2 * segments * (rings -
        // 1) faces, 30 for Sphere(4, 5).
        face(0, ring(1, s + 1), ring(1, s));
        // A quad band needs a row below it, so there are rings - 2 bands, and none when rings is
        // 2.
        for (int r = 1; r + 1 < rings; ++r)
        {
            face(ring(r, s), ring(r, s + 1), ring(r + 1, s + 1));
            face(ring(r, s), ring(r + 1, s + 1), ring(r + 1, s));
        }
        face(bottom, ring(rings - 1, s), ring(rings - 1, s + 1));
    }
    return mesh;
}

// A binary X file of one triangle (positions only) with one material; `lastIndex` is the face's third
// corner. Non-empty `extraData` is the data of one more object after the mesh, one the reader does not
// look into.
inline std::vector<std::uint8_t> BinaryTriangleX(std::uint32_t lastIndex = 2,
                                                 const std::vector<std::uint8_t>& extraData = {})
{
    std::vector<std::uint8_t> d;
    // Numbers are stored low byte first, whatever the byte order of the machine running the test.
    auto word = [&](std::uint16_t w) { d.insert(d.end(), {std::uint8_t(w), std::uint8_t(w >> 8)}); };
    auto dword = [&](std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            d.push_back(std::uint8_t(v >> (8 * i)));
        }
    };
    // A name token: its code, the length, then the characters without a terminating zero.
    auto name = [&](const std::string& n)
    {
        word(1);
        dword(std::uint32_t(n.size()));
        d.insert(d.end(), n.begin(), n.end());
    };
    // A list is one token with a count in front, so the values carry no separators of their own.
    auto integers = [&](std::initializer_list<std::uint32_t> values)
    {
        word(6);
        dword(std::uint32_t(values.size()));
        for (auto v : values)
        {
            dword(v);
        }
    };
    auto floats = [&](std::initializer_list<float> values)
    {
        word(7);
        dword(std::uint32_t(values.size()));
        for (float v : values)
        {
            std::uint32_t bits;
            // Copies the bit pattern; a cast to integer would convert the value instead.
            std::memcpy(&bits, &v, 4);
            dword(bits);
        }
    };
    // The header is 16 plain characters, not a token; tokens start right after it.
    const std::string header = "xof 0303bin 0032";
    d.assign(header.begin(), header.end());
    name("Mesh");
    // Token 10 opens an object's braces and token 11 closes them.
    word(10);
    integers({3});
    floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // One face of three corners, then its indices. The mesh has vertices 0 to 2, so a `lastIndex`
    // of 3 is the first value out of range.
    integers({1, 3, 0, 1, lastIndex});
    name("MeshMaterialList");
    word(10);
    // One material, one face, and that face's material id 0.
    integers({1, 1, 0});
    name("Material");
    word(10);
    floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    // Closes the material, the material list and the mesh, in that order.
    word(11);
    word(11);
    word(11);
    if (!extraData.empty())
    {
        name("Extra");
        word(10);
        // These bytes go in as they are, without a token or a length in front, so a caller can
        // place any token stream here, including a malformed one.
        d.insert(d.end(), extraData.begin(), extraData.end());
        word(11);
    }
    return d;
}

// The mesh as an X text (position, normal, texture coordinate vertices; one material per attribute).
inline std::string ToXText(const d3dx::CMeshData& mesh)
{
    // Values are rounded to six decimals, so a mesh read back is close but not bit-equal:
    // 0.70710678 is written as 0.707107.
    auto f = [](float v) { return std::to_string(v); };
    std::string s = "xof 0303txt 0032\nMesh {\n " + std::to_string(mesh.VertexCount()) + ";\n";
    std::string normals, uvs;
    for (std::size_t v = 0; v < mesh.VertexCount(); ++v)
    {
        float x[8];
        // Takes 32 bytes from each vertex without looking at `fvf`, so the mesh must have the
        // layout that `Sphere` builds; a smaller stride would read into the next vertex or past
        // the end.
        std::memcpy(x, mesh.vertices.data() + v * mesh.stride, 32);
        const char* end = v + 1 == mesh.VertexCount() ? ";\n" : ",\n";
        s += " " + f(x[0]) + ";" + f(x[1]) + ";" + f(x[2]) + ";" + end;
        normals += " " + f(x[3]) + ";" + f(x[4]) + ";" + f(x[5]) + ";" + end;
        uvs += " " + f(x[6]) + ";" + f(x[7]) + ";" + end;
    }
    std::string faces = " " + std::to_string(mesh.FaceCount()) + ";\n";
    std::string ids;
    for (std::size_t i = 0; i < mesh.FaceCount(); ++i)
    {
        const char* end = i + 1 == mesh.FaceCount() ? ";\n" : ",\n";
        faces += " 3;" + std::to_string(mesh.indices[i * 3]) + "," + std::to_string(mesh.indices[i * 3 + 1]) +
                 "," + std::to_string(mesh.indices[i * 3 + 2]) + ";" + end;
        ids += " " + std::to_string(mesh.attributes[i]) + (i + 1 == mesh.FaceCount() ? ";\n" : ",\n");
    }
    s += faces;
    // There is one normal per vertex, so the face list serves again unchanged as the normals'
    // index list.
    s += " MeshNormals {\n " + std::to_string(mesh.VertexCount()) + ";\n" + normals + faces + " }\n";
    s += " MeshTextureCoords {\n " + std::to_string(mesh.VertexCount()) + ";\n" + uvs + " }\n";
    s += " MeshMaterialList {\n " + std::to_string(mesh.materialCount) + ";\n " +
         std::to_string(mesh.FaceCount()) + ";\n" + ids;
    // The ids written above are the face attributes themselves, so each must be below
    // `materialCount` to name one of these.
    for (DWORD m = 0; m < mesh.materialCount; ++m)
    {
        s += " Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";
    }
    s += " }\n}\n";
    return s;
}

} // namespace testfiles
