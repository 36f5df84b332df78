/*
 * Drives CAudio's background music, first against a fake filter graph and last against the real
 * one heard through the mixer's offline output. The fake graph logs the calls made on it, returns
 * failure codes planted in st::Config() and moves time when AdvanceClock is called. SetupAudioBGM
 * extracts a track from the archive to 00000001.tmp, renders it and leaves it paused;
 * PauseAudioBGM then toggles it, LoopAudioBGM rewinds it near its end and StopAudioBGM halts it.
 * The log and the configuration are shared by all players, so a test clears the log just before
 * the calls it checks.
 */
#include "audio/Audio.h"
#include "platform/com/testing.h"
#include "platform/dmusic/testing.h"
#include "platform/dshow/testing.h"
#include "platform/win32/RegistryStore.h"
#include "shell/core/AppState.h"
#include "shell/core/GameState.h"
#include "tests/audio/AudioFixture.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/harness/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace st = dshow::testing;

// DirectShow counts time in units of 100 ns, so ten million make a second and the 500000 used
// below is 50 ms.
constexpr LONGLONG kSecond = 10000000;
constexpr const char* kSetup = "CAudio::SetupAudioBGM";

// The stored tracks: distinct bytes per track, which the fake graph does not decode.
const audio_fixture::StoredFiles kFakeTracks = {{"TRACK07.mp3", "title track"},
                                                {"TRACK10.mp3", "configuration track"},
                                                {"TRACK11.mp3", "mission track"},
                                                {"vortane.mp3", "credits track"}};

// Gives a test an initialized player on the fake graph, with an archive holding the four tracks.
class MusicPlayer : public audio_fixture::CAudioTest
{
protected:
    // The fake graph has to be chosen before InitAudioBGM, which already creates a graph: the
    // first SetupAudioBGM of a test logs that graph's "Release".
    void SetUp() override
    {
        CAudioTest::SetUp();
        st::UseFakeGraph();
        WriteArchive(archive::kMusicArchive, kFakeTracks);
        ASSERT_EQ(music.InitAudioBGM(), S_OK);
    }

    // The player is a member and outlives this method, so it must be shut down before the object
    // count is taken; its graph would otherwise still count. The real graph is put back for the
    // tests that follow.
    void TearDown() override
    {
        EXPECT_EQ(music.ShutdownAudioBGM(), S_OK);
        EXPECT_EQ(com::LiveObjectCount(), 0);
        EXPECT_EQ(comtest::InitializeDepth(), 0);
        st::UseRealGraph();
        CAudioTest::TearDown();
    }

    // The fake graph's calls since the last ClearLog, without the state polls.
    std::vector<std::string> Calls() const
    {
        // The filter matches the prefix "GetState 0", a query that does not wait. "GetState
        // 10000", the wait after Run, does not match and stays in the list.
        std::vector<std::string> calls;
        for (const std::string& call : st::Log().calls)
            if (call.rfind("GetState 0", 0) != 0)
                calls.push_back(call);
        return calls;
    }

    std::string TempFile() const { return ReadInstallFile("00000001.tmp"); }

    CAudio music;
};

