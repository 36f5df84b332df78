/*
 * Queues quads in a CBillboard, renders them on a device whose calls are logged, and reads back
 * the vertices, indices and render states of the recorded draws. Data runs from AddBillboard or
 * AddBillboardFrame through Render into Draws(), where QuadOf cuts out the four vertices of one
 * quad. Tests that draw first need a device, loaded buffers, an open scene and a view matrix,
 * which Prepare sets up in that order. The log is cleared just before the part under test, so that
 * setup calls do not count.
 */
#include "GraphicsFixture.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
using namespace d3d8::testing;

// Mirrors the bytes of one recorded vertex, so field order and size matter: 12 for the position, 4
// for the colour and 8 for the texture coordinates make the stride of 24 checked below.
struct Vertex
{
    float x, y, z;
    D3DCOLOR Color;
    float u, v;
};

const D3DXQUATERNION Identity(0.0f, 0.0f, 0.0f, 1.0f);
// Sizes are half extents, so this one gives a quad 2 wide and 2 high.
const D3DXVECTOR3 Unit(1.0f, 1.0f, 0.0f);

class BillboardTest : public GraphicsTest
{
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        m_batch = std::make_unique<CBillboard>();
    }
    void TearDown() override
    {
        // The batch goes before the base fixture is torn down, the reverse of the order in SetUp.
        m_batch.reset();
        GraphicsTest::TearDown();
    }

    // A device, the batch's buffers and a camera looking along world z.
    void Prepare()
    {
        CreateDevice();
        ASSERT_EQ(m_batch->LoadDynamics(), S_OK);
        BeginScene();
        SetupViewMatrix(D3DXVECTOR3(0.0f, 0.0f, -100.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                        D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        ClearLog();
    }

    // The four vertices a draw of quad `quad` used.
    static std::vector<Vertex> QuadOf(const Draw& draw)
    {
        std::vector<Vertex> quad(4);
        // minIndex counts from the start of the vertex buffer, while the recorded bytes begin at
        // firstVertex. With minIndex 4 and firstVertex 0 the quad starts at byte 4 * 24 = 96.
        const std::size_t offset = std::size_t{draw.minIndex - draw.firstVertex} * sizeof(Vertex);
        EXPECT_GE(draw.vertices.size(), offset + 4 * sizeof(Vertex));
        std::memcpy(quad.data(), draw.vertices.data() + offset, 4 * sizeof(Vertex));
        return quad;
    }

    std::unique_ptr<CBillboard> m_batch;
};

TEST_F(BillboardTest, LoadMakesTheBuffersOnceWithTheIndexPattern)
{
    CreateDevice();
    ASSERT_EQ(m_batch->LoadDynamics(), S_OK);
    // The second load must succeed without creating anything, which the two counts of 1 below
    // show.
    ASSERT_EQ(m_batch->LoadDynamics(), S_OK);
    ASSERT_EQ(CallCount("CreateVertexBuffer"), 1);
    ASSERT_EQ(CallCount("CreateIndexBuffer"), 1);
    const Call vertexBuffer = CallsNamed("CreateVertexBuffer")[0];
    // Room for a full batch: 3000 quads * 4 vertices * 24 bytes.
    EXPECT_EQ(vertexBuffer.args[0], 288000u);
    EXPECT_EQ(vertexBuffer.args[1], DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});
    EXPECT_EQ(vertexBuffer.args[2], 0x142u);
    EXPECT_EQ(vertexBuffer.args[3], DWORD{D3DPOOL_DEFAULT});
    const Call indexBuffer = CallsNamed("CreateIndexBuffer")[0];
    // 3000 quads * 6 indices * 2 bytes for a 16-bit index.
    EXPECT_EQ(indexBuffer.args[0], 36000u);
    EXPECT_EQ(indexBuffer.args[2], DWORD{D3DFMT_INDEX16});

    // Two quads drawn: each draw uses its own six indices of the pattern.
    BeginScene();
    SetupViewMatrix(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    m_batch->AddBillboard(400, D3DXVECTOR3(0, 0, 0), 0xffffffff, Unit, Identity);
    m_batch->AddBillboard(400, D3DXVECTOR3(5, 0, 0), 0xffffffff, Unit, Identity);
    ClearLog();
    ASSERT_EQ(m_batch->Render(), S_OK);
    ASSERT_EQ(Draws().size(), 2u);
    const Draw& second = Draws()[1];
    EXPECT_EQ(second.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(second.minIndex, 4u);
    EXPECT_EQ(second.numVertices, 4u);
    EXPECT_EQ(second.startIndex, 6u);
    EXPECT_EQ(second.primitiveCount, 2u);
    // The pattern 0, 1, 2, 1, 3, 2 moved up by the four vertices of the first quad. With corners
    // stored bottom-left, top-left, bottom-right, top-right, both triangles wind clockwise and
    // share the edge from top-left to bottom-right.
    EXPECT_EQ(second.indices, (std::vector<WORD>{4, 5, 6, 5, 7, 6}));

    m_batch->UnloadDynamics();
    EXPECT_EQ(LiveObjectReport().find("Buffer"), std::string::npos);
}

// A half-made index buffer is not kept: the next load makes it again and writes the pattern.
TEST_F(BillboardTest, AFailedIndexBufferLockOrUnlockLeavesNoBufferForTheNextLoad)
{
    const struct
    {
        const char* call;
        const char* message;
    } cases[] = {{"IndexBuffer::Lock", "Lock Index Buffer Failed!"},
                 {"IndexBuffer::Unlock", "Unlock Index Buffer Failed!"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        CreateDevice();
        FailCall(c.call, D3DERR_INVALIDCALL);
        EXPECT_EQ(m_batch->LoadDynamics(), D3DERR_INVALIDCALL);
        EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{"CBillboard::LoadDynamics", c.message}}));
        ClearFailures();
        // Counting from here makes the check independent of how many buffers earlier attempts and
        // cases have created.
        const int made = CallCount("CreateIndexBuffer");
        ASSERT_EQ(m_batch->LoadDynamics(), S_OK);
        EXPECT_EQ(CallCount("CreateIndexBuffer"), made + 1);

        BeginScene();
        SetupViewMatrix(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
        m_batch->AddBillboard(400, D3DXVECTOR3(0, 0, 0), 0xffffffff, Unit, Identity);
        m_batch->AddBillboard(400, D3DXVECTOR3(5, 0, 0), 0xffffffff, Unit, Identity);
        ClearLog();
        ASSERT_EQ(m_batch->Render(), S_OK);
        ASSERT_EQ(Draws().size(), 2u);
        EXPECT_EQ(Draws()[1].indices, (std::vector<WORD>{4, 5, 6, 5, 7, 6}));
        // A load that finds its buffers makes none, so they are dropped here to let the next case
        // reach the call it makes fail.
        m_batch->UnloadDynamics();
    }
}

// The entry's own turn happens in the quad's plane, before the quad is turned to face the camera:
// seen along world x with the entry turned a quarter about its z, the 20 by 10 quad stands 10 wide
// and 20 high.
TEST_F(BillboardTest, AnEntrysOwnTurnIsInItsPlaneUnderACameraLookingAlongX)
{
    CreateDevice();
    ASSERT_EQ(m_batch->LoadDynamics(), S_OK);
    BeginScene();
    SetupViewMatrix(D3DXVECTOR3(-100.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                    D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    ClearLog();
    const float half = std::sqrt(0.5f);
    // A quaternion holds the sine and cosine of half the angle. Both are sqrt(0.5) at 45 degrees,
    // so this is a turn of 90 degrees about z.
    const D3DXQUATERNION quarterAboutZ(0.0f, 0.0f, half, half);
    const D3DXVECTOR3 position(3.0f, 4.0f, 5.0f);
    m_batch->AddBillboard(400, position, 0xffffffff, D3DXVECTOR3(10.0f, 5.0f, 0.0f), quarterAboutZ);
    ASSERT_EQ(m_batch->Render(), S_OK);
    ASSERT_EQ(Draws().size(), 1u);
    const std::vector<Vertex> quad = QuadOf(Draws()[0]);
    // Corner (cx, cy) of the quad: scaled to (10 cx, 5 cy), turned to (-5 cy, 10 cx), then the
    // camera's right (world -z) and up (world y) carry it.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        // The camera looks along x, so the whole quad lies at the x of its centre. For corner (-1,
        // -1) the next two checks give y = 4 - 10 = -6 and z = 5 - 5 = 0.
        EXPECT_NEAR(quad[k].x, position.x, 1e-4f);
        EXPECT_NEAR(quad[k].y, position.y + 10.0f * corners[k][0], 1e-4f);
        EXPECT_NEAR(quad[k].z, position.z + 5.0f * corners[k][1], 1e-4f);
    }
}

// Fixes the corner order, the half-extent meaning of the size and the texture directions: u grows
// to the right and v grows downwards, so the top corners have v = 0. The x range follows as 3 - 10
// = -7 to 3 + 10 = 13.
TEST_F(BillboardTest, AQuadSpansTwiceItsSizeFacingTheCamera)
{
    Prepare();
    const D3DCOLOR color = 0x80ff8000;
    m_batch->AddBillboard(400, D3DXVECTOR3(3.0f, 4.0f, 5.0f), color, D3DXVECTOR3(10.0f, 5.0f, 0.0f),
                          Identity);
    ASSERT_EQ(m_batch->Render(), S_OK);
    ASSERT_EQ(Draws().size(), 1u);
    const std::vector<Vertex> quad = QuadOf(Draws()[0]);
    // Bottom-left, top-left, bottom-right, top-right of a 20 by 10 rectangle around (3, 4, 5).
    const float expected[4][4] = {{-7, -1, 0, 1}, {-7, 9, 0, 0}, {13, -1, 1, 1}, {13, 9, 1, 0}};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(quad[k].x, expected[k][0], 1e-4f);
        EXPECT_NEAR(quad[k].y, expected[k][1], 1e-4f);
        EXPECT_NEAR(quad[k].z, 5.0f, 1e-4f);
        EXPECT_EQ(quad[k].u, expected[k][2]);
        EXPECT_EQ(quad[k].v, expected[k][3]);
        EXPECT_EQ(quad[k].Color, color);
    }
    // A successful Render empties the batch; a failed one keeps it, as a later test checks.
    EXPECT_EQ(m_batch->GetCount(), 0);
}

TEST_F(BillboardTest, AtlasFramesFoldIntoTheSixteenCells)
{
    Prepare();
    // The first three all land in cell 5: 21 leaves 5 after division by 16, and -5 counts by its
    // magnitude. Wrapping -5 upwards would give 11, a different cell.
    const std::int16_t frames[] = {5, -5, 21, 0, 15};
    for (std::int16_t frame : frames)
        m_batch->AddBillboardFrame(400, frame, D3DXVECTOR3(0, 0, 0), 0xffffffff, Unit, Identity);
    ASSERT_EQ(m_batch->Render(), S_OK);
    ASSERT_EQ(Draws().size(), 5u);
    struct Cell
    {
        float Left, Top;
    };
    const Cell cells[] = {{0.25f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.25f}, {0.0f, 0.0f}, {0.75f, 0.75f}};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(frames[i]);
        const std::vector<Vertex> quad = QuadOf(Draws()[i]);
        // Quarters are exact in binary floating point, so the coordinates can be compared with
        // EXPECT_EQ.
        const float left = cells[i].Left, right = left + 0.25f, top = cells[i].Top, bottom = top + 0.25f;
        EXPECT_EQ(quad[0].u, left);
        EXPECT_EQ(quad[0].v, bottom);
        EXPECT_EQ(quad[1].u, left);
        EXPECT_EQ(quad[1].v, top);
        EXPECT_EQ(quad[2].u, right);
        EXPECT_EQ(quad[2].v, bottom);
        EXPECT_EQ(quad[3].u, right);
        EXPECT_EQ(quad[3].v, top);
    }
}

