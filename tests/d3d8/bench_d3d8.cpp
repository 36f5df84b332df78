// Draw submission through the Direct3D stand-in, one frame an iteration: 100 lit meshes of 500
// triangles, then 3000 textured billboard quads from one dynamic vertex buffer drawn entry by
// entry, as the game's batcher does. The same frame on the recording backend (logging off) shows
// what the device's own checks cost without any driver.
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/testing.h"
#include "platform/win32/win32.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace t = d3d8::testing;

namespace
{
// At 3000 quads the highest vertex number is 3000 * 4 - 1 = 11999. Indices are 16-bit, so this
// count can't go past 16384 quads without wrapping.
constexpr int kQuads = 3000;
constexpr int kMeshes = 100;
constexpr int kGridX = 25; // 25 x 10 cells of two triangles: 500 triangles
constexpr int kGridY = 10;

// Field order and the 24-byte size have to agree with the vertex format 0x142, which is given both
// when the buffer is created and when it is drawn.
struct BillboardVertex
{
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// 32 bytes a vertex, laid out for the vertex format 0x112 used with the mesh buffer; a new field
// means changing that format too.
struct MeshVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Owns one window, one device and all that a frame draws. The constructor sets up the states that
// stay fixed, while each draw pass sets those that differ between the two, so a pass relies on
// nothing left by the other.
class CScene
{
public:
    // The backend is picked before the Direct3D object exists. A failure returns early with
    // device_ still null, which Ready() reports.
    explicit CScene(t::Backend backend)
    {
        t::ResetControls();
        t::UseBackend(backend);
        t::LogCalls(false);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "bench_d3d8";
        RegisterClassExA(&windowClass);
        window_ = CreateWindowExA(0, "bench_d3d8", "bench_d3d8", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window_;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        // The null test comes first, so CreateDevice is not reached without a Direct3D object.
        if (d3d_ == nullptr ||
            d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                               &device_) != D3D_OK)
            return;
        MakeResources();
    }

    ~CScene()
    {
        // Resources go before the device, and the device before the Direct3D object that made it.
        // After a failed constructor some pointers are still null and are skipped.
        for (IUnknown* object : std::initializer_list<IUnknown*>{texture_, billboards_, billboardIndices_,
                                                                 mesh_, meshIndices_, device_, d3d_})
            if (object != nullptr)
                object->Release();
        // The device presents into this window, so the window outlives it.
        if (window_ != nullptr)
            DestroyWindow(window_);
        t::ResetControls();
    }

    // Frame uses device_ unchecked, so callers have to test this first.
    bool Ready() const { return device_ != nullptr; }

    // Opaque meshes come first and write depth; the blended quads then mix with what is already in
    // the target. Swapping the two passes would let the meshes draw over quads that left no depth
    // behind.
    void Frame(int frame)
    {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff101820u, 1.0f, 0);
        device_->BeginScene();
        DrawMeshes(frame);
        DrawBillboards(frame);
        device_->EndScene();
        device_->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    void MakeResources()
    {
        // A level count of 0 asks for the full mip chain: 64, 32, 16, 8, 4, 2, 1, so seven levels
        // to fill.
        device_->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_);
        for (DWORD level = 0; level < texture_->GetLevelCount(); ++level)
        {
            D3DSURFACE_DESC desc{};
            texture_->GetLevelDesc(level, &desc);
            D3DLOCKED_RECT locked{};
            texture_->LockRect(level, &locked, nullptr, 0);
            // Rows are found through Pitch, in bytes, because a row may be longer than Width * 4.
            // Alpha is 0x80, red x * 4 and green y * 4: texel (10, 20) becomes 0x80285000. The
            // largest x, 63, gives 252, so no channel spills into the next.
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x)
                    reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
                        0x80000000u | (x * 4) << 16 | (y * 4) << 8;
            texture_->UnlockRect(level);
        }

        // 3000 * 4 * 24 = 288000 bytes. The dynamic usage is what permits the discard lock taken
        // in each frame.
        device_->CreateVertexBuffer(kQuads * 4 * sizeof(BillboardVertex),
                                    D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT,
                                    &billboards_);
        device_->CreateIndexBuffer(kQuads * 6 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                   D3DPOOL_DEFAULT, &billboardIndices_);
        BYTE* p = nullptr;
        billboardIndices_->Lock(0, 0, &p, 0);
        auto* indices = reinterpret_cast<WORD*>(p);
        for (int i = 0; i < kQuads; ++i)
        {
            const WORD base = static_cast<WORD>(i * 4);
            // Two triangles sharing the edge between corners 1 and 2, both wound clockwise given
            // the corner order in DrawBillboards. Quad 1 gets 4, 5, 6, 6, 5, 7.
            const WORD quad[6] = {base,
                                  static_cast<WORD>(base + 1),
                                  static_cast<WORD>(base + 2),
                                  static_cast<WORD>(base + 2),
                                  static_cast<WORD>(base + 1),
                                  static_cast<WORD>(base + 3)};
            std::memcpy(indices + i * 6, quad, sizeof quad);
        }
        billboardIndices_->Unlock();

