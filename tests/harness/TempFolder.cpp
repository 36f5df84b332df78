/*
 * Makes a uniquely named folder and deletes it with the object. A TMPDIR that is unset or not an
 * absolute path gives way to /tmp.
 */
#include "tests/harness/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

harness::CTempFolder::CTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/brakmoor-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp writes the final name into the buffer, which must be writable and terminated.
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a temporary folder under " + pattern);
    m_path = buffer.data();
}

harness::CTempFolder::~CTempFolder()
{
    // With an error code passed in, a failed removal does not throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
