/*
 * Chooses the installation folder that the content readers use, either the shared generated
 * content or a temporary folder with archives packed from a test's own files. The choice lives in
 * the global AppState::InstallFolder, so the latest call or constructor wins. Only the fetch
 * helpers put the previous value back.
 */
#include "ContentFolder.h"

#include "shell/core/AppState.h"
#include "shell/core/Archive.h"
#include "shell/core/ArchiveFormat.h"
#include "tests/harness/ContentInstall.h"
#include "tools/content/Packer.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace
{
void WriteArchive(const std::filesystem::path& folder, const archive::Archive& format,
                  const std::vector<TestFile>& files)
{
    std::vector<content::StoredFile> stored;
    for (const TestFile& file : files)
        stored.push_back({file.Name, file.Bytes});
    // Fills the archive up to its fixed entry count with one-byte files. The growing size keeps
    // their names distinct: after two real files the first is "unused-2".
    while (stored.size() < format.entryCount)
        stored.push_back({"unused-" + std::to_string(stored.size()), {0}});
    content::WriteFile((folder / format.fileName).string(), content::PackArchive(format, stored));
}

std::vector<std::uint8_t> Fetch(HRESULT (*reader)(const char*, std::unique_ptr<BYTE[]>&, DWORD&),
                                const char* name)
{
    const std::string folder = AppState::InstallFolder;
    UseTinyContent();
    std::unique_ptr<BYTE[]> data;
    DWORD length = 0;
    const HRESULT hr = reader(name, data, length);
    // Restored before the result is checked, so that a failed read, which throws, also leaves the
    // caller's folder in place.
    AppState::InstallFolder = folder;
    if (FAILED(hr))
        throw std::runtime_error(std::string("not in the tiny content: ") + name);
    return std::vector<std::uint8_t>(data.get(), data.get() + length);
}
} // namespace

void UseTinyContent()
{
    // Built on the first call and then shared by later ones.
    static const harness::CContentInstall tiny(BRAKMOOR_TINY_CONTENT_DIR);
    AppState::InstallFolder = tiny.Folder();
}

TemporaryInstallFolder::TemporaryInstallFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "graphics-test-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X characters in place, so pattern holds the real
    // path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    m_folder = pattern;
    AppState::InstallFolder = m_folder.string() + "/";
}

TemporaryInstallFolder::~TemporaryInstallFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed deletion from throwing out of the destructor.
    std::filesystem::remove_all(m_folder, ignored);
}

void TemporaryInstallFolder::WriteTextureArchive(const std::vector<TestFile>& files) const
{
    WriteArchive(m_folder, archive::kTextureArchive, files);
}

void TemporaryInstallFolder::WriteMeshArchive(const std::vector<TestFile>& files) const
{
    WriteArchive(m_folder, archive::kMeshArchive, files);
}

std::vector<std::uint8_t> TinyTexture(const char* name)
{
    return Fetch(ParseTextureFromDAT, name);
}
std::vector<std::uint8_t> TinyMesh(const char* name)
{
    return Fetch(ParseMeshFromDAT, name);
}
