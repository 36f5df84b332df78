#include "world/ObjectCollisions.h"

#include "shell/Trace.h"

namespace
{
// Share of the closing speed each body gives up along the line of centres: bodies bounce apart
// at 0.2 times their closing speed, a pod and its body keep none.
constexpr float kBodyExchange = 0.6f;
constexpr float kPodExchange = 0.5f;
constexpr float kCraftLightReach = 30.0f; // light range in radii of the giving craft
constexpr float kAllianceGrey = 0.4f;

// The light a craft gives its neighbours: a grey-white that dims with its warp-in flash, else a
// steady grey from alliance craft other than docking points; nothing from other bodies.
bool CraftLight(const CObject& body, D3DCOLORVALUE& color)
{
    if (!body.IsKindOf(kKindEntity))
        return false;
    const CEntity& craft = static_cast<const CEntity&>(body);
    if (craft.WarpState != kWarpNone)
    {
        color = {craft.WarpFade, craft.WarpFade, craft.WarpFade, 1.0f};
        return true;
    }
    if (craft.Side == kSideAlliance && !craft.IsKindOf(kKindDockingPoint))
    {
        color = {kAllianceGrey, kAllianceGrey, kAllianceGrey, 1.0f};
        return true;
    }
    return false;
}

void ExchangeLights(CObject& a, CObject& b)
{
    D3DCOLORVALUE color;
    if (CraftLight(a, color))
        b.AddLight(a.Position, kCraftLightReach * a.Radius, color);
    if (CraftLight(b, color))
        a.AddLight(b.Position, kCraftLightReach * b.Radius, color);
}

void Spin(CObject& body, float spin)
{
    body.AddYaw(spin);
    body.AddRoll(spin);
}

// The spin one body's motion across the line of centres gives the other: its sign follows which
// way the reference motion passes the line.
float CrossSpin(const D3DXVECTOR3& u, const D3DXVECTOR3& reference, float spin)
{
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &u, &reference);
    return side.y > 0.0f ? -spin : spin;
}

// One pair of bodies, A of the outer walk and B of the inner; speedA is |vA|.
void CollidePair(CObject& a, float speedA, CObject& b)
{
    ExchangeLights(a, b);
    const float speedB = D3DXVec3Length(&b.Velocity);
    if (speedA == 0.0f && speedB == 0.0f)
        return;
    const D3DXVECTOR3 n = b.Position - a.Position;
    const D3DXVECTOR3 closing = a.Velocity - b.Velocity;
    if (D3DXVec3Dot(&n, &closing) < 0.0f)
        return;
    const float d = D3DXVec3Length(&n);
    if (a.Radius + b.Radius < d)
        return;
    // Coinciding centres give no line to push along.
    if (d == 0.0f)
        return;
    const D3DXVECTOR3 u = n / d;
    const float alongA = D3DXVec3Dot(&u, &a.Velocity);
    const float alongB = D3DXVec3Dot(&u, &b.Velocity);
    const float acrossA = speedA - alongA;
    const float acrossB = speedB - alongB;
    const float j = 2.0f * (kBodyExchange * alongA - kBodyExchange * alongB) / (a.Mass + b.Mass);
    a.AddThrust(-(j * b.Mass) * u);
    b.AddThrust((j * a.Mass) * u);

    const D3DXVECTOR3 reference = speedA > speedB ? a.Velocity - b.Velocity : b.Velocity - a.Velocity;
    if (!b.IsKindOf(kKindDockingPoint))
        Spin(b, CrossSpin(u, reference, acrossA * a.Mass / (b.Mass * b.Radius)));
    if (!a.IsKindOf(kKindDockingPoint))
        Spin(a, CrossSpin(u, -reference, acrossB * b.Mass / (a.Mass * a.Radius)));
}

