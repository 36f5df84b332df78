// For backdrops drawn around the camera: while the object lives, the device's view transform is
// the camera's view without its translation; the camera's own view is set back when it goes (or
// earlier, through Restore).
#pragma once

#include "platform/d3dx/d3dx8math.h"

class CViewWithoutTranslation
{
public:
    CViewWithoutTranslation();
    ~CViewWithoutTranslation() { Restore(); }
    CViewWithoutTranslation(const CViewWithoutTranslation&) = delete;
    CViewWithoutTranslation& operator=(const CViewWithoutTranslation&) = delete;

    void Restore();

private:
    D3DXMATRIX m_saved;
    bool m_restored = false;
};
