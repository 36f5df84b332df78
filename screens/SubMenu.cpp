#include "screens/SubMenu.h"

#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "screens/MenuRule.h"
#include "screens/ScreenHelpers.h"
#include "screens/ScreenSprite.h"
#include "shell/Game.h"
#include "shell/GameState.h"
#include "shell/Ticks.h"
#include "shell/Trace.h"

#include <cstdio>
#include <cstring>

using namespace screens;

CSubMenu SubMenu;

namespace
{
constexpr int kPanelTexture = 4;
constexpr D3DCOLOR kPanelTint = 0xff00ff00u;
constexpr D3DCOLOR kScoreColor = 0xffffffffu;
constexpr int kBeamShotSample = 4;
constexpr DWORD kActionLockout = 150;
constexpr DWORD kControlsLockout = 250;

// Effect volume of each sound balance.
constexpr int kBalanceVolumes[] = {70, 85, 100};
constexpr const char* kBalanceNames[] = {"BGM", "EQUAL", "SFX"};

// The controls page's rows in action order: label, binding setter, and the trace of a capture.
struct BindingRow
{
    const char* Label;
    int (CMyDInput::*Setter)(int keyboard, int code);
    const char* Leaving;
};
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
// Item numbers on the controls page.
constexpr int kToggleItem = 0;
constexpr int kDefaultItem = 1;
constexpr int kBackItem = 2;
constexpr int kFirstRowItem = 3;
constexpr int kLastRowItem = kFirstRowItem + kPlayerActions - 1;

// How many items each page has.
constexpr int kItemCounts[] = {5, 3, 12, 1};

const char* const kInputName = "CSubMenu::HandleInput";
const char* const kRenderName = "CSubMenu::RenderScreen";
const char* const kNothingHappened = "Leaving CSubMenu::HandleInput!";

bool ShiftDown()
{
    return KeyDown(kLeftShiftKey) || KeyDown(kRightShiftKey);
}
} // namespace

CSubMenu::CSubMenu()
    : Sprite(nullptr), Page(OptionsPage), TitleY(0), FirstItemY(0), LabelX(0), BindingX(0), FromConfig(0),
      SoundBalance(2), KeyboardShown(1), Active(0), Rects{}, ItemColors{}
{
}

CSubMenu::~CSubMenu()
{
    // At exit the shut-down has normally released everything already; then nothing here reaches
    // into the texture manager, which may be gone by now.
    if (Sprite)
        UnloadDynamics();
}

HRESULT CSubMenu::LoadScreen()
{
    return LoadScreenDynamics(*this, "CSubMenu", "Load SubMenu Dynamics Failed!");
}

HRESULT CSubMenu::UnloadScreen()
{
    return UnloadScreenDynamics(*this, "CSubMenu", "Unload SubMenu Dynamics Failed!");
}

HRESULT CSubMenu::LoadDynamics()
{
    static const char* const kName = "CSubMenu::LoadDynamics";
    const HRESULT result =
        Checked(TextureManager.LoadTexture(kPanelTexture), "Load SubMenu Screen Image Failed!", kName);
    if (FAILED(result))
        return result;
    return CreateScreenSprite(Sprite, kName);
}

HRESULT CSubMenu::UnloadDynamics()
{
    TextureManager.UnloadTexture(kPanelTexture);
    ReleaseScreenSprite(Sprite);
    return S_OK;
}

HRESULT CSubMenu::RunScreen()
{
    return Checked(HandleInput(), "Handle SubMenu Screen Input Failed!", "CSubMenu::RunScreen");
}

bool CSubMenu::BindingsUsable() const
{
    return KeyboardShown || MyDInput.Joystick.IsPresent();
}

void CSubMenu::OpenPage(int page, int selection)
{
    Page = page;
    Selection = selection;
    HoldDownKeys();
}

void CSubMenu::Accept(DWORD now, int sample, DWORD lockout)
{
    AudioSFX.PlayVoiceSFX(sample);
    InputTime = now + lockout;
}

