// The Direct3D 8 interface the game draws through: the Direct3D object, the device, its resources,
// the structures, states, vertex formats and result codes. Two backends stand behind it: OpenGL 3.3
// on the game's SDL window, and a recording device for tests (platform/d3d8/testing.h chooses).
//
// Values that the game relies on (vertex format bits, creation flags, the SDK version, filter
// numbers) are the ones it states; every other constant is this layer's own. Errors are negative.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8types.h"
#include "platform/win32/win32.h"

// Declares the constants, plain structures and abstract interfaces through which a program creates
// a device, fills resources and draws. Direct3DCreate8 gives an IDirect3D8, whose CreateDevice
// gives the device, and the device in turn creates textures, vertex buffers and index buffers.
// Data enters a resource by a lock, writes through the returned pointer and an unlock. Drawing
// then uses what was last set on the device: vertex format, stream, indices, textures, transforms
// and states. Results come back as HRESULT, and new objects through out pointers as references
// that the caller must release.
constexpr UINT D3D_SDK_VERSION = 220;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---------------------------------------------------------------------------------------------
// Result codes

constexpr HRESULT D3D_OK = S_OK;
// The top bit is set, so the cast to a signed HRESULT gives a negative number and FAILED is true
// for it, while D3D_OK is 0.
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x88D30001u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x88D30002u);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x88D30003u);
// A lost device answers this while its window is away; a Reset has to wait until the answer
// changes to D3DERR_DEVICENOTRESET.
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88D30004u);
// The window is back but the device stays unusable until a Reset succeeds.
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88D30005u);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88D30006u);
constexpr HRESULT D3DERR_INVALIDDEVICE = static_cast<HRESULT>(0x88D30007u);
constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88D30008u);

// ---------------------------------------------------------------------------------------------
// Enumerations

enum D3DFORMAT : DWORD
{
    // These numbers differ from Microsoft's (A8R8G8B8 is 2 here and 21 there), so code must use
    // the names. A name lists its channels from the high bits down: 0x80FF0000 in A8R8G8B8 is red
    // at about half alpha.
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 1,
    D3DFMT_A8R8G8B8 = 2,
    D3DFMT_X8R8G8B8 = 3,
    // 5 + 6 + 5 bits make a two-byte texel, so pure green is 0x07E0.
    D3DFMT_R5G6B5 = 4,
    D3DFMT_X1R5G5B5 = 5,
    D3DFMT_A1R5G5B5 = 6,
    D3DFMT_A4R4G4B4 = 7,
    D3DFMT_D16 = 20,
    // Shares 32 bits between 24 of depth and 8 of stencil. D16 has no stencil bits, so stencil
    // work needs this format.
    D3DFMT_D24S8 = 21,
    // Two bytes an index, which reaches vertices 0 to 65535 from the base vertex; INDEX32 takes
    // four bytes.
    D3DFMT_INDEX16 = 30,
    D3DFMT_INDEX32 = 31,
    D3DFMT_VERTEXDATA = 40,
};

