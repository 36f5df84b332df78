// Fixture of the craft tests: the recording Direct3D backend with the game's device, tracing on
// (the traces read back from the debugger output), the tiny content as the installation folder,
// and every class's device resources released at the end. Scenes are built by hand from craft
// whose classes were not loaded, so every craft has radius 1.0 unless a test says otherwise.
#pragma once

#include "tests/graphics/GraphicsFixture.h"

#include "platform/d3dx/d3dx8math.h"

#include <string>
#include <vector>

class WorldTest : public GraphicsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The messages traced under the name since the last ForgetTraces.
    std::vector<std::string> Traces(const std::string& name) const;
    void ForgetTraces();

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

// Components within a small tolerance.
::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected,
                                float tolerance = 1e-4f);
