/*
 * Tests the registry calls that read the game's installation folder, the text file behind them,
 * and the command line tool that writes it. Most tests put a store file in the fixture's folder,
 * by hand, through CRegistryStore or with the tool, and then read it back through the Reg
 * functions or a freshly loaded store. In that file a key is a line in square brackets, and the
 * lines after it are name=data, or a bare name for a value without data. The environment test
 * instead checks which path the store is looked for at.
 */
#include "platform/win32/RegistryStore.h"
#include "platform/win32/testing.h"
#include "platform/win32/win32.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace
{
constexpr char kKey[] = "Software\\Quillmark\\Brakmoor Dazu";

class RegistryTest : public harness::CHarnessTest
{
protected:
    // Binary mode keeps CRLF and stray carriage returns exactly as given. The temporary stream is
    // closed at the end of the statement, so the next reader finds the whole text.
    void WriteStore(const std::string& text) const
    {
        std::ofstream(RegistryFile(), std::ios::binary | std::ios::trunc) << text;
    }
};

// What the game does: open, ask the size, read, close.
struct CCase
{
    const char* what;
    const char* store; // null: no store file at all
    // When the open is expected to fail, the fields after it are not looked at.
    LONG open;
    LONG sizeQuery;
    // Counts the terminating zero: "/games/brakmoor/" has 16 characters and gives 17, an empty
    // string gives 1.
    DWORD size;
    // Null when there are no contents to compare.
    const char* data;
};

// A name without "=" is a value of size 0, while a name with "=" and nothing after it is an empty
// string of size 1. Data starts after the first "=", so "location=C:=odd # kept" yields "C:=odd #
// kept", 13 characters and the zero. A "#" starts a comment at the head of a line, not inside
// data.
const CCase kCases[] = {
    {"no store file", nullptr, ERROR_FILE_NOT_FOUND, 0, 0, nullptr},
    {"missing key", "[Software\\Quillmark\\Other]\nLocation=/x\n", ERROR_FILE_NOT_FOUND, 0, 0, nullptr},
    {"missing value", "[Software\\Quillmark\\Brakmoor Dazu]\nPlace=/x\n", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
     0, nullptr},
    {"value of size 0", "[Software\\Quillmark\\Brakmoor Dazu]\nLocation\n", ERROR_SUCCESS, ERROR_SUCCESS, 0,
     nullptr},
    {"empty string", "[Software\\Quillmark\\Brakmoor Dazu]\nLocation=\n", ERROR_SUCCESS, ERROR_SUCCESS, 1,
     ""},
    {"trailing separator", "# comment\n[Software\\Quillmark\\Brakmoor Dazu]\nLocation=/games/brakmoor/\n",
     ERROR_SUCCESS, ERROR_SUCCESS, 17, "/games/brakmoor/"},
    {"names ignore case, CRLF lines", "[SOFTWARE\\quillmark\\brakmoor dazu]\r\nlocation=C:=odd # kept\r\n",
     ERROR_SUCCESS, ERROR_SUCCESS, 14, "C:=odd # kept"},
};

TEST_F(RegistryTest, AnswersTheGamesQueries)
{
    for (const CCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Takes away the file of the round before, which the case without a store would otherwise
        // read.
        std::remove(RegistryFile().c_str());
        if (c.store)
            WriteStore(c.store);

        // Starts as something other than null, so that the check below proves a failed open clears
        // the handle.
        HKEY key = reinterpret_cast<HKEY>(1);
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), c.open);
        if (c.open != ERROR_SUCCESS)
        {
            EXPECT_EQ(key, nullptr);
            continue;
        }
        // Both start with values no case expects, so the query must really have set them.
        DWORD type = 0, size = 12345;
        ASSERT_EQ(RegQueryValueExA(key, "Location", nullptr, &type, nullptr, &size), c.sizeQuery);
        if (c.sizeQuery == ERROR_SUCCESS)
        {
            EXPECT_EQ(type, REG_SZ);
            EXPECT_EQ(size, c.size);
            // Four spare bytes act as a guard. With a size of 17 the buffer has 21 bytes, the call
            // is told 21 and must answer 17, and buffer[17] must still be '#'.
            std::string buffer(size + 4, '#');
            DWORD bufferSize = static_cast<DWORD>(buffer.size());
            ASSERT_EQ(RegQueryValueExA(key, "Location", nullptr, &type,
                                       reinterpret_cast<BYTE*>(buffer.data()), &bufferSize),
                      ERROR_SUCCESS);
            EXPECT_EQ(bufferSize, c.size);
            if (c.data)
            {
                EXPECT_STREQ(buffer.c_str(), c.data) << "the value comes with its terminating zero";
                EXPECT_EQ(buffer[size], '#') << "nothing written past the value";
            }
        }
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, SmallBufferHandlesAndAccess)
{
    SetRegistryValue("Location", "/games/brakmoor");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);

    // Filled with text beforehand, so that a partial copy would show. The value needs 16 bytes, 15
    // characters and the zero, and the failed call reports that size so the caller can try again.
    char small[4] = "abc";
    DWORD size = sizeof(small);
    EXPECT_EQ(RegQueryValueExA(key, "Location", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 16u);
    EXPECT_STREQ(small, "abc") << "a buffer too small is left alone";
    // The reserved parameter has to be null; a pointer to a zero is refused as well.
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Location", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The handle is dead after the first close, for closing again as well as for queries.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(key, "Location", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);

    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ | 0x2, &other), ERROR_ACCESS_DENIED)
        << "the store opens for reading only";
    // A root other than HKEY_LOCAL_MACHINE is not known to the store.
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x80000001u), kKey, 0, KEY_READ, &other),
              ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, StoreKeepsWhatItIsGivenAndRefusesLineBreaks)
{
    win32::CRegistryStore store;
    ASSERT_TRUE(store.Load(RegistryFile()));
    EXPECT_TRUE(store.SetValue("A\\B", "text", "x = y # not a comment"));
    EXPECT_TRUE(store.SetValue("A\\B", "none", std::nullopt));
    // Key and value names ignore case, so this replaces the data of "text" and adds neither a key
    // nor a value.
    EXPECT_TRUE(store.SetValue("a\\b", "TEXT", "replaced"));
    // These three can't be written in the file's format: a line break would end the value, "=" in
    // a name would split it too early, and "]" would end the key's header.
    EXPECT_FALSE(store.SetValue("A\\B", "text", "two\nlines"));
    EXPECT_FALSE(store.SetValue("A\\B", "a=b", "x"));
    EXPECT_FALSE(store.SetValue("A]B", "x", "x"));
    ASSERT_TRUE(store.Save(RegistryFile()));

    win32::CRegistryStore again;
    ASSERT_TRUE(again.Load(RegistryFile()));
    const win32::CRegistryKey* key = again.FindKey("A\\B");
    ASSERT_NE(key, nullptr);
    // The replaced value keeps its first place, and a value without data comes back as nullopt,
    // not as an empty string.
    ASSERT_EQ(key->values.size(), 2u);
    EXPECT_EQ(key->values[0].data, std::optional<std::string>("replaced"));
    EXPECT_EQ(key->values[1].data, std::nullopt);
}

