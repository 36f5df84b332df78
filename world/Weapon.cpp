/*
 * Turns a weapon type and damage level into firing values, and those into shots added to the
 * caller's list. SetType loads the table values and ends in SetDamageLevel, which ends in
 * SetColors, so damage and colours follow a change of either. Fire and FireAt share FireVolley;
 * FireHLW divides its shots among the craft gathered by AddLock, and FireFromPod makes a single
 * aimed shot. ReloadCounter gates them all: firing needs it at 0, StartReload sets it, and Update
 * counts it down while fading the flashes that RenderMuzzleFlashes draws.
 */
#include "world/Weapon.h"

#include "audio/AudioSFX.h"
#include "graphics/Billboard.h"
#include "graphics/Color.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"
#include "world/Angles.h"
#include "world/Entity.h"
#include "world/Pod.h"
#include "world/Random.h"
#include "world/Shot.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace
{
constexpr SfxId kHomingFireSound = 3;
constexpr SfxId kBeamFireSound = 4;
constexpr SfxId kJyinFireSound = 6;

// The values a type fixes before upgrades. ReloadTime counts calls of Update, and ShotSpeed is the
// length of the velocity given to aimed shots.
struct TypeEntry
{
    int BaseDamage;
    int ReloadTime;
    float Range;
    float ShotSpeed;
};

TypeEntry TypeValues(WeaponType type)
{
    switch (type)
    {
    case kWeaponBeam:
        return {40, 10, 1500.0f, 50.0f};
    case kWeaponJyinLight:
        return {25, 16, 1500.0f, 25.0f};
    case kWeaponJyinMedium:
        return {50, 24, 1500.0f, 25.0f};
    case kWeaponJyinHeavy:
        return {75, 32, 1500.0f, 25.0f};
    case kWeaponHomingLock:
        return {200, 120, 1500.0f, 25.0f};
    // An unknown type still reloads but has no damage and a shot speed of 0, so code that divides
    // by the speed has to test it first.
    default:
        return {0, 120, 2000.0f, 0.0f};
    }
}

// The angle of the first barrel of the fan and the step to the next: the barrels spread
// symmetrically over 135 degrees across the nose.
float FanStep(int barrels)
{
    // Dividing by one more than the barrels keeps both ends of the arc empty. One barrel steps
    // 67.5 degrees from -67.5 and sits at 0, straight ahead; two step 45 degrees and sit at -22.5
    // and 22.5.
    return 2.3561945f / static_cast<float>(barrels + 1);
}
constexpr float kFanStart = -1.1780972f;

} // namespace

// Works without trigonometry: for unit vectors an angle t apart, s is 2cos(t/2) and the cross
// product has length sin(t), so dividing by s leaves sin(t/2) along the axis, and s/2 is the
// cosine part. At 90 degrees d is 0, s is 1.414, and both parts come to 0.707.
D3DXQUATERNION* RotationArc(D3DXQUATERNION* out, const D3DXVECTOR3* from, const D3DXVECTOR3* to)
{
    D3DXVECTOR3 c;
    D3DXVec3Cross(&c, from, to);
    // Rounding can put the dot product of two unit vectors just outside -1..1.
    const float d = std::clamp(D3DXVec3Dot(from, to), -1.0f, 1.0f);
    float s = std::sqrt((1.0f + d) * 2.0f);
    // Exactly opposite vectors give s = 0. Using 1 avoids the division by zero, but the result is
    // (0, 0, 0, 0.5), which is not a unit quaternion; AimRotation detects this case by its length.
    if (s == 0.0f)
        s = 1.0f;
    *out = D3DXQUATERNION(c.x / s, c.y / s, c.z / s, s * 0.5f);
    return out;
}

