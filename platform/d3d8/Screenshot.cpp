// PNG screenshots of the back buffer: on request of a test, or for the frames that
// BRAKMOOR_SCREENSHOT_FRAMES lists (frame 1 is the first presented), written into the folder
// BRAKMOOR_SCREENSHOT_DIR names as frame-000060.png and so on.
#include "platform/d3d8/Objects.h"
#include "platform/d3d8/Renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace d3d8
{
namespace
{
// After a present, ScreenshotAfterPresent reads both environment variables anew and, if the
// frame's number is listed, asks testing::SaveScreenshot for a file in the requested folder.
// Nothing is kept between calls. WritePng is a separate step that turns an image already in memory
// into a PNG file.
struct ScreenshotRequest
{
    std::string folder;
    std::set<int> frames;
};

ScreenshotRequest ReadRequest()
{
    ScreenshotRequest request;
    const char* folder = std::getenv("BRAKMOOR_SCREENSHOT_DIR");
    const char* frames = std::getenv("BRAKMOOR_SCREENSHOT_FRAMES");
    // The empty frame set returned here matches no frame, so it stands for no request.
    if (folder == nullptr || *folder == '\0' || frames == nullptr)
        return request;
    request.folder = folder;
    std::stringstream list(frames);
    std::string item;
    while (std::getline(list, item, ','))
    {
        char* end = nullptr;
        const long frame = std::strtol(item.c_str(), &end, 10);
        // An item without leading digits leaves end at its start and is skipped, so "10,abc,0,60"
        // yields 10 and 60. The upper limit keeps the number within int and at eight digits, which
        // fits the name buffer in ScreenshotAfterPresent.
        if (end != item.c_str() && frame > 0 && frame < 100000000)
            request.frames.insert(static_cast<int>(frame));
    }
    return request;
}
} // namespace

bool WritePng(const testing::Image& image, const std::string& path)
{
    // The width is widened to size_t before the product is formed, and the pixel count must match
    // exactly because the PNG writer trusts the dimensions it is given.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != std::size_t{image.width} * image.height)
        return false;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (std::uint32_t argb : image.pixels)
    {
        // Each cast keeps the low byte and alpha is dropped: 0x80FF4020 becomes FF, 40, 20.
        rgb.push_back(static_cast<std::uint8_t>(argb >> 16));
        rgb.push_back(static_cast<std::uint8_t>(argb >> 8));
        rgb.push_back(static_cast<std::uint8_t>(argb));
    }
    return stbi_write_png(path.c_str(), static_cast<int>(image.width), static_cast<int>(image.height), 3,
                          rgb.data(), static_cast<int>(image.width * 3)) != 0;
}

void ScreenshotAfterPresent(CDevice& device, int frame)
{
    const ScreenshotRequest request = ReadRequest();
    if (request.frames.count(frame) == 0)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    // A failed write is only reported on stderr; the caller gets no result.
    if (!testing::SaveScreenshot(&device, request.folder + name))
        std::fprintf(stderr, "screenshot of frame %d could not be written to %s\n", frame,
                     request.folder.c_str());
}
} // namespace d3d8
