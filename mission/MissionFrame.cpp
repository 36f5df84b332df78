// One mission frame: RenderAndRunScreen draws the world in its fixed order and, unpaused, advances
// every object one step, runs the collision pass and draws the head-up display; RunScreen then
// removes the dead, recycles the field, reads the input, lets the craft decide, moves the camera
// and judges the mission. A paused frame draws the same picture and moves nothing.
#include "mission/Mission.h"
#include "mission/MissionRules.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "audio/PauseState.h"
#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/GameState.h"
#include "shell/core/Trace.h"
#include "world/Debris.h"
#include "world/Player.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* kRenderName = "CMission::RenderScreen";
constexpr const char* kLineName = "CMission::Render";
constexpr const char* kRunName = "RunMissionScreen";

constexpr float kDetailFactor = 25.0f;
constexpr float kLinedUpRange = 2000.0f;
constexpr float kLinedUpWidening = 0.15f;
constexpr float kEngineDroneRange = kLinedUpRange * 0.25f;
constexpr int kPulseTop = 25;
constexpr float kFlashReach = 40.0f;
constexpr float kStarStreak = 0.25f;
constexpr float kDustStreak = 10.0f;
constexpr int kFirstObjectLight = 1;
constexpr D3DCOLORVALUE kEngineLightColor{0.5f, 0.5f, 0.5f, 1.0f};

// A guarded step of the frame's drawing: a failure is reported, by default under the drawing's
// name, and its code handed back.
HRESULT Checked(HRESULT hr, const char* message, const char* name = kRenderName)
{
    return ReportIfFailed(hr, message, name);
}

void SetWorldIdentity()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DState::Device->SetTransform(D3DTS_WORLD, &identity);
}

// Hands the lights offered to the object to the device, after the sun in light 0.
void EnableObjectLights(const CObject& object)
{
    for (int i = 0; i < kLightSlotCount && object.Lights[i].Used; ++i)
    {
        D3DState::Device->SetLight(kFirstObjectLight + i, &object.Lights[i].Light);
        D3DState::Device->LightEnable(kFirstObjectLight + i, TRUE);
    }
}

void DisableObjectLights()
{
    for (int i = 0; i < kLightSlotCount; ++i)
        D3DState::Device->LightEnable(kFirstObjectLight + i, FALSE);
}

// Small rocks beyond half the field radius are drawn smaller, more so the farther they are.
float ShrinkScale(const CMission& mission, float distance, float radius)
{
    const float shrinkStart = mission.FieldRadius / 2.0f;
    if (distance > shrinkStart && radius < mission::kSmallRockRadius)
        return 1.0f - (distance - shrinkStart) / shrinkStart;
    return 1.0f;
}

// Level of detail of a body of that radius at that distance; a body at no distance at all (straight
// above or below the eye) is drawn at full detail.
float Detail(float radius, float distance, float scale)
{
    if (distance == 0.0f)
        return 1.0f;
    return kDetailFactor * radius / distance * scale;
}

// The engine drone follows the player craft and the alarm sounds while it is low on health.
void RunDrones(const CMission& mission)
{
    if (mission.Player)
    {
        AudioSFX.SetDroneDistance(mission::kEngineDrone, mission.Eye, mission.Player->Position,
                                  kEngineDroneRange);
        if (mission::IsLowOnHealth(*mission.Player))
            AudioSFX.SetDroneMode(mission::kAlarmDrone, kDroneFull);
    }
    else
    {
        AudioSFX.SetDroneMode(mission::kEngineDrone, kDroneLowest);
        AudioSFX.SetDroneMode(mission::kAlarmDrone, kDroneLowest);
    }
}

// Sky and stars, behind everything.
HRESULT DrawSkyAndStars(CMission& mission)
{
    HRESULT hr = S_OK;
    SetWorldIdentity();
    if (FAILED(hr = Checked(TurnOffLighting(), "Turn Off Lighting Failed!")) ||
        FAILED(hr = Checked(SetNoAlphaBlending(), "Set Alpha Blending Mode Failed!")))
        return hr;
    mission.SkyGlobe.Render();
    if (FAILED(hr = Checked(SetReinforcedAlphaBlending(), "Set Alpha Blending Mode Failed!")))
        return hr;
    mission.Stars.Render((mission.Eye - mission.PreviousEye) * kStarStreak);
    return S_OK;
}

