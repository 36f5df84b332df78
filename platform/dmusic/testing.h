// Test backend of the audio output and the DirectMusic stand-in: the mixer rendered offline into
// a buffer instead of a device, failures injected into each creation step, and what the game did
// with paths, buffers and segments read back.
#pragma once

#include "platform/dmusic/Mixer.h"
#include "platform/dmusic/dmusic.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mixer::testing
{
// From now on the output is an offline mixer that only renders when asked. Answers that mixer.
Mixer& UseOfflineOutput();
// Back to the audio device (the next user opens it).
void UseDeviceOutput();
// Renders frames stereo frames from the offline mixer (silence when there is none).
std::vector<std::int16_t> RenderOffline(std::size_t frames);
} // namespace mixer::testing

namespace dmusic::testing
{

// Failures to inject (creation of the performance and the loader fails through the COM stand-in's
// test controls). A result is answered instead of doing the step; a call number (0 the first
// since the last Reset) picks which of repeated calls fails, -1 none.
struct Failures
{
    HRESULT initAudio = S_OK;
    HRESULT getDefaultAudioPath = S_OK;
    int failCreateStandardAudioPathCall = -1;
    int failGetObjectInPathCall = -1;
    int failGetObjectCall = -1;
};

struct PlayRecord
{
    const IDirectMusicSegment8* segment;
    const IDirectMusicAudioPath8* path; // the path played on (the default path when none was named)
    DWORD flags;
    LONGLONG startTime;
};

struct StopRecord
{
    const IDirectMusicSegment* segment; // null: everything
    MUSIC_TIME time;
    DWORD flags;
};

struct SegmentInfo
{
    MUSIC_TIME loopStart = 0;
    MUSIC_TIME loopEnd = 0;
    DWORD repeats = 0;
    bool downloaded = false;
    int rate = 0;
    int channels = 0;
    std::size_t frames = 0;
};

struct Journal
{
    std::vector<PlayRecord> plays;
    std::vector<StopRecord> stops;
    int closeDowns = 0;
    int garbageCollections = 0;
};

// Clears the failures, call counts and journal.
void Reset();
void SetFailures(const Failures& failures);
const Journal& GetJournal();

LONG PathVolume(IDirectMusicAudioPath8* path);
bool PathActive(IDirectMusicAudioPath8* path);
LONG BufferPan(IDirectSoundBuffer8* buffer);
SegmentInfo GetSegmentInfo(IDirectMusicSegment8* segment);
// Playings of segment that have not ended yet.
std::size_t PlayingCount(IDirectMusicPerformance8* performance, IDirectMusicSegment8* segment);

} // namespace dmusic::testing
