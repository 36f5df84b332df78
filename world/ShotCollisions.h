// Shots against the bodies of one list, once a frame. A shot is tested as the
// segment it flew this frame: the nearest body on it other than its firer is
// pushed, spun and damaged, the firer is credited the kill of a craft of the
// other side, and the hit leaves an impact flash, junk and a sound; the shot
// ends at the hit point. Shots light the bodies they pass. The function returns
// 0.
//
// The object list holds rocks (CObject) or craft (CEntity); the function takes
// either.
#pragma once

#include "world/Entity.h"
#include "world/Impact.h"
#include "world/Junk.h"
#include "world/PointerList.h"
#include "world/Shot.h"

// Every live shot against every body of the list.
template <typename T>
HRESULT CheckAndRunShotObjectCollisions(CPointerList<CShot>& shots, CPointerList<T>& objects, CJunkList& junk,
                                        CPointerList<CImpact>& impacts);

extern template HRESULT CheckAndRunShotObjectCollisions<CObject>(CPointerList<CShot>&, CPointerList<CObject>&,
                                                                 CJunkList&, CPointerList<CImpact>&);
extern template HRESULT CheckAndRunShotObjectCollisions<CEntity>(CPointerList<CShot>&, CPointerList<CEntity>&,
                                                                 CJunkList&, CPointerList<CImpact>&);
