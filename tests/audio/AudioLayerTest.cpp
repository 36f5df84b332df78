/*
 * Checks that the hooks WireAudioLayer fills in reach the global Audio and AudioSFX players, by
 * calling a hook and then asking the player itself. The steps form one run from start-up through
 * pausing to shutdown, each resting on the state left by the one before.
 */
#include "audio/AudioLayer.h"
#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "platform/com/testing.h"
#include "platform/dshow/testing.h"
#include "shell/GameLayers.h"
#include "tests/audio/AudioFixture.h"

#include <gtest/gtest.h>

namespace
{
class AudioLayer : public audio_fixture::CAudioTest
{
};

TEST_F(AudioLayer, ShellHooksReachTheGamesPlayers)
{
    // The stored track is mere text, not real MP3 data, so the music runs over a fake graph.
    dshow::testing::UseFakeGraph();
    WriteArchive(archive::kEffectArchive, audio_fixture::ToneEffects());
    WriteArchive(archive::kMusicArchive, {{"TRACK07.mp3", "title track"}});

    GameLayers layers;
    WireAudioLayer(layers);
    ASSERT_EQ(layers.InitAudioBGM(), S_OK);
    EXPECT_TRUE(Audio.HasGraph());
    ASSERT_EQ(layers.InitializeEffects(70), S_OK);
    EXPECT_EQ(AudioSFX.GetVolume(), 70);
    EXPECT_NE(AudioSFX.GetPerformance(), nullptr);

    ASSERT_EQ(Audio.SetupAudioBGM(kTitleTrack), S_OK);
    // A track that has been set up waits paused, so the first PauseAudioBGM call sets it going.
    EXPECT_TRUE(layers.MusicPaused());
    ASSERT_EQ(layers.PauseAudioBGM(), S_OK);
    EXPECT_FALSE(layers.MusicPaused());

    EXPECT_FALSE(layers.EffectsPaused());
    layers.ToggleEffectsPause();
    EXPECT_TRUE(layers.EffectsPaused());
    EXPECT_TRUE(AudioSFX.IsPaused());
    layers.ToggleEffectsPause();

    EXPECT_EQ(layers.ShutdownAudioBGM(), S_OK);
    EXPECT_FALSE(Audio.HasGraph());
    EXPECT_EQ(layers.ShutdownEffects(), S_OK);
    EXPECT_EQ(AudioSFX.GetPerformance(), nullptr);
    // After both shutdowns no COM object and no COM initialization may be left over.
    EXPECT_EQ(com::LiveObjectCount(), 0);
    EXPECT_EQ(comtest::InitializeDepth(), 0);
    dshow::testing::UseRealGraph();
}
} // namespace
