// Arbitrary bytes through the X reader; a mesh it accepts must survive the rest of the mesh pipeline.
#include "platform/d3dx/detail/CollapseRecord.h"
#include "platform/d3dx/detail/XMeshReader.h"

#include <cstdlib>

// Feeds arbitrary bytes to the X reader and drives an accepted mesh through reordering, collapse
// record, renumbering and face extraction. Refusing the input is a normal outcome; an invalid mesh
// or an index outside its level aborts, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto mesh = d3dx::ReadXMesh(data, size);
    if (!mesh)
    {
        return 0;
    }
    if (!d3dx::IsValidMesh(*mesh, nullptr))
    {
        std::abort();
    }
    // One entry per face edge, filled by Reorder and then checked together with the mesh.
    std::vector<DWORD> adjacency(mesh->FaceCount() * 3);
    d3dx::Reorder(*mesh, true, true, nullptr, adjacency.data());
    if (!d3dx::IsValidMesh(*mesh, adjacency.data()))
    {
        std::abort();
    }
    const auto record = d3dx::BuildCollapseRecord(*mesh);
    const auto renumbered = d3dx::Renumber(*mesh, record);
    std::vector<std::uint32_t> indices;
    std::vector<DWORD> attributes;
    // The smallest level, one just above half and the full mesh: 10 vertices give 1, 6 and 10.
    for (std::size_t n : {std::size_t(1), renumbered.VertexCount() / 2 + 1, renumbered.VertexCount()})
    {
        d3dx::FacesAtLevel(record, renumbered.indices, renumbered.attributes, n, indices, attributes);
        for (auto index : indices)
        {
            if (index >= n)
            {
                std::abort();
            }
        }
    }
    return 0;
}
