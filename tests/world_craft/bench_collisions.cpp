// The per-frame cost of the world's contact passes and the craft decisions at the mission's full
// capacities: 60 rocks, 8 alliance craft, 20 enemy craft, 10 pods and 200 shots spread over a
// 4000 by 4000 field.
#include "world/CraftClasses.h"
#include "world/ObjectCollisions.h"
#include "world/Pod.h"
#include "world/ShotCollisions.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// Builds a complete scene at full capacity. Each benchmark makes its own Field before its timed
// loop, so the cost of building is not measured.
struct Field
{
    CPointerList<CEntity> Alliance{8};
    CPointerList<CEntity> Enemies{20};
    CPointerList<CObject> Rocks{60};
    CPointerList<CPod> Pods{10};
    CPointerList<CShot> Shots{200};
    CJunkList Junk;
    CPointerList<CImpact> Impacts{1000};
    // The fixed seed gives every Field the same layout, which keeps runs comparable. Adding,
    // removing or reordering draws in the constructor shifts all later positions.
    std::mt19937 Random{7};

    D3DXVECTOR3 Place()
    {
        // Height is always zero, so everything lies in one plane and contacts are more frequent
        // than in a volume of the same width.
        std::uniform_real_distribution<float> spread(-2000.0f, 2000.0f);
        return D3DXVECTOR3(spread(Random), 0.0f, spread(Random));
    }
    D3DXVECTOR3 Drift(float speed)
    {
        std::uniform_real_distribution<float> drift(-speed, speed);
        return D3DXVECTOR3(drift(Random), 0.0f, drift(Random));
    }
    template <typename T> void AddCraft(CPointerList<CEntity>& list, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            T* craft = new T();
            // The craft classes are not loaded here, so a realistic size has to be given by hand.
            craft->Radius = craft->BaseRadius = 15.0f;
            craft->Position = Place();
            craft->Velocity = Drift(20.0f);
            // Set directly because no Update is run to derive a heading before the decisions use
            // it.
            craft->Forward = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
            list.Add(craft);
        }
    }

    Field()
    {
        AddCraft<CMSFighter>(Alliance, 8);
        AddCraft<CJyinScout>(Enemies, 20);
        for (int i = 0; i < 60; ++i)
        {
            CObject* rock = new CObject(nullptr);
            rock->Radius = 40.0f;
            rock->Position = Place();
            rock->Velocity = Drift(2.0f);
            Rocks.Add(rock);
        }
        for (int i = 0; i < 10; ++i)
        {
            CPod* pod = new CPod(nullptr);
            pod->Position = Place();
            pod->Velocity = Drift(10.0f);
            Pods.Add(pod);
        }
        for (int i = 0; i < 200; ++i)
        {
            CShot* shot = new CShot();
            shot->SetType(kWeaponBeam);
            shot->Damage = 0; // hits change nothing, so every frame tests the same scene
            shot->Position = Place();
            D3DXVECTOR3 heading = Drift(1.0f);
            // Drift supplies only a direction here. Normalising it and scaling by 50 gives every
            // shot the same length of path per frame.
            D3DXVec3Normalize(&heading, &heading);
            shot->Velocity = heading * 50.0f;
            // Has to agree with the length of Velocity, since the two together describe the
            // segment the shot covered this frame.
            shot->Travelled = 50.0f;
            Shots.Add(shot);
        }
    }
};

void ShotPass(benchmark::State& state)
{
    Field field;
    for (auto _ : state)
    {
        // A shot that strikes something is left dead and would be skipped from then on, so all 200
        // are revived for each frame.
        for (int i = 0; CShot* shot = field.Shots.GetAt(i); ++i)
            shot->State = kShotFlying;
        // Emptied so that flashes from earlier frames do not pile up towards the capacity of 1000.
        field.Impacts.RemoveAll();
        // The order affects the work: a shot that dies on a rock is no longer tested against
        // either side's craft.
        CheckAndRunShotObjectCollisions(field.Shots, field.Rocks, field.Junk, field.Impacts);
        CheckAndRunShotObjectCollisions(field.Shots, field.Enemies, field.Junk, field.Impacts);
        CheckAndRunShotObjectCollisions(field.Shots, field.Alliance, field.Junk, field.Impacts);
    }
}
BENCHMARK(ShotPass);

void ObjectPass(benchmark::State& state)
{
    Field field;
    for (auto _ : state)
    {
        // Pods are tested against all three groups, then each group within itself, then each pair
        // of groups. Within the groups there are up to 60 x 59 / 2 = 1770 rock pairs, 190 enemy
        // pairs and 28 alliance pairs; across them 480, 1200 and 160. The field is not reset, so
        // whatever a pass changes carries over into the next iteration.
        CheckAndRunPodObjectCollisions(field.Pods, field.Rocks);
        CheckAndRunPodObjectCollisions(field.Pods, field.Alliance);
        CheckAndRunPodObjectCollisions(field.Pods, field.Enemies);
        CheckAndRunObjectCollisions(field.Rocks);
        CheckAndRunObjectCollisions(field.Alliance);
        CheckAndRunObjectCollisions(field.Enemies);
        CheckAndRunDiffObjectCollisions(field.Rocks, field.Alliance);
        CheckAndRunDiffObjectCollisions(field.Rocks, field.Enemies);
        CheckAndRunDiffObjectCollisions(field.Alliance, field.Enemies);
    }
}
BENCHMARK(ObjectPass);

void Decisions(benchmark::State& state)
{
    Field field;
    for (auto _ : state)
    {
        // The craft's own side is passed first and its opponents second, so the two lists swap
        // places in the loop for the enemies.
        for (int i = 0; CEntity* craft = field.Alliance.GetAt(i); ++i)
            craft->MakeDecision(field.Alliance, field.Enemies, field.Rocks, field.Pods);
        for (int i = 0; CEntity* craft = field.Enemies.GetAt(i); ++i)
            craft->MakeDecision(field.Enemies, field.Alliance, field.Rocks, field.Pods);
    }
}
BENCHMARK(Decisions);
} // namespace
