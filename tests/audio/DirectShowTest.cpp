/*
 * Tests the DirectShow filter graph in two forms: a real one that decodes MP3 files and plays them
 * into the mixer, and a fake one whose answers, clock and call log are under the test's control.
 * Both are driven through one helper struct that obtains five interfaces of a graph and releases
 * them when it goes out of scope. Apart from one test on a device, time passes only when a test
 * renders frames offline or advances the fake clock, so positions can be compared exactly. Graphs
 * must be destroyed before the live COM objects are counted.
 */
#include "platform/com/testing.h"
#include "platform/dmusic/testing.h"
#include "platform/dshow/Mp3Decoder.h"
#include "platform/dshow/dshow.h"
#include "platform/dshow/testing.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/harness/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{
using namespace sound_fixtures;
namespace st = dshow::testing;

// Frames per second of the offline mix, so rendering kOut / 2 frames moves a running graph on by
// half a second.
constexpr int kOut = 44100;
// One second in the 100 ns units of DirectShow media times.
constexpr LONGLONG kSecond = 10000000;
constexpr IID kUnknownInterface = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Widens each byte to one UTF-16 unit without decoding, so the text must be plain ASCII.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The five interfaces of one graph, released in the order the music player uses.
struct Graph
{
    IGraphBuilder* builder = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* event = nullptr;
    IMediaPosition* position = nullptr;
    IMediaSeeking* seeking = nullptr;

    // Stops at the first failure and returns it. Interfaces obtained before that stay in their
    // members for the destructor to release and the rest stay null, so a half-created graph can
    // simply go out of scope.
    HRESULT Create()
    {
        HRESULT result = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                          reinterpret_cast<void**>(&builder));
        if (FAILED(result))
            return result;
        const std::pair<const IID*, void**> interfaces[] = {
            {&IID_IMediaControl, reinterpret_cast<void**>(&control)},
            {&IID_IMediaEvent, reinterpret_cast<void**>(&event)},
            {&IID_IMediaPosition, reinterpret_cast<void**>(&position)},
            {&IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)}};
        // QueryInterface adds a reference for each pointer it hands out, so every member needs a
        // Release of its own.
        for (const auto& [iid, slot] : interfaces)
        {
            result = builder->QueryInterface(*iid, slot);
            if (FAILED(result))
                return result;
        }
        return S_OK;
    }

    ~Graph()
    {
        for (IUnknown* object : std::initializer_list<IUnknown*>{seeking, position, event, control, builder})
            if (object != nullptr)
                object->Release();
    }

    LONGLONG Now() const
    {
        // Starts from a value that is no valid position, so a call that succeeds without writing
        // its result shows up in the comparison.
        LONGLONG now = -1;
        EXPECT_EQ(seeking->GetCurrentPosition(&now), S_OK);
        return now;
    }

    OAFilterState State() const
    {
        OAFilterState state = -1;
        EXPECT_EQ(control->GetState(0, &state), S_OK);
        return state;
    }

    // Moves the current position to 0 and leaves the stop position alone. The two flags are 0x1
    // and 0x20, together 33, the number that the fake graph's log shows for this call.
    HRESULT Rewind()
    {
        LONGLONG zero = 0;
        return seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning | AM_SEEKING_NoFlush, nullptr,
                                     AM_SEEKING_NoPositioning);
    }
};

class RealGraph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        st::UseRealGraph();
        mixer::testing::UseOfflineOutput();
        CoInitialize(nullptr);
        folder = temp.Path();
        // The extension says nothing about MP3, so the graph has to recognise the file by its
        // content.
        track = (folder / "00000001.tmp").string();
    }

    void TearDown() override
    {
        mixer::testing::UseDeviceOutput();
        // A test's Graph objects are locals and already destroyed here, so an object still counted
        // means a reference was not released.
        EXPECT_EQ(com::LiveObjectCount(), 0);
        comtest::Reset();
    }

    // A folder of the test's own, so that runs at the same time never share a file.
    harness::CTempFolder temp;
    std::filesystem::path folder;
    std::string track;
};

