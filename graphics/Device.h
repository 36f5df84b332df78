// Creation of the Direct3D object and the rendering device: the choice of adapter, display mode
// and vertex processing, the viewport, and the release of it all at shut-down.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"

// One acceptable full-screen choice, in a list ordered by preference while the device is made.
struct DisplayModeCandidate
{
    unsigned Adapter;
    unsigned Width;
    unsigned Height;
    unsigned RefreshRate;
    D3DFORMAT Format;
    unsigned DestAlphaBlend;
    int HardwareVertexProcessing;
    int PureDevice;
    DisplayModeCandidate* Next;
};

// Creates the device for the window at the given back-buffer size, in a window when windowed is
// nonzero, else full screen.
HRESULT InitDirect3DDevice(HWND window, int width, int height, int windowed);
void ShutdownD3D();
HRESULT CreateViewport();
int IsFullscreenGammaSupported();

// 1 when candidate is to be tried before other, else 0.
int CompareDisplayModes(const DisplayModeCandidate& candidate, const DisplayModeCandidate& other);