// The lit, fogged, depth-written pass of the bodies.
HRESULT BeginWorldPass()
{
    HRESULT hr = S_OK;
    if (FAILED(hr = Checked(TurnOnLighting(), "Turn On Lighting Failed!")) ||
        FAILED(hr = Checked(TurnOnSpecular(), "Turn On Specular Failed!")) ||
        FAILED(hr = Checked(TurnOnFog(), "Turn On Fog Failed!")) ||
        FAILED(hr = Checked(SetNoAlphaBlending(), "Set Alpha Blending Mode Failed!")) ||
        FAILED(hr = Checked(TurnOnZBufferWrites(), "Turn On ZBuffer Writes Failed!")))
        return hr;
    return S_OK;
}

// Background rocks are drawn only; they never move.
void DrawBackgroundRocks(CMission& mission)
{
    for (int i = 0; CBackDebris* rock = mission.BackRockList.GetAt(i); ++i)
    {
        const float radius = rock->GetRadius();
        if (!mission.IsInView(rock->Position, radius))
            continue;
        const float distance = mission::HorizontalDistance(rock->Position, mission.Eye);
        rock->Scale = ShrinkScale(mission, distance, radius);
        rock->Render(Detail(rock->GetRadius(), distance, rock->Scale));
    }
}

void DrawAndRunRocks(CMission& mission, bool paused)
{
    for (int i = 0; CObject* rock = mission.RockList.GetAt(i); ++i)
    {
        if (mission.IsInView(rock->Position, rock->BaseRadius))
        {
            rock->Visible = 1;
            EnableObjectLights(*rock);
            const float distance = mission::HorizontalDistance(rock->Position, mission.Eye);
            rock->DistanceScale = ShrinkScale(mission, distance, rock->Radius);
            rock->Render(Detail(rock->Radius, distance, rock->DistanceScale));
            DisableObjectLights();
        }
        else
            rock->Visible = 0;
        if (!paused)
            rock->Update();
    }
}

// One list of craft: each craft in view is drawn with its lights, beforeDrawing(craft) running
// first; then every craft keeps its state of the frame and, unpaused, moves and fires.
template <typename BeforeDrawing>
void DrawAndRunCraft(CMission& mission, CPointerList<CEntity>& crafts, bool paused,
                     BeforeDrawing beforeDrawing)
{
    for (int i = 0; CEntity* craft = crafts.GetAt(i); ++i)
    {
        if (mission.IsInView(craft->Position, craft->BaseRadius))
        {
            craft->Visible = 1;
            craft->CentreInView = mission.IsInView(craft->Position, 0.0f);
            beforeDrawing(*craft);
            EnableObjectLights(*craft);
            const D3DXVECTOR3 offset = craft->Position - mission.Eye;
            craft->Render(Detail(craft->BaseRadius, D3DXVec3Length(&offset), craft->DistanceScale));
            DisableObjectLights();
        }
        else
            craft->Visible = craft->CentreInView = 0;
        craft->SavePreviousState();
        if (!paused)
        {
            craft->Update();
            craft->FireShots(mission.ShotList, mission.PodList);
        }
    }
}

// Whether one of the object's used light slots already holds the engine light at that place.
bool HoldsEngineLight(const CObject& object, const D3DXVECTOR3& position, float range)
{
    for (int i = 0; i < kLightSlotCount && object.Lights[i].Used; ++i)
    {
        const D3DLIGHT8& light = object.Lights[i].Light;
        if (light.Position.x == position.x && light.Position.y == position.y &&
            light.Position.z == position.z && light.Range == range &&
            light.Diffuse.r == kEngineLightColor.r && light.Diffuse.g == kEngineLightColor.g &&
            light.Diffuse.b == kEngineLightColor.b)
            return true;
    }
    return false;
}

// An allied fighter's engine lights its own tail. Only the craft's update empties its light
// slots, and paused frames run no update: the light a paused frame finds there already is not
// offered again, so every paused frame, and the first moving one after, is lit alike.
void OfferEngineLight(CEntity& craft)
{
    if (craft.Side != kSideAlliance || craft.IsKindOf(kKindDockingPoint))
        return;
    const D3DXVECTOR3 position = craft.Position - craft.Forward * (craft.Radius + 1.0f);
    const float range = craft.Radius + 1.0f;
    if (!HoldsEngineLight(craft, position, range))
        craft.AddLight(position, range, kEngineLightColor);
}

// The player's line-of-aim search over the enemies of one frame: it marks each enemy aimed at,
// keeps the enemy nearest the line within range as the player's target and the nearest lined-up
// one as the end of the forward line.
class LineOfAimSearch
{
public:
    explicit LineOfAimSearch(CMission& mission) : m_mission(mission)
    {
        mission.LinedUpGap = kLinedUpRange;
        mission.LinedUpTarget = nullptr;
    }
    void Test(CEntity& enemy);
    CEntity* Best() const { return m_best; }

private:
    CMission& m_mission;
    CEntity* m_best = nullptr;
    float m_bestSquare = kLinedUpRange * kLinedUpRange;
};

