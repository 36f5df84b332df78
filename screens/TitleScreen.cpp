/*
 * Runs the title screen as two pages that share one clock, InputTime: input is ignored until it
 * has passed, and idle time is counted from it. LoadScreen resets the loadout, sets up the music
 * and then builds the texture and sprite that RenderScreen refuses to draw without. RenderScreen
 * also records the menu rectangles, which the next HandleInput tests the pointer against. Choosing
 * an item that leads to another screen only requests it through SetNextScreen; the frame loop
 * makes the change later, after fading out.
 */
#include "screens/TitleScreen.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "screens/MenuRule.h"
#include "screens/PlayerLoadout.h"
#include "screens/ScreenHelpers.h"
#include "screens/ScreenSprite.h"
#include "shell/core/GameControl.h"
#include "shell/core/GameState.h"
#include "shell/core/Ticks.h"
#include "shell/core/Trace.h"
#include "world/Player.h"

#include <cstring>

namespace
{
using screens::CentredX;
using screens::Face;
using screens::kEscapeKey;
using screens::KeyDown;
using screens::kReturnKey;
using screens::kTabKey;
using screens::ShiftDown;
using screens::TextWidth;

constexpr int kTitleTexture = 0;
constexpr D3DCOLOR kTextColor = screens::kItemColor;

constexpr SfxId kClickSound = screens::kMenuSample;

// Input lock-outs after an accepted input, and the idle times of the two pages.
constexpr DWORD kStepLock = 150;
constexpr DWORD kActionLock = 1000;
constexpr DWORD kAttractDemoIdle = 90000;
constexpr DWORD kMenuIdle = 60000;

constexpr const char* kVersionText = "v1.01";
constexpr const char* kEditionText = "Dazu";
constexpr const char* kStartPrompt = "Press ENTER to Start.";
constexpr const char* kItemTexts[CSplash::ItemCount] = {"Play", "How To Buy", "Credits", "Exit Game"};
enum MenuItem
{
    ITEM_PLAY = 0,
    ITEM_HOW_TO_BUY = 1,
    ITEM_CREDITS = 2,
    ITEM_EXIT = 3,
};

// Each exit of HandleInput goes through here, which pairs its entry trace with a leaving one. The
// result is S_OK on every path, including those that request another screen or close the window.
HRESULT LeaveInput(const char* message)
{
    TraceMessage(message, "CSplash::HandleInput", 0);
    return S_OK;
}
} // namespace

CSplash::CSplash() : Sprite(nullptr), StartPageShown(1), ItemRects{}, ItemColors{}
{
    // Starts locked, so input during the first second after construction is ignored.
    InputTime = GetTickCount() + kActionLock;
    Selection = ITEM_PLAY;
    for (D3DCOLOR& color : ItemColors)
        color = kTextColor;
}

// May run after UnloadScreen has already released the same resources. A virtual call made in a
// destructor resolves to this class's own version, not to that of a derived class.
CSplash::~CSplash()
{
    UnloadDynamics();
}

HRESULT CSplash::LoadScreen()
{
    static const char* const kName = "CSplash::LoadScreen";
    TraceMessage("Entering CSplash::LoadScreen!", kName, 1);
    // Whatever brought the game back here, the attract demo is over and the loadout starts afresh.
    GameState::EyeCatch = 0;
    GameState::BeamStrength = 0;
    GameState::BeamBarrels = 0;
    GameState::ShieldLevel = 0;
    ResetPlayerLoadout(TemplatePlayer);

    if (HRESULT hr = Audio.SetupAudioBGM(kTitleTrack); FAILED(hr))
        return ReportIfFailed(hr, "Splash BGM Failed!", kName);
    if (HRESULT hr = LoadDynamics(); FAILED(hr))
        return ReportIfFailed(hr, "Load Splash Dynamics Failed!", kName);
    Sleep(150);
    TraceMessage("Leaving CSplash::LoadScreen!", kName, 0);
    return S_OK;
}

HRESULT CSplash::UnloadScreen()
{
    static const char* const kName = "CSplash::UnloadScreen";
    TraceMessage("Entering CSplash::UnloadScreen!", kName, 1);
    if (HRESULT hr = Audio.StopAudioBGM(); FAILED(hr))
        return ReportIfFailed(hr, "Stop Splash BGM Failed!", kName);
    if (HRESULT hr = UnloadDynamics(); FAILED(hr))
        return ReportIfFailed(hr, "Unload Splash Screen Dynamics Failed!", kName);
    TraceMessage("Leaving CSplash::UnloadScreen!", kName, 0);
    return S_OK;
}

