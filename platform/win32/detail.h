// Platform-internal pieces shared between the Win32 stand-in's source files.
#pragma once

#include "platform/win32/win32.h"

#include <memory>
#include <string>
#include <vector>

namespace win32::detail
{
// A popup window announced to other running copies: a locked file in the per-user runtime directory
// that holds the window's title. The announcement ends with the object.
class CAnnouncement
{
public:
    CAnnouncement(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~CAnnouncement();
    CAnnouncement(const CAnnouncement&) = delete;
    CAnnouncement& operator=(const CAnnouncement&) = delete;

private:
    int m_fd;
    std::string m_path;
};

// Null when the runtime directory cannot be used safely (the window then goes unannounced).
std::unique_ptr<CAnnouncement> AnnounceWindow(const std::string& title);
// Titles of the popup windows that other running copies announce.
std::vector<std::string> AnnouncedWindowTitles();
void SetRuntimeDirectory(const std::string& directory);

// The registry store file tests chose (empty: the usual location).
extern std::string g_registryOverride;

// Test resets of the single source files.
void ResetWindows();
void ResetRegistry();
void ResetClock();
void ResetLibraryProbe();
void ResetMessageBoxes();
void ResetDebugOutput();
void ResetAnnouncements();
} // namespace win32::detail
