/*
 * Builds the state a device starts from and answers two sizing questions for fixed-function
 * vertices: where each part lies, and how many vertices a primitive count consumes. The functions
 * keep nothing between calls, so each result depends on the arguments alone. Callers take the
 * whole state block by value and replace theirs with it, while the layout and count functions are
 * called as needed, in any order.
 */
#include "platform/d3d8/DeviceState.h"

namespace d3d8
{
namespace
{
D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}
} // namespace

DeviceState DefaultDeviceState(const D3DPRESENT_PARAMETERS& parameters)
{
    // Value initialisation zeroes everything first, so whatever is not set below starts as null,
    // FALSE or 0: no textures or buffers bound, no light enabled, not in a scene.
    DeviceState s{};
    DWORD* rs = s.renderStates;
    rs[D3DRS_ZENABLE] = parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_ALPHATESTENABLE] = FALSE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_DITHERENABLE] = FALSE;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_FOGENABLE] = FALSE;
    rs[D3DRS_SPECULARENABLE] = FALSE;
    rs[D3DRS_FOGCOLOR] = 0;
    rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    // Render states are DWORD slots, so a float goes in as its bit pattern: 1.0f is stored as
    // 0x3F800000, and a plain 1 would read back as a tiny fraction.
    rs[D3DRS_FOGSTART] = FloatBits(0.0f);
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_EDGEANTIALIAS] = FALSE;
    rs[D3DRS_RANGEFOGENABLE] = FALSE;
    rs[D3DRS_STENCILENABLE] = FALSE;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_AMBIENT] = 0;
    rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_NORMALIZENORMALS] = FALSE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
    rs[D3DRS_CLIPPLANEENABLE] = 0;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_INDEXEDVERTEXBLENDENABLE] = FALSE;

    // Only stage 0 starts active; each stage reads the texture coordinate set with its own number.
    for (DWORD stage = 0; stage < D3D8_MAX_TEXTURE_STAGES; ++stage)
    {
        DWORD* ts = s.stageStates[stage];
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
    }
    for (D3DMATRIX& m : s.transforms)
        m = Identity();
    for (D3DLIGHT8& light : s.lights)
    {
        light = D3DLIGHT8{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
    }
    s.viewport = {0, 0, parameters.BackBufferWidth, parameters.BackBufferHeight, 0.0f, 1.0f};
    // Multiplying by 257 spreads 0..255 exactly over 0..65535, an identity ramp: 128 becomes 32896
    // and 255 becomes 65535.
    for (int i = 0; i < 256; ++i)
        s.gammaRamp.red[i] = s.gammaRamp.green[i] = s.gammaRamp.blue[i] = static_cast<WORD>(i * 257);
    s.vertexShader = 0;
    return s;
}

VertexLayout LayoutOf(DWORD fvf)
{
    VertexLayout layout;
    // Parts are packed without gaps in the fixed order tested below, so reordering these blocks
    // would shift the offsets that follow.
    UINT offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ || position == D3DFVF_XYZRHW)
    {
        layout.position = 0;
        layout.pretransformed = position == D3DFVF_XYZRHW;
        offset = layout.pretransformed ? 16 : 12;
    }
    if (fvf & D3DFVF_NORMAL)
    {
        layout.normal = static_cast<int>(offset);
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE)
    {
        layout.diffuse = static_cast<int>(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
    {
        layout.specular = static_cast<int>(offset);
        offset += 4;
    }
    // Each coordinate set counts as two floats. Position, normal, diffuse and one set give 12 + 12
    // + 4 = 28 as the texcoord offset and 36 as the size.
    const DWORD textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (textures > 0)
        layout.texcoord = static_cast<int>(offset);
    offset += textures * 8;
    layout.size = offset;
    return layout;
}

UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        // A strip shares vertices between neighbours: 3 lines need 4 vertices here, against 6 as a
        // list.
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    }
    return 0;
}
} // namespace d3d8
