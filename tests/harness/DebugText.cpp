/*
 * Selects captured debugger lines by a prefix built from severity and operation name, and returns
 * what follows it. Both public functions go through one helper, so they treat the start index and
 * line ends alike.
 */
#include "DebugText.h"

#include "platform/win32/testing.h"

namespace
{
std::vector<std::string> TextsAfter(const std::string& prefix, std::size_t first)
{
    std::vector<std::string> texts;
    const std::vector<std::string>& lines = win32test::DebugOutput();
    for (std::size_t i = first; i < lines.size(); ++i)
    {
        // Searching backwards from position 0 can match only at the very start of the line.
        if (lines[i].rfind(prefix, 0) != 0)
            continue;
        std::string text = lines[i].substr(prefix.size());
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        texts.push_back(text);
    }
    return texts;
}
} // namespace

std::vector<std::string> harness::TraceTexts(const std::string& name, std::size_t first)
{
    return TextsAfter("*MESSAGE* - " + name + ": ", first);
}

std::vector<std::string> harness::ErrorTexts(const std::string& name, std::size_t first)
{
    return TextsAfter("*ERROR* - " + name + ": ", first);
}
