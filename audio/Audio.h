// The music player: one background track at a time, extracted from the music archive to a temp
// file and played looped through a filter graph that the player polls once per frame.
#pragma once

#include "platform/dshow/dshow.h"
#include "platform/win32/win32.h"

#include <cstdint>

using TrackId = std::int32_t;

constexpr TrackId kTitleTrack = 400;
constexpr TrackId kConfigurationTrack = 401;
constexpr TrackId kMissionTrack = 402;
constexpr TrackId kCreditsTrack = 403;

class CAudio
{
public:
    CAudio();
    CAudio(const CAudio&) = delete;
    CAudio& operator=(const CAudio&) = delete;

    HRESULT InitAudioBGM();
    HRESULT ShutdownAudioBGM();
    HRESULT InitializeAudio();
    HRESULT CleanUpAudio();
    // Copies the track's file name into name (at least 64 characters); an unknown id names the
    // title track's file.
    HRESULT GetTrackFileName(TrackId id, char* name);
    // Loads the track and leaves it paused at its start.
    HRESULT SetupAudioBGM(TrackId id);
    // Rewinds the track once it has reached its stop position (50 ms before its end).
    HRESULT LoopAudioBGM();
    // Toggles running and paused.
    HRESULT PauseAudioBGM();
    HRESULT StopAudioBGM();
    bool IsPaused();

    TrackId GetCurrentTrack() const { return m_currentTrack; }
    LONGLONG GetStopPosition() const { return m_stopPosition; }
    // The position the last loop check read.
    LONGLONG GetCurrentPosition() const { return m_currentPosition; }
    bool HasGraph() const { return m_graph != nullptr; }

private:
    // Graph and the interfaces every track operation needs.
    bool HasInterfaces() const { return m_graph && m_control && m_seeking; }

    WCHAR m_tempFilePath[MAX_PATH] = {};
    TrackId m_currentTrack;
    OAFilterState m_graphState = State_Stopped;
    LONGLONG m_loopStart = 0;
    LONGLONG m_currentPosition = 0;
    LONGLONG m_stopPosition = 0;
    IGraphBuilder* m_graph;
    IMediaControl* m_control;
    IMediaEvent* m_event;
    IMediaPosition* m_position;
    IMediaSeeking* m_seeking;
};

extern CAudio Audio;
