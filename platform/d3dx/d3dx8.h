// The D3DX utility library the game is written against: math, buffers and sprites, textures from
// image files, meshes and progressive meshes.
#pragma once

#include "platform/d3dx/d3dx8core.h"
#include "platform/d3dx/d3dx8math.h"
#include "platform/d3dx/d3dx8mesh.h"
#include "platform/d3dx/d3dx8tex.h"
