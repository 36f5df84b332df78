/*
 * Turns a WAV image in memory into a DirectMusic segment. GetObject checks the description step by
 * step, has the parser fill a PcmSound and wraps that in a new Segment that shares it. The loader
 * keeps no state of its own, and both methods report to the shared test state.
 */
#include "platform/dmusic/DirectMusicObjects.h"
#include "platform/dmusic/WavParser.h"

namespace dmusic::detail
{

void* Loader::Find(REFIID iid)
{
    return IsEqualGUID(iid, IID_IDirectMusicLoader8) ? static_cast<IDirectMusicLoader8*>(this)
                                                     : CObject::Find(iid);
}

HRESULT Loader::GetObject(DMUS_OBJECTDESC* description, REFIID iid, void** object)
{
    TestState& test = Test();
    // Counted before the checks, so rejected calls use up a number too; the first call is 0.
    const int call = test.getObjectCalls++;
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (call == test.failures.failGetObjectCall)
        return E_FAIL;
    if (description == nullptr || description->dwSize != sizeof(DMUS_OBJECTDESC))
        return E_INVALIDARG;
    // Segments from a file in memory are what this loader makes.
    const DWORD needed = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    // Both bits must be set, since they vouch for the class and memory fields read below; extra
    // bits are ignored.
    if ((description->dwValidData & needed) != needed ||
        !(description->guidClass == CLSID_DirectMusicSegment))
        return E_INVALIDARG;
    if (!(iid == IID_IDirectMusicSegment8))
        return E_NOINTERFACE;
    // Must come before the cast to size_t, where a length of -1 would turn into a huge one.
    if (description->pbMemData == nullptr || description->llMemLength <= 0)
        return E_INVALIDARG;

    auto sound = std::make_shared<mixer::PcmSound>();
    if (!mixer::ParseWav(description->pbMemData, static_cast<std::size_t>(description->llMemLength), *sound))
        return DMUS_E_UNSUPPORTED_STREAM;
    *object = static_cast<IDirectMusicSegment8*>(new Segment(std::move(sound)));
    return S_OK;
}

void Loader::CollectGarbage()
{
    // Nothing is cached: each segment goes when its last reference does.
    TestState& test = Test();
    if (test.recording)
        ++test.journal.garbageCollections;
}

} // namespace dmusic::detail
