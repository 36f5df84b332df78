/*
 * Prepares audio tests: it resets the shared shell state, switches the mixer to offline output and
 * builds archives of generated tones. ToneEffects supplies names and contents, which WriteArchive
 * can lay out as a scrambled directory followed by the file data. ErrorsOf and MessagesOf search
 * the debug text from m_seenLines on.
 */
#include "tests/audio/AudioFixture.h"

#include "audio/AudioSFX.h"
#include "platform/dmusic/testing.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/harness/DebugText.h"

#include <fstream>

namespace audio_fixture
{
StoredFiles ToneEffects()
{
    // Named as the player names them; the playback test over the generated content checks the names.
    CAudioSFX player;
    StoredFiles files;
    for (SfxId id = 0; id < kSfxCount; ++id)
    {
        WCHAR wide[64] = {};
        player.GetSFXFileName(id, wide);
        const std::u16string name16(wide);
        // Gives each effect its own length: 2205 frames, or 0.1 seconds, for id 0 and 2425 for id
        // 1.
        const auto frames = static_cast<std::size_t>(2205 + 220 * id);
        const auto wav = sound_fixtures::MakeWav(sound_fixtures::Sine(441.0, 22050, frames), 22050, 1);
        // Each 16-bit unit is narrowed to one char, which keeps only plain ASCII names intact.
        files.emplace_back(std::string(name16.begin(), name16.end()), std::string(wav.begin(), wav.end()));
    }
    return files;
}

void CAudioTest::SetUp()
{
    CHarnessTest::SetUp();
    m_seenLines = 0;
    AppState::InstallFolder = InstallFolder();
    // TraceMessage returns at once while this is 0, leaving MessagesOf nothing new to find.
    AppState::TraceOn = 1;
    AppState::TraceDepth = 0;
    // ReportError stores only a first error, so one left from an earlier test would hide this
    // test's.
    GameState::ErrorText[0] = '\0';
    mixer::testing::UseOfflineOutput();
    dmusic::testing::Reset();
}

void CAudioTest::TearDown()
{
    mixer::testing::UseDeviceOutput();
    AppState::TraceOn = 0;
    AppState::TraceDepth = 0;
    AppState::InstallFolder.clear();
    GameState::ErrorText[0] = '\0';
    CHarnessTest::TearDown();
}

void CAudioTest::WriteArchive(const archive::Archive& source, const StoredFiles& files) const
{
    std::ofstream out(InstallPath(source.fileName), std::ios::binary | std::ios::trunc);
    // Contents start right behind the directory: files of 100 and 50 bytes lie at its size and at
    // its size plus 100.
    std::uint64_t offset = archive::DirectorySize(source);
    for (std::size_t i = 0; i < source.entryCount; ++i)
    {
        archive::Entry plain{};
        // The directory always has entryCount entries, the surplus ones named "unused" with offset
        // and size 0. files must not hold more than that, since further contents would have no
        // entry.
        const bool used = i < files.size();
        ASSERT_EQ(archive::MakeEntry(used ? files[i].first : "unused", used ? offset : 0,
                                     used ? files[i].second.size() : 0, plain),
                  "");
        archive::Entry stored{};
        ASSERT_EQ(archive::ScrambleEntry(plain.data(), source.key, stored.data()), "");
        out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
        if (used)
            offset += files[i].second.size();
    }
    // Must follow the order of the entries, as the offsets were summed in it.
    for (const auto& file : files)
        out << file.second;
    ASSERT_TRUE(out.good());
}

std::vector<std::string> CAudioTest::ErrorsOf(const std::string& name) const
{
    return harness::ErrorTexts(name, m_seenLines);
}

std::vector<std::string> CAudioTest::MessagesOf(const std::string& name) const
{
    return harness::TraceTexts(name, m_seenLines);
}

} // namespace audio_fixture
