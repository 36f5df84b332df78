// A structural check of X-file data before the mesh parser sees it: the file is walked object by
// object, and every mesh's counts, face indices, normal indices, texture coordinates, material ids and
// skin weights must agree with each other and with the data that is actually there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d3dx
{

bool CheckXFile(const std::uint8_t* data, std::size_t size);

} // namespace d3dx
