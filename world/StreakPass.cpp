/*
 * Draws a set of points twice through one dynamic vertex buffer, first as lines and then as
 * points. The buffer's owner keeps the pointer and passes it in, creating it before the first draw
 * and releasing it when device resources go. Each pass fills the buffer and draws from it before
 * the next fill, so the order of fill and draw matters. The first failure ends the work and is
 * reported under the caller's name.
 */
#include "world/StreakPass.h"

#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"

#include <algorithm>

namespace
{
template <typename Fill> HRESULT FillBuffer(IDirect3DVertexBuffer8* buffer, const char* name, Fill fill)
{
    BYTE* data = nullptr;
    // Discarding hands out fresh memory, so the second fill of a frame neither waits for nor
    // disturbs the lines already submitted from the first.
    HRESULT hr = buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
    // A lock that succeeds without giving a pointer is also treated as a failure, with E_FAIL in
    // place of the success code.
    if (FAILED(hr) || !data)
        return ReportFailure("Lock Vertex Buffer Failed!", name, FAILED(hr) ? hr : E_FAIL);
    fill(reinterpret_cast<PointVertex*>(data));
    if (FAILED(hr = buffer->Unlock()))
        return ReportFailure("Unlock Vertex Buffer Failed!", name, hr);
    return S_OK;
}
} // namespace

HRESULT CreatePointBuffer(IDirect3DVertexBuffer8*& buffer, UINT vertices, const char* message,
                          const char* name)
{
    // An existing buffer is kept whatever its size, so a caller that needs more vertices must
    // release it first.
    if (buffer)
        return S_OK;
    if (!D3DState::Device)
        return ReportFailure(message, name, E_FAIL);
    // Resources in the default pool do not survive a device reset: the buffer must be released
    // before one and created again afterwards.
    const HRESULT hr = D3DState::Device->CreateVertexBuffer(vertices * sizeof(PointVertex),
                                                            D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, PointFVF,
                                                            D3DPOOL_DEFAULT, &buffer);
    if (FAILED(hr))
    {
        buffer = nullptr;
        return ReportFailure(message, name, hr);
    }
    return S_OK;
}

HRESULT ReleasePointBuffer(IDirect3DVertexBuffer8*& buffer)
{
    if (!buffer)
        return 0;
    // The reference count is returned as an HRESULT, so a count above zero still passes as
    // success.
    const HRESULT result = static_cast<HRESULT>(buffer->Release());
    buffer = nullptr;
    return result;
}

HRESULT RenderStreaksAndPoints(IDirect3DVertexBuffer8* buffer, const PointVertex* points, int count,
                               const D3DXVECTOR3& streak, const char* name, const char* drawFailed)
{
    IDirect3DDevice8* device = D3DState::Device;
    const UINT primitives = static_cast<UINT>(count);
    HRESULT hr =
        FillBuffer(buffer, name,
                   [&](PointVertex* out)
                   {
                       for (int i = 0; i < count; ++i)
                       {
                           const PointVertex& point = points[i];
                           // Point i owns vertices 2i and 2i + 1: point 3 fills 6 and 7. The
                           // second end has colour 0, alpha included, so the line fades out along
                           // the streak.
                           out[2 * i] = point;
                           out[2 * i + 1] = {point.x + streak.x, point.y + streak.y, point.z + streak.z, 0};
                       }
                   });
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = TurnOnEdgeAntiAliasing()))
        return ReportFailure("Turn On Edge AntiAliasing Failed!", name, hr);
    if (FAILED(hr = device->SetStreamSource(0, buffer, sizeof(PointVertex))))
        return ReportFailure("Set Stream Source Failed!", name, hr);
    if (FAILED(hr = SetVertexShader(PointFVF)))
        return ReportFailure("Set Vertex Shader Failed!", name, hr);
    if (FAILED(hr = TextureManager.SetTexture(NoTexture)))
        return ReportFailure("Set No Texture Failed!", name, hr);
    // The count is in primitives, not vertices: count lines read 2 * count vertices here, while
    // the point pass reads only count.
    if (FAILED(hr = device->DrawPrimitive(D3DPT_LINELIST, 0, primitives)))
        return ReportFailure(drawFailed, name, hr);

    // Overwrites the line vertices, so the line draw has to be issued before this.
    hr = FillBuffer(buffer, name, [&](PointVertex* out) { std::copy(points, points + count, out); });
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = device->SetStreamSource(0, buffer, sizeof(PointVertex))))
        return ReportFailure("Set Stream Source Failed!", name, hr);
    if (FAILED(hr = device->DrawPrimitive(D3DPT_POINTLIST, 0, primitives)))
        return ReportFailure(drawFailed, name, hr);
    if (FAILED(hr = TurnOffEdgeAntiAliasing()))
        return ReportFailure("Turn Off Edge AntiAliasing Failed!", name, hr);
    return S_OK;
}
