#include "shell/ScreenFactory.h"

#include "mission/Mission.h"
#include "screens/Advertisement.h"
#include "screens/ConfigScreen.h"
#include "screens/Credits.h"
#include "screens/Presentation.h"
#include "screens/Results.h"
#include "screens/TitleScreen.h"
#include "shell/core/GameState.h"
#include "shell/core/Screen.h"
#include "shell/testing.h"

#include <array>

namespace
{
constexpr int kIdCount = 8;

std::array<ScreenMaker, kIdCount>& RegisteredMakers()
{
    static std::array<ScreenMaker, kIdCount> makers;
    return makers;
}

// The game's own screen classes by id. Each screen class joins this table when it is written; an id
// whose class is not written yet makes nothing, and the transition to it fails.
CScreen* MakeGameScreen(int id)
{
    switch (id)
    {
    case SCREEN_SPLASH:
        return new CSplash;
    case SCREEN_CONFIG:
        return new CConfig;
    case SCREEN_MISSION:
        return new CMission;
    case SCREEN_PRESENTATION:
        return new CPresentation;
    case SCREEN_RESULTS:
        return new CResults;
    case SCREEN_CREDITS:
        return new CCredits;
    case SCREEN_ADVERTISEMENT:
        return new CAdvertisement;
    default:
        return nullptr;
    }
}
} // namespace

bool IsScreenId(int id)
{
    return id >= 0 && id < kIdCount && id != 6;
}

CScreen* CreateScreen(int id)
{
    if (!IsScreenId(id))
        return nullptr;
    if (const ScreenMaker& maker = RegisteredMakers()[static_cast<std::size_t>(id)])
        return maker();
    return MakeGameScreen(id);
}

void RegisterScreen(int id, ScreenMaker maker)
{
    if (IsScreenId(id))
        RegisteredMakers()[static_cast<std::size_t>(id)] = std::move(maker);
}

// The first screen, the presentation, exists before WinMain runs.
namespace
{
[[maybe_unused]] const bool g_firstScreenMade =
    (GameState::CurrentScreen = CreateScreen(SCREEN_PRESENTATION), true);
}
