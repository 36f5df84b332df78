// The decision logic of computer-controlled craft: once a frame each craft picks the enemy it is
// best matched against, aims at that enemy's lead point, thrusts when lined up and far away, fires
// when lined up and in range unless a station it must not hit is in the way, keeps clear of the
// nearest obstacle ahead, and (allied craft) turns back to the player when it has strayed too far.
// It acts only through the target, the fire flag and the craft's manoeuvres.
#include "world/CraftClasses.h"
#include "world/Pod.h"

#include "shell/core/Trace.h"

#include <cmath>
#include <optional>

namespace
{
// Gap between surfaces, not centres, beyond which a body is ignored as an obstacle.
constexpr float kObstacleHorizon = 500.0f;
// Ratings count mismatches, so lower is better. An enemy has to rate below this to be chosen at
// all.
constexpr int kStartingBestRating = 50;
// Reaching each of the three bands adds one to an enemy's rating: a gap of 1500 passes two of them
// and costs 2.
constexpr float kNearBand = 660.0f;
constexpr float kMiddleBand = 1340.0f;
constexpr float kFarBand = 2000.0f;
constexpr float kPodProximity = 2000.0f;
// Cosine of 45 degrees. The alignment limits below are cosines too, so a larger value means a
// narrower cone.
constexpr float kFacingCosine = 0.7071f;
constexpr float kLowHealthShare = 0.25f;
// Two limits rather than one stop a craft near the boundary from switching back and forth: it
// turns back beyond 6000 and keeps returning until it is within 4000.
constexpr float kLeavePlayerDistance = 6000.0f;
constexpr float kBackWithPlayerDistance = 4000.0f;
constexpr float kThrustAlignment = 0.95f;
constexpr float kThrustDistance = 500.0f;
constexpr float kBlockerCone = 0.75f;
constexpr float kFireAlignment = 0.985f;
constexpr float kFirePastBlocker = 0.9995f;
constexpr float kObstacleAhead = 0.75f;
constexpr float kEvasiveStrafe = 0.5f;
constexpr float kAligned = 0.01f;
constexpr int kMaxBlockers = 6;
constexpr float kStationRange = 2000.0f;

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 gap = a - b;
    return D3DXVec3Length(&gap);
}

// Negative when the two bodies overlap, which still compares correctly as nearer than any gap.
float SurfaceDistance(const CObject& a, const CObject& b)
{
    return Distance(a.Position, b.Position) - (a.Radius + b.Radius);
}

D3DXVECTOR3 Direction(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    D3DXVECTOR3 direction = to - from;
    D3DXVec3Normalize(&direction, &direction);
    return direction;
}

// The nearest body whose surface lies within the horizon, which shrinks to each one found.
struct NearestObstacle
{
    const CObject* Object = nullptr;
    float Horizon = kObstacleHorizon;

    // The comparison is strict, so of two bodies at equal distance the first one considered is
    // kept.
    void Consider(const CObject& self, const CObject& other)
    {
        const float distance = SurfaceDistance(self, other);
        if (distance < Horizon)
        {
            Object = &other;
            Horizon = distance;
        }
    }
};

// Shield and hit points together, with the fraction cut off. It is measured from current values,
// so a damaged craft drops to lower classes.
int Strength(CEntity& craft)
{
    return static_cast<int>(craft.GetShield() + static_cast<float>(craft.GetHitPoints()));
}
} // namespace

// Each limit belongs to the class above it: 599 is class 2 and 600 is class 3. The widening steps
// let a small difference matter between weak craft but not between strong ones.
int CEntity::GetStrengthClass(int strength) const
{
    if (strength < 100)
        return 0;
    if (strength < 200)
        return 1;
    if (strength < 600)
        return 2;
    if (strength < 2400)
        return 3;
    if (strength < 12000)
        return 4;
    return 5;
}

// Turns by one step per call, left or right by the sign of the cross product's y. With Forward
// along z and the point along x, y is positive and the craft turns right.
void CEntity::TurnToward(const D3DXVECTOR3& point, bool toward)
{
    const D3DXVECTOR3 direction = Direction(Position, point);
    D3DXVECTOR3 k;
    D3DXVec3Cross(&k, &Forward, &direction);
    // For unit vectors this length is the sine of the angle between them. Below 0.01, about 0.6
    // degrees, no turn is made, which avoids jitter around the aim. Turning away has no such
    // pause, so an obstacle dead ahead still causes a turn.
    if (toward && D3DXVec3Length(&k) < kAligned)
        return;
    if (!toward)
        k.y = -k.y;
    if (k.y < 0.0f)
        TurnLeft(1);
    else
        TurnRight(1);
}

