// The base of every simulated body of the world (rocks directly, craft through CEntity): motion on
// and off the mission plane, yaw, pitch and roll with decaying rates, mass and radii, hit points,
// the point lights nearby effects offer it each tick, and the material it is drawn with. A body
// whose position has y exactly 0 keeps no vertical velocity, thrust or heading.
#pragma once

#include "graphics/Mesh.h"
#include "graphics/TextureManager.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8math.h"

#include <cstdint>

using ObjectKind = std::int32_t;
constexpr ObjectKind kKindObject = 0;       // a plain object (a rock); as a query: any object
constexpr ObjectKind kKindEntity = 1;       // any craft; as a query also the player and docking points
constexpr ObjectKind kKindPlayer = 2;       // the player craft
constexpr ObjectKind kKindDockingPoint = 3; // a docking point

constexpr int kLightSlotCount = 7;

// One point light offered to an object; Distance is the light's distance from the object's
// surface (0 or below for a light at or inside it). Used slots form an unbroken run from the first.
struct LightSlot
{
    D3DLIGHT8 Light{};
    float Distance = 0.0f;
    bool Used = false;
};

class CObject
{
public:
    explicit CObject(CProgressiveMesh* mesh);
    // Copies the motion, size, hit points and blocker flag; the kind goes back to a plain object,
    // the lights, view flags, distance scale and material to their initial values.
    CObject(const CObject& source);
    CObject& operator=(const CObject&) = delete;

    virtual ~CObject();
    virtual void AddThrust(const D3DXVECTOR3& thrust);
    virtual void SetPosition(const D3DXVECTOR3& position);
    virtual void AddYaw(float amount);
    virtual void AddPitch(float amount);
    virtual void AddRoll(float amount);
    virtual void SetMass(float mass);
    virtual int GetHitPoints();
    virtual int GetMaxHitPoints();
    virtual bool IsDead();
    // Answers 1 when this hit brought the hit points to 0, else 0.
    virtual int TakeDamage(int damage);
    virtual void Update();
    virtual HRESULT Render(float detail);

    void SetVelocity(const D3DXVECTOR3& velocity);
    void SetHitPoints(int hitPoints);
    void SetMaxHitPoints(int maxHitPoints);
    bool IsKindOf(ObjectKind kind) const;
    void ResetLights();
    void AddLight(const D3DXVECTOR3& position, float range, const D3DCOLORVALUE& color);

    int TextureId = NoTexture;
    CProgressiveMesh* Mesh = nullptr; // shared by the class, owned by the class's global
    D3DXMATRIX WorldMatrix;
    D3DXVECTOR3 Position;
    D3DXVECTOR3 Velocity;
    float Yaw = 0.0f;
    float Pitch = 0.0f;
    float Roll = 0.0f;
    float YawRate = 0.0f;
    float PitchRate = 0.0f;
    float RollRate = 0.0f;
    D3DXVECTOR3 Thrust;
    D3DXVECTOR3 Forward;
    float Mass = 1.0f;
    float Radius = 1.0f;
    float BaseRadius = 1.0f;
    int HitPoints = 1000;
    int MaxHitPoints = 1000;
    int Blocker = 0; // craft and pods do not fire through blockers
    ObjectKind Kind = kKindObject;
    LightSlot Lights[kLightSlotCount];
    int Visible = 0;      // set by the mission's renderer each frame
    int CentreInView = 0; // likewise
    float DistanceScale = 1.0f;
    D3DMATERIAL8 Material{};
};

// The angle after one tick: angle + rate brought back within -2 pi..2 pi; a non-finite result
// becomes 0.
float WrapAngle(float angle);
