// The head-up display: marks on the enemy craft the player is aiming at, has lined up or locked,
// the current objective's craft (or an arrow toward it), the objective icons, the structure and
// shield bars, the charge lights of the homing weapon and the pod launcher, and the texts. Also
// the sphere-against-view test that the renderer and the display share.
#include "mission/HudLayout.h"
#include "mission/Mission.h"
#include "mission/MissionRules.h"
#include "mission/ViewTest.h"

#include "graphics/Camera.h"
#include "graphics/D3DState.h"
#include "graphics/FastFont.h"
#include "graphics/TextureManager.h"
#include "shell/core/GameState.h"
#include "shell/core/Trace.h"
#include "world/Player.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kHudName = "CMission::DrawHUD";
// Colours here are alpha, red, green, blue from the top byte down, so this is an orange red at
// 0x90 of 0xff, a little over half opaque.
constexpr D3DCOLOR kLowHealthPanel = 0x90ff2000;
constexpr D3DCOLOR kRed = 0xffff0000;
constexpr D3DCOLOR kOrange = 0xffff8000;
constexpr D3DCOLOR kWhite = 0xffffffff;

// A negative x scale flips the image about its position, so it extends to the left of that point.
// One atlas cell can then serve both halves of the display.
const D3DXVECTOR2 kMirrored(-1.0f, 1.0f);
const D3DXVECTOR2 kUnscaled(1.0f, 1.0f);

// Right and bottom are exclusive: 0 to 64 covers 64 pixels.
RECT Rect(LONG left, LONG top, LONG right, LONG bottom)
{
    return RECT{left, top, right, bottom};
}

// The sprite draws of one frame: a failed draw is reported, ends the batch and hands its code back.
class HudSprites
{
public:
    // Both pointers are borrowed for the frame and are not released here. The sprite's batch must
    // already be begun.
    HudSprites(ID3DXSprite* sprite, IDirect3DTexture8* atlas) : m_sprite(sprite), m_atlas(atlas) {}

    // Since a failure already ends the batch here, callers just return the code and must not call
    // End again. A null scaling draws at normal size, the same as kUnscaled.
    HRESULT Draw(IDirect3DTexture8* texture, const RECT& source, const D3DXVECTOR2* scaling,
                 D3DXVECTOR2 position, D3DCOLOR color, const char* failure)
    {
        const HRESULT hr = m_sprite->Draw(texture, &source, scaling, nullptr, 0.0f, &position, color);
        if (FAILED(hr))
        {
            ReportError(failure, kHudName);
            m_sprite->End();
        }
        return hr;
    }
    HRESULT Atlas(const RECT& source, const D3DXVECTOR2* scaling, D3DXVECTOR2 position, D3DCOLOR color,
                  const char* failure)
    {
        return Draw(m_atlas, source, scaling, position, color, failure);
    }

private:
    ID3DXSprite* m_sprite;
    IDirect3DTexture8* m_atlas;
};

// Used only after the sprite batch has ended, so a failure here has no batch to close.
HRESULT PrintText(bool large, const char* text, int x, int y, D3DCOLOR color, const char* failure)
{
    const HRESULT hr =
        large ? PrintFastFontText(text, x, y, color) : PrintSmallFastFontText(text, x, y, color);
    if (FAILED(hr))
        ReportError(failure, kHudName);
    return hr;
}

// The int result keeps the layout sums signed; with size_t, a text wider than the screen would
// wrap to a huge coordinate.
int Length(const char* text)
{
    return static_cast<int>(std::strlen(text));
}
} // namespace

// Combines the mission's own eye and look direction with the camera's current matrices. A radius
// of 0 tests the bare point, as DrawHUD does for the objective title.
int CMission::IsInView(const D3DXVECTOR3& position, float radius)
{
    return IsSphereInView(Eye, LookDirection, *GetViewMatrix(), *GetProjectionMatrix(), position, radius);
}

