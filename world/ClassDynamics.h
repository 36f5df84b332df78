// The device resources a craft class shares among its craft: one progressive mesh, loaded by id
// and scaled once, and the class texture. The class radius is the scaled mesh's radius; it stays
// 1.0 until the first load and keeps its value when the class is unloaded.
#pragma once

#include "graphics/Mesh.h"
#include "platform/com/com.h"

// The names, ids and failure messages of one class's load and unload functions.
struct ClassDynamicsInfo
{
    const char* LoadName;
    const char* UnloadName;
    int Texture;
    int MeshId;
    float MeshScale;
    const char* TextureFailure;
    const char* MeshFailure;
    const char* ScaleFailure;
};

class CClassDynamics
{
public:
    // Texture, mesh, scale, in that order; stops at the first failing step and reports it under the
    // load function's name. What loaded before stays loaded.
    HRESULT Load(const ClassDynamicsInfo& info);
    // Unloads the texture and releases the mesh.
    void Unload(const ClassDynamicsInfo& info);

    CProgressiveMesh Mesh;
    float Radius = 1.0f;
};
