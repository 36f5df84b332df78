/*
 * Starting up builds a DirectMusic performance, a set of audio paths with fixed volume and pan
 * roles, and a loader that turns archived WAV data into segments. A one-shot effect reaches
 * PlaySegmentOnPath with a path picked by distance and direction, or with the voice path. The
 * first two effects are kept apart as drones: EnableDrone marks one, StartDrones plays it, and
 * mode or distance calls set a factor that scales the shared effect volume. A failed start cleans
 * up through the same ReleaseAll as a normal shutdown, except where a panned path's buffer cannot
 * be had.
 */
#include "audio/AudioSFX.h"
#include "audio/ReleaseAndClear.h"

#include "graphics/Camera.h"
#include "shell/core/AppState.h"
#include "shell/core/Archive.h"
#include "shell/core/Trace.h"

#include <cstdio>

using audio::ReleaseAndClear;

namespace
{
constexpr const char* kInitName = "CAudioSFX::InitializeAudio";
constexpr const char* kPlayName = "CAudioSFX::PlayAudioSFX";
constexpr DWORD kPathChannels = 128;
// Path volumes are in hundredths of a decibel, so this is -30 dB, the same value EffectPathVolume
// gives for volume 0.
constexpr LONG kDroneSilentVolume = -3000;
// DirectSound pan is also in hundredths of a decibel: -5000 lowers the right channel by 50 dB, and
// +5000 does the same to the left.
constexpr LONG kLeftPan = -5000;
constexpr LONG kRightPan = 5000;
// Time in milliseconds that ShutdownAudio blocks its caller.
constexpr DWORD kShutdownWaitMs = 1250;

// Placement: the hearing base and the cosine of 45 degrees.
constexpr float kTooFar = 1.5f * 2000.0f;
// The two limits come to 3000 and 500 world units.
constexpr float kClose = 0.25f * 2000.0f;
// Splits the circle around the listener into four quarters of 90 degrees: front, behind, left and
// right.
constexpr float kSideCosine = 0.7071f;

// Indexed by SfxId, so the order is fixed. The first two rows are the drones' effects, and each
// name must fit the 64 characters of m_fileName with its terminator.
constexpr const char16_t* kSfxFileNames[kSfxCount] = {u"engines.wav",
                                                      u"lowhealth.wav",
                                                      u"HLWTargetLock_22khz16bMonoTrimmed.wav",
                                                      u"homingfire_22khz16bMono.wav",
                                                      u"beamfire.wav",
                                                      u"alien beam3_22khz16bMonoPitUVolU45Trimmed.wav",
                                                      u"jyinfire.wav",
                                                      u"explosion3.wav",
                                                      u"collision.wav",
                                                      u"collisionTerran.wav",
                                                      u"10-AudioTrack 10-3_22khz16bMonoTrimmed.wav",
                                                      u"error_22khz16bMono.wav",
                                                      u"valuechange_22khz16bMonoVolU.wav",
                                                      u"stagewin_22khz16bMono.wav"};

// The Behind path plays at the integer part of 80 % of the effect volume.
LONG BehindPathVolume(int volume)
{
    // Volume 100 becomes 80, which gives 80 x 30 - 3000 = -600, or 6 dB below full.
    return EffectPathVolume(static_cast<int>(static_cast<float>(volume) * 0.8f));
}

void SetPathVolume(IDirectMusicAudioPath8* path, LONG volume)
{
    if (path)
        path->SetVolume(volume, 0);
}

bool IsDrone(int drone)
{
    return drone == 0 || drone == 1;
}
} // namespace

CAudioSFX::CAudioSFX() = default;

// Releases everything, COM included, before reporting, so the start can be tried again from
// nothing. The answer is E_FAIL whatever the underlying error was.
HRESULT CAudioSFX::FailStart(const char* message)
{
    ShutdownInitializeAudio();
    ReportError(message, kInitName);
    return E_FAIL;
}

// A failure to create the path undoes the whole start through FailStart, so callers only have to
// pass the result on. With active FALSE the caller must activate the path itself.
HRESULT CAudioSFX::CreatePath(BOOL active, IDirectMusicAudioPath8*& path, LONG volume, const char* failure)
{
    if (FAILED(m_performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_MONO, kPathChannels, active, &path)))
        return FailStart(failure);
    path->SetVolume(volume, 0);
    if (active)
        path->Activate(TRUE);
    return S_OK;
}

