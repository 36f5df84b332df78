// The texts of the captured debugger lines, by the operation that wrote them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace harness
{
// The texts of the trace lines "*MESSAGE* - name: text" captured from line first on, in order.
std::vector<std::string> TraceTexts(const std::string& name, std::size_t first = 0);
// The same for the error lines "*ERROR* - name: text".
std::vector<std::string> ErrorTexts(const std::string& name, std::size_t first = 0);
} // namespace harness
