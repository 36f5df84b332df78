// Tracing and error reporting, used by every part of the game.
#pragma once

#include "platform/com/com.h"

// Reports entry (entering 1) or exit (entering 0) of an operation of substance.
void TraceMessage(const char* message, const char* name, int entering);

// Reports a failure: message says what failed, name is the qualified name of the operation that
// reports it. The first error of a run is stored and stops the game.
void ReportError(const char* message, const char* name);

// Reports message with name and answers result: for a step that is known to have failed.
HRESULT ReportFailure(const char* message, const char* name, HRESULT result);

// Reports message with name when result is a failure; answers result either way.
HRESULT ReportIfFailed(HRESULT result, const char* message, const char* name);
