// The game's own C-runtime pieces. The game's random numbers come from GameRand, never from the C
// library's rand (whose range here is not the 15 bits the game scales by).
#pragma once

constexpr int GAME_RAND_MAX = 32767;

// The classic linear congruential generator: seed = seed * 214013 + 2531011, result (seed >> 16)
// & 0x7fff. The seed starts at 1.
int GameRand();
void GameSrand(unsigned seed);
