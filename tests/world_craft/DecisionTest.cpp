/*
 * Puts craft, rocks and pods by hand into the four lists a decision reads, runs a single
 * MakeDecision and works out from the craft's state what it chose. Target and fire flag are read
 * directly; the turn is taken from the sign of the yaw and the motion from the velocity, which
 * works because the craft starts at rest with yaw 0. Other tests call parts of the decision alone:
 * strength class, turn step, enemy rating and aim point. Positions in the tables are centres, so
 * between two craft of radius 1 the surface distance is 2 less.
 */
#include "tests/world_support/WorldFixture.h"

#include "world/CraftClasses.h"
#include "world/Player.h"
#include "world/Pod.h"

#include <functional>
#include <memory>
#include <optional>

namespace
{
// The mission's four lists for one decision, owning what they hold.
struct Scene
{
    CPointerList<CEntity> Own{8};
    CPointerList<CEntity> Opposing{20};
    CPointerList<CObject> Rocks{60};
    CPointerList<CPod> Pods{10};

    // Makes a craft of the concrete class and hands it to the list. The returned pointer is only
    // borrowed and is valid as long as the scene. Yaw, roll and velocity keep their fresh values,
    // on which TurnOf and MotionOf rely.
    template <typename T> T* Add(CPointerList<CEntity>& list, D3DXVECTOR3 position)
    {
        T* craft = new T();
        // Whatever class was loaded before, every craft of a scene has radius 1.
        craft->Radius = craft->BaseRadius = 1.0f;
        craft->Position = position;
        // Set by hand because no Update runs before the decision to give the craft its heading.
        craft->Forward = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
        list.Add(craft);
        return craft;
    }
    CObject* AddRock(D3DXVECTOR3 position, float radius)
    {
        CObject* rock = new CObject(nullptr);
        rock->Position = position;
        rock->Radius = radius;
        Rocks.Add(rock);
        return rock;
    }
    // Meant to run once per scene. A second decision would add its turn and thrust to the first,
    // and MotionOf could no longer recognise the step.
    void Decide(CEntity& craft) { craft.MakeDecision(Own, Opposing, Rocks, Pods); }
};

// What a decision did to a craft that started at rest with yaw and roll 0, heading along -z.
enum class Turn
{
    None,
    Left,
    Right
};
enum class Motion
{
    None,
    Accelerate,
    Decelerate,
    StrafeLeft,
    StrafeRight
};

Turn TurnOf(const CEntity& craft)
{
    if (craft.Yaw < 0.0f)
        return Turn::Left;
    if (craft.Yaw > 0.0f)
        return Turn::Right;
    return Turn::None;
}

// Compares the velocity with what a single step from rest leaves: the full acceleration along the
// nose, or half of it backwards or to one side. For a fighter with 20 / 30 = 0.6667 that is (0, 0,
// -0.6667) for thrust, (0, 0, 0.3333) for braking and 0.3333 along +x or -x for strafing.
Motion MotionOf(const CEntity& craft)
{
    const float a = craft.GetAcceleration();
    if (Near(craft.Velocity, D3DXVECTOR3(0.0f, 0.0f, -a)))
        return Motion::Accelerate;
    if (Near(craft.Velocity, D3DXVECTOR3(0.0f, 0.0f, 0.5f * a)))
        return Motion::Decelerate;
    // Heading along -z, left is +x.
    if (Near(craft.Velocity, D3DXVECTOR3(0.5f * a, 0.0f, 0.0f)))
        return Motion::StrafeLeft;
    if (Near(craft.Velocity, D3DXVECTOR3(-0.5f * a, 0.0f, 0.0f)))
        return Motion::StrafeRight;
    // Two motions in one decision, or one of the wrong strength, match no pattern above. They fail
    // here instead of passing as no motion.
    EXPECT_TRUE(Near(craft.Velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f))) << "an unexpected motion";
    return Motion::None;
}

using DecisionTest = WorldTest;

TEST_F(DecisionTest, StrengthClassesByBand)
{
    // The values sit on both sides of each band edge. A band includes its lower bound, so 199 is
    // class 1 and 200 is class 2; a negative strength falls into class 0.
    const std::pair<int, int> cases[] = {{-5, 0},  {99, 0},   {100, 1},  {199, 1},   {200, 2},  {599, 2},
                                         {600, 3}, {2399, 3}, {2400, 4}, {11999, 4}, {12000, 5}};
    CJyinScout craft;
    for (const auto& [strength, expected] : cases)
        EXPECT_EQ(craft.GetStrengthClass(strength), expected) << strength;
}

