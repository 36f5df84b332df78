/*
 * Formats an entry, stamps it with the local date and time and appends it to the report, opening
 * and closing the file for each entry.
 */
#include "shell/core/ErrorLog.h"

#include "platform/win32/SafeFile.h"
#include "shell/core/AppState.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

// Without a known installation folder there is nowhere to keep the report.
CErrorLog::CErrorLog()
    : m_path(AppState::InstallFolder.empty() ? std::string() : AppState::InstallFolder + "error.log")
{
}

void CErrorLog::LogMessage(const char* format, ...)
{
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    // Taken before the file is opened, so Date and Time change even when the entry cannot be
    // written.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(m_date, sizeof m_date, "%m/%d/%y", &local);
    std::strftime(m_time, sizeof m_time, "%H:%M:%S", &local);

    std::FILE* file = m_path.empty() ? nullptr : win32::OpenSafeStream(m_path, win32::FileMode::Append);
    if (!file)
        return;
    // The text goes in as an argument, so percent signs in it are harmless.
    std::fprintf(file, "%s %s %s\n", m_date, m_time, text);
    std::fclose(file);
}
