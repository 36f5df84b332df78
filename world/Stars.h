// The fixed stars: 500 points on a sphere of radius 50 around the camera, within 45 degrees of
// the horizontal plane, drawn without the view's translation as short streaks and points.
#pragma once

#include "world/StreakPass.h"

#include <memory>

class CStars
{
public:
    static constexpr int Count = 500;

    CStars();
    ~CStars();
    CStars(const CStars&) = delete;
    CStars& operator=(const CStars&) = delete;

    // Draws the stars; streak is the offset of each streak's transparent end.
    HRESULT Render(const D3DXVECTOR3& streak);

    std::unique_ptr<PointVertex[]> Stars; // Count stars, or null when they could not be made
};

// The elevation angles a star may take, 0 to 2 pi: within 45 degrees of either horizontal
// direction (0 to 45, 135 to 225 and 315 to 360 degrees, the bounds included).
bool IsStarAngleAccepted(float angle);

HRESULT LoadStarDynamics();
HRESULT UnloadStarDynamics();
