/*
 * Runs the overlay menu as one object with a current page. An input pass recolours the items,
 * tests the cursor against the layout stored by the last drawing, and then, once the lock-out is
 * over, hands over to the page's own input function, which may turn the page, move the selection
 * or clear Active. A drawing pass darkens the screen, lays down the panel, lets the page print its
 * items, and puts the cursor on top. Page numbers also index the item counts and the panel
 * sources, so a new page needs an entry in both besides its switch cases.
 */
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
#include "screens/SubMenuPages.h"
#include "shell/core/Ticks.h"
#include "shell/core/Trace.h"

using namespace screens;
using namespace submenu;

CSubMenu SubMenu;

namespace
{
constexpr int kPanelTexture = 4;
constexpr D3DCOLOR kPanelTint = 0xff00ff00u;

const char* const kInputName = "CSubMenu::HandleInput";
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
        ReportIfFailed(TextureManager.LoadTexture(kPanelTexture), "Load SubMenu Screen Image Failed!", kName);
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
    return ReportIfFailed(HandleInput(), "Handle SubMenu Screen Input Failed!", "CSubMenu::RunScreen");
}

// The keyboard needs no presence test; the joystick's bindings count as usable while one is
// present.
bool CSubMenu::BindingsUsable() const
{
    return KeyboardShown || MyDInput.Joystick.IsPresent();
}

void CSubMenu::OpenPage(int page, int selection)
{
    Page = page;
    Selection = selection;
    // Without this the RETURN or click that opened the page could also act on the new page's
    // items.
    HoldDownKeys();
}

void CSubMenu::Accept(DWORD now, int sample, DWORD lockout)
{
    AudioSFX.PlayVoiceSFX(sample);
    // HandleInput compares this time with the tick count: an action at tick 10000 with a lock-out
    // of 150 sets 10150.
    InputTime = now + lockout;
}

// Works from positions written by the last drawing, so the rectangles match what the player sees.
// Before the first drawing they are all zero.
int CSubMenu::HitTest(int x, int y, bool button)
{
    const int width = D3DState::ScreenWidth;
    const bool usable = BindingsUsable();
    int clicked = -1;
    // A page number out of range gets no items, which keeps it from reading past the counts.
    const int count = Page >= OptionsPage && Page <= ScoresPage ? kItemCounts[Page] : 0;
    for (int item = 0; item < count; ++item)
    {
        RECT rect{};
        switch (Page)
        {
        case OptionsPage:
            // Items 0 to 3 use the rectangle of their own number; item 4, EXIT MENU, uses
            // BackRect.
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
                // Repeats the row positions of RenderControlsPage, so the two must change
                // together. With 10-pixel lines item 5, the third binding row, starts at
                // FirstItemY + 40.
                const int top = FirstItemY + 20 + (item - kFirstRowItem) * GetSmallFastFontLineHeight();
                rect = {BindingX, top, BindingX + 6 * GetSmallFastFontCharWidth(), top + GetSmallFastFontLineHeight()};
            }
            // Skipping here, before the colour and click code, keeps unusable items from being
            // highlighted or selected.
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
            // The selection moves with the click, so the page function finds clicked and Selection
            // in agreement.
            Selection = item;
            clicked = item;
        }
    }
    if (Page == ScoresPage)
        Selection = 0;
    // Rescues a selection left on a binding row or DEFAULT when the joystick goes away; otherwise
    // ControlsInput would go on waiting for a control on that row.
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
    // Runs during the lock-out too: hovering and selecting go on while actions wait.
    const int clicked = HitTest(x, y, screens::MenuButtonDown());
    // Written after the hover colours, so the selected item stays red under the cursor.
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

HRESULT CSubMenu::DrawPanel()
{
    // One source area per page, in page order; the controls and scores pages share the tall one.
    static const RECT kSources[] = {
        {0, 0, 128, 128}, {0, 128, 128, 190}, {128, 0, 256, 190}, {128, 0, 256, 190}};
    const RECT& source = kSources[Page >= OptionsPage && Page <= ScoresPage ? Page : OptionsPage];
    // The panel is 128 wide, so 64 to the left centres it. Its top is fixed 64 above the middle
    // for every page, and the 190-pixel panels reach 126 below it.
    const D3DXVECTOR2 corner(static_cast<float>(D3DState::ScreenWidth / 2 - 64),
                             static_cast<float>(D3DState::ScreenHeight / 2 - 64));
    if (const HRESULT begun = BeginScreenSprite(Sprite, "Draw SubMenu Image Failed!", kRenderName); FAILED(begun))
        return begun;
    // The draw's result is kept until after End, so a failed draw still closes the batch before it
    // is reported.
    const HRESULT result = Sprite->Draw(TextureManager.GetTexture(kPanelTexture), &source, nullptr, nullptr,
                                        0.0f, &corner, kPanelTint);
    Sprite->End();
    return ReportIfFailed(result, "Draw SubMenu Image Failed!", kRenderName);
}

// Prints text centred at row y; with a rect index, stores the text's hit rectangle first.
HRESULT CSubMenu::PrintItem(int rect, const char* text, int y, D3DCOLOR color)
{
    const int x = CentredX(text, Face::Small);
    if (rect >= 0)
        Rects[rect] = {x, y, x + TextWidth(text, Face::Small), y + GetSmallFastFontLineHeight()};
    return ReportIfFailed(PrintSmallFastFontText(text, x, y, color), "Print Message Failed!", kRenderName);
}

HRESULT CSubMenu::RenderScreen()
{
    // Checked before anything is drawn: DrawPanel uses the sprite without a test of its own.
    if (!Sprite || !TextureManager.GetTexture(kPanelTexture))
    {
        ReportError("No Resources For Render!", kRenderName);
        return E_FAIL;
    }
    HRESULT result = ReportIfFailed(AdjustScreenColor(0x80000000u), "Darken Screen Failed!", kRenderName);
    if (FAILED(result))
        return result;
    ResetScreenColorShift();
    result = ReportIfFailed(SetNormalAlphaBlending(), "Set Alpha Blend Mode Failed!", kRenderName);
    if (FAILED(result))
        return result;
    // Set before the page prints, since the page functions place their rows from these. At a
    // height of 480 the title is at 186 and the first item at 214.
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
    // Drawn last so that the cursor lies over the panel and the text.
    return ReportIfFailed(MyDInput.RenderCursor(), "Render Mouse Cursor Failed!", kRenderName);
}
