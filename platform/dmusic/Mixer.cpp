/*
 * Mixes playing voices into stereo 16-bit output. Play checks a sound and fixes its step and loop,
 * then Render repeatedly sends the unpaused voices through MixVoice, which resamples them, applies
 * the gains of their bus and adds them to a float accumulator. Voices refer to buses by id, so the
 * bus has to exist before Play, and destroying it ends its voices. Public calls that touch buses
 * or voices take lock_, while MixVoice relies on Render already holding it.
 */
#include "platform/dmusic/Mixer.h"

#include <algorithm>
#include <cmath>

namespace mixer
{
namespace
{
// Rates a sound may have; anything outside is refused rather than stepped through absurdly.
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 384000;
// Frames mixed per pass into the accumulator.
constexpr std::size_t kChunkFrames = 2048;
} // namespace

// 2000 hundredths are a factor of ten in amplitude: 0 gives 1.0, -600 about 0.5 and -2000 gives
// 0.1. At -10000 or below the result is exactly 0, which is how a full pan silences a channel.
float AmplitudeOf(long hundredthsDb)
{
    if (hundredthsDb <= -kMaxPan)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredthsDb) / 2000.0));
}

// A rate of zero or less becomes 44100, because Play divides by it.
Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 44100) {}

BusId Mixer::CreateBus()
{
    std::lock_guard guard(lock_);
    const BusId id = nextBus_++;
    buses_[id] = Bus{};
    return id;
}

void Mixer::DestroyBus(BusId bus)
{
    std::lock_guard guard(lock_);
    buses_.erase(bus);
    // Without this the voices would stay for good: Render skips a voice whose bus is missing, so
    // it would never finish and would keep its place among kMaxVoices.
    std::erase_if(voices_, [bus](const auto& entry) { return entry.second.start.bus == bus; });
}

void Mixer::SetBusGain(BusId bus, long hundredthsDb)
{
    std::lock_guard guard(lock_);
    const auto found = buses_.find(bus);
    if (found != buses_.end())
        found->second.gain = AmplitudeOf(std::clamp(hundredthsDb, kMinGain, 0L));
}

void Mixer::SetBusPan(BusId bus, long pan)
{
    std::lock_guard guard(lock_);
    const auto found = buses_.find(bus);
    if (found == buses_.end())
        return;
    pan = std::clamp(pan, -kMaxPan, kMaxPan);
    // Only the side away from the pan is turned down: a pan of 600 gives left about 0.5 and right
    // 1.0, and a pan of 0 leaves both at 1.0.
    found->second.panLeft = pan > 0 ? AmplitudeOf(-pan) : 1.0f;
    found->second.panRight = pan < 0 ? AmplitudeOf(pan) : 1.0f;
}

void Mixer::SetBusActive(BusId bus, bool active)
{
    std::lock_guard guard(lock_);
    const auto found = buses_.find(bus);
    if (found != buses_.end())
        found->second.active = active;
}

void Mixer::SetBusMono(BusId bus, bool mono)
{
    std::lock_guard guard(lock_);
    const auto found = buses_.find(bus);
    if (found != buses_.end())
        found->second.mono = mono;
}

bool Mixer::HasBus(BusId bus) const
{
    std::lock_guard guard(lock_);
    return buses_.contains(bus);
}

VoiceId Mixer::Play(const VoiceStart& start)
{
    const PcmSound* sound = start.sound.get();
    if (sound == nullptr || (sound->channels != 1 && sound->channels != 2) || sound->rate < kMinSourceRate ||
        sound->rate > kMaxSourceRate)
        return 0;
    const std::size_t frames = sound->Frames();
    // An empty sound would end at once, so it is refused unless held; a held one simply stays
    // silent at position 0.
    if (frames == 0 && !start.hold)
        return 0;

    std::lock_guard guard(lock_);
    if (!buses_.contains(start.bus) || voices_.size() >= kMaxVoices)
        return 0;

    Voice voice;
    voice.start = start;
    // Source frames to advance per output frame: a 22050 Hz sound on a 44100 Hz output steps by
    // 0.5, so each source frame lasts two output frames.
    voice.step = static_cast<double>(sound->rate) / static_cast<double>(outputRate_);
    voice.paused = start.paused;
    const std::uint32_t end =
        (start.loopEnd == 0 || start.loopEnd > frames) ? static_cast<std::uint32_t>(frames) : start.loopEnd;
    // A loop that starts at or past its end is dropped and the sound plays once. MixVoice depends
    // on this, since its wrap loop needs a loop length above zero to finish.
    if (start.repeats > 0 && start.loopStart < end)
    {
        voice.loopStart = start.loopStart;
        voice.loopEnd = end;
        voice.repeatsLeft = start.repeats;
    }
    const VoiceId id = nextVoice_++;
    voices_.emplace(id, std::move(voice));
    return id;
}

void Mixer::StopVoice(VoiceId voice)
{
    std::lock_guard guard(lock_);
    voices_.erase(voice);
}

std::size_t Mixer::StopWhere(std::uintptr_t owner, std::uintptr_t tag)
{
    std::lock_guard guard(lock_);
    return std::erase_if(voices_,
                         [owner, tag](const auto& entry)
                         {
                             const VoiceStart& start = entry.second.start;
                             // Tag 0 acts as a wildcard here, so voices started with tag 0 can't
                             // be picked out on their own; CountWhere uses the same match.
                             return start.owner == owner && (tag == 0 || start.tag == tag);
                         });
}

std::size_t Mixer::CountWhere(std::uintptr_t owner, std::uintptr_t tag) const
{
    std::lock_guard guard(lock_);
    return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(),
                                                  [owner, tag](const auto& entry)
                                                  {
                                                      const VoiceStart& start = entry.second.start;
                                                      return start.owner == owner &&
                                                             (tag == 0 || start.tag == tag);
                                                  }));
}

