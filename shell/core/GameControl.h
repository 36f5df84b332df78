// What a screen may ask of the game: the next screen, and the end of the run.
#pragma once

// Asks for the screen of id at the next transition; returns id.
int SetNextScreen(int id);

// Closes the game window (the quit message is posted before it returns); GameLogic fails from then on.
void CloseGameWindow();
