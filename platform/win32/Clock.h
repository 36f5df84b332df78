// The one clock behind GetTickCount, QueryPerformanceCounter, QueryPerformanceFrequency and Sleep.
// The program runs on the system's boot clock (ticks) and monotonic clock (counter); tests install a fake
// (platform/win32/testing.h).
#pragma once

#include "platform/win32/win32.h"

namespace win32
{
class IClock
{
public:
    virtual ~IClock() = default;
    // Milliseconds since the machine started, wrapping at 32 bits.
    virtual DWORD TickCount() = 0;
    virtual LONGLONG Counter() = 0;
    virtual LONGLONG Frequency() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
};

// Replaces the clock (null restores the system clock). The caller keeps ownership.
void SetClock(IClock* clock);
IClock& CurrentClock();
} // namespace win32
