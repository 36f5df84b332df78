/*
 * Checks the DirectMusic platform layer by playing generated tones and measuring the mixed
 * samples. The fixture brings up a performance and a loader; its helpers turn WAV bytes into a
 * downloaded segment, make an audio path and play one on the other. With the mixer set to offline
 * output, time passes for a sound as a test calls RenderOffline, so levels and endings are
 * repeatable. The tests then compare RMS levels, returned codes and the journal kept by the
 * testing interface. References go into one list that is released at the end of each test, when no
 * COM object may remain.
 */
#include "platform/com/testing.h"
#include "platform/dmusic/dmusic.h"
#include "platform/dmusic/testing.h"
#include "tests/audio/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using namespace sound_fixtures;
namespace dt = dmusic::testing;

// Frames per second of the rendered mix, so kOut / 4 frames is a quarter of a second.
constexpr int kOut = 44100;

// Gives each test an initialised performance and a loader, and checks at the end that releasing
// everything leaves no live COM object.
class DirectMusic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mixer::testing::UseOfflineOutput();
        // Clears what an earlier test left in the journal and the failure settings, because tests
        // here compare exact journal counts such as five plays.
        dt::Reset();
        CoInitialize(nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                                   IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&performance)),
                  S_OK);
        // The path type given here is that of the default audio path, which takes the sound when a
        // segment is played with a null path.
        ASSERT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_MONO, 128,
                                         DMUS_AUDIOF_STREAMING | DMUS_AUDIOF_BUFFERS, nullptr),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                                   reinterpret_cast<void**>(&loader)),
                  S_OK);
    }

    void TearDown() override
    {
        // Objects handed to Own go first, while the performance they were created through or
        // downloaded to still exists. The live count below would show a reference left behind by a
        // test.
        for (IUnknown* object : owned)
            object->Release();
        loader->Release();
        performance->CloseDown();
        performance->Release();
        EXPECT_EQ(com::LiveObjectCount(), 0);
        comtest::Reset();
        mixer::testing::UseDeviceOutput();
    }

    // Takes over one reference and returns the pointer, so a helper can hand it on in the same
    // statement. The same object may be listed twice when two calls each returned a reference. The
    // pointer must not be null, since TearDown calls Release on every entry.
    template <class T> T* Own(T* object)
    {
        owned.push_back(object);
        return object;
    }

    // Describes the bytes as an in-memory segment object. Both valid-data flags are needed, as the
    // loader refuses a description that lacks either. The caller owns the segment that comes back,
    // and the HRESULT is returned unchecked so that tests can expect failures.
    HRESULT Load(std::vector<std::uint8_t>& file, IDirectMusicSegment8** segment)
    {
        DMUS_OBJECTDESC description{};
        description.dwSize = sizeof description;
        description.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
        description.guidClass = CLSID_DirectMusicSegment;
        description.pbMemData = file.data();
        description.llMemLength = static_cast<LONGLONG>(file.size());
        return loader->GetObject(&description, IID_IDirectMusicSegment8, reinterpret_cast<void**>(segment));
    }

    // A downloaded segment of a 22 kHz mono tone.
    IDirectMusicSegment8* Tone(double seconds, double frequency = 441.0)
    {
        // The frame count is truncated: 0.1 s gives 2205 frames, and 0.25 s gives 5512 rather than
        // 5512.5.
        auto file = MakeWav(Sine(frequency, 22050, static_cast<std::size_t>(seconds * 22050)), 22050, 1);
        IDirectMusicSegment8* segment = nullptr;
        EXPECT_EQ(Load(file, &segment), S_OK);
        EXPECT_EQ(segment->Download(performance), S_OK);
        return Own(segment);
    }

    // Passing FALSE yields a path that stays silent until Activate, which lets a test set pan or
    // volume before anything is heard.
    IDirectMusicAudioPath8* Path(BOOL active = TRUE)
    {
        IDirectMusicAudioPath8* path = nullptr;
        EXPECT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_MONO, 128, active, &path), S_OK);
        return Own(path);
    }

    // Fetches buffer 0 of the path, the one that carries its pan. Each call adds a reference, so
    // each result is owned separately even when the pointer is the same.
    IDirectSoundBuffer8* BufferOf(IDirectMusicAudioPath8* path)
    {
        IDirectSoundBuffer8* buffer = nullptr;
        EXPECT_EQ(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                        IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer)),
                  S_OK);
        return Own(buffer);
    }

    // Plays at once as a secondary segment, so it joins sounds already playing instead of
    // replacing them. A null path means the default path.
    HRESULT Play(IDirectMusicSegment8* segment, IDirectMusicAudioPath8* path)
    {
        return performance->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr,
                                          path);
    }

    IDirectMusicPerformance8* performance = nullptr;
    IDirectMusicLoader8* loader = nullptr;
    std::vector<IUnknown*> owned;
};

