// The game's display: its size, and text centred on its width.
#pragma once

#include <cstring>

namespace shell
{
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// x that centres text of the given character width on the screen's width.
inline int CentredX(const char* text, int charWidth)
{
    return (kScreenWidth - static_cast<int>(std::strlen(text)) * charWidth) / 2;
}
} // namespace shell
