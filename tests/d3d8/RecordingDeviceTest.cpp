// The recording backend: scripted adapters and creation, states and their counts, the call and
// draw log, failures on demand, device loss and reset.
#include "tests/d3d8/RecordingFixture.h"

#include <cstring>

using namespace d3d8test;
namespace t = d3d8::testing;

namespace
{
// Four floats and one colour give 4 * 4 + 4 = 20 bytes, which matches D3DFVF_XYZRHW |
// D3DFVF_DIFFUSE (0x004 | 0x040 = 0x44). Adding or reordering a member breaks the match with the
// vertex format and the stride the draw log is checked for.
struct Vertex44
{
    float x, y, z, rhw;
    D3DCOLOR color;
};
} // namespace

// Creation itself is under test, so there is no fixture: each test of this suite resets the
// controls and picks the backend itself, and resets again at the end so that no script or failure
// reaches the next test.
TEST(Direct3DCreate8Test, AnswersOnlyItsSdkVersionAndFailsOnRequest)
{
    t::ResetControls();
    t::UseBackend(t::Backend::Recording);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION - 1), nullptr);
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->Release(), 0u);
    // The version passed next is the right one, so the null result can only come from this
    // failure.
    t::FailCall("Direct3DCreate8", E_FAIL);
    EXPECT_EQ(Direct3DCreate8(220), nullptr);
    EXPECT_EQ(t::LiveObjectReport(), "");
    t::ResetControls();
}

// The two adapters differ in modes, format answers, caps result and description, so a query that
// ignored its adapter number would be caught.
TEST(Direct3DCreate8Test, ScriptedAdaptersAnswerModesCapsFormatsAndIdentifier)
{
    t::ResetControls();
    t::UseBackend(t::Backend::Recording);
    t::AdapterScript first = t::StandardAdapter();
    first.description = "first adapter";
    t::AdapterScript second = t::StandardAdapter();
    // Longer than the fixed Description array of the identifier, which forces the copy to be cut;
    // the length check below then expects one character less than the array, leaving room for the
    // terminator.
    second.description = std::string(600, 'x');
    second.caps.DevCaps = 0;
    second.modes = {{640, 480, 75, D3DFMT_R5G6B5}};
    // The entry decides the answer for this format even though the adapter offers the same format
    // as its display mode.
    second.checkDeviceType = {{D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE}};
    second.capsResult = D3DERR_INVALIDDEVICE;
    t::ScriptAdapters({first, second});

    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_EQ(d3d->GetAdapterCount(), 2u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0), 4u);
    EXPECT_EQ(d3d->GetAdapterModeCount(1), 1u);
    // Adapter 2 is one past the last. The function returns a count and no error code, so a bad
    // adapter number reads as zero modes.
    EXPECT_EQ(d3d->GetAdapterModeCount(2), 0u);

    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->EnumAdapterModes(1, 0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 640u);
    EXPECT_EQ(mode.RefreshRate, 75u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    // The adapter has one mode, so index 0 is valid and index 1 is already past the end.
    EXPECT_EQ(d3d->EnumAdapterModes(1, 1, &mode), D3DERR_INVALIDCALL);

    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, FALSE),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE),
              D3DERR_NOTAVAILABLE);

    D3DCAPS8 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDDEVICE);

    D3DADAPTER_IDENTIFIER8 id{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "first adapter");
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_EQ(std::strlen(id.Description), sizeof id.Description - 1); // cut, terminated
    d3d->Release();
    t::ResetControls();
}

