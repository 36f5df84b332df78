// Reference counting and interface lookup shared by the real and the fake filter graph: one object
// answering for the graph builder and its four interfaces.
#pragma once

#include "platform/dshow/dshow.h"

#include <atomic>

namespace dshow::detail
{

class GraphObject : public IGraphBuilder,
                    public IMediaControl,
                    public IMediaEvent,
                    public IMediaPosition,
                    public IMediaSeeking
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

protected:
    GraphObject() { com::CountObject(+1); }
    ~GraphObject() override { com::CountObject(-1); }

    // The answer to a query for a known interface; the fake graph fails some on request.
    virtual HRESULT CheckQuery(REFIID iid) { return (void)iid, S_OK; }
    // Called once, just before the last reference goes.
    virtual void OnFinalRelease() {}

private:
    std::atomic<ULONG> references_{1};
};

// Whether the filter graph class makes fake graphs, and the fake's factory.
bool FakeGraphsInUse();
HRESULT CreateFakeGraph(REFIID iid, void** object);

// Media time (100 ns units) of a frame count at rate, and back, rounding down.
LONGLONG FramesToTime(std::uint64_t frames, int rate);
std::uint64_t TimeToFrames(LONGLONG time, int rate);

} // namespace dshow::detail
