// The vertex collapses behind a progressive mesh. Vertices are renumbered so that the last one is the
// first to go: at a level of n vertices, vertices 0 .. n - 1 remain, every removed vertex has been
// merged into its parent (a lower number) and faces that lost a corner that way are gone.
#pragma once

#include "platform/d3dx/detail/MeshData.h"

namespace d3dx
{

struct CCollapseRecord
{
    std::vector<std::uint32_t> oldOfNew; // original vertex number of each renumbered vertex
    std::vector<std::uint32_t> parent;   // parent[i] < i for i > 0; parent[0] = 0
    // The work budget ran out (only a mesh far denser than a model reaches it) and the rest of the
    // vertices were chained in position order.
    bool cutShort = false;
};

// Greedy half-edge collapses by quadric error (each vertex moves onto a neighbour, or onto a vertex at
// the same position across a texture seam), with folded faces avoided where possible; vertices left
// without faces go last, onto their neighbour in position order. The mesh must be valid.
CCollapseRecord BuildCollapseRecord(const CMeshData& mesh);

// The mesh renumbered in the record's vertex order.
CMeshData Renumber(const CMeshData& mesh, const CCollapseRecord& record);

// The faces that remain at n vertices (1 <= n <= vertex count) of a renumbered mesh, in their order.
void FacesAtLevel(const CCollapseRecord& record, const std::vector<std::uint32_t>& indices,
                  const std::vector<DWORD>& attributes, std::size_t n,
                  std::vector<std::uint32_t>& levelIndices, std::vector<DWORD>& levelAttributes);

} // namespace d3dx
