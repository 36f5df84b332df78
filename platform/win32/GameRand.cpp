/*
 * Linear congruential generator giving 0 to 32767; seed 1 yields 41 first.
 */
#include "platform/win32/crt.h"

#include <cstdint>

namespace
{
std::uint32_t g_seed = 1;
} // namespace

int GameRand()
{
    g_seed = g_seed * 214013u + 2531011u;
    return static_cast<int>((g_seed >> 16) & 0x7fff);
}

void GameSrand(unsigned seed)
{
    g_seed = seed;
}
