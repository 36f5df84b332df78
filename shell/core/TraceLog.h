// The trace log "debug.log" in the installation folder, opened by the shell around start-up and
// around every frame while tracing is on.
#pragma once

// Writes one line and a newline to the trace log, when tracing is on, the depth is below the trace
// level and the log is open. The line is written as it stands, never used as a format.
void WriteTraceLine(const char* line);

// Opens (truncating) the trace log into AppState::TraceFile. Returns false when it cannot be opened.
bool OpenTraceLog();

// Closes the trace log when it is open and forgets its handle.
void CloseTraceLog();
