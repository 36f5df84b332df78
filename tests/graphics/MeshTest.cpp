/*
 * Checks loading, scaling and drawing of plain and progressive meshes. Real files come from the
 * tiny content or from small archives that a test writes with SquareX, and refused device calls
 * drive the error paths. For level of detail, subset drawing and scaling at low detail a fake
 * progressive mesh is put straight into the holder, so that its vertex range is known and each
 * request is recorded. Every test makes its own device, because some set up files first.
 */
#include "ContentFolder.h"
#include "GraphicsFixture.h"

#include "graphics/D3DState.h"
#include "graphics/Mesh.h"
#include "graphics/TextureManager.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace d3d8::testing;

// A square of two faces in the x-y plane, corners at (+-2, +-1, 0), with or without normals and
// texture coordinates.
std::string SquareX(bool normalsAndTexture)
{
    // Each corner lies sqrt(2 * 2 + 1 * 1) = sqrt(5) from the centre, which is the radius the
    // tests expect.
    std::string s = "xof 0303txt 0032\n"
                    "Mesh square {\n 4;\n -2.0;-1.0;0.0;, -2.0;1.0;0.0;, 2.0;1.0;0.0;, 2.0;-1.0;0.0;;\n"
                    " 2;\n 3;0,1,2;, 3;0,2,3;;\n";
    // Without this part the file holds positions only, so the loaded format differs from MeshFVF
    // and a conversion is needed.
    if (normalsAndTexture)
        s += " MeshNormals {\n  1;\n  0.0;0.0;-1.0;;\n  2;\n  3;0,0,0;, 3;0,0,0;;\n }\n"
             " MeshTextureCoords {\n  4;\n  0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;;\n }\n";
    s += "}\n";
    return s;
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The positions of a mesh's vertices.
std::vector<D3DXVECTOR3> Positions(ID3DXBaseMesh* mesh)
{
    // Reads as many vertices as the mesh currently has, so a progressive mesh at low detail gives
    // a shorter list.
    std::vector<D3DXVECTOR3> positions(mesh->GetNumVertices());
    BYTE* data = nullptr;
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), S_OK);
    // The stride comes from the mesh's own format. The copy takes the first 12 bytes of each
    // vertex, where the position stands.
    const UINT stride = VertexStride(mesh->GetFVF());
    for (std::size_t i = 0; i < positions.size(); ++i)
        std::memcpy(&positions[i], data + i * stride, sizeof(D3DXVECTOR3));
    mesh->UnlockVertexBuffer();
    return positions;
}