HRESULT CAudioSFX::CreatePannedPath(IDirectMusicAudioPath8*& path, IDirectSoundBuffer8*& buffer, LONG pan,
                                    const char* createFailure, const char* bufferFailure)
{
    // Made inactive, so that nothing plays on it before it is panned.
    HRESULT result = CreatePath(FALSE, path, EffectPathVolume(m_volume), createFailure);
    if (FAILED(result))
        return result;
    // Fetches the path's own DirectSound buffer, the object that has a pan control. The pointer
    // holds a reference, which ReleaseAll gives back before it releases the path.
    if (FAILED(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, m_bufferIndex, GUID_NULL, 0,
                                     IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer))))
    {
        // What was built so far stays for ShutdownAudio to release.
        ReportError(bufferFailure, kInitName);
        return E_FAIL;
    }
    buffer->SetPan(pan);
    path->Activate(TRUE);
    return S_OK;
}

// Turns one archive entry into a playable segment. The loader and the performance must already
// exist, and a failure at any step undoes the whole start.
HRESULT CAudioSFX::LoadEffect(SfxId id)
{
    GetSFXFileName(id, m_fileName);
    char name[64];
    // The archive is searched by a narrow name, while the name table is wide.
    WideCharToMultiByte(CP_ACP, 0, m_fileName, -1, name, sizeof name, nullptr, nullptr);

    std::unique_ptr<BYTE[]> data;
    DWORD length = 0;
    const HRESULT result = ParseSfxFromDAT(name, data, length);
    if (FAILED(result))
    {
        ShutdownInitializeAudio();
        ReportError("Load SFX Data Failed!", kInitName);
        return result;
    }

    DMUS_OBJECTDESC description{};
    description.dwSize = sizeof description;
    description.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    description.guidClass = CLSID_DirectMusicSegment;
    // The loader is given the address of the bytes, not a file, and the segment may go on reading
    // them, so they must outlive it.
    description.pbMemData = data.get();
    description.llMemLength = length;
    if (FAILED(m_loader->GetObject(&description, IID_IDirectMusicSegment8,
                                   reinterpret_cast<void**>(&m_effects[id]))))
    {
        char message[128];
        std::snprintf(message, sizeof message, "Load Object Failed: %s", name);
        return FailStart(message);
    }
    // Moving the unique_ptr hands over ownership without moving the bytes, so the address given to
    // the loader stays valid.
    m_effectData[id] = std::move(data);
    // A segment's sound data must be downloaded to the performance before it can be heard;
    // ReleaseAll undoes this with Unload.
    m_effects[id]->Download(m_performance);
    return S_OK;
}

