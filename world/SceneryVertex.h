// The vertex layouts the scenery and effects write by hand.
#pragma once

#include "platform/d3d8/d3d8.h"

// A coloured point: XYZ | DIFFUSE.
struct PointVertex
{
    float x;
    float y;
    float z;
    D3DCOLOR Color;
};
static_assert(sizeof(PointVertex) == 16);
constexpr DWORD PointFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// A coloured, textured point: XYZ | DIFFUSE | TEX1.
struct TexturedVertex
{
    float x;
    float y;
    float z;
    D3DCOLOR Color;
    float u;
    float v;
};
static_assert(sizeof(TexturedVertex) == 24);
constexpr DWORD TexturedFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
