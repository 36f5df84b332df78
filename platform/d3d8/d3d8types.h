// Plain Direct3D 8 value types shared by the device interface and the D3DX math library.
#pragma once

#include "platform/win32/win32.h"

using D3DCOLOR = DWORD; // 32-bit ARGB, alpha in the top byte

struct D3DVECTOR
{
    float x;
    float y;
    float z;
};

struct D3DCOLORVALUE
{
    float r;
    float g;
    float b;
    float a;
};

struct D3DMATRIX
{
    union {
        struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};
