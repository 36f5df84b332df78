/*
 * Hands out one shared stereo mixer, either fed to an SDL audio device or rendered on request for
 * tests. AcquireOutput prefers the offline mixer when one is set, then a device mixer that
 * somebody still holds, and opens a device only when there is neither. SDL's audio thread pulls
 * samples through FillFromMixer, while outputLock guards the pointers that decide which mixer a
 * caller gets.
 */
#include "platform/dmusic/AudioOutput.h"

#include "platform/dmusic/testing.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

namespace mixer
{
namespace
{
constexpr int kDeviceFrames = 1024;

// A mixer fed to an SDL audio device. The device is closed before the mixer goes, so the device's
// thread never renders from a destroyed mixer.
struct DeviceOutput
{
    Mixer mixer{kOutputRate};
    SDL_AudioDeviceID device = 0;

    // A nonzero device means the open succeeded, so the audio subsystem is given back here; after
    // a failed open OpenDevice has already done that.
    ~DeviceOutput()
    {
        if (device != 0)
        {
            SDL_CloseAudioDevice(device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
};

void FillFromMixer(void* user, Uint8* stream, int length)
{
    // SDL gives the length in bytes and a stereo 16-bit frame takes 4 of them, so 4096 bytes ask
    // for 1024 frames.
    static_cast<Mixer*>(user)->Render(reinterpret_cast<std::int16_t*>(stream),
                                      static_cast<std::size_t>(length) / (2 * sizeof(std::int16_t)));
}

std::shared_ptr<Mixer> OpenDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        std::fprintf(stderr, "audio: %s\n", SDL_GetError());
        return nullptr;
    }
    auto output = std::make_shared<DeviceOutput>();
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceFrames;
    wanted.callback = FillFromMixer;
    wanted.userdata = &output->mixer;
    SDL_AudioSpec obtained{};
    output->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output->device == 0)
    {
        std::fprintf(stderr, "audio: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(output->device, 0);
    // The result points at the mixer but shares ownership of the whole DeviceOutput, so dropping
    // the last copy closes the device.
    return std::shared_ptr<Mixer>(output, &output->mixer);
}

std::mutex outputLock;
std::weak_ptr<Mixer> sharedOutput;
std::shared_ptr<Mixer> offlineOutput;
} // namespace

std::shared_ptr<Mixer> AcquireOutput()
{
    std::lock_guard guard(outputLock);
    if (offlineOutput)
        return offlineOutput;
    std::shared_ptr<Mixer> output = sharedOutput.lock();
    if (!output)
    {
        output = OpenDevice();
        // Held weakly so that the users alone keep the device open; after a failed open it is
        // empty and the next call tries again.
        sharedOutput = output;
    }
    return output;
}

namespace testing
{
Mixer& UseOfflineOutput()
{
    std::lock_guard guard(outputLock);
    offlineOutput = std::make_shared<Mixer>(kOutputRate);
    return *offlineOutput;
}

void UseDeviceOutput()
{
    std::lock_guard guard(outputLock);
    offlineOutput.reset();
}

std::vector<std::int16_t> RenderOffline(std::size_t frames)
{
    std::shared_ptr<Mixer> output;
    {
        std::lock_guard guard(outputLock);
        output = offlineOutput;
    }
    // Zero-filled, so without an offline mixer the caller gets silence of the requested length.
    std::vector<std::int16_t> samples(2 * frames);
    if (output)
        output->Render(samples.data(), frames);
    return samples;
}
} // namespace testing

} // namespace mixer
