/*
 * Lets the player divide a small budget of points among three levels, switch between two weapon
 * types and launch. RunScreen moves the grid and the marker's blink, then HandleInput turns
 * pointer, Tab and Return into at most one action, which ActOn applies directly to GameState.
 * Rendering also records in ItemRects where each item was drawn, and the next input pass tests the
 * pointer against those rectangles, so drawing and hit testing share one layout. RemainingPoints
 * is worked out from the levels on load and then kept in step by Raise and Lower.
 */
#include "screens/ConfigScreen.h"

#include "audio/Audio.h"
#include "audio/AudioSFX.h"
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureManager.h"
#include "input/MyDInput.h"
#include "screens/MenuRule.h"
#include "screens/PlayerLoadout.h"
#include "screens/ScreenHelpers.h"
#include "screens/ScreenSprite.h"
#include "shell/core/GameControl.h"
#include "shell/core/GameState.h"
#include "shell/core/Ticks.h"
#include "shell/core/Trace.h"
#include "world/Player.h"

#include <cstdio>

namespace
{
using screens::kEscapeKey;
using screens::KeyDown;
using screens::kReturnKey;
using screens::kTabKey;
using screens::ShiftDown;

constexpr int kGridTexture = 2;
constexpr int kTextBoxTexture = 104;
constexpr int kShipTexture = 105;
constexpr int kMapTexture = 106;
constexpr int kArrowsTexture = 107;

constexpr D3DCOLOR kTextColor = 0xffa0c0ff;
constexpr D3DCOLOR kNegativeColor = 0xffff0000;
// What the screen shows but does not offer yet: the special weapon, "Show Text", "Select Mission"
// and their arrows.
constexpr D3DCOLOR kGreyColor = 0xff808080;
constexpr D3DCOLOR kScoreColor = 0xffffffff;
constexpr D3DCOLOR kImageColor = 0xffffffff;

constexpr SfxId kErrorSound = 11;
constexpr SfxId kClickSound = screens::kMenuSample;
// Milliseconds added to the current tick after an action. Input stays closed until then, so a key
// that still reads as down acts at most once per 150 ms.
constexpr DWORD kStepLock = 150;
constexpr DWORD kLaunchLock = 300;

constexpr int kMaxBeamStrength = 20;
// Stored levels start at 0, while the screen shows the barrel level plus 2: levels 0 to 2 read as
// 2 to 4 barrels.
constexpr int kMaxBeamBarrels = 2;
constexpr int kMaxShieldLevel = 20;

constexpr DWORD kLineFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr D3DCOLOR kGridColor = 0xff303030;

constexpr const char* kLaunchText = "LAUNCH DORIREREZAZ";

// The arrow image of the item arrows and the special weapon arrows: 16 by 7 pixels.
constexpr RECT kArrowSource = {32, 1, 48, 8};
// An arrow's hit rectangle is 12 pixels wide and 6 rows high.
constexpr int kArrowHitWidth = 11;
constexpr int kArrowHitHeight = 6;

// Indexed by item number, so the order must match the cases in ActOn: up then down for each row.
constexpr const char* kArrowFailures[CConfig::LaunchItem] = {
    "Print Upgrade Beam Arrow Failed!",    "Print Downgrade Beam Arrow Failed!",
    "Print Upgrade Barrels Arrow Failed!", "Print Downgrade Barrels Arrow Failed!",
    "Print Upgrade Shield Arrow Failed!",  "Print Downgrade Shield Arrow Failed!",
    "Print Up Pri Wpn Type Arrow Failed!", "Print Down Pri Wpn Type Arrow Failed!"};

// An upgrade costs a point: nothing without one, and nothing is spent at the top level.
void Raise(int& level, int maximum, int& points)
{
    // A negative budget is refused as well, so an overspent loadout can only be changed downwards.
    if (points <= 0)
        return;
    // The level goes up first and is then checked. At level 4 of 20 with 3 points the result is
    // level 5 and 2 points; at level 20 it becomes 21, is set back to 20, and the 3 points stay.
    ++level;
    if (level > maximum)
        level = maximum;
    else
        --points;
}

// Gives a point back for each level removed, and none at level 0. There is no check on the budget,
// because lowering is the way out of a negative one: with -1 points, dropping a level from 2 to 1
// brings the points to 0. Raise and Lower together keep the sum of levels and points constant.
void Lower(int& level, int& points)
{
    --level;
    if (level < 0)
        level = 0;
    else
        ++points;
}

// The drawing position of item arrow i (even: up, odd: down); the rows run from y 104 down.
D3DXVECTOR2 ArrowPosition(int item)
{
    // This is 32 pixels left of the column where RenderTexts prints the values; the two
    // expressions must change together.
    const int column = D3DState::ScreenWidth * 3 / 4 - 3 * GetFastFontCharWidth() - 32;
    const int line = GetSmallFastFontLineHeight();
    // With a small line height of 10 the up arrows stand at y 104, 130, 156 and 210, each 4 pixels
    // above its value's text in RenderTexts. The larger step after the third row makes room for
    // the weapon type heading. A changed text spacing needs the same change here.
    int y = 60 + 2 * line + 24;
    for (int row = 0; row < item / 2; ++row)
        y += 16 + (row == 2 ? 3 * line + 8 : line);
    // The down arrow is drawn mirrored and extends upwards from its position, so this y is its
    // bottom edge: in the first row, 120 against 104 for the up arrow's top.
    if (item % 2 == 1)
        y += 16;
    return D3DXVECTOR2(static_cast<float>(column), static_cast<float>(y));
}
} // namespace

