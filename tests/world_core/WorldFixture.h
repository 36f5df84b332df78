// Fixture of the world tests: the graphics fixture's recording device and globals, tracing on (to
// the debugger output only), a known random sequence and an empty billboard batch.
#pragma once

#include "tests/graphics/GraphicsFixture.h"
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
    void ForgetTraces();
    // How many sounds were asked for since SetUp or the last ForgetTraces.
    int SoundsPlayed() const;

private:
    std::size_t m_firstLine = 0;
};

// A craft at the position heading along -z (the state after one update at rest), with a radius.
void PlaceCraft(CEntity& craft, const D3DXVECTOR3& position, float radius = 10.0f);

::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected,
                                float tolerance = 1e-4f);
