// The mission's collision pass over a hand-built field: which steps run, and the explosion lights.
#include "PlayFixture.h"

#include "platform/win32/testing.h"
#include "world/CraftClasses.h"
#include "world/Debris.h"

class CollisionPassTest : public MissionPlayTest
{
protected:
    void SetUp() override
    {
        // The base class has to be set up before Field() builds on it; after that each test finds
        // m_field and m_player ready.
        MissionPlayTest::SetUp();
        Field();
    }
};

TEST_F(CollisionPassTest, WithoutPodsThePodStepsDoNotRun)
{
    ASSERT_EQ(m_field->RunCollisionDetection(), S_OK);
    EXPECT_TRUE(Traces("CheckAndRunPodObjectCollisions").empty());
    EXPECT_EQ(Traces("CheckAndRunObjectCollisions").size(), 6u); // three lists, entering and leaving
    // Three pairings of the lists, each with an entering and a leaving line.
    EXPECT_EQ(Traces("CheckAndRunDiffObjectCollisions").size(), 6u);
    EXPECT_EQ(Traces("CMission::RunCollisionDetection"),
              (std::vector<std::string>{"Entering CMission::RunCollisionDetection!",
                                        "Leaving CMission::RunCollisionDetection!"}));

    Forget();
    // A single pod is enough to switch on all three pod steps, one for each list it can meet.
    m_field->PodList.Add(new CPod(m_player));
    ASSERT_EQ(m_field->RunCollisionDetection(), S_OK);
    EXPECT_EQ(Traces("CheckAndRunPodObjectCollisions").size(), 6u);
}

TEST_F(CollisionPassTest, ExplosionsLightEveryRockAndCraftWithinTheirSize)
{
    auto* nearRock = new CDebris(kDebrisSmall);
    nearRock->SetPosition(D3DXVECTOR3(30.0f, 0.0f, 0.0f));
    auto* farRock = new CDebris(kDebrisSmall);
    farRock->SetPosition(D3DXVECTOR3(1000.0f, 0.0f, 0.0f));
    m_field->RockList.Add(nearRock);
    m_field->RockList.Add(farRock);
    CEntity* enemy = AddEnemy(D3DXVECTOR3(0.0f, 0.0f, 40.0f));
    m_player->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    // The explosion at the origin has size 60: the rock at 30 and the enemy at 40 lie within it,
    // the rock at 1000 and the player at 500 do not.
    m_field->ExplosionList.Add(new CExplosion(0.0f, 0.0f, 0.0f, 60.0f));
    auto* faded = new CExplosion(0.0f, 0.0f, 0.0f, 60.0f);
    faded->Alpha = 0; // faded out but still listed: it lights all the same
    m_field->ExplosionList.Add(faded);

    ASSERT_EQ(m_field->RunCollisionDetection(), S_OK);
    for (CObject* lit : {static_cast<CObject*>(nearRock), static_cast<CObject*>(enemy)})
    {
        EXPECT_TRUE(lit->Lights[0].Used);
        // The light reaches as far as the explosion is large. Each explosion in reach takes the
        // next light slot, so the second one shows up in slot 1.
        EXPECT_EQ(lit->Lights[0].Light.Range, 60.0f);
        EXPECT_EQ(lit->Lights[0].Light.Diffuse.r, 1.0f);
        EXPECT_EQ(lit->Lights[0].Light.Diffuse.a, 1.0f);
        EXPECT_TRUE(lit->Lights[1].Used) << "both explosions";
    }
    EXPECT_FALSE(farRock->Lights[0].Used);
    EXPECT_FALSE(m_player->Lights[0].Used);
}

namespace
{
// The collision functions entered since line first of the captured debugger output, in order.
std::vector<std::string> EnteredFunctions(std::size_t first)
{
    std::vector<std::string> entered;
    const std::vector<std::string>& lines = win32test::DebugOutput();
    for (std::size_t i = first; i < lines.size(); ++i)
    {
        // Matching on "Entering CheckAndRun" drops the leaving lines and the entering line of
        // RunCollisionDetection itself.
        const std::size_t at = lines[i].find("Entering CheckAndRun");
        if (at == std::string::npos)
            continue;
        const std::size_t end = lines[i].find('!', at);
        // The 9 skips "Entering " with its blank, so "Entering CheckAndRunObjectCollisions!"
        // yields "CheckAndRunObjectCollisions".
        entered.push_back(lines[i].substr(at + 9, end - (at + 9)));
    }
    return entered;
}

// A shot of one damage that flew from z = -950 to z = -1000 along -z this frame, at its top speed.
CShot* ShotThrough(CMission& field)
{
    auto* shot = new CShot();
    // The position is where the flight ends. Going back by the velocity gives the start, -1000 +
    // 50 = -950, and Travelled is set to the same 50 units.
    shot->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
    shot->SetVelocity(D3DXVECTOR3(0.0f, 0.0f, -50.0f));
    shot->Travelled = 50.0f;
    shot->Damage = 1;
    field.ShotList.Add(shot);
    return shot;
}
} // namespace

