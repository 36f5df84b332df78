// The flame cone behind a craft's engine: a short hexagonal tube, white and opaque at the nozzle,
// fading to transparent light blue at the tail, drawn as one triangle strip along the +z axis of
// whatever world transform the caller has set. The cone's vertices and indices are shared by all
// exhausts and live in ordinary memory, so an exhaust holds no device resources.
#pragma once

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"
#include "world/SceneryVertex.h"

#include <cstdint>

// The cone is made of coloured points.
using ExhaustVertex = PointVertex;
constexpr DWORD ExhaustFVF = PointFVF;
constexpr int kExhaustVertexCount = 12;
constexpr int kExhaustIndexCount = 14;

class CExhaust
{
public:
    HRESULT Render();

    float Length = 1.0f; // from the nozzle ring to the tail ring
};

HRESULT LoadExhaustDynamics();
void UnloadExhaustDynamics();

// The shared cone as the last render wrote it, and the shared indices.
const ExhaustVertex* GetExhaustVertices();
const std::uint16_t* GetExhaustIndices();
