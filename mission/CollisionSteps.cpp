/*
 * Walks the step array from a chosen index and stops at the first failure; an empty range returns
 * S_OK.
 */
#include "mission/CollisionSteps.h"

#include "shell/core/Trace.h"

HRESULT RunCollisionSteps(const CollisionStep* steps, int count, int first)
{
    for (int i = first; i < count; ++i)
    {
        const HRESULT result = steps[i].Run();
        if (FAILED(result))
        {
            ReportError(steps[i].FailureMessage, "CMission::RunCollisionDetection");
            return result;
        }
    }
    return S_OK;
}
