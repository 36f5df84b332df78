/*
 * Keeps the trail segments of shots and draws them as textured ribbons. A segment arrives through
 * AddTrail, loses alpha with each FadeAll and leaves through RemoveDead. Render writes the visible
 * segments one after another into a dynamic vertex buffer, while the index buffer is filled once
 * by LoadDynamics, since the index pattern is the same for every segment. LoadDynamics must have
 * succeeded before anything appears.
 */
#include "world/Trail.h"

#include "graphics/Camera.h"
#include "graphics/Color.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"
#include "world/SceneryVertex.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
constexpr int TrailTexture = 300;
constexpr int VerticesPerSegment = CTrail::PointCount;
constexpr int IndicesPerSegment = 24;
constexpr int TrianglesPerSegment = 8;
// Segments go to the device in batches of this many, 800 triangles at a time.
constexpr int SegmentsPerDraw = 100;

// The eight triangles of a segment over its ten points: each edge makes a quad with the centre
// line (points 8 and 9).
constexpr WORD SegmentIndices[IndicesPerSegment] = {0, 8, 1, 1, 8, 9, 9, 8, 2, 9, 2, 3,
                                                    4, 8, 5, 5, 8, 9, 9, 8, 6, 9, 6, 7};

// Across the ribbon: the band of texture 300 a point samples, in its first drawn frame and later.
struct Band
{
    float Edge1; // points 0, 1, 4, 5
    float Edge2; // points 2, 3, 6, 7
    float Centre;
};
constexpr Band NewBand = {0.05f, 0.2f, 0.125f};
constexpr Band LaterBand = {0.3f, 0.45f, 0.375f};

// Replaces the alpha and keeps red, green and blue, so that a segment's stored colours need no
// change as it fades.
D3DCOLOR WithAlpha(D3DCOLOR color, int alpha)
{
    return PackColor(alpha, static_cast<int>((color >> 16) & 0xff), static_cast<int>((color >> 8) & 0xff),
                     static_cast<int>(color & 0xff));
}

bool IsVisible(const CTrail& segment, const D3DXVECTOR3& eye, const D3DXVECTOR3& viewDirection)
{
    // Position is the segment's head, so a segment with its head behind the camera can still reach
    // into view. Within one segment length of the eye it is therefore drawn whatever the
    // direction; farther away the head must not lie behind the camera.
    const D3DXVECTOR3 toSegment = segment.Position - eye;
    if (D3DXVec3Length(&toSegment) <= segment.Length)
        return true;
    return D3DXVec3Dot(&toSegment, &viewDirection) >= 0.0f;
}

void WriteSegment(const CTrail& segment, TexturedVertex* out)
{
    const int headAlpha = segment.Alpha;
    // One step below the head, which is the alpha the previous segment's head has after one fade:
    // at 255 with step 5 both are 250, so the joint shows no jump in brightness. The first segment
    // has no predecessor and starts transparent.
    int tailAlpha = segment.Alpha - segment.FadeStep;
    if (tailAlpha < 0 || segment.First)
        tailAlpha = 0;
    const Band& band = segment.New ? NewBand : LaterBand;
    for (int point = 0; point < CTrail::PointCount; ++point)
    {
        // Odd points are the current end and even ones the previous end, so the alpha and the
        // texture's long coordinate follow from the parity.
        const bool head = (point % 2) == 1;
        const bool centre = point >= CTrail::PreviousCentre;
        D3DCOLOR color = WithAlpha(centre ? segment.Color2 : segment.Color1, head ? headAlpha : tailAlpha);
        // Until its first fade, a segment has a white centre at its front end, which makes the
        // shot's tip glow.
        if (point == CTrail::CurrentCentre && segment.New)
            color = WithAlpha(0xffffffff, headAlpha);
        float v = band.Centre;
        // The points go in pairs: point 5 is in pair 2, which is even and takes Edge1, while point
        // 6 is in pair 3 and takes Edge2.
        if (!centre)
            v = (point / 2) % 2 == 0 ? band.Edge1 : band.Edge2;
        const D3DXVECTOR3& p = segment.Points[point];
        // The coordinates 0.01 and 0.99 stay just inside the texture's borders.
        out[point] = {p.x, p.y, p.z, color, head ? 0.01f : 0.99f, v};
    }
}
} // namespace

CTrail::CTrail(int alpha, int fadeStep, const D3DXVECTOR3& position)
    : Alpha(alpha), FadeStep(fadeStep), Position(position)
{
}

