/*
 * Manages a sprite pointer that the screen owns, with null meaning none is held: a second create
 * keeps the first sprite, and a second release does nothing. After a successful begin the caller
 * has to end the batch itself.
 */
#include "screens/ScreenSprite.h"

#include "graphics/D3DState.h"
#include "shell/core/Trace.h"

HRESULT CreateScreenSprite(ID3DXSprite*& sprite, const char* name)
{
    if (sprite)
        return S_OK;
    const HRESULT hr = D3DXCreateSprite(D3DState::Device, &sprite);
    if (FAILED(hr))
    {
        sprite = nullptr;
        ReportError("Create Sprite Failed!", name);
    }
    return hr;
}

HRESULT BeginScreenSprite(ID3DXSprite* sprite, const char* firstImageFailure, const char* name)
{
    const HRESULT hr = sprite->Begin();
    if (FAILED(hr))
        ReportError(firstImageFailure, name);
    return hr;
}

void ReleaseScreenSprite(ID3DXSprite*& sprite)
{
    if (sprite)
    {
        sprite->Release();
        sprite = nullptr;
    }
}
