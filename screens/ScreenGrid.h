// The grid the configuration and credits screens draw under everything else: a quad twice the
// screen width on each side, the grid tile (texture 2) repeated 30 times along each, drifting up
// and to the left.
#pragma once

#include "graphics/D3DState.h"
#include "platform/com/com.h"
#include "platform/d3d8/d3d8types.h"

// One corner of the grid quad: a screen position, a colour and a texture position (28 bytes).
using GridVertex = ScreenTextureVertex;

// The quad back at the top-left corner of the screen, in the given colour.
void ResetGrid(GridVertex (&grid)[4], D3DCOLOR color);
// One frame's drift: half a pixel left and one up. When the first corner reaches -width in
// either direction, that direction jumps back by the width: 15 whole tiles, so it does not show.
void ScrollGrid(GridVertex (&grid)[4]);
// Draws the quad with the grid texture; failures are reported under name, the draw's own as
// drawFailure.
HRESULT DrawGrid(const GridVertex (&grid)[4], const char* drawFailure, const char* name);
