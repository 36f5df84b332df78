/*
 * Tests the software mixer on its own by rendering short sounds and measuring the 16-bit output. A
 * test builds a PcmSound, plays it as a voice on a bus and renders; a render moves the running
 * voices on by its number of frames, so successive renders in one test continue the same timeline.
 * Levels are compared in decibels between RMS values, pitch by counting zero crossings, and loops
 * and clipping frame by frame. Play answers 0 when it refuses a voice.
 */
#include "platform/dmusic/Mixer.h"
#include "tests/audio/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using namespace sound_fixtures;

// The output rate. A sound made at this rate needs no resampling, so one of its frames is one
// output frame and positions can be compared directly.
constexpr int kRate = 44100;

// The default peak of 16000 stays well inside the 16-bit range, so a single voice at full gain
// does not clip and its level can be measured.
std::shared_ptr<mixer::PcmSound> MonoSine(int rate, std::size_t frames, double frequency = 441.0,
                                          double peak = 16000.0)
{
    auto sound = std::make_shared<mixer::PcmSound>();
    sound->rate = rate;
    sound->channels = 1;
    sound->samples = Sine(frequency, rate, frames, peak);
    return sound;
}

// The output is interleaved with the left sample first, so frame i of channel c is at 2 * i + c.
std::vector<std::int16_t> Render(mixer::Mixer& mix, std::size_t frames)
{
    std::vector<std::int16_t> out(2 * frames);
    mix.Render(out.data(), frames);
    return out;
}

// Upward zero crossings of one channel.
int Crossings(const std::vector<std::int16_t>& out, int channel)
{
    int count = 0;
    // Starts at the second frame, as a frame is compared with the one before it. A sample of
    // exactly zero ends one crossing and cannot begin another, so it is not counted twice.
    for (std::size_t i = 2; i + 1 < out.size(); i += 2)
        if (out[i - 2 + channel] < 0 && out[i + channel] >= 0)
            ++count;
    return count;
}

// Gain and pan are in hundredths of a decibel, the expected levels in whole decibels.
struct LevelCase
{
    long gain;
    long pan;
    double leftDb; // expected level against the sound played at 0 dB, centre
    double rightDb;
};

class BusLevels : public ::testing::TestWithParam<LevelCase>
{
};

// GoogleTest accepts only letters, digits and underscores in these names, so the minus sign is
// spelled out: gain -900 with pan 2000 becomes gain_minus900_pan_2000.
std::string LevelCaseName(const ::testing::TestParamInfo<LevelCase>& info)
{
    auto number = [](long value) { return (value < 0 ? "minus" : "") + std::to_string(std::abs(value)); };
    return "gain_" + number(info.param.gain) + "_pan_" + number(info.param.pan);
}

TEST_P(BusLevels, GainAndPanAreHundredthsOfADecibel)
{
    const LevelCase& c = GetParam();
    mixer::Mixer mix(kRate);
    const mixer::BusId reference = mix.CreateBus();
    const mixer::BusId bus = mix.CreateBus();
    mix.SetBusGain(bus, c.gain);
    mix.SetBusPan(bus, c.pan);
    // Exactly as long as one render below, so the reference voice has ended before the second
    // render and adds nothing to it.
    const auto sound = MonoSine(kRate, kRate / 2);

    ASSERT_NE(mix.Play({.sound = sound, .bus = reference}), 0u);
    const auto referenceMix = Render(mix, kRate / 2);
    ASSERT_NE(mix.Play({.sound = sound, .bus = bus}), 0u);
    const auto busMix = Render(mix, kRate / 2);

    const double base = Rms(referenceMix, 0, 0, kRate / 2);
    const double left = DecibelsBetween(Rms(busMix, 0, 0, kRate / 2), base);
    const double right = DecibelsBetween(Rms(busMix, 1, 0, kRate / 2), base);
    // An expected -200 stands for silence, where no exact level can be measured; lying below -150
    // is enough.
    if (c.leftDb < -150)
        EXPECT_LT(left, -150);
    else
        EXPECT_NEAR(left, c.leftDb, 0.2);
    if (c.rightDb < -150)
        EXPECT_LT(right, -150);
    else
        EXPECT_NEAR(right, c.rightDb, 0.2);
}

// Gain lowers both channels, pan the one opposite to its direction, and the two add up: gain -900
// with pan 2000 gives -9 dB on the right and -9 - 20 = -29 dB on the left.
INSTANTIATE_TEST_SUITE_P(Mixer, BusLevels,
                         ::testing::Values(LevelCase{0, 0, 0.0, 0.0}, LevelCase{-3000, 0, -30.0, -30.0},
                                           LevelCase{-600, 0, -6.0, -6.0}, LevelCase{0, -5000, 0.0, -50.0},
                                           LevelCase{0, 5000, -50.0, 0.0}, LevelCase{-900, 2000, -29.0, -9.0},
                                           LevelCase{0, -10000, 0.0, -200.0},
                                           // Out of range: clamped to full gain and the full pan.
                                           LevelCase{0, 30000, -200.0, 0.0}, LevelCase{500, 0, 0.0, 0.0}),
                         LevelCaseName);

