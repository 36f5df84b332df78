// The one audio output shared by the sound-effect and music stand-ins. The first user opens it (an
// SDL audio device fed from the mixer, or under test the offline mixer) and the last user to let go
// closes it.
#pragma once

#include "platform/dmusic/Mixer.h"

#include <memory>

namespace mixer
{

constexpr int kOutputRate = 44100;

// The shared mixer, opening the output when nobody holds it; null when no audio device can be
// opened.
std::shared_ptr<Mixer> AcquireOutput();

} // namespace mixer