TEST_F(DecisionTest, TurnTowardStepsTowardOrAwayFromAPoint)
{
    struct Case
    {
        const char* Name;
        D3DXVECTOR3 Point;
        bool Toward;
        Turn Expected;
    };
    // Heading along -z; turning left lowers the yaw, which swings the nose toward +x.
    const Case cases[] = {
        {"ahead", {0.0f, 0.0f, -100.0f}, true, Turn::None},
        {"behind", {0.0f, 0.0f, 100.0f}, true, Turn::None},
        {"to +x", {100.0f, 0.0f, -100.0f}, true, Turn::Left},
        {"to -x", {-100.0f, 0.0f, -100.0f}, true, Turn::Right},
        {"away from +x", {100.0f, 0.0f, -100.0f}, false, Turn::Right},
        {"away from -x", {-100.0f, 0.0f, -100.0f}, false, Turn::Left},
    };
    for (const Case& c : cases)
    {
        CJyinScout craft;
        craft.Forward = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
        // A point straight behind gives no turn, just like one straight ahead, because it lies on
        // neither side. FighterScenes shows the same for an enemy behind: the craft flies on.
        craft.TurnToward(c.Point, c.Toward);
        EXPECT_EQ(TurnOf(craft), c.Expected) << c.Name;
        if (c.Expected != Turn::None)
        {
            // One call turns by a fixed step however far off the point is: here it lies 45 degrees
            // aside and the yaw still changes by only 0.01. TurnOf has already checked the sign.
            EXPECT_FLOAT_EQ(std::fabs(craft.Yaw), 0.01f) << c.Name;
            EXPECT_FLOAT_EQ(std::fabs(craft.Roll), 0.025f) << c.Name;
        }
    }
}

