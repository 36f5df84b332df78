/*
 * Loading a track tears down the DirectShow filter graph, builds a new one, extracts the MP3 to a
 * temp file and renders that file into the graph. InitAudioBGM must come first because it starts
 * COM, and ShutdownAudioBGM releases the interfaces before it ends COM. After a load, LoopAudioBGM
 * is meant to be polled, while PauseAudioBGM, StopAudioBGM and IsPaused ask the graph for its
 * state instead of relying on a remembered one. They share the interface pointers and
 * m_stopPosition, which a load sets and the loop check compares against.
 */
#include "audio/Audio.h"
#include "audio/ReleaseAndClear.h"

#include "platform/win32/RegistryStore.h"
#include "shell/core/AppState.h"
#include "shell/core/Archive.h"
#include "shell/core/Trace.h"

#include <cstdio>
#include <cstring>
#include <string>

using audio::ReleaseAndClear;

namespace
{
// DirectShow media time counts units of 100 ns, so 500000 units are 0.05 s.
constexpr LONGLONG kLoopLeadTime = 500000; // 50 ms in media time
constexpr const char* kTempFileName = "00000001.tmp";
static_assert(std::char_traits<char>::length(kTempFileName) <= win32::GameLocationLongestFileName,
              "the installation folder's limit must leave room for the temp file");

// Pairs a track id with its file's name in the music archive.
struct TrackFile
{
    TrackId id;
    const char* fileName;
};
// The first row doubles as the fallback in GetTrackFileName, so the title track must stay first.
// Each name must fit the 64-character buffer that SetupAudioBGM passes, terminator included.
constexpr TrackFile kTrackFiles[] = {{kTitleTrack, "TRACK07.mp3"},
                                     {kConfigurationTrack, "TRACK10.mp3"},
                                     {kMissionTrack, "TRACK11.mp3"},
                                     {kCreditsTrack, "vortane.mp3"}};

// Reports message, with the track's file name put in for its %s, under name.
void ReportTrackError(const char* format, const char* fileName, const char* name)
{
    // snprintf cuts an overlong text to 127 characters and still terminates it.
    char message[128];
    std::snprintf(message, sizeof message, format, fileName);
    ReportError(message, name);
}
} // namespace

CAudio::CAudio()
    : m_currentTrack(kTitleTrack), m_graph(nullptr), m_control(nullptr), m_event(nullptr),
      m_position(nullptr), m_seeking(nullptr)
{
}

HRESULT CAudio::InitAudioBGM()
{
    TraceMessage("Entering CAudio::InitAudioBGM!", "CAudio::InitAudioBGM", 1);
    // COM has to be running on this thread before InitializeAudio can create the filter graph.
    CoInitialize(nullptr);
    InitializeAudio();
    TraceMessage("Leaving CAudio::InitAudioBGM!", "CAudio::InitAudioBGM", 0);
    return S_OK;
}

HRESULT CAudio::ShutdownAudioBGM()
{
    TraceMessage("Entering CAudio::ShutdownAudioBGM!", "CAudio::ShutdownAudioBGM", 1);
    // The interfaces go while COM is still up; releasing them after CoUninitialize would call into
    // objects whose library may be unloaded.
    CleanUpAudio();
    CoUninitialize();
    TraceMessage("Leaving CAudio::ShutdownAudioBGM!", "CAudio::ShutdownAudioBGM", 0);
    return S_OK;
}

// Overwrites the interface pointers without releasing them, so CleanUpAudio must run before any
// repeated call, as SetupAudioBGM does. It answers S_OK even when no graph could be made.
HRESULT CAudio::InitializeAudio()
{
    TraceMessage("Entering CAudio::InitializeAudio!", "CAudio::InitializeAudio", 1);
    // A graph or interface that cannot be had stays null; the track operations check for them.
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&m_graph))))
    {
        // Each successful QueryInterface adds a reference of its own, which CleanUpAudio gives
        // back separately from the graph's.
        m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
        m_graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_event));
        m_graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&m_position));
        m_graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_seeking));
    }
    TraceMessage("Leaving CAudio::InitializeAudio!", "CAudio::InitializeAudio", 0);
    return S_OK;
}

// Can be called repeatedly or after a partial start, since null pointers are skipped and released
// ones are cleared.
HRESULT CAudio::CleanUpAudio()
{
    TraceMessage("Entering CAudio::CleanUpAudio!", "CAudio::CleanUpAudio", 1);
    ReleaseAndClear(m_seeking);
    ReleaseAndClear(m_position);
    ReleaseAndClear(m_event);
    ReleaseAndClear(m_control);
    ReleaseAndClear(m_graph);
    TraceMessage("Leaving CAudio::CleanUpAudio!", "CAudio::CleanUpAudio", 0);
    return S_OK;
}

HRESULT CAudio::GetTrackFileName(TrackId id, char* name)
{
    // Starts from the title track and lets a matching row replace it: id 402 gives TRACK11.mp3,
    // while 999 matches nothing and keeps TRACK07.mp3.
    const char* fileName = kTrackFiles[0].fileName;
    for (const TrackFile& track : kTrackFiles)
        if (track.id == id)
            fileName = track.fileName;
    std::strcpy(name, fileName);
    return S_OK;
}

