// The base of every screen of the game: exactly one is current at a time, and the overlay options
// menu is one more that is drawn and run over it.
#pragma once

#include "platform/com/com.h"

class CScreen
{
public:
    CScreen();
    // Frees whatever the screen still holds; GameShutdown deletes the current screen without
    // UnloadScreen.
    virtual ~CScreen() = default;

    // Builds everything the screen needs, its device resources included.
    virtual HRESULT LoadScreen() = 0;
    // Frees what LoadScreen built.
    virtual HRESULT UnloadScreen() = 0;
    // Only the device resources; any number of times between load and unload. A load while the
    // resources exist keeps them.
    virtual HRESULT LoadDynamics() = 0;
    virtual HRESULT UnloadDynamics() = 0;
    virtual HRESULT HandleInput() = 0;
    // The logic and the drawing of one frame.
    virtual HRESULT RunScreen() = 0;
    virtual HRESULT RenderScreen() = 0;
    // Draws and advances in one go; only the mission does, and only it is called so.
    virtual HRESULT RenderAndRunScreen() { return S_OK; }

    // The tick count before which the screen ignores input.
    DWORD InputTime;
    // The current menu item.
    int Selection;
};
