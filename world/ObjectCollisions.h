// Contact between the bodies of the world, once a frame. Bodies are spheres: a pair that touches
// while closing in exchanges momentum along the line of centres and the struck bodies are spun;
// craft light their neighbours on the way. Nothing here damages a body. Every function returns 0.
//
// The object lists hold rocks (CObject) or craft (CEntity); the functions take either.
#pragma once

#include "world/Entity.h"
#include "world/Pod.h"
#include "world/PointerList.h"

// Every pod against every body of the list.
template <typename T>
HRESULT CheckAndRunPodObjectCollisions(CPointerList<CPod>& pods, CPointerList<T>& objects);
// Every unordered pair of bodies of one list, each pair once.
template <typename T> HRESULT CheckAndRunObjectCollisions(CPointerList<T>& objects);
// Every pair of one body of list a and one of list b.
template <typename A, typename B>
HRESULT CheckAndRunDiffObjectCollisions(CPointerList<A>& a, CPointerList<B>& b);

extern template HRESULT CheckAndRunPodObjectCollisions<CObject>(CPointerList<CPod>&, CPointerList<CObject>&);
extern template HRESULT CheckAndRunPodObjectCollisions<CEntity>(CPointerList<CPod>&, CPointerList<CEntity>&);
extern template HRESULT CheckAndRunObjectCollisions<CObject>(CPointerList<CObject>&);
extern template HRESULT CheckAndRunObjectCollisions<CEntity>(CPointerList<CEntity>&);
extern template HRESULT CheckAndRunDiffObjectCollisions<CObject, CObject>(CPointerList<CObject>&,
                                                                          CPointerList<CObject>&);
extern template HRESULT CheckAndRunDiffObjectCollisions<CObject, CEntity>(CPointerList<CObject>&,
                                                                          CPointerList<CEntity>&);
extern template HRESULT CheckAndRunDiffObjectCollisions<CEntity, CObject>(CPointerList<CEntity>&,
                                                                          CPointerList<CObject>&);
extern template HRESULT CheckAndRunDiffObjectCollisions<CEntity, CEntity>(CPointerList<CEntity>&,
                                                                          CPointerList<CEntity>&);
