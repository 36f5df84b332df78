// The mission's construction, its device resources and its tear-down.
#include "mission/HudLayout.h"
#include "mission/Mission.h"
#include "mission/MissionRules.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/Billboard.h"
#include "graphics/D3DState.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "shell/core/GameState.h"
#include "shell/core/Trace.h"
#include "world/CraftClasses.h"
#include "world/Debris.h"
#include "world/Exhaust.h"
#include "world/Player.h"
#include "world/Weapon.h"

#include <cstring>

namespace
{
// Builds the mission, loads and releases its device resources, and fills or empties it as the
// screen is entered or left. LoadScreen clears leftovers, has LoadDynamics walk the kLoadSteps
// table up to the first reported failure, then sets up the mission controller and starts the
// sound. UnloadScreen goes the other way: sound first, then resources, then the pointers and
// lists. The destructor releases resources and objectives again, so those paths must bear being
// run twice.
constexpr DWORD kAttractDemoLength = 45000;
constexpr int kHlwBarrels = 4;

// SetRenderState takes a DWORD, but the fog distances are read as floats, so the bit pattern is
// passed unchanged. For example, 1.0f becomes 0x3f800000, where a plain cast would give 1.
DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One device-resource step of the load: its result, and the message reported when it fails.
struct LoadStep
{
    // A plain function pointer suffices because the table's lambdas capture nothing; the mission
    // reaches them as the argument.
    HRESULT (*Load)(CMission&);
    // Null marks a step whose result LoadDynamics ignores.
    const char* Failure;
};

// The mission's sun and the ambient level; their results are not examined.
void SetUpLight(CMission& mission)
{
    // Clears the fields not set below, so that the device is not handed indeterminate values.
    std::memset(&mission.Light, 0, sizeof mission.Light);
    mission.Light.Type = D3DLIGHT_DIRECTIONAL;
    mission.Light.Diffuse = {0.6f, 0.6f, 0.6f, 1.0f};
    mission.Light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    mission.Light.Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 direction(-1.0f, 0.25f, 1.0f);
    // Scales the vector to length one: (-1, 0.25, 1) has length about 1.436 and becomes roughly
    // (-0.696, 0.174, 0.696).
    D3DXVec3Normalize(&direction, &direction);
    mission.Light.Direction = direction;
    D3DState::Device->SetLight(0, &mission.Light);
    D3DState::Device->LightEnable(0, TRUE);
    // The light's own ambient part is black, so the scene's ambient level comes from this render
    // state.
    D3DState::Device->SetRenderState(D3DRS_AMBIENT, mission.AmbientColor);
}

// Steps run from top to bottom, and a failure leaves the earlier ones loaded. A step added here
// that acquires something needs its release in UnloadDynamics.
const LoadStep kLoadSteps[] = {
    {[](CMission& m) { return m.SkyGlobe.LoadDynamics(); }, "Load SkyGlobe Dynamics Failed!"},
    {[](CMission&) { return LoadEntityDynamics(); }, "Load Entity Dynamics Failed!"},
    {[](CMission&) { return LoadPlayerDynamics(); }, "Load Player Dynamics Failed!"},
    {[](CMission&) { return LoadJyinScoutDynamics(); }, "Load Jyin Scout Dynamics Failed!"},
    {[](CMission&) { return LoadJyinPointyDynamics(); }, "Load Jyin Pointy Dynamics Failed!"},
    {[](CMission&) { return LoadJyinArtilleryDynamics(); }, "Load Jyin Artillery Dynamics Failed!"},
    {[](CMission&) { return LoadMSFighterDynamics(); }, "Load MS Fighter Dynamics Failed!"},
    {[](CMission&) { return LoadZeziZirevStrikerDynamics(); }, "Load ZeziZirev Striker Dynamics Failed!"},
    {[](CMission&) { return LoadDockingPointDynamics(); }, "Load Docking Point Dynamics Failed!"},
    {[](CMission&) { return LoadDebrisDynamics(); }, "Load Debris Dynamics Failed!"},
    {[](CMission&) { return LoadBackDebrisDynamics(); }, "Load Back Debris Dynamics Failed!"},
    {[](CMission&) { return LoadStarDynamics(); }, "Load Star Dynamics Failed!"},
    {[](CMission&) { return LoadDustDynamics(); }, "Load Dust Dynamics Failed!"},
    {[](CMission&) { return LoadExhaustDynamics(); }, "Load Exhaust Dynamics Failed!"},
    {[](CMission&) { return LoadWeaponDynamics(); }, "Load Weapon Dynamics Failed!"},
    {[](CMission&) { return Billboard.LoadDynamics(); }, "Load Billboard Dynamics Failed!"},
    {[](CMission&) { return LoadExplosionDynamics(); }, "Load Explosion Dynamics Failed!"},
    {[](CMission&) { return LoadShockWaveDynamics(); }, "Load ShockWave Dynamics Failed!"},
    {[](CMission&) { return LoadImpactDynamics(); }, "Load Impact Dynamics Failed!"},
    {[](CMission& m) { return m.TrailList.LoadDynamics(); }, "Load Trail Dynamics Failed!"},
    {[](CMission& m) { return m.Fog.LoadDynamics(); }, "Load Fog Dynamics Failed!"},
    {[](CMission&) { return LoadJunkDynamics(); }, "Load Junk Dynamics Failed!"},
    {[](CMission&) { return LoadPodDynamics(); }, "Load Pod Dynamics Failed!"},
    {[](CMission& m)
     {
         SetUpLight(m);
         return HRESULT(S_OK);
     },
     nullptr},
    {[](CMission&) { return TextureManager.LoadTexture(hud::kPanelTexture); },
     "Load Main HUD Texture Failed!"},
    {[](CMission&) { return TextureManager.LoadTexture(hud::kAtlasTexture); },
     "Load HUD Pieces Texture Failed!"},
    {[](CMission& m)
     {
         // A reload while the sprite exists keeps it.
         if (m.HudSprite)
             return HRESULT(S_OK);
         // Creating a second sprite would overwrite the pointer and lose the reference held on the
         // first.
         return D3DXCreateSprite(D3DState::Device, &m.HudSprite);
     },
     "Create Sprite Failed!"},
    {[](CMission&) { return D3DState::Device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f)); },
     "Set Fog Start Failed!"},
    {[](CMission& m) { return D3DState::Device->SetRenderState(D3DRS_FOGEND, FloatBits(m.FieldRadius)); },
     "Set Fog End Failed!"},
    {[](CMission& m) { return D3DState::Device->SetRenderState(D3DRS_FOGCOLOR, m.FogColor); },
     "Set Fog Color Failed!"},
    {[](CMission&) { return TurnOffFog(); }, "Turn Off Fog Failed!"},
};

