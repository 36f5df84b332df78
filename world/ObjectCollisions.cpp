#include "world/ObjectCollisions.h"

#include "shell/core/Trace.h"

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

// Two spheres touching while they close: the unit line of centres from the first to the second
// and the speed of each along it.
struct Contact
{
    D3DXVECTOR3 Line;
    float AlongA;
    float AlongB;
};

// Whether two spheres (position, velocity, speed, radius) touch while closing; both at rest,
// moving apart, out of reach or at one centre (no line to push along) they do not.
bool FindContact(const D3DXVECTOR3& pA, const D3DXVECTOR3& vA, float speedA, float rA, const D3DXVECTOR3& pB,
                 const D3DXVECTOR3& vB, float speedB, float rB, Contact& contact)
{
    if (speedA == 0.0f && speedB == 0.0f)
        return false;
    const D3DXVECTOR3 n = pB - pA;
    const D3DXVECTOR3 closing = vA - vB;
    if (D3DXVec3Dot(&n, &closing) < 0.0f)
        return false;
    const float d = D3DXVec3Length(&n);
    if (rA + rB < d)
        return false;
    if (d == 0.0f)
        return false;
    contact.Line = n / d;
    contact.AlongA = D3DXVec3Dot(&contact.Line, &vA);
    contact.AlongB = D3DXVec3Dot(&contact.Line, &vB);
    return true;
}

// The push along the line per unit of the other body's mass.
float Impulse(const Contact& contact, float exchange, float massA, float massB)
{
    return 2.0f * (exchange * contact.AlongA - exchange * contact.AlongB) / (massA + massB);
}

// The motion the spins are reckoned against: the faster body's motion relative to the other.
D3DXVECTOR3 ReferenceMotion(const D3DXVECTOR3& vA, float speedA, const D3DXVECTOR3& vB, float speedB)
{
    return speedA > speedB ? vA - vB : vB - vA;
}

// One pair of bodies, A of the outer walk and B of the inner; speedA is |vA|.
void CollidePair(CObject& a, float speedA, CObject& b)
{
    ExchangeLights(a, b);
    const float speedB = D3DXVec3Length(&b.Velocity);
    Contact contact;
    if (!FindContact(a.Position, a.Velocity, speedA, a.Radius, b.Position, b.Velocity, speedB, b.Radius,
                     contact))
        return;
    const D3DXVECTOR3& u = contact.Line;
    const float j = Impulse(contact, kBodyExchange, a.Mass, b.Mass);
    a.AddThrust(-(j * b.Mass) * u);
    b.AddThrust((j * a.Mass) * u);

    const D3DXVECTOR3 reference = ReferenceMotion(a.Velocity, speedA, b.Velocity, speedB);
    if (!b.IsKindOf(kKindDockingPoint))
        Spin(b, CrossSpin(u, reference, (speedA - contact.AlongA) * a.Mass / (b.Mass * b.Radius)));
    if (!a.IsKindOf(kKindDockingPoint))
        Spin(a, CrossSpin(u, -reference, (speedB - contact.AlongB) * b.Mass / (a.Mass * a.Radius)));
}

void CollidePod(CPod& pod, float podSpeed, CObject& body)
{
    const float podMass = *CPod::GetMass();
    const float bodySpeed = D3DXVec3Length(&body.Velocity);
    Contact contact;
    if (!FindContact(pod.Position, pod.Velocity, podSpeed, *CPod::GetRadius(), body.Position, body.Velocity,
                     bodySpeed, body.Radius, contact))
        return;
    const D3DXVECTOR3& u = contact.Line;
    const float j = Impulse(contact, kPodExchange, podMass, body.Mass);
    pod.AddThrust(-(j * body.Mass) * u);
    body.AddThrust((j * podMass) * u);

    // The pod is never spun; the body is, docking points included.
    const D3DXVECTOR3 reference = ReferenceMotion(pod.Velocity, podSpeed, body.Velocity, bodySpeed);
    Spin(body, CrossSpin(u, reference, (podSpeed - contact.AlongA) * podMass / (body.Mass * body.Radius)));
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
