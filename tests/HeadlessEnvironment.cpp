// Linked into every test executable: SDL runs headless (offscreen video, the dummy audio device)
// unless the environment already chose drivers. CTest's environment property cannot carry both
// settings through test discovery, so the executables set them themselves.
#include <cstdlib>

namespace
{
const bool headless = []
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
} // namespace