// Builds in order of dependence: COM, performance, paths, loader, effects. Existing pointers are
// overwritten, so a running player must be shut down before it is started again.
HRESULT CAudioSFX::InitializeAudio(int volume)
{
    TraceMessage("Entering CAudioSFX::InitializeAudio!", kInitName, 1);
    m_volume = volume;
    if (FAILED(CoInitialize(nullptr)))
    {
        ReportError("Initialize COM Failed!", kInitName);
        return E_FAIL;
    }
    // Remembers that this object owes one CoUninitialize. S_FALSE, for COM already started on this
    // thread, also counts as success and needs the same balancing call.
    m_comInitialized = true;

    if (FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                                IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&m_performance))))
        return FailStart("Create Performance Failed!");
    // With null for the first two arguments the performance makes its own DirectMusic and
    // DirectSound objects. The main window must exist by now, because DirectSound is tied to it.
    if (FAILED(m_performance->InitAudio(nullptr, nullptr, AppState::MainWindow, DMUS_APATH_DYNAMIC_MONO,
                                        kPathChannels, DMUS_AUDIOF_STREAMING | DMUS_AUDIOF_BUFFERS, nullptr)))
        return FailStart("Performance Initialization Failed!");

    if (FAILED(m_performance->GetDefaultAudioPath(&m_defaultPath)))
        return FailStart("Get Default Audiopath Failed!");
    m_defaultPath->SetVolume(EffectPathVolume(volume), 0);
    m_defaultPath->Activate(TRUE);

    HRESULT result =
        CreatePath(TRUE, m_behindPath, BehindPathVolume(volume), "Create Behind Audiopath Failed!");
    // Once a step fails, the later ones are skipped and its result falls through to the check
    // below; the helper has already reported it.
    if (SUCCEEDED(result))
        result = CreatePannedPath(m_leftPath, m_leftBuffer, kLeftPan, "Create Left Audiopath Failed!",
                                  "GetObjectInPath Left Buffer Failed!");
    if (SUCCEEDED(result))
        result = CreatePannedPath(m_rightPath, m_rightBuffer, kRightPan, "Create Right Audiopath Failed!",
                                  "GetObjectInPath Right Buffer Failed!");
    if (SUCCEEDED(result))
        result = CreatePath(TRUE, m_voicePath, EffectPathVolume(volume), "Create Voice Audiopath Failed!");
    for (int drone = 0; drone < 2 && SUCCEEDED(result); ++drone)
        result = CreatePath(TRUE, m_dronePaths[drone], kDroneSilentVolume, "Create DRONE Audiopaths Failed!");
    if (FAILED(result))
        return result;

    if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8,
                                reinterpret_cast<void**>(&m_loader))))
        return FailStart("Create Loader Failed!");

    // Empty slots let ReleaseAll and the play methods skip effects that were not loaded when a
    // load stops halfway.
    for (IDirectMusicSegment8*& effect : m_effects)
        effect = nullptr;
    for (SfxId id = 0; id < kSfxCount; ++id)
    {
        result = LoadEffect(id);
        if (FAILED(result))
            return result;
    }
    TraceMessage("Leaving CAudioSFX::InitializeAudio!", kInitName, 0);
    return S_OK;
}

// Copes with a start that stopped at any point, since each pointer is checked and cleared. The
// order matters: buffers and paths first, then effects, loader and performance, with COM last
// because all of the others are COM objects.
void CAudioSFX::ReleaseAll()
{
    ReleaseAndClear(m_leftBuffer);
    ReleaseAndClear(m_rightBuffer);
    ReleaseAndClear(m_defaultPath);
    ReleaseAndClear(m_behindPath);
    ReleaseAndClear(m_leftPath);
    ReleaseAndClear(m_rightPath);
    ReleaseAndClear(m_voicePath);
    ReleaseAndClear(m_dronePaths[0]);
    ReleaseAndClear(m_dronePaths[1]);
    for (IDirectMusicSegment8*& effect : m_effects)
    {
        // Unloading needs the performance the effect was downloaded to, so effects go before it.
        if (effect && m_performance)
            effect->Unload(m_performance);
        ReleaseAndClear(effect);
    }
    if (m_loader)
    {
        m_loader->CollectGarbage();
        ReleaseAndClear(m_loader);
    }
    if (m_performance)
    {
        // CloseDown ends the performance's work and must come before its last release.
        m_performance->CloseDown();
        ReleaseAndClear(m_performance);
    }
    if (m_comInitialized)
    {
        CoUninitialize();
        m_comInitialized = false;
    }
}

// The clean-up for a failed start: unlike ShutdownAudio, it neither stops sounds nor waits.
HRESULT CAudioSFX::ShutdownInitializeAudio()
{
    TraceMessage("Entering CAudioSFX::ShutdownInitializeAudio!", "CAudioSFX::ShutdownInitializeAudio", 1);
    ReleaseAll();
    TraceMessage("Leaving CAudioSFX::ShutdownInitializeAudio!", "CAudioSFX::ShutdownInitializeAudio", 0);
    return S_OK;
}

HRESULT CAudioSFX::ShutdownAudio()
{
    TraceMessage("Entering CAudioSFX::ShutdownAudio!", "CAudioSFX::ShutdownAudio", 1);
    StopAllSounds();
    // The stopped sounds end on the mixer's own thread before anything they use goes.
    Sleep(kShutdownWaitMs);
    ReleaseAll();
    TraceMessage("Leaving CAudioSFX::ShutdownAudio!", "CAudioSFX::ShutdownAudio", 0);
    return S_OK;
}

