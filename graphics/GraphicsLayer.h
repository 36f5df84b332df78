// Connects the shell's graphics hooks to the graphics layer.
#pragma once

struct GameLayers;

void WireGraphicsLayer(GameLayers& layers);