// An allied fighter at the origin, heading along -z, against hand-placed scenes: what it targets,
// whether it fires, how it turns and moves, and how it leaves the decision.
TEST_F(DecisionTest, FighterScenes)
{
    struct Placement
    {
        D3DXVECTOR3 Position;
        int Blocker = 0;    // a docking point of radius 50 in the own list
        bool Dying = false; // an enemy that is no longer alive
    };
    struct Case
    {
        const char* Name;
        std::vector<Placement> Enemies;
        std::vector<Placement> Stations;
        std::optional<D3DXVECTOR3> Rock; // of radius 10
        bool Target;                     // the first enemy becomes the target
        int Fire;
        Turn ExpectedTurn;
        // With an obstacle a little to one side the craft turns and strafes the same way. With one
        // dead ahead, like the enemy at 400, it turns right but strafes left.
        Motion ExpectedMotion;
        // The last trace names the exit taken, which tells a decision cut short by separation from
        // a full one.
        const char* Leaving;
    };
    const char* leaving = "Leaving CEntity::MakeDecision!";
    // Has to match the traced text letter by letter, spelling included.
    const char* separating = "Seperating - Leaving MakeDecision!";
    // An enemy straight ahead is fired at from 700 and 1200 but not from 1600, and one 45 degrees
    // off the nose is not fired at. An obstacle 300 or 400 ahead triggers separation, yet the
    // target is set and the fire flag can be 1, so both are settled before the craft turns away.
    // With the enemy at 1200 straight ahead, a station holds fire when it is flagged as a blocker
    // and lies on the line in between.
    const Case cases[] = {
        {"enemy 700 ahead: fire and thrust",
         {{{0, 0, -700}}},
         {},
         {},
         true,
         1,
         Turn::None,
         Motion::Accelerate,
         leaving},
        {"enemy 1600 ahead: out of range, thrust",
         {{{0, 0, -1600}}},
         {},
         {},
         true,
         0,
         Turn::None,
         Motion::Accelerate,
         leaving},
        {"enemy straight behind: no turn, thrust",
         {{{0, 0, 1000}}},
         {},
         {},
         true,
         0,
         Turn::None,
         Motion::Accelerate,
         leaving},
        {"enemy ahead to +x: turn, brake",
         {{{600, 0, -600}}},
         {},
         {},
         true,
         0,
         Turn::Left,
         Motion::Decelerate,
         leaving},
        {"enemy 400 ahead is an obstacle too",
         {{{0, 0, -400}}},
         {},
         {},
         true,
         1,
         Turn::Right,
         Motion::StrafeLeft,
         separating},
        {"obstacle ahead, a little to the left: away to the right",
         {{{0, 0, -1600}}},
         {},
         D3DXVECTOR3(50, 0, -300),
         true,
         0,
         Turn::Right,
         Motion::StrafeRight,
         separating},
        {"obstacle ahead, a little to the right: away to the left",
         {{{0, 0, -1600}}},
         {},
         D3DXVECTOR3(-50, 0, -300),
         true,
         0,
         Turn::Left,
         Motion::StrafeLeft,
         separating},
        {"rock behind is ignored",
         {{{0, 0, -700}}},
         {},
         D3DXVECTOR3(0, 0, 300),
         true,
         1,
         Turn::None,
         Motion::Accelerate,
         leaving},
        {"no living enemy: back to the centre",
         {{{0, 0, -700}, 0, true}},
         {},
         {},
         false,
         0,
         Turn::Right,
         Motion::None,
         leaving},
        {"station on the line of fire",
         {{{0, 0, -1200}}},
         {{{0, 0, -700}, 1}},
         {},
         true,
         0,
         Turn::None,
         Motion::Accelerate,
         leaving},
        {"target in front of the station",
         {{{0, 0, -700}}},
         {{{0, 0, -1200}, 1}},
         {},
         true,
         1,
         Turn::None,
         Motion::Accelerate,
         leaving},
        {"station beside the line of fire",
         {{{0, 0, -1200}}},
         {{{300, 0, -700}, 1}},
         {},
         true,
         1,
         Turn::None,
         Motion::Accelerate,
         leaving},
        {"station beyond weapon range",
         {{{0, 0, -1200}}},
         {{{0, 0, -1600}, 1}},
         {},
         true,
         1,
         Turn::None,
         Motion::Accelerate,
         leaving},
        {"a station that is not a blocker",
         {{{0, 0, -1200}}},
         {{{0, 0, -700}, 0}},
         {},
         true,
         1,
         Turn::None,
         Motion::Accelerate,
         leaving},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Scene scene;
        CMSFighter* me = scene.Add<CMSFighter>(scene.Own, {0, 0, 0});
        for (const Placement& p : c.Stations)
        {
            CDockingPoint* station = scene.Add<CDockingPoint>(scene.Own, p.Position);
            // Replaces the radius of 1 that Add gave. The station at (300, 0, -700) still leaves
            // the line of fire clear, being 300 aside with a radius of 50.
            station->Radius = 50.0f;
            station->Blocker = p.Blocker;
        }
        CEntity* first = nullptr;
        for (const Placement& p : c.Enemies)
        {
            CEntity* enemy = scene.Add<CJyinScout>(scene.Opposing, p.Position);
            if (p.Dying)
                enemy->LifeState = kDying;
            first = first ? first : enemy;
        }
        if (c.Rock)
            scene.AddRock(*c.Rock, 10.0f);
        // At the origin the craft would already be at the centre it returns to and would have no
        // direction to turn.
        if (!c.Target)
            me->Position = D3DXVECTOR3(500, 0, 0); // the centre lies to -x

        ForgetTraces();
        scene.Decide(*me);
        EXPECT_EQ(me->Target, c.Target ? first : nullptr);
        EXPECT_EQ(me->FireFlag, c.Fire);
        EXPECT_EQ(TurnOf(*me), c.ExpectedTurn);
        EXPECT_EQ(MotionOf(*me), c.ExpectedMotion);
        // One entry and one exit are expected, so a decision that ran on after separating would
        // show up as an extra message.
        EXPECT_EQ(Traces("CEntity::MakeDecision"),
                  (std::vector<std::string>{"Entering CEntity::MakeDecision!", c.Leaving}));
    }
}

