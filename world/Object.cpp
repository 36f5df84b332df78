/*
 * Moves a body one tick at a time and prepares it for drawing. Between ticks, callers pile up
 * thrust and turning rates; Update spends them on velocity, position and angles, then rebuilds the
 * world matrix and heading that Render and others read. Update also empties the light slots, so
 * AddLight has to be called after it for a light to last until drawing. Being on the mission plane
 * means y is exactly 0, and several methods test for that.
 */
#include "world/Object.h"

#include "graphics/D3DState.h"
#include "shell/core/Trace.h"
#include "world/Angles.h"
#include "world/SpeedLimit.h"

#include <cmath>

namespace
{
constexpr float kMaxRate = 0.05f;
constexpr float kRateDecay = 0.9f;

D3DMATERIAL8 DefaultMaterial()
{
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Specular = {0.25f, 0.25f, 0.25f, 1.0f};
    material.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    material.Power = 25.0f;
    return material;
}

float ClampRate(float rate)
{
    if (rate > kMaxRate)
        return kMaxRate;
    if (rate < -kMaxRate)
        return -kMaxRate;
    return rate;
}
// An empty point-light slot; the fields a point light does not use are zero.
void ResetLightSlot(LightSlot& slot)
{
    slot.Light = D3DLIGHT8{};
    slot.Light.Type = D3DLIGHT_POINT;
    slot.Light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    slot.Light.Specular = {0.5f, 0.5f, 0.5f, 0.5f};
    slot.Light.Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    // With the other two attenuation terms zero, brightness follows 1 / (0.01 * distance): full at
    // 100 units, half at 200.
    slot.Light.Attenuation1 = 0.01f;
    slot.Distance = 0.0f;
    slot.Used = false;
}
} // namespace

float WrapAngle(float angle)
{
    // An infinite angle would turn into NaN in fmod, and a NaN would pass both comparisons below
    // and spoil the world matrix and heading.
    if (!std::isfinite(angle))
        return 0.0f;
    // fmod gives what repeated subtraction of 2 pi gives, without the loop.
    if (angle > kTwoPi || angle < -kTwoPi)
        angle = std::fmod(angle, kTwoPi);
    // The sign is kept: 7.0 becomes about 0.717 and -7.0 about -0.717, while exactly 2 pi stays as
    // it is.
    return angle;
}

CObject::CObject(CProgressiveMesh* mesh) : Mesh(mesh), Material(DefaultMaterial())
{
    TraceMessage("Entering CObject Default Constructor!", "CObject", 1);
    D3DXMatrixIdentity(&WorldMatrix);
    ResetLights();
    TraceMessage("Leaving CObject Default Constructor!", "CObject", 0);
}

// Thrust not yet spent is copied too, so the copy's first Update moves it just as the source's
// would. The mesh is shared, not cloned.
CObject::CObject(const CObject& source)
    : TextureId(source.TextureId), Mesh(source.Mesh), WorldMatrix(source.WorldMatrix),
      Position(source.Position), Velocity(source.Velocity), Yaw(source.Yaw), Pitch(source.Pitch),
      Roll(source.Roll), YawRate(source.YawRate), PitchRate(source.PitchRate), RollRate(source.RollRate),
      Thrust(source.Thrust), Forward(source.Forward), Mass(source.Mass), Radius(source.Radius),
      BaseRadius(source.BaseRadius), HitPoints(source.HitPoints), MaxHitPoints(source.MaxHitPoints),
      Blocker(source.Blocker), Material(DefaultMaterial())
{
    TraceMessage("Entering CObject Copy Constructor!", "CObject", 1);
    ResetLights();
    TraceMessage("Leaving CObject Copy Constructor!", "CObject", 0);
}

CObject::~CObject() = default;

void CObject::AddThrust(const D3DXVECTOR3& thrust)
{
    Thrust += thrust;
    // Flattened before the limit is applied, so a vertical push cannot use up part of the length
    // allowed to the horizontal one.
    if (Position.y == 0.0f)
        Thrust.y = 0.0f;
    Thrust = LimitLength(Thrust);
}

void CObject::SetVelocity(const D3DXVECTOR3& velocity)
{
    Velocity = LimitLength(velocity);
}

// Rebuilds the matrix at once from the current angles, so a body drawn before its next Update
// already appears in the new place. Forward is left alone.
void CObject::SetPosition(const D3DXVECTOR3& position)
{
    Position = position;
    D3DXQUATERNION rotation;
    D3DXQuaternionRotationYawPitchRoll(&rotation, Yaw, Pitch, Roll);
    D3DXMatrixTransformation(&WorldMatrix, nullptr, nullptr, nullptr, nullptr, &rotation, &Position);
}

void CObject::AddYaw(float amount)
{
    // The limit applies to the accumulated rate, not to the single amount. A yaw rate of 0.05 left
    // to decay by 0.9 per tick turns the body by 0.5 radians in total.
    YawRate = ClampRate(YawRate + amount);
}

void CObject::AddPitch(float amount)
{
    PitchRate = ClampRate(PitchRate + amount);
}

void CObject::AddRoll(float amount)
{
    RollRate = ClampRate(RollRate + amount);
}

void CObject::SetMass(float mass)
{
    // Collisions divide by mass, so zero or a negative value becomes 1.
    Mass = mass <= 0.0f ? 1.0f : mass;
}

int CObject::GetHitPoints()
{
    return HitPoints;
}

int CObject::GetMaxHitPoints()
{
    return MaxHitPoints;
}

// Clamps to the current maximum, so raise the maximum first: with a maximum of 1000, setting 1500
// stores 1000, and a later higher maximum does not restore the rest.
void CObject::SetHitPoints(int hitPoints)
{
    HitPoints = hitPoints < 0 ? 0 : (hitPoints > MaxHitPoints ? MaxHitPoints : hitPoints);
}

