/*
 * Scatters the stars once, at construction, and draws them through the streak technique. The stars
 * belong to each CStars object, while the vertex buffer is a single one for the file, made and
 * released by the two free functions. LoadStarDynamics therefore has to run before Render shows
 * anything; without the buffer Render quietly succeeds.
 */
#include "world/Stars.h"

#include "graphics/Color.h"
#include "shell/core/Trace.h"
#include "world/Angles.h"
#include "world/Random.h"
#include "world/ViewWithoutTranslation.h"

#include <new>

namespace
{
constexpr float SkyRadius = 50.0f;

IDirect3DVertexBuffer8* g_starBuffer = nullptr;
} // namespace

bool IsStarAngleAccepted(float angle)
{
    return (angle >= 0.0f && angle <= 0.7853982f) || (angle >= 2.35619455575943f && angle <= 3.926991f) ||
           (angle >= 5.497787296772003f && angle <= kTwoPi);
}

CStars::CStars()
{
    TraceMessage("Entering CStars::CStars!", "CStars::CStars", 1);
    // A failed allocation leaves Stars null, which Render reports as an error.
    Stars.reset(new (std::nothrow) PointVertex[Count]);
    if (!Stars)
    {
        ReportError("Star List Creation Failed!", "CStar::CStar");
        return;
    }
    for (int i = 0; i < Count; ++i)
    {
        // Draws again until the angle falls in an accepted band. The bands cover half of the
        // circle, so evenly spread angles need two draws on average.
        float elevation;
        do
            elevation = RandomFraction() * kTwoPi;
        while (!IsStarAngleAccepted(elevation));
        D3DXMATRIX aboutX;
        D3DXMatrixRotationX(&aboutX, elevation);
        D3DXMATRIX aboutY;
        D3DXMatrixRotationY(&aboutY, RandomFraction() * kTwoPi);
        D3DXMATRIX rotation;
        // The tilt about X is applied first and the turn about Y second, so the turn spreads the
        // stars around the horizon without changing their height.
        D3DXMatrixMultiply(&rotation, &aboutX, &aboutY);
        const D3DXVECTOR3 ahead(0.0f, 0.0f, -SkyRadius);
        D3DXVECTOR3 position;
        D3DXVec3TransformCoord(&position, &ahead, &rotation);
        // Greys start at 128 so that no star is too dark: a fraction of 0.5 gives 128 + 48 = 176.
        const int grey = 128 + static_cast<int>(RandomFraction() * 96.0f);
        Stars[i] = {position.x, position.y, position.z, PackColor(255, grey, grey, grey)};
    }
    TraceMessage("Leaving CStars::CStars!", "CStars::CStars", 0);
}

CStars::~CStars()
{
    TraceMessage("Entering ~CStars!", "CStars::~CStars", 1);
    Stars.reset();
    TraceMessage("Leaving ~CStars!", "CStars::~CStars", 0);
}

HRESULT CStars::Render(const D3DXVECTOR3& streak)
{
    constexpr const char* name = "CStars::Render";
    TraceMessage("Entering CStars::Render!", name, 1);
    if (!Stars)
    {
        ReportError("No Star List For Render!", "CStar::Render");
        return E_FAIL;
    }
    // Unloaded: nothing to draw with.
    if (!g_starBuffer)
    {
        TraceMessage("Leaving CStars::Render!", name, 0);
        return S_OK;
    }
    CViewWithoutTranslation view;
    const HRESULT hr =
        RenderStreaksAndPoints(g_starBuffer, Stars.get(), Count, streak, name, "Render Stars Failed!");
    // Restored before the result is checked, so a failed draw does not leave the changed view in
    // place.
    view.Restore();
    if (FAILED(hr))
        return hr;
    TraceMessage("Leaving CStars::Render!", name, 0);
    return hr;
}

HRESULT LoadStarDynamics()
{
    // Two vertices per star, 1000 in all, because the streak pass needs both ends of each line.
    return CreatePointBuffer(g_starBuffer, 2 * CStars::Count, "Create Star Vertex Buffer Failed!",
                             "LoadStarDynamics");
}

HRESULT UnloadStarDynamics()
{
    return ReleasePointBuffer(g_starBuffer);
}
