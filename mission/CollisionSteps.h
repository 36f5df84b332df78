// The contact steps of the mission's collision pass, run in a fixed order: each hands a pair of
// the mission's lists to one collision function, and the first failing step ends the pass.
#pragma once

#include "platform/com/com.h"

#include <functional>

struct CollisionStep
{
    const char* FailureMessage;
    std::function<HRESULT()> Run;
};

// Runs the steps in order from first; a negative result is reported with the step's message under
// the collision pass's name and returned at once, leaving the later steps unrun. 0 when all passed.
HRESULT RunCollisionSteps(const CollisionStep* steps, int count, int first);