// Stray carriage returns before a line's end belong to the line end: what loads saves and loads the same.
TEST_F(RegistryTest, StoreReadsCarriageReturnsBeforeTheLineEndAsPartOfIt)
{
    {
        std::ofstream file(RegistryFile(), std::ios::binary | std::ios::trunc);
        file << "[A\\B]\r\r\nLocation=/games/x\r\r\r\nEmpty\r\r\n";
    }
    win32::CRegistryStore store;
    ASSERT_TRUE(store.Load(RegistryFile()));
    ASSERT_TRUE(store.Save(RegistryFile()));
    win32::CRegistryStore again;
    ASSERT_TRUE(again.Load(RegistryFile()));
    // Checks the first load and the load after saving alike, so a carriage return that slipped
    // into a name or a value would show in either.
    for (const win32::CRegistryStore* loaded : {&store, &again})
    {
        const win32::CRegistryKey* key = loaded->FindKey("A\\B");
        ASSERT_NE(key, nullptr);
        ASSERT_EQ(key->values.size(), 2u);
        EXPECT_EQ(key->values[0].name, "Location");
        EXPECT_EQ(key->values[0].data, std::optional<std::string>("/games/x"));
        EXPECT_EQ(key->values[1].name, "Empty");
        EXPECT_EQ(key->values[1].data, std::nullopt);
    }
}

