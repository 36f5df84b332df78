#include "mission/ViewTest.h"

D3DXVECTOR3 ProjectPoint(const D3DXVECTOR3& p, const D3DXMATRIX& view, const D3DXMATRIX& projection)
{
    D3DXVECTOR3 seen;
    D3DXVec3TransformCoord(&seen, &p, &view);
    D3DXVECTOR3 projected;
    D3DXVec3TransformCoord(&projected, &seen, &projection);
    return projected;
}

int IsSphereInView(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookDirection, const D3DXMATRIX& view,
                   const D3DXMATRIX& projection, const D3DXVECTOR3& p, float r)
{
    D3DXVECTOR3 test = p;
    if (r != 0.0f)
    {
        const D3DXVECTOR3 d = p - eye;
        if (D3DXVec3Length(&d) <= r)
            return 1; // the eye is inside the sphere
        const float along = D3DXVec3Dot(&d, &lookDirection);
        const D3DXVECTOR3 nearest = eye + lookDirection * along;
        D3DXVECTOR3 e = nearest - p;
        if (along > 0.0f && D3DXVec3Length(&e) < r)
            return 1; // the view axis pierces the sphere in front of the eye
        // Test the point of the sphere nearest the view axis; on the axis itself (behind the eye)
        // the direction is undefined and the normalisation leaves the centre.
        D3DXVec3Normalize(&e, &e);
        test = p + e * r;
    }
    const D3DXVECTOR3 t = ProjectPoint(test, view, projection);
    return t.z <= 1.0f && t.x >= -1.0f && t.x <= 1.0f && t.y >= -1.0f && t.y <= 1.0f ? 1 : 0;
}