TEST_F(DirectMusic, LeftPathIsAtLeastFortyDecibelsLouderOnTheLeft)
{
    IDirectMusicAudioPath8* left = Path(FALSE);
    // Pan is in hundredths of a decibel and negative values quieten the right side, so -5000
    // should leave the right 50 dB below the left. The test asks for 40 to leave room for rounding
    // of very small samples.
    ASSERT_EQ(BufferOf(left)->SetPan(-5000), S_OK);
    ASSERT_EQ(left->Activate(TRUE), S_OK);
    ASSERT_EQ(Play(Tone(0.5), left), S_OK);
    const auto mix = mixer::testing::RenderOffline(kOut / 4);
    const double difference = DecibelsBetween(Rms(mix, 0, 0, kOut / 4), Rms(mix, 1, 0, kOut / 4));
    EXPECT_GE(difference, 40.0);
    // A ratio alone says nothing about the level, so this makes sure the left side carries the
    // tone at a useful strength.
    EXPECT_GT(Rms(mix, 0, 0, kOut / 4), 5000.0);
}

TEST_F(DirectMusic, PathAtMinusThreeThousandIsThirtyDecibelsDown)
{
    IDirectMusicAudioPath8* full = Path();
    IDirectMusicAudioPath8* quiet = Path();
    ASSERT_EQ(full->SetVolume(0, 0), S_OK);
    // Volume is also in hundredths of a decibel: -3000 is 30 dB down.
    ASSERT_EQ(quiet->SetVolume(-3000, 0), S_OK);
    IDirectMusicSegment8* tone = Tone(0.5);
    Play(tone, full);
    const auto loud = mixer::testing::RenderOffline(kOut / 4);
    // Half of the 0.5 s tone is still to come after the first render. Without this stop it would
    // sound through the second render and hide the quiet path.
    performance->Stop(nullptr, nullptr, 0, 0);
    Play(tone, quiet);
    const auto soft = mixer::testing::RenderOffline(kOut / 4);
    EXPECT_NEAR(DecibelsBetween(Rms(soft, 0, 0, kOut / 4), Rms(loud, 0, 0, kOut / 4)), -30.0, 0.3);
    EXPECT_EQ(dt::PathVolume(quiet), -3000);
    // The accepted range tops out at 0 and does not reach -9601. A refused value must leave the
    // earlier -3000 in force.
    EXPECT_EQ(quiet->SetVolume(-9601, 0), E_INVALIDARG);
    EXPECT_EQ(quiet->SetVolume(1, 0), E_INVALIDARG);
    EXPECT_EQ(dt::PathVolume(quiet), -3000);
}