void CollidePod(CPod& pod, float podSpeed, CObject& body)
{
    const float podMass = *CPod::GetMass();
    const float podRadius = *CPod::GetRadius();
    const float bodySpeed = D3DXVec3Length(&body.Velocity);
    if (podSpeed == 0.0f && bodySpeed == 0.0f)
        return;
    const D3DXVECTOR3 n = body.Position - pod.Position;
    const D3DXVECTOR3 closing = pod.Velocity - body.Velocity;
    if (D3DXVec3Dot(&n, &closing) < 0.0f)
        return;
    const float d = D3DXVec3Length(&n);
    if (podRadius + body.Radius < d)
        return;
    if (d == 0.0f)
        return;
    const D3DXVECTOR3 u = n / d;
    const float alongPod = D3DXVec3Dot(&u, &pod.Velocity);
    const float alongBody = D3DXVec3Dot(&u, &body.Velocity);
    const float acrossPod = podSpeed - alongPod;
    const float j = 2.0f * (kPodExchange * alongPod - kPodExchange * alongBody) / (podMass + body.Mass);
    pod.AddThrust(-(j * body.Mass) * u);
    body.AddThrust((j * podMass) * u);

    // The pod is never spun; the body is, docking points included.
    const D3DXVECTOR3 reference =
        podSpeed > bodySpeed ? pod.Velocity - body.Velocity : body.Velocity - pod.Velocity;
    Spin(body, CrossSpin(u, reference, acrossPod * podMass / (body.Mass * body.Radius)));
}
} // namespace

template <typename T>
HRESULT CheckAndRunPodObjectCollisions(CPointerList<CPod>& pods, CPointerList<T>& objects)
{
    constexpr const char* name = "CheckAndRunPodObjectCollisions";
    TraceMessage("Entering CheckAndRunPodObjectCollisions!", name, 1);
    for (int i = 0; CPod* pod = pods.GetAt(i); ++i)
    {
        const float podSpeed = D3DXVec3Length(&pod->Velocity);
        for (int k = 0; T* body = objects.GetAt(k); ++k)
            CollidePod(*pod, podSpeed, *body);
    }
    TraceMessage("Leaving CheckAndRunPodObjectCollisions!", name, 0);
    return S_OK;
}

template <typename T> HRESULT CheckAndRunObjectCollisions(CPointerList<T>& objects)
{
    constexpr const char* name = "CheckAndRunObjectCollisions";
    TraceMessage("Entering CheckAndRunObjectCollisions!", name, 1);
    for (int i = 0; T* a = objects.GetAt(i); ++i)
    {
        const float speedA = D3DXVec3Length(&a->Velocity);
        for (int k = i + 1; T* b = objects.GetAt(k); ++k)
            CollidePair(*a, speedA, *b);
    }
    TraceMessage("Leaving CheckAndRunObjectCollisions!", name, 0);
    return S_OK;
}

template <typename A, typename B>
HRESULT CheckAndRunDiffObjectCollisions(CPointerList<A>& listA, CPointerList<B>& listB)
{
    constexpr const char* name = "CheckAndRunDiffObjectCollisions";
    TraceMessage("Entering CheckAndRunDiffObjectCollisions!", name, 1);
    for (int i = 0; A* a = listA.GetAt(i); ++i)
    {
        const float speedA = D3DXVec3Length(&a->Velocity);
        for (int k = 0; B* b = listB.GetAt(k); ++k)
            CollidePair(*a, speedA, *b);
    }
    TraceMessage("Leaving CheckAndRunDiffObjectCollisions!", name, 0);
    return S_OK;
}

template HRESULT CheckAndRunPodObjectCollisions<CObject>(CPointerList<CPod>&, CPointerList<CObject>&);
template HRESULT CheckAndRunPodObjectCollisions<CEntity>(CPointerList<CPod>&, CPointerList<CEntity>&);
template HRESULT CheckAndRunObjectCollisions<CObject>(CPointerList<CObject>&);
template HRESULT CheckAndRunObjectCollisions<CEntity>(CPointerList<CEntity>&);
template HRESULT CheckAndRunDiffObjectCollisions<CObject, CObject>(CPointerList<CObject>&,
                                                                   CPointerList<CObject>&);
template HRESULT CheckAndRunDiffObjectCollisions<CObject, CEntity>(CPointerList<CObject>&,
                                                                   CPointerList<CEntity>&);
template HRESULT CheckAndRunDiffObjectCollisions<CEntity, CObject>(CPointerList<CEntity>&,
                                                                   CPointerList<CObject>&);
template HRESULT CheckAndRunDiffObjectCollisions<CEntity, CEntity>(CPointerList<CEntity>&,
                                                                   CPointerList<CEntity>&);