// Works in two stages: the sprites in one Begin and End batch, then the texts. Within the batch
// the order matters, since later sprites land on top of earlier ones. The first failing draw ends
// the display for that frame and its code is returned.
HRESULT CMission::DrawHUD()
{
    TraceMessage("Entering CMission::DrawHUD!", kHudName, 1);
    // A missing player is a normal state and returns S_OK; the code below uses Player without
    // further checks.
    if (!Player)
    {
        TraceMessage("Player Dead - Leaving DrawHUD!", kHudName, 0);
        return S_OK;
    }

    // Once the structure has fallen to a quarter the panel stays alarmed for the rest of the mission.
    if (mission::IsLowOnHealth(*Player))
        HudPanelColor = kLowHealthPanel;

    const int width = D3DState::ScreenWidth;
    const int height = D3DState::ScreenHeight;
    const int m = HudMargin;
    const D3DXMATRIX& view = *GetViewMatrix();
    const D3DXMATRIX& projection = *GetProjectionMatrix();

    if (!HudSprite)
    {
        ReportError("No HUD Dynamics for Render!", kHudName);
        return E_FAIL;
    }
    HudSprite->Begin();
    IDirect3DTexture8* panel = TextureManager.GetTexture(hud::kPanelTexture);
    IDirect3DTexture8* atlas = TextureManager.GetTexture(hud::kAtlasTexture);
    // The batch is already open here, so it is ended before leaving.
    if (!panel || !atlas)
    {
        ReportError("No HUD Dynamics for Render!", kHudName);
        HudSprite->End();
        return E_FAIL;
    }
    HudSprites sprites(HudSprite, atlas);
    HRESULT hr = S_OK;

    // Both pointers may be null: the slot can be empty, and an objective can be without a target.
    // The later blocks test each one separately.
    MissionObjective* objective = Objectives[CurrentObjective];
    CEntity* target = objective ? objective->Target : nullptr;
    // Integer half of the barrels: with 8 barrels the lock marks are orange up to 3 locks and red
    // from 4.
    const int lockLimit = Player->HLW.Barrels / 2;

    // The box corner of a craft on the screen: 32 pixels up and left of its centre.
    auto corner = [&](const D3DXVECTOR3& position)
    {
        // Both uses of this check CentreInView first, so only craft whose centre is on the screen
        // get projected.
        return HudScreenPoint(position, view, projection, width, height) -
               D3DXVECTOR2(static_cast<float>(hud::kOverlayHalf), static_cast<float>(hud::kOverlayHalf));
    };

    // The loop relies on GetAt giving null past the last craft.
    for (int i = 0; CEntity* enemy = EnemyList.GetAt(i); ++i)
    {
        if (enemy->LifeState != kAlive || !enemy->CentreInView)
            continue;
        const D3DXVECTOR2 c = corner(enemy->Position);
        // The objective's craft is left out because it gets its own yellow frame further down.
        if (enemy->AimHighlight > 0 && enemy != target)
        {
            // The highlight value becomes the alpha byte, so the mark fades with it: 128 gives
            // 0x80ff0000, a half transparent red. The cast comes before the shift to keep the top
            // bit out of signed arithmetic.
            const D3DCOLOR red = (static_cast<D3DCOLOR>(enemy->AimHighlight & 0xff) << 24) | 0x00ff0000;
            if (FAILED(hr = sprites.Atlas(Rect(128, 0, 192, 64), nullptr, c, red,
                                          "Draw target Overlay Failed!")))
                return hr;
            // Two 11 pixel markers sit inside the 64 pixel box, hit points at the upper left and
            // shield at the lower right. Offsets 13 and 40 leave 13 pixels to the box edge on
            // either side, as 40 + 11 + 13 = 64.
            if (enemy->AimInRange)
            {
                if (FAILED(hr =
                               sprites.Atlas(Rect(64, 96, 75, 107), &kUnscaled, c + D3DXVECTOR2(13.0f, 13.0f),
                                             HudRamp(mission::HitPointRatio(*enemy), enemy->AimHighlight),
                                             "Draw Target Structure Bar base Failed!")))
                    return hr;
                if (FAILED(hr = sprites.Atlas(Rect(64, 112, 75, 123), &kUnscaled,
                                              c + D3DXVECTOR2(40.0f, 40.0f),
                                              HudRamp(mission::ShieldRatio(*enemy), enemy->AimHighlight),
                                              "Draw Target Structure Bar base Failed!")))
                    return hr;
            }
        }
        if (enemy == LinedUpTarget && FAILED(hr = sprites.Atlas(Rect(64, 0, 128, 64), &kUnscaled, c, kRed,
                                                                "Draw Lined-Up Overlay Failed!")))
            return hr;
        if (Player->IsTargetLocked(enemy))
        {
            // The count is the player's total, so the marks on all locked craft share one colour.
            const D3DCOLOR lockColor = Player->GetLockCount() < lockLimit ? kOrange : kRed;
            if (FAILED(hr = sprites.Atlas(Rect(0, 0, 64, 64), nullptr, c, lockColor,
                                          "Draw HLW Overlay Failed!")))
                return hr;
        }
    }

    // Which edge the objective arrow sits on: the side of the player's heading the craft lies.
    bool arrowLeft = false;
    if (target)
    {
        const D3DXVECTOR3 toTarget = target->Position - Player->Position;
        D3DXVECTOR3 side;
        D3DXVec3Cross(&side, &Player->Forward, &toTarget);
        // The sign of the vertical part gives the side. Heading (0, 0, 1) with the craft at (-5,
        // 0, 0) from the player gives y = -5, so left; at (5, 0, 0) it gives 5, so right. Straight
        // ahead or behind gives 0 and counts as right.
        arrowLeft = side.y < 0.0f;

        if (target->CentreInView)
        {
            const D3DXVECTOR2 c = corner(target->Position);
            // The frame is 128 pixels wide, twice the box, so its corner moves another 32 pixels
            // up and left to stay centred on the craft.
            if (FAILED(hr = sprites.Atlas(Rect(0, 129, 128, 256), nullptr, c - D3DXVECTOR2(32.0f, 32.0f),
                                          hud::kYellow, "Draw target Overlay Failed!")))
                return hr;
            if (FAILED(hr = sprites.Atlas(Rect(64, 96, 75, 107), &kUnscaled, c + D3DXVECTOR2(13.0f, 13.0f),
                                          HudRamp(mission::HitPointRatio(*target), 255),
                                          "Draw Target Structure Triangle Failed!")))
                return hr;
            if (FAILED(hr = sprites.Atlas(Rect(64, 112, 75, 123), &kUnscaled, c + D3DXVECTOR2(40.0f, 40.0f),
                                          HudRamp(mission::ShieldRatio(*target), 255),
                                          "Draw Target Shield Triangle Failed!")))
                return hr;
        }
        else
        {
            const float y = static_cast<float>(height / 2 - hud::kArrowHalf);
            // The right arrow is mirrored and so extends left from its position. With width 800
            // and a margin of 10, the left one covers 10 to 42 and the right one 758 to 790.
            const D3DXVECTOR2 position = arrowLeft ? D3DXVECTOR2(static_cast<float>(m), y)
                                                   : D3DXVECTOR2(static_cast<float>(width - m), y);
            if (FAILED(hr = sprites.Atlas(Rect(112, 96, 144, 128), arrowLeft ? &kUnscaled : &kMirrored,
                                          position, hud::kYellow, "Draw Objective Arrow Failed!")))
                return hr;
        }
    }

    // Stops at the first empty slot, so objectives must fill the slots from 0 without gaps. The
    // index is tested before the slot is read.
    for (int k = 0; k < kObjectiveSlots && Objectives[k]; ++k)
    {
        CEntity* craft = Objectives[k]->Target;
        const float x = static_cast<float>(ObjectiveIconX(k));
        // The current objective stays yellow even when its craft is gone; the others take the
        // panel colour, or the gone colour without a craft.
        const D3DCOLOR iconColor = k == CurrentObjective ? hud::kYellow : craft ? HudPanelColor : hud::kGone;
        if (FAILED(hr = sprites.Atlas(Rect(80, 96, 112, 128), &kUnscaled, D3DXVECTOR2(x, hud::kIconRowY),
                                      iconColor, "Draw Main Small Objective Icon Failed!")))
            return hr;
        const D3DCOLOR structure = craft ? HudRamp(mission::HitPointRatio(*craft), 255) : hud::kGone;
        if (FAILED(hr = sprites.Atlas(Rect(152, 96, 160, 104), &kUnscaled, D3DXVECTOR2(x + 8.0f, 53.0f),
                                      structure, "Draw Objective Structure Triangle Failed!")))
            return hr;
        const D3DCOLOR shield = craft ? HudRamp(mission::ShieldRatio(*craft), 255) : hud::kGone;
        if (FAILED(hr = sprites.Atlas(Rect(152, 104, 160, 112), &kUnscaled, D3DXVECTOR2(x + 18.0f, 63.0f),
                                      shield, "Draw Objective Shield Triangle Failed!")))
            return hr;
    }

    char hlwText[32];
    char podText[32];
    std::uint32_t hlwColor = 0;
    std::uint32_t podColor = 0;
    // The two colours are used twice, for the charge lights in the batch and for the texts after
    // it.
    Player->GetDisplayInfo(hlwText, sizeof hlwText, hlwColor, podText, sizeof podText, podColor);

    const float centre = static_cast<float>(width / 2);
    const float top = static_cast<float>(m);
    const int structureSegments = StructureSegments(Player->GetHitPoints(), Player->GetMaxHitPoints());
    const int shieldSegments = ShieldSegments(Player->GetShield(), Player->GetMaxShield());
    const RECT barBase = Rect(69, 72, 189, 88);
    // Each segment is 6 pixels and the full cell is 120, so 20 segments fill it; 10 segments cut
    // it at 69 + 60 = 129. A count above 20 would read past the cell.
    const RECT structureBar = Rect(69, 72, 69 + 6 * structureSegments, 88);
    const RECT shieldBar = Rect(69, 72, 69 + 6 * shieldSegments, 88);
    // Each pair of bars grows outward from the centre. At width 800 the full left structure bar
    // covers 221 to 341 and the right one 459 to 579.
    const D3DXVECTOR2 structureLeft(centre - 59.0f, top + 6.0f);
    const D3DXVECTOR2 structureRight(centre + 59.0f, top + 6.0f);
    const D3DXVECTOR2 shieldLeft(centre - 53.0f, top + 19.0f);
    const D3DXVECTOR2 shieldRight(centre + 53.0f, top + 19.0f);

    // Drawn before the bars and lights, which lie on top of it.
    if (FAILED(hr = sprites.Draw(panel, Rect(0, 0, 512, 64), nullptr, D3DXVECTOR2(centre - 256.0f, top),
                                 HudPanelColor, "Draw Main Display Panel Failed!")))
        return hr;
    // The red base is always full length and the green bar is laid over it from the inner end, so
    // losses show as red at the outer ends.
    if (FAILED(hr = sprites.Atlas(barBase, &kMirrored, structureLeft, kRed,
                                  "Draw Base Structure Bar Failed!")) ||
        FAILED(
            hr = sprites.Atlas(barBase, &kUnscaled, structureRight, kRed, "Draw Base Structure Bar Failed!")))
        return hr;
    // With no segments the source rectangle would have no width, so the green bars are skipped and
    // only the red base shows.
    if (structureSegments > 0 && (FAILED(hr = sprites.Atlas(structureBar, &kMirrored, structureLeft,
                                                            0xff008000, "Draw Structure Bar Failed!")) ||
                                  FAILED(hr = sprites.Atlas(structureBar, &kUnscaled, structureRight,
                                                            0xff008000, "Draw Structure Bar Failed!"))))
        return hr;
    // The shield bars start 13 pixels below the 16 pixel structure bars and overlap them by 3
    // pixels, so they have to be drawn second.
    if (FAILED(hr = sprites.Atlas(barBase, &kMirrored, shieldLeft, kRed, "Draw Base Shield Bar Failed!")) ||
        FAILED(hr = sprites.Atlas(barBase, nullptr, shieldRight, kRed, "Draw Base Right Shield Bar Failed!")))
        return hr;
    if (shieldSegments > 0 && (FAILED(hr = sprites.Atlas(shieldBar, &kMirrored, shieldLeft, 0xff00ff00,
                                                         "Draw Shield Bar Failed!")) ||
                               FAILED(hr = sprites.Atlas(shieldBar, nullptr, shieldRight, 0xff00ff00,
                                                         "Draw Right Shield Bar Failed!"))))
        return hr;
    if (FAILED(hr = sprites.Atlas(Rect(0, 64, 32, 96), &kUnscaled, D3DXVECTOR2(centre - 190.0f, top + 9.0f),
                                  hlwColor, "Draw HLW Charge Light Failed!")) ||
        FAILED(hr = sprites.Atlas(Rect(0, 64, 32, 96), &kMirrored, D3DXVECTOR2(centre + 190.0f, top + 9.0f),
                                  podColor, "Draw Special Weapon Charge Light Failed!")))
        return hr;
    // The batch is closed before the font routines draw; from here on, failures return directly.
    HudSprite->End();

    const int large = GetFastFontCharWidth();
    const int small = GetSmallFastFontCharWidth();
    const int line = GetSmallFastFontLineHeight();
    if (FAILED(hr = PrintText(true, hlwText, m + 20, height - (m + 16 + 20), hlwColor,
                              "Draw HLW PowerUp Failed!")))
        return hr;
    // Right aligned by character count: with width 800, a margin of 10 and 3 characters of 16
    // pixels, x is 800 - 78 = 722. The text ends at 770, as far from the edge as the left text
    // starts.
    if (FAILED(hr = PrintText(true, podText, width - (m + large * Length(podText) + 20), height - (m + 36),
                              podColor, "Draw Special Charge Failed!")))
        return hr;

    // Without an objective in the shown slot there is no title or status to print.
    if (objective)
    {
        const char* title = objective->Name;
        const char* status = ObjectiveStatusWord(objective->Type, target != nullptr);
        // The null test comes first, so a missing target is not dereferenced. The projected point
        // has meaning only while this flag is true, so the two are passed on together.
        const bool targetInView = target && IsInView(target->Position, 0.0f);
        const D3DXVECTOR2 targetPoint =
            targetInView ? HudScreenPoint(target->Position, view, projection, width, height) : D3DXVECTOR2();
        const int titleWidth = small * Length(title);
        const int statusWidth = small * Length(status);

        if (FAILED(hr = PrintText(false, title, width / 2 - titleWidth / 2, m + 12, hud::kYellow,
                                  "Draw Objective Title Failed!")))
            return hr;
        if (target)
        {
            // The title appears a second time beside the craft or on the arrow's side. The second
            // argument is 0 here and one line height for the status, which sets the two texts
            // apart.
            const POINT at =
                TextAtTarget(titleWidth, 0, targetInView, targetPoint, arrowLeft, width, height, m);
            if (FAILED(hr =
                           PrintText(false, title, at.x, at.y, hud::kYellow, "Draw Objective Title Failed!")))
                return hr;
        }
        if (FAILED(hr = PrintText(false, status, width / 2 - statusWidth / 2, m + 24, hud::kYellow,
                                  "Draw Objective Status Text Failed!")))
            return hr;
        if (target)
        {
            const POINT at =
                TextAtTarget(statusWidth, line, targetInView, targetPoint, arrowLeft, width, height, m);
            if (FAILED(
                    hr = PrintText(false, status, at.x, at.y, hud::kYellow, "Draw Objective Title Failed!")))
                return hr;
        }
    }

    if (!GameState::EyeCatch)
    {
        char score[16];
        // Pads to eight digits, so 1500 prints as 00001500. A 32-bit value needs at most ten
        // digits and the terminator, which the buffer holds.
        std::snprintf(score, sizeof score, "%08u", static_cast<unsigned>(Player->Score));
        if (FAILED(hr = PrintText(true, score, (width - large * Length(score)) / 2, height - (m + 36), kWhite,
                                  "Draw Score Failed!")))
            return hr;
        if (GameState::TimeCounter > 0)
        {
            char multiplier[16];
            // Whole sixties are shown: 150 prints as 002, and 1 to 59 print as 000. At 0 or below
            // nothing is printed.
            std::snprintf(multiplier, sizeof multiplier, "%03d", GameState::TimeCounter / 60);
            if (FAILED(hr = PrintText(true, multiplier, (width - large * Length(multiplier)) / 2, m + 54,
                                      kWhite, "Draw Score Multiplier Failed!")))
                return hr;
        }
    }

    TraceMessage("Leaving CMission::DrawHUD!", kHudName, 0);
    return S_OK;
}
