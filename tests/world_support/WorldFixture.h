// Fixture of the world tests: the graphics fixture's recording device and globals, the tiny
// content as the installation folder, tracing on (the traces read back from the debugger output),
// a known random sequence, an empty billboard batch and no reported errors; every craft class's
// device resources are released at the end. Scenes are built by hand from craft whose classes were
// not loaded, so every craft has radius 1.0 unless a test says otherwise.
#pragma once

#include "tests/graphics/GraphicsFixture.h"

#include "platform/d3dx/d3dx8math.h"
#include "world/Entity.h"
#include "world/Pod.h"
#include "world/PointerList.h"
#include "world/Shot.h"

#include <string>
#include <vector>

class WorldTest : public GraphicsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The messages traced under the name since SetUp or the last ForgetTraces, in order.
    std::vector<std::string> Traces(const std::string& name) const;
    // Forgets the traces and the reported errors so far.
    void ForgetTraces();
    // How many sounds were asked for since SetUp or the last ForgetTraces.
    int SoundsPlayed() const;

private:
    std::size_t m_firstLine = 0;
};

// The same with the effect player started over the tiny content and the offline mixer, for tests
// of which sounds play.
class WorldSoundTest : public WorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The ids of the effects played since the set-up, in order.
    std::vector<int> PlayedEffects() const;
};

// A craft at the position heading along -z (the state after one update at rest), with a radius.
void PlaceCraft(CEntity& craft, const D3DXVECTOR3& position, float radius = 10.0f);

// Components within a small tolerance.
::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected,
                                float tolerance = 1e-4f);
