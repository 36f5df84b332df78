// A fixture for the shell's own tests: a temporary installation folder, the shell's globals reset,
// and the debugger output captured.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A message box shown.
struct Box
{
    std::string text;
    std::string caption;
    unsigned flags;
    void* owner;
};
const std::vector<Box>& Boxes();

// Every line sent to the debugger output (and every box shown) since the last ClearDebuggerLines.
const std::vector<std::string>& DebuggerLines();
void ClearDebuggerLines();

// Resets the shell's globals to their values at start.
void ResetShellGlobals();

class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the installation folder, whole.
    std::string ReadInstallFile(const std::string& name) const;
    std::filesystem::path InstallPath(const std::string& name) const { return m_folder / name; }

    std::filesystem::path m_folder;
};
