/*
 * Checks the trail list from buffer creation to the last fade, mostly through the calls and
 * vertices that the recording device kept. A segment is drawn from ten vertices and 24 indices,
 * and much of the arithmetic below follows from those two numbers. Segment builds the test
 * geometry, Load prepares a device with a loaded list and a clean log, and AddVisible fills that
 * list with segments ahead of the camera. The fading, removal and capacity tests use lists that
 * were never loaded, since that part needs no device.
 */
#include "SceneryFixture.h"

#include "graphics/TextureManager.h"
#include "world/Trail.h"

#include <algorithm>
#include <memory>

namespace
{
using namespace d3d8::testing;

// Mirrors format 0x142 (position, diffuse colour, one texture coordinate pair) in that order and
// in 24 bytes. VerticesOf copies raw bytes into it, so a change of layout here would misread the
// draws.
struct TrailVertex
{
    float x, y, z;
    D3DCOLOR Color;
    float u, v;
};

// A segment along z with its head at (x, 0, z), its tail length behind it, edges one unit out.
CTrail* Segment(float x, float z, float length, int alpha = 255, int fadeStep = 75)
{
    // The caller owns the segment until AddTrail accepts it.
    auto* segment = new CTrail(alpha, fadeStep, D3DXVECTOR3(x, 0.0f, z));
    const D3DXVECTOR3 head(x, 0.0f, z);
    const D3DXVECTOR3 tail(x, 0.0f, z - length);
    const D3DXVECTOR3 a1(1.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 a2(0.0f, 1.0f, 0.0f);
    // Each end is passed as its centre, then plus and minus a2, then plus and minus a1, the head
    // before the tail.
    segment->SetGeometry(head, head + a2, head - a2, head + a1, head - a1, tail, tail + a2, tail - a2,
                         tail + a1, tail - a1);
    return segment;
}

class TrailTest : public SceneryTest
{
protected:
    void TearDown() override
    {
        // The list holds device buffers, so it has to go before the base class releases the
        // device. Left to the fixture's destructor it would go too late.
        m_list.reset();
        SceneryTest::TearDown();
    }

    // A loaded list of that capacity, the camera at the origin looking along +z.
    void Load(int capacity = 2500)
    {
        Prepare();
        m_list = std::make_unique<CTrailList>(capacity);
        ASSERT_EQ(m_list->LoadDynamics(), S_OK) << ::testing::PrintToString(ReportedErrors());
        // Drops the calls and traces of loading, so a test sees only what its own Render did.
        ClearLog();
        ForgetTraces();
    }

    void AddVisible(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(m_list->AddTrail(Segment(0.0f, 10.0f + static_cast<float>(i), 1.0f)));
    }

    std::unique_ptr<CTrailList> m_list;
};

TEST_F(TrailTest, LoadMakesBuffersForTheWholeCapacity)
{
    Prepare();
    CTrailList list(2500);
    ASSERT_EQ(list.LoadDynamics(), S_OK);
    const Call vertexBuffer = CallsNamed("CreateVertexBuffer").at(0);
    // 2500 segments of 10 vertices of 24 bytes.
    EXPECT_EQ(vertexBuffer.args[0], 600000u);
    EXPECT_EQ(vertexBuffer.args[1], DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});
    EXPECT_EQ(vertexBuffer.args[2], 0x142u);
    EXPECT_EQ(vertexBuffer.args[3], DWORD{D3DPOOL_DEFAULT});
    const Call indexBuffer = CallsNamed("CreateIndexBuffer").at(0);
    // 2500 segments of 24 two-byte indices.
    EXPECT_EQ(indexBuffer.args[0], 120000u);
    EXPECT_EQ(indexBuffer.args[1], DWORD{D3DUSAGE_WRITEONLY});
    EXPECT_EQ(indexBuffer.args[2], DWORD{D3DFMT_INDEX16});
    EXPECT_EQ(indexBuffer.args[3], DWORD{D3DPOOL_DEFAULT});
    EXPECT_NE(TextureManager.GetTexture(300), nullptr);
    EXPECT_EQ(Traces("CTrailList::LoadDynamics"),
              (std::vector<std::string>{"Entering CTrailList::LoadDynamics!",
                                        "Leaving CTrailList::LoadDynamics!"}));

    list.UnloadDynamics();
    EXPECT_EQ(TextureManager.GetTexture(300), nullptr);
}

TEST_F(TrailTest, AFullListDrawsInBatchesOfAHundredOverTheIndexPattern)
{
    Load();
    AddVisible(2500);
    ASSERT_EQ(m_list->Render(), S_OK);
    ASSERT_EQ(Draws().size(), 25u);
    for (std::size_t k = 0; k < Draws().size(); ++k)
    {
        const Draw& draw = Draws()[k];
        EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
        // A hundred segments advance the vertices by 1000 and the indices by 2400, and make 800
        // triangles, eight for each segment.
        EXPECT_EQ(draw.minIndex, 1000u * k);
        EXPECT_EQ(draw.numVertices, 1000u);
        EXPECT_EQ(draw.startIndex, 2400u * k);
        EXPECT_EQ(draw.primitiveCount, 800u);
        EXPECT_EQ(draw.stride, 24u);
        EXPECT_EQ(draw.fvf, 0x142u);
    }
    // Each segment's edges make quads with its centre line, ten vertices further per segment.
    const std::vector<WORD>& last = Draws().back().indices;
    ASSERT_EQ(last.size(), 2400u);
    // The last batch starts at segment 2400, so its first vertex is 24000. The indices are
    // absolute and not relative to the batch.
    const WORD b = 24000;
    const std::vector<WORD> first(last.begin(), last.begin() + 24);
    // Points come in tail and head pairs: 0 and 1, 2 and 3, 4 and 5, 6 and 7 are the four edges, 8
    // and 9 the centre line. Two triangles join each edge to the centre.
    EXPECT_EQ(first, (std::vector<WORD>{WORD(b),     WORD(b + 8), WORD(b + 1), WORD(b + 1), WORD(b + 8),
                                        WORD(b + 9), WORD(b + 9), WORD(b + 8), WORD(b + 2), WORD(b + 9),
                                        WORD(b + 2), WORD(b + 3), WORD(b + 4), WORD(b + 8), WORD(b + 5),
                                        WORD(b + 5), WORD(b + 8), WORD(b + 9), WORD(b + 9), WORD(b + 8),
                                        WORD(b + 6), WORD(b + 9), WORD(b + 6), WORD(b + 7)}));
    // Segment 2499 ends at vertex 24999, which still fits a 16-bit index. A list of more than 6553
    // segments would not.
    EXPECT_EQ(*std::max_element(last.begin(), last.end()), 24999);

    const Call world = CallsNamed("SetTransform").at(0);
    EXPECT_EQ(world.args[0], DWORD{D3DTS_WORLD});
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(MatrixOf(world), identity);
}

TEST_F(TrailTest, OneHundredAndFiftySegmentsTakeTwoDraws)
{
    Load();
    AddVisible(150);
    ASSERT_EQ(m_list->Render(), S_OK);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].minIndex, 0u);
    EXPECT_EQ(Draws()[0].primitiveCount, 800u);
    EXPECT_EQ(Draws()[1].minIndex, 1000u);
    // The second draw covers only the 50 segments left over: 500 vertices and 400 triangles.
    EXPECT_EQ(Draws()[1].numVertices, 500u);
    EXPECT_EQ(Draws()[1].startIndex, 2400u);
    EXPECT_EQ(Draws()[1].primitiveCount, 400u);
    EXPECT_EQ(Traces("CTrailList::Render"),
              (std::vector<std::string>{"Entering CTrailList::Render!", "Leaving CTrailList::Render!"}));
}

