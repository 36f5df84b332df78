// Static meshes and progressive meshes loaded by mesh id from the mesh archive, brought into the
// position-normal-texture vertex format, optimised, scaled once by their user, and drawn subset by
// subset with one texture.
#pragma once

#include "platform/com/com.h"
#include "platform/d3dx/d3dx8.h"

// The vertex format every loaded mesh is brought into: position, normal, one texture pair.
constexpr DWORD MeshFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// What both kinds of mesh share: the load by mesh id, the scale applied to the positions and the
// bounding radius of the scaled positions. Interface is ID3DXMesh or ID3DXPMesh.
template <class Interface> class TLoadedMesh
{
public:
    ~TLoadedMesh() { UnloadMesh(); }
    TLoadedMesh(const TLoadedMesh&) = delete;
    TLoadedMesh& operator=(const TLoadedMesh&) = delete;

    HRESULT LoadMesh(int meshId);
    HRESULT ScaleMesh(float scale);
    // A progressive mesh's radius is taken at full detail.
    HRESULT RecalculateRadius();
    void UnloadMesh();

    DWORD SubsetCount = 0; // materials of the file; subsets 0 to SubsetCount - 1 are drawn
    Interface* Mesh = nullptr;
    float Scale = 1.0f;  // factor applied to the positions since loading
    float Radius = 1.0f; // bounding radius of the scaled positions

protected:
    TLoadedMesh() = default;
};

class CMesh : public TLoadedMesh<ID3DXMesh>
{
public:
    constexpr CMesh() = default;
    // Draws with the material and world transform the device already has.
    HRESULT Render(int textureId);
    HRESULT Render(const D3DMATERIAL8& material, int textureId);

private:
    HRESULT Draw(const D3DMATERIAL8* material, int textureId, const char* name, const char* leaving);
};

class CProgressiveMesh : public TLoadedMesh<ID3DXPMesh>
{
public:
    constexpr CProgressiveMesh() = default;
    // Draws at a level of detail from 0 (the coarsest) to 1 (the full mesh).
    HRESULT Render(const D3DMATERIAL8& material, int textureId, float detail);
};

// The vertex count a progressive mesh is drawn with at a level of detail: detail is clamped to
// 0..1 (a NaN counts as the full mesh) and the result to minimum..maximum.
DWORD DetailVertexCount(float detail, DWORD minimum, DWORD maximum);

// Bytes per vertex of a fixed-function vertex format.
UINT VertexStride(DWORD fvf);
