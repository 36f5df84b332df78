// The registry's text store. The file lives in the user's configuration directory
// ($XDG_CONFIG_HOME, else ~/.config) as brakmoor-dazu/registry; the environment variable
// BRAKMOOR_REGISTRY names another file. Its format:
//
//   [Software\Quillmark\Brakmoor Dazu]
//   Location=/home/user/games/brakmoor
//   Empty
//
// A "[key]" line opens a key; "name=data" is a string value (everything after the first '=' is the
// data, up to the end of the line); a name alone is a value that holds no data at all (size 0).
// Blank lines and lines starting with '#' are ignored. Names of keys and values compare without
// regard to ASCII case. Keys, names and data cannot hold line breaks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace win32
{
// Where the game's installation folder is recorded.
inline constexpr char GameRegistryKey[] = "Software\\Quillmark\\Brakmoor Dazu";
inline constexpr char GameLocationValue[] = "Location";
// The longest installation folder (without a trailing separator) the game accepts: every path it
// builds from it, the folder, a separator and a file name of at most 12 characters (the longest is
// the music's temp file "00000001.tmp"), fits in MAX_PATH (260) characters with the terminator.
inline constexpr std::size_t GameLocationLongestFileName = 12;
inline constexpr std::size_t GameLocationMaxLength = 260 - 1 - 1 - GameLocationLongestFileName;

struct CRegistryValue
{
    std::string name;
    std::optional<std::string> data; // none: a value of size 0
};

struct CRegistryKey
{
    std::string name;
    std::vector<CRegistryValue> values;
};

class CRegistryStore
{
public:
    // A missing file is an empty store; false when the file exists but cannot be read.
    bool Load(const std::string& path);
    // Writes the whole store, replacing the file in one step; creates missing folders.
    bool Save(const std::string& path) const;

    const CRegistryKey* FindKey(const std::string& key) const;
    // False when a name or the data cannot be stored (line breaks, '=' in a name, ']' in a key).
    bool SetValue(const std::string& key, const std::string& name, const std::optional<std::string>& data);
    void RemoveValue(const std::string& key, const std::string& name);

private:
    std::vector<CRegistryKey> m_keys;
};

// The store file in use: the test override, BRAKMOOR_REGISTRY, or the configuration directory.
// Empty when no location can be found (no home directory).
std::string RegistryStorePath();
} // namespace win32
