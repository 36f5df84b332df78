// The arithmetic of the head-up display: health colours, bar segment counts, where objective icons
// go, where a craft lands on the screen and where the texts that follow the objective's craft sit.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8math.h"

namespace hud
{
constexpr int kPanelTexture = 108;     // the main display panel
constexpr int kAtlasTexture = 109;     // the marks, bars, icons and lights
constexpr int kOverlayHalf = 32;       // half the 64 x 64 box around a marked craft
constexpr int kArrowHalf = 16;         // half the height of the objective arrow
constexpr int kIconRowY = 45;          // the objective icons' row
constexpr int kTitleBelowTarget = 64;  // the objective title's distance below its craft
constexpr D3DCOLOR kGone = 0xff808080; // an objective whose craft is gone
constexpr D3DCOLOR kYellow = 0xffffff00;
} // namespace hud

// A health colour: alpha a, red 255 - t, green t and blue 0 with t = trunc(255 x fraction), each
// component taken modulo 256. Full is green, empty red.
D3DCOLOR HudRamp(float fraction, int alpha);

// Segments of the structure bar, 0 to 20: any structure left shows at least one, full structure
// twenty, none at all none.
int StructureSegments(int hitPoints, int maxHitPoints);
// Segments of the shield bar, 0 to 20, without the extra one.
int ShieldSegments(float shield, float maxShield);

// Left edge of objective icon k: a row of 50-pixel steps from 225 that jumps 67 pixels further from
// the fourth icon on, leaving the middle of the panel free.
int ObjectiveIconX(int k);

// The screen pixel of a world position on a width x height screen.
D3DXVECTOR2 HudScreenPoint(const D3DXVECTOR3& p, const D3DXMATRIX& view, const D3DXMATRIX& projection,
                           int width, int height);

// The word under the objective's title: a defend objective (type 1) reads "DEFEND" until its craft
// is gone and "FAILED" after; any other reads "DESTROY" and then "SUCCESS".
const char* ObjectiveStatusWord(int type, bool targetExists);

// Top-left corner of a text textWidth pixels wide that follows the objective's craft: centred under
// its screen point (kept on the screen) while the craft is in view, else beside the edge arrow,
// vertically centred. below moves it down by that many pixels (the status word's line).
POINT TextAtTarget(int textWidth, int below, bool inView, const D3DXVECTOR2& screenPoint, bool arrowLeft,
                   int width, int height, int margin);