        // A unit sphere of 26 x 11 = 286 vertices. The last column repeats the positions of the
        // first, but with u = 1 instead of 0, so the texture doesn't run backwards across the
        // seam.
        std::vector<MeshVertex> vertices;
        for (int y = 0; y <= kGridY; ++y)
            for (int x = 0; x <= kGridX; ++x)
            {
                // a goes once round the circle and b from pole to pole. With radius 1 the position
                // is also the normal, so the same three values are stored twice.
                const float a = static_cast<float>(x) / kGridX * 6.2831853f;
                const float b = static_cast<float>(y) / kGridY * 3.1415926f;
                const float nx = std::sin(b) * std::cos(a), ny = std::cos(b), nz = std::sin(b) * std::sin(a);
                vertices.push_back(
                    {nx, ny, nz, nx, ny, nz, static_cast<float>(x) / kGridX, static_cast<float>(y) / kGridY});
            }
        std::vector<WORD> meshIndices;
        for (int y = 0; y < kGridY; ++y)
            for (int x = 0; x < kGridX; ++x)
            {
                // A row holds kGridX + 1 = 26 vertices, not 25. Cell x = 2, y = 1 has i = 28 and
                // below = 54, giving triangles 28, 29, 54 and 54, 29, 55.
                const WORD i = static_cast<WORD>(y * (kGridX + 1) + x);
                const WORD below = static_cast<WORD>(i + kGridX + 1);
                for (WORD index : {i, static_cast<WORD>(i + 1), below, below, static_cast<WORD>(i + 1),
                                   static_cast<WORD>(below + 1)})
                    meshIndices.push_back(index);
            }
        meshVertexCount_ = static_cast<UINT>(vertices.size());
        device_->CreateVertexBuffer(static_cast<UINT>(vertices.size() * sizeof(MeshVertex)),
                                    D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &mesh_);
        // A size of 0 locks the whole buffer. p is reused for each lock and is valid only until
        // the matching Unlock.
        mesh_->Lock(0, 0, &p, 0);
        std::memcpy(p, vertices.data(), vertices.size() * sizeof(MeshVertex));
        mesh_->Unlock();
        device_->CreateIndexBuffer(static_cast<UINT>(meshIndices.size() * sizeof(WORD)), D3DUSAGE_WRITEONLY,
                                   D3DFMT_INDEX16, D3DPOOL_MANAGED, &meshIndices_);
        meshIndices_->Lock(0, 0, &p, 0);
        std::memcpy(p, meshIndices.data(), meshIndices.size() * sizeof(WORD));
        meshIndices_->Unlock();

        // The game's usual states: lighting with a directional and two point lights, fog,
        // specular, filtering, alpha test and culling.
        D3DMATRIX projection{};
        // Depth comes out as (z - 1) / z, so the near plane is at 1 and depth nears 1 far away.
        // Quads at z = 20 get 0.95 and mesh centres at z = 25 get 0.96, which puts the quads in
        // front. 0.75 is 600 / 800, the inverse aspect ratio.
        projection._11 = 0.75f;
        projection._22 = 1.0f;
        projection._33 = 1.0f;
        projection._34 = 1.0f;
        projection._43 = -1.0f;
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        const D3DMATRIX view = Identity();
        device_->SetTransform(D3DTS_VIEW, &view);
        device_->SetRenderState(D3DRS_AMBIENT, 0xff3c2850u);
        device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device_->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
        device_->SetRenderState(D3DRS_FOGCOLOR, 0xff100818u);
        // The state takes the bits of a float; for 0.0f these are all zero, so a plain 0 will do.
        device_->SetRenderState(D3DRS_FOGSTART, 0);
        const float fogEnd = 60.0f;
        DWORD fogEndBits;
        // The bits are copied, not converted: a DWORD of 60 would be read back as a float very
        // close to zero.
        std::memcpy(&fogEndBits, &fogEnd, 4);
        device_->SetRenderState(D3DRS_FOGEND, fogEndBits);
        device_->SetRenderState(D3DRS_ALPHAREF, 2);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        // The factors are set once here; the passes only switch blending on and off.
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        D3DLIGHT8 sun{};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Diffuse = {1.0f, 0.9f, 0.8f, 1.0f};
        sun.Specular = {1, 1, 1, 1};
        sun.Direction = {0.3f, -0.5f, 1.0f};
        device_->SetLight(0, &sun);
        device_->LightEnable(0, TRUE);
        // Attenuation0 and Attenuation2 stay zero, so the factor is 1 / (0.01 * distance), for
        // example 10 at a distance of 10. Beyond Range the light adds nothing.
        for (DWORD i = 1; i <= 2; ++i)
        {
            D3DLIGHT8 point{};
            point.Type = D3DLIGHT_POINT;
            point.Diffuse = {0.5f, 0.5f, 1.0f, 1.0f};
            point.Position = {i == 1 ? -5.0f : 5.0f, 0.0f, 20.0f};
            point.Range = 30.0f;
            point.Attenuation1 = 0.01f;
            device_->SetLight(i, &point);
            device_->LightEnable(i, TRUE);
        }
    }

