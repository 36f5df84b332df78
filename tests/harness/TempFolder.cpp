/*
 * Makes a uniquely named folder under TMPDIR, or under /tmp when that is unset or not an absolute
 * path, and deletes the whole tree on destruction, ignoring errors there.
 */
#include "tests/harness/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

harness::CTempFolder::CTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/brakmoor-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a temporary folder under " + pattern);
    m_path = buffer.data();
}

harness::CTempFolder::~CTempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string harness::CTempFolder::MakeFolderOfLength(std::size_t length) const
{
    if (length < m_path.size() + 2)
        throw std::runtime_error("no room for a folder of that length under " + m_path);
    // Levels of at most 200 characters, each a valid file name.
    std::string path = m_path;
    while (path.size() < length)
    {
        const std::size_t left = length - path.size(); // at least 2: a separator and a name
        // The 3 keeps at least 2 characters for the next level. With 202 left, a level of 199 and
        // its separator leave 2, whereas a level of 200 would leave 1, too few for a separator and
        // a name.
        const std::size_t level = left <= 201 ? left - 1 : std::min<std::size_t>(200, left - 3);
        path += "/" + std::string(level, 'p');
    }
    std::filesystem::create_directories(path);
    return path;
}
