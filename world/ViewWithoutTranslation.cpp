/*
 * Saves the camera's view matrix, gives the device a copy with its translation row set to zero,
 * and hands back the saved one at the first Restore.
 */
#include "world/ViewWithoutTranslation.h"

#include "graphics/Camera.h"
#include "graphics/D3DState.h"

CViewWithoutTranslation::CViewWithoutTranslation() : m_saved(*GetViewMatrix())
{
    D3DXMATRIX centred = m_saved;
    centred._41 = 0.0f;
    centred._42 = 0.0f;
    centred._43 = 0.0f;
    if (D3DState::Device)
        D3DState::Device->SetTransform(D3DTS_VIEW, &centred);
}

void CViewWithoutTranslation::Restore()
{
    // Keeps the destructor from setting the view a second time after an explicit Restore.
    if (m_restored)
        return;
    m_restored = true;
    if (D3DState::Device)
        D3DState::Device->SetTransform(D3DTS_VIEW, &m_saved);
}
