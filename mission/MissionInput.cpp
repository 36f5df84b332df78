// The mission's reading of the player's controls (turning, thrust, weapons, pause, the shown
// objective, the attract demo's end) and the chase camera that follows the player craft.
#include "mission/ChaseCamera.h"
#include "mission/Mission.h"
#include "mission/PlayerInput.h"

#include "audio/AudioSFX.h"
#include "audio/PauseState.h"
#include "input/MyDInput.h"
#include "shell/core/GameState.h"
#include "shell/core/Ticks.h"
#include "shell/core/Trace.h"
#include "world/Player.h"

namespace
{
// Turns keyboard state and player actions into flags and calls on the player's craft, one pass per
// HandleInput call. The pass can stop early: the attract demo looks only for a key press, a paused
// game only for the pause key, and craft controls need a living player. What must outlast a call,
// such as repeat delays, cruise holds and turn ramps, sits in PlayerInput, InputTime and HlwArmed.
// HandleInput calls SearchHLWLock to gather targets, while RunChaseCamera shares with it the yaw
// and roll that turning leans.
constexpr const char* kInputName = "CMission::HandleInput";
constexpr float kStrafeAmount = 0.75f;
constexpr SfxId kLockSound = 2;
// Starting value of the search for the weakest enemy, so a craft with this many hit points or more
// is not chosen.
constexpr int kLeastHitPoints = 500000;
constexpr float kLockNearest = 200.0f;
constexpr float kLockFarthest = 2000.0f;

bool AnyKeyDown()
{
    for (BYTE state : MyDInput.Keyboard.KeyState)
        if ((state & kKeyDown) != 0)
            return true;
    return false;
}
} // namespace

