// Starting, running and stopping the game: the frame loop, the screen state machine and the device
// checks around them. Every operation answers 0 on success.
#pragma once

#include "platform/com/com.h"

// What the screens ask of the game (the next screen, the end of the run, the pause state) lives
// below them; the application's users reach it through this header too.
#include "audio/PauseState.h"
#include "shell/core/GameControl.h"

// Brings up the device, input, audio, the overlay menu and the first screen.
HRESULT GameInit();
// Takes it all down again; safe to run more than once. 0 even when steps failed (they are
// reported); E_FAIL only when an exception was caught.
HRESULT GameShutdown();
// One frame: device check, fade, pending screen change, drawing, logic and pacing.
HRESULT GameLogic();
HRESULT RunGameFrame();
HRESULT RenderGameFrame();

// Replaces the current screen by the requested one.
HRESULT GameStateTransition();
// Build and free the device resources of the shell's objects and of the current screen.
HRESULT GameLoadDynamics();
HRESULT GameUnloadDynamics();
// Tests the device and resets it when it can be; 0 when the frame may run, the lost-device code
// when it is lost, E_FAIL when there is no device.
HRESULT ValidateDevice();

// True once a caught exception has shut the game down: the run must then end without drawing and
// without shutting down again.
bool GameWasShutDown();
