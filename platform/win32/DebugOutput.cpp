// The debugger's output window is stderr.
#include "platform/win32/detail.h"
#include "platform/win32/testing.h"

#include <cstdio>

namespace
{
bool g_capture = false;
std::vector<std::string> g_lines;
} // namespace

void OutputDebugStringA(LPCSTR text)
{
    if (!text)
        return;
    if (g_capture)
    {
        // Captured text becomes one entry per call, whatever line breaks it holds, and does not
        // reach stderr.
        g_lines.emplace_back(text);
        return;
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void win32test::CaptureDebugOutput(bool capture)
{
    // Switching capture off keeps the lines gathered so far; ResetDebugOutput drops them.
    g_capture = capture;
}

const std::vector<std::string>& win32test::DebugOutput()
{
    return g_lines;
}

void win32::detail::ResetDebugOutput()
{
    g_capture = false;
    g_lines.clear();
}
