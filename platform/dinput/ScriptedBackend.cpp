/*
 * Keeps keyboard, mouse, joystick and focus state in memory: a test writes it through
 * ScriptedInput, and code using the Backend interface reads it back. Both sides share one
 * ScriptedBackend, which is installed when ScriptedInput is constructed and replaced by null when
 * it is destroyed. Failures are set up before the call they should hit, and the Intercept methods
 * then hand back the stored code. Call counts, log lines and object counts gather in the same
 * backend for the test to inspect. Nothing here locks, so writes and reads belong on one thread.
 */
#include "platform/dinput/testing.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace dinput::testing
{

namespace
{

// Reported for an axis until RangeSet stores a range for it, and for unknown joystick ids.
constexpr std::pair<LONG, LONG> kDefaultRange{0, 65535};

struct ScriptedJoystick
{
    JoystickDescription description;
    // Unplugging clears this flag but keeps the map entry, so a source that is still open can go
    // on looking up its joystick.
    bool attached = true;
    // Raw positions, -32768..32767, before scaling into the axis range.
    std::int16_t axes[8] = {};
    bool buttons[128] = {};
    std::map<int, std::pair<LONG, LONG>> ranges;
};

struct Failure
{
    HRESULT code;
    // Failures still to deliver. Intercept counts down to 0 and then lets calls through; a
    // negative count is not 0, so it keeps failing.
    int left;
};

} // namespace

// Must be owned by a shared_ptr before OpenJoystick runs, because shared_from_this gives each
// opened source a share in the backend.
class ScriptedBackend final : public Backend, public std::enable_shared_from_this<ScriptedBackend>
{
public:
    bool IsForeground() override { return foreground; }

    void ReadKeyboard(BYTE state[256]) override { std::memcpy(state, keys, sizeof keys); }

    void ReadMouse(DIMOUSESTATE* state) override
    {
        *state = mouse;
        // Motion is relative to the previous read, so it is zeroed once copied, while buttons stay
        // as they are. Moves of 5 and 3 read as 8, and the next read gives 0.
        DiscardMouseMotion();
    }

    void DiscardMouseMotion() override { mouse.lX = mouse.lY = mouse.lZ = 0; }

    std::vector<JoystickEntry> ListJoysticks() override
    {
        std::vector<JoystickEntry> list;
        for (const auto& [id, joystick] : joysticks)
        {
            if (joystick.attached)
            {
                list.push_back({id, joystick.description.name});
            }
        }
        return list;
    }

    std::unique_ptr<JoystickSource> OpenJoystick(std::uint32_t id) override;

    std::optional<HRESULT> Intercept(DeviceKind kind, DeviceCall call) override
    {
        // Counted before the failure lookup, so calls that are made to fail also show up in
        // CallCount.
        ++calls[{kind, call}];
        auto found = failures.find({kind, call});
        if (found == failures.end() || found->second.left == 0)
        {
            return std::nullopt;
        }
        --found->second.left;
        return found->second.code;
    }

    std::optional<HRESULT> InterceptCreateDevice(DeviceKind kind, std::uint32_t joystickId) override
    {
        auto found = createFailures.find({kind, joystickId});
        // Joystick ids start at 1, which leaves 0 free to stand for every joystick. A failure
        // stored for the exact id wins over it.
        if (found == createFailures.end() && kind == DeviceKind::Joystick)
        {
            found = createFailures.find({kind, 0});
        }
        if (found == createFailures.end())
        {
            return std::nullopt;
        }
        return found->second;
    }

    // Unlike Intercept, this uses up nothing: once set, the code comes back on each call.
    std::optional<HRESULT> InterceptCreate() override { return createFailure; }

    void Record(const std::string& line) override { log.push_back(line); }

    void CountObject(const char* kind, int delta) override { live[kind] += delta; }

    void RangeSet(std::uint32_t joystickId, DWORD axis, LONG min, LONG max) override
    {
        auto found = joysticks.find(joystickId);
        if (found != joysticks.end())
        {
            found->second.ranges[static_cast<int>(axis)] = {min, max};
        }
    }

    // The pointer stays valid while the backend lives, since std::map does not move its elements
    // and no entry is erased.
    ScriptedJoystick* Find(std::uint32_t id)
    {
        auto found = joysticks.find(id);
        return found == joysticks.end() ? nullptr : &found->second;
    }

    bool foreground = true;
    BYTE keys[256] = {};
    DIMOUSESTATE mouse = {};
    std::map<std::uint32_t, ScriptedJoystick> joysticks;
    std::uint32_t nextJoystickId = 1;
    std::map<std::pair<DeviceKind, DeviceCall>, Failure> failures;
    std::map<std::pair<DeviceKind, DeviceCall>, int> calls;
    std::map<std::pair<DeviceKind, std::uint32_t>, HRESULT> createFailures;
    std::optional<HRESULT> createFailure;
    std::vector<std::string> log;
    std::map<std::string, int> live;
};

namespace
{

// Holds the id rather than a pointer to the joystick, and shares ownership of the backend, so it
// can outlive the ScriptedInput that plugged the joystick in.
class ScriptedJoystickSource final : public JoystickSource
{
public:
    ScriptedJoystickSource(std::shared_ptr<ScriptedBackend> backend, std::uint32_t id)
        : backend_(std::move(backend)), id_(id)
    {
    }

    bool IsAttached() override
    {
        const ScriptedJoystick* joystick = backend_->Find(id_);
        return joystick && joystick->attached;
    }
    // Nothing to fetch: the getters read the scripted state directly, so a change by the test
    // shows at once.
    void Update() override {}
    int AxisCount() override { return backend_->Find(id_)->description.axes; }
    int ButtonCount() override { return backend_->Find(id_)->description.buttons; }
    std::int16_t Axis(int axis) override { return backend_->Find(id_)->axes[axis]; }
    bool Button(int button) override { return backend_->Find(id_)->buttons[button]; }

private:
    std::shared_ptr<ScriptedBackend> backend_;
    std::uint32_t id_;
};

} // namespace

std::unique_ptr<JoystickSource> ScriptedBackend::OpenJoystick(std::uint32_t id)
{
    const ScriptedJoystick* joystick = Find(id);
    if (!joystick || !joystick->attached)
    {
        return nullptr;
    }
    return std::make_unique<ScriptedJoystickSource>(shared_from_this(), id);
}

ScriptedInput::ScriptedInput() : backend_(std::make_shared<ScriptedBackend>())
{
    InstallBackend(backend_);
}

ScriptedInput::~ScriptedInput()
{
    InstallBackend(nullptr);
}

void ScriptedInput::SetKeyByte(int code, BYTE value)
{
    // The cast keeps the low 8 bits, so the index stays within the 256 keys: 0x1C8 writes key
    // 0xC8.
    backend_->keys[static_cast<BYTE>(code)] = value;
}

void ScriptedInput::ReleaseAllKeys()
{
    std::memset(backend_->keys, 0, sizeof backend_->keys);
}

void ScriptedInput::MoveMouse(LONG dx, LONG dy, LONG wheel)
{
    backend_->mouse.lX += dx;
    backend_->mouse.lY += dy;
    backend_->mouse.lZ += wheel;
}

void ScriptedInput::SetMouseButton(int button, bool down)
{
    // The mask keeps the index within the four buttons, so 5 addresses button 1.
    backend_->mouse.rgbButtons[button & 3] = down ? 0x80 : 0x00;
}

std::uint32_t ScriptedInput::PlugJoystick(const JoystickDescription& description)
{
    // Ids are not reused, so plugging the same description in again yields a new joystick beside
    // the old one.
    const std::uint32_t id = backend_->nextJoystickId++;
    ScriptedJoystick joystick;
    joystick.description = description;
    // The counts are limited to the sizes of the axes and buttons arrays, which the source indexes
    // without a check of its own.
    joystick.description.axes = std::clamp(description.axes, 0, 8);
    joystick.description.buttons = std::clamp(description.buttons, 0, 128);
    backend_->joysticks[id] = joystick;
    return id;
}

void ScriptedInput::UnplugJoystick(std::uint32_t id)
{
    if (ScriptedJoystick* joystick = backend_->Find(id))
    {
        joystick->attached = false;
    }
}

void ScriptedInput::SetJoystickAxis(std::uint32_t id, int axis, LONG value)
{
    ScriptedJoystick* joystick = backend_->Find(id);
    if (!joystick || axis < 0 || axis >= 8)
    {
        return;
    }
    // The smallest raw position the device reports as the value (or the nearest end).
    const auto [min, max] = JoystickAxisRange(id, axis);
    // Binary search over the raw positions, relying on ScaleAxis not falling as the position
    // rises. The first middle is -32768 + 65535 / 2 = -1. Position 32767 is never tested, so a
    // value above the range ends there. The range is the one in force now; a later RangeSet leaves
    // the raw position alone.
    int low = -32768, high = 32767;
    while (low < high)
    {
        // Rounds down, so middle stays below high and each pass shrinks the interval.
        const int middle = low + (high - low) / 2;
        if (ScaleAxis(static_cast<std::int16_t>(middle), min, max) >= value)
        {
            high = middle;
        }
        else
        {
            low = middle + 1;
        }
    }
    joystick->axes[axis] = static_cast<std::int16_t>(low);
}

void ScriptedInput::SetJoystickButton(std::uint32_t id, int button, bool down)
{
    if (ScriptedJoystick* joystick = backend_->Find(id); joystick && button >= 0 && button < 128)
    {
        joystick->buttons[button] = down;
    }
}

std::pair<LONG, LONG> ScriptedInput::JoystickAxisRange(std::uint32_t id, int axis) const
{
    const ScriptedJoystick* joystick = backend_->Find(id);
    if (!joystick)
    {
        return kDefaultRange;
    }
    auto found = joystick->ranges.find(axis);
    return found == joystick->ranges.end() ? kDefaultRange : found->second;
}

void ScriptedInput::SetForeground(bool inFront)
{
    backend_->foreground = inFront;
}

void ScriptedInput::FailCall(DeviceKind kind, DeviceCall call, HRESULT code, int times)
{
    // Replaces an earlier failure for the same kind and call, including what was left of its
    // count.
    backend_->failures[{kind, call}] = {code, times};
}

void ScriptedInput::FailCreateDevice(DeviceKind kind, HRESULT code, std::uint32_t joystickId)
{
    backend_->createFailures[{kind, joystickId}] = code;
}

void ScriptedInput::FailDirectInputCreate(HRESULT code)
{
    backend_->createFailure = code;
}

int ScriptedInput::CallCount(DeviceKind kind, DeviceCall call) const
{
    auto found = backend_->calls.find({kind, call});
    return found == backend_->calls.end() ? 0 : found->second;
}

const std::vector<std::string>& ScriptedInput::Log() const
{
    // Refers to the live log: later records appear in it, and ClearLog empties it.
    return backend_->log;
}

void ScriptedInput::ClearLog()
{
    backend_->log.clear();
}

int ScriptedInput::LiveObjects(const std::string& kind) const
{
    // Looks up without inserting; a kind that was never counted gives 0.
    auto found = backend_->live.find(kind);
    return found == backend_->live.end() ? 0 : found->second;
}

} // namespace dinput::testing
