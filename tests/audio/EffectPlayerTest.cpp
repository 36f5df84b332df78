/*
 * Tests the sound effect player against recorded DirectMusic calls and, where loudness matters,
 * against the offline mix. A test writes an archive of tones, starts the player, places the camera
 * and plays; it then looks up in the journal which segment went to which audio path, or measures
 * the rendered sound. The camera is global state that the player reads at each play, so it is set
 * before playing. Start and shutdown must balance: after each test no COM object and no COM
 * initialization may be left.
 */
#include "audio/AudioSFX.h"
#include "audio/testing.h"
#include "graphics/CameraState.h"
#include "platform/com/testing.h"
#include "platform/dmusic/testing.h"
#include "tests/audio/AudioFixture.h"
#include "tests/audio/SoundFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace
{
using audiotest::SfxPath;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace dt = dmusic::testing;
using sound_fixtures::DecibelsBetween;
using sound_fixtures::Rms;

// The name under which errors of a failed start are reported to the debugger.
constexpr const char* kInit = "CAudioSFX::InitializeAudio";

class EffectPlayer : public audio_fixture::CAudioTest
{
protected:
    // Leaves InitializeAudio to the tests, since they need different volumes or a start that
    // fails. The archive has to be there before that call, and the camera is reset because its
    // values outlive a test.
    void SetUp() override
    {
        CAudioTest::SetUp();
        WriteArchive(archive::kEffectArchive, audio_fixture::ToneEffects());
        LookFrom({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    }

    void TearDown() override
    {
        // Also runs for a player that was never started or is already shut down, so ShutdownAudio
        // has to succeed in those states too. The counts are meaningful only after it.
        EXPECT_EQ(sfx.ShutdownAudio(), S_OK);
        EXPECT_EQ(com::LiveObjectCount(), 0);
        EXPECT_EQ(comtest::InitializeDepth(), 0);
        CAudioTest::TearDown();
    }

    static void LookFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction)
    {
        CameraState::Eye = eye;
        CameraState::ViewDirection = direction;
    }

    // The path of the last PlaySegmentEx, or none when nothing was played since count plays.
    std::optional<SfxPath> LastPath(std::size_t before) const
    {
        const auto& plays = dt::GetJournal().plays;
        // An unchanged count means that the call played nothing, which is a valid outcome and not
        // a failure. Otherwise the last entry's path pointer is compared with each path the player
        // owns.
        if (plays.size() == before)
            return std::nullopt;
        for (SfxPath path : {SfxPath::Default, SfxPath::Behind, SfxPath::Left, SfxPath::Right, SfxPath::Voice,
                             SfxPath::Drone0, SfxPath::Drone1})
            if (plays.back().path == audiotest::EffectPlayerAccess::Path(sfx, path))
                return path;
        ADD_FAILURE() << "played on an unknown path";
        return std::nullopt;
    }

    CAudioSFX sfx;
};

// A source at distance from the origin whose cosine against the view (0, 0, 1), computed as the
// player computes it, is exactly cosine; side picks the sign of x.
D3DXVECTOR3 AtCosine(float cosine, float distance, float side)
{
    // The exact solution is z = cosine x distance with x from Pythagoras: cosine 0.7071 at 1000
    // gives z = 707.1 and x of about 707.11. Rounding can leave the computed cosine a few floats
    // off, so the loop corrects it.
    const float z = cosine * distance;
    float x = side * std::sqrt(distance * distance - z * z);
    for (int step = 0; step < 100000; ++step)
    {
        const D3DXVECTOR3 source(x, 0.0f, z);
        const float c = source.z / D3DXVec3Length(&source);
        if (c == cosine)
            return source;
        // For a source in front, widening x lowers the cosine. For one behind it raises the cosine
        // towards 0, so the comparison is reversed.
        const bool widen = (c > cosine) == (z > 0.0f); // a wider x turns the source away from the axis
        // Moves x by a single float, away from zero or towards it. Both targets keep the sign of
        // x, so the source stays on its side.
        x = std::nextafter(x, widen ? 2 * x : 0.0f);
    }
    ADD_FAILURE() << "no source at cosine " << cosine;
    return {};
}

TEST_F(EffectPlayer, WorldSoundsArePlacedByDistanceAndDirection)
{
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    struct Case
    {
        const char* name;
        D3DXVECTOR3 source;
        std::optional<SfxPath> path;
        const char* trace;
    };
    // The nearest float above the limit. With its negative it checks that the limits themselves,
    // about 45 degrees from the axis, still count as sides.
    const float justAbove = std::nextafter(0.7071f, 1.0f);
    // The rules apply in order on the distance in the x-z plane: beyond 3000 nothing plays, below
    // 500 the default path is used whatever the direction, and otherwise the cosine decides. The
    // source (100, 0, -400) lies behind but only 412 away, so it counts as close.
    const Case cases[] = {
        {"too far", {0.0f, 0.0f, 3000.5f}, std::nullopt, "Too Far - Leaving PlayAudioSFX!"},
        {"exactly 3000 is played",
         {0.0f, 0.0f, 3000.0f},
         SfxPath::Default,
         "In Front - Leaving PlayAudioSFX!"},
        {"close, even behind",
         {100.0f, 0.0f, -400.0f},
         SfxPath::Default,
         "Play Close - Leaving PlayAudioSFX!"},
        {"exactly 500 is not close",
         {0.0f, 0.0f, -500.0f},
         SfxPath::Behind,
         "Behind - Leaving PlayAudioSFX!"},
        {"at the listener", {0.0f, 0.0f, 0.0f}, SfxPath::Default, "Play Close - Leaving PlayAudioSFX!"},
        {"height is ignored", {0.0f, 5000.0f, 0.0f}, SfxPath::Default, "Play Close - Leaving PlayAudioSFX!"},
        {"in front", {0.0f, -900.0f, 1000.0f}, SfxPath::Default, "In Front - Leaving PlayAudioSFX!"},
        {"behind", {0.0f, 0.0f, -1000.0f}, SfxPath::Behind, "Behind - Leaving PlayAudioSFX!"},
        {"right", {1000.0f, 0.0f, 0.0f}, SfxPath::Right, "On Right - Leaving PlayAudioSFX!"},
        {"left", {-1000.0f, 0.0f, 0.0f}, SfxPath::Left, "On Left - Leaving PlayAudioSFX!"},
        {"cosine 0.7071 right is a side", AtCosine(0.7071f, 1000.0f, 1.0f), SfxPath::Right,
         "On Right - Leaving PlayAudioSFX!"},
        {"cosine 0.7071 left is a side", AtCosine(0.7071f, 1000.0f, -1.0f), SfxPath::Left,
         "On Left - Leaving PlayAudioSFX!"},
        {"cosine above 0.7071 is in front", AtCosine(justAbove, 1000.0f, 1.0f), SfxPath::Default,
         "In Front - Leaving PlayAudioSFX!"},
        {"cosine -0.7071 is a side", AtCosine(-0.7071f, 1000.0f, -1.0f), SfxPath::Left,
         "On Left - Leaving PlayAudioSFX!"},
        {"cosine below -0.7071 is behind", AtCosine(-justAbove, 1000.0f, 1.0f), SfxPath::Behind,
         "Behind - Leaving PlayAudioSFX!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::size_t before = dt::GetJournal().plays.size();
        // Keeps the lines of earlier rounds out of the exact comparison of the two messages below.
        ForgetDebugOutput();
        sfx.PlayAudioSFX(7, c.source);
        // For the case that is too far, both sides are empty, which proves that nothing was
        // played.
        EXPECT_EQ(LastPath(before), c.path);
        EXPECT_THAT(MessagesOf("CAudioSFX::PlayAudioSFX"),
                    ElementsAre("Entering CAudioSFX::PlayAudioSFX!", c.trace));
        if (c.path)
        {
            EXPECT_EQ(dt::GetJournal().plays.back().segment, sfx.GetEffect(7));
            // A secondary segment plays alongside the others; without the flag it would become the
            // primary segment and replace the one before.
            EXPECT_EQ(dt::GetJournal().plays.back().flags, DMUS_SEGF_SECONDARY);
        }
    }
}

TEST_F(EffectPlayer, PlacementFollowsTheListenerAndIgnoresTheViewsHeight)
{
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    struct Case
    {
        D3DXVECTOR3 eye;
        D3DXVECTOR3 view;
        D3DXVECTOR3 source;
        SfxPath path;
    };
    // The tilted view has a z of only 0.43589. Taken as it is, that would make a source straight
    // ahead score below 0.7071 and land on a side, so the view has to be flattened and brought
    // back to length 1 first.
    const Case cases[] = {
        // Looking along +x, -z is on the right.
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1000.0f}, SfxPath::Right},
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1000.0f}, SfxPath::Left},
        {{5000.0f, 300.0f, 5000.0f}, {0.0f, -0.9f, 0.43589f}, {5000.0f, 0.0f, 6000.0f}, SfxPath::Default},
        {{5000.0f, 300.0f, 5000.0f}, {0.0f, -0.9f, 0.43589f}, {5000.0f, 0.0f, 4000.0f}, SfxPath::Behind},
        // Looking straight down there is no direction in the plane: every source is on the right.
        {{0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {-1000.0f, 0.0f, 0.0f}, SfxPath::Right},
    };
    for (const Case& c : cases)
    {
        // The camera changes while the player is running, so the placement must read it at each
        // play and not keep values from the start.
        LookFrom(c.eye, c.view);
        const std::size_t before = dt::GetJournal().plays.size();
        sfx.PlayAudioSFX(4, c.source);
        EXPECT_EQ(LastPath(before), c.path) << c.source.x << ", " << c.source.z;
    }
}

