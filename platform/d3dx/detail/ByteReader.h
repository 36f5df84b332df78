// Little-endian reads at offsets already checked against the buffer length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d3dx
{

inline std::uint16_t ReadU16(const std::uint8_t* p)
{
    // Both bytes promote to int before the shift, so the high byte keeps its bits: the bytes 34 12
    // give 0x1234.
    return std::uint16_t(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadU32(const std::uint8_t* p)
{
    // Widening before the shift keeps a top byte of 0x80 or more out of an int's sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

inline std::int32_t ReadS32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(ReadU32(p));
}

inline std::uint32_t PackArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace d3dx
