/*
 * Gives a test the archives by symbolic link instead of by copy; the constructor links into the
 * folder its member has already made.
 */
#include "tests/harness/ContentInstall.h"

#include <filesystem>

namespace harness
{
void LinkArchives(const std::string& contentFolder, const std::string& folder)
{
    for (const char* archive : {"dat.001", "dat.002", "dat.003", "dat.004"})
    {
        const std::filesystem::path link = std::filesystem::path(folder) / archive;
        // create_symlink throws when the name exists, while removing a missing name only returns
        // false.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(std::filesystem::path(contentFolder) / archive, link);
    }
}

CContentInstall::CContentInstall(const std::string& contentFolder)
{
    LinkArchives(contentFolder, m_folder.Path());
}
} // namespace harness
