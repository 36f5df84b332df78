/*
 * Tests how CTextureManager loads, hands out, binds and frees textures by numeric id. Loading
 * takes an image from the texture archive and fills the slot for its id, GetTexture reads the
 * slot, and SetTexture binds it to stage 0 while remembering the id to skip repeated binds. Much
 * of the checking concerns that remembered id, which must not outlive the texture it stands for or
 * change when a bind fails. Loading and binding need a device, except that loading NoTexture
 * succeeds without one.
 */
#include "ContentFolder.h"
#include "GraphicsFixture.h"

#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/TextureManager.h"

#include <algorithm>
#include <memory>

namespace
{
using namespace d3d8::testing;

struct TableRow
{
    int Id;
    UINT Width, Height; // 0: from the image
    // True when the texture must have every mip level down to 1 by 1, false when it must have
    // exactly one.
    bool FullChain;
};

// Every id with the size and mip count the texture must come out with.
const TableRow Table[] = {
    {0, 1024, 512, false}, {1, 1024, 512, false},  {2, 32, 32, false},     {3, 0, 0, false},
    {4, 256, 256, false},  {100, 128, 128, false}, {101, 256, 256, false}, {102, 512, 128, false},
    {103, 256, 64, false}, {104, 512, 512, false}, {105, 256, 256, false}, {106, 512, 512, false},
    {107, 64, 32, false},  {108, 512, 64, false},  {109, 256, 256, false}, {110, 0, 0, false},
    {200, 0, 0, true},     {300, 0, 0, false},     {301, 0, 0, false},     {400, 0, 0, false},
    {401, 0, 0, false},    {402, 0, 0, false},     {403, 0, 0, false},     {404, 0, 0, false},
    {405, 0, 0, false},    {406, 0, 0, false},     {407, 0, 0, false},     {500, 0, 0, false},
    {501, 0, 0, false},    {600, 0, 0, true},      {700, 0, 0, true},      {701, 0, 0, true},
    {702, 0, 0, true},     {703, 0, 0, true},
};

// Gives each test its own manager, so no slot or remembered id carries over from another test or
// from the global TextureManager.
class TextureManagerTest : public GraphicsTest
{
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        UseTinyContent();
        m_manager = std::make_unique<CTextureManager>();
    }
    void TearDown() override
    {
        // The manager goes before the base fixture is taken down, so its textures are released
        // first.
        m_manager.reset();
        GraphicsTest::TearDown();
    }

    IDirect3DBaseTexture8* Bound() const { return State().textures[0]; }
    // Counts binds on stage 0, which tells a skipped bind from one that sets the same texture
    // again.
    int TextureSets() const { return SetCountsOf(Device()).textures[0]; }

    std::unique_ptr<CTextureManager> m_manager;
};

