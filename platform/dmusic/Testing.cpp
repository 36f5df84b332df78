/*
 * Keeps the one test state that the whole layer consults for injected failures, call counts and
 * the journal, and reads values back from the objects behind the interfaces.
 */
#include "platform/dmusic/DirectMusicObjects.h"

namespace dmusic
{
namespace detail
{
TestState& Test()
{
    // Built on first use, so it is ready whichever caller comes first.
    static TestState state;
    return state;
}

} // namespace detail

namespace testing
{
void Reset()
{
    detail::TestState& state = detail::Test();
    // This wipes the failures too, so SetFailures has to come after Reset. Recording is switched
    // on afterwards because the assignment overwrites it.
    state = detail::TestState{};
    state.recording = true;
}

void SetFailures(const Failures& failures)
{
    detail::Test().failures = failures;
}

const Journal& GetJournal()
{
    return detail::Test().journal;
}

LONG PathVolume(IDirectMusicAudioPath8* path)
{
    // Casting to a reference throws std::bad_cast when the object is of another class.
    return dynamic_cast<detail::AudioPath&>(*path).Volume();
}

bool PathActive(IDirectMusicAudioPath8* path)
{
    return dynamic_cast<detail::AudioPath&>(*path).Active();
}

LONG BufferPan(IDirectSoundBuffer8* buffer)
{
    return dynamic_cast<detail::SoundBuffer&>(*buffer).Pan();
}

SegmentInfo GetSegmentInfo(IDirectMusicSegment8* segment)
{
    const auto& known = dynamic_cast<detail::Segment&>(*segment);
    SegmentInfo info;
    info.loopStart = known.LoopStart();
    info.loopEnd = known.LoopEnd();
    info.repeats = known.Repeats();
    info.downloaded = known.IsDownloaded();
    info.rate = known.Sound()->rate;
    info.channels = known.Sound()->channels;
    info.frames = known.Sound()->Frames();
    return info;
}

std::size_t PlayingCount(IDirectMusicPerformance8* performance, IDirectMusicSegment8* segment)
{
    const auto& core = dynamic_cast<detail::Performance&>(*performance).Core();
    // Without a core, before InitAudio or after CloseDown, nothing can be playing.
    if (!core || core->GetMixer() == nullptr)
        return 0;
    return core->GetMixer()->CountWhere(
        core->Owner(), reinterpret_cast<std::uintptr_t>(&dynamic_cast<detail::Segment&>(*segment)));
}
} // namespace testing
} // namespace dmusic