void LineOfAimSearch::Test(CEntity& enemy)
{
    const CPlayer* player = m_mission.Player;
    const D3DXVECTOR3 v = enemy.Position - player->Position;
    const float d = D3DXVec3Length(&v);
    const float a = D3DXVec3Dot(&v, &player->Forward);
    if (a < 0.0f)
        return; // behind the player
    // Square of the enemy's distance from the player's line of aim.
    const float s = d * d - a * a;
    if (s < m_bestSquare && d < kLinedUpRange)
    {
        m_best = &enemy;
        m_bestSquare = s;
    }
    float tolerance = enemy.Radius;
    if (d > kLinedUpRange)
        tolerance += (d - kLinedUpRange) * kLinedUpWidening;
    if (s > tolerance * tolerance)
        return;
    enemy.AimHighlight = 255;
    if (d < kLinedUpRange)
    {
        enemy.AimInRange = 1;
        const float gap = d - (player->Radius + enemy.Radius);
        if (gap < m_mission.LinedUpGap)
        {
            m_mission.LinedUpTarget = &enemy;
            m_mission.LinedUpGap = gap;
        }
    }
    else
        enemy.AimInRange = 0;
}

// Overlays: unlit, unfogged, blended, not written to the depth buffer.
HRESULT BeginOverlayPass()
{
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    material.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    material.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    material.Power = 0.0f;
    D3DState::Device->SetMaterial(&material);
    HRESULT hr = S_OK;
    if (FAILED(hr = Checked(TurnOffFog(), "Turn Off Fog Failed!")) ||
        FAILED(hr = Checked(TurnOffLighting(), "Turn Off Lighting Failed!")) ||
        FAILED(hr = Checked(TurnOffSpecular(), "Turn Off Specular Failed!")) ||
        FAILED(hr = Checked(SetReinforcedAlphaBlending(), "Set Alpha Blending Mode Failed!")) ||
        FAILED(hr = Checked(TurnOffZBufferWrites(), "Turn Off ZBuffer Writes Failed!")))
        return hr;
    return S_OK;
}

struct ForwardLineVertex
{
    D3DXVECTOR3 Position;
    D3DCOLOR Color;
};

// The red line from the player's nose to the lined-up enemy.
HRESULT DrawForwardLine(const CMission& mission)
{
    const CPlayer* player = mission.Player;
    const float linedUpGap = mission.LinedUpGap;
    SetWorldIdentity();
    const ForwardLineVertex line[2] = {
        {player->Position + player->Forward * player->Radius, 0xc0800000},
        {player->Position + player->Forward * linedUpGap, 0xc0ff0000},
    };
    HRESULT hr = S_OK;
    if (FAILED(hr = Checked(SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE), "Set Vertex Shader Failed!",
                            kLineName)) ||
        FAILED(hr = Checked(TextureManager.SetTexture(NoTexture), "Set No Texture Failed!", kLineName)) ||
        FAILED(hr = Checked(TurnOnEdgeAntiAliasing(), "Turn On Edge AntiAliasing Failed!", kLineName)) ||
        FAILED(hr = Checked(
                   D3DState::Device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ForwardLineVertex)),
                   "Render Forward Line Failed!", kLineName)) ||
        FAILED(hr = Checked(TurnOffEdgeAntiAliasing(), "Turn Off Edge AntiAliasing Failed!", kLineName)))
        return hr;
    return S_OK;
}

// Drawn and, unpaused, moved on in list order, each when in view by the radius given.
template <typename T, typename Radius, typename Drawn>
void DrawAndRunEach(CMission& mission, CPointerList<T>& list, bool paused, Radius radius, Drawn drawn)
{
    for (int i = 0; T* item = list.GetAt(i); ++i)
    {
        if (mission.IsInView(item->Position, radius(*item)))
            drawn(*item);
        if (!paused)
            item->Update();
    }
}