D3DXQUATERNION AimRotation(const D3DXVECTOR3& nose, const D3DXVECTOR3& aim)
{
    D3DXQUATERNION arc;
    RotationArc(&arc, &nose, &aim);
    // A squared length of 1 proves the arc is a true rotation. For exactly opposite vectors it is
    // 0.25, which sends the code on to the angle and axis below.
    const float lengthSquared = arc.x * arc.x + arc.y * arc.y + arc.z * arc.z + arc.w * arc.w;
    if (std::fabs(lengthSquared - 1.0f) < 1e-5f)
        return arc;
    // Near the half turn: the angle from the sine and cosine together (the cosine alone has lost
    // it), about the cross product made square to the nose.
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &nose, &aim);
    const float angle = std::atan2(D3DXVec3Length(&cross), D3DXVec3Dot(&nose, &aim));
    // Removing the part along the nose matters because near the half turn the cross product is
    // tiny and rounding can tilt it; an axis that is not square to the nose would swing it past
    // the aim.
    D3DXVECTOR3 axis = cross - nose * D3DXVec3Dot(&cross, &nose);
    if (D3DXVec3Length(&axis) < 1e-6f)
    {
        // The cross product gives no usable direction here, so a fixed axis is made square to the
        // nose instead. A nose within 0.9 of vertical takes the x axis, since little or nothing of
        // the y axis would be left after the subtraction.
        const D3DXVECTOR3 up =
            std::fabs(nose.y) < 0.9f ? D3DXVECTOR3(0.0f, 1.0f, 0.0f) : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        axis = up - nose * D3DXVec3Dot(&up, &nose);
    }
    D3DXVec3Normalize(&axis, &axis);
    D3DXQuaternionRotationAxis(&arc, &axis, angle);
    return arc;
}

CWeapon::CWeapon()
{
    // Fills the derived members, which the initialisers leave at 0: a new weapon is a level 0 beam
    // with damage 40 and reload time 10.
    SetType(kWeaponBeam);
}

CWeapon::~CWeapon() = default;

void CWeapon::CopyFrom(const CWeapon& source)
{
    Type = source.Type;
    Barrels = source.Barrels;
    // Has to be set before the SetType call below, which recomputes damage and colours from the
    // level held at that moment.
    DamageLevel = source.DamageLevel;
    Alternate = source.Alternate;
    ReloadCounter = 0;
    NextBarrel = 0;
    SetType(Type);
    for (int i = 0; i < kMaxBarrels; ++i)
    {
        MuzzlePositions[i] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        FlashAlphas[i] = 0;
    }
    FlashSize = 1.0f;
    Locks.Resize(source.Locks.GetCapacity());
}

void CWeapon::SetType(WeaponType type)
{
    Type = type;
    const TypeEntry entry = TypeValues(type);
    BaseDamage = entry.BaseDamage;
    ReloadTime = entry.ReloadTime;
    Range = entry.Range;
    ShotSpeed = entry.ShotSpeed;
    SetDamageLevel(DamageLevel);
}

void CWeapon::SetDamageLevel(int level)
{
    DamageLevel = std::clamp(level, 0, kMaxDamageLevel);
    // Each level adds a fifth of the base damage, and the cast drops any fraction. A beam does 40
    // at level 0, 80 at level 5 and 120 at level 10.
    Damage =
        static_cast<int>(static_cast<float>(BaseDamage) * (1.0f + 0.2f * static_cast<float>(DamageLevel)));
    SetColors();
}