TEST(Mixer, ResamplesEachRateToTheOutputRate)
{
    for (const int rate : {8000, 11025, 22050, 44100, 48000})
    {
        SCOPED_TRACE(rate);
        mixer::Mixer mix(kRate);
        const mixer::BusId bus = mix.CreateBus();
        // One second of a 441 Hz tone lasts one second of output, with 441 cycles.
        const mixer::VoiceId voice =
            mix.Play({.sound = MonoSine(rate, static_cast<std::size_t>(rate)), .bus = bus});
        ASSERT_NE(voice, 0u);
        // Stops 64 frames short of one second, and the render of 128 below ends 64 frames after
        // it. The voice must therefore end within 64 frames of its nominal length at each source
        // rate.
        const auto out = Render(mix, kRate - 64);
        EXPECT_TRUE(mix.IsPlaying(voice));
        EXPECT_NEAR(Crossings(out, 0), 441, 1);
        Render(mix, 128);
        EXPECT_FALSE(mix.IsPlaying(voice));
    }
}

TEST(Mixer, StereoSoundsKeepTheirChannelsUnlessTheBusIsMono)
{
    auto sound = std::make_shared<mixer::PcmSound>();
    sound->rate = 48000;
    sound->channels = 2;
    // The left channel carries the tone and the right one is zero, so sound on the right can come
    // only from mixing the channels.
    for (const std::int16_t sample : Sine(441.0, 48000, 48000))
    {
        sound->samples.push_back(sample);
        sound->samples.push_back(0);
    }
    mixer::Mixer mix(kRate);
    const mixer::BusId bus = mix.CreateBus();
    mix.Play({.sound = sound, .bus = bus});
    auto out = Render(mix, kRate / 4);
    EXPECT_GT(Rms(out, 0, 0, kRate / 4), 10000.0);
    EXPECT_EQ(Rms(out, 1, 0, kRate / 4), 0.0);

    // Applies to the voice that is already playing, which the next render continues.
    mix.SetBusMono(bus, true);
    out = Render(mix, kRate / 4);
    EXPECT_NEAR(DecibelsBetween(Rms(out, 0, 0, kRate / 4), Rms(out, 1, 0, kRate / 4)), 0.0, 0.01);
    EXPECT_GT(Rms(out, 1, 0, kRate / 4), 5000.0);
}

TEST(Mixer, RepeatsPlayTheLoopAgainThenTheRest)
{
    // A ramp 0..999 with a loop over frames 200..400 played twice more: 1000 + 2 x 200 frames.
    auto ramp = std::make_shared<mixer::PcmSound>();
    ramp->rate = kRate;
    ramp->channels = 1;
    for (int i = 0; i < 1000; ++i)
        ramp->samples.push_back(static_cast<std::int16_t>(i));
    mixer::Mixer mix(kRate);
    const mixer::BusId bus = mix.CreateBus();
    // The repeats count the additional passes, and the loop end is exclusive: frame 399 is
    // followed by frame 200.
    mix.Play({.sound = ramp, .bus = bus, .loopStart = 200, .loopEnd = 400, .repeats = 2});
    const auto out = Render(mix, 1500);
    std::vector<int> expected;
    for (int i = 0; i < 400; ++i)
        expected.push_back(i);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 200; i < 400; ++i)
            expected.push_back(i);
    for (int i = 400; i < 1000; ++i)
        expected.push_back(i);
    // The ramp and its loops take 1400 frames, so the last 100 are expected to be silent.
    expected.resize(1500, 0);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(out[2 * i], expected[i]) << "frame " << i;
    EXPECT_EQ(mix.VoiceCount(), 0u);
}

TEST(Mixer, OverlappingVoicesAddAndClipInsteadOfWrapping)
{
    mixer::Mixer mix(kRate);
    const mixer::BusId bus = mix.CreateBus();
    const auto loud = MonoSine(kRate, kRate, 441.0, 30000.0);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(mix.Play({.sound = loud, .bus = bus}), 0u);
    const auto out = Render(mix, kRate / 10);
    const auto tone = Sine(441.0, kRate, kRate / 10, 30000.0);
    int clipped = 0;
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        // Added as int: three samples of 30000 make 90000, which is held at 32767, while a 16-bit
        // sum would wrap round to 24464.
        const int sum = 3 * tone[i];
        const int expected = std::clamp(sum, -32768, 32767);
        ASSERT_NEAR(out[2 * i], expected, 2) << "frame " << i;
        clipped += std::abs(sum) > 32767;
    }
    // Without a sample over the limit the loop above would have passed without showing any
    // clipping.
    EXPECT_GT(clipped, 0);
}