HRESULT CMission::HandleInput()
{
    try
    {
        TraceMessage("Entering CMission::HandleInput!", kInputName, 1);
        const DWORD now = GetTickCount();

        // In the attract demo any key ends the demo at the next unpaused frame.
        if (GameState::EyeCatch)
        {
            if (AnyKeyDown())
                EndingTime = now;
            TraceMessage("EyeCatch KeyPress - Leaving HandleInput!", kInputName, 0);
            return S_OK;
        }

        // This test stands before the paused exit, since otherwise the key could not end a pause.
        // InputTime holds it off after each toggle, so a held key toggles once per kPauseRepeat
        // rather than on each call.
        if (!TickIsPast(InputTime, now) &&
            (MyDInput.Keyboard.KeyState[playerinput::kPauseKey] & kKeyDown) != 0)
        {
            SetPauseState(GetPauseState() ? 0 : 1);
            InputTime = now + playerinput::kPauseRepeat;
        }
        if (GetPauseState())
        {
            TraceMessage("Paused - Leaving HandleInput!", kInputName, 0);
            return S_OK;
        }

        if (Player && Player->LifeState == kAlive)
        {
            PlayerInputState& input = PlayerInput;

            if (IsActionActive(ACTION_OBJ) && input.ObjectiveRepeat.IsOver(now))
            {
                // The search begins after the current slot and wraps. With four slots, slot 2
                // current and only slot 1 filled, it tries 3, 0, 1. If all are empty, the last
                // step lands back on the starting slot.
                for (int step = 0; step < kObjectiveSlots; ++step)
                {
                    CurrentObjective = (CurrentObjective + 1) % kObjectiveSlots;
                    if (Objectives[CurrentObjective])
                        break;
                }
                input.ObjectiveRepeat.Start(now);
            }

            if (IsActionActive(ACTION_SPECIAL))
                Player->PodLaunchFlag = 1;

            // Each call passes its own hold first and the opposite one second; forward runs first,
            // so the reverse call works on holds the forward call has already seen.
            if (RunCruiseLatch(IsActionActive(ACTION_FORWARD) != 0, input.ForwardHold, input.ReverseHold))
                Player->Accelerate();
            if (RunCruiseLatch(IsActionActive(ACTION_REVERSE) != 0, input.ReverseHold, input.ForwardHold))
                Player->Decelerate();
            // A push from a collision (the only thrust gathered so far this frame) breaks the cruise.
            if (D3DXVec3Length(&Player->Thrust) != 0.0f)
                input.ForwardHold = input.ReverseHold = 0;

            const bool strafe = IsActionActive(ACTION_STRAFE) != 0;
            if (IsActionActive(ACTION_LEFT))
            {
                if (strafe)
                {
                    Player->StrafeLeft(kStrafeAmount);
                    // Zeroing the ramp while strafing makes a later turn build up from the start.
                    input.LeftRamp = 0;
                }
                else
                {
                    Player->TurnLeft(RaiseTurnRamp(input.LeftRamp));
                    LeanChaseCamera(CameraYaw, CameraRoll, true);
                }
            }
            else
                input.LeftRamp = 0;

            // Tested apart from left, so with both keys down both branches run.
            if (IsActionActive(ACTION_RIGHT))
            {
                if (strafe)
                {
                    Player->StrafeRight(kStrafeAmount);
                    input.RightRamp = 0;
                }
                else
                {
                    Player->TurnRight(RaiseTurnRamp(input.RightRamp));
                    LeanChaseCamera(CameraYaw, CameraRoll, false);
                }
            }
            else
                input.RightRamp = 0;

            if (IsActionActive(ACTION_FIRE))
                Player->FireFlag = 1;

            if (IsActionActive(ACTION_HLW))
            {
                // Holding the key while the HLW is ready arms it and gathers locks.
                if (Player->HLW.ReloadCounter == 0)
                {
                    HlwArmed = 1;
                    // Integer division allows one lock per two barrels: four barrels give two
                    // locks.
                    if (input.LockRepeat.IsOver(now) && Player->GetLockCount() < Player->HLW.Barrels / 2)
                        SearchHLWLock(now);
                }
            }
            else if (HlwArmed)
            {
                // Releasing it fires at the locked craft.
                HlwArmed = 0;
                // HlwArmed is set only while the reload counter is zero, so a key pressed and
                // released during reloading fires nothing.
                Player->FireHLWFlag = 1;
            }
        }

        TraceMessage("Leaving CMission::HandleInput!", kInputName, 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Mission Screen Input Handling Error", kInputName);
        return E_FAIL;
    }
}

void CMission::SearchHLWLock(DWORD now)
{
    if (!Player)
        return;
    int bestHitPoints = kLeastHitPoints;
    CEntity* chosen = nullptr;
    for (int i = 0; CEntity* enemy = EnemyList.GetAt(i); ++i)
    {
        if (enemy->LifeState != kAlive || !IsInView(enemy->Position, 0.0f))
            continue;
        const int hitPoints = enemy->GetHitPoints();
        // The strict comparison gives a tie to the earlier craft in the list.
        if (hitPoints >= bestHitPoints || Player->IsTargetLocked(enemy))
            continue;
        const D3DXVECTOR3 offset = enemy->Position - Player->Position;
        const float distance = D3DXVec3Length(&offset);
        if (distance > kLockFarthest || distance < kLockNearest)
            continue;
        // The best value changes only after the range test, so a weaker craft out of range cannot
        // hide a usable one.
        chosen = enemy;
        bestHitPoints = hitPoints;
    }
    if (!chosen)
        return;
    Player->AddLockTarget(chosen);
    AudioSFX.PlayVoiceSFX(kLockSound);
    // The delay starts only after a lock, so a fruitless search may be repeated on the next call.
    PlayerInput.LockRepeat.Start(now);
}

void CMission::RunChaseCamera()
{
    if (!Player)
        return;
    ::MoveChaseCamera({Eye, LookAt, Up, LookDirection, CameraYaw, CameraRoll}, Player->Position,
                      Player->Forward, Player->LifeState == kAlive);
}
