// Small pieces the front-end screens share: the keyboard state of the input owner, failure reports,
// and the menu colours.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8types.h"

class CScreen;

namespace screens
{
// Scan codes the screens read.
constexpr int kEscapeKey = 1;
constexpr int kTabKey = 15;
constexpr int kReturnKey = 28;
constexpr int kLeftShiftKey = 42;
constexpr int kRightShiftKey = 54;

// The menu colours: an item as it is, under the cursor, selected; what cannot be used.
constexpr D3DCOLOR kItemColor = 0xff00ffffu;
constexpr D3DCOLOR kHoverColor = 0xffffff00u;
constexpr D3DCOLOR kSelectedColor = 0xffff0000u;
constexpr D3DCOLOR kUnusableColor = 0xff808080u;
constexpr D3DCOLOR kOpaqueBlack = 0xff000000u;
constexpr D3DCOLOR kOpaqueWhite = 0xffffffffu;

// The effects the screens play on the voice path.
constexpr int kMenuSample = 12;

// The key of scan code is down in the input owner's last keyboard state, and was not already held
// when the screen or page last opened.
bool KeyDown(int scanCode);
// Either SHIFT is down in the input owner's last keyboard state, held since the screen or page
// opened or not: it only turns the direction of TAB, which has to be pressed anew.
bool ShiftDown();
// Any of the 256 keys is down, apart from those held since the screen or page opened.
bool AnyKeyDown();
// The left mouse button is down in the input owner's last mouse state, and was not already held
// when the screen or page last opened.
bool MenuButtonDown();
// Keys (SHIFT too) and the left mouse button down now, when a screen, the overlay menu or one of its
// pages opens, act on it only once released and pressed again: one press is read by one screen.
void HoldDownKeys();
// Forgets the hold of every key now up; run once per frame after the input read.
void ForgetReleasedKeys();

// The game's two font faces: large (16-pixel cells) and small (8 pixels wide, 10-pixel lines).
enum class Face
{
    Large,
    Small
};
// How wide text prints in the face, as the font measures it.
int TextWidth(const char* text, Face face);
// x that centres text printed in the face on the screen width, or on the column x centre.
int CentredX(const char* text, Face face);
int CentredOn(const char* text, Face face, int centre);

// A screen's load as most screens do it, under "<className>::LoadScreen": traced entry, its device
// resources (a failure reported with failure), the 150 ms wait, traced exit.
HRESULT LoadScreenDynamics(CScreen& screen, const char* className, const char* failure);
// A screen's unload as most screens do it, under "<className>::UnloadScreen": traced entry, its
// device resources released (a failure reported with failure), traced exit.
HRESULT UnloadScreenDynamics(CScreen& screen, const char* className, const char* failure);
} // namespace screens
