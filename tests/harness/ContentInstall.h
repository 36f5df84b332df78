// Installation folders over the build's generated content: the four archives linked into a folder
// of the test's own, so that whatever the game writes beside them (the error report, the trace log,
// the music file) never lands in the generated content folders.
#pragma once

#include "tests/harness/TempFolder.h"

#include <string>

namespace harness
{
// Links the four archives of contentFolder into folder, replacing whatever is there by their names.
void LinkArchives(const std::string& contentFolder, const std::string& folder);

// A temporary installation folder holding links to the four archives of contentFolder; removed
// with the object.
class CContentInstall
{
public:
    explicit CContentInstall(const std::string& contentFolder);

    // The folder ending in the path separator, as the game's installation folder is held.
    std::string Folder() const { return m_folder.Path() + "/"; }

private:
    CTempFolder m_folder;
};
} // namespace harness