TEST_F(EffectPlayer, DroneEffectsAndUnknownIdsAreNeverOneShots)
{
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    // 0 and 1 are the drones, and -1 and 14 lie just outside the valid ids. All three ways to play
    // a one-shot have to turn them away.
    for (const SfxId id : {0, 1, -1, 14})
    {
        sfx.PlayAudioSFX(id, {0.0f, 0.0f, 1000.0f});
        sfx.PlayVoiceSFX(id);
        sfx.PlaySegmentOnPath(id, audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Default));
    }
    EXPECT_THAT(dt::GetJournal().plays, IsEmpty());
    // A valid id plays afterwards, so the empty journal above was not the result of a player that
    // plays nothing.
    sfx.PlayVoiceSFX(12);
    ASSERT_EQ(dt::GetJournal().plays.size(), 1u);
    EXPECT_EQ(dt::GetJournal().plays[0].path, audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Voice));
    EXPECT_EQ(dt::GetJournal().plays[0].segment, sfx.GetEffect(12));
}

TEST_F(EffectPlayer, EachPlayStartsAnIndependentPlayingOverWhatPlays)
{
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    for (int i = 0; i < 3; ++i)
        sfx.PlayVoiceSFX(13);
    // A repeated effect neither restarts nor cuts off the one that is sounding.
    EXPECT_EQ(dt::PlayingCount(sfx.GetPerformance(), sfx.GetEffect(13)), 3u);
}