TEST_F(TrailTest, HeadAndTailColoursAndTheTextureBands)
{
    struct Case
    {
        const char* what;
        int fades;
        int first;
        int head;
        int tail;
        float edge1, edge2, centre;
        D3DCOLOR headCentre;
    };
    // The head's alpha is 200 less 75 for each fade, and the tail's is one step lower but not
    // below 0: 200 and 125, then 125 and 50, then 50 and 0. The first segment of a shot has a tail
    // of 0 at once, so the trail begins transparent. An unfaded segment also has its own texture
    // band and a white head centre.
    const Case cases[] = {
        {"new", 0, 0, 200, 125, 0.05f, 0.2f, 0.125f, 0xc8ffffff},
        {"faded once", 1, 0, 125, 50, 0.3f, 0.45f, 0.375f, 0x7d445566},
        {"faded twice: tail below 0", 2, 0, 50, 0, 0.3f, 0.45f, 0.375f, 0x32445566},
        {"first of its shot", 0, 1, 200, 0, 0.05f, 0.2f, 0.125f, 0xc8ffffff},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Load(10);
        CTrail* segment = Segment(0.0f, 10.0f, 3.0f, 200, 75);
        segment->Color1 = 0xff112233;
        segment->Color2 = 0xff445566;
        segment->First = c.first;
        for (int k = 0; k < c.fades; ++k)
            segment->Fade();
        ASSERT_TRUE(m_list->AddTrail(segment));
        ASSERT_EQ(m_list->Render(), S_OK);
        ASSERT_EQ(Draws().size(), 1u);
        const std::vector<TrailVertex> v = VerticesOf<TrailVertex>(Draws()[0]);
        ASSERT_GE(v.size(), 10u);
        // Odd points lie at the head, even ones at the tail.
        for (int point : {1, 3, 5, 7})
        {
            EXPECT_EQ(v[point].Color, (D3DCOLOR(c.head) << 24) | 0x112233u) << point;
            EXPECT_FLOAT_EQ(v[point].u, 0.01f);
        }
        for (int point : {0, 2, 4, 6})
        {
            EXPECT_EQ(v[point].Color, (D3DCOLOR(c.tail) << 24) | 0x112233u) << point;
            EXPECT_FLOAT_EQ(v[point].u, 0.99f);
        }
        // Only the head's centre turns white on a new segment; the tail's keeps Color2.
        EXPECT_EQ(v[8].Color, (D3DCOLOR(c.tail) << 24) | 0x445566u);
        EXPECT_EQ(v[9].Color, c.headCentre);
        // The edges at -a1 and +a2 take one side of the band, those at +a1 and -a2 the other, and
        // the centre line runs halfway: (0.05 + 0.2) / 2 = 0.125.
        for (int point : {0, 1, 4, 5})
            EXPECT_FLOAT_EQ(v[point].v, c.edge1) << point;
        for (int point : {2, 3, 6, 7})
            EXPECT_FLOAT_EQ(v[point].v, c.edge2) << point;
        EXPECT_FLOAT_EQ(v[8].v, c.centre);
        EXPECT_FLOAT_EQ(v[9].v, c.centre);
        // The points in the order the geometry gave them: -a1, +a1, +a2, -a2 edges, then the centre.
        EXPECT_FLOAT_EQ(v[0].x, -1.0f);
        // The tail lies the length of 3 behind the head at z = 10.
        EXPECT_FLOAT_EQ(v[0].z, 7.0f);
        EXPECT_FLOAT_EQ(v[3].x, 1.0f);
        EXPECT_FLOAT_EQ(v[3].z, 10.0f);
        EXPECT_FLOAT_EQ(v[5].y, 1.0f);
        EXPECT_FLOAT_EQ(v[7].y, -1.0f);
        EXPECT_FLOAT_EQ(v[9].z, 10.0f);
        EXPECT_FLOAT_EQ(segment->Length, 3.0f);
        // Frees the segment too, so its Length has to be read before this.
        m_list.reset();
    }
}

