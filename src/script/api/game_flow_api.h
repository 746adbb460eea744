#pragma once
// Script API functions that steer the game's run as a whole.

// Ends the game after the current frame: the program then saves and shuts down in its
// usual order, as when the window is closed.
void ExitGame();
