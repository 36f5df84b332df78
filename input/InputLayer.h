// Connects the shell's input hooks to the game's input owner.
#pragma once

struct GameLayers;

void WireInputLayer(GameLayers& layers);
