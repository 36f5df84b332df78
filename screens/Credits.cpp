/*
 * Shows a fixed table of text pages one after another, each fading in and out over a scrolling
 * grid, and then asks for the presentation screen. RunScreen advances the fade by one step per
 * call, so the pace follows the call rate, and HandleInput can start a page's fade-out early.
 * RenderScreen turns FadeLevel into the transparency that the texts and their underlines share,
 * and DrawPage picks the current page's lines from the table. Page counts from 1; a value past
 * PageCount means the credits are over.
 */
#include "screens/Credits.h"

#include "audio/Audio.h"
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "screens/ScreenHelpers.h"
#include "screens/ScreenSprite.h"
#include "shell/core/GameControl.h"
#include "shell/core/GameState.h"
#include "shell/core/Trace.h"

#include <algorithm>
#include <cstring>

using namespace screens;

GridVertex CreditsGrid[4] = {};

namespace
{
constexpr int kGridTexture = 2;
constexpr D3DCOLOR kGridColor = 0xff101010u;
constexpr DWORD kLineFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
// The table has at most two underlined headings on a page. This limit sizes both the vertex buffer
// and the array in DrawPage, at two vertices per line.
constexpr int kMaxUnderlines = 2;
constexpr UINT kLineBufferSize = 2 * kMaxUnderlines * sizeof(ScreenQuadVertex);
constexpr int kFadeStep = 4;

const char* const kRunName = "CCredits::RunScreen";
const char* const kRenderName = "CCredits::RenderScreen";

// Where each page's first line stands: a distance from the screen's middle, or from its top.
struct PageStart
{
    bool FromMiddle;
    int Offset;
};
// Indexed by page number minus one; a new page needs an entry here as well as its lines below.
constexpr PageStart kPageStarts[CCredits::PageCount] = {{true, -144}, {false, 96}, {true, -128}, {true, -64},
                                                        {false, 160}, {true, -16}, {true, -48},  {true, -16}};

// A line of the credits: its page, how far below the line before it stands (a page's first line:
// 0, at the page's start), its text, and whether it is a heading drawn with a line under it.
struct CreditLine
{
    int Page;
    int Step;
    const char* Text;
    bool Underlined;
};

// DrawPage adds up the steps in table order, so the lines of a page must be listed from top to
// bottom. Inserting a line moves all later lines of its page down by its step.
constexpr CreditLine kLines[] = {
    {1, 0, "Design, Image Content,", false},
    {1, 16, "Programming, and Story:", true},
    {1, 48, "Tomas Vell", false},
    {1, 16, "Ada Rinholt", false},
    {1, 96, "Mesh Content:", true},
    {1, 48, "Korin Maas", false},

    {2, 0, "Background Music:", true},
    {2, 48, "Mission 01.......\"Cold Approach\"", false},
    {2, 16, "Mission 02..........\"Drift Line\"", false},
    {2, 16, "Mission 03...........\"Iron Tide\"", false},
    {2, 16, "Mission 04.........\"Shard Field\"", false},
    {2, 16, "Mission 06..........\"Long Watch\"", false},
    {2, 16, "Mission 07...........\"Ember Run\"", false},
    {2, 16, "Mission 08........\"Quiet Vector\"", false},
    {2, 16, "Mission 09..........\"Breakwater\"", false},
    {2, 16, "Mission 10........\"Red Meridian\"", false},
    {2, 16, "Mission 11........\"Night Convoy\"", false},
    {2, 16, "Mission 12...........\"Last Gate\"", false},
    {2, 16, "Title Screen..........\"Brakmoor\"", false},
    {2, 16, "Configuration...........\"Hangar\"", false},
    {2, 16, "Credits...............\"Homeward\"", false},
    {2, 32, "Elsa Brandt", false},
    {2, 48, "Mission 05.........\"Glass Storm\"", false},
    {2, 32, "Niko Sarrow", false},

    {3, 0, "Sound Effects:", true},
    {3, 48, "Hal Ostrand", false},
    {3, 16, "Fieldtone Sound Library", false},
    {3, 96, "Additional Sounds and Post-Processing:", true},
    {3, 48, "Mira Castel", false},

    {4, 0, "Web Design and Development:", true},
    {4, 48, "Jon Pellis", false},
    {4, 16, "Rhea Dunmore", false},

    {5, 0, "Special Thanks:", true},
    {5, 48, "Iris Calder             Owen Marsh", false},
    {5, 16, "Petra Lind             Sami Okafor", false},
    {5, 16, "Bram Teller             Lucia Fenn", false},
    {5, 16, "Gus Harrow             Yana Petrov", false},
    {5, 48, "The Copper Kettle Cafe", false},
    {5, 32, "Starport Arcade (\"Friday Frag Night\")", false},
    {5, 48, "and", false},
    {5, 16, "Dana Holt \"Wrench\"", false},

    {6, 0, "Thanks to Everyone Else Who Helped", false},
    {6, 16, "Make This Game Possible!", false},

    {7, 0, "Contact Us:", true},
    {7, 48, "www.quillmark.example", false},

    {8, 0, "Thanks For Playing!", false},
};

int TextX(const char* text)
{
    return CentredX(text, Face::Large);
}
} // namespace

