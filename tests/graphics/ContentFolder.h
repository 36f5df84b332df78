// Installation folders for the tests: the generated tiny content, or a temporary folder with
// archives made by the test itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Points the installation folder at a temporary folder holding the generated tiny archives.
void UseTinyContent();

struct TestFile
{
    std::string Name;
    std::vector<std::uint8_t> Bytes;
};

// A temporary installation folder; it is deleted with the object.
class TemporaryInstallFolder
{
public:
    TemporaryInstallFolder();
    ~TemporaryInstallFolder();
    TemporaryInstallFolder(const TemporaryInstallFolder&) = delete;
    TemporaryInstallFolder& operator=(const TemporaryInstallFolder&) = delete;

    // Writes the texture (dat.002) or mesh (dat.003) archive with these files, the remaining
    // directory entries filled with unused names.
    void WriteTextureArchive(const std::vector<TestFile>& files) const;
    void WriteMeshArchive(const std::vector<TestFile>& files) const;

private:
    std::filesystem::path m_folder;
};

// The stored bytes of a file of the tiny content's texture or mesh archive.
std::vector<std::uint8_t> TinyTexture(const char* name);
std::vector<std::uint8_t> TinyMesh(const char* name);
