// The body of the image fuzz targets: a decoded image must hold exactly its texels, and the
// resampling and mip steps must accept it.
#pragma once

#include "platform/d3dx/detail/Image.h"

#include <cstdlib>

inline int FuzzImageReader(std::optional<d3dx::CImage> (*decode)(const std::uint8_t*, std::size_t),
                           const std::uint8_t* data, std::size_t size)
{
    const auto image = decode(data, size);
    if (image)
    {
        if (image->texels.size() != std::size_t(image->width) * image->height)
        {
            std::abort();
        }
        if (image->texels.size() <= 64 * 64)
        {
            d3dx::HalveBox(d3dx::Resample(*image, 7, 3));
        }
    }
    return 0;
}
