// The readers of the four asset archives in the installation folder. Each call opens the archive,
// searches its directory from the start for the exact name, and closes it again. Every failure is
// reported and answers E_FAIL.
#pragma once

#include "platform/com/com.h"

#include <memory>
#include <string>

// Unscrambles one 278-byte directory entry in place with its archive's 278-character key.
void UnscrambleDATEntry(BYTE* entry, const char* key);

// Fetch a stored texture, mesh or sound effect: on success data holds a new buffer with the stored
// file (empty for a stored length of 0) and length its size in bytes.
HRESULT ParseTextureFromDAT(const char* name, std::unique_ptr<BYTE[]>& data, DWORD& length);
HRESULT ParseMeshFromDAT(const char* name, std::unique_ptr<BYTE[]>& data, DWORD& length);
HRESULT ParseSfxFromDAT(const char* name, std::unique_ptr<BYTE[]>& data, DWORD& length);

// Writes the stored music track to outputPath (created or emptied, private to the user).
HRESULT CreateTempAudioFileFromDAT(const char* name, const char* outputPath);

// Deletes outputPath when CreateTempAudioFileFromDAT wrote it during this run; a file of that name
// that this run did not write is left alone.
void DeleteTempAudioFile(const std::string& outputPath);

// The longest stored file a reader hands over.
constexpr DWORD kMaxStoredFileLength = 64u * 1024u * 1024u;