CConfig::CConfig()
    : Sprite(nullptr), RemainingPoints(0), BlinkLevel(0),
      BlinkRising(1), ItemRects{}, ItemColors{}, Lines{}, Grid{}
{
    // RenderSprites and RenderTexts read these colours, so they need a value even before the first
    // input pass. ItemRects starts out empty and gets its areas only from the first render.
    for (D3DCOLOR& color : ItemColors)
        color = screens::kItemColor;
}

CConfig::~CConfig()
{
    // LoadDynamics does not undo a partial load, so this also frees what was obtained before a
    // failure.
    UnloadDynamics();
}

HRESULT CConfig::LoadScreen()
{
    static const char* const kName = "CConfig::LoadScreen";
    TraceMessage("Entering CConfig::LoadScreen!", kName, 1);
    if (HRESULT hr = Audio.SetupAudioBGM(kConfigurationTrack); FAILED(hr))
        return ReportIfFailed(hr, "Config BGM Failed!", kName);
    if (HRESULT hr = LoadDynamics(); FAILED(hr))
        return ReportIfFailed(hr, "Load Config Dynamics Failed!", kName);

    const float width = static_cast<float>(D3DState::ScreenWidth);
    const float height = static_cast<float>(D3DState::ScreenHeight);
    const float greenRight = width / 2.0f - 50.0f;
    // Consecutive pairs are the two ends of one line. On an 800 by 600 screen the white lines run
    // from x 15 to 785 at y 32 and 555, and the green ones from 65 to 350 at y 38 and 549, 6
    // pixels inside the white.
    const float lineEnds[8][2] = {
        {15.0f, 32.0f}, {width - 15.0f, 32.0f}, {15.0f, height - 45.0f}, {width - 15.0f, height - 45.0f},
        {65.0f, 38.0f}, {greenRight, 38.0f},    {65.0f, height - 51.0f}, {greenRight, height - 51.0f}};
    // The vertices are already in screen coordinates, so z is 0 and rhw is 1. The first four
    // entries are the two white lines, the last four the two green ones.
    for (int i = 0; i < 8; ++i)
        Lines[i] = {lineEnds[i][0], lineEnds[i][1], 0.0f, 1.0f, i < 4 ? 0xffffffff : 0xff00ff00};

    ResetGrid(Grid, kGridColor);

    // The whole budget is one point, and the weapon type costs nothing. With all levels at 0 one
    // point is left; with levels 1, 1 and 0 the result is -1, which is shown in red and blocks the
    // launch until a level is lowered. Deriving the value here keeps it right for levels chosen on
    // an earlier visit.
    RemainingPoints = 1 - GameState::BeamStrength - GameState::BeamBarrels - GameState::ShieldLevel;
    Sleep(150);
    TraceMessage("Leaving CConfig::LoadScreen!", kName, 0);
    return S_OK;
}

