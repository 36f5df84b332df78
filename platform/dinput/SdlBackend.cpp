// Input from SDL. Keys, mouse motion, buttons and focus are taken from SDL's events as they are
// queued (an event watch), so the states are right whoever drains the queue; joysticks are read
// through SDL's joystick interface.
#include "platform/dinput/Backend.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

namespace dinput
{

namespace
{

// Owns the SDL handle and closes it on destruction.
class SdlJoystick final : public JoystickSource
{
public:
    explicit SdlJoystick(SDL_Joystick* joystick) : joystick_(joystick) {}

    ~SdlJoystick() override
    {
        // After SDL has been shut down the handle is already gone.
        if (SDL_WasInit(SDL_INIT_JOYSTICK))
        {
            SDL_JoystickClose(joystick_);
        }
    }

    bool IsAttached() override
    {
        // SDL_WasInit comes first so that the handle is not passed to SDL after the joystick
        // subsystem has shut down.
        return SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_JoystickGetAttached(joystick_);
    }
    // Refreshes every open joystick, not just this one.
    void Update() override { SDL_JoystickUpdate(); }
    int AxisCount() override { return SDL_JoystickNumAxes(joystick_); }
    int ButtonCount() override { return SDL_JoystickNumButtons(joystick_); }
    std::int16_t Axis(int axis) override { return SDL_JoystickGetAxis(joystick_, axis); }
    bool Button(int button) override { return SDL_JoystickGetButton(joystick_, button) != 0; }

private:
    SDL_Joystick* joystick_;
};

class SdlBackend final : public Backend
{
public:
    SdlBackend()
    {
        // The two subsystems start independently: without joysticks the backend still serves
        // keyboard and mouse, and ListJoysticks returns an empty list.
        eventsStarted_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
        joysticksStarted_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        if (eventsStarted_)
        {
            // SDL keeps the raw this pointer, so the watch has to be removed before the object
            // goes away.
            SDL_AddEventWatch(&SdlBackend::Watch, this);
        }
    }

    ~SdlBackend() override
    {
        if (!eventsStarted_ || !SDL_WasInit(SDL_INIT_EVENTS))
        {
            return; // SDL is shut down already, and with it our watch and subsystems
        }
        // Removed before the rest of the teardown, so that no further event reaches Take while the
        // object is being destroyed.
        SDL_DelEventWatch(&SdlBackend::Watch, this);
        if (capturing_)
        {
            SDL_SetRelativeMouseMode(SDL_FALSE);
        }
        if (joysticksStarted_)
        {
            // SDL counts subsystem starts, so this gives back our own start and leaves other users
            // of the subsystem running.
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        }
        if (eventsStarted_)
        {
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
        }
    }

    bool Started() const { return eventsStarted_; }

    bool IsForeground() override
    {
        std::lock_guard lock(mutex_);
        return foreground_;
    }

    void PumpInput() override
    {
        // SDL_PumpEvents needs the video subsystem. Pumping queues events, which runs Watch and
        // Take on this thread, so mutex_ must not be held here: it is not recursive and Take locks
        // it.
        if (SDL_WasInit(SDL_INIT_VIDEO))
        {
            SDL_PumpEvents();
        }
    }

    void ReadKeyboard(BYTE state[256]) override
    {
        std::lock_guard lock(mutex_);
        std::memcpy(state, keys_, sizeof keys_);
    }

    void ReadMouse(DIMOUSESTATE* state) override
    {
        // Copy and reset happen under one lock; otherwise motion arriving between them would be
        // wiped unread.
        std::lock_guard lock(mutex_);
        *state = mouse_;
        mouse_.lX = mouse_.lY = mouse_.lZ = 0;
    }

    void DiscardMouseMotion() override
    {
        std::lock_guard lock(mutex_);
        mouse_.lX = mouse_.lY = mouse_.lZ = 0;
    }

    void CaptureMouse(bool capture) override
    {
        // Relative mode reports motion even at the screen edges; where the video driver cannot do it
        // (offscreen), plain motion events still arrive.
        capturing_ = capture;
        if (SDL_WasInit(SDL_INIT_VIDEO))
        {
            SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
        }
    }

