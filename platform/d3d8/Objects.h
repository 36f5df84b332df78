// The objects behind the Direct3D 8 interfaces, shared by both backends. The device keeps every
// state and checks every rule; a CRenderer (Renderer.h) draws, or draws nothing for the recording
// backend.
#pragma once

#include "platform/d3d8/DeviceState.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/testing.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace d3d8
{
class CDevice;
class CRenderer;

// Every Direct3D object registers itself while it lives, for the live-object report.
class CLiveObject
{
public:
    explicit CLiveObject(const char* kind);
    virtual ~CLiveObject();
    CLiveObject(const CLiveObject&) = delete;
    CLiveObject& operator=(const CLiveObject&) = delete;
    const char* Kind() const { return kind_; }
    virtual ULONG References() const = 0;
    virtual D3DPOOL Pool() const { return D3DPOOL_DEFAULT; }

private:
    const char* kind_;
};

// Reference counting and QueryInterface for one interface.
template <class Interface> class TObject : public Interface, public CLiveObject
{
public:
    TObject(const char* kind, const IID& iid) : CLiveObject(kind), iid_(iid) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == iid_)
        {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        if (references_ == 0)
            return 0;
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    ULONG References() const override { return references_; }

private:
    const IID& iid_;
    ULONG references_ = 1;
};

// What a resource knows of its device: cleared when the device goes, so that a resource released
// after its device only frees its own memory.
struct DeviceLink
{
    CDevice* device = nullptr;
};

// The bytes of a vertex or index buffer, kept on the CPU side as well (read-only locks, the
// recording log and index checks read them).
struct CBufferStore
{
    std::vector<std::uint8_t> bytes;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool locked = false;
    UINT lockOffset = 0;
    UINT lockSize = 0;
    DWORD lockFlags = 0;
    std::uint32_t backendName = 0; // the renderer's buffer object
};

struct CTextureLevel
{
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;
    std::vector<std::uint8_t> bytes;
    bool locked = false;
    DWORD lockFlags = 0;
};

struct CTextureStore
{
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
    DWORD usage = 0;
    std::vector<CTextureLevel> levels;
    std::uint32_t backendName = 0; // the renderer's texture object
};

UINT BytesPerPixel(D3DFORMAT format); // 0 for a format a texture cannot have

class CTexture final : public TObject<IDirect3DTexture8>
{
public:
    CTexture(std::shared_ptr<DeviceLink> link, CTextureStore store);
    ~CTexture() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    D3DPOOL Pool() const override { return store_.pool; }
    CTextureStore& Store() { return store_; }

private:
    std::shared_ptr<DeviceLink> link_;
    CTextureStore store_;
};

// Locking and device access shared by vertex and index buffers; the kind names their calls
// ("VertexBuffer::Lock").
template <class Interface> class TBuffer : public TObject<Interface>
{
public:
    TBuffer(const char* kind, const IID& iid, std::shared_ptr<DeviceLink> link, CBufferStore store);
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override;
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
    D3DPOOL Pool() const override { return store_.pool; }
    CBufferStore& Store() { return store_; }

protected:
    std::shared_ptr<DeviceLink> link_;
    CBufferStore store_;

private:
    std::string lockName_;
    std::string unlockName_;
};

class CVertexBuffer final : public TBuffer<IDirect3DVertexBuffer8>
{
public:
    CVertexBuffer(std::shared_ptr<DeviceLink> link, CBufferStore store, DWORD fvf);
    ~CVertexBuffer() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    DWORD fvf_;
};

class CIndexBuffer final : public TBuffer<IDirect3DIndexBuffer8>
{
public:
    CIndexBuffer(std::shared_ptr<DeviceLink> link, CBufferStore store, D3DFORMAT format);
    ~CIndexBuffer() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    D3DFORMAT Format() const { return format_; }

private:
    D3DFORMAT format_;
};

// The back buffer, as GetBackBuffer hands it out.
class CSurface final : public TObject<IDirect3DSurface8>
{
public:
    CSurface(std::shared_ptr<DeviceLink> link, D3DSURFACE_DESC desc);
    ~CSurface() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;

private:
    std::shared_ptr<DeviceLink> link_;
    D3DSURFACE_DESC desc_;
};

// One call being made: checks the scripted failures, logs the call and its result.
class CCall
{
public:
    CCall(std::string_view name, std::initializer_list<DWORD> args);
    CCall(const CCall&) = delete;
    CCall& operator=(const CCall&) = delete;
    bool Failed() const { return injected_ != D3D_OK; }
    HRESULT Injected() const { return injected_; }
    void Data(const void* data, std::size_t size);
    void Drew(std::size_t drawIndex);
    HRESULT Return(HRESULT result);

private:
    HRESULT injected_ = D3D_OK;
    std::size_t logIndex_ = SIZE_MAX;
};
bool Logging();

// A draw as the renderer receives it, checked already.
struct DrawRequest
{
    D3DPRIMITIVETYPE type{};
    UINT primitiveCount = 0;
    UINT elementCount = 0; // vertices to draw, or indices for an indexed draw
    DWORD fvf = 0;
    UINT stride = 0;
    // Vertices: a buffer from vertex startVertex, or user memory from its first vertex.
    const CBufferStore* vertexBuffer = nullptr;
    const void* userVertices = nullptr;
    UINT userVertexBytes = 0;
    UINT startVertex = 0;
    // Indices, for an indexed draw: a buffer from index startIndex, or user memory.
    bool indexed = false;
    bool indices32 = false;
    const CBufferStore* indexBuffer = nullptr;
    const void* userIndices = nullptr;
    UINT startIndex = 0;
    UINT baseVertex = 0;
    const CTextureStore* texture = nullptr; // stage 0, null when none
};

enum class Cooperation
{
    Ready,
    Lost,
    NotReset,
};

class CDevice final : public TObject<IDirect3DDevice8>
{
public:
    CDevice(std::unique_ptr<CRenderer> renderer, const D3DCAPS8& caps,
            const D3DPRESENT_PARAMETERS& parameters);
    ~CDevice() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(D3DGAMMARAMP* ramp) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT vertexStride) override;
    HRESULT SetVertexShader(DWORD fvf) override;
    HRESULT GetVertexShader(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
    HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override;

    // Resources tell their device when they go; the device unbinds them and frees the
    // renderer's objects.
    void Forget(CTexture* texture);
    void Forget(CVertexBuffer* buffer);
    void Forget(CIndexBuffer* buffer);
    void Forget(CSurface* surface);
    CRenderer& Renderer() { return *renderer_; }

    const DeviceState& State() const { return state_; }
    const SetCounts& Counts() const { return counts_; }
    int PresentCount() const { return presents_; }

private:
    // A vertex or index buffer of length zeroed bytes (layout: its vertex format or index format),
    // registered with the device and its renderer and handed out through buffer.
    template <class TBufferObject, class Interface, class Layout>
    HRESULT MakeBuffer(CCall& call, UINT length, DWORD usage, D3DPOOL pool, Layout layout,
                       Interface** buffer);
    HRESULT SubmitDraw(CCall& call, const char* name, DrawRequest& request, UINT firstVertex,
                       UINT vertexCount, const std::uint8_t* vertices, const std::uint8_t* indices);
    bool Owns(const CLiveObject* object) const { return resources_.count(object) != 0; }

    std::shared_ptr<DeviceLink> link_;
    std::unique_ptr<CRenderer> renderer_;
    D3DCAPS8 caps_;
    D3DPRESENT_PARAMETERS parameters_;
    DeviceState state_;
    SetCounts counts_{};
    Cooperation cooperation_ = Cooperation::Ready;
    CSurface* backBuffer_ = nullptr;
    std::set<const CLiveObject*> resources_;
    int presents_ = 0;
};

class CDirect3D final : public TObject<IDirect3D8>
{
public:
    explicit CDirect3D(testing::Backend backend);
    ~CDirect3D() override;

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
    UINT GetAdapterModeCount(UINT adapter) override;
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

private:
    testing::Backend backend_;
    std::vector<testing::AdapterScript> adapters_;
};

// The process-wide test controls and records (testing.h).
struct Controls
{
    testing::Backend backend = testing::Backend::OpenGL;
    std::vector<testing::AdapterScript> adapters; // empty: the standard adapter
    bool adaptersScripted = false;
    std::deque<HRESULT> createDeviceResults;
    std::deque<HRESULT> cooperativeAnswers;
    bool windowLost = false;
    std::vector<testing::Failure> failures;
    std::optional<bool> logCalls; // unset: on for the recording backend only
    std::vector<testing::Call> calls;
    std::vector<testing::Draw> draws;
    std::vector<testing::CreateDeviceAttempt> attempts;
    bool capturePresents = false;
    bool finishPresents = false;
    double presentSeconds = 0.0;
    std::set<const CLiveObject*> live;
    CDevice* lastDevice = nullptr;
};
Controls& TheControls();

// The OpenGL backend's renderer and adapter (GlRenderer.cpp).
std::unique_ptr<CRenderer> CreateGlRenderer();
// The adapter the OpenGL backend reports; false when OpenGL cannot start here.
bool ProbeGlAdapter(testing::AdapterScript& adapter);
// What the driver of the current OpenGL context says of it: accelerated (true), running on the
// processor (false), or nothing when its window system offers no way to tell (GlAcceleration.cpp).
std::optional<bool> QueryDriverAcceleration();
// True for an OpenGL renderer string that names a rasteriser running on the processor.
bool NamesSoftwareRasteriser(std::string_view renderer);
// Software when the driver says it is not accelerated, or when the renderer's name is that of a
// processor-run rasteriser (whatever the driver says).
bool IsSoftwareRenderer(std::optional<bool> driverSaysAccelerated, std::string_view renderer);
// Offers the driver's anisotropy on hardware; a software rasteriser, or a driver with none, offers
// none, and the anisotropic caps go with it (trilinear filtering stays).
void SetAnisotropyCaps(D3DCAPS8& caps, bool software, float driverMaximum);

// Writes the frames that BRAKMOOR_SCREENSHOT_DIR and BRAKMOOR_SCREENSHOT_FRAMES ask for.
void ScreenshotAfterPresent(CDevice& device, int frame);
bool WritePng(const testing::Image& image, const std::string& path);
} // namespace d3d8