// A progressive mesh with a chosen vertex range that records what it was asked to do. Its
// vertices live in a vertex buffer of the device, laid out in the format it is made with.
class FakeProgressiveMesh : public ID3DXPMesh
{
public:
    // Needs a live device for its buffer and starts at full detail, with the vertex count at the
    // maximum.
    FakeProgressiveMesh(DWORD minimum, DWORD maximum, DWORD fvf)
        : m_minimum(minimum), m_maximum(maximum), m_vertices(maximum), m_fvf(fvf)
    {
        const UINT stride = VertexStride(fvf);
        EXPECT_EQ(D3DState::Device->CreateVertexBuffer(maximum * stride, 0, fvf, D3DPOOL_MANAGED, &m_buffer),
                  S_OK);
        BYTE* data = nullptr;
        m_buffer->Lock(0, 0, &data, 0);
        std::memset(data, 0x7f, std::size_t{maximum} * stride); // non-position data the scaling must keep
        for (DWORD i = 0; i < maximum; ++i)
        {
            // Vertex i stands at (i, 1, -2), so each one can be told apart and its scaled position
            // worked out from its index.
            const float position[3] = {static_cast<float>(i), 1.0f, -2.0f};
            std::memcpy(data + std::size_t{i} * stride, position, sizeof position);
        }
        m_buffer->Unlock();
    }

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    // Follows the COM rule that the last release destroys the object. The count is copied to a
    // local first, because no member may be read after the delete.
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
        {
            m_buffer->Release();
            delete this;
        }
        return left;
    }

    HRESULT DrawSubset(DWORD attribute) override
    {
        // Recorded before the result is chosen, so a subset that fails still appears in the list.
        Drawn.push_back(attribute);
        return attribute == FailingSubset ? D3DERR_INVALIDCALL : S_OK;
    }
    DWORD GetNumFaces() override { return 0; }
    DWORD GetNumVertices() override { return m_vertices; }
    DWORD GetFVF() override { return m_fvf; }
    DWORD GetOptions() override { return D3DXMESH_MANAGED; }
    HRESULT GetDevice(IDirect3DDevice8**) override { return E_NOTIMPL; }
    HRESULT CloneMeshFVF(DWORD, DWORD, IDirect3DDevice8*, ID3DXMesh**) override { return E_NOTIMPL; }
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** buffer) override
    {
        // The caller receives a reference of its own and has to release it.
        m_buffer->AddRef();
        *buffer = m_buffer;
        return S_OK;
    }
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer8**) override { return E_NOTIMPL; }
    HRESULT LockVertexBuffer(DWORD flags, BYTE** data) override
    {
        // Notes the detail level at the moment of locking, which lets a test prove that scaling
        // locks the full mesh.
        LockedAt.push_back(m_vertices);
        return m_buffer->Lock(0, 0, data, flags);
    }
    HRESULT UnlockVertexBuffer() override { return m_buffer->Unlock(); }
    HRESULT LockIndexBuffer(DWORD, BYTE**) override { return E_NOTIMPL; }
    HRESULT UnlockIndexBuffer() override { return E_NOTIMPL; }
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE*, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetNumVertices(DWORD vertices) override
    {
        // Keeps the count as it was asked for, while m_vertices gets the clamped one. A request
        // out of range is therefore still visible to a test.
        SetCalls.push_back(vertices);
        m_vertices = std::clamp(vertices, m_minimum, m_maximum);
        return S_OK;
    }
    DWORD GetMaxVertices() override { return m_maximum; }
    DWORD GetMinVertices() override { return m_minimum; }
    DWORD GetMaxFaces() override { return 0; }
    DWORD GetMinFaces() override { return 0; }

    std::vector<DWORD> SetCalls;
    std::vector<DWORD> Drawn;
    std::vector<DWORD> LockedAt; // the vertex count at each lock
    // No subset has this number, so drawing succeeds until a test picks one to fail.
    DWORD FailingSubset = ~0u;

private:
    // The first reference belongs to whoever creates the object.
    ULONG m_references = 1;
    DWORD m_minimum, m_maximum, m_vertices, m_fvf;
    IDirect3DVertexBuffer8* m_buffer = nullptr;
};

const D3DMATERIAL8 Material = {};

class MeshTest : public GraphicsTest
{
protected:
    // Makes no device, so that a test can write its archives or script failures before or after
    // creating one.
    void SetUp() override
    {
        GraphicsTest::SetUp();
        UseTinyContent();
    }

    // A progressive mesh object holding a fake mesh of 100 to 1000 vertices.
    FakeProgressiveMesh* HoldFake(CProgressiveMesh& holder, DWORD fvf = MeshFVF)
    {
        // Skips LoadMesh altogether. The creator's reference passes to the holder, and no test
        // releases the fake, so a holder that kept it alive would leave its buffer in the
        // live-object report at TearDown.
        auto* fake = new FakeProgressiveMesh(100, 1000, fvf);
        holder.Mesh = fake;
        // Three subsets, so a full render has to draw 0, 1 and 2.
        holder.SubsetCount = 3;
        return fake;
    }
};