TEST_F(DirectMusic, DroneLoopsWithoutAGap)
{
    // 0.25 s of a 440 Hz tone at 22050 Hz is not a whole number of cycles; the loop still must not
    // drop out or stall at the seam.
    IDirectMusicSegment8* drone = Tone(0.25, 440.0);
    // Start and end both 0 stand for the whole segment, so the loop runs over all of its frames.
    ASSERT_EQ(drone->SetLoopPoints(0, 0), S_OK);
    ASSERT_EQ(drone->SetRepeats(DMUS_SEG_REPEAT_INFINITE), S_OK);
    ASSERT_EQ(Play(drone, Path()), S_OK);
    const std::size_t frames = kOut * 2; // eight passes
    const auto mix = mixer::testing::RenderOffline(frames);
    // Every 5 ms window holds the tone at its level, and no sample is silent for long.
    const std::size_t window = kOut / 200;
    // The window is 44100 / 200 = 220 frames, a little over two cycles of 440 Hz. Its RMS
    // therefore shifts with phase around 16000 / sqrt(2), about 11314, and the tolerance of 1200
    // covers that while still catching a dropout.
    for (std::size_t first = 0; first + window <= frames; first += window)
        ASSERT_NEAR(Rms(mix, 0, first, window), 16000.0 / std::sqrt(2.0), 1200.0) << "at frame " << first;
    int quietRun = 0;
    int longestQuietRun = 0;
    for (std::size_t i = 0; i < frames; ++i)
    {
        // The mix is interleaved stereo, so 2 * i picks the left sample. Near a zero crossing the
        // tone moves about 1000 per frame, which normally leaves at most one sample in a row below
        // 200. A longer run would mean a gap at the seam.
        quietRun = std::abs(mix[2 * i]) < 200 ? quietRun + 1 : 0;
        longestQuietRun = std::max(longestQuietRun, quietRun);
    }
    EXPECT_LE(longestQuietRun, 2);
    // Eight passes have gone by and the segment still counts as playing, so the repeat really is
    // endless.
    EXPECT_EQ(dt::PlayingCount(performance, drone), 1u);
}