void CWeapon::SetColors()
{
    // Runs from 0 to 0.5 over the ten levels. Only the beam uses it, shifting from yellow towards
    // green: at level 10 the red of Color1 is 0.5 and that of Color2 is 0.625. An unknown type
    // keeps the colours it had.
    const float level = static_cast<float>(DamageLevel) / 20.0f;
    switch (Type)
    {
    case kWeaponBeam:
        Color1 = {1.0f - level, 1.0f, 0.0f, 1.0f};
        Color2 = {1.0f - 0.75f * level, 1.0f, 0.0f, 1.0f};
        break;
    case kWeaponJyinLight:
        Color1 = {1.0f, 0.0f, 0.0f, 1.0f};
        Color2 = {1.0f, 0.25f, 0.0f, 1.0f};
        break;
    case kWeaponJyinMedium:
        Color1 = {1.0f, 0.0f, 0.0f, 1.0f};
        Color2 = {1.0f, 0.5f, 0.0f, 1.0f};
        break;
    case kWeaponJyinHeavy:
        Color1 = {1.0f, 0.0f, 0.0f, 1.0f};
        Color2 = {0.75f, 0.0f, 1.0f, 1.0f};
        break;
    case kWeaponHomingLock:
        Color1 = {0.0f, 1.0f, 1.0f, 1.0f};
        Color2 = {96.0f / 255.0f, 1.0f, 1.0f, 1.0f};
        break;
    default:
        break;
    }
}

// With 0 barrels Fire, FireAt and FireHLW do nothing. The upper limit keeps barrel numbers inside
// the muzzle and flash arrays, which are indexed without a further check when firing.
void CWeapon::SetNumBarrels(int count)
{
    Barrels = std::clamp(count, 0, kMaxBarrels);
    Locks.Resize(Barrels);
}

void CWeapon::StartReload()
{
    // A reload already running is neither restarted nor lengthened, and the barrel turn does not
    // advance.
    if (ReloadCounter != 0)
        return;
    if (Alternate != 0)
    {
        // Alternating beams wait 5 updates instead of 10. Three barrels take turns as 0, 1, 2, 0.
        ReloadCounter = ReloadTime / 2;
        ++NextBarrel;
        if (NextBarrel >= Barrels)
            NextBarrel = 0;
    }
    else
    {
        ReloadCounter = ReloadTime;
    }
}

void CWeapon::Update()
{
    if (ReloadCounter > 0)
        --ReloadCounter;
    // A new random roll on each update makes the flash flicker; the homing flash is drawn without
    // it.
    D3DXQuaternionRotationYawPitchRoll(&FlashRotation, 0.0f, 0.0f, RandomFraction() * kTwoPi);
    // A homing flash starts at 255 and takes 26 updates to vanish; the others start at 192 and are
    // gone after two (192, 92, 0).
    const int decay = Type == kWeaponHomingLock ? 10 : 100;
    for (int& alpha : FlashAlphas)
    {
        if (alpha > 0)
            alpha = std::max(alpha - decay, 0);
    }
}

