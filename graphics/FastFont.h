// Screen-space text from the two bitmap font textures: a large face of 16-pixel characters and a
// small face of 8-pixel characters with a 10-pixel line step. Each texture is a 16 by 16 grid of
// glyph cells indexed by the character code. Nothing here breaks lines; callers place text with the
// character widths and the line height.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"

namespace CFastFont
{
// Loads both font textures and clears the shared vertex array.
HRESULT LoadDynamics();
void UnloadDynamics();
} // namespace CFastFont

// Draws at most the first 64 characters of text with its top-left corner at (x, y), tinted by colour.
HRESULT PrintFastFontText(const char* text, int x, int y, D3DCOLOR color);
HRESULT PrintSmallFastFontText(const char* text, int x, int y, D3DCOLOR color);

int GetFastFontCharWidth();
int GetSmallFastFontCharWidth();
int GetSmallFastFontLineHeight();
