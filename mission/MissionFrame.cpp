// One mission frame: RenderAndRunScreen draws the world in its fixed order and, unpaused, advances
// every object one step, runs the collision pass and draws the head-up display; RunScreen then
// removes the dead, recycles the field, reads the input, lets the craft decide, moves the camera
// and judges the mission. A paused frame draws the same picture and moves nothing.
#include "mission/Mission.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/Billboard.h"
#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/Device.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/Game.h"
#include "shell/GameState.h"
#include "shell/Ticks.h"
#include "shell/Trace.h"
#include "world/Debris.h"
#include "world/Player.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* kRenderName = "CMission::RenderScreen";
constexpr const char* kLineName = "CMission::Render";
constexpr const char* kRunName = "RunMissionScreen";

constexpr float kShrinkStart = 5000.0f; // half the field radius
constexpr float kSmallRock = 100.0f;
constexpr float kDetailFactor = 25.0f;
constexpr float kLinedUpRange = 2000.0f;
constexpr float kLinedUpWidening = 0.15f;
constexpr float kEngineDroneRange = 500.0f;
constexpr float kLowHealth = 0.25f;
constexpr int kPulseTop = 25;
constexpr float kFlashReach = 40.0f;
constexpr float kStarStreak = 0.25f;
constexpr float kDustStreak = 10.0f;
constexpr int kEngineDrone = 0;
constexpr int kAlarmDrone = 1;
constexpr int kFirstObjectLight = 1;

