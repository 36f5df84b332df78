// The overlay menu's CONTROLS page: the nine action bindings of the keyboard or the joystick,
// capture of a new binding, and the defaults.
#include "screens/SubMenu.h"

#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "input/MyDInput.h"
#include "screens/MenuRule.h"
#include "screens/SubMenuPages.h"
#include "shell/core/Trace.h"

#include <cstring>

using namespace screens;
using namespace submenu;

namespace
{
// The controls page's rows in action order: label, binding setter, and the trace of a capture.
struct BindingRow
{
    const char* Label;
    int (CMyDInput::*Setter)(int keyboard, int code);
    const char* Leaving;
};
// The position in this table is the action's index in the keyboard and joystick maps, and the item
// number less kFirstRowItem. Reordering rows here alone would show one action's binding beside
// another's label.
constexpr BindingRow kRows[kPlayerActions] = {
    {"FORWARD", &CMyDInput::SetForwardControl, "ControlsForwardMap - Leaving HandleInput!"},
    {"REVERSE", &CMyDInput::SetReverseControl, "ControlsReverseMap - Leaving HandleInput!"},
    {"LEFT", &CMyDInput::SetLeftControl, "ControlsLeftMap - Leaving HandleInput!"},
    {"RIGHT", &CMyDInput::SetRightControl, "ControlsRightMap - Leaving HandleInput!"},
    {"FIRE", &CMyDInput::SetFireControl, "ControlsFireMap - Leaving HandleInput!"},
    {"SPECIAL", &CMyDInput::SetSpecialControl, "ControlsSpecialMap - Leaving HandleInput!"},
    {"HLW", &CMyDInput::SetHLWControl, "ControlsHLWMap - Leaving HandleInput!"},
    {"STRAFE", &CMyDInput::SetStrafeControl, "ControlsStrafeMap - Leaving HandleInput!"},
    {"OBJ", &CMyDInput::SetObjectiveControl, "ControlsObjectiveMap - Leaving HandleInput!"},
};
} // namespace

const char* CSubMenu::ControlsInput(DWORD now, int clicked, bool activate)
{
    auto activated = [&](int item) { return clicked == item || (activate && Selection == item); };
    // Taken before the joystick search below, so a joystick found in this pass makes DEFAULT
    // usable from the next one.
    const bool usable = BindingsUsable();
    // A joystick plugged in while the page is open is found.
    if (!KeyboardShown && !MyDInput.Joystick.IsPresent())
        MyDInput.Joystick.Initialize();
    // Tested ahead of the waiting row, so a fresh press of ESCAPE leaves the page instead of being
    // offered as a binding.
    if (KeyDown(kEscapeKey) || activated(kBackItem))
    {
        // Item 1 of the main page is CONTROLS, the item that led here.
        OpenPage(OptionsPage, 1);
        Accept(now, kMenuSample, kActionLockout);
        return "ControlsToMainMenu - Leaving HandleInput!";
    }
    // A selected row takes over the pass: RETURN and TAB do not reach the menu steps below while
    // it waits. A click on the toggle still works, because HitTest has already moved the selection
    // off the row.
    if (Selection >= kFirstRowItem && Selection <= kLastRowItem)
    {
        // The row waits for the first control held on the shown device.
        const BindingRow& row = kRows[Selection - kFirstRowItem];
        // The setter is called again on each pass with no particular code (-1); a nonzero answer
        // ends the wait. The row's trace is returned either way.
        if ((MyDInput.*row.Setter)(KeyboardShown, -1))
        {
            Selection = kToggleItem;
            Accept(now, kMenuSample, kActionLockout);
        }
        return row.Leaving;
    }
    if (activated(kToggleItem))
    {
        Selection = kToggleItem;
        // Switching to an absent joystick is allowed. The page then greys its rows, and later
        // passes look for the device.
        KeyboardShown = !KeyboardShown;
        Accept(now, kMenuSample, kControlsLockout);
        return "ControlsJoyKeyToggle - Leaving HandleInput!";
    }
    if (usable && activated(kDefaultItem))
    {
        int* map = KeyboardShown ? MyDInput.KeyboardMap : MyDInput.JoystickMap;
        const int* defaults = KeyboardShown ? kDefaultKeyboardMap : kDefaultJoystickMap;
        // Overwrites the shown device's nine bindings in place and leaves the other device's map
        // as it was.
        std::memcpy(map, defaults, sizeof(int) * kPlayerActions);
        Accept(now, kMenuSample, kControlsLockout);
        return "ControlsDefaultMap - Leaving HandleInput!";
    }
    // TAB moves among the toggle, DEFAULT and PREV MENU; binding rows are reached with the mouse.
    if (Selection >= kToggleItem && Selection <= kBackItem && KeyDown(kTabKey))
    {
        const bool back = ShiftDown();
        // Over an unusable DEFAULT the step goes on in its direction.
        Selection = StepSelection(Selection, kBackItem + 1, back);
        // Going forward from the toggle, a step onto item 1 becomes 2; going back from PREV MENU,
        // it becomes 0.
        if (Selection == kDefaultItem && !usable)
            Selection = back ? kToggleItem : kBackItem;
        Accept(now, kMenuSample, kActionLockout);
        return back ? "ControlsSHIFT_TAB - Leaving HandleInput!" : "ControlsTAB - Leaving HandleInput!";
    }
    return kNothingHappened;
}