int CSubMenu::HitTest(int x, int y, bool button)
{
    const int width = D3DState::ScreenWidth;
    const bool usable = BindingsUsable();
    int clicked = -1;
    const int count = Page >= OptionsPage && Page <= ScoresPage ? kItemCounts[Page] : 0;
    for (int item = 0; item < count; ++item)
    {
        RECT rect{};
        switch (Page)
        {
        case OptionsPage:
            rect = Rects[item < BackRect ? item : BackRect];
            break;
        case SoundPage:
            rect = Rects[item == 0 ? SoundDownRect : item == 1 ? SoundUpRect : BackRect];
            break;
        case ControlsPage:
            if (item == kToggleItem) // both edges of its row belong to it
                rect = {width / 2 - 40, FirstItemY, width / 2 + 40, FirstItemY + GetSmallFastFontLineHeight() + 1};
            else if (item == kDefaultItem)
                rect = {width / 2 - 32, FirstItemY + 120, width / 2 + 32, FirstItemY + 130};
            else if (item == kBackItem)
                rect = Rects[BackRect];
            else
            {
                const int top = FirstItemY + 20 + (item - kFirstRowItem) * GetSmallFastFontLineHeight();
                rect = {BindingX, top, BindingX + 6 * GetSmallFastFontCharWidth(), top + GetSmallFastFontLineHeight()};
            }
            if (!usable && item != kToggleItem && item != kBackItem)
                continue;
            break;
        default:
            rect = Rects[BackRect];
            break;
        }
        if (!PointOnRect(rect, x, y, BottomEdge::Outside))
            continue;
        ItemColors[item] = kHoverColor;
        if (button)
        {
            Selection = item;
            clicked = item;
        }
    }
    if (Page == ScoresPage)
        Selection = 0;
    if (Page == ControlsPage && !usable && Selection != kToggleItem && Selection != kBackItem)
        Selection = kToggleItem;
    return clicked;
}

