// The software mixer behind the sound-effect and music stand-ins. Sounds are 16-bit PCM at any
// rate, mono or stereo; each playing of a sound is a voice on a bus. A bus carries a gain and a pan
// in hundredths of a decibel and can be switched off. The mix is stereo 16-bit at the output rate,
// summed in floating point and clipped to the 16-bit range.
//
// Every operation takes the mixer's lock, so the game thread may control voices while the audio
// device's thread renders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace mixer
{

// Decoded sound: interleaved 16-bit samples, one or two channels.
struct PcmSound
{
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const
    {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

using BusId = std::uint32_t;
using VoiceId = std::uint32_t;

// Gains in hundredths of a decibel. A bus gain is clamped to [kMinGain, 0]; a pan to
// [-kMaxPan, kMaxPan], where a negative pan turns the right channel down by |pan| and a positive one
// the left channel; the far ends silence the other channel.
constexpr long kMinGain = -9600;
constexpr long kMaxPan = 10000;

// Repeat count meaning "loop until stopped".
constexpr std::uint32_t kRepeatForever = 0xFFFFFFFFu;

// At most this many voices play at once; a further start is refused.
constexpr std::size_t kMaxVoices = 256;

struct VoiceStart
{
    std::shared_ptr<const PcmSound> sound;
    BusId bus = 0;
    // The loop runs from loopStart to loopEnd (source frames, end exclusive); loopEnd 0 or past
    // the end means the end of the sound. After the first pass reaches loopEnd the voice jumps
    // back to loopStart repeats times, then plays on to the end.
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::uint32_t repeats = 0;
    // Who started the voice and for what, so that a group of voices can be stopped together.
    std::uintptr_t owner = 0;
    std::uintptr_t tag = 0;
    // A held voice stays at the end of its sound (silent) instead of ending, so that its position
    // can still be read and moved; it starts paused when asked.
    bool hold = false;
    bool paused = false;
};

class Mixer
{
public:
    explicit Mixer(int outputRate);

    int OutputRate() const { return outputRate_; }

    BusId CreateBus();
    void DestroyBus(BusId bus); // ends the bus's voices
    void SetBusGain(BusId bus, long hundredthsDb);
    void SetBusPan(BusId bus, long pan);
    void SetBusActive(BusId bus, bool active); // an inactive bus is silent; its voices still advance
    void SetBusMono(BusId bus, bool mono);     // a mono bus plays stereo sounds as their average
    bool HasBus(BusId bus) const;

    // Starts a voice; 0 when the sound is empty or unusable, the bus does not exist or every voice
    // is in use.
    VoiceId Play(const VoiceStart& start);
    void StopVoice(VoiceId voice);
    // Ends every voice of owner (tag 0: whatever its tag) and answers how many ended.
    std::size_t StopWhere(std::uintptr_t owner, std::uintptr_t tag);
    // Voices of owner (tag 0: whatever its tag) that have not ended.
    std::size_t CountWhere(std::uintptr_t owner, std::uintptr_t tag) const;
    bool IsPlaying(VoiceId voice) const;
    std::size_t VoiceCount() const;

    // Held voices: pause, position in source frames, seek.
    void SetPaused(VoiceId voice, bool paused);
    std::uint64_t Position(VoiceId voice) const;
    void Seek(VoiceId voice, std::uint64_t frame);

    // Mixes frames stereo frames into out (2 x frames samples), advancing every voice.
    void Render(std::int16_t* out, std::size_t frames);

private:
    struct Bus
    {
        float gain = 1.0f;
        float panLeft = 1.0f;
        float panRight = 1.0f;
        bool active = true;
        bool mono = false;
    };

    struct Voice
    {
        VoiceStart start;
        double position = 0.0;
        double step = 1.0;
        std::uint32_t loopStart = 0;
        std::uint32_t loopEnd = 0;
        std::uint32_t repeatsLeft = 0;
        bool paused = false;
        bool finished = false;
    };

    void MixVoice(Voice& voice, const Bus& bus, float* accumulator, std::size_t frames);

    const int outputRate_;
    mutable std::mutex lock_;
    std::map<BusId, Bus> buses_;
    std::map<VoiceId, Voice> voices_;
    std::vector<float> accumulator_;
    BusId nextBus_ = 1;
    VoiceId nextVoice_ = 1;
};

// Amplitude factor of a level in hundredths of a decibel.
float AmplitudeOf(long hundredthsDb);

} // namespace mixer