// Loads the whole table without unloading in between, so all slots are filled at once before
// ReleaseAll has to empty them.
TEST_F(TextureManagerTest, EveryIdLoadsFromTheArchiveAtItsSize)
{
    CreateDevice();
    for (const TableRow& row : Table)
    {
        SCOPED_TRACE(row.Id);
        ASSERT_EQ(m_manager->LoadTexture(row.Id), S_OK) << ::testing::PrintToString(ReportedErrors());
        IDirect3DTexture8* texture = m_manager->GetTexture(row.Id);
        ASSERT_NE(texture, nullptr);
        D3DSURFACE_DESC desc = {};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        // Rows with a width of 0 take their size from the image, so there is no fixed size to
        // check.
        if (row.Width)
        {
            EXPECT_EQ(desc.Width, row.Width);
            EXPECT_EQ(desc.Height, row.Height);
        }
        DWORD levels = 1;
        // Counts the halvings of the longer side down to 1, plus the top level: 256 takes 8
        // halvings and so has 9 levels. An odd size rounds down, so 5 goes to 2 and then 1, giving
        // 3 levels.
        for (UINT size = std::max(desc.Width, desc.Height); size > 1; size /= 2)
            ++levels;
        EXPECT_EQ(texture->GetLevelCount(), row.FullChain ? levels : 1u);
    }
    m_manager->ReleaseAll();
    for (const TableRow& row : Table)
        EXPECT_EQ(m_manager->GetTexture(row.Id), nullptr);
    EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(TextureManagerTest, IdsThatNameNoTexture)
{
    // 1000 needs no device; an unknown id without a device fails on the device first.
    EXPECT_EQ(m_manager->LoadTexture(NoTexture), S_OK);
    EXPECT_TRUE(ReportedErrors().empty());
    EXPECT_EQ(m_manager->LoadTexture(999), E_FAIL);
    EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{"CTextureManager::LoadTexture", "No Device!"}}));

    CreateDevice();
    EXPECT_EQ(m_manager->LoadTexture(999), E_FAIL);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CTextureManager::LoadTexture", "Invalid ID for Texture Load"}}));
    ClearErrors();
    EXPECT_EQ(m_manager->GetTexture(NoTexture), nullptr);
    EXPECT_EQ(m_manager->GetTexture(999), nullptr);
    EXPECT_EQ(m_manager->GetTexture(-1), nullptr);
    // Unloading an id that has no slot is silently ignored, as is looking it up.
    m_manager->UnloadTexture(NoTexture);
    m_manager->UnloadTexture(999);
    EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(TextureManagerTest, OneSlotPerIdWithoutReferenceCount)
{
    CreateDevice();
    ASSERT_EQ(m_manager->LoadTexture(401), S_OK);
    IDirect3DTexture8* first = m_manager->GetTexture(401);
    // Loading twice does not count as two owners: a single unload empties the slot, whoever else
    // still uses the id.
    ASSERT_EQ(m_manager->LoadTexture(401), S_OK);
    EXPECT_EQ(m_manager->GetTexture(401), first);
    m_manager->UnloadTexture(401);
    EXPECT_EQ(m_manager->GetTexture(401), nullptr);
    // No texture may stay alive on the device, so the second load can't have left an extra one
    // behind.
    EXPECT_EQ(LiveObjectReport().find("Texture"), std::string::npos);
}

TEST_F(TextureManagerTest, BindingSkipsTheIdAlreadyBound)
{
    CreateDevice();
    // Starting point for the count, as the device may have seen binds before this manager existed.
    const int sets = TextureSets();
    // The first bind after construction reaches the device, even of no texture.
    EXPECT_EQ(m_manager->SetTexture(NoTexture), S_OK);
    EXPECT_EQ(m_manager->SetTexture(NoTexture), S_OK);
    EXPECT_EQ(TextureSets(), sets + 1);

    ASSERT_EQ(m_manager->LoadTexture(2), S_OK);
    EXPECT_EQ(m_manager->SetTexture(2), S_OK);
    EXPECT_EQ(Bound(), m_manager->GetTexture(2));
    EXPECT_EQ(m_manager->GetCurrentId(), 2);

    // An empty slot unbinds stage 0 but is remembered: loading it later does not bind it.
    EXPECT_EQ(m_manager->SetTexture(3), S_OK);
    EXPECT_EQ(Bound(), nullptr);
    ASSERT_EQ(m_manager->LoadTexture(3), S_OK);
    // Skipped, because 3 is already the remembered id although nothing was bound for it. Load
    // before binding, or bind another id in between as the next lines do.
    EXPECT_EQ(m_manager->SetTexture(3), S_OK);
    EXPECT_EQ(Bound(), nullptr);
    EXPECT_EQ(m_manager->SetTexture(2), S_OK);
    EXPECT_EQ(m_manager->SetTexture(3), S_OK);
    EXPECT_EQ(Bound(), m_manager->GetTexture(3));

    // Any other id binds no texture and is remembered as 1000.
    EXPECT_EQ(m_manager->SetTexture(12345), S_OK);
    EXPECT_EQ(Bound(), nullptr);
    EXPECT_EQ(m_manager->GetCurrentId(), NoTexture);
}

