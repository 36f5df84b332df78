// Whether the OpenGL renderer runs on a graphics processor or on the main processor, and what the
// adapter offers of anisotropic filtering because of it. The driver is asked first, through its
// window system: GLX_MESA_query_renderer on X11, the software-device mark of EGL's device query
// elsewhere. A driver's "not accelerated" decides; otherwise the renderer's name does.
#include "platform/d3d8/Objects.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace d3d8
{
namespace
{
// The window-system names and values this file uses, as the GLX and EGL registries define them.
constexpr int kGlxScreen = 0x800C;
constexpr int kGlxRendererAccelerated = 0x8186;
constexpr std::int32_t kEglExtensions = 0x3055;
constexpr std::int32_t kEglDevice = 0x322C;

// Whether a space-separated extension list holds the name.
bool HasExtension(const char* list, std::string_view name)
{
    if (list == nullptr)
        return false;
    std::string_view rest(list);
    while (!rest.empty())
    {
        const std::size_t end = std::min(rest.find(' '), rest.size());
        if (rest.substr(0, end) == name)
            return true;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

template <typename Function> Function Lookup(const char* name)
{
    return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

std::optional<bool> GlxSaysAccelerated()
{
    using GetCurrent = void* (*)();
    using QueryContext = int (*)(void*, void*, int, int*);
    using QueryExtensions = const char* (*)(void*, int);
    using QueryRenderer = int (*)(int, unsigned int*);
    const auto currentDisplay = Lookup<GetCurrent>("glXGetCurrentDisplay");
    const auto currentContext = Lookup<GetCurrent>("glXGetCurrentContext");
    const auto queryContext = Lookup<QueryContext>("glXQueryContext");
    const auto queryExtensions = Lookup<QueryExtensions>("glXQueryExtensionsString");
    if (!currentDisplay || !currentContext || !queryContext || !queryExtensions)
        return std::nullopt;
    void* display = currentDisplay();
    void* context = currentContext();
    int screen = 0;
    if (display == nullptr || context == nullptr || queryContext(display, context, kGlxScreen, &screen) != 0)
        return std::nullopt;
    if (!HasExtension(queryExtensions(display, screen), "GLX_MESA_query_renderer"))
        return std::nullopt;
    const auto queryRenderer = Lookup<QueryRenderer>("glXQueryCurrentRendererIntegerMESA");
    unsigned int accelerated = 0;
    if (!queryRenderer || !queryRenderer(kGlxRendererAccelerated, &accelerated))
        return std::nullopt;
    return accelerated != 0;
}

// EGL names the device behind a display; Mesa marks its processor-run device as software. Any
// other device may still be a software fallback on a real card's display, so it tells nothing.
std::optional<bool> EglSaysAccelerated()
{
    using GetCurrentDisplay = void* (*)();
    using QueryString = const char* (*)(void*, std::int32_t);
    using QueryDisplayAttrib = unsigned int (*)(void*, std::int32_t, std::intptr_t*);
    using QueryDeviceString = const char* (*)(void*, std::int32_t);
    const auto currentDisplay = Lookup<GetCurrentDisplay>("eglGetCurrentDisplay");
    const auto queryString = Lookup<QueryString>("eglQueryString");
    if (!currentDisplay || !queryString)
        return std::nullopt;
    void* display = currentDisplay();
    if (display == nullptr || !HasExtension(queryString(nullptr, kEglExtensions), "EGL_EXT_device_query"))
        return std::nullopt;
    const auto queryDisplayAttrib = Lookup<QueryDisplayAttrib>("eglQueryDisplayAttribEXT");
    const auto queryDeviceString = Lookup<QueryDeviceString>("eglQueryDeviceStringEXT");
    std::intptr_t device = 0;
    if (!queryDisplayAttrib || !queryDeviceString || !queryDisplayAttrib(display, kEglDevice, &device) ||
        device == 0)
        return std::nullopt;
    if (HasExtension(queryDeviceString(reinterpret_cast<void*>(device), kEglExtensions),
                     "EGL_MESA_device_software"))
        return false;
    return std::nullopt;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}
} // namespace

std::optional<bool> QueryDriverAcceleration()
{
    const char* video = SDL_GetCurrentVideoDriver();
    if (video != nullptr && std::strcmp(video, "x11") == 0 &&
        !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE))
        return GlxSaysAccelerated();
    return EglSaysAccelerated();
}

bool NamesSoftwareRasteriser(std::string_view renderer)
{
    // Mesa's processor-run rasterisers, also under zink over lavapipe ("zink (llvmpipe ...)") and
    // d3d12 over Windows' software adapter; hardware drivers built on LLVM name the chip, never
    // "llvmpipe".
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader",
                                  "microsoft basic render driver"})
        if (ContainsIgnoringCase(renderer, name))
            return true;
    return false;
}

bool IsSoftwareRenderer(std::optional<bool> driverSaysAccelerated, std::string_view renderer)
{
    // A driver that says it runs on the processor is believed. One that says "accelerated" may be a
    // virtual GPU passing the work to its host's renderer (virgl names itself after it, "virgl
    // (llvmpipe ...)"), so a processor-run rasteriser in the name still wins.
    const bool driverSaysSoftware = driverSaysAccelerated.has_value() && !*driverSaysAccelerated;
    return driverSaysSoftware || NamesSoftwareRasteriser(renderer);
}

void SetAnisotropyCaps(D3DCAPS8& caps, bool software, float driverMaximum)
{
    caps.MaxAnisotropy = software ? 1 : static_cast<DWORD>(std::max(1.0f, driverMaximum));
    if (caps.MaxAnisotropy > 1)
        return;
    caps.RasterCaps &= ~D3DPRASTERCAPS_ANISOTROPY;
    caps.TextureFilterCaps &= ~(D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC);
}
} // namespace d3d8