namespace
{
void SetFlashColor(CWeapon& weapon, const CShot& shot)
{
    const D3DCOLORVALUE mean = shot.MeanColor();
    weapon.FlashColor[0] = mean.r;
    weapon.FlashColor[1] = mean.g;
    weapon.FlashColor[2] = mean.b;
}

// A new shot of the type with the weapon's range, speed, damage and colours, aimed at the target;
// the muzzle flash takes flashWidths times the shot's width. Null when there is no memory for it.
CShot* NewShot(CWeapon& weapon, WeaponType type, CEntity* target, float flashWidths)
{
    // Position, orientation and firer are left for the caller to set, as is the velocity where one
    // is wanted. The caller owns the shot until it passes it to AppendShot.
    CShot* shot = new (std::nothrow) CShot;
    if (shot == nullptr)
        return nullptr;
    shot->SetType(type);
    shot->Range = weapon.Range;
    shot->Speed = weapon.ShotSpeed;
    shot->Damage = weapon.Damage;
    shot->Color1 = weapon.Color1;
    shot->Color2 = weapon.Color2;
    shot->Target = target;
    weapon.FlashSize = flashWidths * shot->Width;
    return shot;
}

// Ownership ends here either way: the list takes the shot, or it is deleted when refused. Callers
// must not touch the shot afterwards.
void AppendShot(CPointerList<CShot>& shots, CShot* shot)
{
    if (!shots.Add(shot))
        delete shot;
}

// One volley of a craft: every barrel (or, alternating, the next one) fires along the firer's
// forward axis, turned by the aim rotation when there is one; the muzzles fan out across the nose.
void FireVolley(CWeapon& weapon, CPointerList<CShot>& shots, CEntity& firer, CEntity* target,
                const D3DXQUATERNION* aimRotation)
{
    D3DXMATRIX aim;
    if (aimRotation != nullptr)
        D3DXMatrixRotationQuaternion(&aim, aimRotation);
    const float step = FanStep(weapon.Barrels);
    float angle = kFanStart;
    for (int barrel = 0; barrel < weapon.Barrels; ++barrel)
    {
        // Advanced before the alternation test, so a skipped barrel still uses up its angle and
        // the one that fires keeps its own place in the fan.
        angle += step;
        // A full list cuts the volley short, but the sound and the reload below still follow. A
        // failed allocation returns at once, without either.
        if (shots.IsFull())
            break;
        if (weapon.Alternate != 0 && barrel != weapon.NextBarrel)
            continue;
        CShot* shot = NewShot(weapon, weapon.Type, target, 10.0f);
        if (shot == nullptr)
            return;

        D3DXQUATERNION orientation;
        D3DXQuaternionRotationYawPitchRoll(&orientation, firer.Yaw, firer.Pitch, firer.Roll);
        D3DXVECTOR3 direction = firer.Forward;
        D3DXMATRIX fan;
        D3DXMatrixRotationY(&fan, angle);
        if (aimRotation != nullptr)
        {
            D3DXVec3TransformCoord(&direction, &firer.Forward, &aim);
            D3DXVec3Normalize(&direction, &direction);
            D3DXQUATERNION turned;
            // D3DX applies the left operand first: the craft's own attitude, then the turn from
            // its nose to the aim.
            D3DXQuaternionMultiply(&turned, &orientation, aimRotation);
            orientation = turned;
            D3DXMATRIX aimedFan;
            D3DXMatrixMultiply(&aimedFan, &fan, &aim);
            fan = aimedFan;
        }
        shot->SetVelocity(direction * weapon.ShotSpeed);

        // The model's nose points along negative z, so the muzzles lie on an arc ahead of the
        // centre at 0.65 of the radius.
        const D3DXVECTOR3 offset(0.0f, 0.0f, -0.65f * firer.Radius);
        D3DXVECTOR3 turnedOffset;
        D3DXVec3TransformCoord(&turnedOffset, &offset, &fan);
        D3DXVECTOR3 muzzle;
        D3DXVec3TransformCoord(&muzzle, &turnedOffset, &firer.WorldMatrix);
        weapon.MuzzlePositions[barrel] = muzzle;
        weapon.FlashAlphas[barrel] = 192;
        SetFlashColor(weapon, *shot);

        shot->SetPosition(muzzle);
        shot->SetOrientation(orientation);
        shot->Firer = &firer;
        AppendShot(shots, shot);
    }
    AudioSFX.PlayAudioSFX(weapon.Type == kWeaponBeam ? kBeamFireSound : kJyinFireSound, firer.Position);
    weapon.StartReload();
}
} // namespace

void CWeapon::Fire(CPointerList<CShot>& shots, CEntity* firer)
{
    if (Barrels <= 0 || firer == nullptr || ReloadCounter != 0)
        return;
    // The firer's target is handed to the shots even though it does not affect their direction
    // here.
    FireVolley(*this, shots, *firer, firer->Target, nullptr);
}