HRESULT CConfig::UnloadScreen()
{
    static const char* const kName = "CConfig::UnloadScreen";
    TraceMessage("Entering CConfig::UnloadScreen!", kName, 1);
    if (HRESULT hr = Audio.StopAudioBGM(); FAILED(hr))
        return ReportIfFailed(hr, "Stop Config BGM Failed!", kName);
    if (HRESULT hr = UnloadDynamics(); FAILED(hr))
        return ReportIfFailed(hr, "Unload Config Dynamics Failed!", kName);
    TraceMessage("Leaving CConfig::UnloadScreen!", kName, 0);
    return S_OK;
}

HRESULT CConfig::LoadDynamics()
{
    static const char* const kName = "CConfig::LoadDynamics";
    // Pairs each texture with its own failure text. A texture added here must also be added to the
    // list in UnloadDynamics.
    const struct
    {
        int id;
        const char* failure;
    } textures[] = {{kGridTexture, "Load Config Grid Image Failed!"},
                    {kTextBoxTexture, "Load Config TextBox Image Failed!"},
                    {kShipTexture, "Load Config Ship Image Failed!"},
                    {kMapTexture, "Load Config Map Image Failed!"},
                    {kArrowsTexture, "Load Config Arrows Image Failed!"}};
    // Stops at the first failure and leaves the textures before it loaded; UnloadDynamics is what
    // returns them.
    for (const auto& texture : textures)
    {
        if (HRESULT hr = TextureManager.LoadTexture(texture.id); FAILED(hr))
            return ReportIfFailed(hr, texture.failure, kName);
    }
    return CreateScreenSprite(Sprite, kName);
}

HRESULT CConfig::UnloadDynamics()
{
    for (int id : {kGridTexture, kTextBoxTexture, kShipTexture, kMapTexture, kArrowsTexture})
        TextureManager.UnloadTexture(id);
    ReleaseScreenSprite(Sprite);
    return S_OK;
}

HRESULT CConfig::RunScreen()
{
    static const char* const kName = "CConfig::RunScreen";
    TraceMessage("Entering CConfig::RunScreen!", kName, 1);

    // The grid and the blink move one step per call, not by elapsed time, and they keep moving
    // while input is locked.
    ScrollGrid(Grid);

    // A triangle wave: 26 calls take the level from 0 to 255, the last step being cut from 260,
    // and 26 more bring it back to 0. RenderSprites shifts the level into the red byte of a
    // colour, so a value outside 0 to 255 would spill into other channels.
    if (BlinkRising)
    {
        BlinkLevel += 10;
        if (BlinkLevel >= 255)
        {
            BlinkLevel = 255;
            BlinkRising = 0;
        }
    }
    else
    {
        BlinkLevel -= 10;
        if (BlinkLevel <= 0)
        {
            BlinkLevel = 0;
            BlinkRising = 1;
        }
    }

    if (HRESULT hr = HandleInput(); FAILED(hr))
        return ReportIfFailed(hr, "Handle Config Screen Input Failed!", kName);
    TraceMessage("Leaving CConfig::RunScreen!", kName, 0);
    return S_OK;
}

HRESULT CConfig::HandleInput()
{
    static const char* const kName = "CConfig::HandleInput";
    TraceMessage("Entering CConfig::HandleInput!", kName, 1);
    bool clicked[ItemCount] = {};
    // Runs before the lock check, so the pointer is still followed while input is closed. Clicks
    // reported in such a pass are dropped by the return below.
    ApplyMenuPointer(ItemRects, ItemColors, clicked, ItemCount, Selection, true, BottomEdge::Outside);

    const DWORD now = GetTickCount();
    const char* leaving = "Leaving CConfig::HandleInput!";
    // The second condition stops further actions between a launch and the actual change of screen.
    if (TickIsPast(InputTime, now) || ScreenChangeUnderWay())
    {
        TraceMessage(leaving, kName, 0);
        return S_OK;
    }

    // Tab has priority: a click or Return in the same pass is ignored.
    if (KeyDown(kTabKey))
    {
        const bool shift = ShiftDown();
        Selection = StepSelection(Selection, ItemCount, shift);
        AudioSFX.PlayVoiceSFX(kClickSound);
        InputTime = now + kStepLock;
        leaving = shift ? "SHIFT_TAB - Leaving HandleInput!" : "TAB - Leaving HandleInput!";
    }
    else
    {
        const bool returnDown = KeyDown(kReturnKey);
        // The lowest matching item number wins and the loop stops there, so a pass performs at
        // most one action. With item 6 selected, Return down and item 2 clicked, item 2 acts and
        // item 6 does not.
        for (int item = 0; item < ItemCount; ++item)
        {
            if (clicked[item] || (Selection == item && returnDown))
            {
                // The selection follows a click, so a later Return repeats the same item.
                Selection = item;
                leaving = ActOn(item, now);
                break;
            }
        }
    }
    TraceMessage(leaving, kName, 0);
    return S_OK;
}