// Pods, craft effects, explosions (a near one flashes the screen), shock waves, impacts and junk.
void DrawAndRunEffects(CMission& mission, bool paused)
{
    for (int i = 0; CPod* pod = mission.PodList.GetAt(i); ++i)
    {
        if (mission.IsInView(pod->Position, 0.0f))
            pod->Render();
        if (!paused)
            pod->Update(mission.ShotList, mission.EnemyList, mission.AllianceList);
    }

    for (int i = 0; CEntity* craft = mission.AllianceList.GetAt(i); ++i)
        craft->RenderEffects();
    for (int i = 0; CEntity* craft = mission.EnemyList.GetAt(i); ++i)
        craft->RenderEffects();

    DrawAndRunEach(
        mission, mission.ExplosionList, paused, [](const CExplosion& e) { return e.Size; },
        [&mission](CExplosion& explosion)
        {
            explosion.Render();
            // A near explosion flashes the screen, less the farther it is in its own sizes.
            const D3DXVECTOR3 offset = explosion.Position - mission.Eye;
            const float reach = (kFlashReach - D3DXVec3Length(&offset) / explosion.Size) / kFlashReach;
            if (reach > 0.0f)
                mission.FlashLevel += static_cast<int>(static_cast<float>(explosion.Alpha) / 8.0f * reach);
        });
    DrawAndRunEach(
        mission, mission.ShockWaveList, paused, [](CShockWave& w) { return w.GetOuterRadius(); },
        [](CShockWave& wave) { wave.Render(); });
    DrawAndRunEach(
        mission, mission.ImpactList, paused, [](const CImpact& impact) { return impact.Size; },
        [](CImpact& impact) { impact.Render(); });
    mission.JunkList.Render();
    if (!paused)
        mission.JunkList.Update();
}

// Dust and fog, then every billboard of the frame in one batch, then every trail segment.
HRESULT DrawParticlesAndBatches(CMission& mission)
{
    SetWorldIdentity();
    mission.Dust.RecycleParticles(mission.Eye);
    mission.Dust.Render((mission.Eye - mission.PreviousEye) * kDustStreak);
    mission.Fog.RecycleStructures();
    mission.Fog.Render();

    HRESULT hr = S_OK;
    SetWorldIdentity();
    if (FAILED(hr = Checked(Billboard.Render(), "Render Billboards Failed!")))
        return hr;
    SetWorldIdentity();
    if (FAILED(hr = Checked(TurnOffBackFaceCulling(), "Turn Off Back Face Culling Failed!", kLineName)) ||
        FAILED(hr = Checked(mission.TrailList.Render(), "Render Trails Failed!", kLineName)) ||
        FAILED(hr = Checked(TurnOnBackFaceCulling(), "Turn On Back Face Culling Failed!", kLineName)))
        return hr;
    return S_OK;
}

// The shots move, the objectives let go of dead craft, the collision pass runs and the shots lay
// their new trail segments.
HRESULT RunShotsAndContacts(CMission& mission)
{
    mission.TrailList.FadeAll();
    for (int i = 0; CShot* shot = mission.ShotList.GetAt(i); ++i)
        shot->Update();
    HRESULT hr = S_OK;
    if (FAILED(hr = mission.UpdateObjectives()) ||
        FAILED(hr = Checked(mission.RunCollisionDetection(), "Collision Detection Failed!",
                            "RenderAndRunScreen")))
        return hr;
    for (int i = 0; CShot* shot = mission.ShotList.GetAt(i); ++i)
        shot->CreateNewTrailSegment(mission.TrailList);
    return S_OK;
}

HRESULT DrawHudUnfiltered(CMission& mission)
{
    HRESULT hr = S_OK;
    if (FAILED(hr = Checked(TurnOffTextureFiltering(), "Turn Off Texture Filtering Failed!")) ||
        FAILED(hr = Checked(mission.DrawHUD(), "Draw HUD Failed!")) ||
        FAILED(hr = Checked(TurnOnTextureFiltering(), "Turn On Texture Filtering Failed!")))
        return hr;
    return S_OK;
}

// The red pulse of a player craft at a quarter of its structure or less.
void RunLowHealthPulse(CMission& mission)
{
    CPlayer* player = mission.Player;
    int& pulse = mission.PulseLevel;
    int& rising = mission.PulseRising;
    if (!player)
    {
        pulse = 0;
        return;
    }
    if (!mission::IsLowOnHealth(*player))
        return;
    if (rising)
    {
        if (++pulse >= kPulseTop)
            rising = 0;
    }
    else if (--pulse <= 0)
        rising = 1;
}

// The frame's flash and pulse: through the gamma ramp when the device has one, else as a tint
// drawn over the screen.
void ShowScreenColor(const CMission& mission)
{
    const int flash = mission.FlashLevel;
    const int pulse = mission.PulseLevel;
    if (IsFullscreenGammaSupported())
    {
        AddScreenColorShift(flash + pulse, flash - pulse, flash - pulse);
        return;
    }
    // Many explosions together must not wrap the flash round to a dark screen.
    const DWORD alpha = static_cast<DWORD>(std::clamp(flash + pulse, 0, 255));
    const DWORD tint = static_cast<DWORD>(255 - 8 * pulse) & 0xff;
    AdjustScreenColor((alpha << 24) | 0x00ff0000 | (tint << 8) | tint);
}
} // namespace