// Takes the two cross-sections in the order in which CShot stores them, current before previous,
// and sorts them into the order the index pattern expects.
void CTrail::SetGeometry(const D3DXVECTOR3& currentCentre, const D3DXVECTOR3& currentPlusA2,
                         const D3DXVECTOR3& currentMinusA2, const D3DXVECTOR3& currentPlusA1,
                         const D3DXVECTOR3& currentMinusA1, const D3DXVECTOR3& previousCentre,
                         const D3DXVECTOR3& previousPlusA2, const D3DXVECTOR3& previousMinusA2,
                         const D3DXVECTOR3& previousPlusA1, const D3DXVECTOR3& previousMinusA1)
{
    Points[PreviousMinusA1] = previousMinusA1;
    Points[CurrentMinusA1] = currentMinusA1;
    Points[PreviousPlusA1] = previousPlusA1;
    Points[CurrentPlusA1] = currentPlusA1;
    Points[PreviousPlusA2] = previousPlusA2;
    Points[CurrentPlusA2] = currentPlusA2;
    Points[PreviousMinusA2] = previousMinusA2;
    Points[CurrentMinusA2] = currentMinusA2;
    Points[PreviousCentre] = previousCentre;
    Points[CurrentCentre] = currentCentre;
    const D3DXVECTOR3 centreLine = previousCentre - currentCentre;
    // The length is kept for the visibility test, which uses it as the segment's reach.
    Length = D3DXVec3Length(&centreLine);
}

void CTrail::Fade()
{
    Alpha -= FadeStep;
    // Ends the fresh look, so the tip's white and the first texture band last until the first
    // fade.
    New = 0;
}

// The same number limits the list and later sizes the buffers. The two must agree, because Render
// writes a block for each visible segment without checking for room.
CTrailList::CTrailList(int capacity) : m_capacity(capacity), m_segments(capacity) {}

CTrailList::~CTrailList()
{
    m_segments.RemoveAll();
    UnloadDynamics();
}

HRESULT CTrailList::LoadDynamics()
{
    constexpr const char* name = "CTrailList::LoadDynamics";
    TraceMessage("Entering CTrailList::LoadDynamics!", name, 1);
    IDirect3DDevice8* device = D3DState::Device;
    if (!device)
        return ReportFailure("No Device!", name, E_FAIL);
    // A negative capacity is taken as zero before the conversion to unsigned, which would
    // otherwise make it huge.
    const UINT capacity = static_cast<UINT>(std::max(m_capacity, 0));
    HRESULT hr;
    // A buffer that already exists is kept, so a call after a partial failure goes on with what is
    // missing. On failure the pointer is nulled, so that Render and UnloadDynamics see no buffer.
    if (!m_vertexBuffer)
    {
        hr = device->CreateVertexBuffer(capacity * VerticesPerSegment * sizeof(TexturedVertex),
                                        D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, TexturedFVF, D3DPOOL_DEFAULT,
                                        &m_vertexBuffer);
        if (FAILED(hr))
        {
            m_vertexBuffer = nullptr;
            return ReportFailure("Create Trail Vertex Buffer Failed!", name, hr);
        }
    }
    if (!m_indexBuffer)
    {
        hr = device->CreateIndexBuffer(capacity * IndicesPerSegment * sizeof(WORD), D3DUSAGE_WRITEONLY,
                                       D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_indexBuffer);
        if (FAILED(hr))
        {
            m_indexBuffer = nullptr;
            return ReportFailure("Create Trail Index Buffer Failed!", name, hr);
        }
    }
    if (FAILED(hr = TextureManager.LoadTexture(TrailTexture)))
        return ReportFailure("Load Trail Image Failed!", name, hr);

    std::vector<WORD> indices;
    try
    {
        indices.resize(capacity * IndicesPerSegment);
    }
    catch (const std::bad_alloc&)
    {
        return ReportFailure("Create Index List Failed!", name, E_FAIL);
    }
    // Each segment repeats the pattern shifted by its ten vertices: segment 2 starts with 20, 28,
    // 21. The indices fit in 16 bits for capacities up to 6553 segments, whose last index is
    // 65529.
    for (UINT segment = 0; segment < capacity; ++segment)
        for (int k = 0; k < IndicesPerSegment; ++k)
            indices[segment * IndicesPerSegment + k] =
                static_cast<WORD>(segment * VerticesPerSegment + SegmentIndices[k]);

    BYTE* data = nullptr;
    // No discard flag here: this buffer is not dynamic and is written just once per load.
    hr = m_indexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(hr) || !data)
        return ReportFailure("Lock Index Buffer Failed!", name, FAILED(hr) ? hr : E_FAIL);
    std::copy(indices.begin(), indices.end(), reinterpret_cast<WORD*>(data));
    if (FAILED(hr = m_indexBuffer->Unlock()))
        return ReportFailure("Unlock Index Buffer Failed!", name, hr);
    TraceMessage("Leaving CTrailList::LoadDynamics!", name, 0);
    return S_OK;
}

