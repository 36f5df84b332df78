// The platform in a known state for each test: a temporary installation folder recorded as the
// game's "Location" in a private registry store, a private runtime folder for running-copy
// announcements, the fake clock, windows without SDL, recorded message boxes and captured debugger
// output. All of it is reset before and after every test.
#pragma once

#include "platform/win32/testing.h"
#include "tests/harness/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace harness
{
class CHarnessTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The installation folder, ending in the path separator, as the game builds its file names.
    std::string InstallFolder() const { return m_install + "/"; }
    std::string InstallPath(const std::string& name) const { return InstallFolder() + name; }
    void WriteInstallFile(const std::string& name, const std::string& bytes) const;
    std::string ReadInstallFile(const std::string& name) const;

    // The registry store the platform reads, and a way to change the game's key in it
    // (no data: a value of size 0; RemoveRegistryValue: no value at all).
    const std::string& RegistryFile() const { return m_registry; }
    void SetRegistryValue(const std::string& name, const std::optional<std::string>& data) const;
    void RemoveRegistryValue(const std::string& name) const;

    win32test::FakeClock& Clock() { return *m_clock; }
    const std::vector<std::string>& DebugLines() const { return win32test::DebugOutput(); }
    const std::vector<win32test::MessageBoxRecord>& MessageBoxes() const { return win32test::MessageBoxes(); }

    const CTempFolder& Folder() const { return m_folder; }

private:
    CTempFolder m_folder;
    std::string m_install;
    std::string m_registry;
    win32test::FakeClock* m_clock = nullptr;
};
} // namespace harness
