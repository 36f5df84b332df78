// Fixture of the mission tests: the real graphics layer over the recording device, the music and
// effect players over the fake filter graph and the offline mixer, the fake clock, the tiny
// content linked into the test's own installation folder, tracing on (traces and errors read from
// the debugger output) and a fixed random sequence.
#pragma once

#include "GraphicsFixture.h"
#include "ShellFixture.h"
#include "mission/Mission.h"
#include "platform/d3d8/testing.h"
#include "tests/harness/PrintedText.h"

#include <memory>
#include <string>
#include <vector>

namespace d3dtest = d3d8::testing;

class MissionTest : public ShellFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new mission, as the screen factory makes it.
    CMission& Make();
    // A new mission after its LoadScreen succeeded; traces, errors and device calls forgotten.
    CMission& Loaded();
    // A new mission with its device resources only and empty lists of the set-up's capacities,
    // for tests that build their own field.
    CMission& Bare();
    // Opens the scene that drawing needs; the fixture closes it.
    void BeginScene();
    // Deletes the mission, as the shell does at shut-down.
    void Delete() { m_mission.reset(); }

    // Trace messages written under name since the last Forget.
    std::vector<std::string> Traces(const std::string& name) const;
    // How often the effect was started since the last Forget.
    int EffectPlays(int effect) const;
    void Forget();

    // The texts printed since the last Forget, with their first character's corner and colour.
    using Print = harness::PrintedText;
    std::vector<Print> Prints() const;

    std::unique_ptr<CMission> m_mission;

private:
    std::size_t m_firstTrace = 0;
    std::size_t m_firstPlay = 0;
};
