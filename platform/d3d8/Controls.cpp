// The process-wide test controls: scripts, failures, the call log and the live-object registry.
#include "platform/d3d8/Objects.h"
#include "platform/d3d8/Renderer.h"

#include <algorithm>
#include <cstring>

namespace d3d8
{
// Holds the process-wide switches that tests set and the renderers read, and records what the
// library did. The functions in testing read or write the one Controls object returned here. A
// CCall looks up a scripted failure and opens a log entry, which Data, Drew and Return then
// complete through its index. Live objects join the registry in their constructor and leave it in
// their destructor. The object is built on the first call.
Controls& TheControls()
{
    static Controls controls;
    return controls;
}

bool Logging()
{
    const Controls& c = TheControls();
    // An explicit LogCalls setting wins, false included; with none set, the Recording backend logs
    // and other backends do not.
    return c.logCalls.value_or(c.backend == testing::Backend::Recording);
}

CLiveObject::CLiveObject(const char* kind) : kind_(kind)
{
    TheControls().live.insert(this);
}

CLiveObject::~CLiveObject()
{
    TheControls().live.erase(this);
}

CCall::CCall(std::string_view name, std::initializer_list<DWORD> args)
{
    Controls& c = TheControls();
    // The first entry that matches and has no skips left supplies the code. One still skipping
    // uses up a skip and lets the search go on, so a later entry can fire meanwhile. With skip 2
    // and times 1, two matching calls pass, the third fails, and then the entry is spent.
    for (testing::Failure& failure : c.failures)
    {
        if (failure.call != name || failure.times == 0)
            continue;
        const DWORD* a = args.begin();
        // An entry that asks for an argument does not match a call with too few of them; the size
        // is tested before the argument is read.
        if (failure.arg0 && (args.size() < 1 || a[0] != *failure.arg0))
            continue;
        if (failure.arg1 && (args.size() < 2 || a[1] != *failure.arg1))
            continue;
        if (failure.skip > 0)
        {
            --failure.skip;
            continue;
        }
        // Zero means spent. A count below zero is not lowered, so such an entry keeps firing until
        // the list is cleared.
        if (failure.times > 0)
            --failure.times;
        injected_ = failure.code;
        break;
    }
    if (Logging())
    {
        testing::Call call;
        call.name = std::string(name);
        call.args.assign(args.begin(), args.end());
        // Stands until Return overwrites it with the call's final result.
        call.result = injected_;
        // Taken before push_back, so it is the index of the entry about to be added. Unlike a
        // pointer, it stays good when later calls make the vector grow.
        logIndex_ = c.calls.size();
        c.calls.push_back(std::move(call));
    }
}

void CCall::Data(const void* data, std::size_t size)
{
    // SIZE_MAX marks a call that was not logged.
    if (logIndex_ == SIZE_MAX || data == nullptr)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    TheControls().calls[logIndex_].data.assign(bytes, bytes + size);
}

void CCall::Drew(std::size_t drawIndex)
{
    if (logIndex_ != SIZE_MAX)
        TheControls().calls[logIndex_].draw = drawIndex;
}

HRESULT CCall::Return(HRESULT result)
{
    if (logIndex_ != SIZE_MAX)
        TheControls().calls[logIndex_].result = result;
    return result;
}

namespace testing
{
void UseBackend(Backend backend)
{
    TheControls().backend = backend;
}

Backend CurrentBackend()
{
    return TheControls().backend;
}

// Leaves the live registry and lastDevice alone: objects that still exist must stay registered
// until their destructors erase them.
void ResetControls()
{
    Controls& c = TheControls();
    c.backend = Backend::OpenGL;
    c.adapters.clear();
    c.adaptersScripted = false;
    c.createDeviceResults.clear();
    c.cooperativeAnswers.clear();
    c.windowLost = false;
    c.failures.clear();
    c.logCalls.reset();
    c.calls.clear();
    c.draws.clear();
    c.attempts.clear();
    c.capturePresents = false;
    c.finishPresents = false;
    c.presentSeconds = 0.0;
}

void ScriptAdapters(std::vector<AdapterScript> adapters)
{
    TheControls().adapters = std::move(adapters);
    TheControls().adaptersScripted = true;
}

void ScriptCreateDevice(std::vector<HRESULT> results)
{
    // Replaces what is left of an earlier script rather than adding to it.
    TheControls().createDeviceResults.assign(results.begin(), results.end());
}

void ScriptCooperativeLevel(std::vector<HRESULT> answers)
{
    TheControls().cooperativeAnswers.assign(answers.begin(), answers.end());
}

void SetWindowLost(bool lost)
{
    TheControls().windowLost = lost;
}

void FailCall(Failure failure)
{
    TheControls().failures.push_back(std::move(failure));
}

void FailCall(std::string call, HRESULT code)
{
    Failure failure;
    failure.call = std::move(call);
    failure.code = code;
    FailCall(std::move(failure));
}

void ClearFailures()
{
    TheControls().failures.clear();
}

void LogCalls(bool on)
{
    TheControls().logCalls = on;
}

const std::vector<Call>& Calls()
{
    return TheControls().calls;
}

std::vector<Call> CallsNamed(std::string_view name)
{
    std::vector<Call> found;
    for (const Call& call : TheControls().calls)
        if (call.name == name)
            found.push_back(call);
    return found;
}

int CallCount(std::string_view name)
{
    const auto& calls = TheControls().calls;
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& call) { return call.name == name; }));
}

