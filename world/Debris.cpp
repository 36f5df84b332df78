/*
 * Builds, moves and draws the rocks of the field and the background rocks, and loads the meshes
 * they share. The load functions fill file-level meshes and radii; a field rock copies its radius
 * when built, so it needs the load first, while a background rock looks its radius up on each
 * call. Both kinds draw the same way: SetScaledWorld sets the device's transform, then the shared
 * mesh renders with a material and texture id.
 */
#include "world/Debris.h"

#include "graphics/D3DState.h"
#include "graphics/TextureManager.h"
#include "shell/core/Trace.h"
#include "world/Angles.h"
#include "world/Random.h"

#include <algorithm>

CProgressiveMesh DebrisMeshes[kDebrisSizeClasses];
// A new size class needs its own 1.0 here, since a missing initialiser would give 0.
float DebrisRadii[kDebrisSizeClasses] = {1.0f, 1.0f, 1.0f};

CProgressiveMesh BackDebrisBigMesh;
CProgressiveMesh BackDebrisSmallMesh;
float BackDebrisBigRadius = 1.0f;
float BackDebrisSmallRadius = 1.0f;
int BackDebrisTextureId = NoTexture;
// All zero until LoadBackDebrisDynamics fills it as its last step.
D3DMATERIAL8 BackDebrisMaterial{};

namespace
{
// A sixth of kTwoPi, or 60 degrees, to either side.
constexpr float MaxRoll = 1.0471976f;
constexpr float RollLevelling = 0.99f;
// Applied once per update: with nothing pushing the rock, its speed halves in about 138 updates.
constexpr float Drag = 0.995f;

struct SizeClassData
{
    int MeshId;
    float MeshScale;
    float Mass;
    int HitPoints;
};
// Indexed by size class, so the rows must stay in the order big, medium, small.
constexpr SizeClassData SizeClasses[kDebrisSizeClasses] = {
    {200, 75.0f, 5000.0f, 10000},
    {201, 10.0f, 500.0f, 1000},
    {202, 5.0f, 250.0f, 500},
};

// Keeps the result a valid index into the size class arrays: 7 and -1 both give 2.
int CheckedSizeClass(int sizeClass)
{
    return (sizeClass == kDebrisBig || sizeClass == kDebrisMedium) ? sizeClass : kDebrisSmall;
}

D3DMATERIAL8 RockMaterial()
{
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
    // Starts without glow; CDebris::Update later raises the red part in the rock's own copy.
    material.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    material.Power = 0.0f;
    return material;
}

// Loads and scales one rock mesh, keeping its radius; failures are reported under name.
HRESULT LoadRockMesh(CProgressiveMesh& mesh, int meshId, float scale, float& radius, const char* name)
{
    HRESULT hr = mesh.LoadMesh(meshId);
    if (FAILED(hr))
    {
        ReportError("Load Debris Dynamics Failed!", name);
        return hr;
    }
    if (FAILED(hr = mesh.ScaleMesh(scale)))
    {
        ReportError("Scale Debris Mesh Failed!", name);
        return hr;
    }
    // Reached only when both steps succeed; after a failure the caller's radius is unchanged.
    radius = mesh.Radius;
    return S_OK;
}

// Sets the world transform to the uniform scale followed by the world matrix.
void SetScaledWorld(float scale, const D3DXMATRIX& worldMatrix)
{
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, scale, scale, scale);
    D3DXMATRIX world;
    // D3DX applies the left matrix first, so the rock shrinks about its own centre. The other way
    // round its position would be scaled too: at scale 0.5 a rock at x = 1000 would be drawn at
    // 500.
    D3DXMatrixMultiply(&world, &scaling, &worldMatrix);
    D3DState::Device->SetTransform(D3DTS_WORLD, &world);
}
} // namespace

CDebris::CDebris(int sizeClass)
    : CObject(&DebrisMeshes[CheckedSizeClass(sizeClass)]), SizeClass(CheckedSizeClass(sizeClass))
{
    constexpr const char* name = "CDebris::CDebris";
    TraceMessage("Entering CDebris Default Constructor!", name, 1);
    const SizeClassData& data = SizeClasses[SizeClass];
    SetMass(data.Mass);
    SetMaxHitPoints(data.HitPoints);
    SetHitPoints(data.HitPoints);
    Radius = DebrisRadii[SizeClass];
    BaseRadius = Radius;
    Yaw = RandomFraction() * kTwoPi;
    Material = RockMaterial();
    TextureId = kRockTexture;
    TraceMessage("Leaving CDebris Default Constructor!", name, 0);
}

// Damping, roll and glow are settled before CObject::Update, so the base step works with this
// frame's values. A big rock down to 2500 of its 10000 hit points glows at 1 - 0.25 = 0.75.
void CDebris::Update()
{
    Velocity *= Drag;
    // Limits first, then levels: a roll of 2.0 becomes 1.0472 * 0.99, about 1.037, and then
    // shrinks by one percent per update.
    Roll = std::clamp(Roll, -MaxRoll, MaxRoll) * RollLevelling;
    // Glows red with damage; a rock without maximum hit points shows none.
    Material.Emissive.r =
        MaxHitPoints > 0 ? 1.0f - static_cast<float>(HitPoints) / static_cast<float>(MaxHitPoints) : 0.0f;
    CObject::Update();
}

HRESULT CDebris::Render(float detail)
{
    constexpr const char* name = "CDebris::Render";
    TraceMessage("Entering CDebris::Render!", name, 1);
    if (!Mesh)
    {
        ReportError("No Dynamics Available for Render!", name);
        return E_FAIL;
    }
    // The scale affects only the drawing, not Radius. It must be set before the mesh renders,
    // because the device draws with its current transform.
    SetScaledWorld(DistanceScale, WorldMatrix);
    const HRESULT hr = Mesh->Render(Material, TextureId, detail);
    if (FAILED(hr))
    {
        ReportError("Render Progressive Mesh Failed!", name);
        return hr;
    }
    TraceMessage("Leaving CDebris::Render!", name, 0);
    return hr;
}