TEST_F(MeshTest, EveryTinyMeshLoadsInTheProgramsVertexFormat)
{
    CreateDevice();
    // The plain class takes the ids in the 100s and the progressive class those from 200 on; the
    // next test checks that each refuses the other's.
    for (int id : {100, 101})
    {
        SCOPED_TRACE(id);
        CMesh mesh;
        ASSERT_EQ(mesh.LoadMesh(id), S_OK) << ::testing::PrintToString(ReportedErrors());
        EXPECT_EQ(mesh.Mesh->GetFVF(), MeshFVF);
        EXPECT_GE(mesh.SubsetCount, 1u);
        EXPECT_GT(mesh.Radius, 0.0f);
        EXPECT_EQ(mesh.Scale, 1.0f);
    }
    for (int id : {200, 201, 202, 300, 301, 302, 400, 401, 402, 403})
    {
        SCOPED_TRACE(id);
        CProgressiveMesh mesh;
        ASSERT_EQ(mesh.LoadMesh(id), S_OK) << ::testing::PrintToString(ReportedErrors());
        EXPECT_EQ(mesh.Mesh->GetFVF(), MeshFVF);
        EXPECT_GE(mesh.SubsetCount, 1u);
        EXPECT_GT(mesh.Radius, 0.0f);
        EXPECT_LE(mesh.Mesh->GetMinVertices(), mesh.Mesh->GetMaxVertices());
        // A freshly loaded progressive mesh stands at full detail.
        EXPECT_EQ(mesh.Mesh->GetNumVertices(), mesh.Mesh->GetMaxVertices());
    }
    EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(MeshTest, ALoadedMeshIgnoresLaterLoadsAndIdsOfTheOtherClass)
{
    CreateDevice();
    CMesh mesh;
    CProgressiveMesh progressive;
    EXPECT_EQ(mesh.LoadMesh(200), E_FAIL);
    EXPECT_EQ(progressive.LoadMesh(100), E_FAIL);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CMesh::LoadMesh", "Invalid Mesh Identifier!"},
                                          {"CProgressiveMesh::LoadMesh", "Invalid Mesh Identifier!"}}));
    ASSERT_EQ(mesh.LoadMesh(100), S_OK);
    ASSERT_EQ(progressive.LoadMesh(201), S_OK);
    // Once loaded, nothing is read: not even an empty installation folder or an unknown id fails.
    TemporaryInstallFolder empty;
    // Drops the two expected identifier errors, so the check below sees only what the repeated
    // loads report.
    ClearErrors();
    EXPECT_EQ(mesh.LoadMesh(12345), S_OK);
    EXPECT_EQ(progressive.LoadMesh(202), S_OK);
    EXPECT_TRUE(ReportedErrors().empty());
    mesh.UnloadMesh();
    // A second unload must find nothing left and do no harm.
    mesh.UnloadMesh();
    EXPECT_EQ(mesh.Mesh, nullptr);
}

TEST_F(MeshTest, MeshesAreClonedOnlyWhenTheirFormatDiffers)
{
    TemporaryInstallFolder folder;
    // These names are the files behind ids 100 and 101.
    folder.WriteMeshArchive(
        {{"BKSky_BC.x", Bytes(SquareX(true))}, {"Dorirerezaz12_BC.x", Bytes(SquareX(false))}});
    CreateDevice();
    CMesh full, bare;
    ASSERT_EQ(full.LoadMesh(100), S_OK) << ::testing::PrintToString(ReportedErrors());
    // The mesh that already has the right format sets the base count. The log is then cleared, so
    // the next count belongs to the second load alone.
    const int buffersOfFull = CallCount("CreateVertexBuffer");
    ClearLog();
    ASSERT_EQ(bare.LoadMesh(101), S_OK) << ::testing::PrintToString(ReportedErrors());
    // The bare square needs one vertex buffer more: its clone.
    EXPECT_EQ(CallCount("CreateVertexBuffer"), buffersOfFull + 1);
    EXPECT_EQ(bare.Mesh->GetFVF(), MeshFVF);
    EXPECT_EQ(bare.SubsetCount, full.SubsetCount);
    // The farthest corner is at (2, 1, 0), so cloning has not changed the size.
    EXPECT_FLOAT_EQ(bare.Radius, std::sqrt(5.0f));
    EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(MeshTest, AFailedCloneLeavesAMeshThatScalesAndDrawsInItsOwnFormat)
{
    TemporaryInstallFolder folder;
    folder.WriteMeshArchive({{"BKSky_BC.x", Bytes(SquareX(false))}});
    CreateDevice();
    // The second vertex buffer made is the clone's.
    Failure refusal = Refusal("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    // Lets the first creation through and refuses exactly one, so that later buffers can be made
    // again.
    refusal.skip = 1;
    refusal.times = 1;
    FailCall(refusal);
    CMesh mesh;
    // A failed clone is reported but is no failure of the load: the mesh stays usable in the
    // format of its file.
    ASSERT_EQ(mesh.LoadMesh(100), S_OK);
    EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{"CMesh::LoadMesh", "Clone Mesh Failed!"}}));
    ASSERT_EQ(mesh.Mesh->GetFVF(), DWORD{D3DFVF_XYZ});

    // Positions only, 12 bytes a vertex: scaling stays inside the buffer.
    ASSERT_EQ(mesh.ScaleMesh(2.0f), S_OK);
    for (const D3DXVECTOR3& position : Positions(mesh.Mesh))
    {
        EXPECT_EQ(std::fabs(position.x), 4.0f);
        EXPECT_EQ(std::fabs(position.y), 2.0f);
    }
    EXPECT_FLOAT_EQ(mesh.Radius, 2.0f * std::sqrt(5.0f));
    BeginScene();
    ASSERT_EQ(mesh.Render(2), S_OK);
    // Drawing has to bind the format the mesh really has. Binding MeshFVF would make the device
    // read past each 12-byte vertex.
    EXPECT_EQ(State().vertexShader, DWORD{D3DFVF_XYZ});
}

