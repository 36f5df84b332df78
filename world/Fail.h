// Reports a failure of a world operation and answers its result, for "return Fail(...)".
#pragma once

#include "platform/com/com.h"
#include "shell/core/Trace.h"

inline HRESULT Fail(const char* message, const char* name, HRESULT hr)
{
    ReportError(message, name);
    return hr;
}
