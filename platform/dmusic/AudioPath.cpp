/*
 * Ties DirectMusic audio paths and their sound buffers to buses on the shared mixer. Creating a
 * path makes one bus through the PerformanceCore, and the path and its buffer then share it
 * through a BusHandle: volume and activation come from the path, pan from the buffer. Once the
 * core is closed it has no mixer, so these setters answer DMUS_E_NOT_INIT and a late bus release
 * does nothing.
 */
#include "platform/dmusic/DirectMusicObjects.h"

#include <algorithm>

namespace dmusic::detail
{

mixer::BusId PerformanceCore::NewBus()
{
    // Mixer bus ids start at 1, so 0 stands for no bus; DropBus ignores it because it is not in
    // the set.
    if (!mixer_)
        return 0;
    const mixer::BusId bus = mixer_->CreateBus();
    mixer_->SetBusMono(bus, true);
    buses_.insert(bus);
    return bus;
}

void PerformanceCore::DropBus(mixer::BusId bus)
{
    if (mixer_ && buses_.erase(bus) > 0)
        mixer_->DestroyBus(bus);
}

void PerformanceCore::Close()
{
    if (!mixer_)
        return;
    // Tag 0 matches whatever tag a voice has, so this ends the voices started with this core as
    // owner.
    mixer_->StopWhere(Owner(), 0);
    // Destroyed directly and not through DropBus, which would erase from the set while it is being
    // walked.
    for (const mixer::BusId bus : buses_)
        mixer_->DestroyBus(bus);
    buses_.clear();
    mixer_.reset();
}

void* SoundBuffer::Find(REFIID iid)
{
    return IsEqualGUID(iid, IID_IDirectSoundBuffer8) ? static_cast<IDirectSoundBuffer8*>(this)
                                                     : CObject::Find(iid);
}

HRESULT SoundBuffer::SetPan(LONG pan)
{
    if (pan < -mixer::kMaxPan || pan > mixer::kMaxPan)
        return E_INVALIDARG;
    mixer::Mixer* output = bus_->core->GetMixer();
    if (output == nullptr)
        return DMUS_E_NOT_INIT;
    pan_ = pan;
    output->SetBusPan(bus_->bus, pan);
    return S_OK;
}

// bus_ must be declared before buffer_, since members are built in declaration order and the
// buffer takes a copy of the handle.
AudioPath::AudioPath(std::shared_ptr<PerformanceCore> core, bool active)
    : bus_(std::make_shared<BusHandle>(core, core->NewBus())), buffer_(new SoundBuffer(bus_)), active_(active)
{
    if (mixer::Mixer* output = core->GetMixer())
        output->SetBusActive(bus_->bus, active);
}

AudioPath::~AudioPath()
{
    // Gives up only the path's own reference; a buffer obtained through GetObjectInPath may live
    // on and keeps the bus with it.
    buffer_->Release();
}

void* AudioPath::Find(REFIID iid)
{
    return IsEqualGUID(iid, IID_IDirectMusicAudioPath8) ? static_cast<IDirectMusicAudioPath8*>(this)
                                                        : CObject::Find(iid);
}

HRESULT AudioPath::GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID objectClass,
                                   DWORD index, REFIID iid, void** object)
{
    TestState& test = Test();
    // The count is taken before any check, so calls with a null object count too, and the first
    // call is number 0.
    const int call = test.getObjectInPathCalls++;
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (call == test.failures.failGetObjectInPathCall)
        return E_FAIL;
    // A path holds one sound buffer, reachable on every performance channel.
    if (stage != DMUS_PATH_BUFFER || buffer != 0 || index != 0 || !(objectClass == GUID_NULL))
        return DMUS_E_NOT_FOUND;
    (void)pchannel;
    return buffer_->QueryInterface(iid, object);
}

HRESULT AudioPath::Activate(BOOL activate)
{
    mixer::Mixer* output = bus_->core->GetMixer();
    if (output == nullptr)
        return DMUS_E_NOT_INIT;
    active_ = activate != FALSE;
    output->SetBusActive(bus_->bus, active_);
    return S_OK;
}

HRESULT AudioPath::SetVolume(LONG volume, DWORD duration)
{
    // Changes take effect at once; a fade over a duration is not offered.
    (void)duration;
    // The range is checked before the mixer, so a bad volume answers E_INVALIDARG even after
    // close-down, and a refused call leaves volume_ as it was.
    if (volume < DMUS_VOLUME_MIN || volume > DMUS_VOLUME_MAX)
        return E_INVALIDARG;
    mixer::Mixer* output = bus_->core->GetMixer();
    if (output == nullptr)
        return DMUS_E_NOT_INIT;
    volume_ = volume;
    output->SetBusGain(bus_->bus, volume);
    return S_OK;
}

} // namespace dmusic::detail
