// The DirectInput object and its devices. All device rules live here; the backend only supplies
// the raw states and window focus.
#include "platform/com/com.h"
#include "platform/dinput/Backend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>

// Implements the DirectInput root object and its keyboard, mouse and joystick devices as COM
// objects over a shared Backend. DirectInput8Create checks its arguments and makes the root
// object, whose CreateDevice turns a GUID into a Device. A device needs its data format before
// Acquire, and takes format, cooperation and range changes just while it is not acquired. Reads
// then work until focus or the controller is lost, after which Acquire is needed again. Many calls
// first ask the backend for a scripted answer, which replaces the call and leaves the object's
// state as it was.
static_assert(sizeof(DIMOUSESTATE) == 16);
// Eight LONG axes (32 bytes), four hats (16) and 128 buttons come first, 176 bytes in all; the
// remaining 96 hold velocity, acceleration and force values, which ReadJoystick leaves at zero.
static_assert(sizeof(DIJOYSTATE2) == 272);

// SetDataFormat recognises these objects by address, so a caller must pass the globals themselves;
// a copy with equal contents is refused.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 256};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIMOUSESTATE)};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), sizeof(DIJOYSTATE2)};

const GUID GUID_SysKeyboard = {0x6f1d2b61, 0xd5a0, 0x11cf, {0xbf, 0xc7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x01}};
const GUID GUID_SysMouse = {0x6f1d2b60, 0xd5a0, 0x11cf, {0xbf, 0xc7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x02}};
const IID IID_IDirectInput8A = {0xbf798030, 0x483a, 0x4da2, {0xaa, 0x99, 0x5d, 0x64, 0xed, 0x36, 0x97, 0x00}};
const IID IID_IDirectInputDevice8A = {
    0x54d41080, 0xdc15, 0x4833, {0xa4, 0x1b, 0x74, 0x8f, 0x73, 0xa3, 0x81, 0x00}};