// Frame k is the cell in column k mod 4 and row k div 4, rows from the top of the atlas, each cell a
// quarter of the texture wide and high; frames whose row and column differ tell the two apart.
TEST_F(BillboardTest, AtlasFramesTakeTheirColumnFromTheRemainderAndTheirRowFromTheQuotient)
{
    Prepare();
    // The pairs 1 and 4, 11 and 14, and 3 and 12 are mirror images across the atlas diagonal, so
    // swapping row and column would fail on them. Frame 6, for example, has column 2 and row 1,
    // hence left 0.5 and top 0.25.
    const struct
    {
        std::int16_t Frame;
        float U0, V0, U1, V1; // left, top, right, bottom
    } cases[] = {
        {1, 0.25f, 0.0f, 0.5f, 0.25f},  {4, 0.0f, 0.25f, 0.25f, 0.5f},  {6, 0.5f, 0.25f, 0.75f, 0.5f},
        {14, 0.5f, 0.75f, 0.75f, 1.0f}, {11, 0.75f, 0.5f, 1.0f, 0.75f}, {3, 0.75f, 0.0f, 1.0f, 0.25f},
        {12, 0.0f, 0.75f, 0.25f, 1.0f},
    };
    for (const auto& c : cases)
        m_batch->AddBillboardFrame(400, c.Frame, D3DXVECTOR3(0, 0, 0), 0xffffffff, Unit, Identity);
    ASSERT_EQ(m_batch->Render(), S_OK);
    ASSERT_EQ(Draws().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.Frame);
        const std::vector<Vertex> quad = QuadOf(Draws()[i]);
        // Bottom-left, top-left, bottom-right, top-right.
        const float expected[4][2] = {{c.U0, c.V1}, {c.U0, c.V0}, {c.U1, c.V1}, {c.U1, c.V0}};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(quad[k].u, expected[k][0]) << "corner " << k;
            EXPECT_EQ(quad[k].v, expected[k][1]) << "corner " << k;
        }
    }
}

