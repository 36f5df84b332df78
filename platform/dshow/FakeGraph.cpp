/*
 * Stands in for the media graph in tests: nothing is decoded or played, and time moves only when
 * AdvanceClock is called. Each graph takes its results from a shared configuration and writes its
 * calls to a shared log. The graphs also register themselves in a set, which lets the clock reach
 * all that are alive. UseFakeGraph switches creation over to them and starts a fresh log.
 */
#include "platform/dshow/GraphObject.h"
#include "platform/dshow/testing.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace dshow
{
namespace detail
{
namespace
{
bool fakeInUse = false;
testing::FakeGraphConfig config;
testing::FakeGraphLog fakeLog;
class FakeGraph;
// Plain pointers without a reference; the constructor and destructor keep the set to live graphs.
std::set<FakeGraph*> fakeGraphs;

std::string NarrowPath(LPCWSTR wide)
{
    std::string text;
    // Each unit outside ASCII becomes a single '?', so only ASCII paths keep their name in the log
    // and can be opened by FileContents.
    for (; *wide != 0; ++wide)
        text += *wide < 0x80 ? static_cast<char>(*wide) : '?';
    return text;
}

std::string FileContents(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Note(std::string call)
{
    fakeLog.calls.push_back(std::move(call));
}

class FakeGraph final : public GraphObject
{
public:
    FakeGraph() { fakeGraphs.insert(this); }
    ~FakeGraph() override { fakeGraphs.erase(this); }

    void Advance(LONGLONG units)
    {
        // Time stands still unless running, and stops at the end: position 90 of 100 advanced by
        // 20 gives 100. The state stays running there.
        if (state_ == State_Running)
            position_ = std::min(position_ + units, duration_);
    }

    HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override
    {
        if (file == nullptr)
            return E_POINTER;
        const std::string path = NarrowPath(file);
        Note("RenderFile " + path);
        if (playList != nullptr)
            return E_INVALIDARG;
        // Only failure codes are injected; a configured success code lets the step go ahead and
        // S_OK is answered.
        if (FAILED(config.renderFile))
            return config.renderFile;
        path_ = path;
        duration_ = config.duration;
        position_ = 0;
        // Read now and again at the final release, so a test can see whether the file changed or
        // vanished while the graph held it.
        fakeLog.renderedContents.push_back(FileContents(path_));
        return S_OK;
    }

    HRESULT Run() override { return Change("Run", config.run, State_Running); }
    HRESULT Pause() override { return Change("Pause", config.pause, State_Paused); }
    HRESULT Stop() override { return Change("Stop", config.stop, State_Stopped); }

    HRESULT GetState(LONG timeoutMs, OAFilterState* state) override
    {
        Note("GetState " + std::to_string(timeoutMs));
        if (state == nullptr)
            return E_POINTER;
        // Unlike the other calls, a configured success code such as S_FALSE is passed on to the
        // caller, together with the state.
        if (FAILED(config.getState))
            return config.getState;
        *state = state_;
        return config.getState;
    }

    HRESULT GetCurrentPosition(LONGLONG* current) override
    {
        Note("GetCurrentPosition");
        if (current == nullptr)
            return E_POINTER;
        if (FAILED(config.getCurrentPosition))
            return config.getCurrentPosition;
        *current = position_;
        return S_OK;
    }

    HRESULT GetStopPosition(LONGLONG* stop) override
    {
        Note("GetStopPosition");
        if (stop == nullptr)
            return E_POINTER;
        if (FAILED(config.getStopPosition))
            return config.getStopPosition;
        *stop = duration_;
        return S_OK;
    }

    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override
    {
        (void)stop;
        std::ostringstream line;
        // A null current is logged as -1.
        line << "SetPositions " << (current != nullptr ? *current : -1) << ' ' << currentFlags << ' '
             << stopFlags;
        Note(line.str());
        if (FAILED(config.setPositions))
            return config.setPositions;
        // Other positioning modes are logged and accepted but move nothing.
        if ((currentFlags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning)
        {
            if (current == nullptr)
                return E_POINTER;
            // With a duration of 100, a request for 150 lands on 100 and one for -5 on 0.
            position_ = std::clamp<LONGLONG>(*current, 0, duration_);
        }
        return S_OK;
    }

protected:
    // Lets a test refuse a single interface; one not listed here is not held back.
    HRESULT CheckQuery(REFIID iid) override
    {
        if (iid == IID_IMediaControl)
            return config.queryControl;
        if (iid == IID_IMediaEvent)
            return config.queryEvent;
        if (iid == IID_IMediaPosition)
            return config.queryPosition;
        if (iid == IID_IMediaSeeking)
            return config.querySeeking;
        return S_OK;
    }

    void OnFinalRelease() override
    {
        Note("Release");
        // A graph that never rendered a file has no contents to record.
        if (!path_.empty())
            fakeLog.contentsAtRelease.push_back(FileContents(path_));
    }

private:
    HRESULT Change(const char* call, HRESULT failure, OAFilterState state)
    {
        // Logged before the failure is looked at, so refused changes show up too; the state then
        // stays as it was.
        Note(call);
        if (FAILED(failure))
            return failure;
        state_ = state;
        return S_OK;
    }

    std::string path_;
    OAFilterState state_ = State_Stopped;
    LONGLONG duration_ = 0;
    LONGLONG position_ = 0;
};
} // namespace

bool FakeGraphsInUse()
{
    return fakeInUse;
}

HRESULT CreateFakeGraph(REFIID iid, void** object)
{
    // object is neither checked nor cleared here, as CreateFilterGraph has done both.
    Note("Create");
    auto* graph = new FakeGraph;
    const HRESULT result = graph->QueryInterface(iid, object);
    graph->Release();
    return result;
}
} // namespace detail

namespace testing
{
void UseFakeGraph(const FakeGraphConfig& config)
{
    detail::fakeInUse = true;
    detail::config = config;
    detail::fakeLog = {};
}

FakeGraphConfig& Config()
{
    // A live reference: changes affect the next call even on existing graphs, except the duration,
    // which a graph copies when it renders.
    return detail::config;
}

void UseRealGraph()
{
    // Affects later creations only; existing fakes keep working and the log stays readable.
    detail::fakeInUse = false;
}

const FakeGraphLog& Log()
{
    return detail::fakeLog;
}

void ClearLog()
{
    detail::fakeLog = {};
}

void AdvanceClock(LONGLONG units)
{
    for (detail::FakeGraph* graph : detail::fakeGraphs)
        graph->Advance(units);
}
} // namespace testing

} // namespace dshow
