// The credits: eight pages of centred orange text, some headings underlined, over a dark grid that
// drifts up and to the left, with the credits music looping. Each page fades in, holds and fades
// out; a key cuts a page short. After the last page the intro plays again.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"
#include "screens/ScreenGrid.h"
#include "shell/core/Screen.h"

// The grid quad, shared by every credits screen and rebuilt by each load.
extern GridVertex CreditsGrid[4];

class CCredits : public CScreen
{
public:
    static constexpr int PageCount = 8;
    static constexpr int FullLevel = 2048;

    CCredits();
    ~CCredits() override;
    CCredits(const CCredits&) = delete;
    CCredits& operator=(const CCredits&) = delete;

    HRESULT LoadScreen() override;
    HRESULT UnloadScreen() override;
    HRESULT LoadDynamics() override;
    HRESULT UnloadDynamics() override;
    HRESULT HandleInput() override;
    HRESULT RunScreen() override;
    HRESULT RenderScreen() override;

    ID3DXSprite* Sprite;
    // 0..2048; the text's alpha is the level held to 0..255.
    int FadeLevel;
    // The page shown, 1 to 8; 9 once the last has faded out.
    int Page;
    int FadingIn;
    // Room for the two underlines a page may have.
    IDirect3DVertexBuffer8* LineBuffer;

private:
    void StepFade();
    HRESULT DrawPage(D3DCOLOR text, D3DCOLOR underline);
};
