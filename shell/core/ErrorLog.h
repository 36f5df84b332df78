// The error report "error.log" in the installation folder: dated entries appended one at a time.
#pragma once

#include <string>

class CErrorLog
{
public:
    // Builds the report path from the installation folder (none while the folder is unknown).
    CErrorLog();

    // Formats the arguments (at most 4095 characters) and appends one entry: the date, a blank, the
    // time, a blank, the text and a newline. An unopenable report file skips the entry silently.
    void LogMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::string& Path() const { return m_path; }
    // The date (MM/DD/YY) and time (HH:MM:SS) of the last entry.
    const char* Date() const { return m_date; }
    const char* Time() const { return m_time; }

private:
    std::string m_path;
    char m_date[32] = {};
    char m_time[32] = {};
};
