/*
 * Plays a timed sequence in which RunScreen advances Timer, moves the fighter and queues its glow,
 * and RenderScreen paints the state reached. Both rely on Timer and FlybyZ, which are set to their
 * starting values only by the constructor, so reloading the dynamics carries on from the same
 * point. LoadDynamics must succeed before a render, since it fetches the textures, sprite and mesh
 * and sets up the camera and lights. Each render paints the two images first, then the solid
 * fighter, its flame and last the glow billboard.
 */
#include "screens/Presentation.h"

#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "screens/ScreenHelpers.h"
#include "screens/ScreenSprite.h"
#include "shell/core/GameControl.h"
#include "shell/core/GameState.h"
#include "shell/core/Trace.h"
#include "world/Random.h"

#include <algorithm>

using namespace screens;

namespace
{
constexpr int kLogoTexture = 102;
constexpr int kCaptionTexture = 103;
constexpr int kFighterTexture = 703;
constexpr int kGlowTexture = 500;
constexpr int kFighterMesh = 101;
constexpr float kFighterScale = 2.0f;
constexpr float kStartZ = 150.0f;
constexpr float kEndZ = -150.0f;
constexpr float kFlightStep = 3.0f;
constexpr int kTimerStep = 4;
// The timer value after which the fighter moves.
constexpr int kFlightStart = 768;
// The glow sits this far behind the fighter's centre, pulled this far toward the camera so that
// it is not hidden inside the engine.
constexpr float kGlowOffset = 10.0f;
constexpr D3DCOLOR kGlowColor = 0xa0ffffffu;

const char* const kRunName = "CPresentation::RunScreen";
const char* const kRenderName = "CPresentation::RenderScreen";

D3DCOLORVALUE Color(float r, float g, float b, float a)
{
    return {r, g, b, a};
}

// White at the alpha a fade reaches: the timer past the fade's start, held to 0..255.
D3DCOLOR FadeColor(int timer, int start)
{
    const int alpha = std::clamp(timer - start, 0, 255);
    // The cast comes before the shift because 255 << 24 does not fit a signed int. With timer 300
    // and start 255 the alpha is 45, giving 0x2dffffff.
    return (static_cast<D3DCOLOR>(alpha) << 24) | 0x00ffffffu;
}

D3DLIGHT8 PointLight(const D3DCOLORVALUE& diffuse, float range)
{
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = diffuse;
    light.Specular = Color(0.5f, 0.5f, 0.5f, 0.5f);
    light.Ambient = Color(0.0f, 0.0f, 0.0f, 1.0f);
    light.Range = range;
    // With only the linear term set, brightness goes as 1 / (0.01 * distance): double at 50 units,
    // unchanged at 100, half at 200, and nothing beyond Range. Position stays zero here, so the
    // caller must fill it in.
    light.Attenuation0 = 0.0f;
    light.Attenuation1 = 0.01f;
    light.Attenuation2 = 0.0f;
    return light;
}

// Runs a render-state switch and reports its failure.
HRESULT Switch(HRESULT (*change)(), const char* message)
{
    return ReportIfFailed(change(), message, kRenderName);
}
} // namespace

CPresentation::CPresentation()
    : Sprite(nullptr), Timer(0), FlybyMaterial{}, KeyLight{}, EngineLight{}, FlybyZ(kStartZ)
{
}

CPresentation::~CPresentation()
{
    // In a destructor this call resolves to this class's own UnloadDynamics, which also unloads
    // the mesh, so UnloadMesh has to accept a second call.
    UnloadDynamics();
    FlybyMesh.UnloadMesh();
}

HRESULT CPresentation::LoadScreen()
{
    return LoadScreenDynamics(*this, "CPresentation", "Load Presentation Dynamics Failed!");
}

HRESULT CPresentation::UnloadScreen()
{
    return UnloadScreenDynamics(*this, "CPresentation", "Unload Presentation Screen Dynamics Failed!");
}