HRESULT CAudioSFX::StopAllSounds()
{
    // With no segment and no segment state given, Stop ends everything the performance is playing,
    // drones too. The drones' active marks stay as they were.
    if (m_performance)
        m_performance->Stop(nullptr, nullptr, 0, 0);
    return S_OK;
}

void CAudioSFX::GetSFXFileName(SfxId id, WCHAR* name)
{
    if (id < 0 || id >= kSfxCount)
        return;
    const char16_t* source = kSfxFileNames[id];
    // Tests after copying, so the terminator is written as well.
    do
        *name++ = *source;
    while (*source++ != u'\0');
}

// Heights are dropped, so distance and direction are measured on the ground plane only. A sound
// exactly 3000 units away still plays.
void CAudioSFX::PlayAudioSFX(SfxId id, const D3DXVECTOR3& position)
{
    TraceMessage("Entering CAudioSFX::PlayAudioSFX!", kPlayName, 1);
    D3DXVECTOR3 listener = *GetCameraPosition();
    listener.y = 0.0f;
    D3DXVECTOR3 source = position;
    source.y = 0.0f;
    const D3DXVECTOR3 offset = source - listener;
    const float distance = D3DXVec3Length(&offset);

    if (distance > kTooFar)
    {
        TraceMessage("Too Far - Leaving PlayAudioSFX!", kPlayName, 0);
        return;
    }
    // Nearby sounds use the default path whatever their direction. This also keeps a zero distance
    // from reaching the division below.
    if (distance < kClose)
    {
        PlaySegmentOnPath(id, m_defaultPath);
        TraceMessage("Play Close - Leaving PlayAudioSFX!", kPlayName, 0);
        return;
    }

    D3DXVECTOR3 view = *GetViewDirection();
    view.y = 0.0f;
    D3DXVec3Normalize(&view, &view);
    // The cosine of the angle between view and sound. Looking along +z with the sound at offset
    // (600, 0, 800), the distance is 1000 and the cosine 0.8, so it counts as in front.
    const float cosine = (view.x * offset.x + view.z * offset.z) / distance;
    if (cosine > kSideCosine)
    {
        PlaySegmentOnPath(id, m_defaultPath);
        TraceMessage("In Front - Leaving PlayAudioSFX!", kPlayName, 0);
    }
    else if (cosine < -kSideCosine)
    {
        PlaySegmentOnPath(id, m_behindPath);
        TraceMessage("Behind - Leaving PlayAudioSFX!", kPlayName, 0);
    }
    else if (view.z * offset.x - view.x * offset.z >= 0.0f)
    {
        PlaySegmentOnPath(id, m_rightPath);
        TraceMessage("On Right - Leaving PlayAudioSFX!", kPlayName, 0);
    }
    else
    {
        PlaySegmentOnPath(id, m_leftPath);
        TraceMessage("On Left - Leaving PlayAudioSFX!", kPlayName, 0);
    }
}

// Plays at full effect volume with no regard to where the listener is.
void CAudioSFX::PlayVoiceSFX(SfxId id)
{
    PlaySegmentOnPath(id, m_voicePath);
}

void CAudioSFX::PlaySegmentOnPath(SfxId id, IDirectMusicAudioPath8* path)
{
    // The drones' effects play only as drones.
    if (id < 2 || id >= kSfxCount || !m_performance || !m_effects[id])
        return;
    // As a secondary segment it plays on top of what is already sounding instead of replacing it.
    m_performance->PlaySegmentEx(m_effects[id], nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr,
                                 path);
}

// The drone paths are not touched here; they take up the new volume the next time SetDroneVolume
// runs. Paths not yet created are skipped, and the value is kept.
void CAudioSFX::SetSFXVolume(int volume)
{
    m_volume = volume;
    SetPathVolume(m_defaultPath, EffectPathVolume(volume));
    SetPathVolume(m_leftPath, EffectPathVolume(volume));
    SetPathVolume(m_rightPath, EffectPathVolume(volume));
    SetPathVolume(m_voicePath, EffectPathVolume(volume));
    SetPathVolume(m_behindPath, BehindPathVolume(volume));
}

