#pragma once
// The level display cache: the current screen set's images and compiled item scripts.
//
// LEAST FORM: one entry, the current screen set, loaded at once by LoadLevelData on the
// main thread (its images read and uploaded, its scripts compiled); no neighbours are
// preloaded and nothing is purged. The level display cache proper replaces this file.
#include <string>
#include <vector>

#include "platform/render/sprite.h"

// One sprite per visual of the current screen set, in visual order.
extern std::vector<TSprite> LevelVisualSprites;

void CreateLevelCache();
void clearLevelCache();
// Loads the current screen set's images and compiles its item scripts.
void LoadLevelData();
// Releases the current screen set's images from video memory (they stay in memory).
void ClearLevelData();
// The level file of the current level display; empty when none is on display.
std::string CurrentLevelDisplayFile();
// Presents one black frame with the turning loading symbol (waiting for a loading job).
void ManageAndRenderWaitingFrame();
