// Test controls of the Direct3D 8 stand-in: which backend Direct3DCreate8 gives, what the adapters
// answer, scripted failures and device loss, and what the devices did (call log, draws, states,
// set counts, live objects). The controls are process-wide; ResetControls restores the defaults.
#pragma once

#include "platform/d3d8/DeviceState.h"
#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace d3d8::testing
{
enum class Backend
{
    OpenGL,    // draws through OpenGL on the SDL window (the default)
    Recording, // draws nothing, keeps and logs everything; needs no window
};

// The backend of every Direct3D object created from now on.
void UseBackend(Backend backend);
Backend CurrentBackend();

// Back to the defaults: OpenGL backend, the standard adapter, no scripts, no failures, empty log.
void ResetControls();

// ---------------------------------------------------------------------------------------------
// Adapters (recording backend; the OpenGL backend always reports its one real adapter)

struct AdapterScript
{
    std::string description;
    std::string driver;
    D3DCAPS8 caps{};
    std::vector<D3DDISPLAYMODE> modes;
    D3DDISPLAYMODE desktop{};
    // CheckDeviceType answers by display format; formats not listed answer D3DERR_NOTAVAILABLE.
    std::map<D3DFORMAT, HRESULT> checkDeviceType;
    HRESULT identifierResult = D3D_OK;
    HRESULT capsResult = D3D_OK;
};

// The adapter the OpenGL backend reports: 800x600 and the desktop size in X8R8G8B8 and R5G6B5,
// hardware transform and lighting, full-screen gamma, the blend, filter, fog, cull and alpha-test
// caps the backend implements.
AdapterScript StandardAdapter();
void ScriptAdapters(std::vector<AdapterScript> adapters);

// Results of the following CreateDevice calls, one each (D3D_OK creates the device); once the
// list is used up every call succeeds.
void ScriptCreateDevice(std::vector<HRESULT> results);

// Answers of the following TestCooperativeLevel calls, one each. D3DERR_DEVICELOST loses the
// device and D3DERR_DEVICENOTRESET makes a Reset necessary, as a real loss would; once the list
// is used up the device answers from its own state (a lost device then becomes ready to reset).
void ScriptCooperativeLevel(std::vector<HRESULT> answers);

// The game window is gone (minimised or lost focus) or back: a lost device answers
// D3DERR_DEVICELOST until the window is back, then D3DERR_DEVICENOTRESET until a Reset succeeds.
void SetWindowLost(bool lost);

// ---------------------------------------------------------------------------------------------
// Failures

// Makes calls of the named method fail with the code. Names are the method names
// ("SetRenderState", "CreateDevice", "Direct3DCreate8"), resources' methods prefixed by their
// kind ("VertexBuffer::Lock", "IndexBuffer::Lock", "Texture::LockRect"). Optional first and
// second arguments narrow the failure (SetRenderState of D3DRS_FOGSTART only); skip lets that many
// matching calls succeed first; times limits how many fail (-1: all).
struct Failure
{
    std::string call;
    HRESULT code = E_FAIL;
    std::optional<DWORD> arg0;
    std::optional<DWORD> arg1;
    int skip = 0;
    int times = -1;
};
void FailCall(Failure failure);
void FailCall(std::string call, HRESULT code);
void ClearFailures();

// ---------------------------------------------------------------------------------------------
// What happened

// One call of the Direct3D object, a device or a resource, in order. Arguments are the integer
// arguments in order (floats as their bits); data holds the structure a call passed (matrix,
// light, material, viewport, gamma ramp, present parameters, caps asked for).
struct Call
{
    std::string name;
    std::vector<DWORD> args;
    std::vector<std::uint8_t> data;
    HRESULT result = D3D_OK;
    std::size_t draw = SIZE_MAX; // index into Draws() for a draw that drew
};

// A draw with everything in force: the vertices it used, starting with vertex firstVertex of its
// source, the indices as given, and the device state.
struct Draw
{
    std::string call;
    D3DPRIMITIVETYPE type{};
    UINT primitiveCount = 0;
    UINT startVertex = 0;
    UINT minIndex = 0;
    UINT numVertices = 0;
    UINT startIndex = 0;
    UINT baseVertexIndex = 0;
    DWORD fvf = 0;
    UINT stride = 0;
    UINT firstVertex = 0;
    std::vector<std::uint8_t> vertices;
    std::vector<WORD> indices;
    DeviceState state{};
};

// Logging is on for the recording backend and off for the OpenGL backend unless switched here.
void LogCalls(bool on);
const std::vector<Call>& Calls();
std::vector<Call> CallsNamed(std::string_view name);
int CallCount(std::string_view name);
const std::vector<Draw>& Draws();
void ClearLog();

// The present parameters and flags of every CreateDevice call, successful or not.
struct CreateDeviceAttempt
{
    UINT adapter = 0;
    D3DDEVTYPE type{};
    DWORD behaviorFlags = 0;
    D3DPRESENT_PARAMETERS parameters{};
    HRESULT result = D3D_OK;
};
const std::vector<CreateDeviceAttempt>& CreateDeviceAttempts();

// The device created last, while it lives (else null).
IDirect3DDevice8* LastDevice();
const DeviceState& StateOf(IDirect3DDevice8* device);
const SetCounts& SetCountsOf(IDirect3DDevice8* device);
// Frames presented by the device so far.
int PresentCountOf(IDirect3DDevice8* device);

// Every Direct3D object alive (the Direct3D objects, devices, textures, buffers, surfaces).
struct LiveObject
{
    std::string kind; // "Direct3D", "Device", "Texture", "VertexBuffer", "IndexBuffer", "Surface"
    ULONG references = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
};
std::vector<LiveObject> LiveObjects();
// One line an object ("Texture managed refs 1"), empty when nothing is alive.
std::string LiveObjectReport();

// ---------------------------------------------------------------------------------------------
// Pixels (OpenGL backend)

// The back buffer as 32-bit ARGB values, top row first; empty on the recording backend.
struct Image
{
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(UINT x, UINT y) const { return pixels[y * width + x]; }
};
Image ReadBackBuffer(IDirect3DDevice8* device);
// The window image made by the last Present (gamma ramp applied, scaled), when capturing is on.
void CapturePresents(bool on);
Image LastPresentedImage(IDirect3DDevice8* device);
// Writes the back buffer as a PNG file; false on the recording backend or when writing fails.
bool SaveScreenshot(IDirect3DDevice8* device, const std::string& path);

// Benchmarks: the OpenGL backend's Present returns only once the frame is drawn, and the seconds
// spent in Present (drawing the frame to the window, waiting for the driver) add up.
void FinishPresents(bool on);
double PresentSeconds();
} // namespace d3d8::testing
