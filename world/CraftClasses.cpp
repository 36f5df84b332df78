/*
 * Defines six craft classes as records that pair starting values with load data and the shared
 * mesh. A constructor hands CEntity the address of its class's mesh, then Configure copies the
 * record's values into the new craft. The load functions fill the same record's mesh and radius,
 * so they should run before craft are built. Only the docking point adds behaviour: its decision
 * raises the fire flag, and its FireShots uses the flag up.
 */
#include "world/CraftClasses.h"

#include "world/ClassDynamics.h"

#include "shell/core/Trace.h"

namespace
{
// What a class's constructor sets on top of the CEntity defaults.
struct CraftValues
{
    // kKindEntity means that Configure leaves the craft's kind alone.
    ObjectKind Kind;
    float Mass;
    int HitPoints;   // also the maximum
    float Shield;    // also the maximum
    int DyingFrames; // 0 keeps the random count the CEntity constructor drew
    Side CraftSide;
    int KillValue;
    WeaponType Weapon;
    int Barrels;
    int DamageLevel;
    float ExhaustScale;
};

// One craft class: what its constructor sets, how its dynamics load, and the resources its craft
// share (which live for the whole run; their destructors release them at process exit). Constant-
// initialised, so that craft built at program start in other files find them ready.
struct CraftClass
{
    CraftValues Values;
    ClassDynamicsInfo Dynamics;
    CClassDynamics Shared{};
};

// The values are matched to the CraftValues members by position, so a field inserted there must be
// inserted in each record too. Hit points plus shield come to 11000, which GetStrengthClass puts
// in class 4.
constinit CraftClass DockingPointClass{
    {kKindDockingPoint, 50000.0f, 10000, 1000.0f, 120, kSideAlliance, 500, kWeaponBeam, 1, 1, 1.0f},
    {"LoadDockingPointDynamics", "UnloadDockingPointDynamics", 700, 400, 30.0f,
     "Load Docking Point Texture Failed!", "Load Docking Point Dynamics Failed!",
     "Scale DockingPoint Mesh Failed!"}};
// Hit points and shield also steer how enemies choose targets: 300 + 300 = 600 is strength class 3
// in GetStrengthClass, while the pointy's 400 and the scout's 200 are both class 2. The three Jyin
// records name the same texture, 600, and differ in their meshes.
constinit CraftClass JyinArtilleryClass{
    {kKindEntity, 90.0f, 300, 300.0f, 0, kSideJyin, 300, kWeaponJyinHeavy, 1, 0, 1.0f},
    {"LoadJyinArtilleryDynamics", "UnloadJyinArtilleryDynamics", 600, 300, 6.0f,
     "Load Jyin Artillery Texture Failed!", "Load Jyin Artillery Dynamics Failed!",
     "Scale Jyin Artillery Mesh Failed!"}};
constinit CraftClass JyinPointyClass{
    {kKindEntity, 60.0f, 200, 200.0f, 0, kSideJyin, 200, kWeaponJyinMedium, 1, 0, 1.0f},
    {"LoadJyinPointyDynamics", "UnloadJyinPointyDynamics", 600, 301, 4.0f, "Load Jyin Pointy Texture Failed!",
     "Load Jyin Pointy Dynamics Failed!", "Scale Jyin Pointy Mesh Failed!"}};
constinit CraftClass JyinScoutClass{
    {kKindEntity, 30.0f, 100, 100.0f, 0, kSideJyin, 100, kWeaponJyinLight, 1, 0, 1.0f},
    {"LoadJyinScoutDynamics", "UnloadJyinScoutDynamics", 600, 302, 3.0f, "Load Jyin Scout Texture Failed!",
     "Load Jyin Scout Dynamics Failed!", "Scale Jyin Scout Mesh Failed!"}};
constinit CraftClass MSFighterClass{
    {kKindEntity, 30.0f, 300, 200.0f, 0, kSideAlliance, 300, kWeaponBeam, 1, 0, 0.65f},
    {"LoadMSFighterDynamics", "UnloadMSFighterDynamics", 701, 403, 2.5f, "Load MS Fighter Texture Failed!",
     "Load MS Fighter Dynamics Failed!", "Scale MS Fighter Mesh Failed!"}};
// CEntity::MakeDecision compares current shield plus hit points with a quarter of their maximum:
// for this craft low health begins at 0.25 * (200 + 200) = 100.
constinit CraftClass ZeziZirevStrikerClass{
    {kKindEntity, 20.0f, 200, 200.0f, 0, kSideAlliance, 200, kWeaponBeam, 1, 0, 0.675f},
    {"LoadZeziZirevStrikerDynamics", "UnloadZeziZirevStrikerDynamics", 702, 402, 3.5f,
     "Load ZeziZirev Striker Texture Failed!", "Load ZeziZirev Striker Dynamics Failed!",
     "Scale ZeziZirev Striker Mesh Failed!"}};

// Runs in the derived constructor's body, after CEntity's own constructor, so what it sets
// replaces the defaults. The craft is left at full hit points and full shield.
void Configure(CEntity& craft, const CraftClass& craftClass)
{
    const CraftValues& values = craftClass.Values;
    if (values.Kind != kKindEntity)
        craft.Kind = values.Kind;
    craft.SetMass(values.Mass);
    craft.SetMaxHitPoints(values.HitPoints);
    craft.SetHitPoints(values.HitPoints);
    craft.SetMaxShield(values.Shield);
    craft.SetShield(values.Shield);
    if (values.DyingFrames > 0)
        craft.DyingFrames = values.DyingFrames;
    craft.Side = values.CraftSide;
    craft.KillValue = values.KillValue;
    craft.Weapon.SetType(values.Weapon);
    craft.Weapon.SetNumBarrels(values.Barrels);
    craft.Weapon.Alternate = 0;
    craft.Weapon.SetDamageLevel(values.DamageLevel);
    craft.ExhaustScale = values.ExhaustScale;
    // The radius is copied, so a later load does not reach craft that already exists. Both fields
    // start equal.
    craft.Radius = craftClass.Shared.Radius;
    craft.BaseRadius = craftClass.Shared.Radius;
    // Only the id is stored; the texture itself is loaded by the class's load function.
    craft.TextureId = craftClass.Dynamics.Texture;
}
} // namespace