HRESULT CSubMenu::RenderControlsPage()
{
    const int width = D3DState::ScreenWidth;
    LabelX = width / 2 - 7 * GetSmallFastFontCharWidth();
    // Eight characters leave a gap after the longest labels, which have seven. With 8-pixel
    // characters on a width of 640, labels start at 264 and bindings at 328.
    BindingX = LabelX + 8 * GetSmallFastFontCharWidth();
    const bool usable = BindingsUsable();
    // Each print is tried only while the ones before it succeeded, so the first failure is the one
    // returned. The -1 stores no rectangle: HitTest computes the areas of the toggle, the rows and
    // DEFAULT itself.
    HRESULT result = PrintItem(-1, "CONTROLS", TitleY, kItemColor);
    if (SUCCEEDED(result))
        result =
            PrintItem(-1, KeyboardShown ? "KEYBOARD >" : "< JOYSTICK", FirstItemY, ItemColors[kToggleItem]);
    const int* map = KeyboardShown ? MyDInput.KeyboardMap : MyDInput.JoystickMap;
    for (int action = 0; action < kPlayerActions && SUCCEEDED(result); ++action)
    {
        // With 10-pixel lines the ninth row starts at FirstItemY + 100 and ends 10 pixels above
        // DEFAULT.
        const int y = FirstItemY + 20 + action * GetSmallFastFontLineHeight();
        // Cleared for each row, so no characters of the previous name carry over.
        char name[8] = {};
        CMyDInput::GetControlName(map[action], name);
        result = ReportIfFailed(
            PrintSmallFastFontText(kRows[action].Label, LabelX, y, usable ? kItemColor : kUnusableColor),
            "Print Message Failed!", kRenderName);
        // Hover and selection show on the binding alone, which is also the part HitTest accepts
        // clicks on; the label keeps its plain colour.
        if (SUCCEEDED(result))
            result = ReportIfFailed(
                PrintSmallFastFontText(name, BindingX, y,
                                       usable ? ItemColors[kFirstRowItem + action] : kUnusableColor),
                "Print Message Failed!", kRenderName);
    }
    if (SUCCEEDED(result))
        result =
            PrintItem(-1, "DEFAULT", FirstItemY + 120, usable ? ItemColors[kDefaultItem] : kUnusableColor);
    if (SUCCEEDED(result))
        result = PrintItem(BackRect, "PREV MENU", FirstItemY + 130, ItemColors[kBackItem]);
    return result;
}