TEST_F(BillboardTest, TheBatchHoldsThreeThousandAndDropsTheRest)
{
    Prepare();
    // The loop runs to Capacity inclusive, so it adds one entry too many, at x = 3000, which must
    // be dropped.
    for (int i = 0; i <= CBillboard::Capacity; ++i)
        m_batch->AddBillboard(400, D3DXVECTOR3(static_cast<float>(i), 0.0f, 0.0f), 0xffffffff, Unit,
                              Identity);
    EXPECT_EQ(m_batch->GetCount(), CBillboard::Capacity);
    ASSERT_EQ(m_batch->Render(), S_OK);
    ASSERT_EQ(Draws().size(), std::size_t{CBillboard::Capacity});
    // The last one drawn is the 3000th added.
    const std::vector<Vertex> last = QuadOf(Draws().back());
    // The left edge lies one half extent from the centre, at 2998. Floats of this magnitude are
    // about 0.00024 apart, hence a wider tolerance than in the other tests.
    EXPECT_NEAR(last[0].x, 2999.0f - 1.0f, 1e-2f);
    EXPECT_EQ(Draws().back().minIndex, 4u * 2999u);
    // Overflow is silent: the surplus entry is ignored without a reported error.
    EXPECT_TRUE(ReportedErrors().empty());
}