TEST(Mixer, RefusesVoicesBeyondItsCapacityAndUnusableSounds)
{
    mixer::Mixer mix(kRate);
    const mixer::BusId bus = mix.CreateBus();
    const auto sound = MonoSine(kRate, 1000);
    for (std::size_t i = 0; i < mixer::kMaxVoices; ++i)
        ASSERT_NE(mix.Play({.sound = sound, .bus = bus}), 0u);
    EXPECT_EQ(mix.Play({.sound = sound, .bus = bus}), 0u);
    // Playing the voices to their end frees the places they took.
    Render(mix, 1000);
    EXPECT_EQ(mix.VoiceCount(), 0u);

    // Each copy spoils a single property, so each refusal has one possible cause.
    auto empty = std::make_shared<mixer::PcmSound>(*sound);
    empty->samples.clear();
    auto badRate = std::make_shared<mixer::PcmSound>(*sound);
    badRate->rate = 0;
    auto badChannels = std::make_shared<mixer::PcmSound>(*sound);
    badChannels->channels = 3;
    for (const auto& unusable : {empty, badRate, badChannels})
        EXPECT_EQ(mix.Play({.sound = unusable, .bus = bus}), 0u);
    EXPECT_EQ(mix.Play({.sound = sound, .bus = bus + 100}), 0u);
}

TEST(Mixer, InactiveBusIsSilentWhileItsVoicesAdvance)
{
    mixer::Mixer mix(kRate);
    const mixer::BusId bus = mix.CreateBus();
    const mixer::VoiceId voice = mix.Play({.sound = MonoSine(kRate, kRate), .bus = bus, .hold = true});
    mix.SetBusActive(bus, false);
    auto out = Render(mix, 1000);
    EXPECT_EQ(Rms(out, 0, 0, 1000), 0.0);
    // The position moves although nothing is heard, so the tone goes on from frame 1000 once the
    // bus is active again.
    EXPECT_EQ(mix.Position(voice), 1000u);
    mix.SetBusActive(bus, true);
    out = Render(mix, 1000);
    EXPECT_GT(Rms(out, 0, 0, 1000), 1000.0);
}

TEST(Mixer, HeldVoicePausesSeeksAndStaysAtItsEnd)
{
    mixer::Mixer mix(kRate);
    const mixer::BusId bus = mix.CreateBus();
    const mixer::VoiceId voice =
        mix.Play({.sound = MonoSine(kRate, 2000), .bus = bus, .hold = true, .paused = true});
    auto out = Render(mix, 500);
    EXPECT_EQ(mix.Position(voice), 0u);
    EXPECT_EQ(Rms(out, 0, 0, 500), 0.0);

    mix.SetPaused(voice, false);
    Render(mix, 500);
    EXPECT_EQ(mix.Position(voice), 500u);
    // Only 200 of the 2000 frames remain, so the next render runs past the end. A held voice waits
    // there instead of being dropped, and it can still be moved by a seek.
    mix.Seek(voice, 1800);
    Render(mix, 1000);
    EXPECT_TRUE(mix.IsPlaying(voice));
    EXPECT_EQ(mix.Position(voice), 2000u);
    mix.Seek(voice, 99999);
    EXPECT_EQ(mix.Position(voice), 2000u);
    mix.Seek(voice, 0);
    EXPECT_EQ(mix.Position(voice), 0u);
}

TEST(Mixer, StopsVoicesByOwnerAndTagAndWithTheirBus)
{
    mixer::Mixer mix(kRate);
    const mixer::BusId first = mix.CreateBus();
    const mixer::BusId second = mix.CreateBus();
    const auto sound = MonoSine(kRate, kRate);
    mix.Play({.sound = sound, .bus = first, .owner = 1, .tag = 10});
    mix.Play({.sound = sound, .bus = first, .owner = 1, .tag = 10});
    mix.Play({.sound = sound, .bus = first, .owner = 1, .tag = 11});
    mix.Play({.sound = sound, .bus = second, .owner = 2, .tag = 10});
    EXPECT_EQ(mix.CountWhere(1, 10), 2u);
    EXPECT_EQ(mix.StopWhere(1, 10), 2u);
    // Tag 0 matches any tag: the voice with tag 11 is the last one of owner 1, and it is counted.
    EXPECT_EQ(mix.CountWhere(1, 0), 1u);
    EXPECT_EQ(mix.StopWhere(1, 0), 1u);
    EXPECT_EQ(mix.VoiceCount(), 1u);
    // Destroying a bus takes its voices along, here the one of owner 2 that the stops above left
    // alone.
    mix.DestroyBus(second);
    EXPECT_EQ(mix.VoiceCount(), 0u);
    EXPECT_FALSE(mix.HasBus(second));
}

} // namespace