// Frees the objective records and forgets the pointers into the lists.
void FreeObjectives(CMission& mission)
{
    // The loop variable is a reference to the array's pointer, so setting it to null below changes
    // the slot itself. That lets LoadScreen, UnloadScreen and the destructor each call this
    // without deleting a record twice.
    for (MissionObjective*& objective : mission.Objectives)
    {
        if (!objective)
            continue;
        objective->Target = nullptr;
        delete objective;
        objective = nullptr;
    }
}
} // namespace

CMission::CMission()
{
    InputTime = GetTickCount();
    Selection = 0;
    NextWaveTime = GetTickCount();
    StartMessageFrames = 300;
    TraceMessage("Entering CMission Constructor!", "CMission::CMission", 1);
    FieldRadius = 10000.0f;
    FogColor = 0xff100818;
    AmbientColor = 0xff3c2850;
    // Set on the template craft; HandleInput halves the barrel count to limit the locks, so four
    // barrels mean two targets.
    TemplatePlayer.HLW.SetNumBarrels(kHlwBarrels);
    GameState::MissionState = 0;
    GameState::TimeCounter = 18000;
    // The slots must be null before the first FreeObjectives, which deletes whatever non-null
    // pointer it finds.
    for (MissionObjective*& objective : Objectives)
        objective = nullptr;
    // The demo ends 45 seconds after construction unless a key press in HandleInput brings
    // EndingTime forward to the current tick.
    if (GameState::EyeCatch)
        EndingTime = GetTickCount() + kAttractDemoLength;
    TraceMessage("Leaving CMission Constructor!", "CMission::CMission", 0);
}

CMission::~CMission()
{
    // After a normal UnloadScreen this is a second release; the sprite is guarded by its null
    // check. Exceptions are caught inside, and the result is dropped because a destructor has no
    // caller to return it to.
    UnloadDynamics();
    SkyGlobe.UnloadDynamics();
    // The mesh is freed only here; UnloadDynamics leaves it in place, so it outlasts a reload of
    // the device resources.
    SkyGlobe.UnloadMesh();
    // The records go with the mission even when UnloadScreen never ran (shut-down).
    FreeObjectives(*this);
    Player = nullptr;
    LinedUpTarget = nullptr;
    // The scenery members and the lists go with the members, in the reverse of their order.
}

