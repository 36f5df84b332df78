// The angles the world turns by.
#pragma once

// A full turn as the float 6.2831855: angles wrap by it and random rolls span it.
constexpr float kTwoPi = 6.2831855f;