// The one property SetProperty accepts; another GUID gets E_NOTIMPL.
const GUID DIPROP_RANGE = {0x00000004, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace dinput
{

namespace
{

// Joystick instance GUIDs carry the backend's controller id in Data1.
constexpr std::uint16_t kJoystickGuidData2 = 0x4a53;
constexpr std::uint16_t kJoystickGuidData3 = 0x5449;

// Controller 7 gets Data1 = 7 and the fixed remaining fields. EnumDevices hands this GUID out and
// CreateDevice takes the id back from it.
GUID JoystickGuid(std::uint32_t id)
{
    return {id, kJoystickGuidData2, kJoystickGuidData3, {'j', 'o', 'y', 's', 't', 'i', 'c', 'k'}};
}

bool IsJoystickGuid(REFGUID guid, std::uint32_t* id)
{
    // The pattern borrows the GUID's own Data1, so the comparison really tests the other fields. A
    // match says nothing about whether such a controller exists; OpenJoystick settles that.
    const GUID pattern = JoystickGuid(guid.Data1);
    if (!IsEqualGUID(guid, pattern))
    {
        return false;
    }
    *id = guid.Data1;
    return true;
}

// These strings go into the log lines and the object counts, so tests that compare either depend
// on their spelling.
const char* KindName(DeviceKind kind)
{
    switch (kind)
    {
    case DeviceKind::Keyboard:
        return "Keyboard";
    case DeviceKind::Mouse:
        return "Mouse";
    case DeviceKind::Joystick:
        return "Joystick";
    }
    return "?";
}

std::string ResultName(HRESULT result)
{
    struct Name
    {
        HRESULT code;
        const char* name;
    };
    static const Name names[] = {
        {DI_OK, "DI_OK"},
        {DI_NOEFFECT, "DI_NOEFFECT"},
        {DIERR_INPUTLOST, "DIERR_INPUTLOST"},
        {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED"},
        {DIERR_OTHERAPPHASPRIO, "DIERR_OTHERAPPHASPRIO"},
        {DIERR_INVALIDPARAM, "DIERR_INVALIDPARAM"},
        {DIERR_ACQUIRED, "DIERR_ACQUIRED"},
        {DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG"},
        {DIERR_OBJECTNOTFOUND, "DIERR_OBJECTNOTFOUND"},
        {DIERR_UNPLUGGED, "DIERR_UNPLUGGED"},
        {DIERR_OLDDIRECTINPUTVERSION, "DIERR_OLDDIRECTINPUTVERSION"},
        {DIERR_BETADIRECTINPUTVERSION, "DIERR_BETADIRECTINPUTVERSION"},
        {DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED"},
        {E_FAIL, "E_FAIL"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    };
    // The first match wins, so codes that share a value are logged under the name listed earlier.
    // A code not in the table is logged as eight hex digits.
    for (const Name& n : names)
    {
        if (n.code == result)
        {
            return n.name;
        }
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(result));
    return text;
}

// The order is that of the calls below, not of the bits: FOREGROUND with NONEXCLUSIVE gives
// "NONEXCLUSIVE|FOREGROUND". Bits without a name are left out, so the text can be "0" for flags
// that are not zero.
std::string CooperationName(DWORD flags)
{
    std::string text;
    const auto add = [&](DWORD bit, const char* name)
    {
        if (flags & bit)
        {
            text += text.empty() ? "" : "|";
            text += name;
        }
    };
    add(DISCL_EXCLUSIVE, "EXCLUSIVE");
    add(DISCL_NONEXCLUSIVE, "NONEXCLUSIVE");
    add(DISCL_FOREGROUND, "FOREGROUND");
    add(DISCL_BACKGROUND, "BACKGROUND");
    return text.empty() ? "0" : text;
}

// One input object of a device: an axis or a button.
struct InputObject
{
    DWORD type; // DIDFT kind | DIDFT_MAKEINSTANCE(n)
    // Byte position in the state structure of the device. For a key it is the scan code itself,
    // since the keyboard state is an array of 256 bytes.
    DWORD offset;
    std::string name;
    // The range a joystick axis is scaled into. The default maps the raw value to raw + 32768, so
    // a centred stick reads 32768.
    LONG min = 0;
    LONG max = 65535;
};

constexpr DWORD kJoystickButtonOffset = offsetof(DIJOYSTATE2, rgbButtons);
constexpr int kJoystickAxisSlots = 8; // lX .. lRz and the two sliders
constexpr int kJoystickButtonSlots = 128;

// The configuration setters refuse to run while the device is acquired, so format_, cooperation_
// and the axis ranges cannot change under a running read. The device holds its own reference to
// the backend and keeps using it after another one is installed.
class Device final : public com::CObject<IDirectInputDevice8A>
{
public:
    Device(std::shared_ptr<Backend> backend, DeviceKind kind, std::uint32_t joystickId,
           std::unique_ptr<JoystickSource> joystick)
        : backend_(std::move(backend)), kind_(kind), joystickId_(joystickId), joystick_(std::move(joystick))
    {
        // Needs kind_ and joystick_ already set: for a joystick it asks the source for its axis
        // and button counts, so CreateDevice must pass an opened source.
        BuildObjects();
        backend_->CountObject(KindName(kind_), 1);
    }

    ~Device() override
    {
        // A device released while still acquired must give the pointer back here, or the mouse
        // would stay captured with nobody left to let it go.
        if (acquired_ && kind_ == DeviceKind::Mouse && (cooperation_ & DISCL_FOREGROUND))
        {
            backend_->CaptureMouse(false);
        }
        backend_->CountObject(KindName(kind_), -1);
    }

    ULONG Release() override
    {
        // The log outlives the device: its line is written after a last release too.
        const std::shared_ptr<Backend> backend = backend_;
        // Copied beforehand because CObject::Release may destroy this object; after that call no
        // member may be touched.
        const std::string name = KindName(kind_);
        const ULONG left = CObject::Release();
        backend->Record(name + ".Release -> " + std::to_string(left));
        return left;
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override
    {
        const std::string detail = format ? std::to_string(format->dwDataSize) : "null";
        if (auto answer = backend_->Intercept(kind_, DeviceCall::SetDataFormat))
        {
            return Answer("SetDataFormat " + detail, *answer);
        }
        if (acquired_)
        {
            return Answer("SetDataFormat " + detail, DIERR_ACQUIRED);
        }
        // Null fails here too, since the expected format is the address of a global. Each kind
        // accepts exactly one format.
        if (format != ExpectedFormat())
        {
            return Answer("SetDataFormat " + detail, DIERR_INVALIDPARAM);
        }
        format_ = format;
        return Answer("SetDataFormat " + detail, DI_OK);
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        const std::string call = "SetCooperativeLevel " + CooperationName(flags);
        if (auto answer = backend_->Intercept(kind_, DeviceCall::SetCooperativeLevel))
        {
            return Answer(call, *answer);
        }
        if (acquired_)
        {
            return Answer(call, DIERR_ACQUIRED);
        }
        // Comparing the two tests with != is an exclusive or: exactly one flag of each pair must
        // be set. NONEXCLUSIVE | FOREGROUND passes; adding BACKGROUND makes oneFocus false.
        const bool oneSharing = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
        const bool oneFocus = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
        const DWORD known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND;
        if (!window || !oneSharing || !oneFocus || (flags & ~known))
        {
            return Answer(call, DIERR_INVALIDPARAM);
        }
        // Checked after the form of the flags, so EXCLUSIVE without a focus flag is
        // DIERR_INVALIDPARAM, while a well-formed exclusive request is E_NOTIMPL. Either way the
        // earlier cooperation level stays.
        if (flags & DISCL_EXCLUSIVE)
        {
            return Answer(call, E_NOTIMPL); // the game shares its devices
        }
        cooperation_ = flags;
        return Answer(call, DI_OK);
    }

    HRESULT Acquire() override
    {
        if (auto answer = backend_->Intercept(kind_, DeviceCall::Acquire))
        {
            return Answer("Acquire", *answer);
        }
        if (!format_)
        {
            return Answer("Acquire", DIERR_INVALIDPARAM);
        }
        // A second Acquire changes nothing and does not look at focus or the controller again; the
        // next read or poll finds out about a loss.
        if (acquired_)
        {
            return Answer("Acquire", DI_NOEFFECT);
        }
        // Pending events come in first, so the focus and attachment tests below see the current
        // state, and mouse motion still waiting is already there to be discarded.
        backend_->PumpInput();
        if ((cooperation_ & DISCL_FOREGROUND) && !backend_->IsForeground())
        {
            return Answer("Acquire", DIERR_OTHERAPPHASPRIO);
        }
        if (joystick_ && !joystick_->IsAttached())
        {
            return Answer("Acquire", DIERR_UNPLUGGED);
        }
        acquired_ = true;
        if (kind_ == DeviceKind::Mouse)
        {
            // Motion made while the device was not ours is not reported.
            backend_->DiscardMouseMotion();
            // Paired with the release in LetGo or the destructor. Both test the same flag, and it
            // cannot change in between because SetCooperativeLevel refuses an acquired device.
            if (cooperation_ & DISCL_FOREGROUND)
            {
                backend_->CaptureMouse(true);
            }
        }
        return Answer("Acquire", DI_OK);
    }

    HRESULT Unacquire() override
    {
        if (!acquired_)
        {
            return Answer("Unacquire", DI_NOEFFECT);
        }
        LetGo();
        return Answer("Unacquire", DI_OK);
    }

    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        if (auto answer = backend_->Intercept(kind_, DeviceCall::GetDeviceState))
        {
            return Answer("GetDeviceState", *answer);
        }
        // Tested before acquisition, so a wrong size gives DIERR_INVALIDPARAM even on a device
        // that is not acquired. The size must match exactly: 256 for the keyboard, 16 for the
        // mouse, 272 for the joystick.
        if (!data || !format_ || size != format_->dwDataSize)
        {
            return Answer("GetDeviceState", DIERR_INVALIDPARAM);
        }
        // Must come before CheckReadable, so that a focus change still waiting in the queue counts
        // for this read.
        backend_->PumpInput();
        if (const HRESULT readable = CheckReadable(); readable != DI_OK)
        {
            return Answer("GetDeviceState", readable);
        }
        switch (kind_)
        {
        case DeviceKind::Keyboard:
            backend_->ReadKeyboard(static_cast<BYTE*>(data));
            break;
        case DeviceKind::Mouse:
            backend_->ReadMouse(static_cast<DIMOUSESTATE*>(data));
            break;
        // No fresh reading is requested here; Poll does that through Update, so a caller should
        // poll before reading a joystick.
        case DeviceKind::Joystick:
            ReadJoystick(static_cast<DIJOYSTATE2*>(data));
            break;
        }
        return DI_OK; // reads are not logged: they happen every frame
    }

    HRESULT Poll() override
    {
        if (auto answer = backend_->Intercept(kind_, DeviceCall::Poll))
        {
            return Answer("Poll", *answer);
        }
        backend_->PumpInput();
        // Applies to keyboard and mouse as well: one that is not acquired answers
        // DIERR_NOTACQUIRED rather than DI_NOEFFECT.
        if (const HRESULT readable = CheckReadable(); readable != DI_OK)
        {
            return Answer("Poll", readable);
        }
        if (!joystick_)
        {
            return DI_NOEFFECT; // keyboard and mouse need no polling
        }
        joystick_->Update();
        return DI_OK;
    }

    // Needs neither a data format nor acquisition, so a caller can list the axes and set their
    // ranges before Acquire.
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) override
    {
        if (auto answer = backend_->Intercept(kind_, DeviceCall::EnumObjects))
        {
            return Answer("EnumObjects", *answer);
        }
        if (!callback)
        {
            return Answer("EnumObjects", DIERR_INVALIDPARAM);
        }
        // A copy, so that the callback may change the device (set ranges) while we walk.
        const std::vector<InputObject> objects = objects_;
        for (const InputObject& object : objects)
        {
            // One shared type bit is enough: DIDFT_AXIS covers the relative and the absolute bit,
            // so it selects mouse and joystick axes alike.
            if (flags != DIDFT_ALL && (DIDFT_GETTYPE(object.type) & flags) == 0)
            {
                continue;
            }
            DIDEVICEOBJECTINSTANCEA instance{};
            instance.dwSize = sizeof instance;
            instance.dwOfs = object.offset;
            instance.dwType = object.type;
            std::snprintf(instance.tszName, sizeof instance.tszName, "%s", object.name.c_str());
            // An answer other than DIENUM_STOP goes on to the next object. Stopping early still
            // counts as success.
            if (callback(&instance, ref) == DIENUM_STOP)
            {
                break;
            }
        }
        return Answer("EnumObjects", DI_OK);
    }

    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override
    {
        if (auto answer = backend_->Intercept(kind_, DeviceCall::SetProperty))
        {
            return Answer("SetProperty", *answer);
        }
        if (!IsEqualGUID(property, DIPROP_RANGE))
        {
            return Answer("SetProperty", E_NOTIMPL);
        }
        // Both sizes must be right before the cast below: the header is the start of a
        // DIPROPRANGE, and dwSize is what tells that lMin and lMax follow it.
        if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwSize != sizeof(DIPROPRANGE))
        {
            return Answer("SetProperty", DIERR_INVALIDPARAM);
        }
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        char detail[96];
        std::snprintf(detail, sizeof detail, "SetProperty RANGE how %u object 0x%x %d..%d",
                      static_cast<unsigned>(header->dwHow), static_cast<unsigned>(header->dwObj),
                      static_cast<int>(range->lMin), static_cast<int>(range->lMax));
        if (acquired_)
        {
            return Answer(detail, DIERR_ACQUIRED);
        }
        // The range must be rising and not empty, so 0..0 is refused. Addressing the whole device
        // requires dwObj to be 0.
        if (range->lMin >= range->lMax || header->dwHow > DIPH_BYID ||
            (header->dwHow == DIPH_DEVICE && header->dwObj != 0))
        {
            return Answer(detail, DIERR_INVALIDPARAM);
        }
        bool found = false;
        for (InputObject& object : objects_)
        {
            // Buttons are passed over even when the address matches, so naming a button ends in
            // DIERR_OBJECTNOTFOUND.
            const bool isAxis = (DIDFT_GETTYPE(object.type) & DIDFT_AXIS) != 0;
            // DIPH_BYID compares the whole type value, kind bits included. The third joystick axis
            // is 0x202 by id (instance 2, absolute axis) and 8 by offset.
            const bool addressed = header->dwHow == DIPH_DEVICE ||
                                   (header->dwHow == DIPH_BYID && object.type == header->dwObj) ||
                                   (header->dwHow == DIPH_BYOFFSET && object.offset == header->dwObj);
            if (isAxis && addressed)
            {
                object.min = range->lMin;
                object.max = range->lMax;
                found = true;
                if (kind_ == DeviceKind::Joystick)
                {
                    backend_->RangeSet(joystickId_, DIDFT_GETINSTANCE(object.type), object.min, object.max);
                }
            }
        }
        return Answer(detail, found ? DI_OK : DIERR_OBJECTNOTFOUND);
    }

private:
    const DIDATAFORMAT* ExpectedFormat() const
    {
        switch (kind_)
        {
        case DeviceKind::Keyboard:
            return &c_dfDIKeyboard;
        case DeviceKind::Mouse:
            return &c_dfDIMouse;
        case DeviceKind::Joystick:
            return &c_dfDIJoystick2;
        }
        return nullptr;
    }

    void BuildObjects()
    {
        // One counter runs through axes and buttons together. Joystick axes must be added first:
        // their instance numbers then equal the backend's axis numbers, and ReadJoystick relies on
        // that. With two axes, button 0 gets instance 2.
        DWORD instance = 0;
        const auto add = [&](DWORD kind, DWORD offset, std::string name) {
            objects_.push_back({kind | DIDFT_MAKEINSTANCE(instance++), offset, std::move(name)});
        };
        switch (kind_)
        {
        case DeviceKind::Keyboard:
            // Starts at 1 because 0 means that a key has no code.
            for (int code = 1; code < 256; ++code)
            {
                if (IsKnownScanCode(static_cast<BYTE>(code)))
                {
                    add(DIDFT_PSHBUTTON, static_cast<DWORD>(code), "Key " + std::to_string(code));
                }
            }
            break;
        case DeviceKind::Mouse:
            add(DIDFT_RELAXIS, offsetof(DIMOUSESTATE, lX), "X Axis");
            add(DIDFT_RELAXIS, offsetof(DIMOUSESTATE, lY), "Y Axis");
            add(DIDFT_RELAXIS, offsetof(DIMOUSESTATE, lZ), "Wheel");
            for (int button = 0; button < 4; ++button)
            {
                add(DIDFT_PSHBUTTON, offsetof(DIMOUSESTATE, rgbButtons) + button,
                    "Button " + std::to_string(button));
            }
            break;
        case DeviceKind::Joystick:
        {
            static const char* const axisNames[kJoystickAxisSlots] = {
                "X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation", "Slider", "Slider"};
            // The limits are the slots of DIJOYSTATE2. ReadJoystick writes wherever these objects
            // point, so a controller with more axes or buttons must be cut off here; a negative
            // count becomes none.
            const int axes = std::clamp(joystick_->AxisCount(), 0, kJoystickAxisSlots);
            const int buttons = std::clamp(joystick_->ButtonCount(), 0, kJoystickButtonSlots);
            for (int axis = 0; axis < axes; ++axis)
            {
                // Axis n lies n LONGs into the state, in the order of the names above: axis 3 at
                // byte 12 is the X rotation.
                add(DIDFT_ABSAXIS, static_cast<DWORD>(axis * sizeof(LONG)), axisNames[axis]);
            }
            for (int button = 0; button < buttons; ++button)
            {
                add(DIDFT_PSHBUTTON, kJoystickButtonOffset + button, "Button " + std::to_string(button));
            }
            break;
        }
        }
    }

    // Foreground devices are taken away while the window is not in front, and a joystick when it is
    // unplugged: the first read after that answers DIERR_INPUTLOST, later ones DIERR_NOTACQUIRED.
    HRESULT CheckReadable()
    {
        if (!acquired_)
        {
            return DIERR_NOTACQUIRED;
        }
        // A background device keeps working without focus. The answer is as fresh as the last
        // PumpInput, which the callers run just before.
        const bool lostFocus = (cooperation_ & DISCL_FOREGROUND) && !backend_->IsForeground();
        const bool unplugged = joystick_ && !joystick_->IsAttached();
        if (lostFocus || unplugged)
        {
            // Clearing acquired_ is what makes the next read answer differently. Getting the focus
            // back does not restore the device; the program has to call Acquire.
            LetGo();
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

    // Does not test acquired_ itself; both callers have done so, which keeps capture and release
    // of the mouse in balance.
    void LetGo()
    {
        acquired_ = false;
        if (kind_ == DeviceKind::Mouse && (cooperation_ & DISCL_FOREGROUND))
        {
            backend_->CaptureMouse(false);
        }
    }

    void ReadJoystick(DIJOYSTATE2* state)
    {
        // Axes and buttons the controller lacks read as zero. The hats are set after this, because
        // zero would mean a hat pushed up.
        std::memset(state, 0, sizeof *state);
        for (DWORD& pov : state->rgdwPOV)
        {
            pov = 0xffffffffu; // centred
        }
        for (const InputObject& object : objects_)
        {
            const int index = static_cast<int>(DIDFT_GETINSTANCE(object.type));
            if (DIDFT_GETTYPE(object.type) & DIDFT_AXIS)
            {
                const LONG value = ScaleAxis(joystick_->Axis(index), object.min, object.max);
                // Written by byte offset, so one loop fills the named axes and the sliders without
                // a case for each.
                std::memcpy(reinterpret_cast<BYTE*>(state) + object.offset, &value, sizeof value);
            }
            else
            {
                // Taken from the offset, not from the instance number, which also counts the axes
                // in front of the buttons.
                const int button = static_cast<int>(object.offset - kJoystickButtonOffset);
                // The high bit marks a pressed button, the DirectInput convention that callers
                // test with & 0x80.
                state->rgbButtons[button] = joystick_->Button(button) ? 0x80 : 0x00;
            }
        }
    }

    // Passes the result through, so a method can log and return in one statement. A line reads
    // like "Mouse.Acquire -> DI_OK".
    HRESULT Answer(const std::string& call, HRESULT result)
    {
        backend_->Record(std::string(KindName(kind_)) + "." + call + " -> " + ResultName(result));
        return result;
    }

    void* Find(REFIID iid) override
    {
        // The cast comes before the conversion to void*, so the caller gets the address of the
        // interface itself. Other ids are left to the base class.
        return IsEqualGUID(iid, IID_IDirectInputDevice8A) ? static_cast<IDirectInputDevice8A*>(this)
                                                          : CObject::Find(iid);
    }

    // Declared before joystick_ and so destroyed after it: an open controller is closed while its
    // backend is still alive.
    std::shared_ptr<Backend> backend_;
    DeviceKind kind_;
    std::uint32_t joystickId_;
    // Null for keyboard and mouse; several methods use that as their test for a joystick.
    std::unique_ptr<JoystickSource> joystick_;
    // Null until SetDataFormat succeeds, which blocks Acquire and GetDeviceState until then.
    const DIDATAFORMAT* format_ = nullptr;
    // This default lets a program acquire a device without calling SetCooperativeLevel.
    DWORD cooperation_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    bool acquired_ = false;
    std::vector<InputObject> objects_;
};

// Keeps no list of its devices. Each one gets its own reference to the backend, so a device may
// outlive the object that made it.
class DirectInput final : public com::CObject<IDirectInput8A>
{
public:
    explicit DirectInput(std::shared_ptr<Backend> backend) : backend_(std::move(backend))
    {
        backend_->CountObject("DirectInput", 1);
    }

    ~DirectInput() override { backend_->CountObject("DirectInput", -1); }

    ULONG Release() override
    {
        // The log outlives the object: its line is written after a last release too.
        const std::shared_ptr<Backend> backend = backend_;
        const ULONG left = CObject::Release();
        backend->Record("DirectInput.Release -> " + std::to_string(left));
        return left;
    }

    HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, IUnknown* outer) override
    {
        if (!device)
        {
            return Answer("CreateDevice", DIERR_INVALIDPARAM);
        }
        *device = nullptr;
        if (outer)
        {
            return Answer("CreateDevice", DIERR_INVALIDPARAM); // no aggregation
        }
        DeviceKind kind;
        std::uint32_t joystickId = 0;
        if (IsEqualGUID(instance, GUID_SysKeyboard))
        {
            kind = DeviceKind::Keyboard;
        }
        else if (IsEqualGUID(instance, GUID_SysMouse))
        {
            kind = DeviceKind::Mouse;
        }
        else if (IsJoystickGuid(instance, &joystickId))
        {
            kind = DeviceKind::Joystick;
        }
        else
        {
            return Answer("CreateDevice", DIERR_DEVICENOTREG);
        }
        const std::string call = std::string("CreateDevice ") + KindName(kind);
        // Asked once the GUID is recognised, so an unknown GUID is refused whatever the script
        // says. A scripted answer leaves *device null, even if it is a success code.
        if (auto answer = backend_->InterceptCreateDevice(kind, joystickId))
        {
            return Answer(call, *answer);
        }
        std::unique_ptr<JoystickSource> joystick;
        if (kind == DeviceKind::Joystick)
        {
            // Opened before the device is built, because the constructor reads the axis and button
            // counts. Null covers a controller unplugged since it was listed.
            joystick = backend_->OpenJoystick(joystickId);
            if (!joystick)
            {
                return Answer(call, DIERR_DEVICENOTREG);
            }
        }
        *device = new Device(backend_, kind, joystickId, std::move(joystick));
        return Answer(call, DI_OK);
    }

    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                        DWORD flags) override
    {
        // A class in range but without a list below is accepted and simply yields no devices.
        if (!callback || deviceClass > DI8DEVCLASS_GAMECTRL || (flags & ~DIEDFL_ATTACHEDONLY))
        {
            return Answer("EnumDevices", DIERR_INVALIDPARAM);
        }
        // Every device we list is attached, so DIEDFL_ATTACHEDONLY changes nothing. The list is
        // taken first: the callback may create devices.
        std::vector<DIDEVICEINSTANCEA> list;
        const auto add = [&](const GUID& guid, DWORD type, const std::string& name)
        {
            DIDEVICEINSTANCEA instance{};
            instance.dwSize = sizeof instance;
            // Instance and product get the same GUID, so a program may pass either one to
            // CreateDevice.
            instance.guidInstance = guid;
            instance.guidProduct = guid;
            instance.dwDevType = type;
            std::snprintf(instance.tszInstanceName, sizeof instance.tszInstanceName, "%s", name.c_str());
            std::snprintf(instance.tszProductName, sizeof instance.tszProductName, "%s", name.c_str());
            list.push_back(instance);
        };
        if (deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_KEYBOARD)
        {
            add(GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, "Keyboard");
        }
        if (deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_POINTER)
        {
            add(GUID_SysMouse, DI8DEVTYPE_MOUSE, "Mouse");
        }
        if (deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_GAMECTRL)
        {
            for (const JoystickEntry& entry : backend_->ListJoysticks())
            {
                add(JoystickGuid(entry.id), DI8DEVTYPE_JOYSTICK, entry.name);
            }
        }
        // The order is fixed: keyboard, mouse, then controllers as the backend lists them. A
        // callback that stops at its first match depends on it.
        for (const DIDEVICEINSTANCEA& instance : list)
        {
            if (callback(&instance, ref) == DIENUM_STOP)
            {
                break;
            }
        }
        return Answer("EnumDevices", DI_OK);
    }

private:
    HRESULT Answer(const std::string& call, HRESULT result)
    {
        backend_->Record("DirectInput." + call + " -> " + ResultName(result));
        return result;
    }

    void* Find(REFIID iid) override
    {
        return IsEqualGUID(iid, IID_IDirectInput8A) ? static_cast<IDirectInput8A*>(this) : CObject::Find(iid);
    }

    std::shared_ptr<Backend> backend_;
};

// Guards the two pointers below.
std::mutex backendMutex;
std::shared_ptr<Backend> installedBackend;
// Weak, so the SDL backend goes away with the last object that uses it and is made anew on the
// next request. The installed backend is held strongly and stays until it is replaced.
std::weak_ptr<Backend> sdlBackend;

} // namespace

std::shared_ptr<Backend> CurrentBackend()
{
    std::lock_guard lock(backendMutex);
    if (installedBackend)
    {
        return installedBackend;
    }
    std::shared_ptr<Backend> backend = sdlBackend.lock();
    if (!backend)
    {
        // Created under the lock, so two threads cannot make two of them. The mutex is not
        // recursive: CreateSdlBackend must not call CurrentBackend or InstallBackend.
        backend = CreateSdlBackend();
        sdlBackend = backend;
    }
    return backend;
}

void InstallBackend(std::shared_ptr<Backend> backend)
{
    std::lock_guard lock(backendMutex);
    // Objects that already exist keep the backend they were created with; the change reaches those
    // made by a later DirectInput8Create. A replaced backend may be destroyed here with the lock
    // held, so its destructor must not ask for the current backend.
    installedBackend = std::move(backend);
}

LONG ScaleAxis(std::int16_t raw, LONG min, LONG max)
{
    // Subtracted as doubles because max - min of two LONGs can exceed a LONG.
    const double span = static_cast<double>(max) - static_cast<double>(min);
    // Shifts -32768..32767 to 0..65535 and divides by 65535, so both ends are reached exactly. For
    // -1000..1000, raw -32768 gives -1000 and 32767 gives 1000; raw 0 lies at 0.5000076, which
    // rounds to 1000 of 2000 steps and gives 0.
    const double position = (static_cast<double>(raw) + 32768.0) / 65535.0;
    return static_cast<LONG>(static_cast<double>(min) + std::lround(position * span));
}

} // namespace dinput

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* object, IUnknown* outer)
{
    if (!object)
    {
        return DIERR_INVALIDPARAM;
    }
    *object = nullptr;
    if (!instance || outer)
    {
        return DIERR_INVALIDPARAM;
    }
    if (version < DIRECTINPUT_VERSION)
    {
        return DIERR_OLDDIRECTINPUTVERSION;
    }
    if (version > DIRECTINPUT_VERSION)
    {
        return DIERR_BETADIRECTINPUTVERSION;
    }
    // IUnknown is accepted too: the interface pointer returned below also serves as one.
    if (!IsEqualGUID(iid, IID_IDirectInput8A) && !IsEqualGUID(iid, IID_IUnknown))
    {
        return E_NOINTERFACE;
    }
    // Fetched after the argument checks, so a refused call creates no SDL backend and leaves no
    // log line.
    std::shared_ptr<dinput::Backend> backend = dinput::CurrentBackend();
    if (!backend)
    {
        return DIERR_NOTINITIALIZED;
    }
    // A scripted answer returns with *object still null, so a test that scripts a success code
    // hands its caller no object.
    if (auto answer = backend->InterceptCreate())
    {
        backend->Record("DirectInput8Create -> " + dinput::ResultName(*answer));
        return *answer;
    }
    backend->Record("DirectInput8Create -> DI_OK");
    *object = static_cast<IDirectInput8A*>(new dinput::DirectInput(backend));
    return DI_OK;
}