const std::vector<Draw>& Draws()
{
    return TheControls().draws;
}

void ClearLog()
{
    TheControls().calls.clear();
    TheControls().draws.clear();
    TheControls().attempts.clear();
}

const std::vector<CreateDeviceAttempt>& CreateDeviceAttempts()
{
    return TheControls().attempts;
}

IDirect3DDevice8* LastDevice()
{
    return TheControls().lastDevice;
}

// The cast is unchecked and there is no null test, so device must point to a CDevice. The same
// holds for the two functions below.
const DeviceState& StateOf(IDirect3DDevice8* device)
{
    return static_cast<CDevice*>(device)->State();
}

const SetCounts& SetCountsOf(IDirect3DDevice8* device)
{
    return static_cast<CDevice*>(device)->Counts();
}

int PresentCountOf(IDirect3DDevice8* device)
{
    return static_cast<CDevice*>(device)->PresentCount();
}

std::vector<LiveObject> LiveObjects()
{
    std::vector<LiveObject> objects;
    for (const CLiveObject* object : TheControls().live)
        objects.push_back({object->Kind(), object->References(), object->Pool()});
    // Groups objects of one kind; those of equal kind have no fixed order among themselves.
    std::sort(objects.begin(), objects.end(),
              [](const LiveObject& a, const LiveObject& b) { return a.kind < b.kind; });
    return objects;
}

std::string LiveObjectReport()
{
    std::string report;
    for (const LiveObject& object : LiveObjects())
    {
        // Indexed by the D3DPOOL value, 0 to 3; a larger one prints as a question mark instead of
        // reading past the array.
        static const char* const pools[] = {"default", "managed", "system memory", "scratch"};
        report += object.kind + " " + (object.pool <= D3DPOOL_SCRATCH ? pools[object.pool] : "?") + " refs " +
                  std::to_string(object.references) + "\n";
    }
    return report;
}

Image ReadBackBuffer(IDirect3DDevice8* device)
{
    // A null device yields this empty image, which SaveScreenshot takes as a failure.
    Image image;
    if (device != nullptr)
        static_cast<CDevice*>(device)->Renderer().ReadBackBuffer(image);
    return image;
}

void CapturePresents(bool on)
{
    TheControls().capturePresents = on;
}

void FinishPresents(bool on)
{
    TheControls().finishPresents = on;
}

double PresentSeconds()
{
    return TheControls().presentSeconds;
}

Image LastPresentedImage(IDirect3DDevice8* device)
{
    Image image;
    if (device != nullptr)
        static_cast<CDevice*>(device)->Renderer().ReadPresented(image);
    return image;
}

bool SaveScreenshot(IDirect3DDevice8* device, const std::string& path)
{
    const Image image = ReadBackBuffer(device);
    return !image.pixels.empty() && WritePng(image, path);
}
} // namespace testing
} // namespace d3d8
