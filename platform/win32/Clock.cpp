/*
 * Answers the Win32 time calls through one replaceable clock object. The free functions forward to
 * whatever g_clock points at, which is the system clock until SetClock installs another. The fake
 * derives its tick count and its counter from the same nanosecond total, so both move together.
 */
#include "platform/win32/Clock.h"
#include "platform/win32/detail.h"
#include "platform/win32/testing.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <thread>

namespace
{
using SteadyClock = std::chrono::steady_clock;

class CSystemClock : public win32::IClock
{
public:
    // The boot clock (it runs on through suspend, as the tick count does), cut to 32 bits.
    DWORD TickCount() override
    {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                  static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
        return static_cast<DWORD>(milliseconds);
    }
    LONGLONG Counter() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
            .count();
    }
    // Must match Counter, which counts nanoseconds: 1000000000 counts make one second.
    LONGLONG Frequency() override { return 1000000000; }
    void Sleep(DWORD milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

CSystemClock g_systemClock;
win32::IClock* g_clock = &g_systemClock;
std::unique_ptr<win32test::FakeClock> g_fakeClock;
} // namespace

void win32::SetClock(IClock* clock)
{
    g_clock = clock ? clock : &g_systemClock;
}

win32::IClock& win32::CurrentClock()
{
    return *g_clock;
}

DWORD GetTickCount()
{
    return g_clock->TickCount();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    count->QuadPart = g_clock->Counter();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = g_clock->Frequency();
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    g_clock->Sleep(milliseconds);
}

DWORD win32test::FakeClock::TickCount()
{
    return static_cast<DWORD>(m_tickBase + m_nanoseconds / 1000000u);
}

LONGLONG win32test::FakeClock::Counter()
{
    ++m_counterReads;
    // The step is added before the value is worked out, so even the first read includes it.
    m_nanoseconds += m_readStep;
    // Split so that large times and frequencies do not overflow.
    const std::uint64_t seconds = m_nanoseconds / 1000000000u;
    const std::uint64_t rest = m_nanoseconds % 1000000000u;
    const auto frequency = static_cast<std::uint64_t>(m_frequency);
    // With 1500000000 ns and a frequency of 3000000: 1 * 3000000 + 500000000 * 3000000 /
    // 1000000000 = 4500000.
    return static_cast<LONGLONG>(seconds * frequency + rest * frequency / 1000000000u);
}

void win32test::FakeClock::Sleep(DWORD milliseconds)
{
    m_sleeps.push_back(milliseconds);
    Step(milliseconds);
}

void win32test::FakeClock::SetTickCount(DWORD ticks)
{
    // Moves only the base, so the counter does not jump. Unsigned wrap-around is intended: ticks 5
    // after 20 ms gives base 4294967281, and adding 20 comes back to 5.
    m_tickBase = static_cast<DWORD>(ticks - m_nanoseconds / 1000000u);
}

win32test::FakeClock& win32test::UseFakeClock()
{
    g_fakeClock = std::make_unique<FakeClock>();
    win32::SetClock(g_fakeClock.get());
    return *g_fakeClock;
}

void win32test::UseRealClock()
{
    // The pointer leaves the fake before the fake is destroyed; the other order would leave
    // g_clock dangling for a moment.
    win32::SetClock(nullptr);
    g_fakeClock.reset();
}

void win32::detail::ResetClock()
{
    win32test::UseRealClock();
}
