// The catch-all that every top-level game operation runs under.
#pragma once

#include "platform/com/com.h"

namespace shell
{
// Reports a caught exception with message and name, shuts the game down and remembers that it did.
void ReportAndShutDown(const char* message, const char* name);

// Runs body; an exception fails the operation after ReportAndShutDown, whatever the shut-down
// answered, so no caller mistakes it for success.
template <typename Body> HRESULT RunGuarded(const char* message, const char* name, Body body)
{
    try
    {
        return body();
    }
    catch (...)
    {
        ReportAndShutDown(message, name);
        return E_FAIL;
    }
}
} // namespace shell