// Plays a caller that falls back from pure to hardware to software vertex processing, then checks
// that failed attempts are logged beside the successful one.
TEST(Direct3DCreate8Test, CreateDeviceFollowsTheScriptAndRecordsEveryAttempt)
{
    t::ResetControls();
    t::UseBackend(t::Backend::Recording);
    IDirect3D8* d3d = Direct3DCreate8(220);
    // One result is used per CreateDevice call, in this order, so the third attempt is the first
    // to yield a device.
    t::ScriptCreateDevice({D3DERR_OUTOFVIDEOMEMORY, E_FAIL, D3D_OK});
    D3DPRESENT_PARAMETERS pp = GamePresentParameters();
    const DWORD pure = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    ASSERT_EQ(pure, 0x50u);

    // A non-null start value shows that the failing call itself writes null to the output. It must
    // never be dereferenced.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), pure, &pp, &device),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        E_FAIL);
    // Changed for the third attempt only, so its log entry shows that the parameters of that very
    // call were recorded; the D16 depth format still comes from GamePresentParameters.
    pp.BackBufferFormat = D3DFMT_R5G6B5;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
        D3D_OK);
    EXPECT_EQ(t::LastDevice(), device);

    const auto& attempts = t::CreateDeviceAttempts();
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts[0].behaviorFlags, 0x50u);
    EXPECT_EQ(attempts[0].result, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(attempts[1].behaviorFlags, 0x40u);
    EXPECT_EQ(attempts[2].behaviorFlags, 0x20u);
    EXPECT_EQ(attempts[2].parameters.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(attempts[2].parameters.AutoDepthStencilFormat, D3DFMT_D16);
    device->Release();

    // Without exactly one kind of vertex processing there is no device.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_PUREDEVICE, &pp, &device),
              D3DERR_INVALIDCALL);
    // The three scripted results are used up by now, so this answer comes from the device type.
    // The flags alone are valid, hence D3DERR_NOTAVAILABLE and not the D3DERR_INVALIDCALL given
    // for bad flags.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, FakeWindow(), 0x40, &pp, &device), D3DERR_NOTAVAILABLE);
    // The one device made here has been released, and the two refused calls put nothing in its
    // place.
    EXPECT_EQ(t::LastDevice(), nullptr);
    d3d->Release();
    t::ResetControls();
}

