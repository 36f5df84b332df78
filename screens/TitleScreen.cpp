#include "screens/TitleScreen.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "screens/PlayerLoadout.h"
#include "shell/Game.h"
#include "shell/GameState.h"
#include "shell/Ticks.h"
#include "shell/Trace.h"

#include <cstring>

namespace
{
constexpr int kTitleTexture = 0;
constexpr D3DCOLOR kTextColor = 0xff00ffff;
constexpr D3DCOLOR kHoverColor = 0xffffff00;
constexpr D3DCOLOR kSelectedColor = 0xffff0000;

constexpr int kEscKey = 1;
constexpr int kTabKey = 15;
constexpr int kReturnKey = 28;
constexpr int kLeftShiftKey = 42;
constexpr int kRightShiftKey = 54;

constexpr SfxId kClickSound = 12;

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

bool KeyDown(int code)
{
    return (MyDInput.Keyboard.KeyState[code] & kKeyDown) != 0;
}

bool Contains(const RECT& rect, int x, int y)
{
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

int TextWidth(const char* text)
{
    return GetSmallFastFontCharWidth() * static_cast<int>(std::strlen(text));
}

// Left edge of a small-font text centred on the screen.
int CentredX(const char* text)
{
    return (D3DState::ScreenWidth - TextWidth(text)) / 2;
}

HRESULT Fail(const char* message, const char* name, HRESULT hr)
{
    ReportError(message, name);
    return hr;
}

HRESULT LeaveInput(const char* message)
{
    TraceMessage(message, "CSplash::HandleInput", 0);
    return S_OK;
}
} // namespace

CSplash::CSplash() : Sprite(nullptr), StartPageShown(1), ItemRects{}, ItemColors{}
{
    InputTime = GetTickCount() + kActionLock;
    Selection = ITEM_PLAY;
    for (D3DCOLOR& color : ItemColors)
        color = kTextColor;
}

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
    ResetTemplateLoadout();

    if (HRESULT hr = Audio.SetupAudioBGM(kTitleTrack); FAILED(hr))
        return Fail("Splash BGM Failed!", kName, hr);
    if (HRESULT hr = LoadDynamics(); FAILED(hr))
        return Fail("Load Splash Dynamics Failed!", kName, hr);
    Sleep(150);
    TraceMessage("Leaving CSplash::LoadScreen!", kName, 0);
    return S_OK;
}

HRESULT CSplash::UnloadScreen()
{
    static const char* const kName = "CSplash::UnloadScreen";
    TraceMessage("Entering CSplash::UnloadScreen!", kName, 1);
    if (HRESULT hr = Audio.StopAudioBGM(); FAILED(hr))
        return Fail("Stop Splash BGM Failed!", kName, hr);
    if (HRESULT hr = UnloadDynamics(); FAILED(hr))
        return Fail("Unload Splash Screen Dynamics Failed!", kName, hr);
    TraceMessage("Leaving CSplash::UnloadScreen!", kName, 0);
    return S_OK;
}

HRESULT CSplash::LoadDynamics()
{
    static const char* const kName = "CSplash::LoadDynamics";
    if (HRESULT hr = TextureManager.LoadTexture(kTitleTexture); FAILED(hr))
        return Fail("Load Splash Screen Image Failed!", kName, hr);
    if (!Sprite)
    {
        if (HRESULT hr = D3DXCreateSprite(D3DState::Device, &Sprite); FAILED(hr))
        {
            Sprite = nullptr;
            return Fail("Create Sprite Failed!", kName, hr);
        }
    }
    return S_OK;
}

HRESULT CSplash::UnloadDynamics()
{
    TextureManager.UnloadTexture(kTitleTexture);
    if (Sprite)
    {
        Sprite->Release();
        Sprite = nullptr;
    }
    return S_OK;
}

