// Mesh and progressive-mesh objects on the recording device: load, clone, optimise, validate, draw,
// levels of detail, bounding sphere and ray test.
#include "tests/platform_d3dx/D3dxFixture.h"

#include <set>

using testfiles::CubeX;

namespace
{

class D3dxMeshTest : public d3dxtest::D3dxTest
{
protected:
    // The data is copied out before the unlock, since the pointer is good only while the buffer is
    // locked. A cube in format 0x112 gives 24 * 8 = 192 floats; a format without a known stride
    // gives an empty vector.
    std::vector<float> Floats(ID3DXBaseMesh* mesh)
    {
        BYTE* data = nullptr;
        EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
        const std::size_t count =
            mesh->GetNumVertices() * (d3dx::StrideOfFvf(mesh->GetFVF()).value_or(0) / 4);
        std::vector<float> floats(count);
        std::memcpy(floats.data(), data, count * 4);
        mesh->UnlockVertexBuffer();
        return floats;
    }

    // The first call, with no array, only fetches the number of ranges; the second fills an array
    // of that size.
    std::vector<D3DXATTRIBUTERANGE> Table(ID3DXBaseMesh* mesh)
    {
        DWORD size = 0;
        EXPECT_EQ(mesh->GetAttributeTable(nullptr, &size), D3D_OK);
        std::vector<D3DXATTRIBUTERANGE> table(size);
        EXPECT_EQ(mesh->GetAttributeTable(table.data(), &size), D3D_OK);
        return table;
    }

    // The faces the device was asked to draw since the log was cleared, as index triples.
    std::vector<std::array<WORD, 3>> DrawnFaces()
    {
        std::vector<std::array<WORD, 3>> faces;
        for (const auto& draw : d3d8::testing::Draws())
        {
            // Writing the bound as i + 2 < size keeps an empty list from underflowing and leaves
            // out an incomplete last triple.
            for (std::size_t i = 0; i + 2 < draw.indices.size(); i += 3)
            {
                faces.push_back({draw.indices[i], draw.indices[i + 1], draw.indices[i + 2]});
            }
        }
        return faces;
    }
};

} // namespace

