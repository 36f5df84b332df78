/*
 * Collects camera-facing quads during a frame and draws them together. The add methods fill a
 * fixed array; Render turns each entry into four world-space vertices in a dynamic buffer, draws
 * the entries one by one in the order they were added, and empties the queue. A static index
 * buffer, written once by LoadDynamics, serves every batch. LoadDynamics must have run before
 * anything is drawn, and the buffers can be dropped and rebuilt without touching the queue.
 */
#include "graphics/Billboard.h"

#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"

#include <cstdlib>

namespace
{
// Must describe BillboardVertex exactly: position, then colour, then one texture coordinate pair,
// in the order Direct3D fixes for these flags.
constexpr DWORD BillboardFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int PodTexture = 301;

struct BillboardVertex
{
    float x;
    float y;
    float z;
    D3DCOLOR Color;
    float u;
    float v;
};
// The size is also the stream's stride, so padding would shift every vertex after the first.
static_assert(sizeof(BillboardVertex) == 24);

constexpr UINT VertexBufferBytes = CBillboard::Capacity * 4 * sizeof(BillboardVertex);
constexpr UINT IndexBufferBytes = CBillboard::Capacity * 6 * sizeof(WORD);

// Corners of a quad in its own plane, in vertex order: bottom-left, top-left, bottom-right,
// top-right.
constexpr float Corners[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};

// Returns a slot to its unused state; Frame -1 stands for the whole texture.
void Reset(BillboardEntry& entry)
{
    entry.TextureId = NoTexture;
    entry.Position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    entry.Color = 0xffffffff;
    entry.Size = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    entry.Orientation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    entry.Frame = -1;
}

// Writes the four vertices of one entry, facing the camera rotation qb.
void BuildQuad(BillboardEntry& entry, const D3DXQUATERNION& qb, BillboardVertex* quad)
{
    // Texture v runs downwards, so the bottom corners take v = 1 and the top ones v = 0.
    float u[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float v[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    if (entry.Frame != -1)
    {
        // The texture is a 4 by 4 sheet, numbered along the rows. Frames wrap at 16 and lose their
        // sign, and the result is stored back: 21 becomes 5 and -3 becomes 3. Frame 6 is column 2,
        // row 1, so u runs from 0.5 to 0.75 and v from 0.25 to 0.5.
        entry.Frame = static_cast<std::int16_t>(std::abs(entry.Frame) % 16);
        const float left = static_cast<float>(entry.Frame % 4) * 0.25f;
        const float top = static_cast<float>(entry.Frame / 4) * 0.25f;
        const float right = left + 0.25f;
        const float bottom = top + 0.25f;
        const float frameU[4] = {left, left, right, right};
        const float frameV[4] = {bottom, top, bottom, top};
        for (int k = 0; k < 4; ++k)
        {
            u[k] = frameU[k];
            v[k] = frameV[k];
        }
    }

    D3DXQUATERNION rotation;
    // D3DX applies the left factor first, so the quad turns by its own orientation and is then
    // swung to face the camera. Swapping the two would turn it about the world's axes instead.
    D3DXQuaternionMultiply(&rotation, &entry.Orientation, &qb);
    D3DXMATRIX transform;
    // Scales, then rotates, then moves. The corners run from -1 to 1, so Size is a half extent: 10
    // gives a quad 20 units wide.
    D3DXMatrixTransformation(&transform, nullptr, nullptr, &entry.Size, nullptr, &rotation, &entry.Position);
    for (int k = 0; k < 4; ++k)
    {
        const D3DXVECTOR3 local(Corners[k][0], Corners[k][1], 0.0f);
        D3DXVECTOR3 world;
        D3DXVec3TransformCoord(&world, &local, &transform);
        quad[k] = {world.x, world.y, world.z, entry.Color, u[k], v[k]};
    }
}
// Writes the two triangles of every quad into the index buffer: 0 1 2, 1 3 2 from each quad's
// first vertex.
HRESULT WriteIndexPattern(IDirect3DIndexBuffer8* buffer, const char* name)
{
    BYTE* data = nullptr;
    HRESULT hr = buffer->Lock(0, 0, &data, 0);
    // A lock that succeeds but hands back no memory is treated as a failure as well.
    if (FAILED(hr) || !data)
        return ReportFailure("Lock Index Buffer Failed!", name, FAILED(hr) ? hr : E_FAIL);
    auto* indices = reinterpret_cast<WORD*>(data);
    for (int i = 0; i < CBillboard::Capacity; ++i)
    {
        // Indices are 16 bits wide, so four times Capacity must not exceed 65536.
        const WORD first = static_cast<WORD>(4 * i);
        // Quad 2 starts at vertex 8 and gets 8 9 10 and 9 11 10. Both triangles share the diagonal
        // and wind the same way, so culling treats them alike.
        const WORD pattern[6] = {first,
                                 static_cast<WORD>(first + 1),
                                 static_cast<WORD>(first + 2),
                                 static_cast<WORD>(first + 1),
                                 static_cast<WORD>(first + 3),
                                 static_cast<WORD>(first + 2)};
        for (int k = 0; k < 6; ++k)
            indices[6 * i + k] = pattern[k];
    }
    if (FAILED(hr = buffer->Unlock()))
        return ReportFailure("Unlock Index Buffer Failed!", name, hr);
    return S_OK;
}
} // namespace

CBillboard::CBillboard()
{
    ResetEntriesQuietly();
}

CBillboard::~CBillboard()
{
    ResetEntriesQuietly();
    ReleaseBuffers();
}

// Clearing the pointers makes Render skip drawing and lets LoadDynamics build the buffers again.
void CBillboard::ReleaseBuffers()
{
    if (m_vertexBuffer)
    {
        m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
    }
    if (m_indexBuffer)
    {
        m_indexBuffer->Release();
        m_indexBuffer = nullptr;
    }
}

// Does the work of a full ResetAllEntries without writing to the trace.
void CBillboard::ResetEntriesQuietly()
{
    for (BillboardEntry& entry : m_entries)
        Reset(entry);
    m_count = 0;
}

// Creates only what is absent, so it can be called again after success or after a partial failure;
// a vertex buffer made before the index buffer failed is kept.
HRESULT CBillboard::LoadDynamics()
{
    constexpr const char* name = "CBillboard::LoadDynamics";
    TraceMessage("Entering CBillboard::LoadDynamics!", name, 1);
    IDirect3DDevice8* device = D3DState::Device;
    if (!device)
        return ReportFailure("No Device!", name, E_FAIL);
    HRESULT hr;
    if (!m_vertexBuffer)
    {
        // Buffers in the default pool do not survive a device reset: they must be released with
        // UnloadDynamics before it and loaded again afterwards.
        hr = device->CreateVertexBuffer(VertexBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                        BillboardFVF, D3DPOOL_DEFAULT, &m_vertexBuffer);
        if (FAILED(hr))
        {
            m_vertexBuffer = nullptr;
            return ReportFailure("Create Billboard Vertex Buffer Failed!", name, hr);
        }
    }
    if (m_indexBuffer)
    {
        TraceMessage("Leaving CBillboard::LoadDynamics!", name, 0);
        return S_OK;
    }
    hr = device->CreateIndexBuffer(IndexBufferBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                   &m_indexBuffer);
    if (FAILED(hr))
    {
        m_indexBuffer = nullptr;
        return ReportFailure("Create Billboard Index Buffer Failed!", name, hr);
    }
    if (FAILED(hr = WriteIndexPattern(m_indexBuffer, name)))
    {
        // A buffer without its pattern is not kept: the next load makes it again.
        m_indexBuffer->Release();
        m_indexBuffer = nullptr;
        return hr;
    }
    TraceMessage("Leaving CBillboard::LoadDynamics!", name, 0);
    return S_OK;
}

void CBillboard::UnloadDynamics()
{
    constexpr const char* name = "CBillboard::UnloadDynamics";
    TraceMessage("Entering CBillboard::UnloadDynamics!", name, 1);
    ReleaseBuffers();
    TraceMessage("Leaving CBillboard::UnloadDynamics!", name, 0);
}

void CBillboard::AddBillboard(std::int16_t textureId, const D3DXVECTOR3& position, const D3DCOLOR& color,
                              const D3DXVECTOR3& size, const D3DXQUATERNION& orientation)
{
    constexpr const char* name = "CBillboard::AddBillboard";
    TraceMessage("Entering CBillboard::AddBillboard!", name, 1);
    // When the batch is full, further billboards are dropped without a report.
    if (m_count < Capacity)
        m_entries[m_count++] = {textureId, position, color, size, orientation, -1};
    TraceMessage("Leaving CBillboard::AddBillboard!", name, 0);
}

// Takes a cell of a 4 by 4 sheet instead of the whole texture. The frame is wrapped only when the
// quad is built, and -1 still selects the whole texture.
void CBillboard::AddBillboardFrame(std::int16_t textureId, const std::int16_t& frame,
                                   const D3DXVECTOR3& position, const D3DCOLOR& color,
                                   const D3DXVECTOR3& size, const D3DXQUATERNION& orientation)
{
    constexpr const char* name = "CBillboard::AddBillboardFrame";
    TraceMessage("Entering CBillboard::AddBillboardFrame!", name, 1);
    if (m_count < Capacity)
        m_entries[m_count++] = {textureId, position, color, size, orientation, frame};
    TraceMessage("Leaving CBillboard::AddBillboardFrame!", name, 0);
}

void CBillboard::ResetAllEntries(int all)
{
    constexpr const char* name = "CBillboard::ResetAllEntries";
    TraceMessage("Entering CBillboard::ResetAllEntries!", name, 1);
    // Zero resets only the slots in use; any other value clears the whole array.
    const int count = all ? Capacity : m_count;
    for (int i = 0; i < count; ++i)
        Reset(m_entries[i]);
    m_count = 0;
    TraceMessage("Leaving CBillboard::ResetAllEntries!", name, 0);
}

// On any failure it returns before the queue is emptied, so the same entries are tried again on
// the next call.
HRESULT CBillboard::Render()
{
    constexpr const char* name = "CBillboard::Render";
    TraceMessage("Entering CBillboard::Render!", name, 1);
    IDirect3DDevice8* device = D3DState::Device;
    if (!device || !m_vertexBuffer || !m_indexBuffer)
    {
        // Nothing to draw with: the batch stays queued for a later draw.
        TraceMessage("No Buffers - Leaving Render!", name, 0);
        return S_OK;
    }

    BYTE* data = nullptr;
    // Discarding gives fresh memory, so the previous batch can still be drawn from the old
    // contents without a wait. Nothing of that batch is kept, which is why all quads are written
    // anew.
    HRESULT hr = m_vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
    if (FAILED(hr) || !data)
        return ReportFailure("Lock Vertex Buffer Failed!", name, FAILED(hr) ? hr : E_FAIL);
    D3DXQUATERNION facing;
    // One camera rotation serves the whole batch.
    D3DXQuaternionRotationMatrix(&facing, GetBillboardMatrix());
    auto* vertices = reinterpret_cast<BillboardVertex*>(data);
    for (int i = 0; i < m_count; ++i)
        BuildQuad(m_entries[i], facing, vertices + 4 * i);
    if (FAILED(hr = m_vertexBuffer->Unlock()))
        return ReportFailure("Unlock Vertex Buffer Failed!", name, hr);

    if (FAILED(hr = device->SetStreamSource(0, m_vertexBuffer, sizeof(BillboardVertex))))
        return ReportFailure("Set Stream Source Failed!", name, hr);
    if (FAILED(hr = SetVertexShader(BillboardFVF)))
        return ReportFailure("Set Vertex Shader Failed!", name, hr);
    if (FAILED(hr = device->SetIndices(m_indexBuffer, 0)))
        return ReportFailure("Set Index Buffer Failed!", name, hr);

    // Each entry gets its own draw call because texture, blending and depth writes can differ from
    // one to the next. Keeping the queue's order matters for blended quads, which combine with
    // what is already drawn.
    for (int i = 0; i < m_count; ++i)
    {
        const BillboardEntry& entry = m_entries[i];
        // Pods are drawn like solid objects; everything else adds its light and writes no depth.
        if (entry.TextureId == PodTexture)
        {
            if (FAILED(hr = SetNormalAlphaBlending()))
                return ReportFailure("Set Alpha Blending Mode Failed!", name, hr);
            if (FAILED(hr = TurnOnZBufferWrites()))
                return ReportFailure("Turn On ZBuffer Writes Failed!", name, hr);
        }
        else
        {
            if (FAILED(hr = SetReinforcedAlphaBlending()))
                return ReportFailure("Set Alpha Blending Mode Failed!", name, hr);
            if (FAILED(hr = TurnOffZBufferWrites()))
                return ReportFailure("Turn Off ZBuffer Writes Failed!", name, hr);
        }
        if (FAILED(hr = TextureManager.SetTexture(entry.TextureId)))
            return ReportFailure("Set Texture Failed!", name, hr);
        // Entry 3 uses vertices 12 to 15 and the six indices from 18 on. The stored indices are
        // already absolute, which is why SetIndices is given base 0.
        if (FAILED(hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(4 * i), 4,
                                                     static_cast<UINT>(6 * i), 2)))
            return ReportFailure("Render Billboard Failed!", name, hr);
    }

    // Leaves the same blending and depth state behind whatever the last entry was, even after an
    // empty batch.
    if (FAILED(hr = SetReinforcedAlphaBlending()))
        return ReportFailure("Set Alpha Blending Mode Failed!", name, hr);
    if (FAILED(hr = TurnOffZBufferWrites()))
        return ReportFailure("Turn Off ZBuffer Writes Failed!", name, hr);
    ResetAllEntries(0);
    TraceMessage("Leaving CBillboard::Render!", name, 0);
    return S_OK;
}
