// The DirectShow interface the music player is written against: a filter graph that renders a
// file, its control (run, pause, stop, state) and its seeking in units of 100 nanoseconds.
#pragma once

#include "platform/com/com.h"

using REFERENCE_TIME = LONGLONG;
using OAFilterState = LONG;

// Filter states.
constexpr OAFilterState State_Stopped = 0;
constexpr OAFilterState State_Paused = 1;
constexpr OAFilterState State_Running = 2;

// Seeking flags.
constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;
constexpr DWORD AM_SEEKING_NoFlush = 0x20;

// Successes that are not S_OK: a state change still under way, or a pause that could not cue.
constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040101;
constexpr HRESULT VFW_S_CANT_CUE = 0x00040102;

// Failures of this layer.
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040301u);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040302u);
constexpr HRESULT VFW_E_ALREADY_RENDERED = static_cast<HRESULT>(0x80040303u);
constexpr HRESULT VFW_E_NO_AUDIO_DEVICE = static_cast<HRESULT>(0x80040304u);

extern const CLSID CLSID_FilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEvent;
extern const IID IID_IMediaPosition;
extern const IID IID_IMediaSeeking;

struct IGraphBuilder : IUnknown
{
    // Builds the graph that plays file: an MP3 stream, recognised by its content whatever the
    // file is called. Playing lists are not offered (playList must be null).
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
};

struct IMediaControl : IUnknown
{
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG timeoutMs, OAFilterState* state) = 0;
};

// Event notification and the older position interface: held by the player, never read.
struct IMediaEvent : IUnknown
{
};

struct IMediaPosition : IUnknown
{
};

struct IMediaSeeking : IUnknown
{
    virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
    virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
};

namespace dshow
{
// Class factory of the filter graph, as the COM class table calls it: the real graph, or under
// test the fake one (platform/dshow/testing.h).
HRESULT CreateFilterGraph(REFIID iid, void** object);
} // namespace dshow