TEST_F(D3dxMeshTest, LoadGivesOneManagedMeshWithMaterialsAndAdjacency)
{
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    DWORD materials = 0;
    ASSERT_EQ(Load(CubeX(), &mesh, &adjacency, &materials), D3D_OK);
    EXPECT_EQ(materials, 2u);
    EXPECT_EQ(mesh->GetFVF(), 0x112u);
    EXPECT_EQ(mesh->GetNumVertices(), 24u);
    EXPECT_EQ(mesh->GetNumFaces(), 12u);
    EXPECT_EQ(adjacency->GetBufferSize(), 12u * 3 * 4);
    EXPECT_EQ(D3DXValidMesh(mesh, static_cast<DWORD*>(adjacency->GetBufferPointer()), nullptr), D3D_OK);
    for (const auto& object : d3d8::testing::LiveObjects())
    {
        if (object.kind == "VertexBuffer" || object.kind == "IndexBuffer")
        {
            EXPECT_EQ(object.pool, D3DPOOL_MANAGED);
        }
    }
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(mesh->GetVertexBuffer(&buffer), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    D3DXVECTOR3 centre;
    float radius = 0;
    EXPECT_EQ(D3DXComputeBoundingSphere(data, mesh->GetNumVertices(), mesh->GetFVF(), &centre, &radius),
              D3D_OK);
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    buffer->Unlock();
    buffer->Release();
    adjacency->Release();
    mesh->Release();
}

TEST_F(D3dxMeshTest, LoadFailuresLeaveNothingBehind)
{
    struct CCase
    {
        const char* name;
        std::string text;
        const char* failCall;
        HRESULT expected;
    };
    const std::vector<CCase> cases = {
        {"not an x file", "xof 0303txt 0032\nnothing", nullptr, D3DXERR_INVALIDDATA},
        {"index past the vertices",
         []
         {
             std::string t = CubeX();
             return t.replace(t.find("3;0,1,2;,"), 9, "3;0,1,99;,");
         }(),
         nullptr, D3DXERR_INVALIDDATA},
        {"no vertex buffer", CubeX(), "CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY},
        {"no index buffer", CubeX(), "CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        d3d8::testing::ClearFailures();
        if (c.failCall != nullptr)
        {
            d3d8::testing::FailCall(c.failCall, c.expected);
        }
        ID3DXMesh* mesh = nullptr;
        ID3DXBuffer* adjacency = nullptr;
        EXPECT_EQ(Load(c.text, &mesh, &adjacency), c.expected);
        EXPECT_EQ(mesh, nullptr);
        EXPECT_EQ(adjacency, nullptr);
        EXPECT_EQ(d3d8::testing::LiveObjects().size(), 2u); // the Direct3D object and the device
    }
    d3d8::testing::ClearFailures();
    ID3DXBuffer* materialsBuffer = nullptr;
    ID3DXMesh* mesh = nullptr;
    const std::string cube = CubeX();
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(cube.data(), DWORD(cube.size()), D3DXMESH_MANAGED, device, nullptr,
                                        &materialsBuffer, nullptr, &mesh),
              E_NOTIMPL);
    EXPECT_EQ(mesh, nullptr);
}

// Binary data names each token by a 16-bit id. The ids on either side of every gap in the format's set
// are tried, each in an object the reader does not look into and followed by the same record: a token
// of the format is read past and the triangle loads; any other id refuses the file. The record reads
// cleanly to its end whatever the id is taken for, so only the id itself can refuse the file:
//   as tokens (an id without data): a GUID, then four semicolons;
//   after an integer's 4 bytes: a semicolon, then a GUID;
//   after a GUID's 16 bytes: four semicolons;
//   as a name or string: 5 bytes, then a string of one byte and four semicolons;
//   as a list: 5 integers or floats.
TEST_F(D3dxMeshTest, BinaryTokenIdsOutsideTheFormatRefuseTheFile)
{
    // Offsets on the left: where each reading of the bytes before them lands.
    const std::vector<std::uint8_t> record = {
        5, 0, 0, 0,                 //  0: a GUID's id and 2 of its 16 bytes; as a length or count, 5
        20, 0,                      //  4: a semicolon, where an integer's 4 bytes end
        5, 0, 0,                    //  6: a GUID's id and its first byte
        2, 0, 1, 0, 0, 0, 0x2a,     //  9: where a name's 5 bytes end, a string of one byte
        20, 0, 20, 0, 20, 0, 20, 0, // 16: where a GUID's 16 bytes end; 24: where a list of 5 ends
    };
    struct CCase
    {
        std::uint16_t id;
        HRESULT expected;
    };
    const CCase cases[] = {
        {0, D3DXERR_INVALIDDATA},
        {1, D3D_OK}, // name
        {2, D3D_OK}, // string
        {3, D3D_OK}, // integer
        {4, D3DXERR_INVALIDDATA},
        {5, D3D_OK}, // GUID
        {6, D3D_OK}, // integer list
        {7, D3D_OK}, // float list
        {8, D3DXERR_INVALIDDATA},
        {9, D3DXERR_INVALIDDATA},
        {12, D3D_OK}, // (
        {18, D3D_OK}, // .
        {19, D3D_OK}, // ,
        {20, D3D_OK}, // ;
        {21, D3DXERR_INVALIDDATA},
        {30, D3DXERR_INVALIDDATA},
        {31, D3D_OK}, // the word template
        {32, D3DXERR_INVALIDDATA},
        {39, D3DXERR_INVALIDDATA},
        {40, D3D_OK}, // WORD
        {52, D3D_OK}, // array
        {53, D3DXERR_INVALIDDATA},
        {0x40, D3DXERR_INVALIDDATA},
        {0xffff, D3DXERR_INVALIDDATA},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "token id " << c.id);
        std::vector<std::uint8_t> data = {std::uint8_t(c.id), std::uint8_t(c.id >> 8)};
        data.insert(data.end(), record.begin(), record.end());
        const auto file = testfiles::BinaryTriangleX(2, data);
        ID3DXMesh* mesh = nullptr;
        DWORD materials = 0;
        EXPECT_EQ(Load(std::string(file.begin(), file.end()), &mesh, nullptr, &materials), c.expected);
        EXPECT_EQ(mesh != nullptr, c.expected == D3D_OK);
        if (mesh != nullptr)
        {
            EXPECT_EQ(mesh->GetNumFaces(), 1u);
            EXPECT_EQ(mesh->GetNumVertices(), 3u);
            EXPECT_EQ(materials, 1u);
            mesh->Release();
        }
    }
}

TEST_F(D3dxMeshTest, CloneChangesOnlyTheVertexFormat)
{
    ID3DXMesh* mesh = LoadOrFail(CubeX());
    ASSERT_NE(mesh, nullptr);
    ID3DXMesh* plain = nullptr;
    ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL, device, &plain), D3D_OK);
    ID3DXMesh* back = nullptr;
    ASSERT_EQ(plain->CloneMeshFVF(D3DXMESH_MANAGED, 0x112, device, &back), D3D_OK);
    EXPECT_EQ(plain->GetFVF(), 0x012u);
    EXPECT_EQ(back->GetFVF(), 0x112u);
    EXPECT_EQ(back->GetNumVertices(), 24u);
    EXPECT_EQ(back->GetNumFaces(), 12u);
    auto expected = Floats(mesh);
    for (std::size_t v = 0; v < 24; ++v)
    {
        expected[v * 8 + 6] = expected[v * 8 + 7] = 0;
    }
    EXPECT_EQ(Floats(back), expected);
    ID3DXMesh* refused = nullptr;
    EXPECT_EQ(mesh->CloneMeshFVF(D3DXMESH_MANAGED, 0x1000, device, &refused), D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
    back->Release();
    plain->Release();
    mesh->Release();
}