TEST_F(EffectPlayer, VolumesAreHundredthsOfADecibelPerPath)
{
    struct Case
    {
        int volume;
        LONG path;
        LONG behind;
    };
    // A path's level is (volume - 100) x 30, so 70 gives -900. The path behind uses 80 percent of
    // the volume: 70 becomes 56, and -44 x 30 is -1320. At volume 0 both end at -3000.
    const Case cases[] = {{100, 0, -600}, {70, -900, -1320}, {85, -450, -960}, {0, -3000, -3000}};
    ASSERT_EQ(sfx.InitializeAudio(cases[1].volume), S_OK);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.volume);
        if (c.volume != cases[1].volume || sfx.GetVolume() != cases[1].volume)
            sfx.SetSFXVolume(c.volume);
        EXPECT_EQ(sfx.GetVolume(), c.volume);
        for (SfxPath path : {SfxPath::Default, SfxPath::Left, SfxPath::Right, SfxPath::Voice})
            EXPECT_EQ(dt::PathVolume(audiotest::EffectPlayerAccess::Path(sfx, path)), c.path);
        EXPECT_EQ(dt::PathVolume(audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Behind)), c.behind);
        // The drones change volume only through their own operations.
        EXPECT_EQ(dt::PathVolume(audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Drone0)), -3000);
        EXPECT_EQ(dt::PathVolume(audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Drone1)), -3000);
    }
    // A pan of -5000 lowers the right channel by 50 dB and leaves the left one as it is; 5000 does
    // the opposite.
    EXPECT_EQ(dt::BufferPan(audiotest::EffectPlayerAccess::LeftBuffer(sfx)), -5000);
    EXPECT_EQ(dt::BufferPan(audiotest::EffectPlayerAccess::RightBuffer(sfx)), 5000);
    // A path that is not active would play nothing, so the drone paths have to be active from the
    // start too, although no drone is enabled.
    for (SfxPath path : {SfxPath::Default, SfxPath::Behind, SfxPath::Left, SfxPath::Right, SfxPath::Voice,
                         SfxPath::Drone0, SfxPath::Drone1})
        EXPECT_TRUE(dt::PathActive(audiotest::EffectPlayerAccess::Path(sfx, path)));
}

