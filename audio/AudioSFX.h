// The sound-effect player: the 14 effects loaded once from the effects archive, played through a
// fixed set of audio paths; a world sound's path is chosen from where it is relative to the
// listener. Two looping effects (the engine hum and the low-health alarm) play as drones.
#pragma once

#include "platform/d3dx/d3dx8math.h"
#include "platform/dmusic/dmusic.h"

#include <cstdint>
#include <memory>

using SfxId = std::int32_t;
constexpr int kSfxCount = 14;

using DroneMode = std::int32_t;
constexpr DroneMode kDroneReduced = 1000;    // volume factor 0.75
constexpr DroneMode kDroneFull = 1001;       // factor 1
constexpr DroneMode kDroneLowest = 1002;     // factor 0: the initial and reset mode
constexpr DroneMode kDroneByDistance = 1003; // factor set by SetDroneDistance

using DroneStopCode = std::int32_t;
constexpr DroneStopCode kDronePause = 2000; // stopped, still active
constexpr DroneStopCode kDroneStop = 2001;  // stopped and inactive

namespace audiotest
{
struct EffectPlayerAccess;
}

class CAudioSFX
{
public:
    CAudioSFX();
    CAudioSFX(const CAudioSFX&) = delete;
    CAudioSFX& operator=(const CAudioSFX&) = delete;

    // Builds the performance, the paths and the loader and loads the 14 effects, at effect volume
    // 0..100.
    HRESULT InitializeAudio(int volume);
    HRESULT ShutdownAudio();
    HRESULT ShutdownInitializeAudio();
    HRESULT StopAllSounds();
    // The effect's file name; an id outside 0..13 leaves name untouched.
    void GetSFXFileName(SfxId id, WCHAR* name);

    void PlayAudioSFX(SfxId id, const D3DXVECTOR3& position);
    void PlayVoiceSFX(SfxId id);
    void PlaySegmentOnPath(SfxId id, IDirectMusicAudioPath8* path);
    void SetSFXVolume(int volume);

    void EnableDrone(int drone);
    void StartDrones();
    void StopDrones(DroneStopCode code);
    void ResetDrones();
    void SetDroneMode(int drone, DroneMode mode);
    void SetDroneDistance(int drone, const D3DXVECTOR3& a, const D3DXVECTOR3& b, float range);
    void TogglePause();
    bool IsPaused() const { return m_paused != 0; }

    int GetVolume() const { return m_volume; }
    bool IsDroneActive(int drone) const { return m_drones[drone].active != 0; }
    float GetDroneFactor(int drone) const { return m_drones[drone].factor; }
    DroneMode GetDroneMode(int drone) const { return m_drones[drone].mode; }
    IDirectMusicPerformance8* GetPerformance() const { return m_performance; }
    IDirectMusicSegment8* GetEffect(SfxId id) const { return m_effects[id]; }

private:
    friend struct audiotest::EffectPlayerAccess; // audio/testing.h

    struct Drone
    {
        BYTE active = 0;
        float factor = 0.0f;
        DroneMode mode = kDroneLowest;
    };

    // Releases and clears everything held, effects while the performance still exists.
    void ReleaseAll();
    // Runs the clean-up after a failed start, reports message and answers E_FAIL.
    HRESULT FailStart(const char* message);
    HRESULT CreatePath(BOOL active, IDirectMusicAudioPath8*& path, LONG volume, const char* failure);
    HRESULT CreatePannedPath(IDirectMusicAudioPath8*& path, IDirectSoundBuffer8*& buffer, LONG pan,
                             const char* createFailure, const char* bufferFailure);
    HRESULT LoadEffect(SfxId id);
    void SetDroneVolume(int drone);

    WCHAR m_fileName[64] = {};
    DWORD m_bufferIndex = 0;
    int m_volume = 0;
    Drone m_drones[2];
    BYTE m_paused = 0;
    bool m_comInitialized = false;
    IDirectMusicPerformance8* m_performance = nullptr;
    IDirectMusicLoader8* m_loader = nullptr;
    IDirectMusicSegment8* m_effects[kSfxCount] = {};
    // The stored files the effects were made from, kept for the rest of the run.
    std::unique_ptr<BYTE[]> m_effectData[kSfxCount];
    IDirectMusicAudioPath8* m_defaultPath = nullptr;
    IDirectMusicAudioPath8* m_behindPath = nullptr;
    IDirectMusicAudioPath8* m_leftPath = nullptr;
    IDirectMusicAudioPath8* m_rightPath = nullptr;
    IDirectMusicAudioPath8* m_voicePath = nullptr;
    IDirectMusicAudioPath8* m_dronePaths[2] = {};
    IDirectSoundBuffer8* m_leftBuffer = nullptr;
    IDirectSoundBuffer8* m_rightBuffer = nullptr;
};

extern CAudioSFX AudioSFX;

// Effect volume v (0..100) as a path volume in hundredths of a decibel: v x 30 - 3000.
constexpr LONG EffectPathVolume(int volume)
{
    return volume * 30 - 3000;
}
