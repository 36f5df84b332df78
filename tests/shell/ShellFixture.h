// A fixture for the shell's own tests: the platform harness (installation folder, fake clock,
// captured debugger output, recorded message boxes) with the shell's globals reset around each test.
#pragma once

#include "tests/harness/Harness.h"

#include <string>
#include <vector>

// Resets the shell's globals to their values at start.
void ResetShellGlobals();

class ShellFixture : public harness::CHarnessTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The debugger lines and message boxes since the last ClearDebuggerLines.
    std::vector<std::string> DebuggerLines() const;
    std::vector<win32test::MessageBoxRecord> Boxes() const;
    void ClearDebuggerLines();

private:
    std::size_t m_debugMark = 0;
    std::size_t m_boxMark = 0;
};
