// Opening the files the game writes in its installation folder: never through a symbolic link, only
// regular files.
#pragma once

#include <cstdio>
#include <string>

enum class WriteMode
{
    Truncate, // created or emptied, readable by others (logs)
    Append,   // created or appended to
    Private,  // created or emptied, readable by the user only, refused when it has other links
};

// Opens path for writing as mode says; nullptr when it cannot be opened or is not a plain file.
std::FILE* OpenFileForWriting(const std::string& path, WriteMode mode);
