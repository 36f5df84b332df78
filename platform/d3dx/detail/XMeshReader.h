// X files (text or binary) read into one mesh: every mesh of the file, placed by its frames'
// transformations, with one attribute per face naming its material. Anything the reader does not
// understand, and every count or index that disagrees with the data, refuses the whole file.
#pragma once

#include "platform/d3dx/detail/MeshData.h"

namespace d3dx
{

std::optional<CMeshData> ReadXMesh(const std::uint8_t* data, std::size_t size);

} // namespace d3dx