TEST_F(DirectMusic, SecondarySegmentsOverlapAndStopPerSegmentOrAll)
{
    IDirectMusicSegment8* a = Tone(1.0);
    IDirectMusicSegment8* b = Tone(0.01);
    IDirectMusicAudioPath8* path = Path();
    // Playing the same segment twice starts two separate playings, both counted under that
    // segment.
    ASSERT_EQ(Play(a, path), S_OK);
    ASSERT_EQ(Play(a, path), S_OK);
    ASSERT_EQ(Play(b, nullptr), S_OK); // the default path
    EXPECT_EQ(dt::PlayingCount(performance, a), 2u);
    // 2205 frames are 50 ms: longer than the 10 ms of b, far shorter than the one second of a.
    mixer::testing::RenderOffline(kOut / 20);
    EXPECT_EQ(dt::PlayingCount(performance, b), 0u); // a one-shot ends by itself

    // Two playings of the same sound in step are twice as loud as one.
    const auto twice = mixer::testing::RenderOffline(kOut / 20);
    // Stopping by segment ends both playings of a, so the single one started next is heard alone.
    ASSERT_EQ(performance->Stop(a, nullptr, 0, 0), S_OK);
    EXPECT_EQ(dt::PlayingCount(performance, a), 0u);
    Play(a, path);
    const auto once = mixer::testing::RenderOffline(kOut / 20);
    // Doubling the amplitude is 20 * log10(2) = 6.02 dB.
    EXPECT_NEAR(DecibelsBetween(Rms(twice, 0, 0, kOut / 20), Rms(once, 0, 0, kOut / 20)), 6.02, 0.1);

    Play(b, path);
    ASSERT_EQ(performance->Stop(nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(dt::PlayingCount(performance, a) + dt::PlayingCount(performance, b), 0u);
    const auto silent = mixer::testing::RenderOffline(100);
    // Exactly zero is expected: stopping cuts the sound with no fade or tail.
    EXPECT_EQ(Rms(silent, 0, 0, 100), 0.0);

    const dt::Journal& journal = dt::GetJournal();
    // The five plays are a, a, b, a, b, in call order. Index 2 is the one given a null path, and
    // the journal shows the default path that was used in its place. The null segment in the
    // second stop is the call that stopped everything.
    ASSERT_EQ(journal.plays.size(), 5u);
    EXPECT_EQ(journal.plays[2].segment, b);
    EXPECT_NE(journal.plays[2].path, nullptr);
    EXPECT_EQ(journal.plays[0].flags, DMUS_SEGF_SECONDARY);
    ASSERT_EQ(journal.stops.size(), 2u);
    EXPECT_EQ(journal.stops[0].segment, a);
    EXPECT_EQ(journal.stops[1].segment, nullptr);
}

TEST_F(DirectMusic, InactivePathIsSilentUntilActivated)
{
    IDirectMusicAudioPath8* path = Path(FALSE);
    EXPECT_FALSE(dt::PathActive(path));
    // An inactive path accepts the play but adds nothing to the mix. The one-second tone outlasts
    // both short renders, so there is still sound to hear after activation.
    Play(Tone(1.0), path);
    EXPECT_EQ(Rms(mixer::testing::RenderOffline(1000), 0, 0, 1000), 0.0);
    path->Activate(TRUE);
    EXPECT_TRUE(dt::PathActive(path));
    EXPECT_GT(Rms(mixer::testing::RenderOffline(1000), 0, 0, 1000), 5000.0);
}

TEST_F(DirectMusic, SegmentsPlayOnlyWhileDownloaded)
{
    auto file = MakeWav(Sine(441.0, 22050, 2205), 22050, 1);
    IDirectMusicSegment8* segment = nullptr;
    ASSERT_EQ(Load(file, &segment), S_OK);
    Own(segment);
    // This is a snapshot, so the download state has to be fetched again after Download and Unload.
    const dt::SegmentInfo info = dt::GetSegmentInfo(segment);
    EXPECT_EQ(info.rate, 22050);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frames, 2205u);
    EXPECT_FALSE(info.downloaded);
    // Loading is not enough to play: the segment must first be downloaded to the performance.
    EXPECT_EQ(Play(segment, nullptr), DMUS_E_NOT_DOWNLOADED);
    ASSERT_EQ(segment->Download(performance), S_OK);
    EXPECT_TRUE(dt::GetSegmentInfo(segment).downloaded);
    EXPECT_EQ(Play(segment, nullptr), S_OK);
    ASSERT_EQ(segment->Unload(performance), S_OK);
    EXPECT_FALSE(dt::GetSegmentInfo(segment).downloaded);
    EXPECT_EQ(Play(segment, nullptr), DMUS_E_NOT_DOWNLOADED);
    // Unload pairs with one Download, so a second one is refused instead of being ignored.
    EXPECT_EQ(segment->Unload(performance), DMUS_E_NOT_DOWNLOADED);
}

TEST_F(DirectMusic, LoopPointsAndRepeatsAreKeptOnTheSegment)
{
    IDirectMusicSegment8* segment = Tone(0.1); // 2205 frames
    // The end may equal the segment's length of 2205 frames, so it lies one past the last frame
    // looped.
    EXPECT_EQ(segment->SetLoopPoints(100, 2205), S_OK);
    EXPECT_EQ(segment->SetRepeats(3), S_OK);
    dt::SegmentInfo info = dt::GetSegmentInfo(segment);
    EXPECT_EQ(info.loopStart, 100);
    EXPECT_EQ(info.loopEnd, 2205);
    EXPECT_EQ(info.repeats, 3u);
    // One pair for each broken rule: a negative start, an empty range, an end before the start,
    // and an end one past the 2205 frames. The pair 0, 0 is also empty but is accepted below,
    // because it means the whole segment.
    for (const auto& [start, end] :
         std::initializer_list<std::pair<int, int>>{{-1, 10}, {10, 10}, {20, 10}, {0, 2206}})
        EXPECT_EQ(segment->SetLoopPoints(start, end), E_INVALIDARG) << start << ".." << end;
    EXPECT_EQ(segment->SetLoopPoints(0, 0), S_OK);
    info = dt::GetSegmentInfo(segment);
    EXPECT_EQ(info.loopStart, 0);
    EXPECT_EQ(info.loopEnd, 0);
}

TEST_F(DirectMusic, LoaderRefusesDescriptionsAndDataItCannotUse)
{
    auto good = MakeWav(Sine(441.0, 22050, 100), 22050, 1);
    auto bad = good;
    // Spoils the first letter of the RIFF tag, so the data keeps its size but is no longer a WAV.
    bad[0] = 'X';
    struct Case
    {
        const char* name;
        DWORD size;
        DWORD valid;
        CLSID cls;
        IID iid;
        std::vector<std::uint8_t>* data;
        HRESULT expected;
    };
    const DWORD both = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    const DWORD size = sizeof(DMUS_OBJECTDESC);
    // The first row is valid and each later row changes one thing in it, so an unexpected code
    // points at the check responsible.
    const Case cases[] = {
        {"good", size, both, CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, &good, S_OK},
        {"size unset", 0, both, CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, &good, E_INVALIDARG},
        {"no memory flag", size, DMUS_OBJ_CLASS, CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, &good,
         E_INVALIDARG},
        {"no class flag", size, DMUS_OBJ_MEMORY, CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, &good,
         E_INVALIDARG},
        {"other class", size, both, CLSID_DirectMusicLoader, IID_IDirectMusicSegment8, &good, E_INVALIDARG},
        {"other interface", size, both, CLSID_DirectMusicSegment, IID_IDirectMusicLoader8, &good,
         E_NOINTERFACE},
        {"no data", size, both, CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, nullptr, E_INVALIDARG},
        {"not a WAV", size, both, CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, &bad,
         DMUS_E_UNSUPPORTED_STREAM},
    };
    for (const Case& c : cases)
    {
        DMUS_OBJECTDESC description{};
        description.dwSize = c.size;
        description.dwValidData = c.valid;
        description.guidClass = c.cls;
        description.pbMemData = c.data != nullptr ? c.data->data() : nullptr;
        description.llMemLength = c.data != nullptr ? static_cast<LONGLONG>(c.data->size()) : 0;
        // Starts as a non-null marker so that the test can tell whether a failed GetObject writes
        // null to the output or leaves it untouched.
        IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
        EXPECT_EQ(loader->GetObject(&description, c.iid, reinterpret_cast<void**>(&object)), c.expected)
            << c.name;
        // Only a successful call yields a reference to release.
        if (c.expected == S_OK)
            Own(object);
        else
            EXPECT_EQ(object, nullptr) << c.name;
    }
}

TEST_F(DirectMusic, BufferOfAPathIsOneObjectWithAPan)
{
    IDirectMusicAudioPath8* path = Path();
    IDirectSoundBuffer8* first = BufferOf(path);
    IDirectSoundBuffer8* second = BufferOf(path);
    // Both fetches return the same object, so a pan set through one is seen through the other.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->SetPan(5000), S_OK);
    EXPECT_EQ(dt::BufferPan(second), 5000);
    // One past the top of the pan range of 10000; the refusal keeps the 5000 already set.
    EXPECT_EQ(first->SetPan(10001), E_INVALIDARG);
    EXPECT_EQ(dt::BufferPan(first), 5000);
    void* object = nullptr;
    // A path offers its buffer at index 0 alone. The next call uses the right index but asks the
    // buffer for an interface it does not have, which gives a different code.
    EXPECT_EQ(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 1, GUID_NULL, 0,
                                    IID_IDirectSoundBuffer8, &object),
              DMUS_E_NOT_FOUND);
    EXPECT_EQ(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                    IID_IDirectMusicSegment8, &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST_F(DirectMusic, ObjectsOutlivingTheirPerformanceAreHarmless)
{
    IDirectMusicAudioPath8* path = Path();
    IDirectSoundBuffer8* buffer = BufferOf(path);
    IDirectMusicSegment8* segment = Tone(1.0);
    Play(segment, path);
    // After this the path, buffer and segment still hold valid references, but calls through them
    // must answer DMUS_E_NOT_INIT, and the playing segment must fall silent.
    ASSERT_EQ(performance->CloseDown(), S_OK);
    EXPECT_EQ(dt::GetJournal().closeDowns, 1);
    EXPECT_EQ(path->SetVolume(-100, 0), DMUS_E_NOT_INIT);
    EXPECT_EQ(path->Activate(TRUE), DMUS_E_NOT_INIT);
    EXPECT_EQ(buffer->SetPan(100), DMUS_E_NOT_INIT);
    EXPECT_EQ(Play(segment, path), DMUS_E_NOT_INIT);
    EXPECT_EQ(performance->Stop(nullptr, nullptr, 0, 0), DMUS_E_NOT_INIT);
    EXPECT_EQ(Rms(mixer::testing::RenderOffline(1000), 0, 0, 1000), 0.0);
    IDirectMusicAudioPath8* none = nullptr;
    EXPECT_EQ(performance->GetDefaultAudioPath(&none), DMUS_E_NOT_INIT);
    // Released before the paths and segments, which the fixture releases afterwards.
    performance->Release();
    // TearDown closes and releases whatever performance points to, so a new one takes the place of
    // the one just released.
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                               IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&performance)),
              S_OK);
}

