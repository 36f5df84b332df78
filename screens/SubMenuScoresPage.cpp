// The overlay menu's SCORES page: the best score of the run.
#include "screens/SubMenu.h"

#include "graphics/FastFont.h"
#include "screens/SubMenuPages.h"
#include "shell/core/GameState.h"

#include <cstdio>

using namespace screens;
using namespace submenu;

namespace
{
// White with full alpha, in the 0xAARRGGBB order of D3DCOLOR.
constexpr D3DCOLOR kScoreColor = 0xffffffffu;
} // namespace

const char* CSubMenu::ScoresInput(DWORD now, int clicked, bool activate)
{
    if (clicked == 0 || activate || KeyDown(kEscapeKey))
    {
        OpenPage(OptionsPage, 2);
        Accept(now, kMenuSample, kActionLockout);
        return "ScoresToMain - Leaving HandleInput!";
    }
    return "Scores - Leaving HandleInput!";
}

HRESULT CSubMenu::RenderScoresPage()
{
    HRESULT result = PrintItem(-1, "SCORES", TitleY, kItemColor);
    char line[32];
    // Stops at the first row that fails to print, so the method returns that failure. Only rank 1
    // has a stored score; ranks 2 to 12 are placeholders.
    for (int rank = 1; rank <= 12 && SUCCEEDED(result); ++rank)
    {
        // Pads to eight digits: a score of 1234 reads "01. 00001234".
        if (rank == 1)
            std::snprintf(line, sizeof line, "01. %08u", GameState::BestScore);
        else
            std::snprintf(line, sizeof line, "%02d. --------", rank);
        result = PrintItem(-1, line, FirstItemY + (rank - 1) * GetSmallFastFontLineHeight(), kScoreColor);
    }
    // The fixed offset of 130 clears the twelve rows only while the line height is 10 or less.
    if (SUCCEEDED(result))
        result = PrintItem(BackRect, "PREV MENU", FirstItemY + 130, ItemColors[0]);
    return result;
}
