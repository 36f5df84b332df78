// The input rule of the menu screens: each frame every item takes the plain colour, the item under
// the mouse cursor the hover colour and the selected item the selected colour; the held left button
// over an item clicks it. TAB and SHIFT with TAB step the selection round the items.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "platform/win32/win32.h"

// Whether the bottom edge of an item's rectangle belongs to it.
enum class BottomEdge
{
    Inside,
    Outside
};

// The point (x, y) is on rect: left <= x <= right, top <= y, and y before the bottom edge or on it.
bool PointOnRect(const RECT& rect, int x, int y, BottomEdge bottom);

// Colours count items for this frame and marks in clicked those the left button clicks. With
// pointer false the cursor is not tested (only the selection is coloured).
void ApplyMenuPointer(const RECT* rects, D3DCOLOR* colors, bool* clicked, int count, int selection,
                      bool pointer, BottomEdge bottom);

// The selection one step on (or back), wrapping round count items.
int StepSelection(int selection, int count, bool back);

// A change to another screen is under way (the fade out): the menus take no choices then, so a
// held key or button cannot choose again before the screen is gone.
bool ScreenChangeUnderWay();