TEST_F(EffectPlayer, DroneFactorsFollowTheModeAndTheDistance)
{
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    IDirectMusicAudioPath8* path = audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Drone0);

    // Inactive: nothing changes.
    sfx.SetDroneMode(0, kDroneFull);
    sfx.SetDroneDistance(0, {0, 0, 0}, {100, 0, 0}, 500.0f);
    EXPECT_EQ(sfx.GetDroneMode(0), kDroneLowest);
    EXPECT_EQ(dt::PathVolume(path), -3000);

    sfx.EnableDrone(0);
    // Must be ignored: there are two drones, numbered 0 and 1.
    sfx.EnableDrone(2); // not a drone
    EXPECT_TRUE(sfx.IsDroneActive(0));
    EXPECT_FALSE(sfx.IsDroneActive(1));
    struct ModeCase
    {
        DroneMode mode;
        DroneMode expectedMode;
        float factor;
        LONG volume;
    };
    // The factor scales the effect volume before the usual level is taken: 0.75 of 100 is 75, and
    // -25 x 30 is -750. The list ends with the reduced mode because the next step sets that mode
    // again.
    const ModeCase modes[] = {{kDroneReduced, kDroneReduced, 0.75f, -750},
                              {kDroneFull, kDroneFull, 1.0f, 0},
                              {999, kDroneFull, 1.0f, 0},
                              {kDroneLowest, kDroneLowest, 0.0f, -3000},
                              {kDroneReduced, kDroneReduced, 0.75f, -750}};
    for (const ModeCase& c : modes)
    {
        SCOPED_TRACE(c.mode);
        sfx.SetDroneMode(0, c.mode);
        EXPECT_EQ(sfx.GetDroneMode(0), c.expectedMode);
        EXPECT_EQ(sfx.GetDroneFactor(0), c.factor);
        EXPECT_EQ(dt::PathVolume(path), c.volume);
    }
    // The same mode again changes nothing, not even the volume after a new effect volume.
    sfx.SetSFXVolume(70);
    sfx.SetDroneMode(0, kDroneReduced);
    // Recomputing at volume 70 would have lowered this level. SetDroneMode returns early on an
    // unchanged mode, so a new effect volume reaches a drone only with its next real change.
    EXPECT_EQ(dt::PathVolume(path), -750);
    sfx.SetDroneMode(0, kDroneFull);
    EXPECT_EQ(dt::PathVolume(path), -900);
    // Back to 100, on which the levels of the distance table are based.
    sfx.SetSFXVolume(100);

    struct DistanceCase
    {
        float distance;
        float factor;
        LONG volume;
    };
    // The factors follow (500 - distance) / distance, kept between 0.75 and 1. At 280 this is 220
    // / 280 = 0.786, so the volume is cut to 78 and the level is -22 x 30 = -660. At 300 the
    // quotient 0.667 is raised to 0.75.
    const DistanceCase distances[] = {{0.0f, 1.0f, 0},       {100.0f, 1.0f, 0},
                                      {250.0f, 1.0f, 0},     {280.0f, 220.0f / 280.0f, -660},
                                      {300.0f, 0.75f, -750}, {2000.0f, 0.75f, -750}};
    for (const DistanceCase& c : distances)
    {
        SCOPED_TRACE(c.distance);
        // The offset is purely vertical, so unlike the placement of one-shots a drone's distance
        // includes the height.
        sfx.SetDroneDistance(0, {10.0f, 20.0f, 30.0f}, {10.0f, 20.0f + c.distance, 30.0f}, 500.0f);
        // The mode is the same from the second round on, yet the level has to follow each new
        // distance; the early return of SetDroneMode must not apply here.
        EXPECT_EQ(sfx.GetDroneMode(0), kDroneByDistance);
        EXPECT_FLOAT_EQ(sfx.GetDroneFactor(0), c.factor);
        EXPECT_EQ(dt::PathVolume(path), c.volume);
    }
    EXPECT_EQ(dt::PathVolume(audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Drone1)), -3000);
}

