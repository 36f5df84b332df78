// The advertisement: one full-width image. After five seconds a key, or twenty more seconds, leads
// back to the intro.
#pragma once

#include "platform/d3dx/d3dx8.h"
#include "shell/core/Screen.h"

class CAdvertisement : public CScreen
{
public:
    CAdvertisement();
    ~CAdvertisement() override;
    CAdvertisement(const CAdvertisement&) = delete;
    CAdvertisement& operator=(const CAdvertisement&) = delete;

    HRESULT LoadScreen() override;
    HRESULT UnloadScreen() override;
    HRESULT LoadDynamics() override;
    HRESULT UnloadDynamics() override;
    HRESULT HandleInput() override;
    HRESULT RunScreen() override;
    HRESULT RenderScreen() override;

    ID3DXSprite* Sprite;
};