void CWeapon::FireAt(CPointerList<CShot>& shots, CEntity* firer, CEntity* target)
{
    if (Barrels <= 0 || firer == nullptr)
        return;
    if (target == nullptr)
        target = firer->Target;
    if (target == nullptr || ReloadCounter != 0)
        return;
    D3DXVECTOR3 lead = target->Position;
    // A docking point is aimed at its centre; a weapon whose shots do not move has no lead.
    if (!target->IsKindOf(kKindDockingPoint) && ShotSpeed != 0.0f)
    {
        const D3DXVECTOR3 toTarget = lead - firer->Position;
        // The lead is the target's movement during the flight time over its present distance. At
        // distance 1000 and shot speed 50 that is 20 steps, so a target moving 5 per step is aimed
        // at 100 ahead of its position.
        lead += target->Velocity * (D3DXVec3Length(&toTarget) / ShotSpeed);
    }
    D3DXVECTOR3 aim = lead - firer->Position;
    D3DXVec3Normalize(&aim, &aim);
    const D3DXQUATERNION aimRotation = AimRotation(firer->Forward, aim);
    FireVolley(*this, shots, *firer, target, &aimRotation);
}

void CWeapon::FireAtTarget(CPointerList<CShot>& shots, CEntity* firer)
{
    if (Barrels > 0 && firer != nullptr)
        FireAt(shots, firer, firer->Target);
}

void CWeapon::FireHLW(CPointerList<CShot>& shots, CEntity* firer)
{
    // Shots leave in pairs, so half is the number of pairs. It must not be 0, since the arc below
    // divides by it; a single barrel therefore cannot fire a homing volley.
    const int half = Barrels / 2;
    if (Barrels <= 0 || Type != kWeaponHomingLock || firer == nullptr || ReloadCounter != 0 ||
        Locks.GetCount() == 0 || half == 0)
        return;
    // With 12 barrels there are 6 pairs and the arc is 30 degrees. The pairs turn by 15, 45 and so
    // on to 165 degrees, one shot each way, which spaces the shots evenly around the nose.
    const float arc = 3.1415927f / static_cast<float>(half);
    float a = arc * 0.5f;

    // Sort keys: the signed sine of each craft's bearing off the nose.
    for (int i = 0; HLWLock* lock = Locks.GetAt(i);)
    {
        if (lock->Craft == nullptr)
        {
            // The index stays put after a removal because the next lock moves into this place.
            Locks.RemoveAt(i);
            continue;
        }
        D3DXVECTOR3 toCraft = lock->Craft->Position - firer->Position;
        D3DXVec3Normalize(&toCraft, &toCraft);
        D3DXVECTOR3 side;
        D3DXVec3Cross(&side, &firer->Forward, &toCraft);
        lock->SortKey = side.y;
        ++i;
    }
    const int count = Locks.GetCount();
    // The removals may have emptied the list, and the division of barrels below needs at least one
    // lock.
    if (count == 0)
        return;
    // Sorts by descending key, so consecutive shots go to craft that are neighbours across the
    // nose. Only the craft and the key are swapped, because the shares are assigned afterwards.
    for (int i = 0; i < count; ++i)
    {
        int best = i;
        for (int j = i + 1; j < count; ++j)
        {
            if (Locks.GetAt(j)->SortKey > Locks.GetAt(best)->SortKey)
                best = j;
        }
        if (best != i)
        {
            std::swap(Locks.GetAt(i)->Craft, Locks.GetAt(best)->Craft);
            std::swap(Locks.GetAt(i)->SortKey, Locks.GetAt(best)->SortKey);
        }
    }
    // The first locks take the remainder, so the shares add up to the barrels: 12 barrels on 5
    // locks give 3, 3, 2, 2, 2.
    const int share = Barrels / count;
    const int rest = Barrels % count;
    for (int i = 0; i < count; ++i)
        Locks.GetAt(i)->ShotShare = share + (i < rest ? 1 : 0);

    const float r = firer->Radius;
    const D3DXVECTOR3 above(0.0f, 0.5f * r, r);
    const D3DXVECTOR3 below(0.0f, -0.5f * r, r);
    D3DXVec3TransformCoord(&MuzzlePositions[0], &above, &firer->WorldMatrix);
    D3DXVec3TransformCoord(&MuzzlePositions[1], &below, &firer->WorldMatrix);

    int lockIndex = 0;
    for (int k = 0; k < Barrels; ++k)
    {
        if (shots.IsFull())
            break;
        HLWLock* lock = Locks.GetAt(lockIndex);
        // A lock keeps receiving shots until its share is used up, then the next one takes over.
        // The index never goes back.
        while (lock != nullptr && lock->ShotShare == 0)
            lock = Locks.GetAt(++lockIndex);
        if (lock == nullptr)
            break;
        CShot* shot = NewShot(*this, kWeaponHomingLock, lock->Craft, 12.0f);
        if (shot == nullptr)
            return;

        D3DXQUATERNION sideways;
        // Shots start at right angles to the craft's heading and are then turned about its nose.
        // Unlike the other firing methods, this one sets no velocity.
        D3DXQuaternionRotationYawPitchRoll(&sideways, firer->Yaw + 1.5707964f, 0.0f, 0.0f);
        D3DXQUATERNION fan;
        if (k % 2 == 0)
        {
            D3DXQuaternionRotationAxis(&fan, &firer->Forward, a);
            shot->SetPosition(MuzzlePositions[0]);
        }
        else
        {
            D3DXQuaternionRotationAxis(&fan, &firer->Forward, -a);
            shot->SetPosition(MuzzlePositions[1]);
            // Moves on only after the second shot of a pair, so both use the same angle in
            // opposite directions.
            a += arc;
        }
        D3DXQUATERNION orientation;
        D3DXQuaternionMultiply(&orientation, &sideways, &fan);
        shot->SetOrientation(orientation);
        shot->Firer = firer;
        AppendShot(shots, shot);
        --lock->ShotShare;
    }
    AudioSFX.PlayAudioSFX(kHomingFireSound, firer->Position);
    StartReload();
    // Locks last for one volley. It comes after the loop, which still reads them; AddLock then
    // refuses new ones until the reload has run out.
    Locks.RemoveAll();
    FlashAlphas[0] = 255;
    FlashAlphas[1] = 255;
}

