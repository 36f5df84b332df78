// The screen the game cursor lives on, in pixels: the size of the device's back buffer.
#pragma once

namespace input
{
// 800 by 600, the only size the game asks its device for.
inline int ScreenWidth()
{
    return 800;
}
inline int ScreenHeight()
{
    return 600;
}
} // namespace input
