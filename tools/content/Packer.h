// Writes the archives: the scrambled directory, then the stored files one after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/core/ArchiveFormat.h"

namespace content
{

struct StoredFile
{
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The whole archive. Throws std::runtime_error when the number of files is not the archive's
// entry count or an entry cannot be built or scrambled.
std::vector<std::uint8_t> PackArchive(const archive::Archive& archive, const std::vector<StoredFile>& files);

// Scrambles plain entries and appends them to out; throws when a byte cannot be stored.
void AppendScrambled(std::vector<std::uint8_t>& out, const archive::Entry& plain, const char* key);

// Writes the faulty archives of HostileArchives.h into folder/<case>/dat.001 .. dat.004.
void WriteHostileArchives(const std::string& folder);

// Writes bytes to path through a temporary file renamed into place; throws on failure.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace content
