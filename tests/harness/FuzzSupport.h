// Small helpers for the fuzz targets: a check that stops the run, and a private folder for the files
// a target writes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzing
{
// A broken expectation is a finding: abort, so the fuzzer keeps the input.
inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A folder of this process's own under the temporary folder, made on first use; ends with '/'.
inline const std::string& PrivateFolder()
{
    static const std::string folder = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr);
        return pattern + "/";
    }();
    return folder;
}
} // namespace fuzzing
