/*
 * Tests each shot that is not dead against one list of bodies and applies the effects of the
 * nearest hit. The flown segment is rebuilt from Position and Velocity, so the shots must have
 * made this frame's move first. Every body is lit, then filtered by a cheap distance test, then
 * tested exactly against its shield sphere or its mesh. Strike runs at most once per shot, after
 * the whole list has been searched, and marks the shot dead, so that a later call with another
 * list skips it.
 */
#include "world/ShotCollisions.h"

#include "world/Random.h"

#include "audio/AudioSFX.h"
#include "shell/core/Trace.h"

#include <cmath>
#include <new>

namespace
{
constexpr float kShotLightReach = 90.0f; // light range per unit of shot width
// A shot has no mass of its own: a Damage of 100 counts as a mass of 1.
constexpr float kShotMassPerDamage = 0.01f;
constexpr float kShotExchange = 0.5f;
constexpr float kShieldFlashSize = 25.0f;
constexpr float kHullSparkSize = 7.5f;
constexpr int kJunkPerHit = 10;
constexpr SfxId kSfxCollision = 8;
constexpr SfxId kSfxTerranCollision = 9;

// The segment a shot covered this frame: from Start along the unit Direction
// for Length.
struct Segment
{
    D3DXVECTOR3 Start;
    D3DXVECTOR3 Direction;
    float Length;
    D3DXVECTOR3 Middle;
    float Half;
};

// Velocity is the last step flown, so Position - Velocity is where the frame began. A zero
// velocity normalizes to a zero Direction, which the caller takes as having no heading.
Segment ShotSegment(const CShot& shot)
{
    Segment segment;
    segment.Length = D3DXVec3Length(&shot.Velocity);
    D3DXVec3Normalize(&segment.Direction, &shot.Velocity);
    if (shot.Travelled != 0.0f)
    {
        segment.Start = shot.Position - shot.Velocity;
    }
    else
    {
        // Not moved yet: a unit step back along its heading.
        segment.Length = 1.0f;
        segment.Start = shot.Position - segment.Direction;
    }
    segment.Half = 0.5f * segment.Length;
    segment.Middle = segment.Start + segment.Direction * segment.Half;
    return segment;
}

CEntity* AsCraft(CObject* body)
{
    return body->IsKindOf(kKindEntity) ? static_cast<CEntity*>(body) : nullptr;
}

// Distance along the segment to where it enters the sphere of the given radius
// around the centre.
bool HitSphere(const Segment& segment, const D3DXVECTOR3& centre, float radius, float& t)
{
    // p is the distance along the ray to the point closest to the centre, and m2 the squared
    // distance from the centre to the ray. A centre 10 ahead and 3 aside with radius 5 gives p =
    // 10, m2 = 109 - 100 = 9 and t = 10 - 4 = 6.
    const D3DXVECTOR3 w = centre - segment.Start;
    const float p = D3DXVec3Dot(&segment.Direction, &w);
    const float m2 = D3DXVec3LengthSq(&w) - p * p;
    // Rejects a sphere beyond the end, behind the start or off to the side. The last test also
    // keeps the square root's argument from going negative.
    if (p - radius > segment.Length || p + radius < 0.0f || radius * radius < m2)
        return false;
    t = p - std::sqrt(radius * radius - m2);
    // A segment that starts inside the sphere gives a negative t and counts as no hit. A t beyond
    // the segment's end is left to the caller, which compares it with the nearest distance so far.
    return t >= 0.0f;
}

// Distance along the segment to the body's mesh, the ray taken into the body's
// frame.
bool HitMesh(const Segment& segment, const CObject& body, float& t)
{
    // A body without a mesh cannot be hit through it.
    if (!body.Mesh || !body.Mesh->Mesh)
        return false;
    D3DXMATRIX rotation;
    D3DXMatrixRotationYawPitchRoll(&rotation, -body.Yaw, -body.Pitch, -body.Roll);
    const D3DXVECTOR3 offset = segment.Start - body.Position;
    D3DXVECTOR3 start;
    D3DXVECTOR3 direction;
    D3DXVec3TransformCoord(&start, &offset, &rotation);
    D3DXVec3TransformCoord(&direction, &segment.Direction, &rotation);
    BOOL hit = FALSE;
    float distance = 0.0f;
    // The ray has no end, so the distance may exceed the segment and the caller must bound it. The
    // matrix only rotates, so the direction keeps its unit length and the distance is in the same
    // units as Length.
    D3DXIntersect(body.Mesh->Mesh, &start, &direction, &hit, nullptr, nullptr, nullptr, &distance, nullptr,
                  nullptr);
    if (!hit)
        return false;
    t = distance;
    return true;
}

void ThrowJunk(CJunkList& junk, const D3DXVECTOR3& at, const CObject& body)
{
    for (int i = 0; i < kJunkPerHit; ++i)
    {
        // With all three fractions at 0.5 and a body of radius 20, the fades are 24 and 8 and the
        // size is 0.5 * 20 * 0.15 = 1.5.
        const float r1 = RandomFraction();
        const float r2 = RandomFraction();
        const float r3 = RandomFraction();
        const int blueFade = 12 + static_cast<int>(r1 * 24.0f);
        const int greenFade = 4 + static_cast<int>(r2 * 8.0f);
        junk.AddJunk(0, at.x, at.y, at.z, body.Velocity.x, body.Velocity.y, body.Velocity.z,
                     r3 * body.Radius * 0.15f, 0, greenFade, blueFade, 3, 1);
    }
}

void AddImpact(CPointerList<CImpact>& impacts, const D3DCOLORVALUE& color, int shield, const D3DXVECTOR3& at,
               float size)
{
    CImpact* impact =
        new (std::nothrow) CImpact(color.r, color.g, color.b, color.a, shield, at.x, at.y, at.z, size);
    // The list takes the impact over only when Add succeeds; otherwise it is deleted here. When
    // memory runs out the flash is simply left out.
    if (impact && !impacts.Add(impact))
        delete impact;
}

bool AcrossSides(const CEntity& a, const CEntity& b)
{
    return (a.Side == kSideAlliance && b.Side == kSideJyin) ||
           (a.Side == kSideJyin && b.Side == kSideAlliance);
}

// The push, spin, damage and debris of a shot striking the body at distance t
// along its segment.
void Strike(CShot& shot, const Segment& segment, CObject& body, float t, CJunkList& junk,
            CPointerList<CImpact>& impacts)
{
    const float shotMass = static_cast<float>(shot.Damage) * kShotMassPerDamage;
    D3DXVECTOR3 n = body.Position - segment.Start;
    D3DXVec3Normalize(&n, &n);
    const float alongShot = D3DXVec3Dot(&n, &shot.Velocity);
    const float alongBody = D3DXVec3Dot(&n, &body.Velocity);
    // Zero when the shot heads straight for the body's centre, and larger the more it glances off,
    // so a central hit gives no spin.
    const float across = D3DXVec3Length(&shot.Velocity) - alongShot;
    // The factor 2 and the two halves cancel, leaving the closing speed over the total mass. For
    // shot mass 1, body mass 9, alongShot 40 and a body at rest, j = 4 and the push is 4 along n.
    const float j = 2.0f * (kShotExchange * alongShot - kShotExchange * alongBody) / (shotMass + body.Mass);
    body.AddThrust((body.Velocity + j * shotMass * n) - body.Velocity);

    if (!body.IsKindOf(kKindDockingPoint))
    {
        // The slower velocity is taken from the faster, and the side this relative motion passes
        // on decides the sign of the spin below.
        const D3DXVECTOR3 reference = D3DXVec3Length(&shot.Velocity) > D3DXVec3Length(&body.Velocity)
                                          ? shot.Velocity - body.Velocity
                                          : body.Velocity - shot.Velocity;
        // A glancing value of 10 with shot mass 1, body mass 10 and radius 5 gives a spin of 0.2,
        // used for both yaw and roll.
        float spin = across * shotMass / (body.Mass * body.Radius);
        D3DXVECTOR3 side;
        D3DXVec3Cross(&side, &n, &reference);
        if (side.y > 0.0f)
            spin = -spin;
        body.AddYaw(spin);
        body.AddRoll(spin);
    }

    const int killed = body.TakeDamage(shot.Damage);
    const D3DXVECTOR3 hit = segment.Start + segment.Direction * t;

    if (CEntity* craft = AsCraft(&body))
    {
        // The score needs a firer that is still known and a victim of the opposing side, so
        // hitting one's own side earns nothing.
        if (killed && shot.Firer && AcrossSides(*shot.Firer, *craft))
            shot.Firer->Score += static_cast<std::uint32_t>(craft->KillValue);
        // Read after TakeDamage, so the choice of effect follows the shield that is left. With
        // some left there is a flash but no sound or junk.
        if (craft->GetShield() > 0.0f)
        {
            AddImpact(impacts, shot.Color1, 1, hit, kShieldFlashSize);
        }
        else
        {
            AddImpact(impacts, shot.Color1, 0, hit, kHullSparkSize);
            AudioSFX.PlayAudioSFX(craft->Side == kSideAlliance ? kSfxTerranCollision : kSfxCollision, hit);
            ThrowJunk(junk, hit, body);
        }
    }
    else
    {
        AudioSFX.PlayAudioSFX(kSfxCollision, hit);
        ThrowJunk(junk, hit, body);
    }

    shot.SetPosition(hit);
    shot.State = kShotDead;
}
} // namespace

