// The one batch of camera-facing textured quads of a frame: effects add entries while the frame
// renders, the screen draws the whole batch once after the solid geometry, and the batch empties.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8math.h"

#include <cstdint>

struct BillboardEntry
{
    std::int16_t TextureId;
    D3DXVECTOR3 Position;       // centre in world units
    D3DCOLOR Color;             // multiplies the texture; alpha gives the strength
    D3DXVECTOR3 Size;           // half-width (x) and half-height (y)
    D3DXQUATERNION Orientation; // the entry's own rotation, before the camera-facing one
    std::int16_t Frame;         // -1: the whole texture; else a cell of a 4 by 4 atlas
};

class CBillboard
{
public:
    static constexpr int Capacity = 3000;

    CBillboard();
    ~CBillboard();
    CBillboard(const CBillboard&) = delete;
    CBillboard& operator=(const CBillboard&) = delete;

    HRESULT LoadDynamics();
    void UnloadDynamics();
    void AddBillboard(std::int16_t textureId, const D3DXVECTOR3& position, const D3DCOLOR& color,
                      const D3DXVECTOR3& size, const D3DXQUATERNION& orientation);
    void AddBillboardFrame(std::int16_t textureId, const std::int16_t& frame, const D3DXVECTOR3& position,
                           const D3DCOLOR& color, const D3DXVECTOR3& size, const D3DXQUATERNION& orientation);
    // Resets the queued entries, or all of them when all is nonzero, and empties the batch.
    void ResetAllEntries(int all);
    // Draws and empties the batch; the caller has set the identity world transform and the camera.
    HRESULT Render();

    int GetCount() const { return m_count; }
    const BillboardEntry& GetEntry(int index) const { return m_entries[index]; }

private:
    // The same as ResetAllEntries (1) and UnloadDynamics, without traces, for static
    // initialisation and process exit.
    void ResetEntriesQuietly();
    void ReleaseBuffers();

    BillboardEntry m_entries[Capacity];
    int m_count = 0;
    IDirect3DVertexBuffer8* m_vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
};

extern CBillboard Billboard;