HRESULT CSplash::LoadDynamics()
{
    static const char* const kName = "CSplash::LoadDynamics";
    if (HRESULT hr = TextureManager.LoadTexture(kTitleTexture); FAILED(hr))
        return ReportIfFailed(hr, "Load Splash Screen Image Failed!", kName);
    return CreateScreenSprite(Sprite, kName);
}

HRESULT CSplash::UnloadDynamics()
{
    TextureManager.UnloadTexture(kTitleTexture);
    ReleaseScreenSprite(Sprite);
    return S_OK;
}

HRESULT CSplash::HandleInput()
{
    TraceMessage("Entering CSplash::HandleInput!", "CSplash::HandleInput", 1);
    bool clicked[ItemCount] = {};
    // Runs before the lock-out test, so the item colours keep following the pointer while input is
    // locked. Clicks found during the lock-out are dropped, because the array lives for this call
    // only.
    ApplyMenuPointer(ItemRects, ItemColors, clicked, ItemCount, Selection, !StartPageShown,
                     BottomEdge::Inside);

    const DWORD now = GetTickCount();
    // Refusing input during a screen change keeps a second choice from replacing the one already
    // requested.
    if (!TickIsPast(now, InputTime) || ScreenChangeUnderWay())
        return LeaveInput("Leaving CSplash::HandleInput!");

    if (KeyDown(kEscapeKey))
    {
        CloseGameWindow();
        InputTime = now + kActionLock;
        return LeaveInput("ESC - Leaving HandleInput!");
    }

    if (StartPageShown)
    {
        // Idle time runs from the end of the last lock-out, not from the last key press. With
        // InputTime at 10000, the demo starts once the tick count passes 100000.
        if (TickIsPast(now, InputTime + kAttractDemoIdle))
        {
            // Marks the coming mission as the demo, which also stops ESC from opening the overlay
            // menu there. LoadScreen clears the mark on return.
            GameState::EyeCatch = 1;
            SetNextScreen(SCREEN_MISSION);
            InputTime = now + kActionLock;
            return LeaveInput("RunEyeCatch - Leaving HandleInput!");
        }
        if (KeyDown(kReturnKey))
        {
            StartPageShown = 0;
            // The RETURN that opened the menu is probably still down when the step lock ends;
            // without this it would also activate the selected item.
            screens::HoldDownKeys();
            AudioSFX.PlayVoiceSFX(kClickSound);
            InputTime = now + kStepLock;
            return LeaveInput("SwitchToMenu - Leaving HandleInput!");
        }
        return LeaveInput("Leaving CSplash::HandleInput!");
    }

    if (TickIsPast(now, InputTime + kMenuIdle))
    {
        StartPageShown = 1;
        InputTime = now + kStepLock;
        return LeaveInput("SwitchBackToStart - Leaving HandleInput!");
    }

    const bool returnDown = KeyDown(kReturnKey);
    for (int item = 0; item < ItemCount; ++item)
    {
        // The first match in item order wins and ends the call. If RETURN activates item 0 while
        // item 2 is clicked, item 0 is carried out.
        if (!clicked[item] && !(Selection == item && returnDown))
            continue;
        Selection = item;
        const char* leaving = nullptr;
        switch (item)
        {
        case ITEM_PLAY:
            StartPlay();
            leaving = "Play - Leaving HandleInput!";
            break;
        case ITEM_HOW_TO_BUY:
            SetNextScreen(SCREEN_ADVERTISEMENT);
            leaving = "Advertisement - Leaving HandleInput!";
            break;
        case ITEM_CREDITS:
            SetNextScreen(SCREEN_CREDITS);
            leaving = "Credits - Leaving HandleInput!";
            break;
        // Reached only by ITEM_EXIT, since the loop covers 0 to 3 and the other three have their
        // own cases.
        default:
            CloseGameWindow();
            leaving = "Exit - Leaving HandleInput!";
            break;
        }
        AudioSFX.PlayVoiceSFX(kClickSound);
        InputTime = now + kActionLock;
        return LeaveInput(leaving);
    }

    if (KeyDown(kTabKey))
    {
        const bool shift = ShiftDown();
        Selection = StepSelection(Selection, ItemCount, shift);
        AudioSFX.PlayVoiceSFX(kClickSound);
        InputTime = now + kStepLock;
        return LeaveInput(shift ? "SHIFT_TAB - Leaving HandleInput!" : "TAB - Leaving HandleInput!");
    }
    return LeaveInput("Leaving CSplash::HandleInput!");
}

