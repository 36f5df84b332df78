/*
 * Holds the settings of one playable sound: its repeats, its loop range and the performance core
 * it is downloaded to. PlaySegmentEx reads them when it starts a voice, and refuses a segment not
 * downloaded to its own core.
 */
#include "platform/dmusic/DirectMusicObjects.h"

namespace dmusic::detail
{

void* Segment::Find(REFIID iid)
{
    return IsEqualGUID(iid, IID_IDirectMusicSegment8) ? static_cast<IDirectMusicSegment8*>(this)
                                                      : CObject::Find(iid);
}

HRESULT Segment::SetRepeats(DWORD repeats)
{
    repeats_ = repeats;
    return S_OK;
}

HRESULT Segment::SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end)
{
    // (0, 0) is the whole sound; otherwise a non-empty range inside it.
    const auto frames = static_cast<long long>(sound_->Frames());
    const bool whole = start == 0 && end == 0;
    // The end is exclusive. For 1000 frames, (200, 1000) is accepted while (200, 200) and (200,
    // 1001) are refused, leaving the old points in place.
    if (!whole && (start < 0 || end <= start || end > frames))
        return E_INVALIDARG;
    loopStart_ = start;
    loopEnd_ = end;
    return S_OK;
}

HRESULT Segment::Download(IUnknown* performance)
{
    auto* target = dynamic_cast<Performance*>(performance);
    if (target == nullptr)
        return E_INVALIDARG;
    if (!target->Core())
        return DMUS_E_NOT_INIT;
    // Only one target is remembered, so downloading to a second performance replaces the first.
    downloadedTo_ = target->Core();
    return S_OK;
}

HRESULT Segment::Unload(IUnknown* performance)
{
    auto* target = dynamic_cast<Performance*>(performance);
    if (target == nullptr)
        return E_INVALIDARG;
    if (!target->Core() || !IsDownloadedTo(target->Core().get()))
        return DMUS_E_NOT_DOWNLOADED;
    downloadedTo_.reset();
    return S_OK;
}

bool Segment::IsDownloadedTo(const PerformanceCore* core) const
{
    // The core is not kept alive from here. Once it is gone the lock yields null and the segment
    // counts as not downloaded, even without Unload.
    const std::shared_ptr<PerformanceCore> downloaded = downloadedTo_.lock();
    return downloaded && downloaded.get() == core;
}

} // namespace dmusic::detail
