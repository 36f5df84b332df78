// Screen sprites: each Draw is one pre-transformed quad through DrawPrimitiveUP. Begin notes every
// device state the sprite is going to change and End puts back exactly those, so the caller's view of
// the device stays true.
#include "platform/com/com.h"
#include "platform/d3dx/d3dx8core.h"

#include <cmath>
#include <new>
#include <vector>

namespace
{

// The bits of this format fix the field order and size of CSpriteVertex, and Save compares the
// device's current format with it to decide whether a switch is needed.
constexpr DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// One corner as Direct3D reads it from memory: 16 bytes of position, 4 of colour, 8 of texture
// coordinates, 28 in all. Reordering or adding fields without changing kSpriteFvf would make the
// device misread every vertex, since DrawQuad passes sizeof(CSpriteVertex) as the stride.
struct CSpriteVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// A render state and the value the sprite wants it to have, whereas CSavedRender holds the value
// the caller had.
struct CRenderSetting
{
    D3DRENDERSTATETYPE state;
    DWORD value;
};

struct CStageSetting
{
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    DWORD value;
};

// Alpha-blended, unlit, untested and unculled (a mirrored quad turns round), texture modulated by
// the vertex colour; the texture filters stay as the caller set them.
const CRenderSetting kRenderSettings[] = {
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_ZENABLE, D3DZB_FALSE},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
};

