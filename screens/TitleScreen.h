// The title screen: the title image over black with the version texts, first as a start page that
// waits for RETURN, then as the main menu (Play, How To Buy, Credits, Exit Game). Left alone the
// start page runs the attract demo and the menu falls back to the start page.
#pragma once

#include "platform/d3dx/d3dx8.h"
#include "platform/win32/win32.h"
#include "shell/core/Screen.h"

class CSplash : public CScreen
{
public:
    static constexpr int ItemCount = 4;

    CSplash();
    ~CSplash() override;
    CSplash(const CSplash&) = delete;
    CSplash& operator=(const CSplash&) = delete;

    HRESULT LoadScreen() override;
    HRESULT UnloadScreen() override;
    HRESULT LoadDynamics() override;
    HRESULT UnloadDynamics() override;
    HRESULT HandleInput() override;
    HRESULT RunScreen() override;
    HRESULT RenderScreen() override;

    ID3DXSprite* Sprite;
    // 1 while the start page is shown, 0 on the menu.
    int StartPageShown;
    // The menu items' texts as last drawn (all edges inside), and their colours of this frame.
    RECT ItemRects[ItemCount];
    D3DCOLOR ItemColors[ItemCount];

private:
    // The menu's "Play": a fresh loadout and the default bindings, then the configuration screen.
    void StartPlay();
};