// Both buffers are in the default pool, so this has to run before a device reset. Nulling the
// pointers lets LoadDynamics create them again and makes Render skip drawing until then.
void CTrailList::UnloadDynamics()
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
    TextureManager.UnloadTexture(TrailTexture);
}

// False means the segment was not taken and the caller still has to delete it.
bool CTrailList::AddTrail(CTrail* segment)
{
    if (!segment)
        return false;
    return m_segments.Add(segment);
}

void CTrailList::FadeAll()
{
    for (int i = 0; CTrail* segment = m_segments.GetAt(i); ++i)
        segment->Fade();
}

void CTrailList::RemoveDead()
{
    for (int i = 0; CTrail* segment = m_segments.GetAt(i);)
    {
        // After a removal another segment may stand at index i, so i advances only past segments
        // that stay.
        if (segment->Alpha <= 0)
            m_segments.RemoveAt(i);
        else
            ++i;
    }
}

HRESULT CTrailList::Render()
{
    constexpr const char* name = "CTrailList::Render";
    TraceMessage("Entering CTrailList::Render!", name, 1);
    if (!m_segments.GetAt(0))
    {
        TraceMessage("No Trails - Leaving Render!", name, 0);
        return S_OK;
    }
    // Without its buffers (unloaded) the list has nothing to draw with.
    if (!m_vertexBuffer || !m_indexBuffer)
    {
        TraceMessage("Leaving CTrailList::Render!", name, 0);
        return S_OK;
    }

    BYTE* data = nullptr;
    // The contents are rewritten every frame, so the old ones can be discarded without waiting for
    // the device to finish with them.
    HRESULT hr = m_vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
    if (FAILED(hr) || !data)
        return ReportFailure("Lock Vertex Buffer Failed!", name, FAILED(hr) ? hr : E_FAIL);
    auto* vertices = reinterpret_cast<TexturedVertex*>(data);
    const D3DXVECTOR3 eye = *GetCameraPosition();
    const D3DXVECTOR3 viewDirection = *GetViewDirection();
    int written = 0;
    for (int i = 0; CTrail* segment = m_segments.GetAt(i); ++i)
    {
        // Used-up segments are passed over here as well, so the picture does not depend on
        // RemoveDead having run since the last fade.
        if (segment->Alpha <= 0 || !IsVisible(*segment, eye, viewDirection))
            continue;
        // Placed by the number written, not by the list index, so the blocks have no gaps and the
        // first indices of the fixed index buffer match them.
        WriteSegment(*segment, vertices + written * VerticesPerSegment);
        ++written;
    }
    // The buffer must be unlocked before drawing, and also when nothing was written.
    if (FAILED(hr = m_vertexBuffer->Unlock()))
        return ReportFailure("Unlock Vertex Buffer Failed!", name, hr);
    if (written == 0)
    {
        TraceMessage("No Trails to Render - Leaving Render!", name, 0);
        return S_OK;
    }

    IDirect3DDevice8* device = D3DState::Device;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The points are already in world space, so a world transform left by an earlier object would
    // displace them.
    device->SetTransform(D3DTS_WORLD, &identity);
    if (FAILED(hr = device->SetStreamSource(0, m_vertexBuffer, sizeof(TexturedVertex))))
        return ReportFailure("Set Stream Source Failed!", name, hr);
    if (FAILED(hr = SetVertexShader(TexturedFVF)))
        return ReportFailure("Set Vertex Shader Failed!", name, hr);
    if (FAILED(hr = device->SetIndices(m_indexBuffer, 0)))
        return ReportFailure("Set Index Buffer Failed!", name, hr);
    if (FAILED(hr = TextureManager.SetTexture(TrailTexture)))
        return ReportFailure("Set Trail Texture Failed!", name, hr);
    // With 250 segments the batches are 100, 100 and 50. The second starts at vertex 1000 and
    // index 2400; since the indices count from the start of the buffer, the vertex figure only
    // tells the device which range is used.
    for (int first = 0; first < written; first += SegmentsPerDraw)
    {
        const int count = std::min(SegmentsPerDraw, written - first);
        hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(first * VerticesPerSegment),
                                          static_cast<UINT>(count * VerticesPerSegment),
                                          static_cast<UINT>(first * IndicesPerSegment),
                                          static_cast<UINT>(count * TrianglesPerSegment));
        if (FAILED(hr))
            return ReportFailure("Render Trails Failed!", name, hr);
    }
    TraceMessage("Leaving CTrailList::Render!", name, 0);
    return S_OK;
}
