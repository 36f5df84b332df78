// The decision logic of computer-controlled craft: once a frame each craft picks the enemy it is
// best matched against, aims at that enemy's lead point, thrusts when lined up and far away, fires
// when lined up and in range unless a station it must not hit is in the way, keeps clear of the
// nearest obstacle ahead, and (allied craft) turns back to the player when it has strayed too far.
// It acts only through the target, the fire flag and the craft's manoeuvres.
#include "world/CraftClasses.h"
#include "world/Pod.h"

#include "shell/Trace.h"

#include <cmath>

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

// Gathers obstacles and blockers, rates the enemies, chooses an aim and a fire request, and then
// steers. Avoiding an obstacle overrides the steering but not a target or fire request already
// set. A stunned craft decides nothing.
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
    int bestRating = kStartingBestRating;
    CEntity* chosen = nullptr;
    D3DXVECTOR3 aim(0.0f, 0.0f, 0.0f);
    bool thrust = false;
    bool firePermitted = true;
    const CEntity* blockers[kMaxBlockers] = {};
    int blockerCount = 0;
    const CEntity* player = nullptr;
    float blockingDistance = 0.0f;

    for (int i = 0; const CObject* rock = rocks.GetAt(i); ++i)
        obstacle.Consider(*this, *rock);

    for (int i = 0; CEntity* craft = own.GetAt(i); ++i)
    {
        if (craft == this)
            continue;
        // Own craft that shots must not hit. Those past the sixth are left out of the fire check
        // but still count as obstacles.
        if (craft->Blocker && blockerCount < kMaxBlockers)
            blockers[blockerCount++] = craft;
        if (craft->IsKindOf(kKindPlayer))
            player = craft;
        obstacle.Consider(*this, *craft);
    }

    const int myStrength = Strength(*this);
    for (int i = 0; CEntity* enemy = opposing.GetAt(i); ++i)
    {
        // Skipped before the obstacle check as well, so a dying enemy is not steered around.
        if (enemy->LifeState != kAlive)
            continue;
        // Classes are adjusted on both sides before the difference is taken, so advantages can
        // cancel. With both at class 3, an enemy with the higher score becomes 4; if it also
        // accelerates more slowly, this craft becomes 4 too and the rating starts at 0.
        int myClass = GetStrengthClass(myStrength);
        int enemyClass = GetStrengthClass(Strength(*enemy));
        if (Score < enemy->Score)
            ++enemyClass;
        else if (Score > enemy->Score)
            ++myClass;
        if (enemy->GetAcceleration() > GetAcceleration())
            ++enemyClass;
        else if (enemy->GetAcceleration() < GetAcceleration())
            ++myClass;
        int rating = std::abs(myClass - enemyClass);

        const float distance = SurfaceDistance(*this, *enemy);
        obstacle.Consider(*this, *enemy);
        if (distance >= kNearBand)
            ++rating;
        if (distance >= kMiddleBand)
            ++rating;
        if (distance >= kFarBand)
            ++rating;

        // Each pod within 2000 of the enemy makes it a less attractive choice.
        for (int p = 0; const CPod* pod = pods.GetAt(p); ++p)
            if (Distance(pod->Position, enemy->Position) <= kPodProximity)
                ++rating;

        // Two craft at one point face each other in no direction.
        const float centreDistance = Distance(Position, enemy->Position);
        if (centreDistance > 0.0f)
        {
            const D3DXVECTOR3 toEnemy = (enemy->Position - Position) / centreDistance;
            if (D3DXVec3Dot(&toEnemy, &Forward) > kFacingCosine)
                --rating;
        }
        if (enemy->Target)
        {
            // An enemy attacking a blocker, or this very craft, is preferred by one point for
            // each.
            if (enemy->Target->Blocker)
                --rating;
            if (enemy->Target == this)
                --rating;
        }
        if (enemy->StunFrames > 0 && !enemy->Blocker)
            --rating;
        // Favours the present target, so that small changes in rating do not make the craft switch
        // from frame to frame.
        if (enemy == Target)
            --rating;

        // Ties go to the enemy that comes first in the list.
        if (rating < bestRating)
        {
            bestRating = rating;
            chosen = enemy;
        }
    }

    // A quarter or less of full strength: with a maximum shield of 100 and 300 maximum hit points,
    // the limit is 100.
    const bool lowHealth =
        static_cast<float>(myStrength) <=
        kLowHealthShare * static_cast<float>(static_cast<int>(MaxShield) + GetMaxHitPoints());

    // Between the two distances the flag keeps its value. Without a player in its own list, a
    // craft is released at once.
    if (player)
    {
        const float playerDistance = Distance(Position, player->Position);
        if (playerDistance > kLeavePlayerDistance)
            StayNearPlayer = 1;
        else if (playerDistance < kBackWithPlayerDistance)
            StayNearPlayer = 0;
    }
    else
    {
        StayNearPlayer = 0;
    }

    // Returning to the player takes precedence over fighting: no new target is picked and no shot
    // is requested on this path.
    if (StayNearPlayer && player)
    {
        aim = player->Position;
        thrust = true;
    }
    else if (chosen && chosen->LifeState == kAlive)
    {
        Target = chosen;
        const float centreDistance = Distance(Position, chosen->Position);
        // Leads by the time a shot needs to cover the present distance: at 1000 units and a shot
        // speed of 50, the aim moves ahead by 20 times the target's velocity.
        aim = chosen->Position;
        // A station is aimed at directly; a weapon whose shots do not travel leads nothing.
        if (!chosen->IsKindOf(kKindDockingPoint) && Weapon.ShotSpeed > 0.0f)
            aim += chosen->Velocity * (centreDistance / Weapon.ShotSpeed);

        const D3DXVECTOR3 toAim = aim - Position;
        // Measured to the lead point and less both radii, so the thrust and range tests work from
        // surface to surface.
        const float aimDistance = D3DXVec3Length(&toAim) - (Radius + chosen->Radius);
        D3DXVECTOR3 n;
        D3DXVec3Normalize(&n, &toAim);
        const float c = D3DXVec3Dot(&n, &Forward);

        // Either sign counts, so the craft also thrusts when pointing almost straight away. Low
        // health drops the distance condition, keeping a weak craft moving at close quarters.
        if ((c >= kThrustAlignment || c <= -kThrustAlignment) && (aimDistance > kThrustDistance || lowHealth))
            thrust = true;

        for (int b = 0; b < blockerCount; ++b)
        {
            const CEntity& blocker = *blockers[b];
            const float sb = SurfaceDistance(*this, blocker);
            // A blocker beyond the weapon's range cannot be hit and is passed over.
            if (sb > Weapon.Range)
                continue;
            const D3DXVECTOR3 toBlocker = blocker.Position - Position;
            const D3DXVECTOR3 blockerDirection = Direction(Position, blocker.Position);
            if (D3DXVec3Dot(&n, &blockerDirection) > kBlockerCone)
            {
                const float p = D3DXVec3Dot(&n, &toBlocker);
                if (sb * sb - p * p <= blocker.Radius * blocker.Radius)
                {
                    firePermitted = false;
                    blockingDistance = sb;
                    break;
                }
            }
        }

        if (c >= kFireAlignment && aimDistance < Weapon.Range)
        {
            // blockingDistance has a meaning only when firing is not permitted. In that case a
            // shot needs near-perfect alignment and a target closer than the blocker.
            if (firePermitted || (c > kFirePastBlocker && blockingDistance > aimDistance))
                FireFlag = 1;
        }
    }

    if (obstacle.Object)
    {
        const D3DXVECTOR3 toObstacle = Direction(Position, obstacle.Object->Position);
        // Obstacles more than about 41 degrees off the nose are ignored, however close they are.
        if (D3DXVec3Dot(&toObstacle, &Forward) > kObstacleAhead)
        {
            TurnToward(obstacle.Object->Position, false);
            D3DXVECTOR3 side;
            D3DXVec3Cross(&side, &Forward, &toObstacle);
            // A negative y means that the obstacle lies to the left, so the craft slides right,
            // the same way TurnToward has just turned it.
            if (side.y < 0.0f)
                StrafeRight(kEvasiveStrafe);
            else
                StrafeLeft(kEvasiveStrafe);
            TraceMessage("Seperating - Leaving MakeDecision!", name, 0);
            return;
        }
    }

    // With neither a player to return to nor a chosen enemy, aim is still the world origin, and
    // the craft turns toward that.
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