TEST_F(D3dxMeshTest, OptimiseSortsByAttributeAndCarriesTheAdjacency)
{
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ASSERT_EQ(Load(CubeX(), &mesh, &adjacency), D3D_OK);
    // Interleave the materials (1, 0, 1, 0, ...): one run a face.
    DWORD* attributes = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
    for (DWORD f = 0; f < 12; ++f)
    {
        attributes[f] = f % 2 ? 0 : 1;
    }
    ASSERT_EQ(mesh->UnlockAttributeBuffer(), D3D_OK);
    EXPECT_EQ(Table(mesh).size(), 12u);
    const DWORD* in = static_cast<DWORD*>(adjacency->GetBufferPointer());
    std::vector<DWORD> out(36, 0xdeadu), faceRemap(12);
    ID3DXBuffer* vertexRemap = nullptr;
    ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT, in, out.data(),
                                    faceRemap.data(), &vertexRemap),
              D3D_OK);
    EXPECT_EQ(mesh->GetNumVertices(), 24u);
    EXPECT_EQ(vertexRemap->GetBufferSize(), 24u * 4);
    EXPECT_EQ(D3DXValidMesh(mesh, out.data(), nullptr), D3D_OK);
    const auto table = Table(mesh);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].AttribId, 0u);
    EXPECT_EQ(table[0].FaceCount, 6u);
    EXPECT_EQ(table[1].AttribId, 1u);
    EXPECT_EQ(table[1].FaceStart, 6u);
    // Faces keep their order inside an attribute, and the adjacency names the moved faces.
    EXPECT_EQ(faceRemap, (std::vector<DWORD>{1, 3, 5, 7, 9, 11, 0, 2, 4, 6, 8, 10}));
    std::vector<DWORD> newOfOld(12);
    for (DWORD f = 0; f < 12; ++f)
    {
        newOfOld[faceRemap[f]] = f;
    }
    for (DWORD f = 0; f < 12; ++f)
    {
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(out[f * 3 + k], newOfOld[in[faceRemap[f] * 3 + k]]);
        }
    }
    // A wrong adjacency fails the optimise and the validation, with a text for the latter.
    auto broken = out;
    broken[0] = 11;
    broken[1] = 11;
    EXPECT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, broken.data(), out.data(), nullptr, nullptr),
              D3DXERR_INVALIDMESH);
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXValidMesh(mesh, broken.data(), &errors), D3DXERR_INVALIDMESH);
    ASSERT_NE(errors, nullptr);
    EXPECT_GT(errors->GetBufferSize(), 1u);
    errors->Release();
    vertexRemap->Release();
    adjacency->Release();
    mesh->Release();
}