void CWeapon::FireFromPod(CPointerList<CShot>& shots, CPod* pod, CEntity* target)
{
    // Checking for room in the list up front means no ammunition is spent on a shot that cannot be
    // added.
    if (pod == nullptr || target == nullptr || pod->Ammunition <= 0 || ReloadCounter != 0 || shots.IsFull())
        return;
    CShot* shot = NewShot(*this, Type, target, 10.0f);
    if (shot == nullptr)
        return;
    D3DXVECTOR3 aim = target->Position - pod->Position;
    D3DXVec3Normalize(&aim, &aim);
    // The muzzle lies on the pod's sphere at the point facing the target. The aim is at the
    // target's present position, with no lead.
    const D3DXVECTOR3 muzzle = pod->Position + aim * *CPod::GetRadius();

    const D3DXQUATERNION orientation = AimRotation(D3DXVECTOR3(0.0f, 0.0f, -1.0f), aim);
    shot->SetVelocity(aim * ShotSpeed);

    MuzzlePositions[0] = muzzle;
    FlashAlphas[0] = 192;
    SetFlashColor(*this, *shot);

    shot->SetPosition(muzzle);
    shot->SetOrientation(orientation);
    // The shot is credited to the pod's owner, not to the pod.
    shot->Firer = pod->Owner;
    AppendShot(shots, shot);

    AudioSFX.PlayAudioSFX(kBeamFireSound, muzzle);
    pod->Ammunition = std::max(pod->Ammunition - 1, 0);
    StartReload();
}