HRESULT LoadDebrisDynamics()
{
    constexpr const char* name = "LoadDebrisDynamics";
    TraceMessage("Entering LoadDebrisDynamics!", name, 1);
    HRESULT hr = TextureManager.LoadTexture(kRockTexture);
    if (FAILED(hr))
    {
        ReportError("Load Debris Texture Failed!", name);
        return hr;
    }
    // A failure returns at once and leaves the texture and the sizes before it loaded.
    for (int size = 0; size < kDebrisSizeClasses; ++size)
    {
        const SizeClassData& data = SizeClasses[size];
        if (FAILED(hr = LoadRockMesh(DebrisMeshes[size], data.MeshId, data.MeshScale, DebrisRadii[size],
                                     "CDebris::LoadDynamics")))
            return hr;
    }
    TraceMessage("Leaving LoadDebrisDynamics!", name, 0);
    return S_OK;
}

void UnloadDebrisDynamics()
{
    constexpr const char* name = "UnloadDebrisDynamics";
    TraceMessage("Entering UnloadDebrisDynamics!", name, 1);
    TextureManager.UnloadTexture(kRockTexture);
    for (CProgressiveMesh& mesh : DebrisMeshes)
        mesh.UnloadMesh();
    TraceMessage("Leaving UnloadDebrisDynamics!", name, 0);
}

CBackDebris::CBackDebris(int meshKind) : MeshKind(meshKind)
{
    constexpr const char* name = "CBackDebris::CBackDebris";
    TraceMessage("Entering CBackDebris Default Constructor!", name, 1);
    // Drawn in separate statements because C++ does not fix the order in which arguments are
    // evaluated; inside the call, the same random sequence could give different orientations.
    const float roll = RandomFraction() * kTwoPi;
    const float pitch = RandomFraction() * kTwoPi;
    const float yaw = RandomFraction() * kTwoPi;
    D3DXQuaternionRotationYawPitchRoll(&Orientation, yaw, pitch, roll);
    BuildWorldMatrix();
    TraceMessage("Leaving CBackDebris Default Constructor!", name, 0);
}

// The null arguments leave out scaling and a rotation centre. Scale is applied only when drawing,
// so it can change each frame without a rebuild, but a changed Position or Orientation needs one.
void CBackDebris::BuildWorldMatrix()
{
    D3DXMatrixTransformation(&WorldMatrix, nullptr, nullptr, nullptr, nullptr, &Orientation, &Position);
}

void CBackDebris::SetPosition(const D3DXVECTOR3& position)
{
    Position = position;
    BuildWorldMatrix();
}

// With a kept radius of 40 and a scale of 0.5 this gives 20. The test on MeshKind must match the
// one in Render, or the radius would belong to the other mesh.
float CBackDebris::GetRadius() const
{
    return (MeshKind == 0 ? BackDebrisBigRadius : BackDebrisSmallRadius) * Scale;
}

HRESULT CBackDebris::Render(float detail)
{
    constexpr const char* name = "CBackDebris::Render";
    TraceMessage("Entering CBackDebris::Render!", name, 1);
    SetScaledWorld(Scale, WorldMatrix);
    CProgressiveMesh& mesh = MeshKind == 0 ? BackDebrisBigMesh : BackDebrisSmallMesh;
    const HRESULT hr = mesh.Render(BackDebrisMaterial, BackDebrisTextureId, detail);
    if (FAILED(hr))
    {
        ReportError("Render Progressive Mesh Failed!", name);
        return hr;
    }
    TraceMessage("Leaving CBackDebris::Render!", name, 0);
    return hr;
}

HRESULT LoadBackDebrisDynamics()
{
    constexpr const char* name = "LoadBackDebrisDynamics";
    TraceMessage("Entering LoadBackDebrisDynamics!", name, 1);
    BackDebrisTextureId = kRockTexture;
    HRESULT hr = TextureManager.LoadTexture(BackDebrisTextureId);
    if (FAILED(hr))
    {
        ReportError("Load BackDebris Texture Failed!", name);
        return hr;
    }
    constexpr const char* meshName = "CBackDebris::LoadDynamics";
    // Mesh ids 201 and 202 also serve the medium and small field rocks, but these are separate
    // mesh objects, so the larger scales here, 50 against 10 and 10 against 5, leave the field
    // rocks alone.
    if (FAILED(hr = LoadRockMesh(BackDebrisBigMesh, 201, 50.0f, BackDebrisBigRadius, meshName)))
        return hr;
    if (FAILED(hr = LoadRockMesh(BackDebrisSmallMesh, 202, 10.0f, BackDebrisSmallRadius, meshName)))
        return hr;
    BackDebrisMaterial = RockMaterial();
    TraceMessage("Leaving LoadBackDebrisDynamics!", name, 0);
    return S_OK;
}

void UnloadBackDebrisDynamics()
{
    constexpr const char* name = "UnloadBackDebrisDynamics";
    TraceMessage("Entering UnloadBackDebrisDynamics!", name, 1);
    // The texture id, radii and material keep their values after the unload; only the texture and
    // the two meshes are released.
    TextureManager.UnloadTexture(BackDebrisTextureId);
    BackDebrisBigMesh.UnloadMesh();
    BackDebrisSmallMesh.UnloadMesh();
    TraceMessage("Leaving UnloadBackDebrisDynamics!", name, 0);
}
