/*
 * Plays generated content through the real audio path: a CAudioSFX starts its effects and two
 * drones, then a CAudio runs four tracks one after another. The fixture links the archives into
 * the install folder and selects device output before either object is initialised. Music and
 * effects live side by side, so both must be shut down before the counts of live objects and COM
 * initialisation depth can return to zero.
 */
#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "platform/com/testing.h"
#include "platform/dmusic/testing.h"
#include "tests/audio/AudioFixture.h"
#include "tests/harness/ContentInstall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
namespace dt = dmusic::testing;

// The generated full content played through the audio device (SDL's dummy driver under test).
class ContentPlayback : public audio_fixture::CAudioTest
{
protected:
    void SetUp() override
    {
        CAudioTest::SetUp();
        mixer::testing::UseDeviceOutput();
        harness::LinkArchives(BRAKMOOR_FULL_CONTENT_DIR, InstallFolder());
    }
};

TEST_F(ContentPlayback, EveryTrackAndEffectPlays)
{
    CAudio music;
    CAudioSFX sfx;
    ASSERT_EQ(music.InitAudioBGM(), S_OK);
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    for (SfxId id = 0; id < kSfxCount; ++id)
    {
        EXPECT_GT(dt::GetSegmentInfo(sfx.GetEffect(id)).frames, 0u) << id;
        sfx.PlayVoiceSFX(id);
    }
    sfx.EnableDrone(0);
    sfx.EnableDrone(1);
    sfx.StartDrones();
    // The loop above already played effects 0 and 1, yet each must count as playing once after the
    // drones start.
    EXPECT_EQ(dt::PlayingCount(sfx.GetPerformance(), sfx.GetEffect(0)), 1u);
    EXPECT_EQ(dt::PlayingCount(sfx.GetPerformance(), sfx.GetEffect(1)), 1u);
    // 12 plays come from the loop and 2 from the drones, so 14 are journalled.
    EXPECT_EQ(dt::GetJournal().plays.size(), 12u + 2u);

    for (const TrackId track : {kTitleTrack, kConfigurationTrack, kMissionTrack, kCreditsTrack})
    {
        SCOPED_TRACE(track);
        ASSERT_EQ(music.SetupAudioBGM(track), S_OK);
        EXPECT_TRUE(music.IsPaused());
        EXPECT_GT(music.GetStopPosition(), 10000000); // well over a second
        // A track comes out of set-up paused, so this call is what starts it.
        ASSERT_EQ(music.PauseAudioBGM(), S_OK);
        // The device consumes the mix in real time, so the track's clock moves.
        for (int wait = 0; wait < 500 && music.GetCurrentPosition() == 0; ++wait)
        {
            // 500 waits of 10 ms cap the wait at about five seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(music.LoopAudioBGM(), S_OK);
        }
        EXPECT_GT(music.GetCurrentPosition(), 0);
        ASSERT_EQ(music.StopAudioBGM(), S_OK);
    }
    EXPECT_EQ(sfx.ShutdownAudio(), S_OK);
    EXPECT_EQ(music.ShutdownAudioBGM(), S_OK);
    EXPECT_EQ(com::LiveObjectCount(), 0);
    EXPECT_EQ(comtest::InitializeDepth(), 0);
}

} // namespace
