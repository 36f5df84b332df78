/*
 * Keeps registry keys and their string values in a small text file and works out where that file
 * lives. Load parses the file into m_keys, lookups and edits work on that copy in memory, and Save
 * writes the whole copy back. Comments, blank lines and values above the first key are not kept,
 * so loading and then saving drops them. A pointer from FindKey leads into m_keys and must not be
 * used after the store is loaded again or changed.
 */
#include "platform/win32/RegistryStore.h"
#include "platform/win32/detail.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <strings.h>
#include <system_error>
#include <unistd.h>

namespace
{
// The store is small; anything much larger is not ours.
constexpr std::uintmax_t kLargestStore = 1u << 20;

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Both sources must give an absolute path, so the store's place does not depend on the working
// directory. Empty when neither does.
std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}
} // namespace

std::string win32::detail::g_registryOverride;

bool win32::CRegistryStore::Load(const std::string& path)
{
    m_keys.clear();
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Tested ahead of error, because status may set error for a missing file too, and that case
    // counts as an empty store.
    if (status.type() == std::filesystem::file_type::not_found)
        return true;
    // Anything but a regular file is refused before the stream opens it. A size of exactly 1048576
    // bytes still passes.
    if (error || status.type() != std::filesystem::file_type::regular ||
        std::filesystem::file_size(path, error) > kLargestStore || error)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string line;
    CRegistryKey* current = nullptr;
    while (std::getline(file, line))
    {
        // Line ends written as CR LF (or with stray CRs before the LF) end where the text ends.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[' && line.back() == ']')
        {
            m_keys.push_back({line.substr(1, line.size() - 2), {}});
            // Taken afresh after each push_back, since growing the vector may move the keys and
            // invalidate the earlier pointer.
            current = &m_keys.back();
            continue;
        }
        if (!current)
            continue;
        // Splits at the first '=': "a=b=c" becomes name "a" with data "b=c". "a=" holds an empty
        // string, while "a" alone holds no data.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            current->values.push_back({line, std::nullopt});
        else
            current->values.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
    // Reaching the end of the file sets only the eof and fail bits; bad means a real read error.
    return !file.bad();
}

bool win32::CRegistryStore::Save(const std::string& path) const
{
    std::ostringstream text;
    text << "# Brakmoor Dazu registry\n";
    for (const CRegistryKey& key : m_keys)
    {
        text << '[' << key.name << "]\n";
        for (const CRegistryValue& value : key.values)
        {
            text << value.name;
            // Written even before empty data, so that an empty string does not load back as a
            // value without data.
            if (value.data)
                text << '=' << *value.data;
            text << '\n';
        }
    }
    std::error_code error;
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    // The draft lies beside the target, which lets rename replace it in one step; the process id
    // keeps the drafts of two processes apart.
    const std::string draft = path + ".new." + std::to_string(getpid());
    {
        std::ofstream file(draft, std::ios::binary | std::ios::trunc);
        file << text.str();
        file.flush();
        // Tested after the flush, so buffered write errors show here, as does a draft that could
        // not be opened because its folder was not created.
        if (!file)
        {
            std::filesystem::remove(draft, error);
            return false;
        }
    }
    std::filesystem::rename(draft, target, error);
    if (error)
    {
        std::filesystem::remove(draft, error);
        return false;
    }
    return true;
}

const win32::CRegistryKey* win32::CRegistryStore::FindKey(const std::string& key) const
{
    for (const CRegistryKey& known : m_keys)
        if (SameName(known.name, key))
            return &known;
    return nullptr;
}

bool win32::CRegistryStore::SetValue(const std::string& key, const std::string& name,
                                     const std::optional<std::string>& data)
{
    // These texts would load back as something else: a name "a=b" would be split, and one starting
    // with '#' would be skipped as a comment.
    if (key.empty() || HasLineBreak(key) || key.find(']') != std::string::npos || HasLineBreak(name) ||
        name.find('=') != std::string::npos || (!name.empty() && (name[0] == '#' || name[0] == '[')) ||
        (data && HasLineBreak(*data)))
        return false;
    CRegistryKey* target = nullptr;
    for (CRegistryKey& known : m_keys)
        if (SameName(known.name, key))
            target = &known;
    if (!target)
    {
        m_keys.push_back({key, {}});
        target = &m_keys.back();
    }
    for (CRegistryValue& value : target->values)
    {
        if (SameName(value.name, name))
        {
            // An existing value keeps its place and the spelling of its name; only the data
            // changes.
            value.data = data;
            return true;
        }
    }
    target->values.push_back({name, data});
    return true;
}

// The key itself stays, even when its last value goes. An unknown key or name changes nothing.
void win32::CRegistryStore::RemoveValue(const std::string& key, const std::string& name)
{
    for (CRegistryKey& known : m_keys)
        if (SameName(known.name, key))
            std::erase_if(known.values,
                          [&](const CRegistryValue& value) { return SameName(value.name, name); });
}

std::string win32::RegistryStorePath()
{
    if (!detail::g_registryOverride.empty())
        return detail::g_registryOverride;
    // Taken as it stands, even when relative, whereas XDG_CONFIG_HOME below counts only when
    // absolute.
    if (const char* file = std::getenv("BRAKMOOR_REGISTRY"); file && *file)
        return file;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else if (const std::string home = HomeDirectory(); !home.empty())
        config = home + "/.config";
    else
        return {};
    return config + "/brakmoor-dazu/registry";
}