// Tests read states nobody has set, both directly and through the state kept with each draw, so
// the start values must be those Direct3D documents and not zeros.
TEST_F(RecordingTest, NewDeviceHasDirect3DDefaults)
{
    struct Case
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // States that carry a float are stored as its bit pattern in a DWORD: 1.0f is 0x3f800000, not
    // 1, so these rows go through FloatBits.
    const Case cases[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},           {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},       {D3DRS_LIGHTING, TRUE},
        {D3DRS_SPECULARENABLE, FALSE},         {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ALPHABLENDENABLE, FALSE},       {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_NORMALIZENORMALS, FALSE},       {D3DRS_POINTSIZE, d3d8::FloatBits(1.0f)},
        {D3DRS_FOGEND, d3d8::FloatBits(1.0f)}, {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    };
    // EXPECT keeps the loop going, so one wrong default does not hide the others, and the message
    // names the state.
    for (const Case& c : cases)
        EXPECT_EQ(State().renderStates[c.state], c.value) << "render state " << c.state;
    // Stage 0 is active and stage 1 ends the chain, so a new device blends a single texture.
    EXPECT_EQ(State().stageStates[0][D3DTSS_COLOROP], D3DTOP_MODULATE);
    EXPECT_EQ(State().stageStates[1][D3DTSS_COLOROP], D3DTOP_DISABLE);
    EXPECT_EQ(State().stageStates[0][D3DTSS_MINFILTER], D3DTEXF_POINT);
    // A stage reads the coordinate set of its own number, so a zero-filled table would be wrong
    // for stage 1.
    EXPECT_EQ(State().stageStates[1][D3DTSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(State().viewport.Width, 800u);
    EXPECT_EQ(State().viewport.MaxZ, 1.0f);
    // The default ramp is the identity, whose last entry is 255 * 257 = 65535.
    EXPECT_EQ(State().gammaRamp.green[255], 65535);
    // A 1 on the diagonal tells an identity matrix from one that was merely zeroed.
    EXPECT_EQ(State().transforms[D3DTS_WORLD]._44, 1.0f);
}

// The same few setters are checked in three places: the state holds the last value, the set counts
// hold how often it was set, and the call log holds the order and the arguments.
TEST_F(RecordingTest, KeepsStatesCountsSetsAndLogsCallsInOrder)
{
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // This restores the default, so the value alone would look untouched; only the count of 2
    // shows that both calls arrived.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Stage 1 already has this value by default, yet the call must count: sets are counted whether
    // or not they change anything.
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    D3DMATRIX view{};
    view._41 = 5.0f;
    device->SetTransform(D3DTS_VIEW, &view);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Range = 100.0f;
    device->SetLight(3, &light);
    device->LightEnable(3, TRUE);

    EXPECT_EQ(State().renderStates[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
    EXPECT_EQ(t::SetCountsOf(device).renderStates[D3DRS_LIGHTING], 2);
    EXPECT_EQ(t::SetCountsOf(device).renderStates[D3DRS_FOGENABLE], 0);
    EXPECT_EQ(t::SetCountsOf(device).stageStates[1][D3DTSS_ALPHAOP], 1);
    EXPECT_EQ(State().transforms[D3DTS_VIEW]._41, 5.0f);
    EXPECT_EQ(State().lights[3].Range, 100.0f);
    EXPECT_TRUE(State().lightEnabled[3]);
    // Starts as TRUE so that FALSE has to come from the getter. Light 2 was never touched, which
    // shows that enabling light 3 stays within its slot.
    BOOL enabled = TRUE;
    device->GetLightEnable(2, &enabled);
    EXPECT_FALSE(enabled);

    const auto& calls = t::Calls();
    // The fixture clears the log after creating the device, so index 0 is the first call above.
    // Two render states, one stage state, one transform, one light and one enable make 6;
    // GetLightEnable adds no entry.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].name, "SetRenderState");
    EXPECT_EQ(calls[0].args, (std::vector<DWORD>{D3DRS_LIGHTING, FALSE}));
    EXPECT_EQ(calls[2].args, (std::vector<DWORD>{1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}));
    // An argument passed by pointer is logged as its bytes, not its address. The size is asserted
    // first so that the memcpy below cannot read past the logged data.
    ASSERT_EQ(calls[3].data.size(), sizeof(D3DMATRIX));
    D3DMATRIX logged;
    std::memcpy(&logged, calls[3].data.data(), sizeof logged);
    EXPECT_EQ(logged._41, 5.0f);
    EXPECT_EQ(calls[5].name, "LightEnable");
    EXPECT_EQ(t::CallCount("SetRenderState"), 2);

    // Out-of-range states and slots are refused and change nothing.
    EXPECT_EQ(device->SetRenderState(D3DRS_COUNT, 1), D3DERR_INVALIDCALL);
    // The limit is the number of slots, so used as an index it is one past the last valid light.
    EXPECT_EQ(device->LightEnable(D3D8_MAX_LIGHTS, TRUE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(D3D8_MAX_TEXTURE_STAGES, D3DTSS_COLOROP, 0), D3DERR_INVALIDCALL);
    // XYZRHW vertices are already transformed and lit, so a normal contradicts them and the vertex
    // format is refused.
    EXPECT_EQ(device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_NORMAL), D3DERR_INVALIDCALL);
}

// A failure can be narrowed until it hits one chosen call in a sequence; the three fog start calls
// below pass, fail and pass again.
TEST_F(RecordingTest, FailsNamedCallsNarrowedByArgumentSkipAndTimes)
{
    t::Failure fogStart;
    fogStart.call = "SetRenderState";
    fogStart.code = D3DERR_INVALIDCALL;
    // Matches the first argument, so the FOGEND call below neither fails nor uses up the skip.
    fogStart.arg0 = D3DRS_FOGSTART;
    fogStart.skip = 1;
    fogStart.times = 1;
    t::FailCall(fogStart);
    EXPECT_EQ(device->SetRenderState(D3DRS_FOGEND, d3d8::FloatBits(10000.0f)), D3D_OK);
    EXPECT_EQ(device->SetRenderState(D3DRS_FOGSTART, 0), D3D_OK);             // skipped
    EXPECT_EQ(device->SetRenderState(D3DRS_FOGSTART, 0), D3DERR_INVALIDCALL); // fails once
    EXPECT_EQ(device->SetRenderState(D3DRS_FOGSTART, 0), D3D_OK);
    // Three calls were made and one failed, so 2 are counted: a failed set does not count.
    EXPECT_EQ(t::SetCountsOf(device).renderStates[D3DRS_FOGSTART], 2);
    // The log, unlike the counts, keeps failed calls. Entry 0 is FOGEND, entry 1 the skipped
    // FOGSTART and entry 2 the one that failed.
    EXPECT_EQ(t::Calls()[2].result, D3DERR_INVALIDCALL);

    t::FailCall("Present", E_FAIL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), E_FAIL);
    t::ClearFailures();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Of the two Present calls only the successful one is counted.
    EXPECT_EQ(t::PresentCountOf(device), 1);
}

TEST_F(RecordingTest, LogsDrawsWithTheirVerticesAndTheStatesInForce)
{
    // XYZRHW positions are in pixels. In strip order the corners form two triangles that cover the
    // 800x600 screen in half-transparent black.
    const Vertex44 quad[4] = {{0, 0, 0, 1, 0x80000000u},
                              {800, 0, 0, 1, 0x80000000u},
                              {0, 600, 0, 1, 0x80000000u},
                              {800, 600, 0, 1, 0x80000000u}};
    // Both states are set before the scene begins and must still be in force when the draw takes
    // its copy.
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Drawing is allowed only between BeginScene and EndScene. This refused call is repeated below
    // inside the scene, so the scene is the only difference.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex44)), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Scenes do not nest, and the refused call leaves the open scene usable for the draw that
    // follows.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex44)), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL); // inside the scene
    ASSERT_EQ(device->EndScene(), D3D_OK);

    // Two draw calls were made, but the refused one leaves no entry here.
    ASSERT_EQ(t::Draws().size(), 1u);
    const t::Draw& draw = t::Draws()[0];
    EXPECT_EQ(draw.call, "DrawPrimitiveUP");
    EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw.primitiveCount, 2u);
    EXPECT_EQ(draw.stride, 20u);
    EXPECT_EQ(draw.fvf, 0x44u);
    // A strip of 2 triangles uses 2 + 2 = 4 vertices, so 4 * 20 = 80 bytes are recorded.
    ASSERT_EQ(draw.vertices.size(), sizeof quad);
    EXPECT_EQ(std::memcmp(draw.vertices.data(), quad, sizeof quad), 0);
    EXPECT_EQ(draw.state.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(draw.state.textures[0], nullptr);
    const auto drawCalls = t::CallsNamed("DrawPrimitiveUP");
    ASSERT_EQ(drawCalls.size(), 2u);
    // The call log keeps the refused draw as well, and SIZE_MAX marks it as having no recorded
    // draw. For the accepted call the field is its index in the draw list.
    EXPECT_EQ(drawCalls[0].draw, SIZE_MAX);
    EXPECT_EQ(drawCalls[1].draw, 0u);
}

// One valid draw from the second half of the buffers checks what is recorded; the draws after it
// each break one bound.
TEST_F(RecordingTest, IndexedDrawsRecordTheirRangeAndRefuseIndicesOutsideTheBuffer)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    // Room for 8 vertices of 24 bytes. Format 0x142 is position, diffuse colour and one texture
    // coordinate pair: 12 + 4 + 8 = 24.
    ASSERT_EQ(device->CreateVertexBuffer(8 * 24, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x142,
                                         D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib),
              D3D_OK);
    BYTE* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    // Each byte holds its own offset, at most 191 and so within a BYTE, which lets a copied range
    // show where it began.
    for (int i = 0; i < 8 * 24; ++i)
        p[i] = static_cast<BYTE>(i);
    vb->Unlock();
    // Two quads: the first six indices use vertices 0 to 3, the last six use 4 to 7.
    const WORD indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();

    device->SetVertexShader(0x142);
    device->SetStreamSource(0, vb, 24);
    device->SetIndices(ib, 0);
    device->BeginScene();
    // Reads 2 * 3 = 6 indices from position 6, which name vertices 4 to 7: exactly the stated
    // range of 4 vertices from 4.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 4, 6, 2), D3D_OK);
    const t::Draw& draw = t::Draws().back();
    EXPECT_EQ(draw.minIndex, 4u);
    EXPECT_EQ(draw.numVertices, 4u);
    EXPECT_EQ(draw.startIndex, 6u);
    // Base vertex plus lowest index: 0 + 4.
    EXPECT_EQ(draw.firstVertex, 4u);
    // The indices are kept as they stand in the buffer, not rebased to the first recorded vertex.
    EXPECT_EQ(draw.indices, (std::vector<WORD>{4, 5, 6, 6, 5, 7}));
    ASSERT_EQ(draw.vertices.size(), 4u * 24);
    // Vertex 4 starts at byte 96, so this value shows that the copy began there and not at the
    // start of the buffer.
    EXPECT_EQ(draw.vertices[0], 4 * 24);

    struct Bad
    {
        UINT base, minIndex, numVertices, startIndex, count;
    };
    // With 8 vertices and 12 indices, the first row reaches vertex 1 + 7 = 8, the second starts at
    // index 12 when the last is 11, and the third claims vertices up to 6 + 4 = 10.
    const Bad bad[] = {
        {1, 4, 4, 6, 2},  // base vertex pushes index 7 past the 8 vertices
        {0, 0, 4, 12, 1}, // indices past the end of the index buffer
        {0, 6, 4, 0, 1},  // the stated vertex range leaves the buffer
    };
    for (const Bad& b : bad)
    {
        // In Direct3D 8 the base vertex belongs to SetIndices and not to the draw, so the buffer
        // is bound again for each row.
        device->SetIndices(ib, b.base);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, b.minIndex, b.numVertices, b.startIndex,
                                               b.count),
                  D3DERR_INVALIDCALL)
            << b.base << " " << b.startIndex;
    }

    // A user-memory draw leaves stream 0 and the indices unbound.
    const WORD few[3] = {0, 1, 2};
    std::uint8_t vertices[3 * 24] = {};
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, few, D3DFMT_INDEX16, vertices, 24),
              D3D_OK);
    EXPECT_EQ(State().streamSource, nullptr);
    EXPECT_EQ(State().indices, nullptr);
    // The vertex format is still set and the scene still open; what is missing is the stream the
    // previous draw unbound.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3DERR_INVALIDCALL);
    // Three vertices are stated, so 2 is the highest valid index; 3 would read past the caller's
    // array.
    const WORD outside[3] = {0, 1, 3};
    EXPECT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, outside, D3DFMT_INDEX16, vertices, 24),
        D3DERR_INVALIDCALL);
    device->EndScene();
    // Both must be gone before TearDown, which expects an empty report of live objects.
    vb->Release();
    ib->Release();
}