enum D3DDEVTYPE : DWORD
{
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

// By Direct3D's rules, resources in the default pool must be released before a Reset and created
// again after it, while managed ones survive it.
enum D3DPOOL : DWORD
{
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

// The gaps in the numbers are Direct3D's volume and cube types, for which this interface has no
// classes.
enum D3DRESOURCETYPE : DWORD
{
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

enum D3DMULTISAMPLE_TYPE : DWORD
{
    D3DMULTISAMPLE_NONE = 0,
};

enum D3DSWAPEFFECT : DWORD
{
    // After a Present the back buffer's contents are undefined with this effect, so a frame must
    // be drawn in full.
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
    D3DSWAPEFFECT_COPY_VSYNC = 4,
};

enum D3DBACKBUFFER_TYPE : DWORD
{
    D3DBACKBUFFER_TYPE_MONO = 0,
};

// Draw calls count primitives, not vertices. Ten triangles take 30 vertices as a list but 12 as a
// strip or fan; ten lines take 20 as a list and 11 as a strip.
enum D3DPRIMITIVETYPE : DWORD
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// Dense from 0, so a value can serve directly as an array index; Microsoft's number for the world
// matrix is 256.
enum D3DTRANSFORMSTATETYPE : DWORD
{
    D3DTS_WORLD = 0,
    D3DTS_VIEW = 1,
    D3DTS_PROJECTION = 2,
};
// Kept by hand: it must stay one above the highest D3DTS value, so a new transform means raising
// it too.
constexpr DWORD D3DTS_COUNT = 3; // number of transforms the device keeps

enum D3DLIGHTTYPE : DWORD
{
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

// Render states, numbered densely from 1 so that a device keeps them in one array.
enum D3DRENDERSTATETYPE : DWORD
{
    D3DRS_ZENABLE = 1,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_CULLMODE,
    D3DRS_ZFUNC,
    // The reference that a pixel's alpha is compared with, by D3DRS_ALPHAFUNC; it matters only
    // while D3DRS_ALPHATESTENABLE is on.
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    // State values travel as DWORD, so a float state is passed as its bits: 1.0f as 0x3F800000. A
    // numeric cast would pass 1, which reads back as a float close to zero.
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_EDGEANTIALIAS,
    D3DRS_RANGEFOGENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    // This and the next three take D3DMATERIALCOLORSOURCE values, and they matter only while
    // lighting and D3DRS_COLORVERTEX are on.
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_POINTSIZE,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    // The 39 states above make this 40, so an array of this size is indexed by state with slot 0
    // unused. A new state must be added above this line.
    D3DRS_COUNT // one past the last state; not a state
};

enum D3DTEXTURESTAGESTATETYPE : DWORD
{
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,
    D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,
    D3DTSS_ALPHAARG2,
    // Selects which of the vertex's texture coordinate sets the stage samples with.
    D3DTSS_TEXCOORDINDEX,
    D3DTSS_ADDRESSU,
    D3DTSS_ADDRESSV,
    D3DTSS_MAGFILTER,
    D3DTSS_MINFILTER,
    D3DTSS_MIPFILTER,
    D3DTSS_MAXANISOTROPY,
    // 13 states from 1 make this 14; as with D3DRS_COUNT, new entries go above it.
    D3DTSS_COUNT // one past the last state; not a state
};
// Stages are numbered from 0, so 7 is the highest.
constexpr DWORD D3D8_MAX_TEXTURE_STAGES = 8;
constexpr DWORD D3D8_MAX_LIGHTS = 8;

enum D3DZBUFFERTYPE : DWORD
{
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
};

enum D3DFILLMODE : DWORD
{
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};

enum D3DSHADEMODE : DWORD
{
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
};

// Factors for source and destination, whose products are added. With SRCALPHA and INVSRCALPHA, a
// source of 0.8 at alpha 0.25 over 0.4 gives 0.8 * 0.25 + 0.4 * 0.75 = 0.5.
enum D3DBLEND : DWORD
{
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE,
    D3DBLEND_SRCCOLOR,
    D3DBLEND_INVSRCCOLOR,
    D3DBLEND_SRCALPHA,
    D3DBLEND_INVSRCALPHA,
    D3DBLEND_DESTALPHA,
    D3DBLEND_INVDESTALPHA,
    D3DBLEND_DESTCOLOR,
    D3DBLEND_INVDESTCOLOR,
};

// Names the winding that is thrown away, not the one that is kept.
enum D3DCULL : DWORD
{
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

// The incoming value stands on the left: with a stored depth of 0.5, an incoming 0.4 passes LESS.
// In the alpha test the reference takes the stored value's place.
enum D3DCMPFUNC : DWORD
{
    D3DCMP_NEVER = 1,
    D3DCMP_LESS,
    D3DCMP_EQUAL,
    D3DCMP_LESSEQUAL,
    D3DCMP_GREATER,
    D3DCMP_NOTEQUAL,
    D3DCMP_GREATEREQUAL,
    D3DCMP_ALWAYS,
};

// LINEAR keeps (end - d) / (end - start) of the pixel's own colour: with start 10 and end 50,
// distance 20 keeps 0.75. The EXP modes use the density instead of start and end.
enum D3DFOGMODE : DWORD
{
    D3DFOG_NONE = 0,
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    D3DFOG_LINEAR = 3,
};

// COLOR1 is the vertex's diffuse colour and COLOR2 its specular colour.
enum D3DMATERIALCOLORSOURCE : DWORD
{
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
};

enum D3DVERTEXBLENDFLAGS : DWORD
{
    D3DVBF_DISABLE = 0,
};

// DISABLE as a stage's colour operation ends blending there, so later stages have no effect
// either. MODULATE multiplies its arguments: 0.5 by 0.5 gives 0.25.
enum D3DTEXTUREOP : DWORD
{
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
};

// Texture stage arguments.
constexpr DWORD D3DTA_DIFFUSE = 0;
// The result of the stage before; in stage 0 it is the same as the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;

// For a coordinate of 1.25, WRAP samples at 0.25, MIRROR at 0.75 and CLAMP at 1.0.
enum D3DTEXTUREADDRESS : DWORD
{
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
};

enum D3DTEXTUREFILTERTYPE : DWORD
{
    // Meaningful as a mip filter, where it keeps sampling on the largest level.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

// ---------------------------------------------------------------------------------------------
// Flags

// Device creation (behaviour flags).
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
// A device is created with one of the three vertex processing flags. D3DCREATE_PUREDEVICE goes
// with the hardware one: 0x10 | 0x40 = 0x50.
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// Flexible vertex formats.
constexpr DWORD D3DFVF_XYZ = 0x002;
// The position is already in screen space with a reciprocal w, so such vertices skip transform and
// lighting. It takes 16 bytes, where XYZ takes 12.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
// Position kinds are values of one field, not separate flags, so compare the masked value as a
// whole instead of testing a single bit.
constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
// The count of coordinate sets is (fvf & 0xF00) >> 8. XYZ | NORMAL | TEX1 is 0x112: one set, and
// with two floats in it a vertex of 12 + 12 + 8 = 32 bytes.
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;

// Usages.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x01;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x02;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x08;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

// Locks.
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
// The caller's promise not to touch vertices or indices that earlier draws still use, which lets
// the lock return without waiting.
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;

// Clear.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Gamma ramps.
constexpr DWORD D3DSGR_NO_CALIBRATION = 0x0;
constexpr DWORD D3DSGR_CALIBRATE = 0x1;

// Presentation intervals.
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x1;
// Presents without waiting for the vertical retrace.
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Adapter identifier flags.
constexpr DWORD D3DENUM_NO_WHQL_LEVEL = 0x2;

// ---------------------------------------------------------------------------------------------
// Capability bits (D3DCAPS8 fields)

constexpr DWORD D3DCAPS2_FULLSCREENGAMMA = 0x1;
constexpr DWORD D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x1;

constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x1;
constexpr DWORD D3DDEVCAPS_PUREDEVICE = 0x2;

constexpr DWORD D3DPMISCCAPS_CULLNONE = 0x1;
constexpr DWORD D3DPMISCCAPS_CULLCW = 0x2;
constexpr DWORD D3DPMISCCAPS_CULLCCW = 0x4;

constexpr DWORD D3DPRASTERCAPS_DITHER = 0x1;
constexpr DWORD D3DPRASTERCAPS_ZTEST = 0x2;
constexpr DWORD D3DPRASTERCAPS_ANTIALIASEDGES = 0x4;
constexpr DWORD D3DPRASTERCAPS_FOGVERTEX = 0x8;
constexpr DWORD D3DPRASTERCAPS_FOGTABLE = 0x10;
constexpr DWORD D3DPRASTERCAPS_FOGRANGE = 0x20;
constexpr DWORD D3DPRASTERCAPS_ANISOTROPY = 0x40;

constexpr DWORD D3DPBLENDCAPS_ZERO = 0x1;
constexpr DWORD D3DPBLENDCAPS_ONE = 0x2;
constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x4;
constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x8;
constexpr DWORD D3DPBLENDCAPS_DESTALPHA = 0x10;
constexpr DWORD D3DPBLENDCAPS_INVDESTALPHA = 0x20;

// Each bit is 1 << (D3DCMPFUNC value - 1): LESSEQUAL is 4, so its bit is 0x8. The texture
// operation bits follow their enumeration in the same way; the blend bits do not.
constexpr DWORD D3DPCMPCAPS_NEVER = 0x1;
constexpr DWORD D3DPCMPCAPS_LESS = 0x2;
constexpr DWORD D3DPCMPCAPS_EQUAL = 0x4;
constexpr DWORD D3DPCMPCAPS_LESSEQUAL = 0x8;
constexpr DWORD D3DPCMPCAPS_GREATER = 0x10;
constexpr DWORD D3DPCMPCAPS_NOTEQUAL = 0x20;
constexpr DWORD D3DPCMPCAPS_GREATEREQUAL = 0x40;
constexpr DWORD D3DPCMPCAPS_ALWAYS = 0x80;

constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x1;
constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x2;

constexpr DWORD D3DPTFILTERCAPS_MINFPOINT = 0x1;
constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x2;
constexpr DWORD D3DPTFILTERCAPS_MINFANISOTROPIC = 0x4;
constexpr DWORD D3DPTFILTERCAPS_MIPFPOINT = 0x8;
constexpr DWORD D3DPTFILTERCAPS_MIPFLINEAR = 0x10;
constexpr DWORD D3DPTFILTERCAPS_MAGFPOINT = 0x20;
constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x40;
constexpr DWORD D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x80;

constexpr DWORD D3DTEXOPCAPS_DISABLE = 0x1;
constexpr DWORD D3DTEXOPCAPS_SELECTARG1 = 0x2;
constexpr DWORD D3DTEXOPCAPS_SELECTARG2 = 0x4;
constexpr DWORD D3DTEXOPCAPS_MODULATE = 0x8;

// ---------------------------------------------------------------------------------------------
// Structures

struct D3DRECT
{
    // Two corners, with the right and bottom edges outside the rectangle, so the width is x2 - x1.
    // D3DVIEWPORT8 holds an origin and a size instead.
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

struct D3DDISPLAYMODE
{
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DADAPTER_IDENTIFIER8
{
    char Driver[512];
    char Description[512];
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
    GUID DeviceIdentifier;
    DWORD WHQLLevel;
};

// ZCmpCaps and AlphaCmpCaps both take the D3DPCMPCAPS bits, and SrcBlendCaps and DestBlendCaps
// both take the D3DPBLENDCAPS bits. Test the field that matches the state about to be set, since
// support may differ between them.
struct D3DCAPS8
{
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxAnisotropy;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD MaxActiveLights;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    float MaxPointSize;
};

struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    // Matters only when EnableAutoDepthStencil is set.
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

struct D3DVIEWPORT8
{
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    // Depth is mapped to MinZ + z * (MaxZ - MinZ): with the range 0 to 0.5, a depth of 0.8 becomes
    // 0.4.
    float MinZ;
    float MaxZ;
};

// Indexed by an 8-bit channel value and giving a 16-bit output. A ramp that changes nothing holds
// i * 257, so entry 255 is 65535.
struct D3DGAMMARAMP
{
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

struct D3DMATERIAL8
{
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    // The specular exponent: larger values give a smaller, sharper highlight.
    float Power;
};

struct D3DLIGHT8
{
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    // Point and spot lights reach no further than this and fade as 1 / (Attenuation0 +
    // Attenuation1 * d + Attenuation2 * d * d): with 1, 0.1 and 0, distance 10 gives half the
    // light. Directional lights do not use these fields.
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    // The inner cone angle of a spot light in radians; Phi is the outer one, and Falloff shapes
    // the fade between them.
    float Theta;
    float Phi;
};

// Step rows by Pitch, not by width, since rows may be padded. With a Pitch of 1024 and four-byte
// texels, texel (3, 2) lies at byte 2 * 1024 + 3 * 4 = 2060.
struct D3DLOCKED_RECT
{
    int Pitch;
    void* pBits;
};

struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    UINT Width;
    UINT Height;
};

struct D3DVERTEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

// ---------------------------------------------------------------------------------------------
// Interfaces. Every object is reference counted; a resource may outlive its device (it then only
// answers Release and D3DERR_INVALIDCALL). Resources bound to the device are not kept alive by
// the binding: releasing a bound resource unbinds it.

struct IDirect3DDevice8;

extern const IID IID_IDirect3D8;
extern const IID IID_IDirect3DDevice8;
extern const IID IID_IDirect3DTexture8;
extern const IID IID_IDirect3DSurface8;
extern const IID IID_IDirect3DVertexBuffer8;
extern const IID IID_IDirect3DIndexBuffer8;

struct IDirect3DResource8 : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

// Does not derive from IDirect3DResource8, so it declares its own GetDevice and cannot be passed
// where a resource is expected.
struct IDirect3DSurface8 : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
};

struct IDirect3DBaseTexture8 : IDirect3DResource8
{
    virtual DWORD GetLevelCount() = 0;
};

struct IDirect3DTexture8 : IDirect3DBaseTexture8
{
    // Level 0 is the largest and each further level halves both sides, down to 1: level 3 of a
    // 256x64 texture is 32x8.
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // Gives the level's texels as rows of Pitch bytes (A8R8G8B8: one 32-bit ARGB value a texel).
    // The rectangle is ignored when null; the whole level is written back at UnlockRect.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    // Must name the level that was locked; its pointer is not to be used afterwards.
    virtual HRESULT UnlockRect(UINT level) = 0;
};

struct IDirect3DVertexBuffer8 : IDirect3DResource8
{
    // Offset and size 0 lock the whole buffer. D3DLOCK_DISCARD gives fresh storage (old contents
    // are not kept for the GPU); D3DLOCK_READONLY writes nothing back.
    virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
    // Ends the use of the pointer that Lock gave.
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DIndexBuffer8 : IDirect3DResource8
{
    // Offset and size count bytes, not indices: with 16-bit indices, index 10 starts at offset 20.
    virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DDevice8 : IUnknown
{
    // Polled after a loss, because its answer tells whether to wait, to Reset or to go on drawing.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const void* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) = 0;
    virtual void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(D3DGAMMARAMP* ramp) = 0;

    // By Direct3D's rules, 0 levels asks for the whole chain down to 1x1, which is 9 levels for
    // 256x256.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) = 0;
    // The length is in bytes: 100 triangles of 16-bit indices need 100 * 3 * 2 = 600.
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer) = 0;

    // Draw calls belong between this and a matching EndScene.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // With no rectangles the whole viewport is cleared. Color, z and stencil matter only when the
    // flag for that buffer is given.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;

    // Vectors are rows multiplied from the left, so the order is world, view, projection, and a
    // translation sits in _41, _42 and _43.
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL8* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT8* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;

    // Getters of bound objects add a reference that the caller releases.
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;

    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // Reads primitiveCount primitives of indices from startIndex: 4 triangles from 30 read indices
    // 30 to 41. minIndex and numVertices give the range of vertices that those indices touch.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                         UINT startIndex, UINT primitiveCount) = 0;
    // Takes the vertices from the caller's memory instead of the bound stream, so vertexStride
    // must match the current vertex format.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT vertexStride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT vertexStride) = 0;

    // Fixed-function vertex formats only: the "shader" is an FVF code.
    virtual HRESULT SetVertexShader(DWORD fvf) = 0;
    virtual HRESULT GetVertexShader(DWORD* fvf) = 0;
    // The stride is the distance in bytes between vertices and must agree with the format set by
    // SetVertexShader.
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
    virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) = 0;
    // The base is added to the indices at draw time: index 5 with base 100 fetches vertex 105.
    virtual HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) = 0;
};

struct IDirect3D8 : IUnknown
{
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) = 0;
    virtual UINT GetAdapterModeCount(UINT adapter) = 0;
    // Modes are numbered from 0 to GetAdapterModeCount - 1.
    virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;
};

// Creates the Direct3D object; null unless the SDK version is D3D_SDK_VERSION.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