const char* CConfig::ActOn(int item, DWORD now)
{
    // Launch is handled apart because it picks its own sound and sets a longer lock than the
    // arrows do.
    if (item == LaunchItem)
    {
        Launch(now);
        return "Launch - Leaving HandleInput!";
    }
    const char* leaving = nullptr;
    switch (item)
    {
    case 0:
        // The level is changed in GameState itself, not in a copy, so there is no cancelling: the
        // choice remains even if the screen is left without a launch.
        Raise(GameState::BeamStrength, kMaxBeamStrength, RemainingPoints);
        leaving = "BeamUp - Leaving HandleInput!";
        break;
    case 1:
        Lower(GameState::BeamStrength, RemainingPoints);
        leaving = "BeamDown - Leaving HandleInput!";
        break;
    case 2:
        Raise(GameState::BeamBarrels, kMaxBeamBarrels, RemainingPoints);
        leaving = "BarrelsUp - Leaving HandleInput!";
        break;
    case 3:
        Lower(GameState::BeamBarrels, RemainingPoints);
        leaving = "BarrelsDown - Leaving HandleInput!";
        break;
    case 4:
        Raise(GameState::ShieldLevel, kMaxShieldLevel, RemainingPoints);
        leaving = "ShieldUp - Leaving HandleInput!";
        break;
    case 5:
        Lower(GameState::ShieldLevel, RemainingPoints);
        leaving = "ShieldDown - Leaving HandleInput!";
        break;
    // Items 6 and 7 both arrive here. Subtracting from 1 swaps 0 and 1, so the stored type must be
    // one of these two; RenderTexts shows 1 as the stagger shot.
    default:
        // Either arrow switches between the pulse and the stagger shot.
        GameState::PrimaryWeaponType = 1 - GameState::PrimaryWeaponType;
        leaving = "StaggerToggle - Leaving HandleInput!";
        break;
    }
    // Every arrow clicks, also when the value stays the same.
    AudioSFX.PlayVoiceSFX(kClickSound);
    InputTime = now + kStepLock;
    return leaving;
}

void CConfig::Launch(DWORD now)
{
    // Only an overspent loadout is refused; leaving points unspent is allowed.
    if (RemainingPoints < 0)
    {
        AudioSFX.PlayVoiceSFX(kErrorSound);
    }
    else
    {
        // The loadout goes into the template craft before the mission screen is requested, so the
        // request is never made with the old one in place.
        ApplyPlayerLoadout(TemplatePlayer);
        AudioSFX.PlayVoiceSFX(kClickSound);
        SetNextScreen(SCREEN_MISSION);
    }
    // Set for a refused launch as well, otherwise a held Return would start the error sound again
    // on each pass.
    InputTime = now + kLaunchLock;
}

