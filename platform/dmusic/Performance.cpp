/*
 * Plays sound effects through the software mixer behind the performance interface, and provides
 * the factories for the performance and the loader. InitAudio acquires the mixer output and wraps
 * it in a shared core; before that, and again after CloseDown, playing and path creation have no
 * core to work on and are refused. Paths are built on the core and segments are downloaded to it,
 * and PlaySegmentEx checks both before it starts a voice. A voice carries the core's owner value
 * and the segment's address as a tag, which is how Stop finds it again.
 */
#include "platform/dmusic/AudioOutput.h"
#include "platform/dmusic/DirectMusicObjects.h"

namespace dmusic
{
namespace detail
{

Performance::~Performance()
{
    // After an explicit CloseDown core_ is already empty, so this second call returns early and is
    // not journaled.
    CloseDown();
}

void* Performance::Find(REFIID iid)
{
    return IsEqualGUID(iid, IID_IDirectMusicPerformance8) ? static_cast<IDirectMusicPerformance8*>(this)
                                                          : CObject::Find(iid);
}

HRESULT Performance::InitAudio(IDirectMusic** music, IDirectSound** sound, HWND window, DWORD defaultPathType,
                               DWORD pchannelCount, DWORD flags, DMUS_AUDIOPARAMS* params)
{
    // The performance makes its own output; handing in or asking back the objects it would build on
    // is not offered. The window, channel count and flags change nothing in this mixer.
    (void)window;
    (void)pchannelCount;
    (void)flags;
    if (Test().failures.initAudio != S_OK)
        return Test().failures.initAudio;
    // The caller may pass the addresses of music and sound pointers as long as they hold null;
    // they are left unwritten.
    if ((music != nullptr && *music != nullptr) || (sound != nullptr && *sound != nullptr) ||
        params != nullptr)
        return E_NOTIMPL;
    if (core_)
        return DMUS_E_ALREADY_INITED;
    // A type of 0 means no default path: GetDefaultAudioPath then answers DMUS_E_NOT_FOUND and
    // PlaySegmentEx needs a path from the caller.
    if (defaultPathType != 0 && defaultPathType != DMUS_APATH_DYNAMIC_MONO)
        return E_INVALIDARG;
    std::shared_ptr<mixer::Mixer> output = mixer::AcquireOutput();
    if (!output)
        return DMUS_E_NO_AUDIO_DEVICE;
    core_ = std::make_shared<PerformanceCore>(std::move(output));
    if (defaultPathType != 0)
        defaultPath_ = new AudioPath(core_, true);
    return S_OK;
}

HRESULT Performance::GetDefaultAudioPath(IDirectMusicAudioPath8** path)
{
    if (path == nullptr)
        return E_POINTER;
    *path = nullptr;
    if (Test().failures.getDefaultAudioPath != S_OK)
        return Test().failures.getDefaultAudioPath;
    if (!core_)
        return DMUS_E_NOT_INIT;
    if (defaultPath_ == nullptr)
        return DMUS_E_NOT_FOUND;
    // The caller gets a reference of its own to release; the performance keeps its own until
    // CloseDown.
    defaultPath_->AddRef();
    *path = defaultPath_;
    return S_OK;
}

HRESULT Performance::CreateStandardAudioPath(DWORD type, DWORD pchannelCount, BOOL activate,
                                             IDirectMusicAudioPath8** path)
{
    (void)pchannelCount;
    TestState& test = Test();
    // Counted before any check, so a refused call uses up a number too. With the failing call set
    // to 1, the second call since the last Reset fails.
    const int call = test.standardAudioPathCalls++;
    if (path == nullptr)
        return E_POINTER;
    *path = nullptr;
    if (call == test.failures.failCreateStandardAudioPathCall)
        return E_FAIL;
    if (!core_)
        return DMUS_E_NOT_INIT;
    if (type != DMUS_APATH_DYNAMIC_MONO)
        return E_INVALIDARG;
    *path = new AudioPath(core_, activate != FALSE);
    return S_OK;
}

HRESULT Performance::PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition, DWORD flags,
                                   LONGLONG startTime, IDirectMusicSegmentState** segmentState,
                                   IUnknown* from, IUnknown* audioPath)
{
    (void)segmentName;
    auto* segment = dynamic_cast<Segment*>(source);
    // An object that is not an AudioPath gives null here and is refused below; it does not fall
    // back to the default path.
    auto* path = audioPath != nullptr ? dynamic_cast<AudioPath*>(audioPath) : defaultPath_;
    TestState& test = Test();
    // Journaled before the checks, so refused plays are recorded as well, with a null segment when
    // source was not a Segment.
    if (test.recording)
        test.journal.plays.push_back({segment, path, flags, startTime});
    if (segmentState != nullptr)
        *segmentState = nullptr;
    if (!core_)
        return DMUS_E_NOT_INIT;
    // A path belongs to the core it was made with. One kept across a CloseDown and a new InitAudio
    // therefore no longer matches.
    if (segment == nullptr || path == nullptr || path->Core() != core_.get())
        return E_INVALIDARG;
    // Secondary segments starting now, with no transition, are what this performance plays.
    if ((flags & DMUS_SEGF_SECONDARY) == 0 || startTime != 0 || transition != nullptr || from != nullptr)
        return E_NOTIMPL;
    if (!segment->IsDownloadedTo(core_.get()))
        return DMUS_E_NOT_DOWNLOADED;

    mixer::VoiceStart start;
    start.sound = segment->Sound();
    start.bus = path->Bus();
    start.loopStart = static_cast<std::uint32_t>(segment->LoopStart());
    start.loopEnd = static_cast<std::uint32_t>(segment->LoopEnd());
    start.repeats = segment->Repeats();
    start.owner = core_->Owner();
    // The tag must be the address of the Segment itself, as Stop and PlayingCount compute it. An
    // address taken through a different base could differ and would match nothing.
    start.tag = reinterpret_cast<std::uintptr_t>(segment);
    // No voice was started. For a sound without frames that is a success code, so callers testing
    // with FAILED carry on; otherwise it is reported as a lack of voices.
    if (core_->GetMixer()->Play(start) == 0)
        return start.sound->Frames() == 0 ? S_FALSE : DMUS_E_TOO_MANY_VOICES;
    return S_OK;
}

HRESULT Performance::Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState,
                          MUSIC_TIME time, DWORD flags)
{
    TestState& test = Test();
    if (test.recording)
        test.journal.stops.push_back({segment, time, flags});
    if (!core_)
        return DMUS_E_NOT_INIT;
    // Everything stops at once, whatever time is asked for; stopping one playing by its state is
    // not offered.
    if (segmentState != nullptr)
        return E_NOTIMPL;
    // A tag of 0 stands for every segment, since no live segment has a null address.
    std::uintptr_t tag = 0;
    if (segment != nullptr)
    {
        auto* known = dynamic_cast<Segment*>(segment);
        if (known == nullptr)
            return E_INVALIDARG;
        tag = reinterpret_cast<std::uintptr_t>(known);
    }
    // The owner value limits the stop to voices of this performance; the mixer may be playing
    // others.
    core_->GetMixer()->StopWhere(core_->Owner(), tag);
    return S_OK;
}

HRESULT Performance::CloseDown()
{
    if (!core_)
        return S_OK;
    TestState& test = Test();
    if (test.recording)
        ++test.journal.closeDowns;
    if (defaultPath_ != nullptr)
    {
        defaultPath_->Release();
        defaultPath_ = nullptr;
    }
    // The core is shared, so dropping core_ need not destroy it. Closing it explicitly ends its
    // work now, whoever else still holds it.
    core_->Close();
    core_.reset();
    return S_OK;
}

} // namespace detail

HRESULT CreatePerformance(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    auto* performance = new detail::Performance;
    const HRESULT result = performance->QueryInterface(iid, object);
    // QueryInterface took the caller's reference, so this gives up the one from creation. If the
    // interface was refused, it was the last and the object is destroyed.
    performance->Release();
    return result;
}

HRESULT CreateLoader(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    auto* loader = new detail::Loader;
    const HRESULT result = loader->QueryInterface(iid, object);
    // Same reference handling as in CreatePerformance.
    loader->Release();
    return result;
}

} // namespace dmusic
