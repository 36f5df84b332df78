// The objects behind the DirectMusic interfaces. Internal to the stand-in and its test backend.
#pragma once

#include "platform/dmusic/Mixer.h"
#include "platform/dmusic/dmusic.h"
#include "platform/dmusic/testing.h"

#include <memory>
#include <set>

namespace dmusic::detail
{

// What the test backend injects and records. Recording starts with testing::Reset, so a game that
// never calls it keeps no journal.
struct TestState
{
    // GetObject and GetObjectInPath compare their zero-based call number with a field in here and
    // answer E_FAIL on a match.
    testing::Failures failures;
    int standardAudioPathCalls = 0;
    // This counter and getObjectCalls advance whether or not recording is on, so call numbers
    // count from the last time the counters were zeroed.
    int getObjectInPathCalls = 0;
    int getObjectCalls = 0;
    bool recording = false;
    testing::Journal journal;
};
TestState& Test();

// What a performance shares with its paths and buffers: the mixer and the buses made on it. Once
// the performance closes down, its buses are gone and the paths that outlive it do nothing.
class PerformanceCore
{
public:
    // The core shares ownership of the mixer, so an open output stays open at least until Close or
    // the end of the core.
    explicit PerformanceCore(std::shared_ptr<mixer::Mixer> output) : mixer_(std::move(output)) {}

    // Borrowed pointer, null after Close; callers check it on each use and should not store it.
    mixer::Mixer* GetMixer() const { return mixer_.get(); }
    // The core's address serves as the owner mark on mixer voices, which lets Close stop its own
    // voices without touching those of other users of the same mixer.
    std::uintptr_t Owner() const { return reinterpret_cast<std::uintptr_t>(this); }
    mixer::BusId NewBus();
    void DropBus(mixer::BusId bus);
    void Close();

private:
    std::shared_ptr<mixer::Mixer> mixer_;
    // Buses made here and not yet destroyed. Erasing an id before destroying its bus means a bus
    // is destroyed once, whether DropBus or Close comes first.
    std::set<mixer::BusId> buses_;
};

// One bus, shared by a path and its buffer; the bus goes when both have.
struct BusHandle
{
    BusHandle(std::shared_ptr<PerformanceCore> owner, mixer::BusId id) : core(std::move(owner)), bus(id) {}
    // The body runs before the members are destroyed, so core is still alive here even when this
    // handle held its last reference. Copying is deleted because a second handle would drop the
    // same bus again.
    ~BusHandle() { core->DropBus(bus); }
    BusHandle(const BusHandle&) = delete;
    BusHandle& operator=(const BusHandle&) = delete;

    // Keeps the core alive for as long as a path or buffer exists, though not its mixer, which
    // Close lets go.
    std::shared_ptr<PerformanceCore> core;
    mixer::BusId bus;
};

class SoundBuffer final : public com::CObject<IDirectSoundBuffer8>
{
public:
    explicit SoundBuffer(std::shared_ptr<BusHandle> bus) : bus_(std::move(bus)) {}

    HRESULT SetPan(LONG pan) override;

    // The last pan accepted, in hundredths of a decibel; a call that SetPan refuses does not
    // change it.
    LONG Pan() const { return pan_; }

protected:
    void* Find(REFIID iid) override;

private:
    // Shared with the path that made the buffer, so a buffer that outlives its path can still set
    // the pan.
    std::shared_ptr<BusHandle> bus_;
    LONG pan_ = 0;
};

class AudioPath final : public com::CObject<IDirectMusicAudioPath8>
{
public:
    AudioPath(std::shared_ptr<PerformanceCore> core, bool active);
    ~AudioPath() override;

    HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID objectClass, DWORD index,
                            REFIID iid, void** object) override;
    HRESULT Activate(BOOL activate) override;
    HRESULT SetVolume(LONG volume, DWORD duration) override;

    // For telling which performance a path belongs to; the pointer is borrowed and lasts no longer
    // than the path and other holders of the core.
    const PerformanceCore* Core() const { return bus_->core.get(); }
    mixer::BusId Bus() const { return bus_->bus; }
    LONG Volume() const { return volume_; }
    bool Active() const { return active_; }

protected:
    void* Find(REFIID iid) override;

private:
    std::shared_ptr<BusHandle> bus_;
    // A raw pointer holding one COM reference, taken when the path is built and released in its
    // destructor.
    SoundBuffer* buffer_;
    LONG volume_ = 0;
    // Has no default because the constructor sets it and passes the same value on to the bus.
    bool active_;
};

class Segment final : public com::CObject<IDirectMusicSegment8>
{
public:
    explicit Segment(std::shared_ptr<const mixer::PcmSound> sound) : sound_(std::move(sound)) {}

    HRESULT SetRepeats(DWORD repeats) override;
    HRESULT SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) override;
    HRESULT Download(IUnknown* performance) override;
    HRESULT Unload(IUnknown* performance) override;

    const std::shared_ptr<const mixer::PcmSound>& Sound() const { return sound_; }
    MUSIC_TIME LoopStart() const { return loopStart_; }
    MUSIC_TIME LoopEnd() const { return loopEnd_; }
    DWORD Repeats() const { return repeats_; }
    bool IsDownloadedTo(const PerformanceCore* core) const;
    // True while the core last downloaded to is still allocated. The weak pointer follows the
    // core's lifetime, not its Close, so a closed core that a path still holds counts as
    // downloaded.
    bool IsDownloaded() const { return !downloadedTo_.expired(); }

protected:
    void* Find(REFIID iid) override;

private:
    // Shared and read-only, so a voice that holds the same pointer can play on after the segment
    // is gone.
    std::shared_ptr<const mixer::PcmSound> sound_;
    MUSIC_TIME loopStart_ = 0;
    MUSIC_TIME loopEnd_ = 0;
    DWORD repeats_ = 0;
    // Weak so that a downloaded segment does not keep a performance's core alive.
    std::weak_ptr<PerformanceCore> downloadedTo_;
};

class Performance final : public com::CObject<IDirectMusicPerformance8>
{
public:
    ~Performance() override;

    HRESULT InitAudio(IDirectMusic** music, IDirectSound** sound, HWND window, DWORD defaultPathType,
                      DWORD pchannelCount, DWORD flags, DMUS_AUDIOPARAMS* params) override;
    HRESULT GetDefaultAudioPath(IDirectMusicAudioPath8** path) override;
    HRESULT CreateStandardAudioPath(DWORD type, DWORD pchannelCount, BOOL activate,
                                    IDirectMusicAudioPath8** path) override;
    HRESULT PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition, DWORD flags,
                          LONGLONG startTime, IDirectMusicSegmentState** segmentState, IUnknown* from,
                          IUnknown* audioPath) override;
    HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState, MUSIC_TIME time,
                 DWORD flags) override;
    HRESULT CloseDown() override;

    const std::shared_ptr<PerformanceCore>& Core() const { return core_; }

protected:
    void* Find(REFIID iid) override;

private:
    std::shared_ptr<PerformanceCore> core_;
    // A raw pointer, so unlike core_ it is not released automatically when the performance is
    // destroyed.
    AudioPath* defaultPath_ = nullptr;
};

class Loader final : public com::CObject<IDirectMusicLoader8>
{
public:
    HRESULT GetObject(DMUS_OBJECTDESC* description, REFIID iid, void** object) override;
    void CollectGarbage() override;

protected:
    void* Find(REFIID iid) override;
};

} // namespace dmusic::detail
