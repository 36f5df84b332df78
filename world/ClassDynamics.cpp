/*
 * Runs the load and unload sequence of one craft class, taking ids, scale and messages from the
 * info passed in; Unload releases the texture that info names, so it needs the same record as
 * Load.
 */
#include "world/ClassDynamics.h"

#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"

#include <string>

HRESULT CClassDynamics::Load(const ClassDynamicsInfo& info)
{
    const char* name = info.LoadName;
    TraceMessage(("Entering " + std::string(name) + "!").c_str(), name, 1);
    HRESULT hr = TextureManager.LoadTexture(info.Texture);
    if (FAILED(hr))
    {
        ReportError(info.TextureFailure, name);
        return hr;
    }
    if (FAILED(hr = Mesh.LoadMesh(info.MeshId)))
    {
        ReportError(info.MeshFailure, name);
        return hr;
    }
    if (FAILED(hr = Mesh.ScaleMesh(info.MeshScale)))
    {
        ReportError(info.ScaleFailure, name);
        return hr;
    }
    // Read after scaling, so it is the scaled size; a failed step returns earlier and leaves the
    // previous radius.
    Radius = Mesh.Radius;
    TraceMessage(("Leaving " + std::string(name) + "!").c_str(), name, 0);
    return S_OK;
}

void CClassDynamics::Unload(const ClassDynamicsInfo& info)
{
    const char* name = info.UnloadName;
    TraceMessage(("Entering " + std::string(name) + "!").c_str(), name, 1);
    TextureManager.UnloadTexture(info.Texture);
    Mesh.UnloadMesh();
    TraceMessage(("Leaving " + std::string(name) + "!").c_str(), name, 0);
}
