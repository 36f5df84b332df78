// The texture manager: one slot per known texture id, filled from the texture archive on the first
// load of its id and emptied by the first unload, and the stage-0 binding by id. There is no
// reference count: ids that several users share are freed for all of them by the first unload.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"

// The texture id that means no texture.
constexpr int NoTexture = 1000;

class CTextureManager
{
public:
    static constexpr int SlotCount = 34;

    CTextureManager();
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    HRESULT LoadTexture(int id);
    void UnloadTexture(int id);
    void ReleaseAll();
    // The id's texture without a new reference; null for an empty slot or an unknown id.
    IDirect3DTexture8* GetTexture(int id) const;
    HRESULT SetTexture(int id);

    // The id last bound to stage 0 through SetTexture.
    int GetCurrentId() const { return m_currentId; }

private:
    // Frees a slot; when its texture is the one bound, stage 0 is unbound and the bound id forgotten.
    void ReleaseSlot(int slot);

    int m_currentId;
    IDirect3DTexture8* m_textures[SlotCount];
};

extern CTextureManager TextureManager;