HRESULT CSplash::HandleInput()
{
    TraceMessage("Entering CSplash::HandleInput!", "CSplash::HandleInput", 1);
    for (D3DCOLOR& color : ItemColors)
        color = kTextColor;
    const bool button = MyDInput.Mouse.IsButtonDown(0) != 0;
    int cursorX = 0;
    int cursorY = 0;
    MyDInput.Mouse.GetCursorPosition(&cursorX, &cursorY);

    bool clicked[ItemCount] = {};
    if (!StartPageShown)
    {
        for (int item = 0; item < ItemCount; ++item)
        {
            if (Contains(ItemRects[item], cursorX, cursorY))
            {
                ItemColors[item] = kHoverColor;
                clicked[item] = button;
            }
        }
    }
    if (Selection >= 0 && Selection < ItemCount)
        ItemColors[Selection] = kSelectedColor;

    const DWORD now = GetTickCount();
    if (!TickIsPast(now, InputTime))
        return LeaveInput("Leaving CSplash::HandleInput!");

    if (KeyDown(kEscKey))
    {
        CloseGameWindow();
        InputTime = now + kActionLock;
        return LeaveInput("ESC - Leaving HandleInput!");
    }

    if (StartPageShown)
    {
        if (TickIsPast(now, InputTime + kAttractDemoIdle))
        {
            GameState::EyeCatch = 1;
            SetNextScreen(SCREEN_MISSION);
            InputTime = now + kActionLock;
            return LeaveInput("RunEyeCatch - Leaving HandleInput!");
        }
        if (KeyDown(kReturnKey))
        {
            StartPageShown = 0;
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
        const bool shift = KeyDown(kLeftShiftKey) || KeyDown(kRightShiftKey);
        Selection = shift ? (Selection + ItemCount - 1) % ItemCount : (Selection + 1) % ItemCount;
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
    RestockTemplateSpecial();
    std::memcpy(MyDInput.KeyboardMap, kDefaultKeyboardMap, sizeof MyDInput.KeyboardMap);
    std::memcpy(MyDInput.JoystickMap, kDefaultJoystickMap, sizeof MyDInput.JoystickMap);
    SetNextScreen(SCREEN_CONFIG);
}

HRESULT CSplash::RunScreen()
{
    if (HRESULT hr = HandleInput(); FAILED(hr))
        return Fail("Handle Splash Screen Input Failed!", "CSplash::RunScreen", hr);
    return S_OK;
}

HRESULT CSplash::RenderScreen()
{
    static const char* const kName = "CSplash::RenderScreen";
    if (HRESULT hr = Audio.LoopAudioBGM(); FAILED(hr))
        return Fail("Splash BGM Failed!", kName, hr);
    if (HRESULT hr = ClearBackBuffer(0xff000000); FAILED(hr))
        return Fail("Clear Back Buffer Failed!", kName, hr);
    IDirect3DTexture8* title = TextureManager.GetTexture(kTitleTexture);
    if (!title || !Sprite)
        return Fail("No Resources For Render!", kName, E_FAIL);

    const int width = D3DState::ScreenWidth;
    const int height = D3DState::ScreenHeight;
    const RECT source = {0, 0, 800, 512};
    const D3DXVECTOR2 corner(0.0f, 29.0f);
    if (HRESULT hr = Sprite->Begin(); FAILED(hr))
        return Fail("Draw Splash Image Failed!", kName, hr);
    if (HRESULT hr = Sprite->Draw(title, &source, nullptr, nullptr, 0.0f, &corner, 0xffffffff); FAILED(hr))
    {
        Sprite->End();
        return Fail("Draw Splash Image Failed!", kName, hr);
    }
    Sprite->End();

    const int line = GetSmallFastFontLineHeight();
    PrintSmallFastFontText(kVersionText, width - (TextWidth(kVersionText) + 20), height - (2 * line + 10),
                           kTextColor);
    PrintSmallFastFontText(kEditionText, width - (TextWidth(kEditionText) + 20), height - (line + 10),
                           kTextColor);

    const int menuTop = height * 2 / 3;
    if (StartPageShown)
    {
        PrintSmallFastFontText(kStartPrompt, CentredX(kStartPrompt), menuTop, kTextColor);
        return S_OK;
    }

    for (int item = 0; item < ItemCount; ++item)
    {
        const char* text = kItemTexts[item];
        const int x = CentredX(text);
        const int y = menuTop + 20 * item;
        ItemRects[item] = {x, y, x + TextWidth(text), y + line};
        PrintSmallFastFontText(text, x, y, ItemColors[item]);
    }
    if (HRESULT hr = MyDInput.RenderCursor(); FAILED(hr))
        return Fail("Render Mouse Cursor Failed!", kName, hr);
    return S_OK;
}