// Restores an environment variable when the test is done with it.
class CSavedVariable
{
public:
    // Keeps the pointer and not a copy of the name, so the name must outlive the object; the
    // callers pass string literals.
    explicit CSavedVariable(const char* name) : m_name(name)
    {
        const char* value = std::getenv(name);
        // Remembers unset apart from empty, since the destructor has to unset the one and set the
        // other. The value is copied because later setenv calls may invalidate what getenv
        // returned.
        m_had = value != nullptr;
        m_value = value ? value : "";
    }
    ~CSavedVariable()
    {
        if (m_had)
            setenv(m_name, m_value.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    std::string m_value;
};

TEST(RegistryLocation, FollowsTheEnvironment)
{
    // A path given by UseRegistryFile outranks the environment, so it is cleared first. The checks
    // then climb the order of precedence: HOME with .config ranks below an absolute
    // XDG_CONFIG_HOME, that below BRAKMOOR_REGISTRY, and that below the test's own path.
    win32test::Reset();
    const CSavedVariable saved[] = {CSavedVariable("BRAKMOOR_REGISTRY"), CSavedVariable("XDG_CONFIG_HOME"),
                                    CSavedVariable("HOME")};
    setenv("XDG_CONFIG_HOME", "/config/home", 1);
    unsetenv("BRAKMOOR_REGISTRY");
    EXPECT_EQ(win32::RegistryStorePath(), "/config/home/brakmoor-dazu/registry");
    // The specification wants an absolute path here, so a relative one is passed over and HOME
    // decides.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(win32::RegistryStorePath(), "/home/player/.config/brakmoor-dazu/registry");
    setenv("BRAKMOOR_REGISTRY", "/elsewhere/store", 1);
    EXPECT_EQ(win32::RegistryStorePath(), "/elsewhere/store");
    win32test::UseRegistryFile("/private/store");
    EXPECT_EQ(win32::RegistryStorePath(), "/private/store");
    win32test::Reset();
}

// The run command records the content folder with the tool; the game then reads it back.
TEST_F(RegistryTest, ToolRecordsTheInstallationFolder)
{
    // Without a value beforehand, what is read below can only come from the tool.
    RemoveRegistryValue("Location");
    // The folder is given relative to the cd, with a ".." and a trailing separator, so the tool
    // has to resolve it. The variable is set for the tool's process alone.
    const std::string command = "cd '" + Folder().Path() + "' && BRAKMOOR_REGISTRY='" + RegistryFile() +
                                "' '" + BRAKMOOR_REGISTRY_TOOL +
                                "' set-location install/../install/ > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    char location[1024] = {};
    DWORD size = sizeof(location);
    ASSERT_EQ(RegQueryValueExA(key, "Location", nullptr, nullptr, reinterpret_cast<BYTE*>(location), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(location + std::string("/"), InstallFolder()) << "absolute, normalised, no trailing separator";

    // Without a folder argument the tool must end with a failure status.
    const std::string usage = "'" + std::string(BRAKMOOR_REGISTRY_TOOL) + "' set-location 2> /dev/null";
    EXPECT_NE(std::system(usage.c_str()), 0);
}

// A folder the game would refuse is not recorded: the value already there stays.
TEST_F(RegistryTest, ToolRefusesAFolderTheGameWouldRefuse)
{
    // One folder exactly at the limit and one a character longer, so that an error of one in the
    // length check shows.
    const std::string longest = Folder().MakeFolderOfLength(win32::GameLocationMaxLength);
    const std::string tooLong = Folder().MakeFolderOfLength(win32::GameLocationMaxLength + 1);
    auto record = [&](const std::string& folder)
    {
        const std::string command = "BRAKMOOR_REGISTRY='" + RegistryFile() + "' '" + BRAKMOOR_REGISTRY_TOOL +
                                    "' set-location '" + folder + "' > /dev/null 2>&1";
        return std::system(command.c_str());
    };
    // Loads the file anew each time, so it sees what the tool wrote. It returns an empty string
    // when the key or the value is absent; an absent key makes the loop run over an empty vector.
    auto recorded = [&]
    {
        win32::CRegistryStore store;
        EXPECT_TRUE(store.Load(RegistryFile()));
        const win32::CRegistryKey* key = store.FindKey(win32::GameRegistryKey);
        for (const auto& value : key ? key->values : std::vector<win32::CRegistryValue>{})
            if (value.name == win32::GameLocationValue)
                return value.data.value_or("");
        return std::string();
    };
    ASSERT_EQ(record(longest), 0);
    EXPECT_EQ(recorded(), longest);
    EXPECT_NE(record(tooLong), 0) << "longer than the game accepts";
    EXPECT_NE(record(Folder() / "no-such-folder"), 0) << "not there";
    EXPECT_NE(record(RegistryFile()), 0) << "a file, not a folder";
    // None of the three refusals may have touched the entry made by the first call.
    EXPECT_EQ(recorded(), longest);
}
} // namespace
