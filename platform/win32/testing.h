// Test controls of the Win32 stand-in: a fake clock, windows without SDL, an injected window list,
// a private registry store and runtime directory, recorded message boxes and captured debugger output.
// Reset() puts everything back to what the program uses.
#pragma once

#include "platform/win32/Clock.h"
#include "platform/win32/win32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win32test
{
// A clock that moves only when told to: by Sleep, by each counter read (so a loop that spins on the
// counter ends) and by Step. The tick count and the counter are two views of the same time.
class FakeClock : public win32::IClock
{
public:
    DWORD TickCount() override;
    LONGLONG Counter() override;
    LONGLONG Frequency() override { return m_frequency; }
    void Sleep(DWORD milliseconds) override;

    void Step(DWORD milliseconds) { StepNanoseconds(std::uint64_t{milliseconds} * 1000000u); }
    void StepNanoseconds(std::uint64_t nanoseconds) { m_nanoseconds += nanoseconds; }
    // Makes the tick count answer the given value from now on (the counter is not moved).
    void SetTickCount(DWORD ticks);
    void SetFrequency(LONGLONG countsPerSecond) { m_frequency = countsPerSecond; }
    // How far each counter read moves time (100 microseconds unless changed; 0 stops it).
    void SetCounterReadStep(std::uint64_t nanoseconds) { m_readStep = nanoseconds; }

    const std::vector<DWORD>& Sleeps() const { return m_sleeps; }
    std::uint64_t CounterReads() const { return m_counterReads; }
    std::uint64_t Nanoseconds() const { return m_nanoseconds; }

private:
    std::uint64_t m_nanoseconds = 0;
    DWORD m_tickBase = 0;
    LONGLONG m_frequency = 1000000000;
    std::uint64_t m_readStep = 100000;
    std::uint64_t m_counterReads = 0;
    std::vector<DWORD> m_sleeps;
};

// Installs a fresh fake clock and answers it; it stays installed until UseRealClock or Reset.
FakeClock& UseFakeClock();
void UseRealClock();

// Windows. Without SDL, windows exist only as handles (no SDL window, no SDL events).
void UseSdlWindows(bool useSdl);
void FailClassRegistration(bool fail);
void FailWindowCreation(bool fail);
bool IsLiveWindow(HWND window);
bool IsWindowShown(HWND window);
// ShowCursor's display count (the cursor shows while it is 0 or more).
int CursorShowCount();
// Adds a top-level window of another program to what EnumWindows visits.
HWND AddForeignWindow(const std::string& title, DWORD style);
// Where running copies announce their popup windows (tests use a private folder).
void UseRuntimeDirectory(const std::string& directory);

// Registry: the store file RegOpenKeyExA reads.
void UseRegistryFile(const std::string& path);

// LoadLibraryA: make the platform probe fail.
void FailLibraryProbe(bool fail);

// Message boxes are recorded instead of shown (their stderr line is still written).
struct MessageBoxRecord
{
    std::string text;
    std::string caption;
    UINT flags = 0;
    HWND owner = nullptr;
};
void RecordMessageBoxes(bool record);
const std::vector<MessageBoxRecord>& MessageBoxes();

// Debugger output is kept, one entry per OutputDebugStringA call, instead of going to stderr.
void CaptureDebugOutput(bool capture);
const std::vector<std::string>& DebugOutput();

// Destroys every window (without calling window procedures), forgets classes, the message queue, open
// registry keys, injected windows and recordings, and restores the program's defaults.
void Reset();
} // namespace win32test