    void DrawMeshes(int frame)
    {
        // These four states are the ones DrawBillboards flips, so they have to be set again in
        // every frame.
        device_->SetRenderState(D3DRS_LIGHTING, TRUE);
        device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device_->SetVertexShader(0x112);
        device_->SetTexture(0, texture_);
        device_->SetStreamSource(0, mesh_, sizeof(MeshVertex));
        device_->SetIndices(meshIndices_, 0);
        D3DMATERIAL8 material{};
        material.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
        material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
        material.Power = 20.0f;
        device_->SetMaterial(&material);
        // A 10 x 10 grid centred on the view axis: mesh 37 sits at x = 7 * 3 - 13.5 = 7.5 and y =
        // 3 * 2 - 9 = -3. The frame number shifts y by at most 0.09, so the transforms change
        // between frames while the view stays filled alike.
        for (int i = 0; i < kMeshes; ++i)
        {
            D3DMATRIX world = Identity();
            world._41 = static_cast<float>(i % 10) * 3.0f - 13.5f;
            world._42 = static_cast<float>(i / 10) * 2.0f - 9.0f + 0.01f * static_cast<float>(frame % 10);
            world._43 = 25.0f;
            device_->SetTransform(D3DTS_WORLD, &world);
            device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, meshVertexCount_, 0, kGridX * kGridY * 2);
        }
    }

    void DrawBillboards(int frame)
    {
        BYTE* p = nullptr;
        // Discard gives up the old contents, so the loop has to write all 12000 vertices; none may
        // be kept from the last frame.
        billboards_->Lock(0, 0, &p, D3DLOCK_DISCARD);
        auto* v = reinterpret_cast<BillboardVertex*>(p);
        for (int i = 0; i < kQuads; ++i)
        {
            // 60 columns by 50 rows: quad 125 is column 5 of row 2, at x = -12.5 and y = -9.2
            // before the frame's small shift.
            const float x = static_cast<float>(i % 60) * 0.5f - 15.0f;
            const float y =
                static_cast<float>(i / 60) * 0.4f - 10.0f + 0.001f * static_cast<float>(frame % 10);
            const float s = 0.2f;
            v[i * 4 + 0] = {x - s, y + s, 20.0f, 0xffffffffu, 0, 0};
            v[i * 4 + 1] = {x + s, y + s, 20.0f, 0xffffffffu, 1, 0};
            v[i * 4 + 2] = {x - s, y - s, 20.0f, 0xffffffffu, 0, 1};
            v[i * 4 + 3] = {x + s, y - s, 20.0f, 0xffffffffu, 1, 1};
        }
        billboards_->Unlock();
        // These vertices carry no normals, so lighting is off and their own colour is used.
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Quads still test against mesh depth but leave none of their own.
        device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        // The vertices are already in world space; without this they would be moved by the last
        // mesh's matrix.
        const D3DMATRIX world = Identity();
        device_->SetTransform(D3DTS_WORLD, &world);
        device_->SetVertexShader(0x142);
        device_->SetStreamSource(0, billboards_, sizeof(BillboardVertex));
        device_->SetIndices(billboardIndices_, 0);
        // Indices count from the start of the buffer, as the base vertex is 0, so both the vertex
        // range and the start index move on: the last quad uses vertices from 11996 and indices
        // from 17994.
        for (int i = 0; i < kQuads; ++i)
            device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(4 * i), 4,
                                          static_cast<UINT>(6 * i), 2);
    }

    // Each interface pointer holds one reference, released in the destructor; null means not
    // created.
    HWND window_ = nullptr;
    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    IDirect3DTexture8* texture_ = nullptr;
    IDirect3DVertexBuffer8* billboards_ = nullptr;
    IDirect3DIndexBuffer8* billboardIndices_ = nullptr;
    IDirect3DVertexBuffer8* mesh_ = nullptr;
    IDirect3DIndexBuffer8* meshIndices_ = nullptr;
    UINT meshVertexCount_ = 0;
};

void RunFrames(benchmark::State& state, t::Backend backend)
{
    // Building and tearing down the scene falls outside the timed loop, so only Frame is measured.
    CScene scene(backend);
    if (!scene.Ready())
    {
        state.SkipWithError("no device");
        return;
    }
    int frame = 0;
    for (auto _ : state)
        scene.Frame(frame++);
    // A plain value, 3100, not divided by time or iterations.
    state.counters["draws/frame"] = kQuads + kMeshes;
}

void BM_FrameOpenGL(benchmark::State& state)
{
    RunFrames(state, t::Backend::OpenGL);
}
void BM_FrameRecordingDevice(benchmark::State& state)
{
    RunFrames(state, t::Backend::Recording);
}
} // namespace

// Real time counts waits inside the driver or Present, which CPU time would miss.
BENCHMARK(BM_FrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameRecordingDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
