// The mission screen: the owner of the whole game world while a mission runs. It builds the field
// (player, docking points, escorts, rocks, the first Jyin craft), brings in Jyin waves and keeps
// the rock field full around the moving camera, runs the world one step per unpaused frame, draws
// it with the head-up display, removes what has died and judges the objectives until the mission
// hands over to the results or the advertisement screen.
//
// The record is shared by every piece of the mission; its operations live in files named for what
// they hold (loading, set-up, waves, removal, input, rendering, collisions, head-up display).
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"
#include "shell/core/Screen.h"
#include "world/Debris.h"
#include "world/Dust.h"
#include "world/Entity.h"
#include "world/Explosion.h"
#include "world/Fog.h"
#include "world/Impact.h"
#include "world/Junk.h"
#include "world/Object.h"
#include "world/Pod.h"
#include "world/PointerList.h"
#include "world/ShockWave.h"
#include "world/Shot.h"
#include "world/SkyGlobe.h"
#include "world/Stars.h"
#include "world/Trail.h"

#include <functional>
#include <optional>

class CPlayer;

// What an objective asks of the player.
using ObjectiveType = int;
constexpr ObjectiveType kObjectiveDestroy = 0;
constexpr ObjectiveType kObjectiveDefend = 1;

constexpr int kObjectiveSlots = 6;
// Draws of a free place for a new craft or rock before the placement gives up.
constexpr int kPlacementAttempts = 1000;

// One objective of the mission, owned by the mission.
struct MissionObjective
{
    CEntity* Target = nullptr; // observed; cleared once the craft is dead
    ObjectiveType Type = kObjectiveDefend;
    char Name[64] = {};
};

class CMission : public CScreen
{
public:
    CMission();
    ~CMission() override;
    CMission(const CMission&) = delete;
    CMission& operator=(const CMission&) = delete;

    // Screen operations. The mission draws in RenderAndRunScreen; RenderScreen does nothing.
    HRESULT LoadScreen() override;
    HRESULT UnloadScreen() override;
    HRESULT LoadDynamics() override;
    HRESULT UnloadDynamics() override;
    HRESULT HandleInput() override;
    HRESULT RunScreen() override;
    HRESULT RenderScreen() override;
    HRESULT RenderAndRunScreen() override;

    // Set-up, placement and the verdict.
    HRESULT MissionControllerSetup();
    // 1 when a sphere at position would overlap an objective's craft or a rock (only rocks of
    // radius 250 or more when bigRocksOnly is set), else 0.
    int CheckForPlacementOverlap(const D3DXVECTOR3& position, float radius, int bigRocksOnly);
    // Draws places from spot until one is clear for a sphere of that radius (as
    // CheckForPlacementOverlap judges) and hands it back in place; false after kPlacementAttempts
    // draws.
    bool FindClearPlace(float radius, int bigRocksOnly, const std::function<D3DXVECTOR3()>& spot,
                        D3DXVECTOR3& place);
    void CheckMissionObjectives();
    // Per unpaused frame, after the shots move: moves the current objective off a dead craft and
    // drops every dead objective target. E_FAIL after an exception.
    HRESULT UpdateObjectives();
    // Last step of an unpaused frame: once the ending time has passed, asks for the next screen
    // and hands the score over.
    void RunEnding();
    // The centred success, failure and starting messages; the attract demo shows none.
    HRESULT DrawMissionMessages();

    // Waves, rock refills and recycling of the field around the camera.
    void RefillJyinForces(D3DXVECTOR3 spawnPoint, int initial);
    void RefillRegularRocks(int initial);
    void RefillBackgroundRocks(int initial);
    HRESULT RecycleField();

    // Removes dead objects and turns them into explosions, junk and shock waves.
    HRESULT RemoveDeadStuff();
    // Clears every observed pointer to a craft about to be deleted: targets, shot firers and
    // targets, pod owners, homing locks, objectives, the player and the lined-up target.
    void ForgetCraft(CEntity* craft);

    // Chase camera of an unpaused frame with a player craft.
    void RunChaseCamera();
    // Adds one homing lock on the weakest visible Jyin craft in range; now is the frame's tick.
    void SearchHLWLock(DWORD now);

    // Contacts between the lists and the explosion lights.
    HRESULT RunCollisionDetection();

    // 1 when the sphere is seen by the camera (radius 0: the centre point alone), else 0.
    int IsInView(const D3DXVECTOR3& position, float radius);
    HRESULT DrawHUD();

    D3DCOLOR FogColor = 0xff100818;
    D3DCOLOR AmbientColor = 0xff3c2850;
    CPointerList<CEntity> AllianceList{1};
    CPointerList<CEntity> EnemyList{1};
    CPointerList<CObject> RockList{1}; // holds CDebris
    CPointerList<CBackDebris> BackRockList{1};
    CPointerList<CShot> ShotList{200};
    CPointerList<CPod> PodList{10};
    CPointerList<CExplosion> ExplosionList{300};
    CPointerList<CShockWave> ShockWaveList{100};
    CPointerList<CImpact> ImpactList{1000};
    CStars Stars;
    CDust Dust;
    CFog Fog{6};
    float FieldRadius = 10000.0f;
    CJunkList JunkList;
    CTrailList TrailList{2500};
    D3DXVECTOR3 Eye{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 PreviousEye{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 LookAt{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 Up{0.0f, 1.0f, 0.0f};
    float CameraYaw = 0.0f;
    float CameraRoll = 0.0f;
    D3DXVECTOR3 LookDirection{0.0f, 0.0f, -1.0f};
    ID3DXSprite* HudSprite = nullptr;
    D3DCOLOR HudPanelColor = 0x800080ff;
    int HudMargin = 5;
    D3DLIGHT8 Light{};
    CSkyGlobe SkyGlobe;
    CPlayer* Player = nullptr; // observed; the alliance list owns it
    int HlwArmed = 0;
    MissionObjective* Objectives[kObjectiveSlots] = {};
    int CurrentObjective = 0;
    int FlashLevel = 0;
    int PulseLevel = 0;
    int PulseRising = 1;
    std::optional<DWORD> EndingTime; // none: no ending set
    float LinedUpGap = 0.0f;
    CEntity* LinedUpTarget = nullptr; // observed
    int JyinTotal = 0;
    int JyinDestroyed = 0;
    int EnemyCapacity = 0;
    int AllianceCapacity = 0;
    DWORD NextWaveTime = 0;
    D3DXVECTOR3 DockingCentre{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 JyinSpawnPoint{0.0f, 0.0f, 0.0f};
    int StartMessageFrames = 300;
};
