/*
 * Colours a menu's items and marks clicks from one cursor and button reading, and works out
 * wrapped selection steps.
 */
#include "screens/MenuRule.h"

#include "input/MyDInput.h"
#include "screens/ScreenHelpers.h"
#include "shell/core/GameState.h"

bool PointOnRect(const RECT& rect, int x, int y, BottomEdge bottom)
{
    const bool below = bottom == BottomEdge::Inside ? y > rect.bottom : y >= rect.bottom;
    return rect.left <= x && x <= rect.right && rect.top <= y && !below;
}

void ApplyMenuPointer(const RECT* rects, D3DCOLOR* colors, bool* clicked, int count, int selection,
                      bool pointer, BottomEdge bottom)
{
    const bool button = screens::MenuButtonDown();
    int x = 0;
    int y = 0;
    MyDInput.Mouse.GetCursorPosition(&x, &y);
    for (int item = 0; item < count; ++item)
    {
        const bool over = pointer && PointOnRect(rects[item], x, y, bottom);
        colors[item] = over ? screens::kHoverColor : screens::kItemColor;
        clicked[item] = over && button;
    }
    // Runs after the loop so the selected colour wins over the hover colour; an index outside the
    // items, such as -1, colours none.
    if (selection >= 0 && selection < count)
        colors[selection] = screens::kSelectedColor;
}

int StepSelection(int selection, int count, bool back)
{
    // Adding count first keeps the remainder from going negative: with 4 items, back from 0 gives
    // 3 % 4 = 3. count must not be 0.
    return back ? (selection + count - 1) % count : (selection + 1) % count;
}

bool ScreenChangeUnderWay()
{
    return GameState::CurrentScreenId != GameState::NextScreenId;
}