// The base is built before Configure runs and gets only the address of the mesh. That address is
// valid before any load, because the class record has static storage.
CDockingPoint::CDockingPoint() : CEntity(&DockingPointClass.Shared.Mesh)
{
    TraceMessage("Entering CDockingPoint Default Constructor!", "CDockingPoint::CDockingPoint", 1);
    Configure(*this, DockingPointClass);
    TraceMessage("Leaving CDockingPoint Default Constructor!", "CDockingPoint::CDockingPoint", 0);
}

// The mesh belongs to the class record, not to the craft, so there is nothing to release here.
CDockingPoint::~CDockingPoint() = default;

void CDockingPoint::Update()
{
    TraceMessage("Entering CDockingPoint::Update!", "CDockingPoint::Update", 1);
    // Both are cleared before the base update, which would otherwise see whatever stun and thrust
    // had been set since the last frame.
    StunFrames = 0;
    Thrust = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    CEntity::Update();
    TraceMessage("Leaving CDockingPoint::Update!", "CDockingPoint::Update", 0);
}

void CDockingPoint::FireShots(CPointerList<CShot>& shots, CPointerList<CPod>& /*pods*/)
{
    constexpr const char* name = "CDockingPoint::FireShots";
    TraceMessage("Entering CDockingPoint::FireShots!", name, 1);
    // CDockingPoint::MakeDecision raises the flag in the same step in which it sets a living
    // target, so a frame without a craft in range normally ends here.
    if (!FireFlag)
    {
        TraceMessage("Don't want to fire - Leaving FireShots!", name, 0);
        return;
    }
    // Lowering the flag uses up the decision: MakeDecision has to raise it again before the
    // station fires another time.
    FireFlag = 0;
    Weapon.FireAtTarget(shots, this);
    TraceMessage("Leaving CDockingPoint::FireShots!", name, 0);
}

CJyinArtillery::CJyinArtillery() : CEntity(&JyinArtilleryClass.Shared.Mesh)
{
    TraceMessage("Entering CJyinArtillery Default Constructor!", "CJyinArtillery::CJyinArtillery", 1);
    Configure(*this, JyinArtilleryClass);
    TraceMessage("Leaving CJyinArtillery Default Constructor!", "CJyinArtillery::CJyinArtillery", 0);
}