HRESULT CConfig::RenderScreen()
{
    static const char* const kName = "CConfig::RenderScreen";
    static const char* const kRenderName = "CConfig::Render";
    TraceMessage("Entering CConfig::RenderScreen!", kName, 1);
    if (HRESULT hr = Audio.LoopAudioBGM(); FAILED(hr))
        return ReportIfFailed(hr, "Config BGM Failed!", kName);
    if (HRESULT hr = ClearBackBuffer(0xff000000); FAILED(hr))
        return ReportIfFailed(hr, "Clear Back Buffer Failed!", kName);
    // Checked before anything is drawn, because RenderSprites passes these textures on without
    // testing them. The grid's texture is not in the list; DrawGrid reports its own failure.
    for (int id : {kTextBoxTexture, kShipTexture, kMapTexture, kArrowsTexture})
    {
        if (!TextureManager.GetTexture(id))
            return ReportIfFailed(E_FAIL, "No Resources For Render!", kName);
    }
    if (!Sprite)
        return ReportIfFailed(E_FAIL, "No Resources For Render!", kName);

    // The order of the calls is the painting order: grid, texts, frame lines, sprites, and the
    // cursor last so that nothing covers it.
    if (HRESULT hr = DrawGrid(Grid, "Render Config Grid Failed!", kRenderName); FAILED(hr))
        return hr;

    if (HRESULT hr = RenderTexts(); FAILED(hr))
        return hr;

    // The lines carry only a position and a colour, so they need this vertex format and no
    // texture. Both are set here, after the grid and the texts, instead of relying on the state
    // those calls leave behind.
    if (HRESULT hr = SetVertexShader(kLineFormat); FAILED(hr))
        return ReportIfFailed(hr, "Set Vertex Shader Failed!", kRenderName);
    if (HRESULT hr = TextureManager.SetTexture(NoTexture); FAILED(hr))
        return ReportIfFailed(hr, "Set No Texture Failed!", kRenderName);
    if (HRESULT hr = TurnOnEdgeAntiAliasing(); FAILED(hr))
        return ReportIfFailed(hr, "Turn On Edge AntiAliasing Failed!", kRenderName);
    // The count is in lines, not vertices: four lines use all eight entries.
    if (HRESULT hr = D3DState::Device->DrawPrimitiveUP(D3DPT_LINELIST, 4, Lines, sizeof Lines[0]); FAILED(hr))
        return ReportIfFailed(hr, "Render Config Lines Failed!", kRenderName);
    // Switched off again before the sprites and the cursor are drawn.
    if (HRESULT hr = TurnOffEdgeAntiAliasing(); FAILED(hr))
        return ReportIfFailed(hr, "Turn Off Edge AntiAliasing Failed!", kRenderName);

    if (HRESULT hr = RenderSprites(); FAILED(hr))
        return hr;
    if (HRESULT hr = MyDInput.RenderCursor(); FAILED(hr))
        return ReportIfFailed(hr, "Render Mouse Cursor Failed!", kName);
    TraceMessage("Leaving CConfig::RenderScreen!", kName, 0);
    return S_OK;
}