TEST_F(MeshTest, AFailedProgressiveMeshLeavesNothingBehind)
{
    TemporaryInstallFolder folder;
    folder.WriteMeshArchive({{"BigRock04_BC.x", Bytes(SquareX(true))}});
    CreateDevice();
    // The loaded mesh makes the first vertex buffer, the progressive mesh the second.
    Failure refusal = Refusal("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    refusal.skip = 1;
    FailCall(refusal);
    CProgressiveMesh mesh;
    EXPECT_EQ(mesh.LoadMesh(200), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(ReportedErrors().back(),
              (ReportedError{"CProgressiveMesh::LoadMesh", "Generate Progressive Mesh Failed!"}));
    EXPECT_EQ(mesh.Mesh, nullptr);
    // The loaded mesh is gone with its buffers.
    EXPECT_EQ(LiveObjectReport().find("Buffer"), std::string::npos) << LiveObjectReport();
}

TEST_F(MeshTest, AFailedOptimiseLeavesTheLoadedAdjacencyForTheProgressiveMesh)
{
    TemporaryInstallFolder folder;
    folder.WriteMeshArchive({{"BigRock04_BC.x", Bytes(SquareX(true))}});
    CreateDevice();
    // The load fills the vertex buffer (the first lock); the optimise reads it (the second).
    Failure refusal = Refusal("VertexBuffer::Lock", D3DERR_INVALIDCALL);
    refusal.skip = 1;
    refusal.times = 1;
    FailCall(refusal);
    CProgressiveMesh mesh;
    // A failed optimisation is reported, yet the load goes on with the mesh as it was read and
    // succeeds.
    ASSERT_EQ(mesh.LoadMesh(200), S_OK);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CProgressiveMesh::LoadMesh", "Optimize Mesh Failed!"}}));
    ASSERT_NE(mesh.Mesh, nullptr);
    // All four corners of the square are still there.
    EXPECT_EQ(mesh.Mesh->GetMaxVertices(), 4u);
}

TEST_F(MeshTest, MissingAndBrokenFilesNameTheirFile)
{
    TemporaryInstallFolder folder;
    CreateDevice();
    CMesh mesh;
    CProgressiveMesh progressive;
    // The folder holds no archive yet, so the file cannot even be retrieved.
    EXPECT_EQ(mesh.LoadMesh(100), E_FAIL);
    EXPECT_EQ(ReportedMessages().back(), "Retrieve Mesh File Failed:  'BKSky_BC.x'");

    std::string truncated = SquareX(true);
    truncated.resize(truncated.size() / 2);
    // Three kinds of bad file: one that declares four vertices and gives one, one cut in half, and
    // one with no bytes. The empty one counts as a failed retrieval, not as a failed parse, as the
    // last message shows.
    folder.WriteMeshArchive({{"BKSky_BC.x", Bytes("xof 0303txt 0032\nMesh broken { 4; 1.0;;\n")},
                             {"BigRock04_BC.x", Bytes(truncated)},
                             {"rock05_BC.x", {}}});
    ClearErrors();
    EXPECT_TRUE(FAILED(mesh.LoadMesh(100)));
    EXPECT_EQ(ReportedErrors().back(),
              (ReportedError{"CMesh::LoadMesh", "Load Mesh From File Failed:  'BKSky_BC.x'"}));
    ClearErrors();
    EXPECT_TRUE(FAILED(progressive.LoadMesh(200)));
    EXPECT_EQ(ReportedErrors().back(),
              (ReportedError{"CProgressiveMesh::LoadMesh", "Load Mesh From File Failed:  'BigRock04_BC.x'"}));
    ClearErrors();
    EXPECT_TRUE(FAILED(progressive.LoadMesh(201)));
    EXPECT_EQ(ReportedMessages().back(), "Retrieve Mesh File Failed:  'rock05_BC.x'");
    EXPECT_EQ(mesh.Mesh, nullptr);
    EXPECT_EQ(progressive.Mesh, nullptr);
}

TEST_F(MeshTest, ScalingComposesToTheLastScaleGiven)
{
    CreateDevice();
    CMesh reference, mesh;
    ASSERT_EQ(reference.LoadMesh(101), S_OK);
    ASSERT_EQ(mesh.LoadMesh(101), S_OK);
    const std::vector<D3DXVECTOR3> original = Positions(reference.Mesh);

    // Scaling to the current scale must leave the positions bit for bit the same, hence the exact
    // comparison.
    ASSERT_EQ(mesh.ScaleMesh(1.0f), S_OK);
    EXPECT_EQ(Positions(mesh.Mesh), original);
    EXPECT_EQ(mesh.Radius, reference.Radius);

    // A scale is measured against the loaded size and not the current one: 2 and then 3 gives 3
    // times the original, not 6 times.
    ASSERT_EQ(mesh.ScaleMesh(2.0f), S_OK);
    ASSERT_EQ(mesh.ScaleMesh(3.0f), S_OK);
    const std::vector<D3DXVECTOR3> scaled = Positions(mesh.Mesh);
    ASSERT_EQ(scaled.size(), original.size());
    for (std::size_t i = 0; i < scaled.size(); ++i)
    {
        // A tolerance is needed because rounding may creep in over the two steps.
        EXPECT_NEAR(scaled[i].x, 3.0f * original[i].x, 1e-4f);
        EXPECT_NEAR(scaled[i].z, 3.0f * original[i].z, 1e-4f);
    }
    EXPECT_NEAR(mesh.Radius, 3.0f * reference.Radius, 1e-4f);
    EXPECT_EQ(mesh.Scale, 3.0f);

    // A scale of zero or below is refused and changes nothing.
    for (float refused : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(mesh.ScaleMesh(refused), E_FAIL);
    // NaN is among the refused values because it is neither above nor below zero; a test for "zero
    // or less" alone would let it through.
    EXPECT_EQ(mesh.Scale, 3.0f);
    CMesh empty;
    ClearErrors();
    EXPECT_EQ(empty.ScaleMesh(2.0f), E_FAIL);
    EXPECT_EQ(empty.Render(2), E_FAIL);
    EXPECT_EQ(ReportedMessages(),
              (std::vector<std::string>{"Mesh doesn't exist!", "No Mesh Loaded for Render!"}));
}

TEST_F(MeshTest, LevelOfDetailPicksTheVertexCountOnce)
{
    CreateDevice();
    BeginScene();
    CProgressiveMesh holder;
    FakeProgressiveMesh* fake = HoldFake(holder);
    struct Case
    {
        float Detail;
        DWORD Vertices;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The count runs linearly from 100 to 1000: 0.5 gives 100 + 0.5 * 900 = 550, and 0.999 gives
    // 999.1, which becomes 999. Values outside 0 to 1 stop at the nearer end, and NaN means full
    // detail.
    const Case cases[] = {{0.5f, 550}, {0.5f, 550},  {1.0f, 1000}, {0.0f, 100},      {0.999f, 999},
                          {nan, 1000}, {-3.0f, 100}, {7.0f, 1000}, {infinity, 1000}, {-infinity, 100}};
    // The fake starts at its maximum. The repeated 0.5 and the step from 7 to infinity leave the
    // count as it is, so no set call may appear for them.
    DWORD current = 1000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Detail);
        fake->SetCalls.clear();
        ASSERT_EQ(holder.Render(Material, 2, c.Detail), S_OK);
        EXPECT_EQ(fake->GetNumVertices(), c.Vertices);
        // The count is set only when it changes.
        EXPECT_EQ(fake->SetCalls,
                  c.Vertices == current ? std::vector<DWORD>{} : std::vector<DWORD>{c.Vertices});
        current = c.Vertices;
    }
    EXPECT_EQ(DetailVertexCount(0.5f, 100, 1000), 550u);
}

TEST_F(MeshTest, RenderDrawsEverySubsetWithItsOwnFormatMaterialAndTexture)
{
    CreateDevice();
    BeginScene();
    CProgressiveMesh holder;
    constexpr DWORD positionsAndNormals = D3DFVF_XYZ | D3DFVF_NORMAL;
    // A format other than MeshFVF, so the check below fails if Render binds a fixed format instead
    // of the mesh's own.
    FakeProgressiveMesh* fake = HoldFake(holder, positionsAndNormals);
    D3DMATERIAL8 material = {};
    material.Power = 7.0f;
    // No texture has this id. The draw still succeeds, with no texture selected.
    ASSERT_EQ(holder.Render(material, 12345, 1.0f), S_OK);
    EXPECT_EQ(fake->Drawn, (std::vector<DWORD>{0, 1, 2}));
    EXPECT_EQ(State().vertexShader, positionsAndNormals);
    EXPECT_EQ(State().material.Power, 7.0f);
    EXPECT_EQ(TextureManager.GetCurrentId(), NoTexture);

    fake->Drawn.clear();
    // The failure of subset 1 must end the loop, so subset 2 is never drawn, and the code of the
    // draw is returned.
    fake->FailingSubset = 1;
    EXPECT_EQ(holder.Render(material, 12345, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(fake->Drawn, (std::vector<DWORD>{0, 1}));
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CProgressiveMesh::Render", "Mesh Subset Render Failed!"}}));
}

TEST_F(MeshTest, ScalingAtLowDetailScalesTheFullMeshByItsOwnStride)
{
    CreateDevice();
    for (DWORD fvf : {MeshFVF, DWORD{D3DFVF_XYZ | D3DFVF_NORMAL}})
    {
        SCOPED_TRACE(fvf);
        CProgressiveMesh holder;
        FakeProgressiveMesh* fake = HoldFake(holder, fvf);
        // The holder is asked to scale while only 200 of the 1000 vertices are active. It has to
        // raise the count to the full 1000 before locking and put 200 back afterwards, or the
        // other vertices would keep their old size.
        fake->SetNumVertices(200);
        ASSERT_EQ(holder.ScaleMesh(2.0f), S_OK);
        EXPECT_EQ(fake->GetNumVertices(), 200u);
        EXPECT_EQ(fake->LockedAt.front(), 1000u);

        // Back to full detail, so that Positions reads all 1000 vertices.
        fake->SetNumVertices(1000);
        const std::vector<D3DXVECTOR3> positions = Positions(fake);
        for (DWORD i = 0; i < 1000; ++i)
            ASSERT_EQ(positions[i], D3DXVECTOR3(2.0f * i, 2.0f, -4.0f)) << i;
        // The bytes after each position are kept.
        BYTE* data = nullptr;
        ASSERT_EQ(fake->LockVertexBuffer(0, &data), S_OK);
        // The last byte of the first vertex lies beyond its position in both formats. It would
        // change if scaling wrote with the wrong stride or touched more than the position.
        EXPECT_EQ(data[VertexStride(fvf) - 1], 0x7f);
        fake->UnlockVertexBuffer();
        // The radius is that of the whole scaled mesh: centre (999, 2, -4), farthest vertex 999 away.
        EXPECT_NEAR(holder.Radius, 999.0f, 1e-2f);
    }
}
} // namespace
