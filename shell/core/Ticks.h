// Comparing millisecond tick counts across the wrap of the 32-bit counter.
#pragma once

#include "platform/win32/win32.h"

#include <cstdint>

// True when tick now lies after moment.
inline bool TickIsPast(DWORD now, DWORD moment)
{
    return static_cast<std::int32_t>(now - moment) > 0;
}