TEST_F(D3dxMeshTest, DrawSubsetDrawsTheFacesOfOneAttribute)
{
    ID3DXMesh* mesh = LoadOrFail(CubeX());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    struct CCase
    {
        DWORD attribute;
        std::size_t draws;
        UINT primitives;
    };
    for (const CCase c : {CCase{0, 1, 2}, CCase{1, 1, 10}, CCase{7, 0, 0}})
    {
        d3d8::testing::ClearLog();
        EXPECT_EQ(mesh->DrawSubset(c.attribute), D3D_OK);
        ASSERT_EQ(d3d8::testing::Draws().size(), c.draws) << c.attribute;
        if (c.draws == 1)
        {
            const auto& draw = d3d8::testing::Draws()[0];
            EXPECT_EQ(draw.primitiveCount, c.primitives);
            EXPECT_EQ(draw.fvf, 0x112u);
            EXPECT_EQ(draw.stride, 32u);
        }
    }
    d3d8::testing::FailCall("DrawIndexedPrimitive", D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh->DrawSubset(1), D3DERR_INVALIDCALL);
    device->EndScene();
    mesh->Release();
}

TEST_F(D3dxMeshTest, ProgressiveMeshHasExactlyEveryVertexCount)
{
    ID3DXPMesh* pmesh = Progressive(testfiles::ToXText(testfiles::Sphere(6, 10)));
    ASSERT_NE(pmesh, nullptr);
    const DWORD max = pmesh->GetMaxVertices();
    EXPECT_EQ(max, 52u);
    // The minimum is the coarsest level the collapses reach with a face left: the mesh is never
    // simplified away to nothing, whatever smaller count was asked for.
    const DWORD min = pmesh->GetMinVertices();
    EXPECT_GE(min, 3u);
    EXPECT_LT(min, max);
    EXPECT_GE(pmesh->GetMinFaces(), 1u);
    EXPECT_EQ(pmesh->GetNumVertices(), max);
    EXPECT_EQ(pmesh->GetNumFaces(), pmesh->GetMaxFaces());
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    DWORD previousFaces = 0;
    for (DWORD n = min; n <= max; ++n)
    {
        ASSERT_EQ(pmesh->SetNumVertices(n), D3D_OK);
        ASSERT_EQ(pmesh->GetNumVertices(), n);
        d3d8::testing::ClearLog();
        ASSERT_EQ(pmesh->DrawSubset(0), D3D_OK);
        const auto faces = DrawnFaces();
        ASSERT_EQ(faces.size(), pmesh->GetNumFaces()) << n;
        ASSERT_GE(faces.size(), std::max<std::size_t>(previousFaces, 1)) << n;
        previousFaces = DWORD(faces.size());
        for (const auto& f : faces)
        {
            ASSERT_TRUE(f[0] < n && f[1] < n && f[2] < n) << n;
            ASSERT_TRUE(f[0] != f[1] && f[1] != f[2] && f[0] != f[2]) << n;
        }
    }
    device->EndScene();
    // Counts outside the range are clamped to it.
    for (const auto& [asked, kept] :
         {std::pair<DWORD, DWORD>{0, min}, {min - 1, min}, {max + 10, max}, {0xffffffffu, max}})
    {
        EXPECT_EQ(pmesh->SetNumVertices(asked), D3D_OK);
        EXPECT_EQ(pmesh->GetNumVertices(), kept);
    }
    pmesh->Release();
}