TEST_F(TrailTest, SegmentsBehindTheCameraOrFadedAreNotWritten)
{
    Load();
    m_list->AddTrail(Segment(1.0f, 10.0f, 1.0f));    // ahead
    m_list->AddTrail(Segment(2.0f, -10.0f, 5.0f));   // behind, beyond its length
    m_list->AddTrail(Segment(3.0f, -4.0f, 10.0f));   // behind, within its length of the eye
    m_list->AddTrail(Segment(4.0f, 0.0f, 1.0f));     // level with the eye
    m_list->AddTrail(Segment(5.0f, 10.0f, 1.0f, 0)); // faded out
    ASSERT_EQ(m_list->Render(), S_OK);
    ASSERT_EQ(Draws().size(), 1u);
    // Three of the five segments survive, at eight triangles each. A head behind the eye is still
    // drawn while it is no further back than the segment is long: -4 with length 10 stays, -10
    // with length 5 goes.
    EXPECT_EQ(Draws()[0].primitiveCount, 24u);
    const std::vector<TrailVertex> v = VerticesOf<TrailVertex>(Draws()[0]);
    ASSERT_GE(v.size(), 30u);
    // Vertices 9, 19 and 29 are the head centres, and their x tells which segment was written. The
    // survivors are packed without gaps, in the order they were added.
    EXPECT_FLOAT_EQ(v[9].x, 1.0f);
    EXPECT_FLOAT_EQ(v[19].x, 3.0f);
    EXPECT_FLOAT_EQ(v[29].x, 4.0f);
}

