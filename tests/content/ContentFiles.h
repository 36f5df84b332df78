// Reading the generated archives back for the content tests: every stored file of an archive,
// unscrambled with its key and cut out at its offset and length.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/core/ArchiveFormat.h"

struct UnpackedFile
{
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Every entry of the archive in directory order. Fails the current test (and returns what it
// has) when an entry has no terminated name or points outside the file.
std::vector<UnpackedFile> Unpack(const std::string& folder, const archive::Archive& archive);

// Every stored file of the archive by name (the first of a name wins).
using ArchiveFiles = std::map<std::string, std::vector<std::uint8_t>>;
ArchiveFiles UnpackByName(const std::string& folder, const archive::Archive& archive);

// The named file, or an empty one (failing the test) when missing.
const std::vector<std::uint8_t>& Stored(const ArchiveFiles& files, const std::string& name);

// The content folders the build made, with the profile's name.
struct ContentFolder
{
    const char* profile;
    const char* path;
};
std::vector<ContentFolder> ContentFolders();
