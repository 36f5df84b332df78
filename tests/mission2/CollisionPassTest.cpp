// The mission's collision pass over a hand-built field: which steps run, and the explosion lights.
#include "PlayFixture.h"

#include "world/Debris.h"

// Runs the mission's collision pass on a small field and reads its effects from the recorded
// traces and from the light slots of the objects. SetUp lets the base fixture prepare first and
// then builds the field, which the tests fill with pods, rocks, craft and explosions before they
// start the pass.
class CollisionPassTest : public MissionPlayTest
{
protected:
    void SetUp() override
    {
        MissionPlayTest::SetUp();
        Field();
    }
};

TEST_F(CollisionPassTest, WithoutPodsThePodStepsDoNotRun)
{
    ASSERT_EQ(m_field->RunCollisionDetection(), S_OK);
    EXPECT_TRUE(Traces("CheckAndRunPodObjectCollisions").empty());
    EXPECT_EQ(Traces("CheckAndRunObjectCollisions").size(), 6u); // three lists, entering and leaving
    EXPECT_EQ(Traces("CheckAndRunDiffObjectCollisions").size(), 6u);
    EXPECT_EQ(Traces("CMission::RunCollisionDetection"),
              (std::vector<std::string>{"Entering CMission::RunCollisionDetection!",
                                        "Leaving CMission::RunCollisionDetection!"}));

    Forget();
    // One pod is enough for the pod steps to run against all three lists, which again gives 3 * 2
    // = 6 traces.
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
    // 500 from the explosions, well beyond their size of 60, so the player must stay unlit, while
    // the rock at 30 and the enemy at 40 are within it.
    m_player->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -500.0f));
    m_field->ExplosionList.Add(new CExplosion(0.0f, 0.0f, 0.0f, 60.0f));
    auto* faded = new CExplosion(0.0f, 0.0f, 0.0f, 60.0f);
    faded->Alpha = 0; // faded out but still listed: it lights all the same
    m_field->ExplosionList.Add(faded);

    ASSERT_EQ(m_field->RunCollisionDetection(), S_OK);
    // The casts give both pointers one type, which a braced list in a range-based for needs.
    for (CObject* lit : {static_cast<CObject*>(nearRock), static_cast<CObject*>(enemy)})
    {
        EXPECT_NE(lit->Lights[0].Distance, 0.0f);
        EXPECT_EQ(lit->Lights[0].Light.Range, 60.0f);
        EXPECT_EQ(lit->Lights[0].Light.Diffuse.r, 1.0f);
        EXPECT_EQ(lit->Lights[0].Light.Diffuse.a, 1.0f);
        // A distance of zero marks an unused slot, so the second explosion must have filled slot
        // 1.
        EXPECT_NE(lit->Lights[1].Distance, 0.0f) << "both explosions";
    }
    EXPECT_EQ(farRock->Lights[0].Distance, 0.0f);
    EXPECT_EQ(m_player->Lights[0].Distance, 0.0f);
}
