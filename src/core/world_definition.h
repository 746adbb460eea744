#pragma once
// The world definition: every screen set of the game with what is loaded alongside it,
// read once from "data\WorldDefinition.ini". An entry's index is the screen set's id.
#include <cstdint>
#include <string>
#include <vector>

struct TScreenSetDefinition {
  std::string name;
  std::string filename;  // the .level file; its file-name part identifies the screen set
  std::vector<std::string> mediaSoundToPreload;
  std::vector<std::string> mediaVideoToPreload;
  std::string eventDefinition;  // sound event definition file
  std::string musicSequence;  // "INVALID" when none is named
};

constexpr int32_t MaxScreenSets = 100;
// Preload lists longer than these are refused (logged, the list left empty).
constexpr int32_t MaxSoundsToPreload = 1000;
constexpr int32_t MaxVideosToPreload = 100;

struct TWorldDefinition {
  int32_t numberOfScreenSets = 0;
  TScreenSetDefinition screenSet[MaxScreenSets];
};

extern TWorldDefinition WorldDefinition;

// Fills WorldDefinition from "data\WorldDefinition.ini" (loose file or archive). A file
// naming more than 100 screen sets keeps the first 100 (with a warning).
void LoadWorldDefinition();

// The default event definition of a screen-set file: "data\sfx\eventDefinitions\" + its
// file name without folders, every occurrence of its extension removed (ignoring case),
// + ".xml".
std::string DefaultEventDefinition(const std::string& levelFile);