TEST_F(MusicPlayer, SetupLeavesTheTrackPausedAtItsStartUntilTheNextUnpausedFrame)
{
    st::Config().duration = 30 * kSecond;
    // Clears what InitAudioBGM logged, so the list below starts with the release of its graph.
    st::ClearLog();
    ASSERT_EQ(music.SetupAudioBGM(kConfigurationTrack), S_OK);
    EXPECT_EQ(TempFile(), "configuration track");
    EXPECT_EQ(music.GetCurrentTrack(), kConfigurationTrack);
    EXPECT_EQ(music.GetStopPosition(), 30 * kSecond - 500000);
    // Run is followed by a wait of up to 10000 ms for the graph to get there, and then by Pause,
    // so the track ends up cued at its start.
    EXPECT_THAT(Calls(), ElementsAre("Release", "Create", "RenderFile " + InstallPath("00000001.tmp"),
                                     "GetStopPosition", "Run", "GetState 10000", "Pause"));
    EXPECT_TRUE(music.IsPaused());

    // Paused, the track does not move: the loop check finds it at its start.
    st::AdvanceClock(40 * kSecond);
    // The clock moved 40 s on a 30 s track: had it been running, the loop check would also have
    // logged SetPositions.
    st::ClearLog();
    ASSERT_EQ(music.LoopAudioBGM(), S_OK);
    EXPECT_THAT(Calls(), ElementsAre("GetCurrentPosition"));

    // The next unpaused frame resumes it.
    ASSERT_EQ(music.PauseAudioBGM(), S_OK);
    EXPECT_FALSE(music.IsPaused());
    // The log was not cleared after the loop check, so its position query still comes first.
    EXPECT_THAT(Calls(), ElementsAre("GetCurrentPosition", "Run"));
    EXPECT_THAT(MessagesOf(kSetup),
                ElementsAre("Entering CAudio::SetupAudioBGM!", "Leaving CAudio::SetupAudioBGM!"));
    EXPECT_THAT(ErrorsOf(kSetup), IsEmpty());
}

// A rewind is due when the position has reached the stop position, the boundary included. For 10 s
// the stop position is 99500000: at 99499999 nothing happens, at 99500000 the track goes back to
// 0.
TEST_F(MusicPlayer, LoopRewindsFiftyMillisecondsBeforeTheEnd)
{
    struct Case
    {
        LONGLONG duration;
        LONGLONG advance; // after starting
        bool rewinds;
    };
    const Case cases[] = {
        {10 * kSecond, 10 * kSecond - 500001, false},
        {10 * kSecond, 10 * kSecond - 500000, true},
        {10 * kSecond, 10 * kSecond, true},
        // Shorter than 50 ms: the stop position is below the start, so every frame rewinds.
        {400000, 0, true},
        {500000, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.duration);
        // Must be set before the setup, which is when the player asks the graph for the stop
        // position.
        st::Config().duration = c.duration;
        ASSERT_EQ(music.SetupAudioBGM(kMissionTrack), S_OK);
        // Setup leaves the track paused; without this toggle the clock would not move it.
        ASSERT_EQ(music.PauseAudioBGM(), S_OK);
        st::AdvanceClock(c.advance);
        for (int frame = 0; frame < 2; ++frame)
        {
            st::ClearLog();
            ASSERT_EQ(music.LoopAudioBGM(), S_OK);
            // A rewind shows as two calls, the position query and then a seek to 0. Without a
            // rewind the query stands alone.
            const bool rewound = Calls().size() == 2 && Calls()[1] == "SetPositions 0 33 0";
            // The clock stands still between the two frames, so the second check finds the track
            // at 0. That is below 99500000 for a 10 s track, but not below -100000 or 0, the stop
            // positions of the 400000 and 500000 tracks, which therefore rewind again.
            EXPECT_EQ(rewound, c.rewinds && (frame == 0 || c.duration <= 500000)) << "frame " << frame;
        }
    }
}