// An allied fighter of radius 1 at the origin, heading along -z, with a blocking station of radius
// 50 on its line of fire at a given surface gap (negative: the fighter's sphere overlaps it, as
// when it hugs the station it defends). A station on the line holds fire however near it is; only
// a target in front of it, lined up to within the narrow cone, is fired at.
TEST_F(DecisionTest, AStationOnTheLineOfFireHoldsFireAtAnyGap)
{
    struct Case
    {
        const char* Name;
        float StationGap;
        D3DXVECTOR3 Enemy;
        int Fire;
    };
    const Case cases[] = {
        {"5 from the station, enemy beyond it", 5.0f, {0, 0, -700}, 0},
        {"touching the station, enemy beyond it", 0.0f, {0, 0, -700}, 0},
        {"overlapping the station, enemy beyond it", -11.0f, {0, 0, -700}, 0},
        {"enemy in front of the station, lined up", 1149.0f, {0, 0, -700}, 1},
        // Cosine 0.995: within the fire alignment, outside the narrow cone.
        {"enemy in front of the station, not lined up closely", 1149.0f, {70, 0, -700}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Scene scene;
        CMSFighter* me = scene.Add<CMSFighter>(scene.Own, {0, 0, 0});
        // The gap plus both radii, 1 and 50, gives the centre distance. A gap of 1149 puts the
        // station at 1200, behind the enemy at 700; a gap of -11 puts it at 40, with the fighter's
        // centre inside the station.
        CDockingPoint* station = scene.Add<CDockingPoint>(scene.Own, {0, 0, -(c.StationGap + 51.0f)});
        station->Radius = 50.0f;
        station->Blocker = 1;
        CEntity* enemy = scene.Add<CJyinScout>(scene.Opposing, c.Enemy);
        scene.Decide(*me);
        EXPECT_EQ(me->Target, enemy);
        EXPECT_EQ(me->FireFlag, c.Fire);
    }
}

TEST_F(DecisionTest, StunnedCraftNeitherSteersNorRetargets)
{
    Scene scene;
    CMSFighter* me = scene.Add<CMSFighter>(scene.Own, {0, 0, 0});
    // The old target is 3000 behind and the other enemy about 850 away. A craft free to choose
    // would rate them 3 - 1 = 2 and at most 1, switch to the nearer and turn left, so the
    // unchanged state below really shows the effect of the stun.
    CEntity* old = scene.Add<CJyinScout>(scene.Opposing, {0, 0, 3000});
    scene.Add<CJyinScout>(scene.Opposing, {600, 0, -600});
    me->Target = old;
    me->StunFrames = 5;
    scene.Decide(*me);
    EXPECT_EQ(me->Target, old);
    EXPECT_EQ(me->FireFlag, 0);
    EXPECT_EQ(TurnOf(*me), Turn::None);
    EXPECT_EQ(MotionOf(*me), Motion::None);
    EXPECT_EQ(Traces("CEntity::MakeDecision"), (std::vector<std::string>{"Entering CEntity::MakeDecision!",
                                                                         "Stunned - Leaving MakeDecision!"}));
}

TEST_F(DecisionTest, AlliedCraftReturnsToAStrayedPlayer)
{
    struct Case
    {
        // Measured between centres. Between surfaces, 6001 would count as 5999 and the flag would
        // stay 0.
        float PlayerDistance;
        int FlagBefore;
        int FlagAfter;
    };
    // Beyond 6000 the craft turns back; below 4000 it is free again; between, and at either
    // bound, it keeps its mode.
    const Case cases[] = {{6001, 0, 1}, {6000, 0, 0}, {5000, 1, 1}, {5000, 0, 0}, {4000, 1, 1}, {3999, 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.PlayerDistance);
        Scene scene;
        CMSFighter* me = scene.Add<CMSFighter>(scene.Own, {0, 0, 0});
        scene.Add<CPlayer>(scene.Own, {c.PlayerDistance, 0, 0});
        // Close and straight ahead, so a craft free to choose engages it. Without it the empty
        // target in return mode would prove nothing.
        CEntity* enemy = scene.Add<CJyinScout>(scene.Opposing, {0, 0, -700});
        me->StayNearPlayer = c.FlagBefore;
        scene.Decide(*me);
        EXPECT_EQ(me->StayNearPlayer, c.FlagAfter);
        if (c.FlagAfter)
        {
            // Toward the player at +x, thrusting, choosing nothing.
            EXPECT_EQ(me->Target, nullptr);
            EXPECT_EQ(me->FireFlag, 0);
            EXPECT_EQ(TurnOf(*me), Turn::Left);
        }
        else
        {
            EXPECT_EQ(me->Target, enemy);
            EXPECT_EQ(me->FireFlag, 1);
        }
        EXPECT_EQ(MotionOf(*me), Motion::Accelerate);
    }

    // Without a player in its own list the flag is dropped.
    Scene scene;
    CMSFighter* me = scene.Add<CMSFighter>(scene.Own, {0, 0, 0});
    me->StayNearPlayer = 1;
    scene.Decide(*me);
    EXPECT_EQ(me->StayNearPlayer, 0);
}

// Which of two enemies a full-strength Jyin scout at the origin (heading -z, score 0) engages.
// Unless a case says otherwise both are allied fighters at surface distance 700, one straight
// ahead (rating 0: classes 2 and 2, +1 for the distance band, -1 for facing it).
TEST_F(DecisionTest, TheBestRatedEnemyIsEngaged)
{
    struct Enemy
    {
        D3DXVECTOR3 Position;
        // Called once the scout and both enemies stand in the scene, so a change can link them to
        // each other or add pods.
        std::function<void(CEntity& enemy, CEntity& me, Scene& scene)> Adjust;
    };
    struct Case
    {
        const char* Name;
        Enemy First;
        Enemy Second;
        // The lowest rating wins and a tie keeps the enemy listed first. Rows that test a bonus
        // use this: one point off takes the enemy aside from 1 to 0, level with the one ahead, and
        // being first it is chosen.
        int Chosen; // 0 or 1
    };
    const D3DXVECTOR3 ahead(0, 0, -702);
    const D3DXVECTOR3 aside(702, 0, 0);       // same distance, not faced: rating 1
    const D3DXVECTOR3 aheadToo(100, 0, -695); // rating 0, more than 2000 from the pods below
    // Does nothing, but has to exist: the loop calls Adjust for both enemies, and an empty
    // std::function would throw.
    auto none = [](CEntity&, CEntity&, Scene&) {};
    const Case cases[] = {
        {"a tie keeps the earlier", {ahead, none}, {ahead, none}, 0},
        {"facing wins", {aside, none}, {ahead, none}, 1},
        {"nearer band wins", {{0, 0, -1400}, none}, {{0, 0, -1000}, none}, 1},
        {"beyond 2000 costs one more", {{0, 0, -2100}, none}, {{0, 0, -1800}, none}, 1},
        {"the current target is favoured",
         {aside, [](CEntity& e, CEntity& me, Scene&) { me.Target = &e; }},
         {ahead, none},
         0},
        {"an enemy that targets me is favoured",
         {aside, [](CEntity& e, CEntity& me, Scene&) { e.Target = &me; }},
         {ahead, none},
         0},
        {"a stunned enemy is favoured",
         {aside, [](CEntity& e, CEntity&, Scene&) { e.StunFrames = 10; }},
         {ahead, none},
         0},
        {"a pod near an enemy counts against it",
         {ahead,
          [](CEntity& e, CEntity&, Scene& s)
          {
              CPod* pod = new CPod(nullptr);
              // A pod exactly 2000 away still counts and raises this enemy from 0 to 1. It stands
              // at (0, 0, -2702), about 2009 from the other enemy at (100, 0, -695), which stays
              // at 0 and wins.
              pod->Position = e.Position + D3DXVECTOR3(0, 0, -2000);
              s.Pods.Add(pod);
          }},
         {aheadToo, none},
         1},
        {"a pod farther than 2000 does not",
         {ahead,
          [](CEntity& e, CEntity&, Scene& s)
          {
              CPod* pod = new CPod(nullptr);
              // One unit farther and the pod counts against neither enemy, leaving a tie at 0 that
              // the first one wins.
              pod->Position = e.Position + D3DXVECTOR3(0, 0, -2001);
              s.Pods.Add(pod);
          }},
         {aheadToo, none},
         0},
        {"an enemy that has scored more is a worse match",
         {ahead, [](CEntity& e, CEntity&, Scene&) { e.Score = 100; }},
         {ahead, none},
         1},
        {"a much weaker enemy is a worse match",
         {ahead,
          [](CEntity& e, CEntity&, Scene&)
          {
              // Strength is shield plus hit points: 0 + 50 falls into class 0, two below the
              // scout's 100 + 100 in class 2.
              e.SetShield(0);
              e.SetHitPoints(50);
          }},
         {ahead, none},
         1},
        {"a dying enemy is never chosen",
         {ahead, [](CEntity& e, CEntity&, Scene&) { e.LifeState = kDying; }},
         {aside, none},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Scene scene;
        CJyinScout* me = scene.Add<CJyinScout>(scene.Own, {0, 0, 0});
        // A braced list is evaluated left to right, so First enters the opposing list before
        // Second. The rows that end in a tie depend on that order.
        CEntity* enemies[2] = {scene.Add<CMSFighter>(scene.Opposing, c.First.Position),
                               scene.Add<CMSFighter>(scene.Opposing, c.Second.Position)};
        c.First.Adjust(*enemies[0], *me, scene);
        c.Second.Adjust(*enemies[1], *me, scene);
        scene.Decide(*me);
        EXPECT_EQ(me->Target, enemies[c.Chosen]);
    }
}

// Calls RateEnemy directly, so that the weight of a term shows as a number and not only through
// which enemy wins.
TEST_F(DecisionTest, EachTermOfTheRating)
{
    // A full-health Jyin scout at the origin heading -z rates a full-health allied fighter: both
    // class 2, both accelerating 0.6667, both score 0. Aside at surface distance 700 the fighter
    // rates 1 (the near band); ahead at 700, 0 (the facing bonus takes one off).
    const D3DXVECTOR3 aside(702, 0, 0);
    const D3DXVECTOR3 ahead(0, 0, -702);
    using Adjust = std::function<void(CEntity & enemy, CEntity & me, Scene & scene)>;
    auto weaker = [](CEntity& e) // strength 150: class 1, one below mine
    {
        e.SetShield(0);
        e.SetHitPoints(150);
    };
    auto pod = [](Scene& s, D3DXVECTOR3 at)
    {
        CPod* p = new CPod(nullptr);
        p->Position = at;
        s.Pods.Add(p);
    };
    struct Case
    {
        const char* Name;
        // The two cone rows lie on either side of 45 degrees from the nose: (496, 0, -497) has a
        // cosine of about 0.708 and gets the facing bonus, (497, 0, -496) about 0.706 and does
        // not.
        D3DXVECTOR3 Position;
        Adjust Change;
        // Distance adds one each from surface distances 660, 1340 and 2000 on, bounds included.
        // Less the two radii, 660 becomes 658 and adds nothing, 662 becomes 660 and adds one,
        // 2001.9 stays below 2000 with two, and 2002 reaches it with three.
        int Rating;
    };
    // Strength class, acceleration and score act as one signed balance whose size is added to the
    // rating. A weaker enemy makes it 1, so the fighter aside rates 2. If that enemy also
    // accelerates faster or has scored more, the balance returns to 0 and the rating to 1; if it
    // is slower or has scored less, the balance grows to 2 and the rating to 3.
    const Case cases[] = {
        {"aside", aside, nullptr, 1},
        {"ahead", ahead, nullptr, 0},
        {"weaker", aside, [&](CEntity& e, CEntity&, Scene&) { weaker(e); }, 2},
        {"weaker, but accelerating faster", aside,
         [&](CEntity& e, CEntity&, Scene&)
         {
             weaker(e);
             e.Acceleration = 1.0f;
         },
         1},
        {"weaker and accelerating slower", aside,
         [&](CEntity& e, CEntity&, Scene&)
         {
             weaker(e);
             e.Acceleration = 0.1f;
         },
         3},
        {"weaker, but scored more", aside,
         [&](CEntity& e, CEntity&, Scene&)
         {
             weaker(e);
             e.Score = 100;
         },
         1},
        {"weaker and I scored more", aside,
         [&](CEntity& e, CEntity& me, Scene&)
         {
             weaker(e);
             me.Score = 100;
         },
         3},
        {"just inside the near band", {660, 0, 0}, nullptr, 0},
        {"on the near band", {662, 0, 0}, nullptr, 1},
        {"on the middle band", {1342, 0, 0}, nullptr, 2},
        {"just inside the far band", {2001.9f, 0, 0}, nullptr, 2},
        {"on the far band", {2002, 0, 0}, nullptr, 3},
        {"a pod at 2000", aside,
         [&](CEntity& e, CEntity&, Scene& s) { pod(s, e.Position + D3DXVECTOR3(2000, 0, 0)); }, 2},
        {"two pods near", aside,
         [&](CEntity& e, CEntity&, Scene& s)
         {
             // Each pod within 2000 costs one, and a pod at the enemy's own position counts like
             // the other: 1 + 2 = 3.
             pod(s, e.Position);
             pod(s, e.Position + D3DXVECTOR3(0, 0, 1500));
         },
         3},
        {"a pod beyond 2000", aside,
         [&](CEntity& e, CEntity&, Scene& s) { pod(s, e.Position + D3DXVECTOR3(2001, 0, 0)); }, 1},
        {"just inside the facing cone", {496, 0, -497}, nullptr, 0},
        {"just outside the facing cone", {497, 0, -496}, nullptr, 1},
        {"targeting a blocker", aside,
         [](CEntity& e, CEntity&, Scene& s)
         {
             // The enemy threatens something flagged as a blocker, which takes one off: 1 - 1 = 0.
             // In the next row the threatened craft is a plain fighter and nothing is taken off.
             CEntity* station = s.Add<CDockingPoint>(s.Own, {5000, 0, 0});
             station->Blocker = 1;
             e.Target = station;
         },
         0},
        {"targeting another craft", aside,
         [](CEntity& e, CEntity&, Scene& s) {
             e.Target = s.Add<CMSFighter>(s.Own, {5000, 0, 0});
         },
         1},
        {"targeting me", aside, [](CEntity& e, CEntity& me, Scene&) { e.Target = &me; }, 0},
        {"targeting me, a blocker", aside,
         [](CEntity& e, CEntity& me, Scene&)
         {
             // Both bonuses apply, for threatening a blocker and for threatening the scout itself:
             // 1 - 2 = -1. A rating can therefore be negative.
             me.Blocker = 1;
             e.Target = &me;
         },
         -1},
        {"stunned", aside, [](CEntity& e, CEntity&, Scene&) { e.StunFrames = 3; }, 0},
        {"stunned, but a blocker", aside,
         [](CEntity& e, CEntity&, Scene&)
         {
             e.StunFrames = 3;
             // The flag cancels the bonus for a stunned enemy, so the rating stays at 1.
             e.Blocker = 1;
         },
         1},
        {"my current target", aside, [](CEntity& e, CEntity& me, Scene&) { me.Target = &e; }, 0},
        // At my own centre: no band, no direction to face.
        {"at my centre", {0, 0, 0}, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Scene scene;
        CJyinScout* me = scene.Add<CJyinScout>(scene.Own, {0, 0, 0});
        CEntity* enemy = scene.Add<CMSFighter>(scene.Opposing, c.Position);
        // The table takes equal acceleration for granted, 20 / 30 for both classes. If one mass
        // changed, the ratings would shift, and this line would show the cause first.
        ASSERT_FLOAT_EQ(me->GetAcceleration(), enemy->GetAcceleration());
        if (c.Change)
            c.Change(*enemy, *me, scene);
        // No decision runs before this call, so a target set in Change is still the scout's
        // current one.
        EXPECT_EQ(me->RateEnemy(*enemy, scene.Pods), c.Rating);
    }
}

TEST_F(DecisionTest, TheAimLeadsByTheShotsFlightTime)
{
    struct Case
    {
        const char* Name;
        WeaponType Weapon;
        bool Station;
        // The flight time is the present distance divided by the shot speed, and the aim is the
        // target's position plus its velocity times that time. The Jyin cannon takes 1000 / 25 =
        // 40 ticks, giving (10 * 40, 0, -1000 - 5 * 40). The time is not corrected for the
        // distance the target gains meanwhile.
        D3DXVECTOR3 Aim;
    };
    // A target 1000 ahead moving (10, 0, -5) per tick.
    const Case cases[] = {
        {"Jyin cannon, 40 ticks", kWeaponJyinLight, false, {400, 0, -1200}},
        {"beam, 20 ticks", kWeaponBeam, false, {200, 0, -1100}},
        {"shots that do not move lead nothing", 7, false, {0, 0, -1000}},
        {"a station is aimed at directly", kWeaponJyinLight, true, {0, 0, -1000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Scene scene;
        CJyinScout* me = scene.Add<CJyinScout>(scene.Own, {0, 0, 0});
        // Replaces the scout's own cannon. With shots that do not move there is no flight time to
        // divide out, and the aim has to stay on the target.
        me->Weapon.SetType(c.Weapon);
        CEntity* target = c.Station
                              ? static_cast<CEntity*>(scene.Add<CDockingPoint>(scene.Opposing, {0, 0, -1000}))
                              : scene.Add<CMSFighter>(scene.Opposing, {0, 0, -1000});
        // Given to the station as well, so the last row fails if a station's velocity enters the
        // aim.
        target->Velocity = D3DXVECTOR3(10, 0, -5);
        EXPECT_TRUE(Near(me->AimPoint(*target), c.Aim, 1e-3f));
    }
}

// With both centres in one place the direction to the enemy has no length and yields neither a
// side to turn to nor a cosine to fire by. The decision still has to reach its ordinary exit, with
// the target set and the craft braking.
TEST_F(DecisionTest, AnEnemyAtTheCraftsOwnCentreIsTargetedWithoutATurnOrAShot)
{
    Scene scene;
    CJyinScout* me = scene.Add<CJyinScout>(scene.Own, {0, 0, 0});
    CEntity* enemy = scene.Add<CMSFighter>(scene.Opposing, {0, 0, 0});
    scene.Decide(*me);
    EXPECT_EQ(me->Target, enemy);
    EXPECT_EQ(me->FireFlag, 0);
    EXPECT_EQ(TurnOf(*me), Turn::None);
    EXPECT_EQ(MotionOf(*me), Motion::Decelerate);
    EXPECT_EQ(Traces("CEntity::MakeDecision").back(), "Leaving CEntity::MakeDecision!");
}

TEST_F(DecisionTest, MovingTargetsAreLedAndStationsAimedAtDirectly)
{
    // A target 1000 to -z moving (10, 0, 0) and a Jyin cannon of shot speed 25: aim 400 to +x of
    // it, so the craft turns toward +x; a station in the same place is aimed at directly.
    struct Case
    {
        bool Station;
        Turn Expected;
    };
    for (const Case& c : {Case{false, Turn::Left}, Case{true, Turn::None}})
    {
        Scene scene;
        CJyinScout* me = scene.Add<CJyinScout>(scene.Own, {0, 0, 0});
        CEntity* target = c.Station
                              ? static_cast<CEntity*>(scene.Add<CDockingPoint>(scene.Opposing, {0, 0, -1000}))
                              : scene.Add<CMSFighter>(scene.Opposing, {0, 0, -1000});
        target->Velocity = D3DXVECTOR3(10, 0, 0);
        scene.Decide(*me);
        EXPECT_EQ(me->Target, target);
        EXPECT_EQ(TurnOf(*me), c.Expected) << c.Station;
        // Aimed 400 aside the cosine is about 0.93: no fire. Aimed straight: fire.
        EXPECT_EQ(me->FireFlag, c.Station ? 1 : 0);
    }
}

TEST_F(DecisionTest, LowHealthThrustsEvenWhenClose)
{
    for (const bool low : {false, true})
    {
        Scene scene;
        CMSFighter* me = scene.Add<CMSFighter>(scene.Own, {0, 0, 0});
        // Surface distance 500 is close enough for a healthy fighter to brake, but not so close
        // that it strafes away, as it does from the enemy 400 ahead in FighterScenes.
        scene.Add<CJyinScout>(scene.Opposing, {0, 0, -502});
        if (low)
        {
            // Strength 125 of 500: exactly a quarter.
            me->SetShield(0);
            me->SetHitPoints(125);
        }
        scene.Decide(*me);
        // A strength of exactly one quarter already counts as low, so the bound is inclusive.
        EXPECT_EQ(MotionOf(*me), low ? Motion::Accelerate : Motion::Decelerate) << low;
    }
}

TEST_F(DecisionTest, DockingPointTargetsTheNearestCraftWithin2000)
{
    struct Case
    {
        const char* Name;
        // A surface distance of 1999 is in reach and 2000 is not. Of two equal distances the first
        // stands, so a later craft has to be strictly nearer to replace it.
        std::vector<std::pair<float, LifeState>> Craft; // centre distances along -z
        int Chosen;                                     // -1: none
    };
    // Station and craft have radius 1, so a surface distance of 1999 is a centre distance of 2001.
    const Case cases[] = {
        {"surface 1999", {{2001.0f, kAlive}}, 0},
        {"surface 2000", {{2002.0f, kAlive}}, -1},
        {"the nearer of two", {{1500.0f, kAlive}, {900.0f, kAlive}}, 1},
        {"equal distances keep the first", {{900.0f, kAlive}, {900.0f, kAlive}}, 0},
        {"a dying nearest craft holds fire", {{1500.0f, kAlive}, {900.0f, kDying}}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Scene scene;
        CDockingPoint* station = scene.Add<CDockingPoint>(scene.Own, {0, 0, 0});
        std::vector<CEntity*> craft;
        for (const auto& [distance, state] : c.Craft)
        {
            craft.push_back(scene.Add<CJyinScout>(scene.Opposing, {0, 0, -distance}));
            craft.back()->LifeState = state;
        }
        ForgetTraces();
        scene.Decide(*station);
        // The dying craft at 900 hides the living one at 1500: the nearest is picked whatever its
        // state, and a dying pick leaves the station without a target instead of passing to the
        // next.
        EXPECT_EQ(station->Target, c.Chosen < 0 ? nullptr : craft[c.Chosen]);
        EXPECT_EQ(station->FireFlag, c.Chosen < 0 ? 0 : 1);
        EXPECT_TRUE(Near(station->Velocity, D3DXVECTOR3(0, 0, 0)));
        EXPECT_EQ(station->Yaw, 0.0f);
        EXPECT_EQ(Traces("CDockingPoint::MakeDecision"),
                  (std::vector<std::string>{"Entering CDockingPoint::MakeDecision!",
                                            "Leaving CDockingPoint::MakeDecision!"}));
    }
}
} // namespace
