// The overlay options menu: a small panel over the configuration screen or the mission with four
// pages (options, sound balance, control bindings, best score). It is one global object, loaded once
// at start-up; the shell opens, runs, draws and closes it and never passes it through a screen
// change.
#pragma once

#include "platform/d3dx/d3dx8.h"
#include "platform/win32/win32.h"
#include "shell/core/Screen.h"

class CSubMenu : public CScreen
{
public:
    // The pages.
    static constexpr int OptionsPage = 0;
    static constexpr int SoundPage = 1;
    static constexpr int ControlsPage = 2;
    static constexpr int ScoresPage = 3;

    // The hit rectangles: the main page's items 0 to 3, then the back item (EXIT MENU or PREV
    // MENU), then the sound page's "<" and ">".
    static constexpr int BackRect = 4;
    static constexpr int SoundDownRect = 5;
    static constexpr int SoundUpRect = 6;
    static constexpr int RectCount = 7;
    static constexpr int ColorCount = 12;

    CSubMenu();
    ~CSubMenu() override;
    CSubMenu(const CSubMenu&) = delete;
    CSubMenu& operator=(const CSubMenu&) = delete;

    HRESULT LoadScreen() override;
    HRESULT UnloadScreen() override;
    HRESULT LoadDynamics() override;
    HRESULT UnloadDynamics() override;
    HRESULT HandleInput() override;
    HRESULT RunScreen() override;
    HRESULT RenderScreen() override;

    ID3DXSprite* Sprite;
    int Page;
    // Written by each drawing: the title row and the first item row.
    int TitleY;
    int FirstItemY;
    // Written by the controls page's drawing: the label column and the binding column.
    int LabelX;
    int BindingX;
    // Opened over the configuration screen (1) or the mission (0).
    int FromConfig;
    // 0 favours the music (effects at 70), 1 equal (85), 2 favours the effects (100).
    int SoundBalance;
    // The controls page shows the keyboard bindings (1) or the joystick's (0).
    int KeyboardShown;
    // Cleared by the menu to ask the shell to close it.
    int Active;
    RECT Rects[RectCount];
    D3DCOLOR ItemColors[ColorCount];

private:
    // One pass of the input rule per page; each answers the trace it leaves with.
    const char* OptionsInput(DWORD now, int clicked, bool activate);
    const char* SoundInput(DWORD now, int clicked, bool activate);
    const char* ControlsInput(DWORD now, int clicked, bool activate);
    const char* ScoresInput(DWORD now, int clicked, bool activate);
    // Hover colours and clicks of the page's items; answers the clicked item or -1.
    int HitTest(int x, int y, bool button);
    // The controls page's DEFAULT and binding rows are in use.
    bool BindingsUsable() const;
    // Turns to page with the selection on item; keys held now act on it only once pressed again.
    void OpenPage(int page, int selection);
    // An accepted action: the sample on the voice path, then input is ignored for lockout ms.
    void Accept(DWORD now, int sample, DWORD lockout);

    HRESULT DrawPanel();
    HRESULT PrintItem(int rect, const char* text, int y, D3DCOLOR color);
    HRESULT RenderOptionsPage();
    HRESULT RenderSoundPage();
    HRESULT RenderControlsPage();
    HRESULT RenderScoresPage();
};

// The game's one overlay menu.
extern CSubMenu SubMenu;
