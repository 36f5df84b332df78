// LoadLibraryA loads nothing. The game's one probe asks whether the platform it needs is there; here
// that is whether SDL's video and audio start. A probe handle keeps them started until FreeLibrary.
#include "platform/win32/detail.h"
#include "platform/win32/testing.h"

#include <SDL.h>

#include <cstdio>
#include <set>

namespace
{
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_AUDIO;
bool g_fail = false;
std::set<std::uintptr_t> g_probes;
std::uintptr_t g_nextProbe = 0x2000;
} // namespace

HMODULE LoadLibraryA(LPCSTR fileName)
{
    if (!fileName || g_fail)
        return nullptr;
    if (SDL_InitSubSystem(kSubsystems) != 0)
    {
        std::fprintf(stderr, "LoadLibraryA(%s): the platform does not start: %s\n", fileName, SDL_GetError());
        return nullptr;
    }
    const std::uintptr_t probe = g_nextProbe++;
    g_probes.insert(probe);
    return reinterpret_cast<HMODULE>(probe);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!g_probes.erase(reinterpret_cast<std::uintptr_t>(module)))
        return FALSE;
    SDL_QuitSubSystem(kSubsystems);
    return TRUE;
}

void win32test::FailLibraryProbe(bool fail)
{
    g_fail = fail;
}

void win32::detail::ResetLibraryProbe()
{
    g_fail = false;
    for (std::size_t i = 0; i < g_probes.size(); ++i)
        SDL_QuitSubSystem(kSubsystems);
    g_probes.clear();
}