HRESULT CMission::RunScreen()
{
    TraceMessage("Entering CMission::RunScreen!", "CMission::RunScreen", 1);
    HRESULT hr = S_OK;
    if (!GetPauseState())
    {
        if (GameState::TimeCounter > 0 && !EndingTime)
            --GameState::TimeCounter;
        if (StartMessageFrames > 0)
            --StartMessageFrames;
        if (FAILED(hr = Checked(RemoveDeadStuff(), "Remove Dead Stuff Failed!", kRunName)))
            return hr;
        if (FAILED(hr = Checked(RecycleField(), "Recycle Field Failed!", kRunName)))
            return hr;
    }
    // The input can pause or resume the game: the steps after it read the state again.
    if (FAILED(hr = Checked(HandleInput(), "Mission Input Failed!", kRunName)))
        return hr;

    try
    {
        const bool paused = GetPauseState() != 0;
        if (!paused)
        {
            // While a success is pending the Jyin hold still.
            const bool successPending = EndingTime && !GameState::EyeCatch && GameState::MissionState == 0;
            if (!successPending)
                for (int i = 0; CEntity* enemy = EnemyList.GetAt(i); ++i)
                    if (enemy->LifeState == kAlive && enemy->WarpState == kWarpNone)
                        enemy->MakeDecision(EnemyList, AllianceList, RockList, PodList);
            for (int i = 0; CEntity* craft = AllianceList.GetAt(i); ++i)
                if (craft->LifeState == kAlive && craft->WarpState == kWarpNone)
                    craft->MakeDecision(AllianceList, EnemyList, RockList, PodList);

            PreviousEye = Eye;
            if (Player)
                RunChaseCamera();
        }
        SetupViewMatrix(Eye, LookAt, Up);
        CheckMissionObjectives();
        if (!paused)
            RunEnding();
    }
    catch (...)
    {
        ReportError("Mission Screen Logic Error", "CMission::RunScreen");
        return E_FAIL;
    }
    TraceMessage("Leaving CMission::RunScreen!", "CMission::RunScreen", 0);
    return S_OK;
}

HRESULT CMission::RenderAndRunScreen()
{
    try
    {
        TraceMessage("Entering CMission::RenderAndRunScreen!", "CMission::RenderAndRunScreen", 1);
        const bool paused = GetPauseState() != 0;
        HRESULT hr = S_OK;
        FlashLevel = 0;
        RunDrones(*this);
        if (FAILED(hr = Checked(Audio.LoopAudioBGM(), "Loop Mission BGM Failed!", kRunName)) ||
            FAILED(hr = Checked(ClearBackBuffer(FogColor), "Clear Back Buffer Failed!")) ||
            FAILED(hr = DrawSkyAndStars(*this)) || FAILED(hr = BeginWorldPass()))
            return hr;

        DrawBackgroundRocks(*this);
        DrawAndRunRocks(*this, paused);
        DrawAndRunCraft(*this, AllianceList, paused, OfferEngineLight);
        LineOfAimSearch lineOfAim(*this);
        DrawAndRunCraft(*this, EnemyList, paused,
                        [this, &lineOfAim](CEntity& enemy)
                        {
                            if (Player && enemy.LifeState == kAlive)
                                lineOfAim.Test(enemy);
                        });
        if (Player)
            Player->Target = lineOfAim.Best();

        if (FAILED(hr = BeginOverlayPass()))
            return hr;
        if (Player && Player->LifeState == kAlive && LinedUpGap > 0.0f && LinedUpGap < kLinedUpRange &&
            FAILED(hr = DrawForwardLine(*this)))
            return hr;
        DrawAndRunEffects(*this, paused);
        if (FAILED(hr = DrawParticlesAndBatches(*this)))
            return hr;

        if (!paused && FAILED(hr = RunShotsAndContacts(*this)))
            return hr;
        if (FAILED(hr = DrawHudUnfiltered(*this)))
            return hr;

        RunLowHealthPulse(*this);
        ShowScreenColor(*this);

        if (!GameState::EyeCatch && FAILED(hr = DrawMissionMessages()))
            return hr;
        if (FAILED(hr = Checked(SetNoAlphaBlending(), "Set Alpha Blending Mode Failed!")))
            return hr;
        TraceMessage("Leaving CMission::RenderAndRunScreen!", "CMission::RenderAndRunScreen", 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Mission Screen Rendering Error", kRenderName);
        return E_FAIL;
    }
}