HRESULT CMission::LoadScreen()
{
    static const char* const kName = "CMission::LoadScreen";
    try
    {
        TraceMessage("Entering CMission::LoadScreen!", kName, 1);
        // Emptying comes first, so a repeated load does not add to what an earlier one left
        // behind. Player and LinedUpTarget are then cleared because they may point at craft from
        // those lists.
        AllianceList.RemoveAll();
        EnemyList.RemoveAll();
        RockList.RemoveAll();
        BackRockList.RemoveAll();
        ShotList.RemoveAll();
        PodList.RemoveAll();
        ExplosionList.RemoveAll();
        ShockWaveList.RemoveAll();
        ImpactList.RemoveAll();
        Player = nullptr;
        LinedUpTarget = nullptr;
        FreeObjectives(*this);

        if (HRESULT hr = LoadDynamics(); FAILED(hr))
        {
            ReportError("Load Mission Dynamics Failed!", kName);
            return hr;
        }
        // Runs after the lists are emptied and the resources loaded, so nothing it sets up is
        // wiped by the steps above.
        if (HRESULT hr = MissionControllerSetup(); FAILED(hr))
        {
            ReportError("Mission Controller Setup Failed!", kName);
            return hr;
        }
        // Both drones are enabled before the single StartDrones call.
        AudioSFX.EnableDrone(mission::kEngineDrone);
        AudioSFX.EnableDrone(mission::kAlarmDrone);
        AudioSFX.StartDrones();
        // A failure to set up the music fails the whole load, just like a missing resource.
        if (HRESULT hr = Audio.SetupAudioBGM(kMissionTrack); FAILED(hr))
        {
            ReportError("Mission BGM Failed!", kName);
            return hr;
        }
        // Blocks the calling thread for 150 milliseconds before the load reports success.
        Sleep(150);
        TraceMessage("Leaving CMission::LoadScreen!", kName, 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Mission Screen Loading Error", kName);
        return E_FAIL;
    }
}

HRESULT CMission::UnloadScreen()
{
    static const char* const kName = "CMission::UnloadScreen";
    try
    {
        TraceMessage("Entering CMission::UnloadScreen!", kName, 1);
        AudioSFX.StopDrones(kDroneStop);
        AudioSFX.ResetDrones();
        // An early return here or after UnloadDynamics leaves the lists, objectives and Player as
        // they were; they are cleared only once both calls succeed.
        if (HRESULT hr = Audio.StopAudioBGM(); FAILED(hr))
        {
            ReportError("Stop Mission BGM Failed!", kName);
            return hr;
        }
        if (HRESULT hr = UnloadDynamics(); FAILED(hr))
        {
            ReportError("Unload Mission Dynamics Failed!", kName);
            return hr;
        }
        // Nothing may keep pointing into the lists once they are emptied.
        Player = nullptr;
        LinedUpTarget = nullptr;
        ImpactList.RemoveAll();
        ExplosionList.RemoveAll();
        ShockWaveList.RemoveAll();
        BackRockList.RemoveAll();
        PodList.RemoveAll();
        ShotList.RemoveAll();
        RockList.RemoveAll();
        AllianceList.RemoveAll();
        EnemyList.RemoveAll();
        FreeObjectives(*this);
        TraceMessage("Leaving CMission::UnloadScreen!", kName, 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Mission Screen Unloading Error", kName);
        return E_FAIL;
    }
}

HRESULT CMission::LoadDynamics()
{
    static const char* const kName = "CMission::LoadDynamics";
    try
    {
        TraceMessage("Entering CMission::LoadDynamics!", kName, 1);
        for (const LoadStep& step : kLoadSteps)
        {
            const HRESULT hr = step.Load(*this);
            // Both conditions are needed: the light step has no message, so its result can never
            // stop the load.
            if (step.Failure && FAILED(hr))
            {
                ReportError(step.Failure, kName);
                return hr;
            }
        }
        TraceMessage("Leaving CMission::LoadDynamics!", kName, 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Loading Mission Screen Dynamics Error", kName);
        return E_FAIL;
    }
}

// Releases what the load table acquired, though not in its exact reverse order. The results of the
// single releases are not examined, so failure is returned only when an exception is caught. Light
// and fog settings are device state and are left as they are.
HRESULT CMission::UnloadDynamics()
{
    static const char* const kName = "CMission::UnloadDynamics";
    try
    {
        TraceMessage("Entering CMission::UnloadDynamics!", kName, 1);
        SkyGlobe.UnloadDynamics();
        TextureManager.UnloadTexture(hud::kPanelTexture);
        TextureManager.UnloadTexture(hud::kAtlasTexture);
        if (HudSprite)
        {
            HudSprite->Release();
            // The null lets the next LoadDynamics create a new sprite and keeps a second unload
            // from releasing this one again.
            HudSprite = nullptr;
        }
        UnloadEntityDynamics();
        UnloadJyinScoutDynamics();
        UnloadJyinPointyDynamics();
        UnloadJyinArtilleryDynamics();
        UnloadDockingPointDynamics();
        UnloadMSFighterDynamics();
        UnloadPlayerDynamics();
        UnloadZeziZirevStrikerDynamics();
        UnloadDebrisDynamics();
        UnloadBackDebrisDynamics();
        UnloadStarDynamics();
        UnloadDustDynamics();
        UnloadExhaustDynamics();
        UnloadWeaponDynamics();
        UnloadExplosionDynamics();
        UnloadShockWaveDynamics();
        UnloadImpactDynamics();
        TrailList.UnloadDynamics();
        Billboard.UnloadDynamics();
        Fog.UnloadDynamics();
        UnloadJunkDynamics();
        UnloadPodDynamics();
        TraceMessage("Leaving CMission::UnloadDynamics!", kName, 0);
        return S_OK;
    }
    catch (...)
    {
        ReportError("Unloading Mission Screen Dynamics Error", kName);
        return E_FAIL;
    }
}

// Draws nothing and reports success.
HRESULT CMission::RenderScreen()
{
    return S_OK;
}
