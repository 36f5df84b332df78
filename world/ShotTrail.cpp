// The trail segment a shot leaves behind each frame.
#include "world/Shot.h"

#include "graphics/Color.h"
#include "shell/core/Trace.h"
#include "world/Trail.h"

#include <new>

namespace
{
// How fast the segments of a shot type fade per frame.
int TrailFadeStep(WeaponType type)
{
    // From an alpha of 255, a segment is used up after 4 fades at step 75, after 51 at step 5 and
    // after 3 at step 100.
    switch (type)
    {
    case kWeaponJyinLight:
    case kWeaponJyinMedium:
    case kWeaponJyinHeavy:
        return 75;
    case kWeaponHomingLock:
        return 5;
    default:
        return 100;
    }
}

D3DCOLOR Pack(const D3DCOLORVALUE& color)
{
    return PackColor(color.a * 255.0f, color.r * 255.0f, color.g * 255.0f, color.b * 255.0f);
}
} // namespace

void CShot::CreateNewTrailSegment(CTrailList& trails)
{
    constexpr const char* name = "CShot::CreateNewTrailSegment";
    TraceMessage("Entering CShot::CreateNewTrailSegment!", name, 1);
    // Before the first move there is no distance to span and no stored cross-section to start
    // from.
    if (Travelled == 0.0f)
    {
        TraceMessage("Initial Position - Leaving CreateNewTrailSegment!", name, 0);
        return;
    }
    CTrail* segment = new (std::nothrow) CTrail(Alpha, TrailFadeStep(Type), Position);
    if (segment != nullptr)
    {
        D3DXVECTOR3 head[kCrossSectionPoints];
        ComputeCrossSection(head);
        if (FirstSegment != 0)
        {
            // The mark makes the tail end of the trail's oldest segment transparent, so the trail
            // starts softly.
            segment->First = 1;
            FirstSegment = 0;
        }
        // The new segment runs from the stored cross-section to the present one, so this must come
        // before the loop that overwrites the stored points. If the allocation failed, the old
        // points stay and the next segment spans the gap.
        segment->SetGeometry(head[0], head[1], head[2], head[3], head[4], CrossSection[0], CrossSection[1],
                             CrossSection[2], CrossSection[3], CrossSection[4]);
        for (int i = 0; i < kCrossSectionPoints; ++i)
            CrossSection[i] = head[i];
        segment->Color1 = Pack(Color1);
        segment->Color2 = Pack(Color2);
        // A refused segment still belongs to this method.
        if (!trails.AddTrail(segment))
            delete segment;
    }
    TraceMessage("Leaving CShot::CreateNewTrailSegment!", name, 0);
}