TEST_F(EffectPlayer, DronesStartLoopedStopPauseAndReset)
{
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    IDirectMusicPerformance8* performance = sfx.GetPerformance();
    sfx.StartDrones(); // none active yet
    EXPECT_THAT(dt::GetJournal().plays, IsEmpty());

    sfx.EnableDrone(0);
    sfx.EnableDrone(1);
    sfx.StartDrones();
    for (int drone = 0; drone < 2; ++drone)
    {
        const dt::SegmentInfo info = dt::GetSegmentInfo(sfx.GetEffect(drone));
        EXPECT_EQ(info.loopStart, 0);
        // An end of 0 stands for the end of the segment, so the whole effect loops.
        EXPECT_EQ(info.loopEnd, 0);
        EXPECT_EQ(info.repeats, DMUS_SEG_REPEAT_INFINITE);
        EXPECT_EQ(dt::PlayingCount(performance, sfx.GetEffect(drone)), 1u);
    }
    ASSERT_EQ(dt::GetJournal().plays.size(), 2u);
    // The drones start in the order of their numbers, each on its own path.
    EXPECT_EQ(dt::GetJournal().plays[1].path, audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Drone1));
    // A drone already playing is started again on top of itself.
    sfx.StartDrones();
    EXPECT_EQ(dt::PlayingCount(performance, sfx.GetEffect(0)), 2u);

    // Pausing stops every playing of both; resuming starts them again; one-shots play on.
    sfx.PlayVoiceSFX(13);
    sfx.TogglePause();
    EXPECT_TRUE(sfx.IsPaused());
    EXPECT_EQ(dt::PlayingCount(performance, sfx.GetEffect(0)), 0u);
    EXPECT_EQ(dt::PlayingCount(performance, sfx.GetEffect(13)), 1u);
    // The active flag survives the pause, and it is what tells the second toggle which drones to
    // start.
    EXPECT_TRUE(sfx.IsDroneActive(0));
    sfx.TogglePause();
    EXPECT_FALSE(sfx.IsPaused());
    // One playing, not the two from before the pause: resuming starts each active drone once and
    // does not restore the doubled start.
    EXPECT_EQ(dt::PlayingCount(performance, sfx.GetEffect(0)), 1u);
    EXPECT_EQ(dt::PlayingCount(performance, sfx.GetEffect(1)), 1u);

    // With kDroneStop the flags are cleared as well, so unlike a pause this is final until
    // EnableDrone is called again.
    sfx.StopDrones(kDroneStop);
    EXPECT_FALSE(sfx.IsDroneActive(0));
    EXPECT_FALSE(sfx.IsDroneActive(1));
    EXPECT_EQ(dt::PlayingCount(performance, sfx.GetEffect(1)), 0u);
    const std::size_t stops = dt::GetJournal().stops.size();
    sfx.StopDrones(kDroneStop); // inactive drones are not stopped again
    EXPECT_EQ(dt::GetJournal().stops.size(), stops);
    sfx.StartDrones();
    EXPECT_EQ(dt::PlayingCount(performance, sfx.GetEffect(0)), 0u);

    // Reset leaves the active flags: a later start plays the drone again.
    sfx.EnableDrone(1);
    sfx.SetDroneMode(1, kDroneFull);
    sfx.ResetDrones();
    EXPECT_EQ(dt::PathVolume(audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Drone1)), -3000);
    EXPECT_EQ(sfx.GetDroneMode(1), kDroneLowest);
    EXPECT_EQ(sfx.GetDroneFactor(1), 0.0f);
    EXPECT_TRUE(sfx.IsDroneActive(1));
    sfx.StartDrones();
    EXPECT_EQ(dt::PlayingCount(performance, sfx.GetEffect(1)), 1u);
}

