// The DirectMusic and DirectSound interface the sound-effect player is written against: a
// performance with audio paths, a loader that makes segments from WAV files in memory, and the sound
// buffer of a path for its pan. Volumes and pans are in hundredths of a decibel.
#pragma once

#include "platform/com/com.h"

using MUSIC_TIME = LONG;
using REFERENCE_TIME = LONGLONG;

struct IDirectMusic;
struct IDirectSound;
struct IDirectMusicSegmentState;
struct DMUS_AUDIOPARAMS;

// Audio path types and performance set-up flags.
constexpr DWORD DMUS_APATH_DYNAMIC_MONO = 6;
constexpr DWORD DMUS_AUDIOF_STREAMING = 0x20;
constexpr DWORD DMUS_AUDIOF_BUFFERS = 0x40;

// Object description.
constexpr DWORD DMUS_OBJ_CLASS = 0x2;
constexpr DWORD DMUS_OBJ_MEMORY = 0x400;

// Objects in a path.
constexpr DWORD DMUS_PCHANNEL_ALL = 0xFFFFFFFBu;
constexpr DWORD DMUS_PATH_BUFFER = 0x6000;

// Playing.
constexpr DWORD DMUS_SEGF_SECONDARY = 0x80;
constexpr DWORD DMUS_SEG_REPEAT_INFINITE = 0xFFFFFFFFu;

// Volume range of a path.
constexpr LONG DMUS_VOLUME_MIN = -9600;
constexpr LONG DMUS_VOLUME_MAX = 0;

// Failures of this layer.
constexpr HRESULT DMUS_E_NOT_INIT = static_cast<HRESULT>(0x88781101u);
constexpr HRESULT DMUS_E_ALREADY_INITED = static_cast<HRESULT>(0x88781102u);
constexpr HRESULT DMUS_E_NO_AUDIO_DEVICE = static_cast<HRESULT>(0x88781103u);
constexpr HRESULT DMUS_E_NOT_FOUND = static_cast<HRESULT>(0x88781104u);
constexpr HRESULT DMUS_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x88781105u);
constexpr HRESULT DMUS_E_NOT_DOWNLOADED = static_cast<HRESULT>(0x88781106u);
constexpr HRESULT DMUS_E_TOO_MANY_VOICES = static_cast<HRESULT>(0x88781107u);

struct DMUS_OBJECTDESC
{
    DWORD dwSize;
    DWORD dwValidData;
    CLSID guidClass;
    LONGLONG llMemLength;
    BYTE* pbMemData;
};

extern const GUID GUID_NULL;
extern const CLSID CLSID_DirectMusicPerformance;
extern const CLSID CLSID_DirectMusicLoader;
extern const CLSID CLSID_DirectMusicSegment;
extern const IID IID_IDirectMusicPerformance8;
extern const IID IID_IDirectMusicLoader8;
extern const IID IID_IDirectMusicSegment8;
extern const IID IID_IDirectMusicAudioPath8;
extern const IID IID_IDirectSoundBuffer8;

struct IDirectSoundBuffer8 : IUnknown
{
    // -10000 (right silent) .. 0 (centre) .. 10000 (left silent).
    virtual HRESULT SetPan(LONG pan) = 0;
};

struct IDirectMusicAudioPath8 : IUnknown
{
    virtual HRESULT GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID objectClass,
                                    DWORD index, REFIID iid, void** object) = 0;
    virtual HRESULT Activate(BOOL activate) = 0;
    virtual HRESULT SetVolume(LONG volume, DWORD duration) = 0;
};

struct IDirectMusicSegment : IUnknown
{
    virtual HRESULT SetRepeats(DWORD repeats) = 0;
    // In sample frames of the segment's sound; (0, 0) loops the whole sound.
    virtual HRESULT SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) = 0;
};

struct IDirectMusicSegment8 : IDirectMusicSegment
{
    virtual HRESULT Download(IUnknown* performance) = 0;
    virtual HRESULT Unload(IUnknown* performance) = 0;
};

struct IDirectMusicPerformance8 : IUnknown
{
    virtual HRESULT InitAudio(IDirectMusic** music, IDirectSound** sound, HWND window, DWORD defaultPathType,
                              DWORD pchannelCount, DWORD flags, DMUS_AUDIOPARAMS* params) = 0;
    virtual HRESULT GetDefaultAudioPath(IDirectMusicAudioPath8** path) = 0;
    virtual HRESULT CreateStandardAudioPath(DWORD type, DWORD pchannelCount, BOOL activate,
                                            IDirectMusicAudioPath8** path) = 0;
    // Starts a playing of source on audioPath (the default path when null). Only secondary
    // segments starting now are played here; each call adds a playing over what already plays.
    virtual HRESULT PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition, DWORD flags,
                                  LONGLONG startTime, IDirectMusicSegmentState** segmentState, IUnknown* from,
                                  IUnknown* audioPath) = 0;
    // Ends every playing of segment, or of everything when segment is null.
    virtual HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState,
                         MUSIC_TIME time, DWORD flags) = 0;
    virtual HRESULT CloseDown() = 0;
};

struct IDirectMusicLoader8 : IUnknown
{
    virtual HRESULT GetObject(DMUS_OBJECTDESC* description, REFIID iid, void** object) = 0;
    virtual void CollectGarbage() = 0;
};

namespace dmusic
{
// Class factories of the performance and the loader, as the COM class table calls them.
HRESULT CreatePerformance(REFIID iid, void** object);
HRESULT CreateLoader(REFIID iid, void** object);
} // namespace dmusic