TEST_F(CollisionPassTest, TheStepsRunInTheirOrder)
{
    m_field->PodList.Add(new CPod(m_player));
    // Marks the end of the output so far; only lines written after it belong to this pass.
    const std::size_t first = win32test::DebugOutput().size();
    ASSERT_EQ(m_field->RunCollisionDetection(), S_OK);
    const std::string pod = "CheckAndRunPodObjectCollisions", same = "CheckAndRunObjectCollisions",
                      pair = "CheckAndRunDiffObjectCollisions", shot = "CheckAndRunShotObjectCollisions";
    // Pods come first, then each list against itself, then the lists against one another, and
    // shots last. Swapping two steps of different kinds changes this list, while swaps within a
    // kind do not show.
    EXPECT_EQ(EnteredFunctions(first), (std::vector<std::string>{pod, pod, pod, same, same, same, pair, pair,
                                                                 pair, shot, shot, shot}));
}

TEST_F(CollisionPassTest, AShotStrikesARockBeforeAJyinCraftAndAJyinCraftBeforeAnAlliedOne)
{
    struct Case
    {
        const char* what;
        bool rock;
        bool enemy;
        const char* struck;
    } cases[] = {
        {"enemy and ally on its way", false, true, "enemy"},
        {"rock, enemy and ally on its way", true, true, "rock"},
        {"ally alone", false, false, "ally"},
    };
    // Every body centred where the shot ends: each list alone would be struck.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Rocks, enemies and shots of the previous case must go, or they would be struck in this
        // one. The player stays in the field throughout.
        m_field->RockList.RemoveAll();
        m_field->EnemyList.RemoveAll();
        m_field->ShotList.RemoveAll();
        CDebris* rock = nullptr;
        if (c.rock)
        {
            rock = new CDebris(kDebrisSmall);
            rock->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
            m_field->RockList.Add(rock);
        }
        CEntity* enemy = c.enemy ? AddEnemy(D3DXVECTOR3(0.0f, 0.0f, -1000.0f)) : nullptr;
        m_player->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -1000.0f));
        // The shield is filled again before its value is noted, so damage from an earlier case
        // cannot blur the comparison.
        m_player->SetShield(m_player->GetMaxShield());
        const float playerShield = m_player->GetShield();
        const float enemyShield = enemy ? enemy->GetShield() : 0.0f;
        const int rockHitPoints = rock ? rock->GetHitPoints() : 0;
        ShotThrough(*m_field);
        ASSERT_EQ(m_field->RunCollisionDetection(), S_OK);
        std::vector<std::string> struck;
        // A hit is read from the loss it causes: hit points for the rock, shield for the craft.
        // The one-damage shot is enough to show.
        if (rock && rock->GetHitPoints() != rockHitPoints)
            struck.push_back("rock");
        if (enemy && enemy->GetShield() != enemyShield)
            struck.push_back("enemy");
        if (m_player->GetShield() != playerShield)
            struck.push_back("ally");
        // Exactly one name must be there: the shot is spent on the first list that meets it and
        // does not go on to the next.
        EXPECT_EQ(struck, std::vector<std::string>{c.struck});
    }
}

TEST_F(CollisionPassTest, EveryPairOfListsThatCanTouchIsTested)
{
    // Six touching pairs far apart from each other, one for each pairing of the lists, the first of
    // each closing in on the second; each body is pushed only when its pair was tested.
    auto rockAt = [this](float x)
    {
        auto* rock = new CDebris(kDebrisSmall);
        rock->SetPosition(D3DXVECTOR3(x, 0.0f, 0.0f));
        m_field->RockList.Add(rock);
        return static_cast<CObject*>(rock);
    };
    auto allyAt = [this](float x)
    {
        CEntity* craft = new CMSFighter();
        craft->SetPosition(D3DXVECTOR3(x, 0.0f, 0.0f));
        m_field->AllianceList.Add(craft);
        return static_cast<CObject*>(craft);
    };
    auto enemyAt = [this](float x) { return static_cast<CObject*>(AddEnemy(D3DXVECTOR3(x, 0.0f, 0.0f))); };
    // The player is in the alliance list as well, so it is moved far off where it touches none of
    // the pairs.
    m_player->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 50000.0f));
    struct Pair
    {
        const char* what;
        CObject* a;
        CObject* b;
    } pairs[] = {
        {"rock and rock", rockAt(1000.0f), rockAt(1010.0f)},
        {"ally and ally", allyAt(3000.0f), allyAt(3010.0f)},
        {"enemy and enemy", enemyAt(5000.0f), enemyAt(5010.0f)},
        {"rock and ally", rockAt(7000.0f), allyAt(7010.0f)},
        {"rock and enemy", rockAt(9000.0f), enemyAt(9010.0f)},
        {"ally and enemy", allyAt(11000.0f), enemyAt(11010.0f)},
    };
    for (const Pair& pair : pairs)
        pair.a->SetVelocity(D3DXVECTOR3(1.0f, 0.0f, 0.0f)); // closing in on b
    ASSERT_EQ(m_field->RunCollisionDetection(), S_OK);
    for (const Pair& pair : pairs)
    {
        // Both sides are checked, since a collision has to push each body. This relies on Thrust
        // being zero until a collision adds to it.
        EXPECT_NE(D3DXVec3Length(&pair.a->Thrust), 0.0f) << pair.what;
        EXPECT_NE(D3DXVec3Length(&pair.b->Thrust), 0.0f) << pair.what;
    }
}
