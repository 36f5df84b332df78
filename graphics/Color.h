// Packing of 32-bit ARGB colours (alpha in the top byte, then red, green, blue). Every colour that
// is computed from levels goes through here, so that each channel is clamped to 0..255 and the
// packing is done in unsigned arithmetic.
#pragma once

#include "platform/d3d8/d3d8types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr D3DCOLOR PackColor(int alpha, int red, int green, int blue)
{
    auto channel = [](int level) { return static_cast<std::uint32_t>(std::clamp(level, 0, 255)); };
    return (channel(alpha) << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

// Levels from floating-point arithmetic: truncated toward zero after clamping; NaN counts as 0.
inline D3DCOLOR PackColor(float alpha, float red, float green, float blue)
{
    auto level = [](float value)
    { return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, 0.0f, 255.0f)); };
    return PackColor(level(alpha), level(red), level(green), level(blue));
}
