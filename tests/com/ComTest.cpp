/*
 * Exercises the COM layer: nested initialisation, creation by class id, exact reference counts and
 * the hooks that let tests fail or replace a class. CPlayer is the one class registered here, with
 * CreatePlayer as its factory, and CoCreateInstance reaches it only after CoInitialize. The tests
 * compare exact counts and depths, so adding or moving an AddRef, Release or CoInitialize changes
 * the numbers expected further down.
 */
#include "platform/com/com.h"
#include "platform/com/testing.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

namespace
{
constexpr CLSID CLSID_Player = {0x1d2c3b4a, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
// Deliberately never registered, just as CPlayer deliberately does not answer to IID_IOther; the
// refusal checks depend on both.
constexpr CLSID CLSID_Unknown = {0x1d2c3b4a, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
constexpr IID IID_IPlayer = {0x1d2c3b4a, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};
constexpr IID IID_IOther = {0x1d2c3b4a, 0x0004, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 4}};

struct IPlayer : IUnknown
{
    virtual int Play() = 0;
};

class CPlayer : public com::CObject<IPlayer>
{
public:
    int Play() override { return 7; }

protected:
    // The cast to IPlayer comes before the pointer turns into void*, because callers cast that
    // void* straight back to IPlayer. Other ids, IUnknown among them, go to the base class.
    void* Find(REFIID iid) override
    {
        return IsEqualGUID(iid, IID_IPlayer) ? static_cast<IPlayer*>(this) : CObject::Find(iid);
    }
};

HRESULT CreatePlayer(REFIID iid, void** object)
{
    // A new object starts with one reference, held here. QueryInterface adds the caller's on
    // success, and Release then drops the first. If the interface is refused, that same Release
    // destroys the object, so no separate error path is needed.
    auto* player = new CPlayer;
    const HRESULT result = player->QueryInterface(iid, object);
    player->Release();
    return result;
}

// The class is registered the way a stand-in registers its classes: from a static object.
const bool g_registered = (com::RegisterClass(CLSID_Player, CreatePlayer), true);

using ComTest = harness::CHarnessTest;

TEST_F(ComTest, NestedInitialiseAndOneUninitialiseTooMany)
{
    // The music player starts COM, then the effect player; shut-down may uninitialise once more.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is still a success: COM was already running, but the call counts and needs its own
    // CoUninitialize.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_EQ(comtest::InitializeDepth(), 2);
    // The depth goes from 2 to 1 to 0, and the third call must leave it at 0 instead of going
    // below.
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(comtest::InitializeDepth(), 0);
    EXPECT_EQ(CoInitialize(nullptr), S_OK) << "the extra call did not leave a debt";
    CoUninitialize();
}

TEST_F(ComTest, CreatesRegisteredClassesWithCountedReferences)
{
    ASSERT_TRUE(g_registered);
    // Starts non-null so that the check below proves the failed call cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Player, nullptr, CLSCTX_INPROC_SERVER, IID_IPlayer, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);

    CoInitialize(nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_Player, nullptr, CLSCTX_INPROC, IID_IPlayer, &object), S_OK);
    auto* player = static_cast<IPlayer*>(object);
    EXPECT_EQ(player->Play(), 7);
    EXPECT_EQ(com::LiveObjectCount(), 1);

    void* unknown = nullptr;
    ASSERT_EQ(player->QueryInterface(IID_IUnknown, &unknown), S_OK);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(player->QueryInterface(IID_IOther, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // One reference came from CoCreateInstance and one from the query for IUnknown, so this makes
    // three; the refused IID_IOther added none. The releases through either pointer lower the same
    // count, down to 0.
    EXPECT_EQ(player->AddRef(), 3u);
    EXPECT_EQ(player->Release(), 2u);
    EXPECT_EQ(static_cast<IUnknown*>(unknown)->Release(), 1u);
    EXPECT_EQ(player->Release(), 0u);
    EXPECT_EQ(com::LiveObjectCount(), 0);

    EXPECT_EQ(CoCreateInstance(CLSID_Unknown, nullptr, CLSCTX_INPROC, IID_IPlayer, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_Player, player, CLSCTX_INPROC, IID_IPlayer, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_Player, nullptr, CLSCTX_INPROC, IID_IOther, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(com::LiveObjectCount(), 0) << "a refused interface leaves no object behind";
    CoUninitialize();
}

TEST_F(ComTest, TestsCanFailOrReplaceAClassUntilReset)
{
    CoInitialize(nullptr);
    void* object = nullptr;
    comtest::FailClass(CLSID_Player, E_OUTOFMEMORY);
    EXPECT_EQ(CoCreateInstance(CLSID_Player, nullptr, CLSCTX_INPROC, IID_IPlayer, &object), E_OUTOFMEMORY);
    // S_OK removes the forced failure, so the class can be created again.
    comtest::FailClass(CLSID_Player, S_OK);

    int fakeMade = 0;
    // The lambda captures fakeMade by reference, so the override must not be called after this
    // test ends. It passes the work on to CreatePlayer, and the counter alone shows which route
    // was taken.
    comtest::OverrideClass(CLSID_Player,
                           [&](REFIID iid, void** made)
                           {
                               ++fakeMade;
                               return CreatePlayer(iid, made);
                           });
    ASSERT_EQ(CoCreateInstance(CLSID_Player, nullptr, CLSCTX_INPROC, IID_IPlayer, &object), S_OK);
    static_cast<IPlayer*>(object)->Release();
    EXPECT_EQ(fakeMade, 1);

    // The override is still in place when this failure is added, so Reset has to clear both: S_OK
    // below shows the failure is gone, and a count still at 1 shows the override is.
    comtest::FailClass(CLSID_Player, E_FAIL);
    comtest::Reset();
    CoInitialize(nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_Player, nullptr, CLSCTX_INPROC, IID_IPlayer, &object), S_OK);
    static_cast<IPlayer*>(object)->Release();
    EXPECT_EQ(fakeMade, 1) << "the registered class is back";
}

TEST(Guid, EqualityComparesEveryByte)
{
    GUID a = IID_IPlayer, b = IID_IPlayer;
    EXPECT_TRUE(IsEqualGUID(a, b));
    for (int byte = 0; byte < static_cast<int>(sizeof(GUID)); ++byte)
    {
        // Starting again from an equal copy leaves exactly one byte different in each round, so a
        // comparison that skipped any field would be caught.
        b = a;
        reinterpret_cast<unsigned char*>(&b)[byte] ^= 1;
        EXPECT_FALSE(IsEqualGUID(a, b)) << byte;
    }
    EXPECT_TRUE(FAILED(E_FAIL) && FAILED(E_NOINTERFACE) && FAILED(E_OUTOFMEMORY));
}
} // namespace