TEST_F(TrailTest, EmptyOrHiddenListsLeaveTheDeviceAlone)
{
    Load();
    ASSERT_EQ(m_list->Render(), S_OK);
    EXPECT_EQ(Traces("CTrailList::Render"),
              (std::vector<std::string>{"Entering CTrailList::Render!", "No Trails - Leaving Render!"}));
    EXPECT_EQ(CallCount("VertexBuffer::Lock"), 0);

    ForgetTraces();
    // These two make the list non-empty, but one lies behind the camera and the other has an alpha
    // below 0. Render finds that out only on going through them, hence the different trace.
    m_list->AddTrail(Segment(0.0f, -50.0f, 1.0f));
    m_list->AddTrail(Segment(0.0f, 50.0f, 1.0f, -20));
    ASSERT_EQ(m_list->Render(), S_OK);
    EXPECT_EQ(
        Traces("CTrailList::Render"),
        (std::vector<std::string>{"Entering CTrailList::Render!", "No Trails to Render - Leaving Render!"}));
    EXPECT_EQ(CallCount("SetStreamSource"), 0);
    EXPECT_EQ(CallCount("SetIndices"), 0);
    EXPECT_TRUE(Draws().empty());

    // Unloaded (around a device reset), the list has nothing to draw with and draws nothing.
    m_list->UnloadDynamics();
    // Visible segments are added so that the silence below can come only from the missing buffers.
    AddVisible(3);
    ClearLog();
    EXPECT_EQ(m_list->Render(), S_OK);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(TrailTest, DrawnLifetimesByFadeStepAndRemovalAtZero)
{
    struct Case
    {
        int alpha;
        int fadeStep;
        // The number of steps needed to bring alpha to 0 or less: 255, 155, 55 makes three frames
        // at step 100, and 255 / 5 is exactly 51.
        int drawnFrames;
    };
    // Beams, the three bolt types and the slow type; a segment of a shot that died of fading.
    const Case cases[] = {{255, 100, 3}, {255, 75, 4}, {255, 5, 51}, {0, 100, 0}, {-40, 75, 0}};
    for (const Case& c : cases)
    {
        CTrailList list(4);
        list.AddTrail(Segment(0.0f, 10.0f, 1.0f, c.alpha, c.fadeStep));
        int drawn = 0;
        // A frame: the removal pass, then the render, then the fade.
        for (;;)
        {
            // Removal runs before the drawing is counted, so a segment that starts at 0 or below
            // never gets a frame.
            list.RemoveDead();
            if (!list.GetSegments().GetAt(0))
                break;
            ++drawn;
            list.FadeAll();
        }
        EXPECT_EQ(drawn, c.drawnFrames) << c.fadeStep << " from " << c.alpha;
    }

    CTrailList list(4);
    for (int alpha : {1, 0, 2, 0})
        list.AddTrail(Segment(0.0f, 10.0f, 1.0f, alpha));
    list.RemoveDead();
    // The sum is 3 only if the segments with 1 and 2 were kept, in whichever order. GetAt returns
    // null past the last segment, which also ends the loop above.
    EXPECT_EQ(list.GetSegments().GetAt(0)->Alpha + list.GetSegments().GetAt(1)->Alpha, 3);
    EXPECT_EQ(list.GetSegments().GetAt(2), nullptr);
}

TEST_F(TrailTest, AFullListRefusesSegments)
{
    CTrailList list(2);
    // A null is refused and takes up no slot, so two segments still fit afterwards.
    EXPECT_FALSE(list.AddTrail(nullptr));
    EXPECT_TRUE(list.AddTrail(Segment(0, 0, 1)));
    EXPECT_TRUE(list.AddTrail(Segment(0, 0, 1)));
    // A refused segment stays with the caller, who has to delete it.
    std::unique_ptr<CTrail> refused(Segment(0, 0, 1));
    EXPECT_FALSE(list.AddTrail(refused.get()));
    EXPECT_EQ(list.GetSegments().GetAt(2), nullptr);
}

TEST_F(TrailTest, LoadFailuresAreReportedWithTheirStep)
{
    struct Case
    {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"CreateVertexBuffer", "Create Trail Vertex Buffer Failed!"},
        {"CreateIndexBuffer", "Create Trail Index Buffer Failed!"},
        {"CreateTexture", "Load Trail Image Failed!"},
        {"IndexBuffer::Lock", "Lock Index Buffer Failed!"},
        {"IndexBuffer::Unlock", "Unlock Index Buffer Failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        Prepare();
        ClearErrors();
        FailCall(c.call, D3DERR_OUTOFVIDEOMEMORY);
        // A new list for each case, so that nothing created before an earlier failure is reused.
        CTrailList list(10);
        EXPECT_EQ(list.LoadDynamics(), D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_TRUE(Reported("CTrailList::LoadDynamics", c.message))
            << ::testing::PrintToString(ReportedErrors());
        ClearFailures();
        // Must release whatever was created before the failing step; the search for "Buffer"
        // matches vertex and index buffers alike.
        list.UnloadDynamics();
        EXPECT_EQ(LiveObjectReport().find("Buffer"), std::string::npos);
    }
}

TEST_F(TrailTest, RenderFailuresAreReportedWithTheirStep)
{
    struct Case
    {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"VertexBuffer::Lock", "Lock Vertex Buffer Failed!"},
        {"VertexBuffer::Unlock", "Unlock Vertex Buffer Failed!"},
        {"SetStreamSource", "Set Stream Source Failed!"},
        {"SetVertexShader", "Set Vertex Shader Failed!"},
        {"SetIndices", "Set Index Buffer Failed!"},
        {"SetTexture", "Set Trail Texture Failed!"},
        {"DrawIndexedPrimitive", "Render Trails Failed!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The list and its buffers are made anew for each case, so one left locked by a failed
        // Unlock does not spoil the next.
        Load(4);
        AddVisible(2);
        ClearErrors();
        FailCall(c.call, D3DERR_INVALIDCALL);
        EXPECT_EQ(m_list->Render(), D3DERR_INVALIDCALL);
        EXPECT_TRUE(Reported("CTrailList::Render", c.message)) << ::testing::PrintToString(ReportedErrors());
        // The refusal is lifted before the list is destroyed and the next case loads.
        ClearFailures();
        m_list.reset();
    }
}
} // namespace
