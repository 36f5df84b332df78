// The weapon system every craft and pod carries: its type and what the type and upgrades give it
// (damage, reload, range, shot speed, colours, barrels); it builds shots into the mission's shot
// list, plays the firing sound and starts its reload. It keeps the barrels' muzzle flashes, and for
// the homing weapon (HLW) the craft locked as its targets.
#pragma once

#include "world/PointerList.h"

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8math.h"

#include <cstdint>

class CEntity;
class CShot;
class CPod;

using WeaponType = std::int32_t;
constexpr WeaponType kWeaponBeam = 0;       // player primary, allied craft, docking points, pods
constexpr WeaponType kWeaponJyinLight = 1;  // Jyin cannon, light
constexpr WeaponType kWeaponJyinMedium = 2; // Jyin cannon, medium
constexpr WeaponType kWeaponJyinHeavy = 3;  // Jyin cannon, heavy
constexpr WeaponType kWeaponHomingLock = 4; // the homing weapon; any other value: no damage

constexpr int kMaxBarrels = 12;
constexpr int kMaxDamageLevel = 10;

// A craft locked as a homing target, with its place in the current volley.
struct HLWLock
{
    ~HLWLock()
    {
        Craft = nullptr;
        SortKey = 0.0f;
        ShotShare = 0;
    }

    CEntity* Craft = nullptr; // observed, not owned
    float SortKey = 0.0f;
    int ShotShare = 0;
};

class CWeapon
{
public:
    CWeapon();
    ~CWeapon();
    CWeapon(const CWeapon&) = delete;
    CWeapon& operator=(const CWeapon&) = delete;

    // Takes over the source's type, barrels, damage level and alternation; everything else starts
    // afresh, the lock list empty with the source's capacity.
    void CopyFrom(const CWeapon& source);
    void SetType(WeaponType type);
    void SetDamageLevel(int level);
    void SetColors();
    void SetNumBarrels(int count);
    void StartReload();
    void Update();
    // A volley straight along the firer's forward axis.
    void Fire(CPointerList<CShot>& shots, CEntity* firer);
    // A volley aimed at the target's lead point; a null target means the firer's own.
    void FireAt(CPointerList<CShot>& shots, CEntity* firer, CEntity* target);
    void FireAtTarget(CPointerList<CShot>& shots, CEntity* firer);
    // The homing volley at the locked craft.
    void FireHLW(CPointerList<CShot>& shots, CEntity* firer);
    void FireFromPod(CPointerList<CShot>& shots, CPod* pod, CEntity* target);
    HRESULT RenderMuzzleFlashes();
    // Answers 1 when the craft was locked, else 0.
    int AddLock(CEntity* craft);
    int IsLocked(const CEntity* craft) const;
    // Drops the locks on craft that are gone, no longer alive, too near or too far from the origin,
    // or (with onScreen set) whose centre was not in view in the last drawing.
    void PruneLocks(const D3DXVECTOR3& origin, int onScreen);
    int GetLockCount() const { return Locks.GetCount(); }
    // Drops every lock on the craft (before the craft is deleted).
    void ForgetCraft(const CEntity* craft);

    WeaponType Type = kWeaponBeam;
    int BaseDamage = 0;
    int Damage = 0;
    int Barrels = 1;
    int DamageLevel = 0;
    int ReloadTime = 0;
    int ReloadCounter = 0; // 0: ready
    float Range = 0.0f;
    float ShotSpeed = 0.0f;
    int Alternate = 0; // fire one barrel per volley, in turn, at half the reload time
    int NextBarrel = 0;
    D3DXVECTOR3 MuzzlePositions[kMaxBarrels];
    float FlashSize = 1.0f;
    int FlashAlphas[kMaxBarrels] = {};
    float FlashColor[3] = {};
    D3DXQUATERNION FlashRotation{0.0f, 0.0f, 0.0f, 1.0f};
    CPointerList<HLWLock> Locks{1};
    D3DCOLORVALUE Color1{};
    D3DCOLORVALUE Color2{};
};

HRESULT LoadWeaponDynamics();
void UnloadWeaponDynamics();

// The shortest-arc rotation that turns unit vector from onto unit vector to.
D3DXQUATERNION* RotationArc(D3DXQUATERNION* out, const D3DXVECTOR3* from, const D3DXVECTOR3* to);
// The rotation that turns unit vector nose onto unit vector aim: the shortest arc, unless the aim
// lies (nearly) straight behind, where the arc is no longer a rotation (its length is not 1) and
// would turn the nose far from the aim. Then the nose turns by the angle between the two about
// their cross product; straight behind, about the axis square to the nose nearest the vertical.
D3DXQUATERNION AimRotation(const D3DXVECTOR3& nose, const D3DXVECTOR3& aim);
