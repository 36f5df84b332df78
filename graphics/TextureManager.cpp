/*
 * Keeps the texture pointers and remembers which id is bound to stage 0, so that binding the same
 * id again costs no device call. Both unload paths go through ReleaseSlot, which drops the binding
 * together with the texture. The remembered id is right only while stage 0 is changed through this
 * class.
 */
#include "graphics/TextureManager.h"

#include "graphics/D3DState.h"
#include "graphics/TextureTable.h"
#include "shell/core/Trace.h"

using namespace texture_table;

CTextureManager::CTextureManager() : m_currentId(UnknownId), m_textures{} {}

CTextureManager::~CTextureManager()
{
    ReleaseAll();
}

// Gives up the manager's reference, so a pointer that GetTexture handed out may be dead
// afterwards. With the slot nulled, a second release does nothing and LoadTexture can fill it
// again.
void CTextureManager::ReleaseSlot(int slot)
{
    if (!m_textures[slot])
        return;
    if (m_currentId == Textures[slot].Id)
    {
        // Stage 0 must not keep a texture that is gone, and the next bind of this id must reach
        // the device again.
        if (D3DState::Device)
            D3DState::Device->SetTexture(0, nullptr);
        m_currentId = UnknownId;
    }
    m_textures[slot]->Release();
    m_textures[slot] = nullptr;
}

void CTextureManager::UnloadTexture(int id)
{
    const int slot = SlotOf(id);
    if (slot >= 0)
        ReleaseSlot(slot);
}

void CTextureManager::ReleaseAll()
{
    for (int slot = 0; slot < SlotCount; ++slot)
        ReleaseSlot(slot);
}

IDirect3DTexture8* CTextureManager::GetTexture(int id) const
{
    const int slot = SlotOf(id);
    return slot < 0 ? nullptr : m_textures[slot];
}

// An id without a slot unbinds the stage and is recorded as 1000. Binding 999 twice therefore
// reaches the device both times, while a 1000 after it is skipped.
HRESULT CTextureManager::SetTexture(int id)
{
    if (id == m_currentId)
        return S_OK;
    if (!D3DState::Device)
    {
        ReportError("No Device!", "CTextureManager::SetTexture");
        return E_FAIL;
    }
    const int slot = SlotOf(id);
    HRESULT hr;
    if (slot >= 0)
    {
        hr = D3DState::Device->SetTexture(0, m_textures[slot]);
        if (FAILED(hr))
        {
            ReportError("Set Texture Failed!", "CTextureManager::SetTexture");
            return hr;
        }
        // Recorded only once the device has accepted the texture, so a failed bind is tried again
        // by the next call.
        m_currentId = id;
        return S_OK;
    }
    hr = D3DState::Device->SetTexture(0, nullptr);
    if (FAILED(hr))
    {
        ReportError("Set No Texture Failed!", "CTextureManager::SetTexture");
        return hr;
    }
    m_currentId = NoTexture;
    return S_OK;
}
