#pragma once
// The hint item: the screen set's HintItem is the item a hint points at (-1 none). Each
// location lists its hint steps in order; the selection walks them and picks the item
// to point at, and an item whose script handles "ONHINT" decides for itself what its
// chosen step does. Main thread only.
#include <cstdint>

// The last hint step chosen without "ONHINT" (its index in the current location's
// steps), -1 none; cleared together with HintItem.
extern int32_t ChosenHintStep;

// Walks the current location's hint steps and returns the item to point at (-1 none).
// A step is eligible when its tested item is visible and active, it needs no lens, its
// value and path tests give what the step expects, the player holds its tool (when it
// names one) and not yet the item it points at. The lowest order wins; on equal orders
// the first eligible step. A step whose tested item or pointed-at item is not an item of
// the screen set, or whose value test would read a variable outside the item's 64, is
// never eligible. The argument is not used.
int32_t ComputeHintItem(bool unused);
// A click on the hint item: the steps are walked again (their "ONHINT" handlers run, the
// result is dropped), then HintItem and the chosen step are cleared.
void ProcessHintedItem();
// The scene screen's hint render, after the scene: the hint marker has no picture, so
// nothing is drawn.
void RenderHintItem();
