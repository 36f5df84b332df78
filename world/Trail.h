// Shot trails: every frame a moving shot leaves one segment covering the distance it moved, a
// ribbon of cross-shaped section (two flat strips at right angles along one centre line) that
// looks solid from any side. Segments fade on their own; the trail list holds them all, fades,
// removes and draws them in indexed batches from one dynamic vertex buffer.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8math.h"
#include "world/PointerList.h"

class CTrail
{
public:
    // Where each point of a segment sits in Points: the -a1, +a1, +a2 and -a2 edges and the
    // centre line, each as the previous (older, tail) and the current (newer, head) point.
    enum Point
    {
        PreviousMinusA1,
        CurrentMinusA1,
        PreviousPlusA1,
        CurrentPlusA1,
        PreviousPlusA2,
        CurrentPlusA2,
        PreviousMinusA2,
        CurrentMinusA2,
        PreviousCentre,
        CurrentCentre,
        PointCount
    };

    CTrail(int alpha, int fadeStep, const D3DXVECTOR3& position);

    void SetGeometry(const D3DXVECTOR3& currentCentre, const D3DXVECTOR3& currentPlusA2,
                     const D3DXVECTOR3& currentMinusA2, const D3DXVECTOR3& currentPlusA1,
                     const D3DXVECTOR3& currentMinusA1, const D3DXVECTOR3& previousCentre,
                     const D3DXVECTOR3& previousPlusA2, const D3DXVECTOR3& previousMinusA2,
                     const D3DXVECTOR3& previousPlusA1, const D3DXVECTOR3& previousMinusA1);
    // One frame of fading: the alpha falls by the fade step and the segment is no longer new.
    void Fade();

    int Alpha;
    int FadeStep;
    float Length = 0.0f;          // between the two ends of the centre line
    D3DXVECTOR3 Position;         // the shot's position when the segment was made: its head
    D3DCOLOR Color1 = 0xffffffff; // the edges
    D3DCOLOR Color2 = 0;          // the centre line
    int New = 1;                  // until the first fade
    int First = 0;                // the first segment of its shot: its tail starts transparent
    D3DXVECTOR3 Points[PointCount];
};

class CTrailList
{
public:
    explicit CTrailList(int capacity);
    ~CTrailList();
    CTrailList(const CTrailList&) = delete;
    CTrailList& operator=(const CTrailList&) = delete;

    HRESULT LoadDynamics();
    void UnloadDynamics();
    // Takes the segment unless the list is full; a refused segment stays the caller's to delete.
    bool AddTrail(CTrail* segment);
    void FadeAll();
    // Deletes every segment that has faded to 0 or below.
    void RemoveDead();
    HRESULT Render();

    int GetCapacity() const { return m_capacity; }
    CPointerList<CTrail>& GetSegments() { return m_segments; }

private:
    int m_capacity;
    CPointerList<CTrail> m_segments;
    IDirect3DVertexBuffer8* m_vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
};
