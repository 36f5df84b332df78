// The ship configuration screen: over a slowly scrolling grid, the player spends the enhancement
// points on beam strength, barrels and shield, picks the primary weapon type and launches the
// mission with that loadout written into the template player craft.
#pragma once

#include "platform/d3dx/d3dx8.h"
#include "platform/win32/win32.h"
#include "screens/ScreenGrid.h"
#include "shell/core/Screen.h"

// A pre-transformed coloured vertex of the frame lines.
struct ConfigLineVertex
{
    float x, y, z, rhw;
    D3DCOLOR Color;
};

class CConfig : public CScreen
{
public:
    // The arrows of beam strength, barrels, shield and weapon type (up, down each), then launch.
    static constexpr int ItemCount = 9;
    static constexpr int LaunchItem = 8;

    CConfig();
    ~CConfig() override;
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;

    HRESULT LoadScreen() override;
    HRESULT UnloadScreen() override;
    HRESULT LoadDynamics() override;
    HRESULT UnloadDynamics() override;
    HRESULT HandleInput() override;
    HRESULT RunScreen() override;
    HRESULT RenderScreen() override;

    ID3DXSprite* Sprite;
    // Enhancement points not yet spent.
    int RemainingPoints;
    // The map marker's red level, 0..255, and its direction.
    int BlinkLevel;
    int BlinkRising;
    // The items as last drawn (bottom row outside), and their colours of this frame.
    RECT ItemRects[ItemCount];
    D3DCOLOR ItemColors[ItemCount];
    // The frame lines (a list of four) and the grid (a strip of two triangles).
    ConfigLineVertex Lines[8];
    GridVertex Grid[4];

private:
    // The action of an activated item; the leaving trace of the input pass.
    const char* ActOn(int item, DWORD now);
    void Launch(DWORD now);
    HRESULT RenderTexts();
    HRESULT RenderSprites();
};
