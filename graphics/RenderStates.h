// The program's default device state, the cached state switches through which all drawing code
// changes render and texture-stage states, the back-buffer clear, the present with the frame's
// gamma colour shift, and the full-screen colour quad for fades and flashes.
//
// Nothing reads states back from the device: the caches in D3DState are the only record, so each
// state that a switch manages is changed through that switch and nowhere else.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"

// Puts the device into the default state and brings every cache in line with it.
HRESULT ResetD3DOptions();

HRESULT ClearBackBuffer(const D3DCOLOR& color);
HRESULT PresentScene();

// Sets the gamma ramp shifted by the given levels when full-screen gamma is available.
void ApplyGammaShift(int red, int green, int blue);
void AddScreenColorShift(int red, int green, int blue);
void ResetScreenColorShift();

// Draws one colour over the whole screen, its alpha giving the strength.
HRESULT AdjustScreenColor(const D3DCOLOR& color);

// Cached switches: each touches the device only when its cache says another state.
HRESULT SetVertexShader(DWORD fvf);
HRESULT SetNoAlphaBlending();
HRESULT SetNormalAlphaBlending();
HRESULT SetReinforcedAlphaBlending();
HRESULT TurnOnBackFaceCulling();
HRESULT TurnOffBackFaceCulling();
HRESULT TurnOnLighting();
HRESULT TurnOffLighting();
HRESULT TurnOnEdgeAntiAliasing();
HRESULT TurnOffEdgeAntiAliasing();
HRESULT TurnOnZBufferWrites();
HRESULT TurnOffZBufferWrites();
HRESULT TurnOnTextureFiltering();
HRESULT TurnOffTextureFiltering();
HRESULT TurnOnFog();
HRESULT TurnOffFog();
HRESULT TurnOnSpecular();
HRESULT TurnOffSpecular();