TEST_F(EffectPlayer, DroneRestartsFromTheStartOfItsEffectAfterAPause)
{
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    sfx.EnableDrone(0);
    // An enabled drone begins at the lowest level; full volume makes the compared samples clearly
    // non-zero.
    sfx.SetDroneMode(0, kDroneFull);
    sfx.StartDrones();
    const auto first = mixer::testing::RenderOffline(1000);
    // Puts the pause in the middle of the effect, 1777 output frames in. The tone of 2205 frames
    // at 22 kHz lasts about 4410 output frames, so it has not looped back to its start by itself.
    mixer::testing::RenderOffline(777);
    sfx.TogglePause();
    EXPECT_EQ(Rms(mixer::testing::RenderOffline(1000), 0, 0, 1000), 0.0);
    sfx.TogglePause();
    // An exact match with the first 1000 frames rules out resuming at the paused position, and any
    // leftover of the playing before the pause.
    EXPECT_EQ(mixer::testing::RenderOffline(1000), first);
}

TEST_F(EffectPlayer, PlacedSoundsAreHeardOnTheirSideAndBehindIsQuieter)
{
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    // A tenth of a second. Effect 13 has 2205 + 220 x 13 = 5065 frames at 22 kHz, about 0.23 s, so
    // the tone fills the whole window.
    constexpr std::size_t kFrames = 4410;
    auto levels = [&](const D3DXVECTOR3& source)
    {
        sfx.PlayAudioSFX(13, source);
        const auto mix = mixer::testing::RenderOffline(kFrames);
        // Ends the tone before the next measurement, as its remaining 0.13 s would otherwise mix
        // into the following level.
        sfx.StopAllSounds();
        return std::pair{Rms(mix, 0, 0, kFrames), Rms(mix, 1, 0, kFrames)};
    };
    const auto [frontLeft, frontRight] = levels({0.0f, 0.0f, 1000.0f});
    const auto [leftLeft, leftRight] = levels({-1000.0f, 0.0f, 0.0f});
    const auto [rightLeft, rightRight] = levels({1000.0f, 0.0f, 0.0f});
    const auto [behindLeft, behindRight] = levels({0.0f, 0.0f, -1000.0f});
    // The pan of 50 dB leaves a margin of 10 dB for rounding in the quiet channel.
    EXPECT_GE(DecibelsBetween(leftLeft, leftRight), 40.0);
    EXPECT_GE(DecibelsBetween(rightRight, rightLeft), 40.0);
    // The side's own channel is as loud as in front: panning weakens the far channel only.
    EXPECT_NEAR(DecibelsBetween(leftLeft, frontLeft), 0.0, 0.1);
    EXPECT_NEAR(DecibelsBetween(frontLeft, frontRight), 0.0, 0.1);
    // At volume 100 the path behind is at -600 hundredths, which is -6 dB.
    EXPECT_NEAR(DecibelsBetween(behindLeft, frontLeft), -6.0, 0.1);
    EXPECT_NEAR(DecibelsBetween(behindRight, frontRight), -6.0, 0.1);
}

