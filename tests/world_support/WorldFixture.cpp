/*
 * Gives world tests a known start and lets them read back what the game traced and which sounds it
 * played. Traces are never erased: ForgetTraces moves a mark, and Traces reads from that mark on.
 * WorldSoundTest adds a running audio system with offline output on top of this.
 */
#include "tests/world_support/WorldFixture.h"

#include "tests/graphics/ContentFolder.h"
#include "tests/harness/DebugText.h"

#include "audio/AudioSFX.h"
#include "graphics/Billboard.h"
#include "graphics/TextureManager.h"
#include "platform/dmusic/testing.h"
#include "platform/win32/crt.h"
#include "platform/win32/testing.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "world/CraftClasses.h"
#include "world/Entity.h"
#include "world/Player.h"

#include <cmath>

void WorldTest::SetUp()
{
    GraphicsTest::SetUp();
    UseTinyContent();
    GameState::EyeCatch = 0;
    // Traces and SoundsPlayed read the debug output, so they find nothing unless tracing is on.
    AppState::TraceOn = 1;
    AppState::TraceLevel = 1000;
    AppState::TraceDepth = 0;
    GameSrand(1);
    Billboard.ResetAllEntries(1);
    // Comes last, so a test does not see traces or errors from its own setup.
    ForgetTraces();
}

void WorldTest::TearDown()
{
    UnloadDockingPointDynamics();
    UnloadJyinArtilleryDynamics();
    UnloadJyinPointyDynamics();
    UnloadJyinScoutDynamics();
    UnloadMSFighterDynamics();
    UnloadZeziZirevStrikerDynamics();
    UnloadPlayerDynamics();
    TextureManager.ReleaseAll();
    Billboard.ResetAllEntries(1);
    AppState::TraceOn = 0;
    AppState::TraceDepth = 0;
    GameState::EyeCatch = 0;
    GraphicsTest::TearDown();
}

std::vector<std::string> WorldTest::Traces(const std::string& name) const
{
    return harness::TraceTexts(name, m_firstLine);
}

void WorldTest::ForgetTraces()
{
    // If 40 lines have been written so far, the next read starts at index 40.
    m_firstLine = win32test::DebugOutput().size();
    ClearErrors();
}

int WorldTest::SoundsPlayed() const
{
    int count = 0;
    // A single call can write several messages, so only its entry line is counted.
    for (const std::string& message : Traces("CAudioSFX::PlayAudioSFX"))
        count += message == "Entering CAudioSFX::PlayAudioSFX!";
    return count;
}

void WorldSoundTest::SetUp()
{
    WorldTest::SetUp();
    // Chosen before InitializeAudio, so that audio starts on the offline output.
    mixer::testing::UseOfflineOutput();
    dmusic::testing::Reset();
    ASSERT_EQ(AudioSFX.InitializeAudio(100), S_OK) << ::testing::PrintToString(ReportedErrors());
}

void WorldSoundTest::TearDown()
{
    AudioSFX.ShutdownAudio();
    mixer::testing::UseDeviceOutput();
    dmusic::testing::Reset();
    WorldTest::TearDown();
}

std::vector<int> WorldSoundTest::PlayedEffects() const
{
    // The ids come out in the order played, with repeats kept; a segment that matches no effect
    // adds nothing.
    std::vector<int> ids;
    for (const dmusic::testing::PlayRecord& play : dmusic::testing::GetJournal().plays)
        for (SfxId id = 0; id < kSfxCount; ++id)
            if (play.segment == AudioSFX.GetEffect(id))
                ids.push_back(id);
    return ids;
}

void PlaceCraft(CEntity& craft, const D3DXVECTOR3& position, float radius)
{
    craft.Radius = radius;
    craft.BaseRadius = radius;
    craft.Forward = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    craft.SetPosition(position);
}

::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance)
{
    // Each axis is compared on its own, so the distance may exceed the tolerance: 0.009 off on all
    // three axes passes at 0.01. A NaN fails, since its comparison is false.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}
