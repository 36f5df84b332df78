// The mission's sphere-against-view test, shared by the renderer (what to draw) and the head-up
// display (where to place texts).
#pragma once

#include "platform/d3dx/d3dx8math.h"

// 1 when the sphere of centre p and radius r is seen by a camera at eye looking along
// lookDirection with these view and projection matrices, else 0; radius 0 tests the point alone.
// There is no near-plane test: a point just in front of the eye counts as seen.
int IsSphereInView(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookDirection, const D3DXMATRIX& view,
                   const D3DXMATRIX& projection, const D3DXVECTOR3& p, float r);

// The point p through the view and then the projection matrix.
D3DXVECTOR3 ProjectPoint(const D3DXVECTOR3& p, const D3DXMATRIX& view, const D3DXMATRIX& projection);
