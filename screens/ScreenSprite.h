// The sprite a screen keeps for its images: made on the device when the screen's dynamics load and
// released with them.
#pragma once

#include "platform/d3dx/d3dx8.h"

// Makes the sprite unless one is held; reports "Create Sprite Failed!" under name.
HRESULT CreateScreenSprite(ID3DXSprite*& sprite, const char* name);
// Begins the sprite's batch of images. A batch that cannot begin draws none of its images: the
// failure is reported as the first image's, with its message under name, and answered.
HRESULT BeginScreenSprite(ID3DXSprite* sprite, const char* firstImageFailure, const char* name);
// Releases the sprite, when held, and clears the pointer.
void ReleaseScreenSprite(ID3DXSprite*& sprite);
