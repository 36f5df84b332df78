/*
 * Shows one still image and leaves for the presentation screen on a key or a timeout. The
 * constructor starts the clock and LoadDynamics fetches the texture and the sprite; after that
 * RunScreen polls HandleInput while RenderScreen draws. InputTime carries all the timing: this
 * class sets it once and both limits are measured from it. RenderScreen fails unless LoadDynamics
 * has succeeded first.
 */
#include "screens/Advertisement.h"

#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "screens/ScreenHelpers.h"
#include "screens/ScreenSprite.h"
#include "shell/core/GameControl.h"
#include "shell/core/GameState.h"
#include "shell/core/Ticks.h"
#include "shell/core/Trace.h"

using namespace screens;

namespace
{
constexpr int kImageTexture = 1;
// Keys are ignored this long after the screen is made; it leaves by itself this much later.
constexpr DWORD kInputDelay = 5000;
constexpr DWORD kTimeOut = 20000;
} // namespace

CAdvertisement::CAdvertisement() : Sprite(nullptr)
{
    // Counted from construction, not from loading, so a slow load uses up part of the delay. Made
    // at tick 1000, the screen takes keys from about 6000 and gives up at about 26000.
    InputTime = GetTickCount() + kInputDelay;
}

CAdvertisement::~CAdvertisement()
{
    UnloadDynamics();
}

HRESULT CAdvertisement::LoadScreen()
{
    return LoadScreenDynamics(*this, "CAdvertisement", "Load Advertisement Dynamics Failed!");
}

HRESULT CAdvertisement::UnloadScreen()
{
    return UnloadScreenDynamics(*this, "CAdvertisement", "Unload Advertisement Dynamics Failed!");
}

HRESULT CAdvertisement::LoadDynamics()
{
    static const char* const kName = "CAdvertisement::LoadDynamics";
    HRESULT result = ReportIfFailed(TextureManager.LoadTexture(kImageTexture),
                                    "Load Advertisement Screen Image Failed!", kName);
    // A texture that loaded stays loaded when the sprite then fails; UnloadDynamics, which the
    // destructor also calls, gives it back.
    if (FAILED(result))
        return result;
    return CreateScreenSprite(Sprite, kName);
}

HRESULT CAdvertisement::UnloadDynamics()
{
    TextureManager.UnloadTexture(kImageTexture);
    ReleaseScreenSprite(Sprite);
    return S_OK;
}

HRESULT CAdvertisement::HandleInput()
{
    static const char* const kName = "CAdvertisement::HandleInput";
    TraceMessage("Entering CAdvertisement::HandleInput!", kName, 1);
    const DWORD now = GetTickCount();
    // The input tick is not moved by a request, so the request repeats until the screen changes.
    if (TickIsPast(InputTime, now))
    {
        TraceMessage("Too Early For Input - Leaving HandleInput!", kName, 0);
        return S_OK;
    }
    if (TickIsPast(now, InputTime + kTimeOut))
    {
        SetNextScreen(SCREEN_PRESENTATION);
        TraceMessage("Too Long - Leaving HandleInput!", kName, 0);
        return S_OK;
    }
    if (AnyKeyDown())
    {
        SetNextScreen(SCREEN_PRESENTATION);
        TraceMessage("KeyPress - Leaving HandleInput!", kName, 0);
        return S_OK;
    }
    TraceMessage("Leaving CAdvertisement::HandleInput!", kName, 0);
    return S_OK;
}

HRESULT CAdvertisement::RunScreen()
{
    return ReportIfFailed(HandleInput(), "Handle Advertisement Screen Input Failed!",
                          "CAdvertisement::RunScreen");
}

HRESULT CAdvertisement::RenderScreen()
{
    static const char* const kName = "CAdvertisement::RenderScreen";
    HRESULT result = ReportIfFailed(ClearBackBuffer(kOpaqueBlack), "Clear Back Buffer Failed!", kName);
    if (FAILED(result))
        return result;
    IDirect3DTexture8* image = TextureManager.GetTexture(kImageTexture);
    if (!Sprite || !image)
    {
        ReportError("No Resources For Render!", kName);
        return E_FAIL;
    }
    // The top 512 rows of the image, the screen's full width, a little below the top.
    const RECT source = {0, 0, 800, 512};
    // With 512 source rows drawn unscaled, the image covers rows 44 to 555.
    const D3DXVECTOR2 corner(0.0f, 44.0f);
    result = BeginScreenSprite(Sprite, "Draw Advertisement Image Failed!", kName);
    if (FAILED(result))
        return result;
    result = Sprite->Draw(image, &source, nullptr, nullptr, 0.0f, &corner, kOpaqueWhite);
    // Runs after a failed Draw too, so that each successful begin is paired with an End; the Draw
    // result is kept and reported afterwards.
    Sprite->End();
    return ReportIfFailed(result, "Draw Advertisement Image Failed!", kName);
}
