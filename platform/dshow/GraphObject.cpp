/*
 * Hands out pointers to the interfaces of one graph object and keeps their shared reference count,
 * deleting the object at zero. A successful QueryInterface adds the reference that a later Release
 * gives back. The conversions between frames and media time use no object state.
 */
#include "platform/dshow/GraphObject.h"

namespace dshow::detail
{

HRESULT GraphObject::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    void* answer = nullptr;
    // Each base brings its own IUnknown, so the cast must pick one, and the same one each time.
    if (iid == IID_IGraphBuilder || iid == IID_IUnknown)
        answer = static_cast<IGraphBuilder*>(this);
    else if (iid == IID_IMediaControl)
        answer = static_cast<IMediaControl*>(this);
    else if (iid == IID_IMediaEvent)
        answer = static_cast<IMediaEvent*>(this);
    else if (iid == IID_IMediaPosition)
        answer = static_cast<IMediaPosition*>(this);
    else if (iid == IID_IMediaSeeking)
        answer = static_cast<IMediaSeeking*>(this);
    else
        return E_NOINTERFACE;
    // Asked before AddRef, so a refusal leaves the count unchanged and *object null.
    const HRESULT check = CheckQuery(iid);
    if (FAILED(check))
        return check;
    AddRef();
    *object = answer;
    return S_OK;
}

ULONG GraphObject::AddRef()
{
    return ++references_;
}

ULONG GraphObject::Release()
{
    const ULONG left = --references_;
    if (left == 0)
    {
        // Runs before the delete, while an override in a derived class can still be reached.
        OnFinalRelease();
        delete this;
    }
    return left;
}

LONGLONG FramesToTime(std::uint64_t frames, int rate)
{
    return rate > 0 ? static_cast<LONGLONG>(frames * 10000000ull / static_cast<std::uint64_t>(rate)) : 0;
}

std::uint64_t TimeToFrames(LONGLONG time, int rate)
{
    if (time <= 0 || rate <= 0)
        return 0;
    // Seconds and remainder are scaled apart to keep the products small: 15000000 at 44100 gives
    // 44100 + 22050 = 66150.
    return static_cast<std::uint64_t>(time) / 10000000ull * static_cast<std::uint64_t>(rate) +
           static_cast<std::uint64_t>(time) % 10000000ull * static_cast<std::uint64_t>(rate) / 10000000ull;
}

} // namespace dshow::detail