CCredits::CCredits() : Sprite(nullptr), FadeLevel(0), Page(1), FadingIn(1), LineBuffer(nullptr) {}

CCredits::~CCredits()
{
    // Also frees what a partly failed LoadDynamics left behind. After UnloadScreen the line buffer
    // is already null and is skipped.
    UnloadDynamics();
}

HRESULT CCredits::LoadScreen()
{
    static const char* const kName = "CCredits::LoadScreen";
    TraceMessage("Entering CCredits::LoadScreen!", kName, 1);
    HRESULT result = ReportIfFailed(Audio.SetupAudioBGM(kCreditsTrack), "Credits BGM Failed!", kName);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(LoadDynamics(), "Load Credits Dynamics Failed!", kName);
    if (FAILED(result))
        return result;

    ResetGrid(CreditsGrid, kGridColor);

    Sleep(150);
    TraceMessage("Leaving CCredits::LoadScreen!", kName, 0);
    return S_OK;
}

HRESULT CCredits::UnloadScreen()
{
    static const char* const kName = "CCredits::UnloadScreen";
    TraceMessage("Entering CCredits::UnloadScreen!", kName, 1);
    HRESULT result = ReportIfFailed(Audio.StopAudioBGM(), "Stop Credits BGM Failed!", kName);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(UnloadDynamics(), "Unload Credits Dynamics Failed!", kName);
    if (FAILED(result))
        return result;
    TraceMessage("Leaving CCredits::UnloadScreen!", kName, 0);
    return S_OK;
}

HRESULT CCredits::LoadDynamics()
{
    static const char* const kName = "CCredits::LoadDynamics";
    HRESULT result = S_OK;
    // An existing buffer is kept, so loading again does not leak it.
    if (!LineBuffer)
    {
        // A buffer in the default pool does not survive a device reset and must be released before
        // one, which UnloadDynamics does. Without a device the load fails here.
        result =
            D3DState::Device
                ? D3DState::Device->CreateVertexBuffer(kLineBufferSize, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                       kLineFormat, D3DPOOL_DEFAULT, &LineBuffer)
                : E_FAIL;
        if (FAILED(result))
        {
            LineBuffer = nullptr;
            ReportError("Create Line Vertex Buffer Failed!", kName);
            return result;
        }
    }
    result =
        ReportIfFailed(TextureManager.LoadTexture(kGridTexture), "Load Credits Grid Image Failed!", kName);
    if (FAILED(result))
        return result;
    return CreateScreenSprite(Sprite, kName);
}

HRESULT CCredits::UnloadDynamics()
{
    if (LineBuffer)
    {
        LineBuffer->Release();
        LineBuffer = nullptr;
    }
    TextureManager.UnloadTexture(kGridTexture);
    ReleaseScreenSprite(Sprite);
    return S_OK;
}

HRESULT CCredits::HandleInput()
{
    static const char* const kName = "CCredits::HandleInput";
    TraceMessage("Entering CCredits::HandleInput!", kName, 1);
    // A key cuts the page short, but only once it has reached full strength.
    if (AnyKeyDown() && FadeLevel > 255)
    {
        FadingIn = 0;
        // Drops the part above 255, which looks no different on screen, so that the fade-out is
        // visible from the next step.
        FadeLevel = 255;
        TraceMessage("Key Pressed - Leaving HandleInput!", kName, 0);
        return S_OK;
    }
    TraceMessage("Leaving CCredits::HandleInput!", kName, 0);
    return S_OK;
}

void CCredits::StepFade()
{
    if (FadingIn)
    {
        if (FadeLevel >= FullLevel)
            FadingIn = 0;
        else
            FadeLevel += kFadeStep;
    }
    else if (FadeLevel > 0)
    {
        // Can end just below zero: after a key press the level runs from 255 down to 3 and then to
        // -1. The next call turns the page and sets it back to 0.
        FadeLevel -= kFadeStep;
    }
    else
    {
        ++Page;
        FadingIn = 1;
        FadeLevel = 0;
    }
}

HRESULT CCredits::RunScreen()
{
    ScrollGrid(CreditsGrid);
    // The fade moves before the page test, so the call that turns past the last page also requests
    // the next screen, and keys are no longer read. The request repeats on later calls, since Page
    // stays past the end.
    StepFade();
    if (Page > PageCount)
    {
        SetNextScreen(SCREEN_PRESENTATION);
        return S_OK;
    }
    return ReportIfFailed(HandleInput(), "Handle Credits Screen Input Failed!", kRunName);
}