TEST_F(EffectPlayer, ShutdownStopsEverythingWaitsAndReleasesAll)
{
    ASSERT_EQ(sfx.InitializeAudio(100), S_OK);
    EXPECT_EQ(comtest::InitializeDepth(), 1);
    for (SfxId id = 0; id < kSfxCount; ++id)
    {
        ASSERT_NE(sfx.GetEffect(id), nullptr);
        EXPECT_TRUE(dt::GetSegmentInfo(sfx.GetEffect(id)).downloaded);
        EXPECT_EQ(dt::GetSegmentInfo(sfx.GetEffect(id)).frames, static_cast<std::size_t>(2205 + 220 * id));
    }
    sfx.PlayVoiceSFX(13);
    ASSERT_EQ(sfx.ShutdownAudio(), S_OK);
    const dt::Journal& journal = dt::GetJournal();
    ASSERT_EQ(journal.stops.size(), 1u);
    // A stop with a null segment stops all that plays, so a single call is enough for the one-shot
    // and the drones alike.
    EXPECT_EQ(journal.stops[0].segment, nullptr);
    // The test clock records the wait, so the length is checked without spending the time.
    EXPECT_THAT(Clock().Sleeps(), ElementsAre(1250u));
    EXPECT_EQ(journal.garbageCollections, 1);
    EXPECT_EQ(journal.closeDowns, 1);
    EXPECT_EQ(sfx.GetPerformance(), nullptr);
    EXPECT_EQ(audiotest::EffectPlayerAccess::Path(sfx, SfxPath::Voice), nullptr);
    EXPECT_EQ(com::LiveObjectCount(), 0);
    EXPECT_EQ(comtest::InitializeDepth(), 0);
    EXPECT_THAT(MessagesOf("CAudioSFX::ShutdownAudio"),
                ElementsAre("Entering CAudioSFX::ShutdownAudio!", "Leaving CAudioSFX::ShutdownAudio!"));
    // Once more, as a second shut-down of the game would.
    EXPECT_EQ(sfx.ShutdownAudio(), S_OK);
    // Still 0 and not -1: the second call must not undo a COM initialization that this player no
    // longer holds.
    EXPECT_EQ(comtest::InitializeDepth(), 0);
}

struct StartFailure
{
    const char* name;
    // Run after the state is reset and just before the start, so that each case carries only its
    // own failure.
    std::function<void()> inject;
    const char* message;
    bool cleanedUp; // the failed start released everything itself
};

