#include "shell/GameLayers.h"

#include "audio/AudioLayer.h"
#include "input/InputLayer.h"

namespace
{
// The layers that have joined the game.
GameLayers JoinedLayers()
{
    GameLayers layers;
    WireInputLayer(layers);
    WireAudioLayer(layers);
    return layers;
}
} // namespace

GameLayers& Layers()
{
    static GameLayers layers = JoinedLayers();
    return layers;
}
