// Resources on the recording device: texture levels and locks, buffer locks, lifetimes across the
// device and bindings, and the live-object report.
#include "tests/d3d8/RecordingFixture.h"

#include <cstring>

using namespace d3d8test;
namespace t = d3d8::testing;

TEST_F(RecordingTest, TexturesHaveTheirMipChainAndLockEachLevel)
{
    struct Case
    {
        UINT width, height, levels;
        UINT expectedLevels;
    };
    // Zero levels asks for the full chain down to 1x1, set by the longer side: 256 halves 8 times,
    // giving 9 levels. Other counts are taken as given, so 64x32 stops at 3.
    const Case cases[] = {{256, 64, 0, 9}, {1024, 512, 1, 1}, {32, 32, 0, 6}, {64, 32, 3, 3}};
    for (const Case& c : cases)
    {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(
            device->CreateTexture(c.width, c.height, c.levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3D_OK);
        ASSERT_EQ(texture->GetLevelCount(), c.expectedLevels);
        D3DSURFACE_DESC last{};
        ASSERT_EQ(texture->GetLevelDesc(c.expectedLevels - 1, &last), D3D_OK);
        // The shorter side stops at 1 while the longer one goes on: 64 >> 8 is 0, so the last
        // level of 256x64 is 1x1.
        EXPECT_EQ(last.Width, std::max(1u, c.width >> (c.expectedLevels - 1)));
        EXPECT_EQ(last.Height, std::max(1u, c.height >> (c.expectedLevels - 1)));
        EXPECT_EQ(last.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(last.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(texture->GetLevelDesc(c.expectedLevels, &last), D3DERR_INVALIDCALL);
        texture->Release();
    }

    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
    // Level 1 of an 8x4 texture is 4x2, and 4 pixels of 4 bytes make a row of 16.
    EXPECT_EQ(locked.Pitch, 4 * 4);
    static_cast<std::uint32_t*>(locked.pBits)[0] = 0xff112233u;
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    EXPECT_EQ(texture->UnlockRect(1), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(1), D3DERR_INVALIDCALL);
    const RECT rect{1, 1, 3, 2};
    ASSERT_EQ(texture->LockRect(1, &locked, &rect, D3DLOCK_READONLY), D3D_OK);
    texture->UnlockRect(1);
    // The right edge is exclusive and may be at most 4 on this level, so 5 is outside.
    const RECT outside{0, 0, 5, 1};
    EXPECT_EQ(texture->LockRect(1, &locked, &outside, 0), D3DERR_INVALIDCALL);
    texture->Release();

    // Each row breaks one rule: a zero width, 5 levels where 8x8 has only 4 (8, 4, 2, 1), a depth
    // format, and a width that is too large.
    const struct
    {
        UINT width, height, levels;
        D3DFORMAT format;
    } refused[] = {{0, 4, 1, D3DFMT_A8R8G8B8},
                   {8, 8, 5, D3DFMT_A8R8G8B8},
                   {8, 8, 1, D3DFMT_D16},
                   {8192, 8, 1, D3DFMT_A8R8G8B8}};
    for (const auto& r : refused)
        EXPECT_EQ(device->CreateTexture(r.width, r.height, r.levels, 0, r.format, D3DPOOL_MANAGED, &texture),
                  D3DERR_INVALIDCALL);
    // The pointer still held the texture released above, so null shows that the refused calls
    // clear their output.
    EXPECT_EQ(texture, nullptr);
}

TEST_F(RecordingTest, BufferLocksCoverTheBufferOnly)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(
        device->CreateVertexBuffer(80, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x44, D3DPOOL_DEFAULT, &vb),
        D3D_OK);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 80u);
    EXPECT_EQ(desc.FVF, 0x44u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);

    BYTE* p = nullptr;
    // Size 0 locks the whole buffer, so all 80 bytes may be written.
    ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    std::memset(p, 7, 80);
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    // Covers bytes 20 to 39; finding the 7 there shows that the contents outlast the unlock.
    ASSERT_EQ(vb->Lock(20, 20, &p, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(p[0], 7);
    vb->Unlock();
    // The start is inside but 60 + 40 = 100 runs past the 80 bytes. The refusal also clears the
    // pointer, so no stale address is left to write through.
    EXPECT_EQ(vb->Lock(60, 40, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(vb->Lock(81, 0, &p, 0), D3DERR_INVALIDCALL);
    // Resource methods are named with their class here. The same lock succeeded above, so only
    // this failure can refuse it.
    t::FailCall("VertexBuffer::Lock", D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
    vb->Release();

    IDirect3DIndexBuffer8* ib = nullptr;
    // Only an index format is accepted; the same call with D3DFMT_INDEX16 succeeds next.
    EXPECT_EQ(device->CreateIndexBuffer(36, D3DUSAGE_WRITEONLY, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &ib),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateIndexBuffer(36, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib),
              D3D_OK);
    D3DINDEXBUFFER_DESC indexDesc{};
    ib->GetDesc(&indexDesc);
    EXPECT_EQ(indexDesc.Format, D3DFMT_INDEX16);
    ib->Release();
}

TEST_F(RecordingTest, ReleasedResourcesLeaveTheirBindingsAndOutliveTheDeviceSafely)
{
    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    device->CreateVertexBuffer(96, 0, 0x142, D3DPOOL_MANAGED, &vb);
    device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    // Binding takes no reference of its own, which is why the texture's count below goes from 2 to
    // 1 to 0 while it is still bound.
    device->SetTexture(0, texture);
    device->SetStreamSource(0, vb, 24);
    device->SetIndices(ib, 0);

    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    EXPECT_EQ(bound->Release(), 1u); // the getter added a reference
    EXPECT_EQ(texture->Release(), 0u);
    // The last release empties the slot, so the device keeps no pointer to a destroyed texture.
    EXPECT_EQ(State().textures[0], nullptr);

    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(vb->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    // GetDevice added a reference; without this release the device's own Release below would not
    // reach 0.
    owner->Release();

    const std::string report = t::LiveObjectReport();
    EXPECT_NE(report.find("VertexBuffer managed refs 1"), std::string::npos) << report;
    EXPECT_NE(report.find("Device default refs 1"), std::string::npos) << report;

    // The device goes first; the buffers then refuse work but release cleanly.
    EXPECT_EQ(device->Release(), 0u);
    // Tells TearDown that the device is already gone, so it is not released twice.
    device = nullptr;
    EXPECT_EQ(vb->GetDevice(&owner), D3DERR_INVALIDCALL);
    BYTE* p = nullptr;
    // The buffer can still be locked without its device; only the way back to the device is
    // refused.
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(ib->Release(), 0u);
}

// Both devices come from the same Direct3D object and parameters, so ownership is the only reason
// for the refusal.
TEST_F(RecordingTest, ResourcesOfAnotherDeviceCannotBeBound)
{
    IDirect3DDevice8* other = nullptr;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &other),
        D3D_OK);
    IDirect3DVertexBuffer8* foreign = nullptr;
    other->CreateVertexBuffer(48, 0, 0x042, D3DPOOL_MANAGED, &foreign);
    EXPECT_EQ(device->SetStreamSource(0, foreign, 16), D3DERR_INVALIDCALL);
    // The second device and its buffer are unknown to the fixture, so the test has to release both
    // itself.
    foreign->Release();
    other->Release();
}
