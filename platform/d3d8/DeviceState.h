// Everything a Direct3D 8 device keeps between calls: the states, transforms, lights, material,
// viewport, gamma ramp and bindings. Both backends keep it the same way; tests read it through
// platform/d3d8/testing.h.
#pragma once

#include "platform/d3d8/d3d8.h"

#include <cstring>

namespace d3d8
{
struct DeviceState
{
    DWORD renderStates[D3DRS_COUNT];
    DWORD stageStates[D3D8_MAX_TEXTURE_STAGES][D3DTSS_COUNT];
    D3DMATRIX transforms[D3DTS_COUNT];
    D3DLIGHT8 lights[D3D8_MAX_LIGHTS];
    BOOL lightEnabled[D3D8_MAX_LIGHTS];
    D3DMATERIAL8 material;
    D3DVIEWPORT8 viewport;
    D3DGAMMARAMP gammaRamp;
    IDirect3DBaseTexture8* textures[D3D8_MAX_TEXTURE_STAGES];
    IDirect3DVertexBuffer8* streamSource;
    UINT streamStride;
    IDirect3DIndexBuffer8* indices;
    UINT baseVertexIndex;
    DWORD vertexShader;
    bool inScene;
};

// How often each state was set since the device was created (a Reset does not clear them).
struct SetCounts
{
    int renderStates[D3DRS_COUNT];
    int stageStates[D3D8_MAX_TEXTURE_STAGES][D3DTSS_COUNT];
    int transforms[D3DTS_COUNT];
    int lights[D3D8_MAX_LIGHTS];
    int lightEnables[D3D8_MAX_LIGHTS];
    int materials;
    int viewports;
    int textures[D3D8_MAX_TEXTURE_STAGES];
    int streamSources;
    int indices;
    int vertexShaders;
    int gammaRamps;
};

// The state of a device just created or just reset: Direct3D's own defaults for a device whose
// present parameters ask (or do not ask) for a depth buffer, viewport covering the back buffer.
DeviceState DefaultDeviceState(const D3DPRESENT_PARAMETERS& parameters);

// The float bits a render state such as D3DRS_FOGSTART carries.
inline DWORD FloatBits(float value)
{
    DWORD bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline float BitsFloat(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Size in bytes of one vertex of a fixed-function vertex format, and the byte offsets of its parts
// (-1 when absent).
struct VertexLayout
{
    UINT size = 0;
    int position = -1; // 3 floats, or 4 with rhw
    bool pretransformed = false;
    int normal = -1;
    int diffuse = -1;
    int specular = -1;
    int texcoord = -1; // first texture coordinate set, 2 floats
};
VertexLayout LayoutOf(DWORD fvf);

// Vertices (or indices) a primitive count of the given type uses; 0 for an unknown type.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount);
} // namespace d3d8
