/*
 * Prepares the globals that the world tests depend on, switches tracing off again afterwards, and
 * reads results from the debugger output. SetUp ends with ForgetTraces, which notes how long that
 * output already is; Traces and SoundsPlayed then look at what was added since. PlaceCraft and
 * Near are free helpers for placing a craft and comparing vectors.
 */
#include "WorldFixture.h"

#include "tests/harness/DebugText.h"

#include "graphics/Billboard.h"
#include "platform/win32/crt.h"
#include "platform/win32/testing.h"
#include "shell/AppState.h"

#include <cmath>

void WorldTest::SetUp()
{
    GraphicsTest::SetUp();
    AppState::TraceOn = 1;
    AppState::TraceLevel = 1000;
    AppState::TraceDepth = 0;
    GameSrand(1);
    Billboard.ResetAllEntries(1);
    ForgetTraces();
}

void WorldTest::TearDown()
{
    Billboard.ResetAllEntries(1);
    AppState::TraceOn = 0;
    AppState::TraceDepth = 0;
    GraphicsTest::TearDown();
}

std::vector<std::string> WorldTest::Traces(const std::string& name) const
{
    return harness::TraceTexts(name, m_firstLine);
}

void WorldTest::ForgetTraces()
{
    m_firstLine = win32test::DebugOutput().size();
    ClearErrors();
}

int WorldTest::SoundsPlayed() const
{
    int count = 0;
    // Only the entering message counts, so a call that also traces its leaving is not counted
    // twice.
    for (const std::string& message : Traces("CAudioSFX::PlayAudioSFX"))
        count += message == "Entering CAudioSFX::PlayAudioSFX!";
    return count;
}

void PlaceCraft(CEntity& craft, const D3DXVECTOR3& position, float radius)
{
    craft.Radius = radius;
    craft.BaseRadius = radius;
    craft.Forward = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    craft.SetPosition(position);
}

::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance)
{
    // Each axis is compared by itself, and a NaN fails because comparisons with it are false.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}