namespace
{
// What the own side holds for the decision: up to six blockers and the player, if any.
struct OwnSide
{
    const CEntity* Blockers[kMaxBlockers] = {};
    int BlockerCount = 0;
    const CEntity* Player = nullptr;
};

// Walks the own side, skipping the craft itself: blockers and the player are noted, and every
// other craft is an obstacle.
OwnSide GatherOwnSide(const CEntity& self, CPointerList<CEntity>& own, NearestObstacle& obstacle)
{
    OwnSide side;
    for (int i = 0; CEntity* craft = own.GetAt(i); ++i)
    {
        if (craft == &self)
            continue;
        if (craft->Blocker && side.BlockerCount < kMaxBlockers)
            side.Blockers[side.BlockerCount++] = craft;
        if (craft->IsKindOf(kKindPlayer))
            side.Player = craft;
        obstacle.Consider(self, *craft);
    }
    return side;
}

// The living enemy rated best (below the starting rating; ties keep the earlier one). Every
// living enemy is an obstacle too.
CEntity* ChooseEnemy(CEntity& self, CPointerList<CEntity>& opposing, CPointerList<CPod>& pods,
                     NearestObstacle& obstacle)
{
    int bestRating = kStartingBestRating;
    CEntity* chosen = nullptr;
    for (int i = 0; CEntity* enemy = opposing.GetAt(i); ++i)
    {
        if (enemy->LifeState != kAlive)
            continue;
        const int rating = self.RateEnemy(*enemy, pods);
        obstacle.Consider(self, *enemy);
        if (rating < bestRating)
        {
            bestRating = rating;
            chosen = enemy;
        }
    }
    return chosen;
}

// Sets the stay-near-player flag above 6000 from the player and clears it below 4000; without a
// player it is cleared.
void UpdateStayNearPlayer(CEntity& self, const CEntity* player)
{
    if (!player)
    {
        self.StayNearPlayer = 0;
        return;
    }
    const float playerDistance = Distance(self.Position, player->Position);
    if (playerDistance > kLeavePlayerDistance)
        self.StayNearPlayer = 1;
    else if (playerDistance < kBackWithPlayerDistance)
        self.StayNearPlayer = 0;
}

// The surface distance of the first blocker within the weapon's range that lies on the line of
// fire n, or none when no blocker does. The distance is negative when the craft overlaps the
// blocker, which still blocks.
std::optional<float> BlockingDistance(const CEntity& self, const OwnSide& side, const D3DXVECTOR3& n)
{
    for (int b = 0; b < side.BlockerCount; ++b)
    {
        const CEntity& blocker = *side.Blockers[b];
        const float sb = SurfaceDistance(self, blocker);
        if (sb > self.Weapon.Range)
            continue;
        const D3DXVECTOR3 toBlocker = blocker.Position - self.Position;
        const D3DXVECTOR3 blockerDirection = Direction(self.Position, blocker.Position);
        if (D3DXVec3Dot(&n, &blockerDirection) > kBlockerCone)
        {
            const float p = D3DXVec3Dot(&n, &toBlocker);
            if (sb * sb - p * p <= blocker.Radius * blocker.Radius)
                return sb;
        }
    }
    return std::nullopt;
}

// Engages the chosen enemy: it becomes the target, the craft aims at its lead point, and the
// thrust (answered) and the fire flag follow from how well it is lined up and how far it is.
bool Engage(CEntity& self, CEntity& chosen, const OwnSide& side, bool lowHealth, D3DXVECTOR3& aim)
{
    self.Target = &chosen;
    aim = self.AimPoint(chosen);
    const D3DXVECTOR3 toAim = aim - self.Position;
    const float aimDistance = D3DXVec3Length(&toAim) - (self.Radius + chosen.Radius);
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &toAim);
    const float c = D3DXVec3Dot(&n, &self.Forward);

    const bool thrust =
        (c >= kThrustAlignment || c <= -kThrustAlignment) && (aimDistance > kThrustDistance || lowHealth);

    const std::optional<float> blockingDistance = BlockingDistance(self, side, n);
    const bool firePermitted = !blockingDistance;
    if (c >= kFireAlignment && aimDistance < self.Weapon.Range)
    {
        if (firePermitted || (c > kFirePastBlocker && *blockingDistance > aimDistance))
            self.FireFlag = 1;
    }
    return thrust;
}

// Turns away from and strafes past an obstacle ahead; answers whether there was one.
bool AvoidObstacle(CEntity& self, const NearestObstacle& obstacle)
{
    if (!obstacle.Object)
        return false;
    const D3DXVECTOR3 toObstacle = Direction(self.Position, obstacle.Object->Position);
    if (D3DXVec3Dot(&toObstacle, &self.Forward) <= kObstacleAhead)
        return false;
    self.TurnToward(obstacle.Object->Position, false);
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &self.Forward, &toObstacle);
    if (side.y < 0.0f)
        self.StrafeRight(kEvasiveStrafe);
    else
        self.StrafeLeft(kEvasiveStrafe);
    return true;
}
} // namespace