TEST_F(RealGraph, RendersAnMp3WhateverItsNameAndReportsItsExactLength)
{
    for (const auto& [rate, channels] :
         std::initializer_list<std::pair<int, int>>{{44100, 2}, {22050, 1}, {48000, 1}})
    {
        SCOPED_TRACE(rate);
        const auto mp3 = MakeMp3(0.5, rate, channels);
        ASSERT_TRUE(WriteFile(track, mp3));
        mixer::PcmSound decoded;
        ASSERT_TRUE(dshow::DecodeMp3(mp3.data(), mp3.size(), decoded));
        EXPECT_EQ(decoded.rate, rate);
        EXPECT_EQ(decoded.channels, channels);

        // Declared inside the loop so that this graph is gone before the next round overwrites the
        // file.
        Graph graph;
        ASSERT_EQ(graph.Create(), S_OK);
        ASSERT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), S_OK);
        LONGLONG stop = 0;
        ASSERT_EQ(graph.seeking->GetStopPosition(&stop), S_OK);
        // Multiplies before dividing to keep the precision, and drops the remainder: 22050 frames
        // at 44100 Hz give 5000000.
        EXPECT_EQ(stop, static_cast<LONGLONG>(decoded.Frames() * 10000000ull / static_cast<unsigned>(rate)));
        // Whole MP3 frames could not come this close: at 44100 Hz, 19 frames of 1152 samples last
        // 0.496 s and 20 last 0.522 s. The encoder's padding therefore has to be trimmed.
        EXPECT_NEAR(static_cast<double>(stop) / kSecond, 0.5, 0.001);
        EXPECT_EQ(graph.State(), State_Stopped);
        // A graph takes one file in its life; another track needs a new graph.
        EXPECT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), VFW_E_ALREADY_RENDERED);
    }
}

TEST_F(RealGraph, ClockMovesOnlyWhileRunningAndAPausedGraphAddsSilence)
{
    ASSERT_TRUE(WriteFile(track, MakeMp3(2.0, 44100, 2)));
    Graph graph;
    ASSERT_EQ(graph.Create(), S_OK);
    ASSERT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), S_OK);

    // Rendered before Run: the mixer advances, but the graph must neither move nor sound.
    auto mix = mixer::testing::RenderOffline(kOut / 10);
    EXPECT_EQ(graph.Now(), 0);
    EXPECT_EQ(Rms(mix, 0, 0, kOut / 10), 0.0);

    ASSERT_EQ(graph.control->Run(), S_OK);
    EXPECT_EQ(graph.State(), State_Running);
    mix = mixer::testing::RenderOffline(kOut / 2);
    EXPECT_EQ(graph.Now(), kSecond / 2);
    // The window is a start and a count, here frames 4410 to 15434, which keeps clear of the start
    // of the sound.
    EXPECT_GT(Rms(mix, 0, kOut / 10, kOut / 4), 3000.0);

    ASSERT_EQ(graph.control->Pause(), S_OK);
    EXPECT_EQ(graph.State(), State_Paused);
    mix = mixer::testing::RenderOffline(kOut / 2);
    EXPECT_EQ(graph.Now(), kSecond / 2);
    EXPECT_EQ(Rms(mix, 0, 0, kOut / 2), 0.0);
    EXPECT_EQ(Rms(mix, 1, 0, kOut / 2), 0.0);

    ASSERT_EQ(graph.control->Stop(), S_OK);
    mixer::testing::RenderOffline(kOut / 2);
    // Stop keeps the position, unlike a rewind, so playing from the start again takes an explicit
    // SetPositions.
    EXPECT_EQ(graph.Now(), kSecond / 2);

    // Rewinding works in any state, and running then goes on from the start.
    ASSERT_EQ(graph.Rewind(), S_OK);
    EXPECT_EQ(graph.Now(), 0);
    graph.control->Run();
    mixer::testing::RenderOffline(kOut / 4);
    // 11025 frames at 44100 Hz are 2500000 units, counted from the rewind and not from the half
    // second played before.
    EXPECT_EQ(graph.Now(), kSecond / 4);
}