TEST_F(DirectMusic, FailuresAreInjectedAtEachCreationStep)
{
    void* object = nullptr;
    dt::Failures failures;
    // The call numbers count from zero: 1 lets the first path creation succeed and fails the
    // second, while 0 fails the very first call.
    failures.failCreateStandardAudioPathCall = 1;
    failures.failGetObjectInPathCall = 0;
    failures.failGetObjectCall = 0;
    dt::SetFailures(failures);
    IDirectMusicAudioPath8* path = nullptr;
    EXPECT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_MONO, 128, TRUE, &path), S_OK);
    Own(path);
    IDirectMusicAudioPath8* failed = nullptr;
    EXPECT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_MONO, 128, TRUE, &failed), E_FAIL);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                    IID_IDirectSoundBuffer8, &object),
              E_FAIL);
    BufferOf(path); // only the first fetch fails
    auto file = MakeWav(Sine(441.0, 22050, 100), 22050, 1);
    IDirectMusicSegment8* segment = nullptr;
    EXPECT_EQ(Load(file, &segment), E_FAIL);
    // The same bytes load at the second attempt, so the injected failure belonged to one call and
    // left the loader usable.
    EXPECT_EQ(Load(file, &segment), S_OK);
    Own(segment);

    // Starts from an empty set, which drops the call numbers used above.
    failures = {};
    failures.initAudio = E_FAIL;
    failures.getDefaultAudioPath = E_OUTOFMEMORY;
    dt::SetFailures(failures);
    // The list of owned objects already holds the path's reference, so reusing the variable loses
    // nothing.
    EXPECT_EQ(performance->GetDefaultAudioPath(&path), E_OUTOFMEMORY);
    IDirectMusicPerformance8* second = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                               IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&second)),
              S_OK);
    // A second performance is needed because the fixture's own has already been through InitAudio
    // and would refuse another call.
    EXPECT_EQ(second->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_MONO, 128, 0, nullptr), E_FAIL);
    second->Release();
}

TEST_F(DirectMusic, PerformanceRefusesWhatItDoesNotOffer)
{
    EXPECT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_MONO, 128, 0, nullptr),
              DMUS_E_ALREADY_INITED);
    IDirectMusicAudioPath8* path = nullptr;
    EXPECT_EQ(performance->CreateStandardAudioPath(1, 128, TRUE, &path), E_INVALIDARG);
    IDirectMusicSegment8* segment = Tone(0.1);
    // Without DMUS_SEGF_SECONDARY the segment would be a primary one, which is not offered.
    // Neither is a start time other than 0, as the next call shows.
    EXPECT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr),
              E_NOTIMPL);
    EXPECT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 1000, nullptr,
                                         nullptr, nullptr),
              E_NOTIMPL);
    EXPECT_EQ(performance->PlaySegmentEx(nullptr, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr,
                                         nullptr),
              E_INVALIDARG);
    void* object = nullptr;
    EXPECT_EQ(performance->QueryInterface(IID_IDirectMusicLoader8, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

} // namespace