void CObject::SetMaxHitPoints(int maxHitPoints)
{
    if (maxHitPoints <= 0)
        return;
    MaxHitPoints = maxHitPoints;
    if (HitPoints > maxHitPoints)
        HitPoints = maxHitPoints;
}

bool CObject::IsDead()
{
    return HitPoints <= 0;
}

int CObject::TakeDamage(int damage)
{
    // Negative damage cannot heal, and a body already at 0 answers 0, so a kill is reported once:
    // with 30 points left, a hit of 50 answers 1 and the next hit 0.
    if (damage <= 0 || HitPoints == 0)
        return 0;
    HitPoints -= damage;
    if (HitPoints <= 0)
    {
        HitPoints = 0;
        return 1;
    }
    return 0;
}

bool CObject::IsKindOf(ObjectKind kind) const
{
    if (kind == Kind || kind == kKindObject)
        return true;
    // Collision code casts to CEntity on the strength of this answer, so a kind may be listed here
    // only if its class derives from CEntity.
    return kind == kKindEntity && (Kind == kKindPlayer || Kind == kKindDockingPoint);
}

void CObject::ResetLights()
{
    for (LightSlot& slot : Lights)
        ResetLightSlot(slot);
}

void CObject::Update()
{
    TraceMessage("Entering CObject::Update!", "CObject::Update", 1);
    ResetLights();
    Velocity = LimitLength(Velocity + Thrust);
    // With the vertical speed removed before the move, y stays exactly 0 and the body remains on
    // the plane.
    if (Position.y == 0.0f)
        Velocity.y = 0.0f;
    Position += Velocity;
    // Each push counts for one tick only; a steady acceleration has to be added again every tick.
    Thrust = D3DXVECTOR3(0.0f, 0.0f, 0.0f);

    Yaw = WrapAngle(Yaw + YawRate);
    YawRate *= kRateDecay;
    Pitch = WrapAngle(Pitch + PitchRate);
    PitchRate *= kRateDecay;
    Roll = WrapAngle(Roll + RollRate);
    RollRate *= kRateDecay;

    D3DXQUATERNION rotation;
    D3DXQuaternionRotationYawPitchRoll(&rotation, Yaw, Pitch, Roll);
    D3DXMatrixTransformation(&WorldMatrix, nullptr, nullptr, nullptr, nullptr, &rotation, &Position);

    D3DXMATRIX turn;
    D3DXMatrixRotationYawPitchRoll(&turn, Yaw, Pitch, Roll);
    // The model's nose points along negative z: yaw 0 gives (0, 0, -1), and a quarter turn gives
    // (-1, 0, 0).
    const D3DXVECTOR3 ahead(0.0f, 0.0f, -1.0f);
    D3DXVec3TransformCoord(&Forward, &ahead, &turn);
    if (Position.y == 0.0f)
        Forward.y = 0.0f;
    // Must follow the flattening, which shortens the vector: a pitch of 60 degrees leaves length
    // 0.5, brought back to 1 here.
    D3DXVec3Normalize(&Forward, &Forward);
    TraceMessage("Leaving CObject::Update!", "CObject::Update", 0);
}

// Keeps the nearest lights sorted by distance from the surface. With slots at 5, 10 and 20, a new
// light at 10 goes third, behind its equal, and the 20 moves to fourth.
void CObject::AddLight(const D3DXVECTOR3& position, float range, const D3DCOLORVALUE& color)
{
    const D3DXVECTOR3 offset = position - Position;
    const float distance = D3DXVec3Length(&offset) - BaseRadius;
    if (distance > range)
        return;
    int used = 0;
    while (used < kLightSlotCount && Lights[used].Used)
        ++used;
    if (used == kLightSlotCount && distance > Lights[kLightSlotCount - 1].Distance)
        return;

    int slot = 0;
    while (slot < used && Lights[slot].Distance <= distance)
        ++slot;
    // As far as the seventh of seven: it goes after all of them, and so falls out at once.
    if (slot == kLightSlotCount)
        return;
    // With free slots the run grows by one; when full, the farthest light is overwritten. Copying
    // from the back keeps each entry from being lost before it has moved.
    const int last = used < kLightSlotCount ? used : kLightSlotCount - 1;
    for (int i = last; i > slot; --i)
        Lights[i] = Lights[i - 1];

    LightSlot& light = Lights[slot];
    // After the shift this slot still holds its former light, so every field is reset before the
    // new values go in.
    ResetLightSlot(light);
    light.Distance = distance;
    light.Used = true;
    light.Light.Range = range;
    light.Light.Position = position;
    light.Light.Diffuse = color;
    light.Light.Specular = color;
}

HRESULT CObject::Render(float detail)
{
    TraceMessage("Entering CObject::Render!", "CObject::Render", 1);
    if (Mesh == nullptr)
    {
        ReportError("No Dynamics Available for Render!", "CObject::Render");
        return E_FAIL;
    }
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, DistanceScale, DistanceScale, DistanceScale);
    D3DXMATRIX world;
    // Scaling comes first and so acts about the body's own origin, leaving its position in the
    // world unchanged.
    D3DXMatrixMultiply(&world, &scaling, &WorldMatrix);
    D3DState::Device->SetTransform(D3DTS_WORLD, &world);
    const HRESULT result = Mesh->Render(Material, TextureId, detail);
    if (FAILED(result))
    {
        ReportError("Render Progressive Mesh Failed!", "CObject::Render");
        return result;
    }
    TraceMessage("Leaving CObject::Render!", "CObject::Render", 0);
    return 0;
}