    std::vector<JoystickEntry> ListJoysticks() override
    {
        std::vector<JoystickEntry> list;
        if (!joysticksStarted_)
        {
            return list;
        }
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index)
        {
            // An index shifts as devices come and go, while the instance id stays the same for as
            // long as the device is connected, so the id is what callers get. It is negative when
            // the index is no longer valid.
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            const char* name = SDL_JoystickNameForIndex(index);
            if (id >= 0)
            {
                list.push_back({static_cast<std::uint32_t>(id), name ? name : "Joystick"});
            }
        }
        return list;
    }

    std::unique_ptr<JoystickSource> OpenJoystick(std::uint32_t id) override
    {
        if (!joysticksStarted_)
        {
            return nullptr;
        }
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index)
        {
            // Finds the current index for the id afresh, since it may have moved since the
            // listing. An invalid -1 becomes 4294967295 here, an id ListJoysticks does not hand
            // out.
            if (static_cast<std::uint32_t>(SDL_JoystickGetDeviceInstanceID(index)) == id)
            {
                SDL_Joystick* joystick = SDL_JoystickOpen(index);
                return joystick ? std::make_unique<SdlJoystick>(joystick) : nullptr;
            }
        }
        return nullptr;
    }

private:
    // Static because SDL takes a plain function pointer; self is the this pointer given at
    // registration. SDL ignores the result of an event watch.
    static int Watch(void* self, SDL_Event* event)
    {
        static_cast<SdlBackend*>(self)->Take(*event);
        return 1;
    }

    // Runs on whichever thread adds the event, hence the lock.
    void Take(const SDL_Event& event)
    {
        std::lock_guard lock(mutex_);
        switch (event.type)
        {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Code 0 is skipped as no key. Auto-repeat sends further SDL_KEYDOWN events, which
            // just set 0x80 again.
            if (const BYTE code = ScanCodeFromSdl(event.key.keysym.scancode))
            {
                keys_[code] = event.type == SDL_KEYDOWN ? 0x80 : 0x00;
            }
            break;
        case SDL_MOUSEMOTION:
            // Adds up until the next read or discard: steps of 3 and -1 read as 2.
            mouse_.lX += event.motion.xrel;
            mouse_.lY += event.motion.yrel;
            break;
        case SDL_MOUSEWHEEL:
        {
            // One notch is 120 counts, away from the user positive.
            const int notches =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            // A flipped wheel reporting y = -1 gives 1 notch, so lZ grows by 120.
            mouse_.lZ += notches * 120;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const int button = ButtonIndex(event.button.button); button >= 0)
            {
                mouse_.rgbButtons[button] = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0x00;
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            {
                foreground_ = true;
            }
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            {
                foreground_ = false;
            }
            break;
        default:
            break;
        }
    }

    // SDL numbers the middle button 2 and the right one 3, while rgbButtons puts right before
    // middle, so subtracting 1 would swap them. Buttons beyond the four give -1 and are dropped.
    static int ButtonIndex(Uint8 sdlButton)
    {
        switch (sdlButton)
        {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        default:
            return -1;
        }
    }

    // Guards foreground_, keys_ and mouse_, which the event watch writes. The three flags below
    // are used without it.
    std::mutex mutex_;
    bool eventsStarted_ = false;
    bool joysticksStarted_ = false;
    // Last requested capture state; the destructor uses it to decide whether to turn relative mode
    // off.
    bool capturing_ = false;
    // The window counts as in front until SDL says it lost the focus (headless drivers never say).
    bool foreground_ = true;
    BYTE keys_[256] = {};
    DIMOUSESTATE mouse_ = {};
};

} // namespace

std::shared_ptr<Backend> CreateSdlBackend()
{
    auto backend = std::make_shared<SdlBackend>();
    // Without the event subsystem no watch is registered and the states would never change, so the
    // caller gets null instead.
    return backend->Started() ? backend : nullptr;
}

} // namespace dinput
