// Arbitrary bytes through the DDS reader.
#include "tests/platform_d3dx/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzImageReader(d3dx::DecodeDds, data, size);
}