TEST_F(MusicPlayer, PauseTogglesRunningAndPausedAndLeavesOtherStatesAlone)
{
    ASSERT_EQ(music.SetupAudioBGM(kTitleTrack), S_OK);
    // The track is paused after setup, so the first toggle logs Run.
    st::ClearLog();
    ASSERT_EQ(music.PauseAudioBGM(), S_OK);
    ASSERT_EQ(music.PauseAudioBGM(), S_OK);
    ASSERT_EQ(music.PauseAudioBGM(), S_OK);
    EXPECT_THAT(Calls(), ElementsAre("Run", "Pause", "Run"));

    // A state query answering a positive code other than S_OK returns it and changes nothing.
    for (const HRESULT answer : {VFW_S_STATE_INTERMEDIATE, VFW_S_CANT_CUE})
    {
        st::Config().getState = answer;
        st::ClearLog();
        EXPECT_EQ(music.PauseAudioBGM(), answer);
        // The third toggle left the track running, and the refused ones must not turn that into
        // paused.
        EXPECT_FALSE(music.IsPaused());
        EXPECT_THAT(Calls(), IsEmpty());
    }
    // StopAudioBGM queries the state too and would give up on the planted answer.
    st::Config().getState = S_OK;

    ASSERT_EQ(music.StopAudioBGM(), S_OK);
    st::ClearLog();
    // A stopped graph is neither running nor paused: the toggle succeeds without a call and does
    // not restart the track.
    EXPECT_EQ(music.PauseAudioBGM(), S_OK);
    EXPECT_FALSE(music.IsPaused());
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(MusicPlayer, StopCallsStopOnlyOnAGraphThatIsNotStopped)
{
    ASSERT_EQ(music.SetupAudioBGM(kTitleTrack), S_OK);
    // Resumes the track, so that the first stop acts on a running graph.
    music.PauseAudioBGM();
    st::ClearLog();
    ASSERT_EQ(music.StopAudioBGM(), S_OK);
    EXPECT_THAT(Calls(), ElementsAre("Stop"));
    st::ClearLog();
    ASSERT_EQ(music.StopAudioBGM(), S_OK);
    EXPECT_THAT(Calls(), IsEmpty());

    // Setup accepts this positive answer, but StopAudioBGM hands it back and leaves the graph as
    // it is.
    st::Config().getState = VFW_S_STATE_INTERMEDIATE;
    music.SetupAudioBGM(kTitleTrack);
    st::ClearLog();
    EXPECT_EQ(music.StopAudioBGM(), VFW_S_STATE_INTERMEDIATE);
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(MessagesOf("CAudio::StopAudioBGM").back(), "Undetermined State - Leaving StopAudioBGM!");
}

TEST_F(MusicPlayer, EachTrackIdPlaysItsFileAndAnyOtherIdTheTitleTrack)
{
    const std::pair<TrackId, const char*> cases[] = {
        {400, "title track"}, {401, "configuration track"}, {402, "mission track"}, {403, "credits track"},
        {399, "title track"}, {404, "title track"},         {-1, "title track"}};
    for (const auto& [id, contents] : cases)
    {
        ASSERT_EQ(music.SetupAudioBGM(id), S_OK) << id;
        EXPECT_EQ(TempFile(), contents) << id;
        // The requested id is kept even when the title track stands in for it: after 399 the
        // player reports 399, not 400.
        EXPECT_EQ(music.GetCurrentTrack(), id);
    }
    // The name is written into the caller's buffer, and an unknown id still counts as success.
    char name[64];
    EXPECT_EQ(music.GetTrackFileName(12345, name), S_OK);
    EXPECT_STREQ(name, "TRACK07.mp3");
}

TEST_F(MusicPlayer, OldGraphIsReleasedBeforeTheTempFileIsRewritten)
{
    st::ClearLog();
    ASSERT_EQ(music.SetupAudioBGM(kTitleTrack), S_OK);
    ASSERT_EQ(music.SetupAudioBGM(kTitleTrack), S_OK);
    ASSERT_EQ(music.SetupAudioBGM(kCreditsTrack), S_OK);
    // Each graph saw its own file when rendering, and the file was unchanged when it went.
    EXPECT_THAT(st::Log().renderedContents, ElementsAre("title track", "title track", "credits track"));
    // Three graphs are released here, but the one from InitAudioBGM had rendered no file, which
    // leaves two entries; the credits graph is still alive. Had the third setup rewritten the file
    // before releasing the second graph, the last entry would read "credits track".
    EXPECT_THAT(st::Log().contentsAtRelease, ElementsAre("title track", "title track"));
    const auto& calls = st::Log().calls;
    // Asking for the same track again does not reuse its graph: each of the three setups creates
    // one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Create"), 3);
}

struct FailureCase
{
    const char* name;
    // A pointer to member, so a table row can choose which call of the fake graph fails.
    HRESULT st::FakeGraphConfig::*field;
    const char* message;
};

TEST_F(MusicPlayer, SetupReportsEachFailureAndReturnsItsCode)
{
    // The top bit makes this a failure. The value differs from E_FAIL, so the comparison shows
    // that the graph's own code is passed through.
    const HRESULT failure = static_cast<HRESULT>(0x80045678u);
    // The rows follow the order in which setup makes the calls, so each one gets a step further
    // before failing.
    const FailureCase cases[] = {
        {"render", &st::FakeGraphConfig::renderFile, "Render Audio File Failed:  'TRACK11.mp3'"},
        {"stop position", &st::FakeGraphConfig::getStopPosition, "GetStopPosition Failure"},
        {"run", &st::FakeGraphConfig::run, "Run failure!"},
        {"state", &st::FakeGraphConfig::getState, "State paused/in transition/failure!"},
        {"pause", &st::FakeGraphConfig::pause, "Pause failure!"},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the failure of the previous row, so that a single call fails. The same player is
        // set up again after each failure, without a shutdown in between.
        st::Config() = {};
        st::Config().*c.field = failure;
        ForgetDebugOutput();
        EXPECT_EQ(music.SetupAudioBGM(kMissionTrack), failure);
        EXPECT_THAT(ErrorsOf(kSetup), ElementsAre(c.message));
    }
}

// Setup treats just negative codes as failures, so it goes on to Pause here, whereas PauseAudioBGM
// and StopAudioBGM return such a code to their caller.
TEST_F(MusicPlayer, PositiveStateAfterRunCountsAsSuccess)
{
    st::Config().getState = VFW_S_CANT_CUE;
    st::ClearLog();
    EXPECT_EQ(music.SetupAudioBGM(kTitleTrack), S_OK);
    EXPECT_EQ(Calls().back(), "Pause");
    EXPECT_THAT(ErrorsOf(kSetup), IsEmpty());
}

TEST_F(MusicPlayer, TrackMissingFromTheArchiveFailsAfterTheReadersMessage)
{
    // Replaces the fixture's archive with one that lacks the credits track.
    WriteArchive(archive::kMusicArchive, {{"TRACK07.mp3", "title track"}});
    EXPECT_EQ(music.SetupAudioBGM(kCreditsTrack), E_FAIL);
    EXPECT_THAT(ErrorsOf(kSetup), ElementsAre("Access BGM File Failed:  'vortane.mp3'"));
    EXPECT_STRNE(GameState::ErrorText, "Access BGM File Failed:  'vortane.mp3'"); // the reader's came first
    EXPECT_STRNE(GameState::ErrorText, "");
}

TEST_F(MusicPlayer, LoopPauseAndStopReportTheirFailures)
{
    const HRESULT failure = static_cast<HRESULT>(0x80045678u);
    ASSERT_EQ(music.SetupAudioBGM(kTitleTrack), S_OK);
    ASSERT_EQ(music.PauseAudioBGM(), S_OK); // running
    st::AdvanceClock(100 * kSecond);        // at its end
    struct Step
    {
        HRESULT st::FakeGraphConfig::*field; // null: a step that succeeds
        HRESULT (CAudio::*call)();
        const char* name;
        const char* message;
    };
    // The order matters. Seeking is reached because the track is at its end; the failed pause
    // leaves it running, the null row then pauses it so that the next toggle calls Run, and Stop
    // still finds a graph that is not stopped.
    const Step steps[] = {
        {&st::FakeGraphConfig::getCurrentPosition, &CAudio::LoopAudioBGM, "CAudio::LoopAudioBGM",
         "GetCurrentPosition Failure!"},
        {&st::FakeGraphConfig::setPositions, &CAudio::LoopAudioBGM, "CAudio::LoopAudioBGM",
         "SetPositions Failure!"},
        {&st::FakeGraphConfig::pause, &CAudio::PauseAudioBGM, "CAudio::PauseAudioBGM", "Pause failure!"},
        {nullptr, &CAudio::PauseAudioBGM, "", ""}, // now paused
        {&st::FakeGraphConfig::run, &CAudio::PauseAudioBGM, "CAudio::PauseAudioBGM", "Run failure!"},
        {&st::FakeGraphConfig::stop, &CAudio::StopAudioBGM, "CAudio::StopAudioBGM", "Stop Failure!"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.message);
        st::Config() = {};
        if (step.field == nullptr)
        {
            ASSERT_EQ((music.*step.call)(), S_OK);
            continue;
        }
        st::Config().*step.field = failure;
        // Drops the messages of earlier rows, so that exactly one error is expected.
        ForgetDebugOutput();
        EXPECT_EQ((music.*step.call)(), failure);
        EXPECT_THAT(ErrorsOf(step.name), ElementsAre(step.message));
    }
}

TEST_F(MusicPlayer, WithoutAGraphSetupFailsAndTheOtherOperationsDoNothing)
{
    struct Case
    {
        const char* name;
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"no graph", [] { comtest::FailClass(CLSID_FilterGraph, E_OUTOFMEMORY); }},
        {"no control", [] { st::Config().queryControl = E_NOINTERFACE; }},
        {"no seeking", [] { st::Config().querySeeking = E_NOINTERFACE; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ForgetDebugOutput();
        comtest::Reset();
        st::Config() = {};
        // A fresh player is needed, since the fixture's one got its graph before anything was
        // broken.
        CAudio player;
        c.breakIt();
        // Initialization succeeds even without a usable graph; the fault surfaces in setup, as
        // E_FAIL and a render error rather than as the code planted above.
        ASSERT_EQ(player.InitAudioBGM(), S_OK);
        EXPECT_EQ(player.SetupAudioBGM(kTitleTrack), E_FAIL);
        EXPECT_THAT(ErrorsOf(kSetup), ElementsAre("Render Audio File Failed:  'TRACK07.mp3'"));
        EXPECT_EQ(player.LoopAudioBGM(), S_OK);
        EXPECT_EQ(player.PauseAudioBGM(), S_OK);
        EXPECT_EQ(player.StopAudioBGM(), S_OK);
        EXPECT_FALSE(player.IsPaused());
        EXPECT_EQ(player.ShutdownAudioBGM(), S_OK);
    }
}

TEST_F(MusicPlayer, TempPathTooLongForTheGraphFailsAsUnrenderable)
{
    // The folder and file name need more wide characters than a path may hold.
    const std::string deep = InstallPath(std::string(150, 'a')) + "/" + std::string(150, 'b');
    // The two folder names and their separator alone take 301 characters, past the 260 of
    // MAX_PATH. They are split in two because file systems commonly limit a single name to 255.
    std::filesystem::create_directories(deep);
    AppState::InstallFolder = deep + "/";
    // With the archive present in the new folder, extraction works and the failure comes from
    // rendering.
    std::filesystem::copy_file(InstallPath("dat.001"), deep + "/dat.001");
    EXPECT_EQ(music.SetupAudioBGM(kTitleTrack), E_FAIL);
    EXPECT_THAT(ErrorsOf(kSetup), ElementsAre("Render Audio File Failed:  'TRACK07.mp3'"));
}

// The counterpart of the test above: the longest folder allowed for an installation must still
// leave room for the temp file's name.
TEST_F(MusicPlayer, TempPathOfTheLongestInstallationFolderRenders)
{
    harness::CTempFolder base;
    const std::string longest = base.MakeFolderOfLength(win32::GameLocationMaxLength);
    AppState::InstallFolder = longest + "/";
    std::filesystem::copy_file(InstallPath("dat.001"), longest + "/dat.001");
    EXPECT_EQ(music.SetupAudioBGM(kTitleTrack), S_OK);
    EXPECT_THAT(ErrorsOf(kSetup), ElementsAre());
    EXPECT_EQ(music.StopAudioBGM(), S_OK);
}

// Has no player and no fake graph of its own: each test selects the real graph, and shuts its
// local player down before counting live objects.
class MusicThroughTheMixer : public audio_fixture::CAudioTest
{
};

TEST_F(MusicThroughTheMixer, TrackPlaysPausesAndLoops)
{
    st::UseRealGraph();
    const auto mp3 = sound_fixtures::MakeMp3(1.0, 44100, 2);
    WriteArchive(archive::kMusicArchive, {{"TRACK07.mp3", std::string(mp3.begin(), mp3.end())}});
    CAudio music;
    ASSERT_EQ(music.InitAudioBGM(), S_OK);
    ASSERT_EQ(music.SetupAudioBGM(kTitleTrack), S_OK);
    EXPECT_TRUE(music.IsPaused());
    // One second is 10000000, less 500000 for the lead time; the tolerance is 2 ms.
    EXPECT_NEAR(static_cast<double>(music.GetStopPosition()), 9500000.0, 20000.0);

    auto mix = mixer::testing::RenderOffline(4410);
    // A paused track must give exact silence over these 0.1 s, not merely a low level.
    EXPECT_EQ(sound_fixtures::Rms(mix, 0, 0, 4410), 0.0);
    ASSERT_EQ(music.PauseAudioBGM(), S_OK);
    mix = mixer::testing::RenderOffline(44100 / 2);
    // Skips the first 0.1 s and measures the next. The tone's peak of 16000 means an RMS near
    // 11300, so 3000 is a loose floor.
    EXPECT_GT(sound_fixtures::Rms(mix, 0, 4410, 4410), 3000.0);

    // Played past the stop position, the loop check brings it back to the start.
    mixer::testing::RenderOffline(44100 / 2);
    // The two half-second renders add up to 1.0 s, past the stop position at 0.95 s. Without the
    // rewind the next render would be silent.
    ASSERT_EQ(music.LoopAudioBGM(), S_OK);
    mix = mixer::testing::RenderOffline(44100 / 5);
    EXPECT_GT(sound_fixtures::Rms(mix, 0, 4410, 4410), 3000.0);

    ASSERT_EQ(music.StopAudioBGM(), S_OK);
    EXPECT_EQ(sound_fixtures::Rms(mixer::testing::RenderOffline(4410), 0, 0, 4410), 0.0);
    ASSERT_EQ(music.ShutdownAudioBGM(), S_OK);
    EXPECT_EQ(com::LiveObjectCount(), 0);
}

// A track of one MP3 frame (about 26 ms, shorter than the loop's lead time) sets up, plays, and the
// loop check brings it back to its start every time it is made.
TEST_F(MusicThroughTheMixer, TrackOfOneFramePlaysAndLoops)
{
    st::UseRealGraph();
    const auto one = sound_fixtures::FirstAudioFrame(sound_fixtures::MakeMp3(0.5, 44100, 2));
    // An empty result means no whole frame was found, and the rest would test nothing.
    ASSERT_FALSE(one.empty());
    WriteArchive(archive::kMusicArchive, {{"TRACK07.mp3", std::string(one.begin(), one.end())}});
    CAudio music;
    ASSERT_EQ(music.InitAudioBGM(), S_OK);
    ASSERT_EQ(music.SetupAudioBGM(kTitleTrack), S_OK);
    EXPECT_STREQ(GameState::ErrorText, "");
    // The loop point, 50 ms before the end, lies before the start: every loop check rewinds.
    EXPECT_EQ(music.GetStopPosition(), 1152 * 10000000ll / 44100 - 500000);
    ASSERT_EQ(music.PauseAudioBGM(), S_OK); // unpaused: playing
    // 1152 samples are the whole track, so it is at its end when the loop check is made.
    const auto first = mixer::testing::RenderOffline(1152);
    EXPECT_GT(sound_fixtures::Rms(first, 0, 1000, 152), 1000.0) << "the frame's tone (after the encoder's delay)";
    ASSERT_EQ(music.LoopAudioBGM(), S_OK);
    // Compares sample by sample: after the rewind, decoding must start afresh with nothing left
    // over from the first pass.
    EXPECT_EQ(mixer::testing::RenderOffline(1152), first) << "the same frame again from its start";
    ASSERT_EQ(music.StopAudioBGM(), S_OK);
    ASSERT_EQ(music.ShutdownAudioBGM(), S_OK);
    EXPECT_EQ(com::LiveObjectCount(), 0);
}

} // namespace