CJyinArtillery::~CJyinArtillery() = default;

CJyinPointy::CJyinPointy() : CEntity(&JyinPointyClass.Shared.Mesh)
{
    TraceMessage("Entering CJyinPointy Default Constructor!", "CJyinPointy::CJyinPointy", 1);
    Configure(*this, JyinPointyClass);
    TraceMessage("Leaving CJyinPointy Default Constructor!", "CJyinPointy::CJyinPointy", 0);
}

CJyinPointy::~CJyinPointy() = default;

CJyinScout::CJyinScout() : CEntity(&JyinScoutClass.Shared.Mesh)
{
    TraceMessage("Entering CJyinScout Default Constructor!", "CJyinScout::CJyinScout", 1);
    Configure(*this, JyinScoutClass);
    TraceMessage("Leaving CJyinScout Default Constructor!", "CJyinScout::CJyinScout", 0);
}

CJyinScout::~CJyinScout() = default;

CMSFighter::CMSFighter() : CEntity(&MSFighterClass.Shared.Mesh)
{
    TraceMessage("Entering CMSFighter Default Constructor!", "CMSFighter::CMSFighter", 1);
    Configure(*this, MSFighterClass);
    TraceMessage("Leaving CMSFighter Default Constructor!", "CMSFighter::CMSFighter", 0);
}

CMSFighter::~CMSFighter() = default;

CZeziZirevStriker::CZeziZirevStriker() : CEntity(&ZeziZirevStrikerClass.Shared.Mesh)
{
    TraceMessage("Entering CZeziZirevStriker Default Constructor!", "CZeziZirevStriker::CZeziZirevStriker",
                 1);
    Configure(*this, ZeziZirevStrikerClass);
    TraceMessage("Leaving CZeziZirevStriker Default Constructor!", "CZeziZirevStriker::CZeziZirevStriker", 0);
}

CZeziZirevStriker::~CZeziZirevStriker() = default;

// Mesh, ids and messages come from one record, so they cannot be mixed between classes. The
// failure code goes straight back to the caller, as in the other five load functions.
HRESULT LoadDockingPointDynamics()
{
    return DockingPointClass.Shared.Load(DockingPointClass.Dynamics);
}

HRESULT LoadJyinArtilleryDynamics()
{
    return JyinArtilleryClass.Shared.Load(JyinArtilleryClass.Dynamics);
}

HRESULT LoadJyinPointyDynamics()
{
    return JyinPointyClass.Shared.Load(JyinPointyClass.Dynamics);
}

HRESULT LoadJyinScoutDynamics()
{
    return JyinScoutClass.Shared.Load(JyinScoutClass.Dynamics);
}

HRESULT LoadMSFighterDynamics()
{
    return MSFighterClass.Shared.Load(MSFighterClass.Dynamics);
}

HRESULT LoadZeziZirevStrikerDynamics()
{
    return ZeziZirevStrikerClass.Shared.Load(ZeziZirevStrikerClass.Dynamics);
}

// Only the contents of the mesh are released. The mesh object stays in the class record, so the
// address given to existing craft remains valid but refers to an unloaded mesh until the next
// load.
void UnloadDockingPointDynamics()
{
    DockingPointClass.Shared.Unload(DockingPointClass.Dynamics);
}

void UnloadJyinArtilleryDynamics()
{
    JyinArtilleryClass.Shared.Unload(JyinArtilleryClass.Dynamics);
}

void UnloadJyinPointyDynamics()
{
    JyinPointyClass.Shared.Unload(JyinPointyClass.Dynamics);
}

void UnloadJyinScoutDynamics()
{
    JyinScoutClass.Shared.Unload(JyinScoutClass.Dynamics);
}

void UnloadMSFighterDynamics()
{
    MSFighterClass.Shared.Unload(MSFighterClass.Dynamics);
}

void UnloadZeziZirevStrikerDynamics()
{
    ZeziZirevStrikerClass.Shared.Unload(ZeziZirevStrikerClass.Dynamics);
}
