// The collision pass's step runner: order, the first failure ends the pass with its message.
#include "mission/CollisionSteps.h"

#include "../graphics/GraphicsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CollisionStepsTest : public GraphicsTest
{
protected:
    std::vector<CollisionStep> Steps(HRESULT failAt3)
    {
        std::vector<CollisionStep> steps;
        for (int i = 0; i < 5; ++i)
            steps.push_back({m_names[i], [this, i, failAt3]
                             {
                                 // Each step notes its index before it returns, so a failing step
                                 // counts as run. The index is captured by value; the loop
                                 // variable is gone by the time the steps run.
                                 m_ran.push_back(i);
                                 return i == 3 ? failAt3 : S_OK;
                             }});
        return steps;
    }
    const char* m_names[5] = {"a failed", "b failed", "c failed", "d failed", "e failed"};
    std::vector<int> m_ran;
};

TEST_F(CollisionStepsTest, RunsFromTheFirstStepInOrder)
{
    const std::vector<CollisionStep> steps = Steps(S_OK);
    // The last argument is the index of the first step and 5 is the length of the whole table, not
    // the number still to run: starting at 2 runs 2, 3 and 4.
    EXPECT_EQ(RunCollisionSteps(steps.data(), 5, 2), S_OK);
    EXPECT_EQ(m_ran, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(CollisionStepsTest, TheFirstFailureEndsThePass)
{
    const std::vector<CollisionStep> steps = Steps(E_FAIL);
    EXPECT_EQ(RunCollisionSteps(steps.data(), 5, 0), E_FAIL);
    EXPECT_EQ(m_ran, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CMission::RunCollisionDetection", "d failed"}}));
}

TEST_F(CollisionStepsTest, APositiveResultIsNoFailure)
{
    const std::vector<CollisionStep> steps = Steps(S_FALSE);
    // S_FALSE is a success code, so the pass goes on to step 4; the runner returns S_OK and does
    // not hand the step's own code on.
    EXPECT_EQ(RunCollisionSteps(steps.data(), 5, 0), S_OK);
    EXPECT_EQ(m_ran.size(), 5u);
}
