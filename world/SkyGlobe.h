// The sky globe: a textured sphere drawn around the camera without the view's translation, so
// that it never comes nearer however far the camera flies.
#pragma once

#include "graphics/Mesh.h"

class CSkyGlobe : public CMesh
{
public:
    static constexpr int SkyMesh = 100;

    CSkyGlobe();
    ~CSkyGlobe();

    HRESULT LoadDynamics();
    void UnloadDynamics();
    HRESULT Render();

    int SkyTextureId = 3;
};