HRESULT CConfig::RenderTexts()
{
    static const char* const kName = "CConfig::RenderScreen";
    const int width = D3DState::ScreenWidth;
    const int height = D3DState::ScreenHeight;
    const int line = GetSmallFastFontLineHeight();
    const int rightCentre = width * 3 / 4;
    const int leftCentre = width / 4;
    const int columnA = width / 2 + 50;
    // The arrows stand 32 pixels left of this column; see ArrowPosition.
    const int columnB = rightCentre - 3 * GetFastFontCharWidth();
    const int bottomY = height - GetFastFontCharWidth() - 20;

    char text[64];
    // Takes the centre of the text, while the small-face helper below takes its left edge. Both
    // report a failure with its own message and hand the code back.
    const auto large = [&](const char* string, int centre, int y, D3DCOLOR color, const char* failure)
    {
        const HRESULT hr = PrintFastFontText(string, screens::CentredOn(string, screens::Face::Large, centre), y, color);
        return FAILED(hr) ? ReportIfFailed(hr, failure, kName) : S_OK;
    };
    const auto small = [&](const char* string, int x, int y, D3DCOLOR color, const char* failure)
    {
        const HRESULT hr = PrintSmallFastFontText(string, x, y, color);
        return FAILED(hr) ? ReportIfFailed(hr, failure, kName) : S_OK;
    };

    // From here hr holds the first failure. Each later print is skipped once it is set, while y
    // and the text buffer go on being updated without effect.
    HRESULT hr = large("Configuration", rightCentre, 10, kTextColor, "Print Message Failed!");
    if (SUCCEEDED(hr))
        hr = large("Mission: 01", leftCentre, 10, kTextColor, "Print Message Failed!");
    int y = 60;
    if (SUCCEEDED(hr))
        hr = small("DORIREREZAZ:", columnA, y, kTextColor, "Print Dorirerezaz name Failed!");
    y += 2 * line + 4;
    if (SUCCEEDED(hr))
        hr = small("Allocate Enhancement Points:", columnA, y, kTextColor, "Print Upgrade Message Failed!");
    y += 2 * line + 4;
    std::snprintf(text, sizeof text, "%02d - Beam Strength", GameState::BeamStrength);
    if (SUCCEEDED(hr))
        hr = small(text, columnB, y, kTextColor, "Print Beam Cannon Damage Level Failed!");
    y += 2 * line + 6;
    // Drawn in the left column on the same row as the barrels, so y is not moved between the two.
    // Two digits are a minimum width: -1 prints as "-1".
    std::snprintf(text, sizeof text, "%02d", RemainingPoints);
    if (SUCCEEDED(hr))
        hr = small(text, columnA + 32, y, RemainingPoints < 0 ? kNegativeColor : kTextColor,
                   "Print Remaining Points Failed!");
    std::snprintf(text, sizeof text, "%02d - Beam Barrels (2-4)", GameState::BeamBarrels + 2);
    if (SUCCEEDED(hr))
        hr = small(text, columnB, y, kTextColor, "Print Number of Barrels Failed!");
    y += 2 * line + 6;
    std::snprintf(text, sizeof text, "%02d - Shield", GameState::ShieldLevel);
    if (SUCCEEDED(hr))
        hr = small(text, columnB, y, kTextColor, "Print Shield Level Failed!");
    y += 3 * line;
    if (SUCCEEDED(hr))
        hr = small("Select Primary Weapon Type:", columnA, y, kTextColor,
                   "Print Pri Weapon Type Message Failed!");
    y += 2 * line + 4;
    if (SUCCEEDED(hr))
        hr = small(GameState::PrimaryWeaponType == 1 ? "STAGGER SHOT" : "PULSE SHOT", columnB, y, kTextColor,
                   "Print Pri Weapon Type Selection Failed!");
    y += 3 * line;
    if (SUCCEEDED(hr))
        hr = small("Select Special Weapon:", columnA, y, kTextColor, "Print Special Weapon Message Failed!");
    y += 2 * line + 4;
    if (SUCCEEDED(hr))
        hr = small("BEAM POD", columnB, y, kGreyColor, "Print Special Weapon Selection Failed!");
    if (SUCCEEDED(hr))
        hr = large("Show Text", rightCentre, height - 16 - 115, kGreyColor, "Print Score Failed!");
    if (SUCCEEDED(hr))
        hr = large("Select Mission", rightCentre, height - 101, kGreyColor,
                   "Print Select Mission Message Failed!");
    // The best score is unsigned: printed as such, it never shows negative.
    std::snprintf(text, sizeof text, "Score: %08u", GameState::BestScore);
    if (SUCCEEDED(hr))
        hr = large(text, leftCentre, bottomY, kScoreColor, "Print Score Failed!");
    if (FAILED(hr))
        return hr;

    const int launchX = screens::CentredOn(kLaunchText, screens::Face::Large, rightCentre);
    const int launchWidth = screens::TextWidth(kLaunchText, screens::Face::Large);
    // Recorded on each frame for the next hit test. The height is the font's character width, the
    // same measure that bottomY uses to keep the text off the screen's lower edge.
    ItemRects[LaunchItem] = {launchX, bottomY, launchX + launchWidth, bottomY + GetFastFontCharWidth()};
    return large(kLaunchText, rightCentre, bottomY, ItemColors[LaunchItem], "Print Launch Message Failed!");
}

