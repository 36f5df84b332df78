/*
 * Sends trace messages and errors to the debugger output and, when the log is open, to the trace
 * file. TraceMessage and ReportError share AppState::TraceDepth, which sets the indentation and
 * also limits what WriteTraceLine lets through. The first error is also stored in
 * GameState::ErrorText and passed to the device report.
 */
#include "shell/core/Trace.h"

#include "platform/win32/SafeFile.h"
#include "shell/core/AppState.h"
#include "shell/core/DeviceReport.h"
#include "shell/core/ErrorLog.h"
#include "shell/core/GameState.h"
#include "shell/core/TraceLog.h"

#include <algorithm>
#include <cstring>

namespace
{
// Debugger and trace lines hold at most this many characters before their newline.
constexpr int kLineLength = 254;

// Formats "<tag> - name: message" cut to the line length, followed by a newline.
void FormatTaggedLine(char (&line)[kLineLength + 2], const char* tag, const char* name, const char* message)
{
    // Leaves room for the newline: at most 254 characters, then the newline and the terminator
    // fill the 256 bytes.
    std::snprintf(line, kLineLength + 1, "%s - %s: %s", tag, name, message);
    std::strcat(line, "\n");
}
} // namespace

void WriteTraceLine(const char* line)
{
    if (!AppState::TraceOn || AppState::TraceDepth >= AppState::TraceLevel || !AppState::TraceFile)
        return;
    std::fputs(line, AppState::TraceFile);
    std::fputc('\n', AppState::TraceFile);
    win32::CommitStream(AppState::TraceFile);
}

bool OpenTraceLog()
{
    // Closing first keeps a repeated call from leaking the earlier handle.
    CloseTraceLog();
    AppState::TraceFile =
        win32::OpenSafeStream(AppState::InstallFolder + "debug.log", win32::FileMode::Truncate);
    return AppState::TraceFile != nullptr;
}

void CloseTraceLog()
{
    if (AppState::TraceFile)
        std::fclose(AppState::TraceFile);
    AppState::TraceFile = nullptr;
}

void TraceMessage(const char* message, const char* name, int entering)
{
    if (!AppState::TraceOn)
        return;
    char line[kLineLength + 2];
    FormatTaggedLine(line, "*MESSAGE*", name, message);
    OutputDebugStringA(line);

    // Leaving lowers the depth before the line is written and entering raises it afterwards, so
    // both lines of an operation get the same indentation and pass the same level test.
    if (!entering && AppState::TraceDepth > 0)
        --AppState::TraceDepth;
    // The message indented by three blanks per level of depth.
    const int indent = std::min(AppState::TraceDepth, kLineLength / 3) * 3;
    char indented[kLineLength + 1];
    // Depth 2 gives 6 blanks. From depth 84 on the indentation stays at 252, leaving two
    // characters for the message.
    std::snprintf(indented, sizeof indented, "%*s%s", indent, "", message);
    WriteTraceLine(indented);
    if (entering)
        ++AppState::TraceDepth;
}

void ReportError(const char* message, const char* name)
{
    char line[kLineLength + 2];
    FormatTaggedLine(line, "*ERROR*", name, message);
    OutputDebugStringA(line);
    WriteTraceLine(line);
    // An error counts as leaving the operation, in place of its exit message.
    if (AppState::TraceDepth > 0)
        --AppState::TraceDepth;

    if (GameState::ErrorText[0] != '\0')
        return;
    // Stored before the report is written, so an error raised by the writer stops at the test
    // above instead of starting a second report.
    std::snprintf(GameState::ErrorText, sizeof GameState::ErrorText, "%s", message);
    CErrorLog log;
    WriteDeviceReport(log, line);
}

HRESULT ReportFailure(const char* message, const char* name, HRESULT result)
{
    ReportError(message, name);
    return result;
}

HRESULT ReportIfFailed(HRESULT result, const char* message, const char* name)
{
    if (FAILED(result))
        ReportError(message, name);
    return result;
}