// Walks a device through loss and recovery, giving up one blocking resource at a time to show that
// each alone keeps Reset from working.
TEST_F(RecordingTest, ScriptedLossNeedsEveryDefaultPoolResourceReleasedBeforeReset)
{
    IDirect3DSurface8* backBuffer = nullptr;
    // The getter adds a reference, and holding it blocks Reset just as the default-pool buffer
    // does.
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    IDirect3DVertexBuffer8* dynamic = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(16000, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x042, D3DPOOL_DEFAULT,
                                         &dynamic),
              D3D_OK);
    // Managed resources need not be released for a Reset; this one stays alive throughout.
    IDirect3DTexture8* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, managed);

    // TestCooperativeLevel uses one entry per call; the Present and Reset between those calls use
    // none.
    t::ScriptCooperativeLevel({D3D_OK, D3DERR_DEVICELOST, D3DERR_DEVICELOST});
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); // loss never shows here
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // While the device is still lost, Reset reports the loss whatever resources are alive.
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET); // the script is used up

    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL); // back buffer and buffer alive
    EXPECT_EQ(backBuffer->Release(), 0u);
    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL); // buffer alive
    // A refused Reset changes nothing, so the device still waits for one that succeeds.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(dynamic->Release(), 0u);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // Every state is back at its default; the managed texture survives but is no longer bound.
    EXPECT_EQ(State().renderStates[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
    EXPECT_EQ(State().textures[0], nullptr);
    EXPECT_EQ(device->SetTexture(0, managed), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    managed->UnlockRect(0);
    managed->Release();
}

// The window switch is a lasting condition, unlike the script, which is used up call by call.
TEST_F(RecordingTest, WindowLossGoesLostThenNotResetUntilReset)
{
    t::SetWindowLost(true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    t::SetWindowLost(false);
    // Getting the window back does not restore the device, and asking twice does not either; only
    // a successful Reset does.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // No default-pool resource is held here, so without this failure the Reset would succeed.
    t::FailCall("Reset", D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(device->Reset(&pp), D3DERR_DRIVERINTERNALERROR);
    t::ClearFailures();
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(RecordingTest, ClearAcceptsOnlyWholeSurfaceTargetAndDepth)
{
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0), D3D_OK);
    // Refused for being a rectangle at all: its coordinates lie well inside the target.
    const D3DRECT rect{0, 0, 1, 1};
    EXPECT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // The D16 depth buffer has no stencil bits to clear.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // Depth must lie between 0 and 1.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    const auto clears = t::CallsNamed("Clear");
    // One accepted and three refused calls: refused ones are logged too.
    ASSERT_EQ(clears.size(), 4u);
    // The rectangle pointer is left out of the arguments, and the depth is logged as float bits.
    EXPECT_EQ(clears[0].args, (std::vector<DWORD>{0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u,
                                                  d3d8::FloatBits(1.0f), 0}));
}

TEST_F(RecordingTest, GammaRampIsKeptAndLogged)
{
    D3DGAMMARAMP ramp{};
    // Brightens by 40 steps and stops at 255, then multiplies by 257 to spread 0..255 over
    // 0..65535. Entry 0 becomes 40 * 257 = 10280, and entries from 215 up are 65535.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(std::min(255, i + 40) * 257);
    device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    EXPECT_EQ(State().gammaRamp.red[0], 40 * 257);
    EXPECT_EQ(t::SetCountsOf(device).gammaRamps, 1);
    const auto calls = t::CallsNamed("SetGammaRamp");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].data.size(), sizeof ramp);
    EXPECT_EQ(std::memcmp(calls[0].data.data(), &ramp, sizeof ramp), 0);
}
