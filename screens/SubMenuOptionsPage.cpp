// The overlay menu's main page: SOUND, CONTROLS, SCORE or ABORT MISSION, LOGOUT and EXIT MENU.
#include "screens/SubMenu.h"

#include "audio/AudioSFX.h"
#include "audio/PauseState.h"
#include "graphics/FastFont.h"
#include "screens/MenuRule.h"
#include "screens/SubMenuPages.h"
#include "shell/core/GameControl.h"
#include "shell/core/GameState.h"

using namespace screens;
using namespace submenu;

// The tests run in item order and the first match returns, so one pass carries out at most one
// action. TAB comes last and counts only when no item was activated.
const char* CSubMenu::OptionsInput(DWORD now, int clicked, bool activate)
{
    auto activated = [&](int item) { return clicked == item || (activate && Selection == item); };
    if (activated(0))
    {
        OpenPage(SoundPage, 0);
        Accept(now, kMenuSample, kActionLockout);
        return "SoundMenu - Leaving HandleInput!";
    }
    if (activated(1))
    {
        OpenPage(ControlsPage, 0);
        // The page opens on the keyboard's bindings, whichever device was shown last.
        KeyboardShown = 1;
        Accept(now, kMenuSample, kActionLockout);
        return "ControlsMenu - Leaving HandleInput!";
    }
    if (activated(2))
    {
        // Over the configuration screen the item shows the best score; over the mission it
        // abandons the mission for the configuration screen.
        if (FromConfig)
            OpenPage(ScoresPage, Selection);
        else
            SetNextScreen(SCREEN_CONFIG);
        // Shared by both branches, as is the trace, which names the scores even when the mission
        // is abandoned.
        Accept(now, kMenuSample, kActionLockout);
        return "ScoresMenu - Leaving HandleInput!";
    }
    if (activated(3))
    {
        // Active stays set here; HandleInput calls no page function while a screen change is under
        // way.
        SetNextScreen(SCREEN_SPLASH);
        Accept(now, kMenuSample, kActionLockout);
        return "Logout - Leaving HandleInput!";
    }
    if (activated(4))
    {
        Active = 0;
        // The pause is lifted when the menu closes over the mission; over the configuration screen
        // the pause state is left alone.
        if (!FromConfig)
            SetPauseState(0);
        Accept(now, kMenuSample, kActionLockout);
        return "ExitMenu - Leaving HandleInput!";
    }
    if (KeyDown(kTabKey))
    {
        const bool back = ShiftDown();
        Selection = StepSelection(Selection, kItemCounts[OptionsPage], back);
        Accept(now, kMenuSample, kActionLockout);
        return back ? "MainSHIFT_TAB - Leaving HandleInput!" : "MainTAB - Leaving HandleInput!";
    }
    return kNothingHappened;
}

HRESULT CSubMenu::RenderOptionsPage()
{
    const char* items[] = {"SOUND", "CONTROLS", FromConfig ? "SCORE" : "ABORT MISSION", "LOGOUT"};
    HRESULT result = PrintItem(-1, "OPTIONS", TitleY, kItemColor);
    // Printing item n also stores rectangle n, which HitTest reads on the next input pass.
    for (int item = 0; item < 4 && SUCCEEDED(result); ++item)
        result =
            PrintItem(item, items[item], FirstItemY + item * GetSmallFastFontLineHeight(), ItemColors[item]);
    // Row 5 leaves a blank line after LOGOUT in row 3. BackRect and the item's colour index are
    // both 4.
    if (SUCCEEDED(result))
        result =
            PrintItem(BackRect, "EXIT MENU", FirstItemY + 5 * GetSmallFastFontLineHeight(), ItemColors[4]);
    return result;
}