// The texture id given to an entry selects its blending and depth writes. Putting a 400 between
// two 301s shows that states switch per entry and that equal ids are not grouped together.
TEST_F(BillboardTest, EntriesChooseTheirBlendingAndDrawInOrder)
{
    Prepare();
    m_batch->AddBillboard(301, D3DXVECTOR3(0, 0, 0), 0xffffffff, Unit, Identity);
    m_batch->AddBillboard(400, D3DXVECTOR3(0, 0, 0), 0xffffffff, Unit, Identity);
    m_batch->AddBillboard(301, D3DXVECTOR3(0, 0, 0), 0xffffffff, Unit, Identity);
    ASSERT_EQ(m_batch->Render(), S_OK);
    ASSERT_EQ(Draws().size(), 3u);
    struct Expected
    {
        DWORD DestBlend, ZWrite;
    };
    const Expected expected[] = {
        {D3DBLEND_INVSRCALPHA, TRUE}, {D3DBLEND_DESTALPHA, FALSE}, {D3DBLEND_INVSRCALPHA, TRUE}};
    for (int i = 0; i < 3; ++i)
    {
        const d3d8::DeviceState& state = Draws()[i].state;
        EXPECT_EQ(state.renderStates[D3DRS_ALPHABLENDENABLE], DWORD{TRUE}) << i;
        EXPECT_EQ(state.renderStates[D3DRS_DESTBLEND], expected[i].DestBlend) << i;
        EXPECT_EQ(state.renderStates[D3DRS_ZWRITEENABLE], expected[i].ZWrite) << i;
        EXPECT_EQ(Draws()[i].fvf, 0x142u);
        EXPECT_EQ(Draws()[i].stride, 24u);
    }
    // Afterwards: reinforced blending, no z writes, the last entry's texture id remembered.
    EXPECT_EQ(State().renderStates[D3DRS_DESTBLEND], DWORD{D3DBLEND_DESTALPHA});
    // The last draw ran with z writes on, so FALSE here shows that Render sets the state again
    // after drawing.
    EXPECT_EQ(State().renderStates[D3DRS_ZWRITEENABLE], DWORD{FALSE});
    EXPECT_EQ(TextureManager.GetCurrentId(), 301);
}

