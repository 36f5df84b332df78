// What the overlay menu's page files share: its lock-outs, item counts, the controls page's item
// numbers and the names its traces and reports go under.
#pragma once

#include "input/MyDInput.h"
#include "platform/win32/win32.h"
#include "screens/ScreenHelpers.h"

namespace submenu
{
// Input is ignored this long after an accepted action; the controls page's toggle and DEFAULT
// wait longer.
inline constexpr DWORD kActionLockout = 150;
inline constexpr DWORD kControlsLockout = 250;

// How many items each page has.
inline constexpr int kItemCounts[] = {5, 3, 12, 1};

// Item numbers on the controls page.
inline constexpr int kToggleItem = 0;
inline constexpr int kDefaultItem = 1;
inline constexpr int kBackItem = 2;
inline constexpr int kFirstRowItem = 3;
inline constexpr int kLastRowItem = kFirstRowItem + kPlayerActions - 1;

inline constexpr const char* kRenderName = "CSubMenu::RenderScreen";
inline constexpr const char* kNothingHappened = "Leaving CSubMenu::HandleInput!";
} // namespace submenu
