// Message boxes: always one line on stderr ("caption: text"), and an SDL message box when there is a
// display to show it on. Tests record the boxes instead of showing them.
#include "platform/win32/detail.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/testing.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace
{
bool g_record = false;
std::vector<win32test::MessageBoxRecord> g_boxes;

bool DisplayAvailable()
{
    const bool videoUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    const char* driver = videoUp ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0))
        return false;
    return videoUp || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}
} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "";
    std::fprintf(stderr, "%s: %s\n", title.c_str(), OneLine(body).c_str());
    std::fflush(stderr);
    if (g_record)
    {
        g_boxes.push_back({body, title, flags, owner});
        return IDOK;
    }
    if (DisplayAvailable())
    {
        // A hidden owner would hide its box too on some window managers.
        SDL_Window* parent = win32test::IsWindowShown(owner) ? win32::SdlWindowOf(owner) : nullptr;
        const Uint32 kind = (flags & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        SDL_ShowSimpleMessageBox(kind, title.c_str(), body.c_str(), parent);
    }
    return IDOK;
}

void win32test::RecordMessageBoxes(bool record)
{
    g_record = record;
}

const std::vector<win32test::MessageBoxRecord>& win32test::MessageBoxes()
{
    return g_boxes;
}

void win32::detail::ResetMessageBoxes()
{
    g_record = false;
    g_boxes.clear();
}
