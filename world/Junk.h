// Junk: the debris and smoke thrown off by hits and destructions. Glowing points cool from white
// through yellow to red as they fade, chunks tumble, smoke puffs grow slowly while they fade.
// Points are drawn as one point list from a dynamic vertex buffer; chunks and smoke are billboards.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8math.h"
#include "world/PointerList.h"

enum JunkType
{
    JunkPoint = 0,
    JunkChunk = 1,
    JunkSmoke = 2,
};

class CJunk
{
public:
    // A white, opaque particle; a nonzero jitter adds up to 2 per axis to the velocity.
    CJunk(int jitter, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, int redFade, int greenFade,
          int blueFade, int alphaFade);

    void Update();

    D3DXVECTOR3 Position;
    D3DCOLOR Color; // packed from the four channels
    D3DXVECTOR3 Velocity;
    float Size = 1.0f;
    D3DXQUATERNION Orientation; // roll about the view axis
    int Alpha = 255;
    int Red = 255;
    int Green = 255;
    int Blue = 255;
    int AlphaFade;
    int RedFade;
    int GreenFade;
    int BlueFade;
};

class CJunkList
{
public:
    static constexpr int Capacity = 2000;

    CJunkList();
    ~CJunkList() = default;
    CJunkList(const CJunkList&) = delete;
    CJunkList& operator=(const CJunkList&) = delete;

    // Adds one particle of that type; smoke ignores the fades and jitter it is given. A full list
    // drops the particle.
    void AddJunk(int type, float x, float y, float z, float velocityX, float velocityY, float velocityZ,
                 float size, int redFade, int greenFade, int blueFade, int alphaFade, int jitter);
    // One frame of every particle; those that have faded out are deleted.
    void Update();
    HRESULT Render();

    CPointerList<CJunk> Points;
    CPointerList<CJunk> Chunks;
    CPointerList<CJunk> Smoke;
};

HRESULT LoadJunkDynamics();
void UnloadJunkDynamics();