bool Mixer::IsPlaying(VoiceId voice) const
{
    std::lock_guard guard(lock_);
    // Paused voices and held ones resting at their end count as playing, because they stay in the
    // map until stopped.
    return voices_.contains(voice);
}

std::size_t Mixer::VoiceCount() const
{
    std::lock_guard guard(lock_);
    return voices_.size();
}

void Mixer::SetPaused(VoiceId voice, bool paused)
{
    std::lock_guard guard(lock_);
    const auto found = voices_.find(voice);
    if (found != voices_.end())
        found->second.paused = paused;
}

std::uint64_t Mixer::Position(VoiceId voice) const
{
    std::lock_guard guard(lock_);
    const auto found = voices_.find(voice);
    // The fraction is cut off. An ended or unknown voice also answers 0, so use IsPlaying to tell
    // it from one at the start.
    return found == voices_.end() ? 0 : static_cast<std::uint64_t>(found->second.position);
}

void Mixer::Seek(VoiceId voice, std::uint64_t frame)
{
    std::lock_guard guard(lock_);
    const auto found = voices_.find(voice);
    if (found == voices_.end())
        return;
    const std::size_t frames = found->second.start.sound->Frames();
    // Clamped to the end of the sound: a held voice rests there, any other ends at the next Render
    // that reaches it. The repeats left are not restored.
    found->second.position = static_cast<double>(std::min<std::uint64_t>(frame, frames));
}

void Mixer::MixVoice(Voice& voice, const Bus& bus, float* accumulator, std::size_t frames)
{
    const PcmSound& sound = *voice.start.sound;
    const std::size_t total = sound.Frames();
    const std::int16_t* samples = sound.samples.data();
    const bool stereo = sound.channels == 2;
    // An inactive bus gets gain 0 instead of being skipped, so its voices keep advancing and are
    // at the right place when it is switched on again.
    const float gain = bus.active ? bus.gain : 0.0f;
    const float gainLeft = gain * bus.panLeft;
    const float gainRight = gain * bus.panRight;

    for (std::size_t n = 0; n < frames; ++n)
    {
        // Checked before any sample is read, which also covers an empty held sound and a voice
        // moved to its end by Seek.
        if (voice.position >= static_cast<double>(total))
        {
            if (voice.start.hold)
                voice.position = static_cast<double>(total);
            else
                voice.finished = true;
            return;
        }
        const std::size_t index = static_cast<std::size_t>(voice.position);
        const float fraction = static_cast<float>(voice.position - static_cast<double>(index));
        std::size_t next = index + 1;
        // The neighbour for interpolation follows the path playback will take: the loop start
        // while repeats remain, otherwise the last frame again, so nothing past the samples is
        // read.
        if (voice.repeatsLeft > 0 && next >= voice.loopEnd)
            next = voice.loopStart;
        else if (next >= total)
            next = index;

        float left;
        float right;
        if (stereo)
        {
            const float l0 = samples[2 * index];
            const float r0 = samples[2 * index + 1];
            left = l0 + (samples[2 * next] - l0) * fraction;
            right = r0 + (samples[2 * next + 1] - r0) * fraction;
            if (bus.mono)
                left = right = 0.5f * (left + right);
        }
        else
        {
            const float s0 = samples[index];
            left = right = s0 + (samples[next] - s0) * fraction;
        }
        accumulator[2 * n] += left * gainLeft;
        accumulator[2 * n + 1] += right * gainRight;

        voice.position += voice.step;
        // Subtracting the loop length keeps the overshoot: with a loop from 2 to 6, position 6.5
        // becomes 2.5. It is a loop because one step may be longer than a short loop, and each
        // wrap uses up one repeat.
        while (voice.repeatsLeft > 0 && voice.position >= static_cast<double>(voice.loopEnd))
        {
            voice.position -= static_cast<double>(voice.loopEnd - voice.loopStart);
            if (voice.repeatsLeft != kRepeatForever)
                --voice.repeatsLeft;
        }
        // Marking the end here lets Render remove the voice in this pass, so it is no longer
        // counted as playing once its last frame is out.
        if (voice.position >= static_cast<double>(total) && !voice.start.hold)
        {
            voice.finished = true;
            return;
        }
    }
}

void Mixer::Render(std::int16_t* out, std::size_t frames)
{
    std::lock_guard guard(lock_);
    while (frames > 0)
    {
        // Large requests go in pieces that bound the accumulator: 5000 frames are mixed as 2048,
        // 2048 and 904. The lock is held across all of them, so control calls wait until the whole
        // request is done.
        const std::size_t chunk = std::min(frames, kChunkFrames);
        accumulator_.assign(2 * chunk, 0.0f);
        for (auto& [id, voice] : voices_)
        {
            if (voice.paused)
                continue;
            const auto bus = buses_.find(voice.start.bus);
            if (bus != buses_.end())
                MixVoice(voice, bus->second, accumulator_.data(), chunk);
        }
        // Finished voices are removed only after the walk, since erasing an entry inside the range
        // loop would invalidate its iterator.
        std::erase_if(voices_, [](const auto& entry) { return entry.second.finished; });
        // Clipping comes after all voices are summed and before the conversion, because a sum such
        // as 40000 does not fit in 16 bits; it comes out as 32767.
        for (std::size_t i = 0; i < 2 * chunk; ++i)
            out[i] = static_cast<std::int16_t>(std::lrint(std::clamp(accumulator_[i], -32768.0f, 32767.0f)));
        out += 2 * chunk;
        frames -= chunk;
    }
}

} // namespace mixer