HRESULT CWeapon::RenderMuzzleFlashes()
{
    const D3DXVECTOR3 size(FlashSize, FlashSize, FlashSize);
    const D3DXQUATERNION identity(0.0f, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < Barrels && i < kMaxBarrels; ++i)
    {
        const int alpha = FlashAlphas[i];
        if (alpha == 0)
            continue;
        if (Type == kWeaponHomingLock)
        {
            Billboard.AddBillboard(500, MuzzlePositions[i], PackColor(alpha, 255, 255, 255), size, identity);
        }
        else
        {
            // The flash colour is held as fractions from 0 to 1, while the packed colour is built
            // from 0 to 255.
            const D3DCOLOR color = PackColor(static_cast<float>(alpha), FlashColor[0] * 255.0f,
                                             FlashColor[1] * 255.0f, FlashColor[2] * 255.0f);
            Billboard.AddBillboard(501, MuzzlePositions[i], color, size, FlashRotation);
        }
    }
    return 0;
}

int CWeapon::AddLock(CEntity* craft)
{
    // Allowing one lock for every two barrels guarantees each at least two shots: 12 barrels hold
    // 6 locks. With one barrel the limit is 0 and no lock is accepted.
    if (craft == nullptr || craft->LifeState != kAlive || Type != kWeaponHomingLock || ReloadCounter != 0 ||
        IsLocked(craft) != 0 || Locks.GetCount() == Barrels / 2)
        return 0;
    HLWLock* lock = new (std::nothrow) HLWLock{craft, 0.0f, 0};
    if (lock == nullptr)
        return 0;
    if (!Locks.Add(lock))
    {
        delete lock;
        return 0;
    }
    return 1;
}

int CWeapon::IsLocked(const CEntity* craft) const
{
    if (craft == nullptr || Type != kWeaponHomingLock)
        return 0;
    for (int i = 0; const HLWLock* lock = Locks.GetAt(i); ++i)
    {
        if (lock->Craft == craft)
            return 1;
    }
    return 0;
}

void CWeapon::PruneLocks(const D3DXVECTOR3& origin, int onScreen)
{
    if (Type != kWeaponHomingLock)
        return;
    for (int i = 0; HLWLock* lock = Locks.GetAt(i);)
    {
        const CEntity* craft = lock->Craft;
        // The null test comes first, because the later tests and the distance below read the
        // craft.
        bool keep =
            craft != nullptr && craft->LifeState == kAlive && (onScreen == 0 || craft->CentreInView != 0);
        if (keep)
        {
            const D3DXVECTOR3 offset = craft->Position - origin;
            const float distance = D3DXVec3Length(&offset);
            // Both limits are inclusive: craft at exactly 200 or 2000 stay locked.
            keep = distance >= 200.0f && distance <= 2000.0f;
        }
        if (keep)
            ++i;
        else
            Locks.RemoveAt(i);
    }
}

// Works for any weapon type, unlike PruneLocks, since locks can outlast a change of type. The
// locks only observe their craft, so one left behind would point at a deleted object.
void CWeapon::ForgetCraft(const CEntity* craft)
{
    for (int i = 0; HLWLock* lock = Locks.GetAt(i);)
    {
        if (lock->Craft == craft)
            Locks.RemoveAt(i);
        else
            ++i;
    }
}

// Loads the textures used by RenderMuzzleFlashes, 500 for the homing weapon and 501 for the rest,
// and returns the first failure without trying further.
HRESULT LoadWeaponDynamics()
{
    TraceMessage("Entering LoadWeaponDynamics!", "LoadWeaponDynamics", 1);
    HRESULT result = TextureManager.LoadTexture(500);
    if (FAILED(result))
    {
        ReportError("Load HLW Muzzle Texture Failed!", "LoadWeaponDynamics");
        return result;
    }
    result = TextureManager.LoadTexture(501);
    if (FAILED(result))
    {
        ReportError("Load Muzzle Flash Texture Failed!", "LoadWeaponDynamics");
        return result;
    }
    TraceMessage("Leaving LoadWeaponDynamics!", "LoadWeaponDynamics", 0);
    return 0;
}

void UnloadWeaponDynamics()
{
    TextureManager.UnloadTexture(500);
    TextureManager.UnloadTexture(501);
}
