/*
 * Loads, draws and releases a textured mesh that serves as the background. LoadDynamics fetches
 * the mesh first and then the texture, stopping at the first failure, and has to succeed before
 * Render has something to draw. Render swaps in a view without translation around the base class's
 * drawing.
 */
#include "world/SkyGlobe.h"

#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"
#include "world/ViewWithoutTranslation.h"

CSkyGlobe::CSkyGlobe()
{
    TraceMessage("Entering CSkyGlobe::CSkyGlobe!", "CSkyGlobe::CSkyGlobe", 1);
    TraceMessage("Leaving CSkyGlobe::CSkyGlobe!", "CSkyGlobe::CSkyGlobe", 0);
}

CSkyGlobe::~CSkyGlobe()
{
    // Runs even after an explicit unload, so the unloading must bear being repeated.
    UnloadDynamics();
}

HRESULT CSkyGlobe::LoadDynamics()
{
    constexpr const char* name = "CSkyGlobe::LoadDynamics";
    TraceMessage("Entering CSkyGlobe::LoadDynamics!", name, 1);
    HRESULT hr = LoadMesh(SkyMesh);
    if (FAILED(hr))
    {
        ReportError("Load Sky Mesh Failed!", name);
        return hr;
    }
    if (FAILED(hr = TextureManager.LoadTexture(SkyTextureId)))
    {
        ReportError("Load Sky Image Failed!", name);
        return hr;
    }
    TraceMessage("Leaving CSkyGlobe::LoadDynamics!", name, 0);
    return S_OK;
}

void CSkyGlobe::UnloadDynamics()
{
    constexpr const char* name = "CSkyGlobe::UnloadDynamics";
    TraceMessage("Entering CSkyGlobe::UnloadDyanmics!", name, 1);
    TextureManager.UnloadTexture(SkyTextureId);
    UnloadMesh();
    TraceMessage("Leaving CSkyGlobe::UnloadDynamics!", name, 0);
}

HRESULT CSkyGlobe::Render()
{
    constexpr const char* name = "CSkyGlobe::Render";
    TraceMessage("Entering CSkyGlobe::Render!", name, 1);
    // Has to exist before the mesh is drawn, because the draw uses the view current at that
    // moment; Restore then puts the normal view back for whatever is drawn next.
    CViewWithoutTranslation view;
    // The class's own Render hides the inherited one, so the base must be named.
    const HRESULT hr = CMesh::Render(SkyTextureId);
    if (FAILED(hr))
    {
        ReportError("Background Render Failed!", name);
        return hr;
    }
    view.Restore();
    TraceMessage("Leaving CSkyGlobe::Render!", name, 0);
    return S_OK;
}
