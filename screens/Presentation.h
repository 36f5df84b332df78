// The intro the game opens with: on black, the maker's logo fades in, then the presents caption
// beneath it, then the title fighter flies past the camera with its engine flame and glow; once it
// has crossed the scene the title screen is asked for. Driven by a frame counter; takes no input.
#pragma once

#include "graphics/Mesh.h"
#include "platform/d3dx/d3dx8.h"
#include "shell/core/Screen.h"
#include "world/Exhaust.h"

class CPresentation : public CScreen
{
public:
    CPresentation();
    ~CPresentation() override;
    CPresentation(const CPresentation&) = delete;
    CPresentation& operator=(const CPresentation&) = delete;

    HRESULT LoadScreen() override;
    HRESULT UnloadScreen() override;
    HRESULT LoadDynamics() override;
    HRESULT UnloadDynamics() override;
    HRESULT HandleInput() override;
    HRESULT RunScreen() override;
    HRESULT RenderScreen() override;

    ID3DXSprite* Sprite;
    // Rises by 4 each frame; the fades and the flight start at set values of it.
    int Timer;
    CMesh FlybyMesh;
    D3DMATERIAL8 FlybyMaterial;
    D3DLIGHT8 KeyLight;
    D3DLIGHT8 EngineLight;
    // The fighter's place along the z axis: from 150 down to -150.
    float FlybyZ;
    CExhaust Exhaust;

private:
    HRESULT DrawImages();
    HRESULT DrawFighter();
};