template <typename T>
HRESULT CheckAndRunShotObjectCollisions(CPointerList<CShot>& shots, CPointerList<T>& objects, CJunkList& junk,
                                        CPointerList<CImpact>& impacts)
{
    constexpr const char* name = "CheckAndRunShotObjectCollisions";
    TraceMessage("Entering CheckAndRunShotObjectCollisions!", name, 1);
    for (int i = 0; CShot* shot = shots.GetAt(i); ++i)
    {
        if (shot->State == kShotDead)
            continue;
        const Segment segment = ShotSegment(*shot);
        const D3DCOLORVALUE light = shot->MeanColor();
        const float lightRange = kShotLightReach * shot->Width;
        // A shot that has no heading yet lights its surroundings but strikes
        // nothing.
        const bool canHit = D3DXVec3LengthSq(&segment.Direction) > 0.0f;

        CObject* nearest = nullptr;
        // Starting from the segment's length discards hits the shot has not reached yet; each
        // closer hit then lowers the limit.
        float nearestDistance = segment.Length;
        for (int k = 0; T* object = objects.GetAt(k); ++k)
        {
            CObject& body = *object;
            // Done before any of the tests, so the firer and bodies out of the shot's way are lit
            // too.
            body.AddLight(segment.Start, lightRange, light);
            CEntity* craft = AsCraft(&body);
            if (craft && craft == shot->Firer)
                continue;
            if (!canHit)
                continue;
            // Bounding spheres first: a body whose sphere does not touch the one around the
            // segment cannot be hit, which spares the costly mesh test.
            const D3DXVECTOR3 gap = body.Position - segment.Middle;
            if (D3DXVec3Length(&gap) > segment.Half + body.Radius)
                continue;
            float t = 0.0f;
            // Only a shield stronger than the damage stops the shot at the sphere. With shield 30
            // and damage 30 the mesh is tested, as it is for bodies that are not craft.
            const bool hit = craft && craft->GetShield() > static_cast<float>(shot->Damage)
                                 ? HitSphere(segment, body.Position, body.Radius, t)
                                 : HitMesh(segment, body, t);
            if (hit && t < nearestDistance)
            {
                nearest = &body;
                nearestDistance = t;
            }
        }
        if (nearest)
            Strike(*shot, segment, *nearest, nearestDistance, junk, impacts);
    }
    TraceMessage("Leaving CheckAndRunShotObjectCollisions!", name, 0);
    return S_OK;
}

// The template's body is visible only in this file, so each element type in use needs an
// instantiation here and its extern declaration in the header.
template HRESULT CheckAndRunShotObjectCollisions<CObject>(CPointerList<CShot>&, CPointerList<CObject>&,
                                                          CJunkList&, CPointerList<CImpact>&);
template HRESULT CheckAndRunShotObjectCollisions<CEntity>(CPointerList<CShot>&, CPointerList<CEntity>&,
                                                          CJunkList&, CPointerList<CImpact>&);