HRESULT CSubMenu::HandleInput()
{
    TraceMessage("Entering CSubMenu::HandleInput!", kInputName, 1);
    for (D3DCOLOR& color : ItemColors)
        color = kItemColor;
    int x = 0;
    int y = 0;
    MyDInput.Mouse.GetCursorPosition(&x, &y);
    const int clicked = HitTest(x, y, MyDInput.Mouse.IsButtonDown(0) != 0);
    if (Selection >= 0 && Selection < ColorCount)
        ItemColors[Selection] = kSelectedColor;

    const char* leaving = kNothingHappened;
    const DWORD now = GetTickCount();
    if (TickIsPast(now, InputTime) && !ScreenChangeUnderWay())
    {
        const bool activate = KeyDown(kReturnKey);
        switch (Page)
        {
        case OptionsPage:
            leaving = OptionsInput(now, clicked, activate);
            break;
        case SoundPage:
            leaving = SoundInput(now, clicked, activate);
            break;
        case ControlsPage:
            leaving = ControlsInput(now, clicked, activate);
            break;
        case ScoresPage:
            leaving = ScoresInput(now, clicked, activate);
            break;
        default:
            break;
        }
    }
    TraceMessage(leaving, kInputName, 0);
    return S_OK;
}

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
        Accept(now, kMenuSample, kActionLockout);
        return "ScoresMenu - Leaving HandleInput!";
    }
    if (activated(3))
    {
        SetNextScreen(SCREEN_SPLASH);
        Accept(now, kMenuSample, kActionLockout);
        return "Logout - Leaving HandleInput!";
    }
    if (activated(4))
    {
        Active = 0;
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

const char* CSubMenu::SoundInput(DWORD now, int clicked, bool activate)
{
    auto activated = [&](int item) { return clicked == item || (activate && Selection == item); };
    if (activated(0))
    {
        if (SoundBalance > 0)
            --SoundBalance;
        if (SoundBalance < 2)
            AudioSFX.SetSFXVolume(kBalanceVolumes[SoundBalance]);
        Accept(now, kBeamShotSample, kActionLockout);
        return "SoundDown - Leaving HandleInput!";
    }
    if (activated(1))
    {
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
        const bool back = ShiftDown();
        Selection = StepSelection(Selection, kItemCounts[SoundPage], back);
        Accept(now, kMenuSample, kActionLockout);
        return back ? "SoundSHIFT_TAB - Leaving HandleInput!" : "SoundTAB - Leaving HandleInput!";
    }
    return kNothingHappened;
}

const char* CSubMenu::ControlsInput(DWORD now, int clicked, bool activate)
{
    auto activated = [&](int item) { return clicked == item || (activate && Selection == item); };
    const bool usable = BindingsUsable();
    // A joystick plugged in while the page is open is found.
    if (!KeyboardShown && !MyDInput.Joystick.IsPresent())
        MyDInput.Joystick.Initialize();
    if (KeyDown(kEscapeKey) || activated(kBackItem))
    {
        OpenPage(OptionsPage, 1);
        Accept(now, kMenuSample, kActionLockout);
        return "ControlsToMainMenu - Leaving HandleInput!";
    }
    if (Selection >= kFirstRowItem && Selection <= kLastRowItem)
    {
        // The row waits for the first control held on the shown device.
        const BindingRow& row = kRows[Selection - kFirstRowItem];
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
        KeyboardShown = !KeyboardShown;
        Accept(now, kMenuSample, kControlsLockout);
        return "ControlsJoyKeyToggle - Leaving HandleInput!";
    }
    if (usable && activated(kDefaultItem))
    {
        int* map = KeyboardShown ? MyDInput.KeyboardMap : MyDInput.JoystickMap;
        const int* defaults = KeyboardShown ? kDefaultKeyboardMap : kDefaultJoystickMap;
        std::memcpy(map, defaults, sizeof(int) * kPlayerActions);
        Accept(now, kMenuSample, kControlsLockout);
        return "ControlsDefaultMap - Leaving HandleInput!";
    }
    if (Selection >= kToggleItem && Selection <= kBackItem && KeyDown(kTabKey))
    {
        const bool back = ShiftDown();
        // Over an unusable DEFAULT the step goes on in its direction.
        Selection = StepSelection(Selection, kBackItem + 1, back);
        if (Selection == kDefaultItem && !usable)
            Selection = back ? kToggleItem : kBackItem;
        Accept(now, kMenuSample, kActionLockout);
        return back ? "ControlsSHIFT_TAB - Leaving HandleInput!" : "ControlsTAB - Leaving HandleInput!";
    }
    return kNothingHappened;
}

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

HRESULT CSubMenu::DrawPanel()
{
    static const RECT kSources[] = {
        {0, 0, 128, 128}, {0, 128, 128, 190}, {128, 0, 256, 190}, {128, 0, 256, 190}};
    const RECT& source = kSources[Page >= OptionsPage && Page <= ScoresPage ? Page : OptionsPage];
    const D3DXVECTOR2 corner(static_cast<float>(D3DState::ScreenWidth / 2 - 64),
                             static_cast<float>(D3DState::ScreenHeight / 2 - 64));
    if (const HRESULT begun = BeginScreenSprite(Sprite, "Draw SubMenu Image Failed!", kRenderName); FAILED(begun))
        return begun;
    const HRESULT result = Sprite->Draw(TextureManager.GetTexture(kPanelTexture), &source, nullptr, nullptr,
                                        0.0f, &corner, kPanelTint);
    Sprite->End();
    return Checked(result, "Draw SubMenu Image Failed!", kRenderName);
}

// Prints text centred at row y; with a rect index, stores the text's hit rectangle first.
HRESULT CSubMenu::PrintItem(int rect, const char* text, int y, D3DCOLOR color)
{
    const int x = CentredX(text, Face::Small);
    if (rect >= 0)
        Rects[rect] = {x, y, x + TextWidth(text, Face::Small), y + GetSmallFastFontLineHeight()};
    return Checked(PrintSmallFastFontText(text, x, y, color), "Print Message Failed!", kRenderName);
}

HRESULT CSubMenu::RenderOptionsPage()
{
    const char* items[] = {"SOUND", "CONTROLS", FromConfig ? "SCORE" : "ABORT MISSION", "LOGOUT"};
    HRESULT result = PrintItem(-1, "OPTIONS", TitleY, kItemColor);
    for (int item = 0; item < 4 && SUCCEEDED(result); ++item)
        result = PrintItem(item, items[item], FirstItemY + item * GetSmallFastFontLineHeight(), ItemColors[item]);
    if (SUCCEEDED(result))
        result = PrintItem(BackRect, "EXIT MENU", FirstItemY + 5 * GetSmallFastFontLineHeight(), ItemColors[4]);
    return result;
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
    const Arrow arrows[] = {{SoundDownRect, "<", width / 2 - 40, 0}, {SoundUpRect, ">", width / 2 + 32, 1}};
    for (const Arrow& arrow : arrows)
    {
        Rects[arrow.Rect] = {arrow.X, row, arrow.X + GetSmallFastFontCharWidth(), row + GetSmallFastFontLineHeight()};
        result = Checked(PrintSmallFastFontText(arrow.Text, arrow.X, row, ItemColors[arrow.Item]),
                         "Print Message Failed!", kRenderName);
        if (FAILED(result))
            return result;
    }
    const int balance = SoundBalance >= 0 && SoundBalance <= 2 ? SoundBalance : 2;
    result = PrintItem(-1, kBalanceNames[balance], row, kItemColor);
    if (FAILED(result))
        return result;
    return PrintItem(BackRect, "PREV MENU", row + GetSmallFastFontLineHeight(), ItemColors[2]);
}

HRESULT CSubMenu::RenderControlsPage()
{
    const int width = D3DState::ScreenWidth;
    LabelX = width / 2 - 7 * GetSmallFastFontCharWidth();
    BindingX = LabelX + 8 * GetSmallFastFontCharWidth();
    const bool usable = BindingsUsable();
    HRESULT result = PrintItem(-1, "CONTROLS", TitleY, kItemColor);
    if (SUCCEEDED(result))
        result =
            PrintItem(-1, KeyboardShown ? "KEYBOARD >" : "< JOYSTICK", FirstItemY, ItemColors[kToggleItem]);
    const int* map = KeyboardShown ? MyDInput.KeyboardMap : MyDInput.JoystickMap;
    for (int action = 0; action < kPlayerActions && SUCCEEDED(result); ++action)
    {
        const int y = FirstItemY + 20 + action * GetSmallFastFontLineHeight();
        char name[8] = {};
        CMyDInput::GetControlName(map[action], name);
        result = Checked(
            PrintSmallFastFontText(kRows[action].Label, LabelX, y, usable ? kItemColor : kUnusableColor),
            "Print Message Failed!", kRenderName);
        if (SUCCEEDED(result))
            result =
                Checked(PrintSmallFastFontText(name, BindingX, y,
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

HRESULT CSubMenu::RenderScoresPage()
{
    HRESULT result = PrintItem(-1, "SCORES", TitleY, kItemColor);
    char line[32];
    for (int rank = 1; rank <= 12 && SUCCEEDED(result); ++rank)
    {
        if (rank == 1)
            std::snprintf(line, sizeof line, "01. %08u", GameState::BestScore);
        else
            std::snprintf(line, sizeof line, "%02d. --------", rank);
        result = PrintItem(-1, line, FirstItemY + (rank - 1) * GetSmallFastFontLineHeight(), kScoreColor);
    }
    if (SUCCEEDED(result))
        result = PrintItem(BackRect, "PREV MENU", FirstItemY + 130, ItemColors[0]);
    return result;
}

HRESULT CSubMenu::RenderScreen()
{
    if (!Sprite || !TextureManager.GetTexture(kPanelTexture))
    {
        ReportError("No Resources For Render!", kRenderName);
        return E_FAIL;
    }
    HRESULT result = Checked(AdjustScreenColor(0x80000000u), "Darken Screen Failed!", kRenderName);
    if (FAILED(result))
        return result;
    ResetScreenColorShift();
    result = Checked(SetNormalAlphaBlending(), "Set Alpha Blend Mode Failed!", kRenderName);
    if (FAILED(result))
        return result;
    TitleY = D3DState::ScreenHeight / 2 - 54;
    FirstItemY = TitleY + 28;
    result = DrawPanel();
    if (FAILED(result))
        return result;
    switch (Page)
    {
    case OptionsPage:
        result = RenderOptionsPage();
        break;
    case SoundPage:
        result = RenderSoundPage();
        break;
    case ControlsPage:
        result = RenderControlsPage();
        break;
    case ScoresPage:
        result = RenderScoresPage();
        break;
    default:
        break;
    }
    if (FAILED(result))
        return result;
    return Checked(MyDInput.RenderCursor(), "Render Mouse Cursor Failed!", kRenderName);
}
