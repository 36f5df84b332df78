// A folder of its own for one test, removed with everything in it when the object goes.
#pragma once

#include <cstddef>
#include <string>

namespace harness
{
class CTempFolder
{
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // The folder's path, without a trailing separator.
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Makes (with its parents) a folder inside this one whose path is exactly `length` characters
    // long, and answers it; throws when the folder's own path leaves no room.
    std::string MakeFolderOfLength(std::size_t length) const;

private:
    std::string m_path;
};
} // namespace harness
