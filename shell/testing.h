// Test controls of the shell: the class a screen id makes can be replaced, and the shut-down mark
// forgotten for a fresh run in the same process. The game itself uses neither.
#pragma once

#include <functional>

class CScreen;

// Replaces the class made for id; an empty maker takes the replacement back.
using ScreenMaker = std::function<CScreen*()>;
void RegisterScreen(int id, ScreenMaker maker);

namespace shell
{
void ClearShutDownMark();
} // namespace shell