TEST_F(RealGraph, RunningPastTheEndStaysAtTheEnd)
{
    ASSERT_TRUE(WriteFile(track, MakeMp3(0.3, 44100, 1)));
    Graph graph;
    ASSERT_EQ(graph.Create(), S_OK);
    ASSERT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), S_OK);
    graph.control->Run();
    // One second is rendered for a 0.3 s track, so the clock has to halt at the stop position
    // while the mix runs on.
    mixer::testing::RenderOffline(kOut);
    LONGLONG stop = 0;
    graph.seeking->GetStopPosition(&stop);
    EXPECT_EQ(graph.Now(), stop);
    // Reaching the end does not change the state. A caller that waits for the end must compare
    // positions, because GetState keeps answering running.
    EXPECT_EQ(graph.State(), State_Running);
    EXPECT_EQ(Rms(mixer::testing::RenderOffline(1000), 0, 0, 1000), 0.0);
    ASSERT_EQ(graph.Rewind(), S_OK);
    // No Run is needed after this rewind, since the graph never left the running state. The second
    // half of the 4410 frames is measured.
    EXPECT_GT(Rms(mixer::testing::RenderOffline(kOut / 10), 0, kOut / 20, kOut / 20), 3000.0);
}

// However short a stream the decoder can play, it plays, ends and rewinds: here a single frame.
TEST_F(RealGraph, StreamOfOneFramePlaysAndRewinds)
{
    const auto one = FirstAudioFrame(MakeMp3(0.5, 44100, 1));
    ASSERT_FALSE(one.empty());
    mixer::PcmSound decoded;
    ASSERT_TRUE(dshow::DecodeMp3(one.data(), one.size(), decoded));
    // All 1152 samples of the frame count here; nothing is trimmed from this stream as padding.
    EXPECT_EQ(decoded.Frames(), 1152u);

    ASSERT_TRUE(WriteFile(track, one));
    Graph graph;
    ASSERT_EQ(graph.Create(), S_OK);
    ASSERT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), S_OK);
    LONGLONG stop = 0;
    ASSERT_EQ(graph.seeking->GetStopPosition(&stop), S_OK);
    // 11520000000 / 44100 is 261224.49, which integer division cuts to 261224.
    EXPECT_EQ(stop, 1152 * kSecond / 44100);
    ASSERT_EQ(graph.control->Run(), S_OK);
    // Most of the one frame is the encoder's delay, so the tone is only at its end.
    const auto first = mixer::testing::RenderOffline(2000);
    EXPECT_GT(Rms(first, 0, 1000, 152), 1000.0) << "the frame's sound";
    EXPECT_EQ(Rms(first, 0, 1152, 848), 0.0) << "silence after the end";
    EXPECT_EQ(graph.Now(), stop);
    ASSERT_EQ(graph.Rewind(), S_OK);
    EXPECT_EQ(graph.Now(), 0);
    // Compares every sample, so a decoder state or offset carried over from the first pass would
    // show.
    EXPECT_EQ(mixer::testing::RenderOffline(2000), first) << "plays again from its start";
}

TEST_F(RealGraph, RefusesFilesItCannotPlayAndCallsItDoesNotOffer)
{
    Graph graph;
    ASSERT_EQ(graph.Create(), S_OK);
    // Nothing has been written to the track yet, so the file is missing. A folder gets the same
    // answer.
    EXPECT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), VFW_E_NOT_FOUND);
    EXPECT_EQ(graph.builder->RenderFile(Wide(folder.string()).c_str(), nullptr), VFW_E_NOT_FOUND);
    ASSERT_TRUE(WriteFile(track, MakeWav(Sine(441.0, 22050, 22050), 22050, 1)));
    // Existing files that hold no MP3 stream, here a WAV and then an empty file, get a different
    // code from missing ones.
    EXPECT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), VFW_E_UNSUPPORTED_STREAM);
    ASSERT_TRUE(WriteFile(track, {}));
    EXPECT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), VFW_E_UNSUPPORTED_STREAM);
    // The file is still the empty one, so this answer also shows that the play list argument is
    // checked before the content.
    EXPECT_EQ(graph.builder->RenderFile(Wide(track).c_str(), Wide("list").c_str()), E_INVALIDARG);

    LONGLONG time = 0;
    // Until a file is rendered there is nothing to seek in, and both position calls refuse.
    EXPECT_EQ(graph.seeking->GetStopPosition(&time), E_NOTIMPL);
    EXPECT_EQ(graph.seeking->GetCurrentPosition(&time), E_NOTIMPL);

    ASSERT_TRUE(WriteFile(track, MakeMp3(0.3, 44100, 1)));
    // The refused renders above must leave the graph usable, since this one has to succeed on the
    // same object.
    ASSERT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), S_OK);
    LONGLONG zero = 0;
    // Only absolute moves of the current position are supported; a relative move and a new stop
    // position are both refused.
    EXPECT_EQ(
        graph.seeking->SetPositions(&zero, AM_SEEKING_RelativePositioning, nullptr, AM_SEEKING_NoPositioning),
        E_NOTIMPL);
    EXPECT_EQ(graph.seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, &zero,
                                          AM_SEEKING_AbsolutePositioning),
              E_NOTIMPL);
    // Starts as a non-null dummy to prove that a failed query clears the caller's pointer.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(graph.builder->QueryInterface(kUnknownInterface, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

