// The mission's contact and lighting pass, once an unpaused frame: every pair of lists that can
// touch, then the shots against every body, then the explosions light what is around them.
#include "mission/CollisionSteps.h"
#include "mission/Mission.h"

#include "shell/core/Trace.h"
#include "world/ObjectCollisions.h"
#include "world/ShotCollisions.h"

#include <iterator>

namespace
{
constexpr const char* kCollisionName = "CMission::RunCollisionDetection";
// The pod steps lead the table; with no pod in flight the pass starts after them.
constexpr int kPodSteps = 3;

template <typename T> void LightFromExplosion(CPointerList<T>& objects, const CExplosion& explosion)
{
    const D3DCOLORVALUE white{1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; T* object = objects.GetAt(i); ++i)
        object->AddLight(explosion.Position, explosion.Size, white);
}
} // namespace

HRESULT CMission::RunCollisionDetection()
{
    try
    {
        TraceMessage("Entering CMission::RunCollisionDetection!", kCollisionName, 1);
        const CollisionStep steps[] = {
            {"Pod to Object Collision Failed!",
             [this] { return CheckAndRunPodObjectCollisions(PodList, RockList); }},
            {"Pod to Alliance Entity Collision Failed!",
             [this] { return CheckAndRunPodObjectCollisions(PodList, AllianceList); }},
            {"Pod to Enemy Entity Collision Failed!",
             [this] { return CheckAndRunPodObjectCollisions(PodList, EnemyList); }},
            {"Object to Object Collision Failed!", [this] { return CheckAndRunObjectCollisions(RockList); }},
            {"Alliance to Alliance Entity Collision Failed!",
             [this] { return CheckAndRunObjectCollisions(AllianceList); }},
            {"Enemy to Enemy Entity Collision Failed!",
             [this] { return CheckAndRunObjectCollisions(EnemyList); }},
            {"Object to Alliance Entity Collision Failed!",
             [this] { return CheckAndRunDiffObjectCollisions(RockList, AllianceList); }},
            {"Object to Enemy Entity Collision Failed!",
             [this] { return CheckAndRunDiffObjectCollisions(RockList, EnemyList); }},
            {"Alliance to Enemy Entity Collision Failed!",
             [this] { return CheckAndRunDiffObjectCollisions(AllianceList, EnemyList); }},
            {"Shot to Object Collision Failed!",
             [this] { return CheckAndRunShotObjectCollisions(ShotList, RockList, JunkList, ImpactList); }},
            {"Shot to Enemy Entity Collision Failed!",
             [this] { return CheckAndRunShotObjectCollisions(ShotList, EnemyList, JunkList, ImpactList); }},
            {"Shot to Alliance Entity Collision Failed!", [this]
             { return CheckAndRunShotObjectCollisions(ShotList, AllianceList, JunkList, ImpactList); }},
        };
        const int first = PodList.GetCount() > 0 ? 0 : kPodSteps;
        const HRESULT hr = RunCollisionSteps(steps, static_cast<int>(std::size(steps)), first);
        if (FAILED(hr))
            return hr;

        // Every listed explosion, faded or not, offers a white light as far as its size reaches.
        for (int i = 0; CExplosion* explosion = ExplosionList.GetAt(i); ++i)
        {
            LightFromExplosion(RockList, *explosion);
            LightFromExplosion(AllianceList, *explosion);
            LightFromExplosion(EnemyList, *explosion);
        }

        TraceMessage("Leaving CMission::RunCollisionDetection!", kCollisionName, 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Collision Detection Error", kCollisionName);
        return E_FAIL;
    }
}
