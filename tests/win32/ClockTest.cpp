#include "platform/win32/testing.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace
{
class ClockTest : public ::testing::Test
{
protected:
    void TearDown() override { win32test::Reset(); }
};

// A frame-pacing loop spins on the counter without sleeping; the fake clock lets it end.
TEST_F(ClockTest, FakeCounterEndsABusyWait)
{
    win32test::FakeClock& clock = win32test::UseFakeClock();
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    const LONGLONG frame = frequency.QuadPart / 60;
    LARGE_INTEGER start{}, now{};
    QueryPerformanceCounter(&start);
    int reads = 0;
    do
    {
        QueryPerformanceCounter(&now);
        // The limit turns a counter that stands still into a failed test instead of an endless
        // loop.
        ASSERT_LT(++reads, 1000000) << "the counter must move on reads";
    } while (now.QuadPart - start.QuadPart < frame);
    EXPECT_TRUE(clock.Sleeps().empty());
    // 1000 / 60 is 16.67, cut to 16 whole milliseconds.
    EXPECT_EQ(GetTickCount(), 16u) << "one sixtieth of a second passed";
}

TEST_F(ClockTest, FakeClockMovesOnSleepAndSteps)
{
    win32test::FakeClock& clock = win32test::UseFakeClock();
    // Reads must not add time here, or the exact sums below would be off. At a frequency of 1000
    // one count is one millisecond, so 500 + 150 gives 650 on both clocks.
    clock.SetCounterReadStep(0);
    clock.SetFrequency(1000);
    Sleep(500);
    clock.Step(150);
    EXPECT_EQ(GetTickCount(), 650u);
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    EXPECT_EQ(counter.QuadPart, 650);
    EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{500});

    // The tick count is unsigned 32-bit and wraps.
    clock.SetTickCount(0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which the low 32 bits are 0x10.
    clock.Step(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
}

TEST_F(ClockTest, RealClockRunsForward)
{
    win32test::UseRealClock();
    LARGE_INTEGER frequency{}, before{}, after{};
    QueryPerformanceFrequency(&frequency);
    EXPECT_GT(frequency.QuadPart, 0);
    const DWORD tickBefore = GetTickCount();
    QueryPerformanceCounter(&before);
    Sleep(20);
    QueryPerformanceCounter(&after);
    EXPECT_GE(after.QuadPart - before.QuadPart, frequency.QuadPart / 50);
    EXPECT_GE(GetTickCount() - tickBefore, 20u);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

// The tick count is the time since the machine started, as /proc/uptime tells it, not since the
// program did: the game seeds its random numbers from it at start.
TEST_F(ClockTest, RealTickCountCountsFromBoot)
{
    win32test::UseRealClock();
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0.0;
    ASSERT_TRUE(uptimeFile >> uptime);
    const DWORD tick = GetTickCount();
    const auto expected = static_cast<DWORD>(static_cast<std::uint64_t>(uptime * 1000.0));
    const auto apart = static_cast<std::int32_t>(tick - expected);
    EXPECT_GE(apart, 0) << "tick " << tick << ", uptime " << uptime << " s";
    EXPECT_LT(apart, 1000) << "tick " << tick << ", uptime " << uptime << " s";
}
} // namespace