// Stands outside the RealGraph fixture because that one switches the mixer to offline output,
// where no device would move the clock.
TEST(RealGraphOnDevice, PlaysWithoutASoundDeviceUnderTheDummyDriver)
{
    // The test environment selects SDL's dummy audio driver: a device that consumes sound in real
    // time with no hardware behind it.
    st::UseRealGraph();
    CoInitialize(nullptr);
    const harness::CTempFolder temp;
    const std::string track = temp / "00000001.tmp";
    ASSERT_TRUE(WriteFile(track, MakeMp3(1.0, 44100, 2)));
    {
        Graph graph;
        ASSERT_EQ(graph.Create(), S_OK);
        ASSERT_EQ(graph.builder->RenderFile(Wide(track).c_str(), nullptr), S_OK);
        ASSERT_EQ(graph.control->Run(), S_OK);
        // The clock moves as the device consumes the mix.
        LONGLONG now = 0;
        // Polls for at most 500 x 10 ms, five seconds, and leaves as soon as the clock has moved,
        // so a slow device start does not fail the test.
        for (int wait = 0; wait < 500 && now == 0; ++wait)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            now = graph.Now();
        }
        EXPECT_GT(now, 0);
    }
    std::filesystem::remove(track);
    EXPECT_EQ(com::LiveObjectCount(), 0);
    comtest::Reset();
}

class FakeGraph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        st::UseFakeGraph();
        CoInitialize(nullptr);
    }
    void TearDown() override
    {
        // Puts the real graph back, because the choice of graph is global and would carry over
        // into later tests.
        st::UseRealGraph();
        EXPECT_EQ(com::LiveObjectCount(), 0);
        comtest::Reset();
    }
};

TEST_F(FakeGraph, ClockAdvancesOnlyWhileRunningAndNotPastItsDuration)
{
    st::Config().duration = 3 * kSecond;
    Graph graph;
    ASSERT_EQ(graph.Create(), S_OK);
    ASSERT_EQ(graph.builder->RenderFile(u"/nowhere/00000001.tmp", nullptr), S_OK);
    LONGLONG stop = 0;
    ASSERT_EQ(graph.seeking->GetStopPosition(&stop), S_OK);
    EXPECT_EQ(stop, 3 * kSecond);

    st::AdvanceClock(kSecond);
    EXPECT_EQ(graph.Now(), 0);
    graph.control->Run();
    st::AdvanceClock(kSecond);
    EXPECT_EQ(graph.Now(), kSecond);
    graph.control->Pause();
    st::AdvanceClock(kSecond);
    EXPECT_EQ(graph.Now(), kSecond);
    graph.control->Run();
    // The clock stood at 1 s, so 5 s more would make 6 s; the duration of 3 s caps it.
    st::AdvanceClock(5 * kSecond);
    EXPECT_EQ(graph.Now(), 3 * kSecond);
    ASSERT_EQ(graph.Rewind(), S_OK);
    EXPECT_EQ(graph.Now(), 0);

    const auto& calls = st::Log().calls;
    EXPECT_EQ(calls.front(), "Create");
    // Create is followed directly by RenderFile, so the four QueryInterface calls between them
    // leave no entry in the log.
    EXPECT_EQ(calls[1], "RenderFile /nowhere/00000001.tmp");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetPositions 0 33 0"), calls.end());
}

