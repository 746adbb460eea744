#pragma once
// The counted menu screens tell the rest of the game that a menu is up: each adds one to
// NumMenusOpen when it starts to show and takes it away when it has closed; the world
// stops moving and hit-testing its items while MenuOpen holds. A screen keeps its own
// counted flag, so a second count in or out of the same screen changes nothing.

// Adds the screen to the count unless it is counted already.
void CountIn(bool& counted);
// Takes a counted screen off the count; when that brings the count to 0, MenuOpen is
// cleared. The count never goes below 0 (a count that would is logged and kept at 0).
void CountOut(bool& counted);