int CEntity::RateEnemy(CEntity& enemy, CPointerList<CPod>& pods)
{
    int myClass = GetStrengthClass(Strength(*this));
    int enemyClass = GetStrengthClass(Strength(enemy));
    if (Score < enemy.Score)
        ++enemyClass;
    else if (Score > enemy.Score)
        ++myClass;
    if (enemy.GetAcceleration() > GetAcceleration())
        ++enemyClass;
    else if (enemy.GetAcceleration() < GetAcceleration())
        ++myClass;
    int rating = std::abs(myClass - enemyClass);

    const float distance = SurfaceDistance(*this, enemy);
    if (distance >= kNearBand)
        ++rating;
    if (distance >= kMiddleBand)
        ++rating;
    if (distance >= kFarBand)
        ++rating;

    for (int p = 0; const CPod* pod = pods.GetAt(p); ++p)
        if (Distance(pod->Position, enemy.Position) <= kPodProximity)
            ++rating;

    // Two craft at one point face each other in no direction.
    const float centreDistance = Distance(Position, enemy.Position);
    if (centreDistance > 0.0f)
    {
        const D3DXVECTOR3 toEnemy = (enemy.Position - Position) / centreDistance;
        if (D3DXVec3Dot(&toEnemy, &Forward) > kFacingCosine)
            --rating;
    }
    if (enemy.Target)
    {
        if (enemy.Target->Blocker)
            --rating;
        if (enemy.Target == this)
            --rating;
    }
    if (enemy.StunFrames > 0 && !enemy.Blocker)
        --rating;
    if (&enemy == Target)
        --rating;
    return rating;
}

D3DXVECTOR3 CEntity::AimPoint(const CEntity& target) const
{
    D3DXVECTOR3 aim = target.Position;
    // A station is aimed at directly; a weapon whose shots do not travel leads nothing.
    if (!target.IsKindOf(kKindDockingPoint) && Weapon.ShotSpeed > 0.0f)
        aim += target.Velocity * (Distance(Position, target.Position) / Weapon.ShotSpeed);
    return aim;
}

void CEntity::MakeDecision(CPointerList<CEntity>& own, CPointerList<CEntity>& opposing,
                           CPointerList<CObject>& rocks, CPointerList<CPod>& pods)
{
    constexpr const char* name = "CEntity::MakeDecision";
    TraceMessage("Entering CEntity::MakeDecision!", name, 1);
    if (StunFrames > 0)
    {
        TraceMessage("Stunned - Leaving MakeDecision!", name, 0);
        return;
    }

    NearestObstacle obstacle;
    for (int i = 0; const CObject* rock = rocks.GetAt(i); ++i)
        obstacle.Consider(*this, *rock);
    const OwnSide side = GatherOwnSide(*this, own, obstacle);
    CEntity* chosen = ChooseEnemy(*this, opposing, pods, obstacle);

    const bool lowHealth =
        static_cast<float>(Strength(*this)) <=
        kLowHealthShare * static_cast<float>(static_cast<int>(MaxShield) + GetMaxHitPoints());
    UpdateStayNearPlayer(*this, side.Player);

    // Without the player to return to or an enemy to engage: the centre of the field, no thrust.
    D3DXVECTOR3 aim(0.0f, 0.0f, 0.0f);
    bool thrust = false;
    if (StayNearPlayer && side.Player)
    {
        aim = side.Player->Position;
        thrust = true;
    }
    else if (chosen && chosen->LifeState == kAlive)
    {
        thrust = Engage(*this, *chosen, side, lowHealth, aim);
    }

    if (AvoidObstacle(*this, obstacle))
    {
        TraceMessage("Seperating - Leaving MakeDecision!", name, 0);
        return;
    }

    TurnToward(aim, true);
    if (thrust)
        Accelerate();
    else if (Target)
        Decelerate();
    TraceMessage("Leaving CEntity::MakeDecision!", name, 0);
}

// Uses the opposing list alone, since a station neither steers nor checks its line of fire. It
// takes the nearest craft within 2000 units between surfaces and requests fire at once, whatever
// its own facing.
void CDockingPoint::MakeDecision(CPointerList<CEntity>& /*own*/, CPointerList<CEntity>& opposing,
                                 CPointerList<CObject>& /*rocks*/, CPointerList<CPod>& /*pods*/)
{
    constexpr const char* name = "CDockingPoint::MakeDecision";
    TraceMessage("Entering CDockingPoint::MakeDecision!", name, 1);
    CEntity* nearest = nullptr;
    float nearestDistance = kStationRange;
    for (int i = 0; CEntity* craft = opposing.GetAt(i); ++i)
    {
        const float distance = SurfaceDistance(*this, *craft);
        if (distance < nearestDistance)
        {
            nearest = craft;
            nearestDistance = distance;
        }
    }
    if (nearest && nearest->LifeState == kAlive)
    {
        Target = nearest;
        FireFlag = 1;
    }
    TraceMessage("Leaving CDockingPoint::MakeDecision!", name, 0);
}
