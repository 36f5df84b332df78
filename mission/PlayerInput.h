// What the mission reads of the player's controls: whether an action's key or joystick control is
// held this frame, and the input memory that lasts the whole run (turn ramps, the cruise latch and
// the repeat waits of the objective choice and the homing locks).
#pragma once

#include "platform/win32/win32.h"

#include <optional>

namespace playerinput
{
constexpr int kRampTop = 6;
constexpr int kCruiseHold = 90;
constexpr DWORD kPauseRepeat = 500;
constexpr DWORD kObjectiveRepeat = 250;
constexpr DWORD kLockRepeat = 100;
constexpr int kPauseKey = 59; // F1
} // namespace playerinput

// The wait after an accepted press of a key that must not repeat at once: over before the first
// press, and after a press once more than its length has passed, at any tick count.
class RepeatWait
{
public:
    explicit RepeatWait(DWORD length) : m_length(length) {}
    bool IsOver(DWORD now) const { return !m_pressed || now - *m_pressed > m_length; }
    void Start(DWORD now) { m_pressed = now; }

private:
    DWORD m_length;
    std::optional<DWORD> m_pressed; // none: no press yet
};

// Kept for the whole run: zero at program start and not reset by a new mission, so a cruise
// latched in one mission carries into the next.
struct PlayerInputState
{
    int LeftRamp = 0;    // frames LEFT has been held for turning, 0..6
    int RightRamp = 0;   // likewise RIGHT
    int ForwardHold = 0; // frames FORWARD has been held, 0..90; at 90 the craft cruises on
    int ReverseHold = 0; // likewise REVERSE
    RepeatWait ObjectiveRepeat{playerinput::kObjectiveRepeat}; // OBJ is ignored until it is over
    RepeatWait LockRepeat{playerinput::kLockRepeat};           // the next homing lock waits until it is over
};

extern PlayerInputState PlayerInput;

// 1 when the action's bound key is down or its bound joystick control is active this frame.
int IsActionActive(int action);

// One frame of a held turn key: the ramp rises by one up to its top and the turn amount is half the
// ramp, so a turn builds up over six frames.
int RaiseTurnRamp(int& ramp);

// One frame of the cruise latch for an action and its opposite: true when the action applies this
// frame (held, or latched by a hold of 90 frames); the opposite's hold is then dropped. An unheld,
// unlatched hold starts over.
bool RunCruiseLatch(bool held, int& hold, int& oppositeHold);