HRESULT CPresentation::LoadDynamics()
{
    static const char* const kName = "CPresentation::LoadDynamics";
    // Each failure returns at once and leaves the earlier resources loaded; UnloadDynamics is what
    // gives them back.
    HRESULT result =
        ReportIfFailed(TextureManager.LoadTexture(kLogoTexture), "Load Company Texture Failed!", kName);
    if (FAILED(result))
        return result;
    result =
        ReportIfFailed(TextureManager.LoadTexture(kCaptionTexture), "Load Presents Texture Failed!", kName);
    if (FAILED(result))
        return result;
    result = CreateScreenSprite(Sprite, kName);
    if (FAILED(result))
        return result;
    result =
        ReportIfFailed(TextureManager.LoadTexture(kFighterTexture), "Load Brakmoor Texture Failed!", kName);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(FlybyMesh.LoadMesh(kFighterMesh), "Load Brakmoor Dynamics Failed!", kName);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(FlybyMesh.ScaleMesh(kFighterScale), "Scale Brakmoor Mesh Failed!", kName);
    if (FAILED(result))
        return result;

    // The camera looks down at the fighter's path from above and to the side. Its up direction is
    // square to the view: the view crossed with its sideways direction.
    const D3DXVECTOR3 eye(-150.0f, 150.0f, 0.0f);
    const D3DXVECTOR3 at(50.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 view = at - eye;
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    D3DXVECTOR3 side;
    // Crossing with down, not up, makes the final vector point upward: view (200, -150, 0) gives
    // side (0, 0, -200), then (30000, 40000, 0), which normalizes to (0.6, 0.8, 0).
    D3DXVec3Cross(&side, &view, &down);
    D3DXVECTOR3 up;
    D3DXVec3Cross(&up, &view, &side);
    D3DXVec3Normalize(&up, &up);
    SetupViewMatrix(eye, at, up);

    KeyLight = PointLight(Color(1.0f, 1.0f, 1.0f, 1.0f), 250.0f);
    KeyLight.Position = D3DXVECTOR3(100.0f, 100.0f, 0.0f);
    EngineLight = PointLight(Color(0.4f, 0.4f, 0.4f, 1.0f), 100.0f);

    result = ReportIfFailed(LoadExhaustDynamics(), "Load Exhaust Dynamics Failed!", kName);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(Billboard.LoadDynamics(), "Load Billboard Dynamics Failed!", kName);
    if (FAILED(result))
        return result;
    return ReportIfFailed(TextureManager.LoadTexture(kGlowTexture), "Load Exhaust Texture Failed!", kName);
}

HRESULT CPresentation::UnloadDynamics()
{
    TextureManager.UnloadTexture(kLogoTexture);
    TextureManager.UnloadTexture(kCaptionTexture);
    ReleaseScreenSprite(Sprite);
    TextureManager.UnloadTexture(kFighterTexture);
    FlybyMesh.UnloadMesh();
    UnloadExhaustDynamics();
    TextureManager.UnloadTexture(kGlowTexture);
    Billboard.UnloadDynamics();
    // Enabled lights are device state that would outlast this screen, so the two that DrawFighter
    // turns on are put out here. The test covers an unload with no device.
    if (D3DState::Device)
    {
        D3DState::Device->LightEnable(0, FALSE);
        D3DState::Device->LightEnable(1, FALSE);
    }
    return S_OK;
}

HRESULT CPresentation::HandleInput()
{
    return S_OK;
}

HRESULT CPresentation::RunScreen()
{
    // The fighter is drawn from the first frame but waits at z 150. Timer is tested before it is
    // advanced, so the first move comes at 772, on the 194th call, by which time both images are
    // fully opaque.
    if (Timer > kFlightStart)
        FlybyZ -= kFlightStep;

    // The engine glow, drawn by the next frame's render.
    D3DXVECTOR3 glow(0.0f, 0.0f, FlybyZ + kGlowOffset);
    D3DXVECTOR3 towardEye = *GetCameraPosition() - glow;
    D3DXVec3Normalize(&towardEye, &towardEye);
    // The direction has unit length, so the shift is 10 units at any camera distance. With FlybyZ
    // at 0 the glow goes from (0, 0, 10) to about (-7.1, 7.1, 9.5).
    glow += towardEye * kGlowOffset;
    const D3DXQUATERNION unturned(0.0f, 0.0f, 0.0f, 1.0f);
    Billboard.AddBillboard(kGlowTexture, glow, kGlowColor, D3DXVECTOR3(4.0f, 4.0f, 4.0f), unturned);

    Timer += kTimerStep;
    const HRESULT result =
        ReportIfFailed(HandleInput(), "Handle Presentation Screen Input Failed!", kRunName);
    if (FAILED(result))
        return result;
    // 300 units at 3 a frame takes 100 moves. The test stays true afterwards, so the request is
    // repeated if RunScreen is called again.
    if (FlybyZ <= kEndZ)
        SetNextScreen(SCREEN_SPLASH);
    return S_OK;
}

HRESULT CPresentation::DrawImages()
{
    const int width = D3DState::ScreenWidth;
    const int height = D3DState::ScreenHeight;
    struct Image
    {
        int Texture;
        D3DXVECTOR2 Corner;
        int FadeStart;
        const char* Failure;
    };
    // The corners assume images 512 and 256 wide: on an 800 by 600 screen they are (144, 172) and
    // (272, 300). The caption comes second, so it is painted over the logo wherever they overlap.
    // The logo's fade is complete before the caption's begins at 512.
    const Image images[] = {
        {kLogoTexture,
         D3DXVECTOR2(static_cast<float>((width - 512) / 2), static_cast<float>(height / 2 - 128)), 255,
         "Draw Company Logo Failed!"},
        {kCaptionTexture, D3DXVECTOR2(static_cast<float>((width - 256) / 2), static_cast<float>(height / 2)),
         512, "Draw Present Message Failed!"},
    };
    if (const HRESULT begun = BeginScreenSprite(Sprite, images[0].Failure, kRenderName); FAILED(begun))
        return begun;
    for (const Image& image : images)
    {
        const HRESULT result = Sprite->Draw(TextureManager.GetTexture(image.Texture), nullptr, nullptr,
                                            nullptr, 0.0f, &image.Corner, FadeColor(Timer, image.FadeStart));
        if (FAILED(result))
        {
            // The sprite is ended on the failure path too, so that a begun batch is not left open
            // for the next frame.
            Sprite->End();
            ReportError(image.Failure, kRenderName);
            return result;
        }
    }
    Sprite->End();
    return S_OK;
}

HRESULT CPresentation::DrawFighter()
{
    IDirect3DDevice8* device = D3DState::Device;
    D3DXMATRIX world;
    // The mesh is placed by this translation alone; its vertices are not moved. The matrix is set
    // before the flame is drawn as well, and RenderScreen clears it afterwards.
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, FlybyZ);
    device->SetTransform(D3DTS_WORLD, &world);

    FlybyMaterial = {};
    FlybyMaterial.Diffuse = Color(1.0f, 1.0f, 1.0f, 1.0f);
    FlybyMaterial.Ambient = Color(0.0f, 0.0f, 0.0f, 0.0f);
    FlybyMaterial.Specular = Color(0.25f, 0.25f, 0.25f, 1.0f);
    // Emissive is added whatever the lights do, so the sides facing away from both lights are not
    // black.
    FlybyMaterial.Emissive = Color(0.25f, 0.25f, 0.25f, 1.0f);
    FlybyMaterial.Power = 25.0f;

    // The key light, and the engine's light flickering just behind the fighter.
    device->SetLight(0, &KeyLight);
    device->LightEnable(0, TRUE);
    EngineLight.Position = D3DXVECTOR3(0.0f, 0.0f, FlybyZ + kGlowOffset + 2.0f * RandomFraction());
    // SetLight copies the structure, so changing EngineLight.Position has no effect until the
    // light is handed to the device again.
    device->SetLight(1, &EngineLight);
    device->LightEnable(1, TRUE);

    struct Step
    {
        HRESULT (*Change)();
        const char* Failure;
    };
    // The mesh is solid and lit: it replaces the pixels of the images behind it, and it writes
    // depth so that its nearer parts hide the farther ones whatever order they are drawn in.
    const Step before[] = {
        {TurnOffFog, "Turn Off Fog Failed!"},
        {TurnOnZBufferWrites, "Turn On ZBuffer Writes Failed!"},
        {TurnOnLighting, "Turn On Lighting Failed!"},
        {TurnOnSpecular, "Turn On Specular Failed!"},
        {SetNoAlphaBlending, "Set Alpha Blending Mode Failed!"},
    };
    for (const Step& step : before)
    {
        const HRESULT result = Switch(step.Change, step.Failure);
        if (FAILED(result))
            return result;
    }
    HRESULT result = ReportIfFailed(FlybyMesh.Render(FlybyMaterial, kFighterTexture),
                                    "Render Flyby Mesh Failed!", kRenderName);
    if (FAILED(result))
        return result;
    // The flame and the glow that follow are blended and unlit. With depth writes off, the flame
    // cannot block the glow drawn after it.
    const Step after[] = {
        {TurnOffSpecular, "Turn Off Specular Failed!"},
        {TurnOffLighting, "Turn Off Lighting Failed!"},
        {TurnOffZBufferWrites, "Turn Off ZBuffer Writes Failed!"},
        {SetNormalAlphaBlending, "Set Alpha Blending Mode Failed!"},
    };
    for (const Step& step : after)
    {
        result = Switch(step.Change, step.Failure);
        if (FAILED(result))
            return result;
    }

    // The flame, a new length every frame, in the fighter's own frame.
    Exhaust.Length = 16.0f + RandomFraction() * 16.0f;
    return ReportIfFailed(Exhaust.Render(), "Render Exhaust Failed!", kRenderName);
}

HRESULT CPresentation::RenderScreen()
{
    HRESULT result = ReportIfFailed(ClearBackBuffer(kOpaqueBlack), "Clear Back Buffer Failed!", kRenderName);
    if (FAILED(result))
        return result;
    result = Switch(SetNormalAlphaBlending, "Set Alpha Blending Mode Failed!");
    if (FAILED(result))
        return result;
    // DrawImages uses Sprite without a test of its own, so a render before a successful load has
    // to stop here.
    if (!Sprite || !TextureManager.GetTexture(kLogoTexture) || !TextureManager.GetTexture(kCaptionTexture))
    {
        ReportError("No Resources For Render!", kRenderName);
        return E_FAIL;
    }
    result = DrawImages();
    if (FAILED(result))
        return result;
    result = DrawFighter();
    if (FAILED(result))
        return result;

    D3DXMATRIX identity;
    // The glow was queued at a world position that already includes FlybyZ; the fighter's
    // translation left in place would count it twice.
    D3DXMatrixIdentity(&identity);
    D3DState::Device->SetTransform(D3DTS_WORLD, &identity);
    return ReportIfFailed(Billboard.Render(), "Render Billboards Failed!", kRenderName);
}