TEST_F(EffectPlayer, EachFailedStartReportsAndLeavesNothingBehind)
{
    // Makes the given creation of a standard path fail, counted from 0. The player creates them in
    // the order behind, left, right, voice, drone 0, drone 1; the default path comes from a
    // different call.
    auto standardPath = [](int call)
    {
        return [call]
        {
            dt::Failures failures;
            failures.failCreateStandardAudioPathCall = call;
            dt::SetFailures(failures);
        };
    };
    // Does the same for the buffers fetched for panning: call 0 is the left one and call 1 the
    // right one.
    auto objectInPath = [](int call)
    {
        return [call]
        {
            dt::Failures failures;
            failures.failGetObjectInPathCall = call;
            dt::SetFailures(failures);
        };
    };
    auto broken = [this](int id, std::string bytes)
    {
        return [this, id, bytes]
        {
            auto files = audio_fixture::ToneEffects();
            // Empty bytes take the file out of the archive; other bytes replace its content under
            // the same name.
            if (bytes.empty())
                files.erase(files.begin() + id);
            else
                files[static_cast<std::size_t>(id)].second = bytes;
            WriteArchive(archive::kEffectArchive, files);
        };
    };
    const StartFailure cases[] = {
        {"performance", [] { comtest::FailClass(CLSID_DirectMusicPerformance, E_OUTOFMEMORY); },
         "Create Performance Failed!", true},
        {"init", [] { dt::SetFailures({.initAudio = E_FAIL}); }, "Performance Initialization Failed!", true},
        {"default path", [] { dt::SetFailures({.getDefaultAudioPath = E_FAIL}); },
         "Get Default Audiopath Failed!", true},
        {"behind", standardPath(0), "Create Behind Audiopath Failed!", true},
        {"left", standardPath(1), "Create Left Audiopath Failed!", true},
        {"right", standardPath(2), "Create Right Audiopath Failed!", true},
        {"voice", standardPath(3), "Create Voice Audiopath Failed!", true},
        {"drone 0", standardPath(4), "Create DRONE Audiopaths Failed!", true},
        {"drone 1", standardPath(5), "Create DRONE Audiopaths Failed!", true},
        {"left buffer", objectInPath(0), "GetObjectInPath Left Buffer Failed!", false},
        {"right buffer", objectInPath(1), "GetObjectInPath Right Buffer Failed!", false},
        {"loader", [] { comtest::FailClass(CLSID_DirectMusicLoader, E_FAIL); }, "Create Loader Failed!",
         true},
        {"object", [] { dt::SetFailures({.failGetObjectCall = 5}); },
         "Load Object Failed: alien beam3_22khz16bMonoPitUVolU45Trimmed.wav", true},
        {"bad WAV", broken(3, "RIFF...."), "Load Object Failed: homingfire_22khz16bMono.wav", true},
        {"missing effect", broken(9, ""), "Load SFX Data Failed!", true},
    };
    for (const StartFailure& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Undoes the archive damage of the case before. This and the two resets have to precede
        // the injection, which they would otherwise wipe out.
        WriteArchive(archive::kEffectArchive, audio_fixture::ToneEffects());
        dt::Reset();
        comtest::Reset();
        ForgetDebugOutput();
        c.inject();
        // A new player for each case, so no failed start can build on the remains of another. The
        // fixture's own player stays unstarted in this test.
        CAudioSFX player;
        EXPECT_EQ(player.InitializeAudio(100), E_FAIL);
        // Only the last error is compared, so the step that failed must be the last to report
        // under this name.
        EXPECT_EQ(ErrorsOf(kInit).back(), c.message);
        // Where the start does not clean up itself, the release is checked only after
        // ShutdownAudio below.
        if (c.cleanedUp)
        {
            EXPECT_EQ(player.GetPerformance(), nullptr);
            EXPECT_EQ(audiotest::EffectPlayerAccess::Path(player, SfxPath::Default), nullptr);
            EXPECT_EQ(player.GetEffect(2), nullptr);
            EXPECT_EQ(com::LiveObjectCount(), 0);
            EXPECT_EQ(comtest::InitializeDepth(), 0);
        }
        // The game shuts down after a failed start; nothing may be left over or released twice.
        EXPECT_EQ(player.ShutdownAudio(), S_OK);
        EXPECT_EQ(com::LiveObjectCount(), 0);
        EXPECT_EQ(comtest::InitializeDepth(), 0);
        // Playing on the shut player does nothing.
        player.PlayVoiceSFX(12);
        player.StartDrones();
    }
}

} // namespace