// A guarded step: a failure is reported under the name and its code handed back.
HRESULT Checked(HRESULT hr, const char* message, const char* name = kRenderName)
{
    if (FAILED(hr))
        ReportError(message, name);
    return hr;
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

float HorizontalDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// Small rocks far out are drawn smaller, more so the farther they are.
float ShrinkScale(float distance, float radius)
{
    if (distance > kShrinkStart && radius < kSmallRock)
        return 1.0f - (distance - kShrinkStart) / kShrinkStart;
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

float HealthRatio(CObject& object)
{
    const int maximum = object.GetMaxHitPoints();
    if (maximum <= 0)
        return 0.0f;
    return static_cast<float>(object.GetHitPoints()) / static_cast<float>(maximum);
}

struct ForwardLineVertex
{
    D3DXVECTOR3 Position;
    D3DCOLOR Color;
};

// The lined-up test of one enemy against the player's line of aim: it marks the enemy aimed at,
// keeps the enemy nearest the line as the player's target candidate and the nearest lined-up one
// as the end of the forward line.
void TestLinedUp(CMission& mission, CEntity* enemy, CEntity*& best, float& bestSquare)
{
    CPlayer* player = mission.Player;
    float& linedUpGap = mission.LinedUpGap;
    const D3DXVECTOR3 v = enemy->Position - player->Position;
    const float d = D3DXVec3Length(&v);
    const float a = D3DXVec3Dot(&v, &player->Forward);
    if (a < 0.0f)
        return; // behind the player
    // Square of the enemy's distance from the player's line of aim.
    const float s = d * d - a * a;
    if (s < bestSquare && d < kLinedUpRange)
    {
        best = enemy;
        bestSquare = s;
    }
    float tolerance = enemy->Radius;
    if (d > kLinedUpRange)
        tolerance += (d - kLinedUpRange) * kLinedUpWidening;
    if (s > tolerance * tolerance)
        return;
    enemy->AimHighlight = 255;
    if (d < kLinedUpRange)
    {
        enemy->AimInRange = 1;
        const float gap = d - (player->Radius + enemy->Radius);
        if (gap < linedUpGap)
        {
            mission.LinedUpTarget = enemy;
            linedUpGap = gap;
        }
    }
    else
        enemy->AimInRange = 0;
}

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
    if (HealthRatio(*player) > kLowHealth)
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
        if (GameState::TimeCounter > 0 && EndingTime == 0)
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
            const bool successPending =
                EndingTime != 0 && !GameState::EyeCatch && GameState::MissionState == 0;
            if (!successPending)
                for (int i = 0; CEntity* enemy = EnemyList.GetAt(i); ++i)
                    if (enemy->LifeState == kAlive && enemy->WarpState == kWarpNone)
                        enemy->MakeDecision(EnemyList, AllianceList, RockList, PodList);
            for (int i = 0; CEntity* craft = AllianceList.GetAt(i); ++i)
                if (craft->LifeState == kAlive && craft->WarpState == kWarpNone)
                    craft->MakeDecision(AllianceList, EnemyList, RockList, PodList);

            PreviousEye = Eye;
            if (Player)
                MoveChaseCamera();
        }
        SetupViewMatrix(Eye, LookAt, Up);
        CheckMissionObjectives();
        if (!paused && EndingTime != 0 && TickIsPast(GetTickCount(), EndingTime))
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

        if (Player)
        {
            AudioSFX.SetDroneDistance(kEngineDrone, Eye, Player->Position, kEngineDroneRange);
            if (HealthRatio(*Player) <= kLowHealth)
                AudioSFX.SetDroneMode(kAlarmDrone, kDroneFull);
        }
        else
        {
            AudioSFX.SetDroneMode(kEngineDrone, kDroneLowest);
            AudioSFX.SetDroneMode(kAlarmDrone, kDroneLowest);
        }
        if (FAILED(hr = Checked(Audio.LoopAudioBGM(), "Loop Mission BGM Failed!", kRunName)))
            return hr;
        if (FAILED(hr = Checked(ClearBackBuffer(FogColor), "Clear Back Buffer Failed!")))
            return hr;

        // Sky and stars, behind everything.
        SetWorldIdentity();
        if (FAILED(hr = Checked(TurnOffLighting(), "Turn Off Lighting Failed!")) ||
            FAILED(hr = Checked(SetNoAlphaBlending(), "Set Alpha Blending Mode Failed!")))
            return hr;
        SkyGlobe.Render();
        if (FAILED(hr = Checked(SetReinforcedAlphaBlending(), "Set Alpha Blending Mode Failed!")))
            return hr;
        const D3DXVECTOR3 cameraMotion = Eye - PreviousEye;
        Stars.Render(cameraMotion * kStarStreak);

        // The lit, fogged world.
        if (FAILED(hr = Checked(TurnOnLighting(), "Turn On Lighting Failed!")) ||
            FAILED(hr = Checked(TurnOnSpecular(), "Turn On Specular Failed!")) ||
            FAILED(hr = Checked(TurnOnFog(), "Turn On Fog Failed!")) ||
            FAILED(hr = Checked(SetNoAlphaBlending(), "Set Alpha Blending Mode Failed!")) ||
            FAILED(hr = Checked(TurnOnZBufferWrites(), "Turn On ZBuffer Writes Failed!")))
            return hr;

        for (int i = 0; CBackDebris* rock = BackRockList.GetAt(i); ++i)
        {
            const float radius = rock->GetRadius();
            if (!IsInView(rock->Position, radius))
                continue;
            const float distance = HorizontalDistance(rock->Position, Eye);
            rock->Scale = ShrinkScale(distance, radius);
            rock->Render(Detail(rock->GetRadius(), distance, rock->Scale));
        }

        for (int i = 0; CObject* rock = RockList.GetAt(i); ++i)
        {
            if (IsInView(rock->Position, rock->BaseRadius))
            {
                rock->Visible = 1;
                EnableObjectLights(*rock);
                const float distance = HorizontalDistance(rock->Position, Eye);
                rock->DistanceScale = ShrinkScale(distance, rock->Radius);
                rock->Render(Detail(rock->Radius, distance, rock->DistanceScale));
                DisableObjectLights();
            }
            else
                rock->Visible = 0;
            if (!paused)
                rock->Update();
        }

        const D3DCOLORVALUE engineLight{0.5f, 0.5f, 0.5f, 1.0f};
        for (int i = 0; CEntity* craft = AllianceList.GetAt(i); ++i)
        {
            if (IsInView(craft->Position, craft->BaseRadius))
            {
                craft->Visible = 1;
                craft->CentreInView = IsInView(craft->Position, 0.0f);
                if (craft->Side == kSideAlliance && !craft->IsKindOf(kKindDockingPoint))
                    craft->AddLight(craft->Position - craft->Forward * (craft->Radius + 1.0f),
                                    craft->Radius + 1.0f, engineLight);
                EnableObjectLights(*craft);
                const D3DXVECTOR3 offset = craft->Position - Eye;
                craft->Render(Detail(craft->BaseRadius, D3DXVec3Length(&offset), craft->DistanceScale));
                DisableObjectLights();
            }
            else
                craft->Visible = craft->CentreInView = 0;
            craft->SavePreviousState();
            if (!paused)
            {
                craft->Update();
                craft->FireShots(ShotList, PodList);
            }
        }

        LinedUpGap = kLinedUpRange;
        LinedUpTarget = nullptr;
        CEntity* best = nullptr;
        float bestSquare = kLinedUpRange * kLinedUpRange;
        for (int i = 0; CEntity* enemy = EnemyList.GetAt(i); ++i)
        {
            if (IsInView(enemy->Position, enemy->BaseRadius))
            {
                enemy->Visible = 1;
                enemy->CentreInView = IsInView(enemy->Position, 0.0f);
                if (Player && enemy->LifeState == kAlive)
                    TestLinedUp(*this, enemy, best, bestSquare);
                EnableObjectLights(*enemy);
                const D3DXVECTOR3 offset = enemy->Position - Eye;
                enemy->Render(Detail(enemy->BaseRadius, D3DXVec3Length(&offset), enemy->DistanceScale));
                DisableObjectLights();
            }
            else
                enemy->Visible = enemy->CentreInView = 0;
            enemy->SavePreviousState();
            if (!paused)
            {
                enemy->Update();
                enemy->FireShots(ShotList, PodList);
            }
        }
        if (Player)
            Player->Target = best;

        // Overlays: unlit, unfogged, blended, not written to the depth buffer.
        D3DMATERIAL8 material{};
        material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
        material.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
        material.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
        material.Power = 0.0f;
        D3DState::Device->SetMaterial(&material);
        if (FAILED(hr = Checked(TurnOffFog(), "Turn Off Fog Failed!")) ||
            FAILED(hr = Checked(TurnOffLighting(), "Turn Off Lighting Failed!")) ||
            FAILED(hr = Checked(TurnOffSpecular(), "Turn Off Specular Failed!")) ||
            FAILED(hr = Checked(SetReinforcedAlphaBlending(), "Set Alpha Blending Mode Failed!")) ||
            FAILED(hr = Checked(TurnOffZBufferWrites(), "Turn Off ZBuffer Writes Failed!")))
            return hr;

        if (Player && Player->LifeState == kAlive && LinedUpGap > 0.0f && LinedUpGap < kLinedUpRange &&
            FAILED(hr = DrawForwardLine(*this)))
            return hr;

        for (int i = 0; CPod* pod = PodList.GetAt(i); ++i)
        {
            if (IsInView(pod->Position, 0.0f))
                pod->Render();
            if (!paused)
                pod->Update(ShotList, EnemyList, AllianceList);
        }

        for (int i = 0; CEntity* craft = AllianceList.GetAt(i); ++i)
            craft->RenderEffects();
        for (int i = 0; CEntity* craft = EnemyList.GetAt(i); ++i)
            craft->RenderEffects();

        for (int i = 0; CExplosion* explosion = ExplosionList.GetAt(i); ++i)
        {
            if (IsInView(explosion->Position, explosion->Size))
            {
                explosion->Render();
                // A near explosion flashes the screen, less the farther it is in its own sizes.
                const D3DXVECTOR3 offset = explosion->Position - Eye;
                const float reach = (kFlashReach - D3DXVec3Length(&offset) / explosion->Size) / kFlashReach;
                if (reach > 0.0f)
                    FlashLevel += static_cast<int>(static_cast<float>(explosion->Alpha) / 8.0f * reach);
            }
            if (!paused)
                explosion->Update();
        }
        for (int i = 0; CShockWave* wave = ShockWaveList.GetAt(i); ++i)
        {
            if (IsInView(wave->Position, wave->GetOuterRadius()))
                wave->Render();
            if (!paused)
                wave->Update();
        }
        for (int i = 0; CImpact* impact = ImpactList.GetAt(i); ++i)
        {
            if (IsInView(impact->Position, impact->Size))
                impact->Render();
            if (!paused)
                impact->Update();
        }
        JunkList.Render();
        if (!paused)
            JunkList.Update();

        SetWorldIdentity();
        Dust.RecycleParticles(Eye);
        Dust.Render(cameraMotion * kDustStreak);
        Fog.RecycleStructures();
        Fog.Render();

        // Every billboard of the frame in one batch, then every trail segment.
        SetWorldIdentity();
        if (FAILED(hr = Checked(Billboard.Render(), "Render Billboards Failed!")))
            return hr;
        SetWorldIdentity();
        if (FAILED(hr = Checked(TurnOffBackFaceCulling(), "Turn Off Back Face Culling Failed!", kLineName)) ||
            FAILED(hr = Checked(TrailList.Render(), "Render Trails Failed!", kLineName)) ||
            FAILED(hr = Checked(TurnOnBackFaceCulling(), "Turn On Back Face Culling Failed!", kLineName)))
            return hr;

        if (!paused)
        {
            TrailList.FadeAll();
            for (int i = 0; CShot* shot = ShotList.GetAt(i); ++i)
                shot->Update();
            UpdateObjectives();
            if (FAILED(hr = Checked(RunCollisionDetection(), "Collision Detection Failed!",
                                    "RenderAndRunScreen")))
                return hr;
            for (int i = 0; CShot* shot = ShotList.GetAt(i); ++i)
                shot->CreateNewTrailSegment(TrailList);
        }

        if (FAILED(hr = Checked(TurnOffTextureFiltering(), "Turn Off Texture Filtering Failed!")) ||
            FAILED(hr = Checked(DrawHUD(), "Draw HUD Failed!")) ||
            FAILED(hr = Checked(TurnOnTextureFiltering(), "Turn On Texture Filtering Failed!")))
            return hr;

        RunLowHealthPulse(*this);
        ShowScreenColor(*this);

        if (!GameState::EyeCatch)
            DrawMissionMessages();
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
