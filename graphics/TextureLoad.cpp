/*
 * Reads an image out of the texture archive and has D3DX build a texture from it in the slot that
 * belongs to the id. The table entry and the manager's pointer share one slot number, which ties
 * the file name, size and mip count to the result. Loading binds nothing; SetTexture later uses
 * the same slot.
 */
#include "graphics/TextureManager.h"

#include "graphics/D3DState.h"
#include "graphics/TextureTable.h"
#include "platform/d3dx/d3dx8.h"
#include "shell/core/Archive.h"
#include "shell/core/Trace.h"

#include <cstdio>
#include <memory>

using namespace texture_table;

namespace
{
constexpr const char* LoadName = "CTextureManager::LoadTexture";
}

HRESULT CTextureManager::LoadTexture(int id)
{
    TraceMessage("Entering CTextureManager::LoadTexture!", LoadName, 1);
    if (id == NoTexture)
    {
        TraceMessage("NONE Texture - Leaving LoadTexture!", LoadName, 0);
        return S_OK;
    }
    if (!D3DState::Device)
    {
        ReportError("No Device!", LoadName);
        return E_FAIL;
    }
    const int slot = SlotOf(id);
    if (slot < 0)
    {
        ReportError("Invalid ID for Texture Load", LoadName);
        return E_FAIL;
    }
    // A filled slot counts as success and keeps its texture, so getting a fresh image needs
    // UnloadTexture first.
    if (m_textures[slot])
    {
        TraceMessage("Already Loaded - Leaving LoadTexture!", LoadName, 0);
        return S_OK;
    }

    const TextureEntry& entry = Textures[slot];
    char message[128];
    std::unique_ptr<BYTE[]> data;
    DWORD length = 0;
    HRESULT hr = ParseTextureFromDAT(entry.File, data, length);
    // A successful call that yields no bytes is a failure too; its own code would read as success,
    // so E_FAIL replaces it.
    if (FAILED(hr) || !data || length == 0)
    {
        std::snprintf(message, sizeof message, "Retrieve Image File Failed:  '%s'", entry.File);
        ReportError(message, LoadName);
        return FAILED(hr) ? hr : E_FAIL;
    }

    // A size in the table overrides the image's own: id 2 becomes 32 by 32 whatever the file
    // holds. The managed pool lets the texture outlive a device reset.
    hr = D3DXCreateTextureFromFileInMemoryEx(
        D3DState::Device, data.get(), length, entry.Width, entry.Height, entry.MipLevels, 0, D3DFMT_A8R8G8B8,
        D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, nullptr, nullptr, &m_textures[slot]);
    if (FAILED(hr))
    {
        // A null slot lets a later call try the load again.
        m_textures[slot] = nullptr;
        std::snprintf(message, sizeof message, "Create Texture From File Failed:  '%s'", entry.File);
        ReportError(message, LoadName);
        return hr;
    }
    TraceMessage("Leaving CTextureManager::LoadTexture!", LoadName, 0);
    return S_OK;
}
