// The platform in a known state for the music and effect players: the harness's installation
// folder with archives written by the test, tracing on, the error text empty, and the audio output
// rendered offline.
#pragma once

#include "shell/core/ArchiveFormat.h"
#include "tests/harness/Harness.h"

#include <string>
#include <utility>
#include <vector>

namespace audio_fixture
{

using StoredFiles = std::vector<std::pair<std::string, std::string>>;

// The effects archive's files, effect i a 22 kHz mono tone of 0.1 s + i x 10 ms
// (2205 + 220 i frames).
StoredFiles ToneEffects();

class CAudioTest : public harness::CHarnessTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes archive into the installation folder holding files in order (the rest of its
    // directory unused).
    void WriteArchive(const archive::Archive& archive, const StoredFiles& files) const;

    // From now on ErrorsOf and MessagesOf see only later debugger lines.
    void ForgetDebugOutput() { m_seenLines = DebugLines().size(); }
    // Debugger lines of errors reported under name.
    std::vector<std::string> ErrorsOf(const std::string& name) const;
    // Debugger lines of trace messages under name.
    std::vector<std::string> MessagesOf(const std::string& name) const;

private:
    std::size_t m_seenLines = 0;
};

} // namespace audio_fixture