TEST_F(TextureManagerTest, FreeingTheBoundTextureUnbindsItAndForgetsTheId)
{
    CreateDevice();
    ASSERT_EQ(m_manager->LoadTexture(400), S_OK);
    ASSERT_EQ(m_manager->LoadTexture(401), S_OK);
    ASSERT_EQ(m_manager->SetTexture(400), S_OK);

    // Unloading another id changes nothing; unloading the bound one leaves no stale binding.
    m_manager->UnloadTexture(401);
    EXPECT_EQ(m_manager->GetCurrentId(), 400);
    // Unloading the bound texture has to clear stage 0 as well as the slot.
    m_manager->UnloadTexture(400);
    EXPECT_EQ(Bound(), nullptr);
    ASSERT_EQ(m_manager->LoadTexture(400), S_OK);
    // If 400 were still remembered, this bind would be skipped and stage 0 would stay empty
    // despite the fresh load.
    EXPECT_EQ(m_manager->SetTexture(400), S_OK);
    EXPECT_EQ(Bound(), m_manager->GetTexture(400));

    m_manager->ReleaseAll();
    EXPECT_EQ(Bound(), nullptr);
    // Checks only that 400 is forgotten and leaves open which id takes its place.
    EXPECT_NE(m_manager->GetCurrentId(), 400);
}

TEST_F(TextureManagerTest, FailedBindsKeepTheRememberedId)
{
    CreateDevice();
    ASSERT_EQ(m_manager->LoadTexture(2), S_OK);
    FailCall("SetTexture", D3DERR_INVALIDCALL);
    EXPECT_EQ(m_manager->SetTexture(2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_manager->SetTexture(NoTexture), D3DERR_INVALIDCALL);
    // 1001 is the value a new manager starts with. It differs from NoTexture, which is 1000, so
    // even a first bind of no texture reaches the device; neither failed bind may replace it.
    EXPECT_EQ(m_manager->GetCurrentId(), 1001);
    EXPECT_EQ(ReportedErrors(),
              (std::vector<ReportedError>{{"CTextureManager::SetTexture", "Set Texture Failed!"},
                                          {"CTextureManager::SetTexture", "Set No Texture Failed!"}}));
    ClearFailures();
    ShutdownD3D();
    ClearErrors();
    // With the device shut down, the bind must fail with E_FAIL and its own message.
    EXPECT_EQ(m_manager->SetTexture(2), E_FAIL);
    EXPECT_EQ(ReportedErrors(), (std::vector<ReportedError>{{"CTextureManager::SetTexture", "No Device!"}}));
}

TEST_F(TextureManagerTest, MissingAndBrokenImagesNameTheirFile)
{
    // The folder starts without a texture archive, which the first load below relies on; the
    // archive is written only afterwards.
    TemporaryInstallFolder folder;
    CreateDevice();
    // No archive at all: the reader reports first, then the manager names the file.
    EXPECT_EQ(m_manager->LoadTexture(0), E_FAIL);
    EXPECT_EQ(ReportedMessages().back(), "Retrieve Image File Failed:  'BkTitleSplash4.tga'");

    std::vector<std::uint8_t> truncated = TinyTexture("BkPod4.dds");
    truncated.resize(truncated.size() / 2);
    // Three kinds of damage: an image cut in half, a few bytes that only begin like a bitmap, and
    // an empty entry. The first two fail when the texture is created, the empty one already counts
    // as not retrieved.
    folder.WriteTextureArchive(
        {{"BkPod4.dds", truncated}, {"Rock03.bmp", {'B', 'M', 1, 2, 3}}, {"Sky06.tga", {}}});
    const struct
    {
        int Id;
        const char* Message;
    } cases[] = {
        {301, "Create Texture From File Failed:  'BkPod4.dds'"},
        {200, "Create Texture From File Failed:  'Rock03.bmp'"},
        {3, "Retrieve Image File Failed:  'Sky06.tga'"},
    };
    for (const auto& c : cases)
    {
        ClearErrors();
        // Accepts any result other than S_OK, since the exact code is not fixed here; the message
        // and the empty slot are what count.
        EXPECT_NE(m_manager->LoadTexture(c.Id), S_OK) << c.Id;
        EXPECT_EQ(ReportedErrors().back(), (ReportedError{"CTextureManager::LoadTexture", c.Message}));
        EXPECT_EQ(m_manager->GetTexture(c.Id), nullptr);
    }
}
} // namespace
