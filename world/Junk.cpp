/*
 * Keeps short-lived particles in three lists, one per way of drawing or growing, and moves, fades
 * and draws them. AddJunk builds a particle and hands it to its list, Update ages every list and
 * drops what has become invisible, and Render draws the points at once but only queues chunks and
 * smoke as billboards. The points go through one vertex buffer shared by all CJunkList objects,
 * which LoadJunkDynamics creates; without it the points are skipped and the billboards are still
 * queued.
 */
#include "world/Junk.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/Color.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"
#include "world/Angles.h"
#include "world/Random.h"
#include "world/StreakPass.h"

#include <new>

namespace
{
constexpr int ChunkTexture = 406;
constexpr int SmokeTexture = 401;
// Applied before the move, so a particle starting at speed 1 travels 0.96 in its first update and,
// by the sum of the series, never more than 24 in all.
constexpr float Drag = 0.96f;
constexpr float SmokeGrowth = 1.01f;
constexpr float SmokeSlowdown = 0.1f;
constexpr int SmokeAlphaFade = 3;

IDirect3DVertexBuffer8* g_pointBuffer = nullptr;

// Maps a fraction of 0..1 onto 2..-2, so 0.25 gives 1 and 0.5 gives no change.
float Jitter()
{
    return 2.0f - RandomFraction() * 4.0f;
}

// Stops at 0 instead of going negative: level 5 with fade 10 becomes -5 and then 0. The channels
// are packed into a colour afterwards, where a negative value has no meaning.
void FadeChannel(int& level, int fade)
{
    if (level > 0)
        level -= fade;
    if (level < 0)
        level = 0;
}

// Tests only the centre against the plane through the eye across the view direction. A particle
// exactly beside the eye counts as in front, and a large one whose centre is just behind is
// dropped whole.
bool InFront(const CJunk& junk, const D3DXVECTOR3& eye, const D3DXVECTOR3& view)
{
    const D3DXVECTOR3 offset = junk.Position - eye;
    return D3DXVec3Dot(&offset, &view) >= 0.0f;
}

// Updates every particle of a list, deleting those that have faded out.
void UpdateList(CPointerList<CJunk>& list, bool grows)
{
    // The index advances only past a survivor. After a removal the same index is read again, so
    // the particle that follows the deleted one is not skipped. The loop ends at the first null
    // entry.
    for (int i = 0; CJunk* junk = list.GetAt(i);)
    {
        junk->Update();
        // Smoke loses 3 of its 255 alpha per update and so lasts 85 updates, in which this growth
        // adds up to about 2.3 times the starting size.
        if (grows)
            junk->Size *= SmokeGrowth;
        if (junk->Alpha > 0)
            ++i;
        else
            list.RemoveAt(i);
    }
}

void QueueBillboards(CPointerList<CJunk>& list, int texture, const D3DXVECTOR3& eye, const D3DXVECTOR3& view)
{
    for (int i = 0; CJunk* junk = list.GetAt(i); ++i)
    {
        if (junk->Alpha <= 0 || !InFront(*junk, eye, view))
            continue;
        Billboard.AddBillboard(static_cast<std::int16_t>(texture), junk->Position, junk->Color,
                               D3DXVECTOR3(junk->Size, junk->Size, junk->Size), junk->Orientation);
    }
}

HRESULT RenderPoints(CPointerList<CJunk>& points, const D3DXVECTOR3& eye, const D3DXVECTOR3& view)
{
    constexpr const char* name = "CJunkList::Render";
    // Unloaded: nothing to draw with.
    if (!points.GetAt(0) || !g_pointBuffer)
        return S_OK;
    BYTE* data = nullptr;
    // Discarding the old contents lets the driver hand out fresh memory instead of waiting for a
    // draw that still reads the previous frame's points. Everything needed must therefore be
    // written again each time.
    HRESULT hr = g_pointBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
    if (FAILED(hr) || !data)
        return ReportFailure("Lock Vertex Buffer Failed!", name, FAILED(hr) ? hr : E_FAIL);
    auto* vertices = reinterpret_cast<PointVertex*>(data);
    UINT written = 0;
    // Hidden points leave no gaps: written counts only those stored, and it is also the draw
    // count. The capacity test keeps writes inside the buffer, which is created for exactly that
    // many vertices.
    for (int i = 0; CJunk* junk = points.GetAt(i); ++i)
        if (junk->Alpha > 0 && InFront(*junk, eye, view) && written < CJunkList::Capacity)
            vertices[written++] = {junk->Position.x, junk->Position.y, junk->Position.z, junk->Color};
    if (FAILED(hr = g_pointBuffer->Unlock()))
        return ReportFailure("Unlock Vertex Buffer Failed!", name, hr);
    // Reached with points in the list when all of them lie behind the camera. The check comes
    // after Unlock so that the buffer is not left locked.
    if (written == 0)
        return S_OK;
    if (FAILED(hr = D3DState::Device->SetStreamSource(0, g_pointBuffer, sizeof(PointVertex))))
        return ReportFailure("Set Stream Source Failed!", name, hr);
    if (FAILED(hr = SetVertexShader(PointFVF)))
        return ReportFailure("Set Vertex Shader Failed!", name, hr);
    if (FAILED(hr = TextureManager.SetTexture(NoTexture)))
        return ReportFailure("Set No Texture Failed!", name, hr);
    if (FAILED(hr = D3DState::Device->DrawPrimitive(D3DPT_POINTLIST, 0, written)))
        return ReportFailure("Render Line Failed!", name, hr);
    return S_OK;
}
} // namespace