HRESULT CConfig::RenderSprites()
{
    static const char* const kName = "CConfig::RenderScreen";
    IDirect3DTexture8* arrows = TextureManager.GetTexture(kArrowsTexture);
    const D3DXVECTOR2 upright(1.0f, 1.0f);
    // A negative scale mirrors the image about its position, so a flipped arrow lies above that
    // point, or left of it, instead of below or right.
    const D3DXVECTOR2 flippedY(1.0f, -1.0f);
    const D3DXVECTOR2 flippedX(-1.0f, 1.0f);

    if (HRESULT hr = BeginScreenSprite(Sprite, kArrowFailures[0], kName); FAILED(hr))
        return hr;
    // Closes the sprite batch before reporting a failure, so a caller can simply return and the
    // next frame can begin a new batch.
    const auto draw = [&](IDirect3DTexture8* texture, const RECT& source, const D3DXVECTOR2& scale,
                          const D3DXVECTOR2& position, D3DCOLOR color, const char* failure)
    {
        const HRESULT hr = Sprite->Draw(texture, &source, &scale, nullptr, 0.0f, &position, color);
        if (FAILED(hr))
        {
            Sprite->End();
            return ReportIfFailed(hr, failure, kName);
        }
        return S_OK;
    };

    for (int item = 0; item < LaunchItem; ++item)
    {
        const D3DXVECTOR2 position = ArrowPosition(item);
        const int x = static_cast<int>(position.x);
        const int y = static_cast<int>(position.y);
        const bool up = item % 2 == 0;
        // The rectangle has to lie on the side to which the image extends. With the first row at y
        // 104, the up arrow takes rows 104 to 109 and its mirrored partner, placed at 120, takes
        // 114 to 119; the bottom value is outside.
        ItemRects[item] = up ? RECT{x, y, x + kArrowHitWidth, y + kArrowHitHeight}
                             : RECT{x, y - kArrowHitHeight, x + kArrowHitWidth, y};
        if (HRESULT hr = draw(arrows, kArrowSource, up ? upright : flippedY, position, ItemColors[item],
                              kArrowFailures[item]);
            FAILED(hr))
            return hr;
    }

    // The special weapon's arrows follow the weapon type's, greyed: there is one special weapon.
    const D3DXVECTOR2 nextSpecial(ArrowPosition(7).x, ArrowPosition(7).y + 38.0f);
    // 16 pixels lower because it is drawn upwards, the same spacing ArrowPosition uses within a
    // pair.
    const D3DXVECTOR2 lastSpecial(nextSpecial.x, nextSpecial.y + 16.0f);
    const int width = D3DState::ScreenWidth;
    const int height = D3DState::ScreenHeight;
    const float pageCentre = static_cast<float>(width * 3 / 4);
    const float pageY = static_cast<float>(height - 108);
    // Green stays full and the blink level becomes the red byte, so the marker swings between
    // green at 0 (0xff00ff00) and yellow at 255 (0xffffff00).
    const D3DCOLOR marker = 0xff00ff00 | (static_cast<D3DCOLOR>(BlinkLevel) << 16);
    // The table order is the painting order: the map goes over the text box, and the marker after
    // the map because it lies inside the map's area. Moving the marker's entry up would hide it
    // under the map.
    const struct
    {
        IDirect3DTexture8* texture;
        RECT source;
        D3DXVECTOR2 scale;
        D3DXVECTOR2 position;
        D3DCOLOR color;
        const char* failure;
    } images[] = {
        {arrows, kArrowSource, upright, nextSpecial, kGreyColor, "Print Next Special Weapon Arrow Failed!"},
        {arrows, kArrowSource, flippedY, lastSpecial, kGreyColor, "Print Last Special Weapon Arrow Failed!"},
        {TextureManager.GetTexture(kTextBoxTexture),
         {0, 0, 375, 500},
         upright,
         D3DXVECTOR2(25.0f, 44.0f),
         kImageColor,
         "Print Text Box Failed!"},
        {TextureManager.GetTexture(kMapTexture),
         {0, 6, 363, 494},
         upright,
         D3DXVECTOR2(31.0f, 50.0f),
         kImageColor,
         "Print Text Box Failed!"},
        {arrows, {32, 16, 48, 32}, upright, D3DXVECTOR2(185.0f, 421.0f), marker, "Print Text Box Failed!"},
        {TextureManager.GetTexture(kShipTexture),
         {0, 0, 256, 256},
         upright,
         D3DXVECTOR2(static_cast<float>(width * 3 / 4 - 128), 250.0f),
         kImageColor,
         "Print Ship Image Failed!"},
        {arrows,
         {0, 0, 16, 32},
         upright,
         D3DXVECTOR2(pageCentre - 150.0f, pageY),
         kGreyColor,
         "Print Left Page Arrow Failed!"},
        {arrows,
         {0, 0, 16, 32},
         flippedX,
         D3DXVECTOR2(pageCentre + 150.0f, pageY),
         kGreyColor,
         "Print Right Page Arrow Failed!"},
    };
    for (const auto& image : images)
    {
        if (HRESULT hr =
                draw(image.texture, image.source, image.scale, image.position, image.color, image.failure);
            FAILED(hr))
            return hr;
    }
    // Reached only when all the draws succeeded; on a failure the helper has already ended the
    // batch.
    Sprite->End();
    return S_OK;
}
