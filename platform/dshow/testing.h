// Test backend of the DirectShow stand-in: a fake filter graph with a settable duration and a
// media clock that advances only while the graph runs, failures injectable at each creation step
// and each call the music player makes, and a journal of those calls.
#pragma once

#include "platform/dshow/dshow.h"

#include <string>
#include <vector>

namespace dshow::testing
{

struct FakeGraphConfig
{
    // Length of whatever file the graph renders, in 100 ns units.
    LONGLONG duration = 10000000;
    // Creation of each interface asked for (creation of the graph itself fails through the COM
    // stand-in's test controls).
    HRESULT queryControl = S_OK;
    HRESULT queryEvent = S_OK;
    HRESULT queryPosition = S_OK;
    HRESULT querySeeking = S_OK;
    // Calls: a failure is answered and nothing changes.
    HRESULT renderFile = S_OK;
    HRESULT getStopPosition = S_OK;
    HRESULT getCurrentPosition = S_OK;
    HRESULT setPositions = S_OK;
    HRESULT run = S_OK;
    HRESULT pause = S_OK;
    HRESULT stop = S_OK;
    // What GetState answers; the state is still reported with a positive answer.
    HRESULT getState = S_OK;
};

// One journal line per call: "RenderFile <path>", "Run", "Pause", "Stop", "GetState <timeout>",
// "GetCurrentPosition", "GetStopPosition", "SetPositions <current> <flags> <stopFlags>",
// "Release" (the last reference of a graph went).
struct FakeGraphLog
{
    std::vector<std::string> calls;
    // Bytes of the rendered file when it was rendered, and when its graph was released.
    std::vector<std::string> renderedContents;
    std::vector<std::string> contentsAtRelease;
};

// From now on the filter graph class makes fake graphs configured so (read at each call, so a
// change applies to a graph that already exists); the log starts empty.
void UseFakeGraph(const FakeGraphConfig& config = {});
FakeGraphConfig& Config();
// Back to the real graph, decoding and playing through the mixer.
void UseRealGraph();

const FakeGraphLog& Log();
void ClearLog();

// Advances the media clock of every running fake graph (not past its duration).
void AdvanceClock(LONGLONG units);

} // namespace dshow::testing
