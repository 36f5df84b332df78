/*
 * Surrounds the camera with a fixed number of large puffs and queues them as billboards.
 * SetNumStructures makes the cloud with every puff transparent; RecycleStructures moves distant
 * puffs back within reach and gives each one its alpha, so it has to run after the camera is set
 * and before Render. LoadDynamics must have loaded the three textures that the puffs share out
 * among themselves.
 */
#include "world/Fog.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/Color.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"
#include "world/Angles.h"
#include "world/Random.h"

#include <new>

namespace
{
// A recycled puff goes just inside the rim, so that it is not moved again at once.
constexpr float RecycledShare = 0.99f;
constexpr int DensestAlpha = 192;

D3DXQUATERNION RandomRoll()
{
    // Yaw and pitch stay zero: the puff turns only about its z axis, which varies the look of the
    // three textures.
    D3DXQUATERNION roll;
    D3DXQuaternionRotationYawPitchRoll(&roll, 0.0f, 0.0f, RandomFraction() * kTwoPi);
    return roll;
}
} // namespace

CFog::CFog(int puffCount) : PuffCount(puffCount)
{
    TraceMessage("Entering CFog::CFog!", "CFog::CFog", 1);
    SetNumStructures(puffCount);
    TraceMessage("Leaving CFog::CFog!", "CFog::CFog", 0);
}

CFog::~CFog()
{
    TraceMessage("Entering CFog::~CFog!", "CFog::~CFog", 1);
    Puffs.reset();
    UnloadDynamics();
    TraceMessage("Leaving CFog::~CFog!", "CFog::~CFog", 0);
}

void CFog::SetNumStructures(int count)
{
    constexpr const char* name = "CFog::SetNumStructures";
    TraceMessage("Entering CFog::SetNumStructures!", name, 1);
    // A count of zero or less leaves an existing cloud as it is.
    if (count <= 0)
    {
        TraceMessage("No Structure - Leaving SetNumStructures!", name, 0);
        return;
    }
    PuffCount = count;
    // The old puffs are released even when the new allocation fails. Puffs is then null, which
    // RecycleStructures passes over and Render reports.
    Puffs.reset(new (std::nothrow) FogPuff[count]);
    if (!Puffs)
    {
        PuffCount = 0;
        ReportError("Fog List Creation Failed!", name);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        FogPuff& puff = Puffs[i];
        puff.Position.x = Radius - RandomFraction() * (2.0f * Radius);
        puff.Position.y = Radius - RandomFraction() * (2.0f * Radius);
        puff.Position.z = Radius - RandomFraction() * (2.0f * Radius);
        // Invisible until RecycleStructures has measured the distance to the camera, since these
        // places are spread around the world origin.
        puff.Alpha = 0;
        // Takes the textures in turn, so puffs 0, 1, 2 and 3 use entries 0, 1, 2 and 0.
        puff.TextureId = PuffTextures[i % 3];
        puff.Orientation = RandomRoll();
    }
    TraceMessage("Leaving CFog::SetNumStructures!", name, 0);
}

void CFog::RecycleStructures()
{
    constexpr const char* name = "CFog::RecycleStructures";
    TraceMessage("Entering CFog::RecycleStructures!", name, 1);
    const D3DXVECTOR3 eye = *GetCameraPosition();
    const D3DXVECTOR3 view = *GetViewDirection();
    for (int i = 0; Puffs && i < PuffCount; ++i)
    {
        FogPuff& puff = Puffs[i];
        const D3DXVECTOR3 offset = puff.Position - eye;
        float distance = D3DXVec3Length(&offset);
        if (distance > Radius)
        {
            D3DXMATRIX turn;
            // Spreads the puffs about 30 degrees to either side: a fraction of 0 turns by +0.5237
            // radians, 0.5 by almost nothing and 1 by about -0.5234.
            D3DXMatrixRotationY(&turn, 0.5237035f - (RandomFraction() * 3.1415927f * 0.3333f));
            // Only the sign of the dot product counts. A puff lost ahead of the camera starts from
            // the backward direction, and one left behind starts from the view direction.
            const D3DXVECTOR3 across = D3DXVec3Dot(&offset, &view) >= 0.0f ? -view : view;
            D3DXVECTOR3 direction;
            D3DXVec3TransformCoord(&direction, &across, &turn);
            D3DXVec3Normalize(&direction, &direction);
            direction *= Radius;
            direction.y = eye.y;
            D3DXVec3Normalize(&direction, &direction);
            direction *= RecycledShare * Radius;
            puff.Position = eye + direction;
            puff.Orientation = RandomRoll();
            // Keeps the alpha below in step with the new place, which is 0.99 of the radius from
            // the eye.
            distance = RecycledShare * Radius;
        }
        // Falls evenly from 192 at the eye to 0 at the rim: half the radius gives 96. A recycled
        // puff gets 1, so its jump hardly shows.
        puff.Alpha = static_cast<int>((1.0f - distance / Radius) * DensestAlpha);
    }
    TraceMessage("Leaving CFog::RecycleStructures!", name, 0);
}

HRESULT CFog::Render()
{
    constexpr const char* name = "CFog::Render";
    TraceMessage("Entering CFog::Render!", name, 1);
    if (!Puffs)
    {
        ReportError("No Fog List For Render!", name);
        return E_FAIL;
    }
    const D3DXVECTOR3 size(PuffWidth, PuffHeight, 1.0f);
    for (int i = 0; i < PuffCount; ++i)
    {
        const FogPuff& puff = Puffs[i];
        Billboard.AddBillboard(static_cast<std::int16_t>(puff.TextureId), puff.Position,
                               PackColor(puff.Alpha, Red, Green, Blue), size, puff.Orientation);
    }
    TraceMessage("Leaving CFog::Render!", name, 0);
    return S_OK;
}

HRESULT CFog::LoadDynamics()
{
    constexpr const char* name = "CFog::LoadDynamics";
    TraceMessage("Entering CFog::LoadDynamics!", name, 1);
    // The messages follow the order of PuffTextures, since k indexes both.
    constexpr const char* messages[3] = {"Load Fog Texture 1 Failed!", "Load Fog Texture 2 Failed!",
                                         "Load Fog Texture 3 Failed!"};
    for (int k = 0; k < 3; ++k)
    {
        const HRESULT hr = TextureManager.LoadTexture(PuffTextures[k]);
        if (FAILED(hr))
        {
            ReportError(messages[k], name);
            return hr;
        }
    }
    TraceMessage("Leaving CFog::LoadDynamics!", name, 0);
    return S_OK;
}

void CFog::UnloadDynamics()
{
    for (int texture : PuffTextures)
        TextureManager.UnloadTexture(texture);
}