// Only marks the drone. StartDrones makes it sound, and the mode and distance calls ignore a drone
// without this mark.
void CAudioSFX::EnableDrone(int drone)
{
    if (IsDrone(drone))
        m_drones[drone].active = 1;
}

void CAudioSFX::StartDrones()
{
    for (int drone = 0; drone < 2; ++drone)
    {
        IDirectMusicSegment8* effect = m_effects[drone];
        if (!m_drones[drone].active || !m_performance || !effect)
            continue;
        // Loop points 0 and 0 stand for the whole segment. Loop and repeat settings apply to later
        // plays, so they are set before the segment starts.
        effect->SetLoopPoints(0, 0);
        effect->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
        m_performance->PlaySegmentEx(effect, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr,
                                     m_dronePaths[drone]);
    }
}

void CAudioSFX::StopDrones(DroneStopCode code)
{
    for (int drone = 0; drone < 2; ++drone)
    {
        if (!m_drones[drone].active || !m_performance || !m_effects[drone])
            continue;
        // A pause keeps the mark, so StartDrones can bring the drone back; a full stop clears it,
        // and EnableDrone is needed again.
        if (code == kDroneStop)
            m_drones[drone].active = 0;
        m_performance->Stop(m_effects[drone], nullptr, 0, 0);
    }
}

// Lowers volume and factor but leaves the active mark and any playing segment alone, so a running
// drone continues at the lowest volume.
void CAudioSFX::ResetDrones()
{
    for (int drone = 0; drone < 2; ++drone)
    {
        SetPathVolume(m_dronePaths[drone], kDroneSilentVolume);
        m_drones[drone].factor = 0.0f;
        m_drones[drone].mode = kDroneLowest;
    }
}

void CAudioSFX::SetDroneVolume(int drone)
{
    // With effect volume 50 and factor 0.75 the product 37.5 is cut to 37, and the path gets 37 x
    // 30 - 3000 = -1890.
    const int scaled = static_cast<int>(static_cast<float>(m_volume) * m_drones[drone].factor);
    SetPathVolume(m_dronePaths[drone], EffectPathVolume(scaled));
}

// Asking for the mode already set returns early and does not reapply the volume.
void CAudioSFX::SetDroneMode(int drone, DroneMode mode)
{
    if (!IsDrone(drone) || !m_drones[drone].active || m_drones[drone].mode == mode)
        return;
    Drone& record = m_drones[drone];
    switch (mode)
    {
    case kDroneReduced:
        record.factor = 0.75f;
        record.mode = mode;
        break;
    case kDroneFull:
        record.factor = 1.0f;
        record.mode = mode;
        break;
    case kDroneLowest:
        record.factor = 0.0f;
        record.mode = mode;
        break;
    // Any other value, kDroneByDistance included, keeps the factor and mode as they were.
    default:
        break;
    }
    SetDroneVolume(drone);
}

// Replaces any fixed mode, so a later SetDroneMode call is not taken for a repeat.
void CAudioSFX::SetDroneDistance(int drone, const D3DXVECTOR3& a, const D3DXVECTOR3& b, float range)
{
    if (!IsDrone(drone) || !m_drones[drone].active)
        return;
    Drone& record = m_drones[drone];
    record.mode = kDroneByDistance;
    const D3DXVECTOR3 between = a - b;
    const float distance = D3DXVec3Length(&between);
    if (distance > 0.0f)
    {
        // Full volume up to half the range, then falling to a floor of 0.75. With range 2000, a
        // distance of 1000 gives 1.0, 1100 gives about 0.82, and 1500 gives 0.33, which is raised
        // to 0.75.
        record.factor = (range - distance) / distance;
        if (record.factor > 1.0f)
            record.factor = 1.0f;
        if (record.factor < 0.75f)
            record.factor = 0.75f;
    }
    else
    {
        // Both points coincide, and dividing by the distance is not possible.
        record.factor = 1.0f;
    }
    SetDroneVolume(drone);
}

// Only drones are stopped and restarted; one-shot effects already playing run to their end.
void CAudioSFX::TogglePause()
{
    if (m_paused)
    {
        StartDrones();
        m_paused = 0;
    }
    else
    {
        StopDrones(kDronePause);
        m_paused = 1;
    }
}
