/*
 * Turns world, health and layout values into head-up display pixels, colours and counts. The
 * functions share no state and can be called in any order. TextAtTarget takes a pixel position of
 * the kind HudScreenPoint returns.
 */
#include "mission/HudLayout.h"

#include "mission/MissionRules.h"
#include "mission/ViewTest.h"

#include <algorithm>

D3DCOLOR HudRamp(float fraction, int alpha)
{
    const int t = static_cast<int>(255.0f * fraction);
    const DWORD a = static_cast<DWORD>(alpha) & 0xff;
    // The masks keep an out-of-range value from spilling into a neighbouring channel; fraction 0.5
    // gives t 127, red 128, green 127.
    const DWORD red = static_cast<DWORD>(255 - t) & 0xff;
    const DWORD green = static_cast<DWORD>(t) & 0xff;
    return (a << 24) | (red << 16) | (green << 8);
}

int StructureSegments(int hitPoints, int maxHitPoints)
{
    // Zero must leave here, since the + 1 below would still light a segment.
    if (hitPoints == 0)
        return 0;
    const float ratio = mission::Ratio(static_cast<float>(hitPoints), static_cast<float>(maxHitPoints));
    const int segments = static_cast<int>(100.0f * ratio) / 5 + 1;
    // Ratio 0.5 gives 50 / 5 + 1 = 11; a full ratio gives 21, cut to 20.
    return segments == 21 ? 20 : segments;
}

int ShieldSegments(float shield, float maxShield)
{
    // Truncation leaves the bar empty below five percent.
    return static_cast<int>(100.0f * mission::Ratio(shield, maxShield)) / 5;
}

int ObjectiveIconX(int k)
{
    // Icon 2 sits at 325, icon 3 at 442.
    return 225 + 50 * k + (k >= 3 ? 67 : 0);
}

D3DXVECTOR2 HudScreenPoint(const D3DXVECTOR3& p, const D3DXMATRIX& view, const D3DXMATRIX& projection,
                           int width, int height)
{
    const D3DXVECTOR3 projected = ProjectPoint(p, view, projection);
    const float halfWidth = static_cast<float>(width) / 2.0f;
    const float halfHeight = static_cast<float>(height) / 2.0f;
    // Projected y grows upwards but pixel rows grow downwards, hence the subtraction.
    return D3DXVECTOR2(halfWidth * projected.x + halfWidth, halfHeight - halfHeight * projected.y);
}

const char* ObjectiveStatusWord(int type, bool targetExists)
{
    if (type == 1)
        return targetExists ? "DEFEND" : "FAILED";
    return targetExists ? "DESTROY" : "SUCCESS";
}

POINT TextAtTarget(int textWidth, int below, bool inView, const D3DXVECTOR2& screenPoint, bool arrowLeft,
                   int width, int height, int margin)
{
    POINT corner{};
    if (inView)
    {
        const int x = static_cast<int>(screenPoint.x) - textWidth / 2;
        // std::clamp needs low <= high, so text wider than the screen gets the range 0 to 0.
        corner.x = std::clamp(x, 0, std::max(width - textWidth, 0));
        corner.y = static_cast<int>(screenPoint.y + static_cast<float>(hud::kTitleBelowTarget)) + below;
    }
    else
    {
        // With margin 5, both sides leave 42 pixels between text and screen edge.
        corner.x = arrowLeft ? 2 * margin + 32 : width - (textWidth + 2 * margin + 32);
        corner.y = height / 2 - 10 + below;
    }
    return corner;
}