TEST_F(D3dxMeshTest, ProgressiveMeshRefusesWhatItCannotBuild)
{
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ASSERT_EQ(Load(CubeX(), &mesh, &adjacency), D3D_OK);
    const DWORD* words = static_cast<DWORD*>(adjacency->GetBufferPointer());
    ID3DXPMesh* pmesh = nullptr;
    EXPECT_EQ(D3DXGeneratePMesh(mesh, nullptr, nullptr, nullptr, 1, D3DXMESHSIMP_VERTEX, &pmesh),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXGeneratePMesh(mesh, words, nullptr, nullptr, 1, D3DXMESHSIMP_FACE, &pmesh),
              D3DERR_INVALIDCALL);
    std::vector<DWORD> broken(words, words + 36);
    broken[0] = 40;
    EXPECT_EQ(D3DXGeneratePMesh(mesh, broken.data(), nullptr, nullptr, 1, D3DXMESHSIMP_VERTEX, &pmesh),
              D3DXERR_INVALIDMESH);
    EXPECT_EQ(pmesh, nullptr);
    d3d8::testing::FailCall("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3DXGeneratePMesh(mesh, words, nullptr, nullptr, 1, D3DXMESHSIMP_VERTEX, &pmesh),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(pmesh, nullptr);
    adjacency->Release();
    mesh->Release();
}

TEST_F(D3dxMeshTest, IntersectFindsTheNearestFaceAtTheDetailSet)
{
    ID3DXMesh* cube = LoadOrFail(CubeX());
    ASSERT_NE(cube, nullptr);
    struct CCase
    {
        D3DXVECTOR3 position, direction;
        BOOL hit;
        float distance;
    };
    const CCase cases[] = {
        {{0.5f, 0.5f, -5}, {0, 0, 1}, TRUE, 4},
        {{0, 0, 0}, {1, 0, 0}, TRUE, 1},
        {{0, 3, -5}, {0, 0, 1}, FALSE, 0},
        {{0, 0, -5}, {0, 0, -1}, FALSE, 0},
    };
    for (const auto& c : cases)
    {
        BOOL hit = 7;
        float distance = -1;
        ASSERT_EQ(D3DXIntersect(cube, &c.position, &c.direction, &hit, nullptr, nullptr, nullptr, &distance,
                                nullptr, nullptr),
                  D3D_OK);
        EXPECT_EQ(hit, c.hit);
        if (c.hit)
        {
            EXPECT_NEAR(distance, c.distance, 1e-5f);
        }
    }
    cube->Release();

    // A ball of radius 1: hit near 4 from 5 away at full detail, and further at a coarser but still
    // closed shape.
    ID3DXPMesh* ball = Progressive(testfiles::ToXText(testfiles::Sphere(8, 12)));
    ASSERT_NE(ball, nullptr);
    const D3DXVECTOR3 from(0.1f, 0.05f, -5), along(0, 0, 1);
    auto shoot = [&](DWORD vertices)
    {
        ball->SetNumVertices(vertices);
        BOOL hit = FALSE;
        float distance = 0;
        EXPECT_EQ(
            D3DXIntersect(ball, &from, &along, &hit, nullptr, nullptr, nullptr, &distance, nullptr, nullptr),
            D3D_OK);
        return std::pair<BOOL, float>(hit, distance);
    };
    const auto full = shoot(ball->GetMaxVertices());
    EXPECT_TRUE(full.first);
    EXPECT_NEAR(full.second, 4.0f, 0.05f);
    const auto coarse = shoot(12);
    EXPECT_TRUE(coarse.first);
    EXPECT_GT(coarse.second, full.second);
    EXPECT_LT(coarse.second, 5.0f);
    ball->Release();
}