TEST_F(BillboardTest, AnEmptyBatchBindsItsBuffersAndDrawsNothing)
{
    Prepare();
    // Starts from the opposite of the states expected below, so that those checks can pass only if
    // Render changes them even without entries.
    ASSERT_EQ(TurnOnZBufferWrites(), S_OK);
    ASSERT_EQ(SetNoAlphaBlending(), S_OK);
    ClearLog();
    ASSERT_EQ(m_batch->Render(), S_OK);
    EXPECT_EQ(CallCount("VertexBuffer::Lock"), 1);
    EXPECT_EQ(CallCount("VertexBuffer::Unlock"), 1);
    EXPECT_TRUE(Draws().empty());
    EXPECT_NE(State().streamSource, nullptr);
    EXPECT_EQ(State().streamStride, 24u);
    EXPECT_NE(State().indices, nullptr);
    EXPECT_EQ(State().vertexShader, 0x142u);
    EXPECT_EQ(State().renderStates[D3DRS_ALPHABLENDENABLE], DWORD{TRUE});
    EXPECT_EQ(State().renderStates[D3DRS_DESTBLEND], DWORD{D3DBLEND_DESTALPHA});
    EXPECT_EQ(State().renderStates[D3DRS_ZWRITEENABLE], DWORD{FALSE});
    // Discarding gives up the old contents of the buffer, so the driver need not wait for draws
    // still reading them.
    EXPECT_EQ(CallsNamed("VertexBuffer::Lock")[0].args.back(), DWORD{D3DLOCK_DISCARD});
}

TEST_F(BillboardTest, AFailedDrawKeepsTheBatchAndMissingBuffersDrawNothing)
{
    Prepare();
    m_batch->AddBillboard(400, D3DXVECTOR3(0, 0, 0), 0xffffffff, Unit, Identity);
    FailCall("DrawIndexedPrimitive", D3DERR_INVALIDCALL);
    // The device's error code comes back unchanged and the entry stays queued.
    EXPECT_EQ(m_batch->Render(), D3DERR_INVALIDCALL);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CBillboard::Render", "Render Billboard Failed!"}}));
    EXPECT_EQ(m_batch->GetCount(), 1);
    ClearFailures();

    m_batch->UnloadDynamics();
    ClearLog();
    // Without buffers Render still reports success, so S_OK alone does not mean that the entries
    // were drawn; the unchanged count shows they were not.
    EXPECT_EQ(m_batch->Render(), S_OK);
    EXPECT_TRUE(Calls().empty() || CallCount("DrawIndexedPrimitive") == 0);
    EXPECT_EQ(m_batch->GetCount(), 1);
}

// Needs no device, since only the stored entries are touched. The entry is first filled with
// values that differ from the reset ones, so that an untouched field would show up.
TEST_F(BillboardTest, ResetEntriesHoldTheResetValues)
{
    m_batch->AddBillboardFrame(400, 7, D3DXVECTOR3(1, 2, 3), 0x12345678, Unit, Identity);
    m_batch->ResetAllEntries(0);
    EXPECT_EQ(m_batch->GetCount(), 0);
    // Entry 0 can still be read although the count is 0.
    const BillboardEntry& entry = m_batch->GetEntry(0);
    EXPECT_EQ(entry.TextureId, NoTexture);
    EXPECT_EQ(entry.Position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(entry.Color, 0xffffffffu);
    EXPECT_EQ(entry.Size, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(entry.Orientation.w, 0.0f); // the zero quaternion, not the identity
    EXPECT_EQ(entry.Frame, -1);
}
} // namespace
