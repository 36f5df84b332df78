/*
 * Checks the geometry of the engine exhaust cone, the single draw that Render makes of it, and how
 * device failures come back. LoadExhaustDynamics prepares the cone, Render writes the current
 * Length into it, and the tests then read the shared vertices and the draw log.
 */
#include "tests/world_support/WorldFixture.h"

#include "graphics/D3DState.h"
#include "world/Exhaust.h"

#include <cstring>

namespace
{
class ExhaustTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        CreateDevice();
        BeginScene();
        // Runs before any Render; an assertion here keeps a failed load from showing up as wrong
        // vertices.
        ASSERT_EQ(LoadExhaustDynamics(), 0);
    }
};

TEST_F(ExhaustTest, TheConeIsOneClosedStrip)
{
    // The strip zigzags between tail vertices 6 to 11 and nozzle vertices 0 to 5. Repeating 6 and
    // 0 at the end closes the ring, so 14 indices give 14 - 2 = 12 triangles.
    const std::uint16_t expected[kExhaustIndexCount] = {6, 0, 7, 1, 8, 2, 9, 3, 10, 4, 11, 5, 6, 0};
    EXPECT_EQ(std::memcmp(GetExhaustIndices(), expected, sizeof expected), 0);

    CExhaust exhaust;
    EXPECT_EQ(exhaust.Length, 1.0f);
    exhaust.Length = 5.0f;
    ASSERT_EQ(exhaust.Render(), 0);
    const ExhaustVertex* cone = GetExhaustVertices();
    const float nozzle[6][2] = {{-0.5f, 1.0f}, {0.5f, 1.0f},   {1.0f, 0.0f},
                                {0.5f, -1.0f}, {-0.5f, -1.0f}, {-1.0f, 0.0f}};
    // Vertex i + 6 is the tail partner of nozzle vertex i: half as wide, at z = Length, with alpha
    // 0 where the nozzle is opaque white.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(cone[i].x, nozzle[i][0]);
        EXPECT_EQ(cone[i].y, nozzle[i][1]);
        EXPECT_EQ(cone[i].z, 0.0f);
        EXPECT_EQ(cone[i].Color, 0xFFFFFFFFu);
        EXPECT_EQ(cone[i + 6].x, nozzle[i][0] * 0.5f);
        EXPECT_EQ(cone[i + 6].y, nozzle[i][1] * 0.5f);
        EXPECT_EQ(cone[i + 6].z, 5.0f);
        EXPECT_EQ(cone[i + 6].Color, 0x000080FFu);
    }

    const std::vector<d3d8::testing::Draw>& draws = d3d8::testing::Draws();
    ASSERT_EQ(draws.size(), 1u);
    const d3d8::testing::Draw& draw = draws[0];
    EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw.primitiveCount, 12u);
    EXPECT_EQ(draw.numVertices, 12u);
    // Three 4-byte floats and a 4-byte colour.
    EXPECT_EQ(draw.stride, 16u);
    EXPECT_EQ(draw.fvf, ExhaustFVF);
    EXPECT_EQ(draw.indices, std::vector<WORD>(expected, expected + kExhaustIndexCount));
    EXPECT_EQ(draw.state.textures[0], nullptr);
    EXPECT_EQ(Traces("CExhaust::Render"),
              (std::vector<std::string>{"Entering CExhaust::Render!", "Leaving CExhaust::Render!"}));
}

TEST_F(ExhaustTest, OnlyTheTailMovesWithTheLength)
{
    CExhaust exhaust;
    // Zero and negative lengths are taken as they are, so a cone can be flat or point the other
    // way.
    for (float length : {0.0f, -3.0f})
    {
        exhaust.Length = length;
        ASSERT_EQ(exhaust.Render(), 0);
        for (int i = 0; i < kExhaustVertexCount; ++i)
            EXPECT_EQ(GetExhaustVertices()[i].z, i < 6 ? 0.0f : length) << i;
    }
}

TEST_F(ExhaustTest, FailuresAreReported)
{
    struct Case
    {
        const char* Call;
        const char* Message;
    };
    const Case cases[] = {
        {"SetVertexShader", "Set Vertex Shader Failed!"},
        {"DrawIndexedPrimitiveUP", "Render Exhaust Failed!"},
    };
    for (const Case& c : cases)
    {
        D3DState::VertexShader = 0; // forget the cached format so that the call reaches the device
        // Errors and planned failures outlast a case, so both are cleared; otherwise the previous
        // row's failing call would still fail.
        ClearErrors();
        d3d8::testing::ClearFailures();
        d3d8::testing::FailCall(c.Call, D3DERR_INVALIDCALL);
        CExhaust exhaust;
        EXPECT_EQ(exhaust.Render(), D3DERR_INVALIDCALL) << c.Call;
        ASSERT_FALSE(ReportedErrors().empty());
        EXPECT_EQ(ReportedErrors().back(), (ReportedError{"CExhaust::Render", c.Message}));
    }
    d3d8::testing::ClearFailures();
}
} // namespace