// Stage 0 multiplies texture by vertex colour, for both colour and alpha, and disabling stage 1
// ends the cascade there. Clamping stops filtering at u or v of 0 or 1 from pulling in texels of
// the opposite edge. A state added here or to kRenderSettings is saved and restored without
// further code.
const CStageSetting kStageSettings[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, 0},
    {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
    {0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

// Begin calls Save, Draw calls DrawQuad, and End calls Restore. The flags and saved values below
// carry the state from one to the next, so a successful Begin must be matched by one End before
// the next Begin.
class CSprite final : public com::CObject<ID3DXSprite>
{
public:
    explicit CSprite(IDirect3DDevice8* device) : device_(device) { device_->AddRef(); }

    HRESULT GetDevice(IDirect3DDevice8** device) override
    {
        if (device == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        // The caller receives a reference of its own and must release it.
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

    HRESULT Begin() override
    {
        // A nested Begin is refused, because a second Save would record the sprite's own settings
        // as the caller's and lose the real ones.
        if (begun_)
        {
            return D3DERR_INVALIDCALL;
        }
        HRESULT hr = Save();
        if (FAILED(hr))
        {
            // Save may stop halfway. It records each change only once it has succeeded, so Restore
            // can undo exactly the part that was done and drop the references taken. The caller
            // gets the error from Save, not one from this clean-up.
            Restore();
            return hr;
        }
        begun_ = true;
        return D3D_OK;
    }

    HRESULT Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                 const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                 D3DCOLOR colour) override
    {
        // Checked before Begin, so a refused call leaves the device untouched.
        if (texture == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        // Outside a Begin/End pair the call makes its own, saving and restoring around one quad.
        // Ten draws inside one pair cost one save; ten loose draws cost ten.
        const bool bracket = !begun_;
        if (bracket)
        {
            const HRESULT hr = Begin();
            if (FAILED(hr))
            {
                return hr;
            }
        }
        HRESULT hr = DrawQuad(texture, sourceRect, scaling, rotationCentre, rotation, translation, colour);
        if (bracket)
        {
            const HRESULT end = End();
            // End runs even after a failed draw, and the draw's error takes precedence over End's.
            hr = FAILED(hr) ? hr : end;
        }
        return hr;
    }

    HRESULT End() override
    {
        if (!begun_)
        {
            return D3DERR_INVALIDCALL;
        }
        // Cleared before Restore, so that even if restoring fails the sprite can begin again and
        // the destructor does not restore a second time.
        begun_ = false;
        return Restore();
    }

private:
    // Answers for the sprite's own interface and leaves other ids to the base class.
    void* Find(REFIID iid) override
    {
        return IsEqualGUID(iid, IID_ID3DXSprite) ? static_cast<ID3DXSprite*>(this) : CObject::Find(iid);
    }

    // A sprite destroyed between Begin and End still gives the caller's state back. This must
    // precede the release of the device, which Restore calls.
    ~CSprite() override
    {
        if (begun_)
        {
            Restore();
        }
        device_->Release();
    }

    struct CSavedRender
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    struct CSavedStage
    {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE state;
        DWORD value;
    };

    // Reads what is in force and sets what differs, remembering the old values.
    HRESULT Save()
    {
        savedRender_.clear();
        savedStage_.clear();
        for (const auto& s : kRenderSettings)
        {
            DWORD value = 0;
            HRESULT hr = device_->GetRenderState(s.state, &value);
            // A state that already has the wanted value is neither set nor recorded, so Restore
            // has nothing to do for it. If blending is already TRUE, for example, no entry is
            // made.
            if (SUCCEEDED(hr) && value != s.value)
            {
                hr = device_->SetRenderState(s.state, s.value);
                if (SUCCEEDED(hr))
                {
                    savedRender_.push_back({s.state, value});
                }
            }
            if (FAILED(hr))
            {
                return hr;
            }
        }
        for (const auto& s : kStageSettings)
        {
            DWORD value = 0;
            HRESULT hr = device_->GetTextureStageState(s.stage, s.state, &value);
            if (SUCCEEDED(hr) && value != s.value)
            {
                hr = device_->SetTextureStageState(s.stage, s.state, s.value);
                if (SUCCEEDED(hr))
                {
                    savedStage_.push_back({s.stage, s.state, value});
                }
            }
            if (FAILED(hr))
            {
                return hr;
            }
        }
        // The getters for texture and stream add a reference to what they return, which this
        // object holds until Restore releases it.
        HRESULT hr = device_->GetVertexShader(&savedFvf_);
        if (SUCCEEDED(hr))
        {
            hr = device_->GetTexture(0, &savedTexture_);
            // A separate flag is needed because null is a valid answer: it means nothing was
            // bound, and Restore must then bind null again.
            savedTextureKnown_ = SUCCEEDED(hr);
        }
        if (SUCCEEDED(hr))
        {
            hr = device_->GetStreamSource(0, &savedStream_, &savedStride_);
            savedStreamKnown_ = SUCCEEDED(hr);
        }
        if (SUCCEEDED(hr) && savedFvf_ != kSpriteFvf)
        {
            hr = device_->SetVertexShader(kSpriteFvf);
            fvfChanged_ = SUCCEEDED(hr);
        }
        // Forgets the texture of the previous pair, so the first DrawQuad after Begin binds its
        // own whatever the device holds now.
        boundTexture_ = nullptr;
        textureChanged_ = false;
        return hr;
    }

    // Puts back everything Save changed; the first failure is the answer, the rest is still done.
    HRESULT Restore()
    {
        // Keeps only the first error. After results of OK, error A, OK, error B, Restore returns
        // A.
        HRESULT first = D3D_OK;
        auto note = [&](HRESULT hr)
        {
            if (FAILED(hr) && SUCCEEDED(first))
            {
                first = hr;
            }
        };
        // Undone newest first. Each state occurs once in its table, so each is set back once.
        for (auto it = savedRender_.rbegin(); it != savedRender_.rend(); ++it)
        {
            note(device_->SetRenderState(it->state, it->value));
        }
        for (auto it = savedStage_.rbegin(); it != savedStage_.rend(); ++it)
        {
            note(device_->SetTextureStageState(it->stage, it->state, it->value));
        }
        savedRender_.clear();
        savedStage_.clear();
        // A device that never had a vertex format (0) cannot be given that back.
        if (fvfChanged_ && savedFvf_ != 0)
        {
            note(device_->SetVertexShader(savedFvf_));
        }
        fvfChanged_ = false;
        if (savedTextureKnown_)
        {
            // Put back only if DrawQuad bound something, but the reference from GetTexture is
            // released either way.
            if (textureChanged_)
            {
                note(device_->SetTexture(0, savedTexture_));
            }
            if (savedTexture_ != nullptr)
            {
                savedTexture_->Release();
                savedTexture_ = nullptr;
            }
            savedTextureKnown_ = false;
        }
        textureChanged_ = false;
        if (savedStreamKnown_)
        {
            // The stream follows the same rule as the texture: rebind if a draw disturbed it,
            // release regardless.
            if (streamChanged_)
            {
                note(device_->SetStreamSource(0, savedStream_, savedStride_));
            }
            if (savedStream_ != nullptr)
            {
                savedStream_->Release();
                savedStream_ = nullptr;
            }
            savedStreamKnown_ = false;
        }
        streamChanged_ = false;
        return first;
    }

    // Expects Save to have run, which Draw ensures. Absent scaling counts as 1, absent centre and
    // translation as 0, and an absent source rectangle as the whole top level.
    HRESULT DrawQuad(IDirect3DTexture8* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                     const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                     D3DCOLOR colour)
    {
        D3DSURFACE_DESC desc{};
        HRESULT hr = texture->GetLevelDesc(0, &desc);
        if (FAILED(hr))
        {
            return hr;
        }
        // Guards the divisions by width and height below.
        if (desc.Width == 0 || desc.Height == 0)
        {
            return D3DERR_INVALIDCALL;
        }
        const RECT whole = {0, 0, LONG(desc.Width), LONG(desc.Height)};
        const RECT r = sourceRect != nullptr ? *sourceRect : whole;
        const float width = float(r.right - r.left), height = float(r.bottom - r.top);
        const float sx = scaling ? scaling->x : 1.0f, sy = scaling ? scaling->y : 1.0f;
        const float cx = rotationCentre ? rotationCentre->x : 0.0f,
                    cy = rotationCentre ? rotationCentre->y : 0.0f;
        const float tx = translation ? translation->x : 0.0f, ty = translation ? translation->y : 0.0f;
        const float c = std::cos(rotation), s = std::sin(rotation);
        // Corner (px, py) of the image: scaled, turned about the centre, moved; then half a pixel up
        // and left, so that texel centres land on pixel centres.
        auto place = [&](float px, float py, float u, float v)
        {
            // The centre is subtracted after scaling, so it is measured in scaled pixels. With
            // scale 2, centre (10, 10), a quarter turn and no translation, corner (0, 0) becomes
            // (-10, -10), turns to (10, -10), and lands at (19.5, -0.5): positive angles turn
            // clockwise on screen.
            const float x = px * sx - cx, y = py * sy - cy;
            return CSpriteVertex{
                x * c - y * s + cx + tx - 0.5f, x * s + y * c + cy + ty - 0.5f, 0.0f, 1.0f, colour, u, v};
        };
        // Pixel edges become fractions of the texture: left 16 and right 48 in a texture 64 wide
        // give 0.25 and 0.75.
        const float u0 = float(r.left) / float(desc.Width), u1 = float(r.right) / float(desc.Width);
        const float v0 = float(r.top) / float(desc.Height), v1 = float(r.bottom) / float(desc.Height);
        // Strip order is top left, top right, bottom left, bottom right, so the two triangles
        // share the diagonal between the second and third corners.
        const CSpriteVertex quad[4] = {place(0, 0, u0, v0), place(width, 0, u1, v0), place(0, height, u0, v1),
                                       place(width, height, u1, v1)};
        // Consecutive quads with the same texture skip the bind. The flags change only after
        // SetTexture succeeds, so a failed bind is tried again next time.
        if (boundTexture_ != texture || !textureChanged_)
        {
            hr = device_->SetTexture(0, texture);
            if (FAILED(hr))
            {
                return hr;
            }
            boundTexture_ = texture;
            textureChanged_ = true;
        }
        streamChanged_ = true; // a user-memory draw unbinds stream 0
        return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CSpriteVertex));
    }

    // Holds a reference from constructor to destructor.
    IDirect3DDevice8* device_;
    bool begun_ = false;
    std::vector<CSavedRender> savedRender_;
    std::vector<CSavedStage> savedStage_;
    DWORD savedFvf_ = 0;
    bool fvfChanged_ = false;
    IDirect3DBaseTexture8* savedTexture_ = nullptr;
    bool savedTextureKnown_ = false;
    bool textureChanged_ = false;
    // Used only for comparison; no reference is taken through it.
    IDirect3DTexture8* boundTexture_ = nullptr;
    IDirect3DVertexBuffer8* savedStream_ = nullptr;
    UINT savedStride_ = 0;
    bool savedStreamKnown_ = false;
    bool streamChanged_ = false;
};

} // namespace

HRESULT D3DXCreateSprite(IDirect3DDevice8* device, ID3DXSprite** sprite)
{
    if (sprite == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *sprite = nullptr;
    // The output is already null here, so a caller who ignores the error does not keep a stale
    // pointer.
    if (device == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *sprite = new (std::nothrow) CSprite(device);
    // The non-throwing new turns lack of memory for the object into a null pointer, reported here
    // as an error code.
    return *sprite != nullptr ? D3D_OK : E_OUTOFMEMORY;
}
