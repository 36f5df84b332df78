// The overlay menu's SOUND page: the balance between the music and the effects.
#include "screens/SubMenu.h"

#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "screens/MenuRule.h"
#include "screens/SubMenuPages.h"
#include "shell/core/Trace.h"

using namespace screens;
using namespace submenu;

namespace
{
constexpr int kBeamShotSample = 4;

// Effect volume of each sound balance.
constexpr int kBalanceVolumes[] = {70, 85, 100};
// Indexed by SoundBalance in step with the volumes, so both tables must keep the same length and
// order: balance 1 is "EQUAL" at 85.
constexpr const char* kBalanceNames[] = {"BGM", "EQUAL", "SFX"};
} // namespace

// Handles at most one action per call, the first that matches. The arrows are tested before ESC,
// so an arrow activated in the same call wins over leaving the page.
const char* CSubMenu::SoundInput(DWORD now, int clicked, bool activate)
{
    auto activated = [&](int item) { return clicked == item || (activate && Selection == item); };
    if (activated(0))
    {
        // At 0 the balance stays put, but the volume is set again and the input still counts as
        // accepted. From 2 one step gives 1 and volume 85.
        if (SoundBalance > 0)
            --SoundBalance;
        if (SoundBalance < 2)
            AudioSFX.SetSFXVolume(kBalanceVolumes[SoundBalance]);
        Accept(now, kBeamShotSample, kActionLockout);
        return "SoundDown - Leaving HandleInput!";
    }
    if (activated(1))
    {
        // The mirror of the step down: from 1 the balance becomes 2 and the volume 100, and at 2
        // it stays.
        if (SoundBalance < 2)
            ++SoundBalance;
        if (SoundBalance > 0)
            AudioSFX.SetSFXVolume(kBalanceVolumes[SoundBalance]);
        Accept(now, kBeamShotSample, kActionLockout);
        return "SoundUp - Leaving HandleInput!";
    }
    if (KeyDown(kEscapeKey) || activated(2))
    {
        OpenPage(OptionsPage, 0);
        Accept(now, kMenuSample, kActionLockout);
        return "SoundToMain - Leaving HandleInput!";
    }
    if (KeyDown(kTabKey))
    {
        // Read once, so that the direction of the step and the returned message agree.
        const bool back = ShiftDown();
        Selection = StepSelection(Selection, kItemCounts[SoundPage], back);
        Accept(now, kMenuSample, kActionLockout);
        return back ? "SoundSHIFT_TAB - Leaving HandleInput!" : "SoundTAB - Leaving HandleInput!";
    }
    return kNothingHappened;
}

HRESULT CSubMenu::RenderSoundPage()
{
    const int width = D3DState::ScreenWidth;
    const int row = TitleY + 24;
    HRESULT result = PrintItem(-1, "SOUND", TitleY, kItemColor);
    if (FAILED(result))
        return result;
    struct Arrow
    {
        int Rect;
        const char* Text;
        int X;
        int Item;
    };
    // The last number is the item index that SoundInput tests and ItemColors uses. On a screen 800
    // wide the arrows stand at 360 and 432, either side of the centre.
    const Arrow arrows[] = {{SoundDownRect, "<", width / 2 - 40, 0}, {SoundUpRect, ">", width / 2 + 32, 1}};
    for (const Arrow& arrow : arrows)
    {
        Rects[arrow.Rect] = {arrow.X, row, arrow.X + GetSmallFastFontCharWidth(),
                             row + GetSmallFastFontLineHeight()};
        result = ReportIfFailed(PrintSmallFastFontText(arrow.Text, arrow.X, row, ItemColors[arrow.Item]),
                                "Print Message Failed!", kRenderName);
        if (FAILED(result))
            return result;
    }
    // A balance outside 0 to 2 is shown as "SFX", which keeps the index inside the name table;
    // SoundBalance itself is left unchanged.
    const int balance = SoundBalance >= 0 && SoundBalance <= 2 ? SoundBalance : 2;
    result = PrintItem(-1, kBalanceNames[balance], row, kItemColor);
    if (FAILED(result))
        return result;
    return PrintItem(BackRect, "PREV MENU", row + GetSmallFastFontLineHeight(), ItemColors[2]);
}
