// Rocks and background rocks. A rock is a full object of the field: it drifts, turns, collides,
// takes damage (glowing red as it does) and is removed once destroyed. A background rock is only
// scenery hung above the plane of play: a position, a fixed random orientation and a scale.
// Both kinds draw shared progressive meshes with the rock texture; each class scales its meshes
// once when its dynamics load and keeps their radii for the rocks it builds afterwards.
#pragma once

#include "graphics/Mesh.h"
#include "platform/com/com.h"
#include "platform/d3dx/d3dx8math.h"
#include "world/Object.h"

constexpr int kDebrisBig = 0;
constexpr int kDebrisMedium = 1;
constexpr int kDebrisSmall = 2;
constexpr int kDebrisSizeClasses = 3;
constexpr int kRockTexture = 200;

// The rocks' meshes and kept radii by size class (radius 1 until the dynamics have loaded).
extern CProgressiveMesh DebrisMeshes[kDebrisSizeClasses];
extern float DebrisRadii[kDebrisSizeClasses];

class CDebris : public CObject
{
public:
    // A rock of size class 0 (big), 1 (medium) or 2 (small); any other value builds a small one.
    explicit CDebris(int sizeClass);
    ~CDebris() override = default;
    CDebris(const CDebris&) = delete;

    void Update() override;
    HRESULT Render(float detail) override;

    int SizeClass;
};

HRESULT LoadDebrisDynamics();
void UnloadDebrisDynamics();

// The background rocks' two meshes (kind 0 the big one, every other kind the small one), their
// kept radii, texture and shared material.
extern CProgressiveMesh BackDebrisBigMesh;
extern CProgressiveMesh BackDebrisSmallMesh;
extern float BackDebrisBigRadius;
extern float BackDebrisSmallRadius;
extern int BackDebrisTextureId;
extern D3DMATERIAL8 BackDebrisMaterial;

class CBackDebris
{
public:
    explicit CBackDebris(int meshKind);

    void SetPosition(const D3DXVECTOR3& position);
    // The kept radius of the rock's mesh times its scale.
    float GetRadius() const;
    HRESULT Render(float detail);

    D3DXVECTOR3 Position;
    D3DXQUATERNION Orientation;
    D3DXMATRIX WorldMatrix; // the orientation, then the translation to the position
    int MeshKind;           // 0: the big background mesh; any other value: the small one
    float Scale = 1.0f; // rewritten every frame by the mission to shrink far rocks

private:
    void BuildWorldMatrix();
};

HRESULT LoadBackDebrisDynamics();
void UnloadBackDebrisDynamics();