TEST_F(FakeGraph, InjectedFailuresAreAnsweredAndChangeNothing)
{
    struct Case
    {
        const char* name;
        HRESULT st::FakeGraphConfig::*field;
    };
    const Case creation[] = {{"control", &st::FakeGraphConfig::queryControl},
                             {"event", &st::FakeGraphConfig::queryEvent},
                             {"position", &st::FakeGraphConfig::queryPosition},
                             {"seeking", &st::FakeGraphConfig::querySeeking}};
    // Each round breaks one query, so the graph is left with one interface more than the round
    // before. The fixture's count of live objects then proves that the destructor released them
    // all.
    for (const Case& c : creation)
    {
        st::Config() = {};
        st::Config().*c.field = E_OUTOFMEMORY;
        Graph graph;
        EXPECT_EQ(graph.Create(), E_OUTOFMEMORY) << c.name;
    }

    st::Config() = {};
    Graph graph;
    ASSERT_EQ(graph.Create(), S_OK);
    const Case calls[] = {{"renderFile", &st::FakeGraphConfig::renderFile},
                          {"getStopPosition", &st::FakeGraphConfig::getStopPosition},
                          {"getCurrentPosition", &st::FakeGraphConfig::getCurrentPosition},
                          {"setPositions", &st::FakeGraphConfig::setPositions},
                          {"run", &st::FakeGraphConfig::run},
                          {"pause", &st::FakeGraphConfig::pause},
                          {"stop", &st::FakeGraphConfig::stop},
                          {"getState", &st::FakeGraphConfig::getState}};
    for (const Case& c : calls)
    {
        st::Config() = {};
        st::Config().*c.field = static_cast<HRESULT>(0x80001234u);
        LONGLONG time = 0;
        OAFilterState state = 0;
        // A braced list is evaluated from left to right, so the calls run in the order written and
        // GetState sees the result of Stop.
        const HRESULT results[] = {
            graph.builder->RenderFile(u"x", nullptr),
            graph.seeking->GetStopPosition(&time),
            graph.seeking->GetCurrentPosition(&time),
            graph.seeking->SetPositions(&time, AM_SEEKING_AbsolutePositioning, nullptr, 0),
            graph.control->Run(),
            graph.control->Pause(),
            graph.control->Stop(),
            graph.control->GetState(0, &state)};
        int failures = 0;
        // Counts only the injected code, which none of the calls gives by itself; exactly one
        // match means the failure hit its own call and no other.
        for (const HRESULT result : results)
            failures += result == static_cast<HRESULT>(0x80001234u);
        EXPECT_EQ(failures, 1) << c.name;
    }
    st::Config() = {};
    EXPECT_EQ(graph.State(), State_Stopped); // the failed Run changed nothing; Stop ran last
}

TEST_F(FakeGraph, GetStateCanAnswerPositiveIntermediateCodesWithTheState)
{
    Graph graph;
    ASSERT_EQ(graph.Create(), S_OK);
    graph.control->Run();
    // Both codes are successes other than S_OK, so a caller that compares with S_OK would take
    // them for errors although the state is valid.
    for (const HRESULT answer : {VFW_S_STATE_INTERMEDIATE, VFW_S_CANT_CUE})
    {
        st::Config().getState = answer;
        OAFilterState state = -1;
        EXPECT_EQ(graph.control->GetState(10000, &state), answer);
        EXPECT_EQ(state, State_Running);
        EXPECT_TRUE(SUCCEEDED(answer));
    }
    EXPECT_EQ(st::Log().calls.back(), "GetState 10000");
}

TEST_F(FakeGraph, RecordsTheRenderedFileAtRenderAndAtRelease)
{
    const harness::CTempFolder temp;
    const std::string path = temp / "00000001.tmp";
    ASSERT_TRUE(WriteFile(path, {'o', 'n', 'e'}));
    {
        Graph graph;
        ASSERT_EQ(graph.Create(), S_OK);
        ASSERT_EQ(graph.builder->RenderFile(Wide(path).c_str(), nullptr), S_OK);
        // Changes the file between render and release, so that the two recordings can be told
        // apart.
        ASSERT_TRUE(WriteFile(path, {'t', 'w', 'o'}));
    }
    // The file may go only after the graph's scope has ended, because the fake reads it once more
    // at release.
    std::filesystem::remove(path);
    EXPECT_EQ(st::Log().renderedContents, std::vector<std::string>{"one"});
    EXPECT_EQ(st::Log().contentsAtRelease, std::vector<std::string>{"two"});
    EXPECT_EQ(st::Log().calls.back(), "Release");
}

} // namespace