CJunk::CJunk(int jitter, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, int redFade, int greenFade,
             int blueFade, int alphaFade)
    : AlphaFade(alphaFade), RedFade(redFade), GreenFade(greenFade), BlueFade(blueFade)
{
    TraceMessage("Entering CJunk::CJunk!", "CJunk::CJunk", 1);
    Position = position;
    // The channels already hold their initial 255 here, so a particle drawn before its first
    // Update is opaque white.
    Color = PackColor(Alpha, Red, Green, Blue);
    Velocity = velocity;
    if (jitter)
    {
        Velocity.x += Jitter();
        Velocity.y += Jitter();
        Velocity.z += Jitter();
    }
    TraceMessage("Leaving CJunk::CJunk!", "CJunk::CJunk", 0);
}

void CJunk::Update()
{
    TraceMessage("Entering CJunk::CUpdate!", "CJunk::Update", 1);
    FadeChannel(Alpha, AlphaFade);
    FadeChannel(Red, RedFade);
    FadeChannel(Green, GreenFade);
    FadeChannel(Blue, BlueFade);
    Velocity *= Drag;
    Position += Velocity;
    Color = PackColor(Alpha, Red, Green, Blue);
    TraceMessage("Leaving Update!", "CJunk::CUpdate", 0);
}

// The capacity holds for each list separately, so a flood of smoke cannot crowd out points. For
// Points it must not exceed the size of the vertex buffer.
CJunkList::CJunkList() : Points(Capacity), Chunks(Capacity), Smoke(Capacity) {}

void CJunkList::AddJunk(int type, float x, float y, float z, float velocityX, float velocityY,
                        float velocityZ, float size, int redFade, int greenFade, int blueFade, int alphaFade,
                        int jitter)
{
    constexpr const char* name = "CJunkList::AddJunk";
    TraceMessage("Entering CJunkList::AddJunk!", name, 1);
    const D3DXVECTOR3 position(x, y, z);
    const D3DXVECTOR3 velocity(velocityX, velocityY, velocityZ);
    CJunk* junk = nullptr;
    if (type == JunkSmoke)
    {
        // Zero colour fades keep smoke white while only its alpha falls. The slowdown comes after
        // construction and so shrinks the jitter as well, from 2 to 0.2 per axis.
        junk = new (std::nothrow) CJunk(1, position, velocity, 0, 0, 0, SmokeAlphaFade);
        if (junk)
            junk->Velocity *= SmokeSlowdown;
    }
    else
    {
        junk = new (std::nothrow) CJunk(jitter, position, velocity, redFade, greenFade, blueFade, alphaFade);
    }
    if (!junk)
    {
        TraceMessage("No Allocation - Leaving AddJunk!", name, 0);
        return;
    }
    junk->Size = size;
    const float roll = (type == JunkChunk || type == JunkSmoke) ? RandomFraction() * kTwoPi : 0.0f;
    D3DXQuaternionRotationYawPitchRoll(&junk->Orientation, 0.0f, 0.0f, roll);
    // A type that is neither smoke nor chunk ends up among the points.
    CPointerList<CJunk>& list = type == JunkSmoke ? Smoke : type == JunkChunk ? Chunks : Points;
    // The list owns a particle only once Add succeeds; a refused one still belongs to this method
    // and would leak without the delete.
    if (!list.Add(junk))
        delete junk;
    TraceMessage("Leaving CJunkList::AddJunk!", name, 0);
}

void CJunkList::Update()
{
    constexpr const char* name = "CJunkList::Update";
    TraceMessage("Entering CJunkList::Update!", name, 1);
    UpdateList(Points, false);
    UpdateList(Chunks, false);
    UpdateList(Smoke, true);
    TraceMessage("Leaving CJunkList::Update!", name, 0);
}

HRESULT CJunkList::Render()
{
    constexpr const char* name = "CJunkList::Render";
    TraceMessage("Entering CJunkList::Render!", name, 1);
    const D3DXVECTOR3 eye = *GetCameraPosition();
    const D3DXVECTOR3 view = *GetViewDirection();
    // Point vertices hold world positions, so a world matrix left over from an earlier mesh would
    // displace them.
    if (D3DState::Device)
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DState::Device->SetTransform(D3DTS_WORLD, &identity);
    }
    // A failure here returns before any chunk or smoke billboard is queued for this frame.
    const HRESULT hr = RenderPoints(Points, eye, view);
    if (FAILED(hr))
        return hr;
    QueueBillboards(Chunks, ChunkTexture, eye, view);
    QueueBillboards(Smoke, SmokeTexture, eye, view);
    TraceMessage("Leaving CJunkList::Render!", name, 0);
    return S_OK;
}

HRESULT LoadJunkDynamics()
{
    constexpr const char* name = "LoadJunkDynamics";
    TraceMessage("Entering LoadJunkDyanmics!", name, 1);
    HRESULT hr = TextureManager.LoadTexture(ChunkTexture);
    if (FAILED(hr))
        return ReportFailure("Load Junk Texture Failed!", name, hr);
    if (FAILED(hr = TextureManager.LoadTexture(SmokeTexture)))
        return ReportFailure("Load Smoke Texture Failed!", name, hr);
    if (FAILED(hr = CreatePointBuffer(g_pointBuffer, CJunkList::Capacity,
                                      "Create Point Junk Vertex Buffer Failed!", name)))
        return hr;
    TraceMessage("Leaving LoadJunkDynamics!", name, 0);
    return S_OK;
}

void UnloadJunkDynamics()
{
    constexpr const char* name = "UnloadJunkDynamics";
    TraceMessage("Entering UnloadJunkDyanmics!", name, 1);
    TextureManager.UnloadTexture(ChunkTexture);
    ReleasePointBuffer(g_pointBuffer);
    TraceMessage("Leaving UnloadJunkDynamics!", name, 0);
}