void CSplash::StartPlay()
{
    Selection = ITEM_PLAY;
    GameState::BeamStrength = 0;
    GameState::BeamBarrels = 0;
    GameState::ShieldLevel = 0;
    GameState::PrimaryWeaponType = 1;
    RestockPlayerSpecial(TemplatePlayer);
    // The byte count comes from the destination, so the default table must be at least as large as
    // the map it fills. The same holds for the joystick map.
    std::memcpy(MyDInput.KeyboardMap, kDefaultKeyboardMap, sizeof MyDInput.KeyboardMap);
    std::memcpy(MyDInput.JoystickMap, kDefaultJoystickMap, sizeof MyDInput.JoystickMap);
    SetNextScreen(SCREEN_CONFIG);
}

HRESULT CSplash::RunScreen()
{
    if (HRESULT hr = HandleInput(); FAILED(hr))
        return ReportIfFailed(hr, "Handle Splash Screen Input Failed!", "CSplash::RunScreen");
    return S_OK;
}

HRESULT CSplash::RenderScreen()
{
    static const char* const kName = "CSplash::RenderScreen";
    if (HRESULT hr = Audio.LoopAudioBGM(); FAILED(hr))
        return ReportIfFailed(hr, "Splash BGM Failed!", kName);
    if (HRESULT hr = ClearBackBuffer(0xff000000); FAILED(hr))
        return ReportIfFailed(hr, "Clear Back Buffer Failed!", kName);
    IDirect3DTexture8* title = TextureManager.GetTexture(kTitleTexture);
    // Both exist only after LoadDynamics has succeeded.
    if (!title || !Sprite)
        return ReportIfFailed(E_FAIL, "No Resources For Render!", kName);

    const int width = D3DState::ScreenWidth;
    const int height = D3DState::ScreenHeight;
    const RECT source = {0, 0, 800, 512};
    const D3DXVECTOR2 corner(0.0f, 29.0f);
    if (HRESULT hr = BeginScreenSprite(Sprite, "Draw Splash Image Failed!", kName); FAILED(hr))
        return hr;
    if (HRESULT hr = Sprite->Draw(title, &source, nullptr, nullptr, 0.0f, &corner, 0xffffffff); FAILED(hr))
    {
        // Begin and End must pair up, so the batch is closed on the failure path too.
        Sprite->End();
        return ReportIfFailed(hr, "Draw Splash Image Failed!", kName);
    }
    Sprite->End();

    const int line = GetSmallFastFontLineHeight();
    // Both texts end 20 pixels from the right edge, one above the other. With a line height of 10
    // on a screen 600 high, the version is at 570 and the edition at 580.
    PrintSmallFastFontText(kVersionText, width - (TextWidth(kVersionText, Face::Small) + 20), height - (2 * line + 10),
                           kTextColor);
    PrintSmallFastFontText(kEditionText, width - (TextWidth(kEditionText, Face::Small) + 20), height - (line + 10),
                           kTextColor);

    // On a screen 600 high this is 400, which puts the four items at 400, 420, 440 and 460.
    const int menuTop = height * 2 / 3;
    if (StartPageShown)
    {
        PrintSmallFastFontText(kStartPrompt, CentredX(kStartPrompt, Face::Small), menuTop, kTextColor);
        return S_OK;
    }

    for (int item = 0; item < ItemCount; ++item)
    {
        const char* text = kItemTexts[item];
        const int x = CentredX(text, Face::Small);
        const int y = menuTop + 20 * item;
        // HandleInput uses these rectangles on its next call. They stay zero until the menu has
        // been drawn for the first time.
        ItemRects[item] = {x, y, x + TextWidth(text, Face::Small), y + line};
        PrintSmallFastFontText(text, x, y, ItemColors[item]);
    }
    // Drawn last so that the cursor lies over the items; the start page returns earlier and shows
    // none.
    if (HRESULT hr = MyDInput.RenderCursor(); FAILED(hr))
        return ReportIfFailed(hr, "Render Mouse Cursor Failed!", kName);
    return S_OK;
}
