// Connects the shell's audio hooks to the game's music and effect players.
#pragma once

struct GameLayers;

void WireAudioLayer(GameLayers& layers);