// Each failing step reports its own message and returns at once, leaving the graph as far as it
// was built; the next load or CleanUpAudio releases it.
HRESULT CAudio::SetupAudioBGM(TrackId id)
{
    const char* const name = "CAudio::SetupAudioBGM";
    TraceMessage("Entering CAudio::SetupAudioBGM!", name, 1);

    // The old graph goes before the temp file is rewritten, so nothing holds it open meanwhile.
    CleanUpAudio();
    // A fresh graph for each track means no filters from the previous file remain in it.
    InitializeAudio();
    // Recorded before the file is extracted, so GetCurrentTrack names the requested track even
    // when the load then fails.
    m_currentTrack = id;

    char fileName[64];
    GetTrackFileName(id, fileName);
    const std::string tempPath = AppState::InstallFolder + kTempFileName;

    HRESULT result = CreateTempAudioFileFromDAT(fileName, tempPath.c_str());
    if (FAILED(result))
    {
        ReportTrackError("Access BGM File Failed:  '%s'", fileName, name);
        return result;
    }

    // Without a graph, or with a temp path too long to hand over, the track cannot be rendered.
    if (!HasInterfaces() ||
        MultiByteToWideChar(CP_ACP, 0, tempPath.c_str(), -1, m_tempFilePath, static_cast<int>(MAX_PATH)) == 0)
    {
        // The conversion counts the terminator, so a path needing more than MAX_PATH wide
        // characters makes it return 0 and ends here.
        ReportTrackError("Render Audio File Failed:  '%s'", fileName, name);
        return E_FAIL;
    }
    // RenderFile picks and connects the filters needed to play the file; nothing plays until Run.
    result = m_graph->RenderFile(m_tempFilePath, nullptr);
    if (FAILED(result))
    {
        ReportTrackError("Render Audio File Failed:  '%s'", fileName, name);
        return result;
    }

    m_loopStart = 0;
    // The stop position of a newly rendered file is its end. For a track of 180 s that is
    // 1800000000, and the lead time brings it down to 1799500000, so the poll can rewind before
    // playback runs out.
    result = m_seeking->GetStopPosition(&m_stopPosition);
    if (FAILED(result))
    {
        ReportError("GetStopPosition Failure", name);
        return result;
    }
    m_stopPosition -= kLoopLeadTime;

    result = m_control->Run();
    if (FAILED(result))
    {
        ReportError("Run failure!", name);
        return result;
    }
    // A state change still under way, or one that could not cue, counts as done.
    result = m_control->GetState(10000, &m_graphState);
    if (FAILED(result))
    {
        ReportError("State paused/in transition/failure!", name);
        return result;
    }
    // Run followed by Pause leaves the graph cued, so the first PauseAudioBGM call finds it paused
    // and starts the music.
    if (m_graphState == State_Running)
    {
        result = m_control->Pause();
        if (FAILED(result))
        {
            ReportError("Pause failure!", name);
            return result;
        }
    }
    TraceMessage("Leaving CAudio::SetupAudioBGM!", name, 0);
    return S_OK;
}

// Has to be called regularly while music plays: the rewind happens only when a call finds the
// position inside the last 50 ms or past it. Without interfaces it does nothing and succeeds.
HRESULT CAudio::LoopAudioBGM()
{
    const char* const name = "CAudio::LoopAudioBGM";
    TraceMessage("Entering CAudio::LoopAudioBGM!", name, 1);
    if (HasInterfaces())
    {
        HRESULT result = m_seeking->GetCurrentPosition(&m_currentPosition);
        if (FAILED(result))
        {
            ReportError("GetCurrentPosition Failure!", name);
            return result;
        }
        if (m_currentPosition >= m_stopPosition)
        {
            // Only the current position moves, to m_loopStart, which is 0; the stop position is
            // left alone. NoFlush lets data already queued in the graph play out instead of being
            // cut off at the jump.
            result =
                m_seeking->SetPositions(&m_loopStart, AM_SEEKING_AbsolutePositioning | AM_SEEKING_NoFlush,
                                        nullptr, AM_SEEKING_NoPositioning);
            if (FAILED(result))
            {
                ReportError("SetPositions Failure!", name);
                return result;
            }
        }
    }
    TraceMessage("Leaving CAudio::LoopAudioBGM!", name, 0);
    return S_OK;
}

HRESULT CAudio::PauseAudioBGM()
{
    if (!HasInterfaces())
        return S_OK;
    // A timeout of 0 asks without waiting. A graph still changing state answers with a success
    // code other than S_OK, so the test is against S_OK rather than FAILED, and nothing is toggled
    // in that case.
    HRESULT result = m_control->GetState(0, &m_graphState);
    if (result != S_OK)
        return result;
    if (m_graphState == State_Running)
    {
        result = m_control->Pause();
        if (FAILED(result))
        {
            ReportError("Pause failure!", "CAudio::PauseAudioBGM");
            return result;
        }
    }
    else if (m_graphState == State_Paused)
    {
        result = m_control->Run();
        if (FAILED(result))
        {
            ReportError("Run failure!", "CAudio::PauseAudioBGM");
            return result;
        }
    }
    return S_OK;
}

HRESULT CAudio::StopAudioBGM()
{
    const char* const name = "CAudio::StopAudioBGM";
    TraceMessage("Entering CAudio::StopAudioBGM!", name, 1);
    if (HasInterfaces())
    {
        HRESULT result = m_control->GetState(0, &m_graphState);
        if (result != S_OK)
        {
            TraceMessage("Undetermined State - Leaving StopAudioBGM!", name, 0);
            return result;
        }
        // Stopping keeps the graph and its rendered file; only CleanUpAudio lets them go.
        if (m_graphState != State_Stopped)
        {
            result = m_control->Stop();
            if (FAILED(result))
            {
                ReportError("Stop Failure!", name);
                return result;
            }
        }
    }
    TraceMessage("Leaving CAudio::StopAudioBGM!", name, 0);
    return S_OK;
}

bool CAudio::IsPaused()
{
    if (!HasInterfaces())
        return false;
    // Answers false while a state change is under way, because GetState then returns something
    // other than S_OK. The query also refreshes m_graphState.
    return m_control->GetState(0, &m_graphState) == S_OK && m_graphState == State_Paused;
}
