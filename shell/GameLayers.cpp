/*
 * Holds the one shared GameLayers, built on the first call.
 */
#include "shell/GameLayers.h"

GameLayers& Layers()
{
    static GameLayers layers;
    return layers;
}
