// The technique stars and dust share: a dynamic vertex buffer of coloured points, filled twice a
// frame, first with one line per point (the point in its colour to the point plus the streak in
// transparent black, so the line shows the camera's motion), then with the points themselves.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8math.h"
#include "world/SceneryVertex.h"

// Creates a dynamic, write-only point buffer of that many vertices in the default pool unless
// buffer already holds one; a failure is reported with message under name.
HRESULT CreatePointBuffer(IDirect3DVertexBuffer8*& buffer, UINT vertices, const char* message,
                          const char* name);
// Releases the buffer when there is one and forgets it; answers the release's result (the
// references left), 0 when there was no buffer.
HRESULT ReleasePointBuffer(IDirect3DVertexBuffer8*& buffer);

// Draws count points as streaks and then as points from buffer, which has room for 2 x count
// vertices. Failures are reported under name; drawFailed is the message of a failed draw.
HRESULT RenderStreaksAndPoints(IDirect3DVertexBuffer8* buffer, const PointVertex* points, int count,
                               const D3DXVECTOR3& streak, const char* name, const char* drawFailed);