HRESULT CCredits::DrawPage(D3DCOLOR text, D3DCOLOR underline)
{
    const int width = D3DState::ScreenWidth;
    // Page must lie between 1 and PageCount here; RenderScreen checks this before calling.
    const PageStart& start = kPageStarts[Page - 1];
    // On a screen 600 high, page 1 starts at 300 - 144 = 156 and its next lines stand at 172 and
    // 220. Page 2 starts at 96 whatever the height.
    int y = start.FromMiddle ? D3DState::ScreenHeight / 2 + start.Offset : start.Offset;
    ScreenQuadVertex lines[2 * kMaxUnderlines] = {};
    int underlines = 0;
    for (const CreditLine& line : kLines)
    {
        if (line.Page != Page)
            continue;
        y += line.Step;
        const int x = TextX(line.Text);
        const HRESULT result =
            ReportIfFailed(PrintFastFontText(line.Text, x, y, text), "Print Message Failed!", kRenderName);
        if (FAILED(result))
            return result;
        // A heading beyond the limit would still be printed, only without its line, so the array
        // cannot overflow.
        if (line.Underlined && underlines < kMaxUnderlines)
        {
            // One character beyond the heading at both ends, just under the text.
            const float left = static_cast<float>(x - GetFastFontCharWidth());
            // The text is centred, so the right end mirrors the left one. With a width of 800, x
            // at 300 and characters 16 wide, the line runs from 284 to 516.
            const float right = static_cast<float>(width - (x - GetFastFontCharWidth()));
            const float lineY = static_cast<float>(y + 24);
            lines[2 * underlines] = {left, lineY, 0.0f, 1.0f, underline};
            lines[2 * underlines + 1] = {right, lineY, 0.0f, 1.0f, underline};
            ++underlines;
        }
    }
    if (underlines == 0 || !LineBuffer)
        return S_OK;

    BYTE* data = nullptr;
    // Discarding gives up the old contents, so the driver need not wait for the previous frame's
    // lines to be drawn. The vertices in use must therefore be written again each time.
    HRESULT result = LineBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
    if (FAILED(result) || !data)
    {
        ReportError("Lock Vertex Buffer Failed!", kRenderName);
        return FAILED(result) ? result : E_FAIL;
    }
    std::memcpy(data, lines, sizeof(ScreenQuadVertex) * 2 * underlines);
    result = ReportIfFailed(LineBuffer->Unlock(), "Unlock Vertex Buffer Failed!", kRenderName);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(D3DState::Device->SetStreamSource(0, LineBuffer, sizeof(ScreenQuadVertex)),
                            "Set Stream Source Failed!", kRenderName);
    if (FAILED(result))
        return result;
    // Set after the texts were printed, so the lines do not depend on the state that the font
    // drawing leaves.
    result = ReportIfFailed(SetVertexShader(kLineFormat), "Set Vertex Shader Failed!", kRenderName);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(TextureManager.SetTexture(NoTexture), "Set No Texture Failed!", kRenderName);
    if (FAILED(result))
        return result;
    // The count is in lines, so the unused rest of the buffer is not read.
    return ReportIfFailed(D3DState::Device->DrawPrimitive(D3DPT_LINELIST, 0, static_cast<UINT>(underlines)),
                          "Render Line Failed!", kRenderName);
}

HRESULT CCredits::RenderScreen()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DState::Device->SetTransform(D3DTS_WORLD, &identity);
    HRESULT result = ReportIfFailed(Audio.LoopAudioBGM(), "Credits BGM Failed!", kRenderName);
    if (FAILED(result))
        return result;
    result = ReportIfFailed(ClearBackBuffer(kOpaqueBlack), "Clear Back Buffer Failed!", kRenderName);
    if (FAILED(result))
        return result;
    if (!Sprite)
    {
        ReportError("No Resources For Render!", kRenderName);
        return E_FAIL;
    }
    result = DrawGrid(CreditsGrid, "Render Credits Grid Failed!", kRenderName);
    if (FAILED(result))
        return result;
    // After the last page only the grid is drawn until the screen changes; this also keeps
    // DrawPage from indexing outside its table.
    if (Page < 1 || Page > PageCount)
        return S_OK;
    // Both ends of the clamp matter. A level of 256 shifted by 24 bits would lose its top bit and
    // give alpha 0, and -1 would give alpha 255, so a page would vanish at full strength or flash
    // at the end of its fade.
    const D3DCOLOR alpha = static_cast<D3DCOLOR>(std::clamp(FadeLevel, 0, 255)) << 24;
    return DrawPage(alpha | 0x00ffaa03u, alpha | 0x00f0f080u);
}
