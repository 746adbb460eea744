#include "vignettes/vignette_manager.h"

namespace {

struct TScreenSetVignettes {
  const char* fileEnd;
  std::vector<int32_t> kinds;
};

// The rows in the order they are tested; only the end of the level file's name counts,
// compared exactly (letter case included).
const std::vector<TScreenSetVignettes>& ScreenSetTable() {
  static const std::vector<TScreenSetVignettes> table = {
      {"Underground1.level", {6, 59}},
      {"Underground1a.level", {7, 10}},
      {"Underground1b.level", {8, 19}},
      {"Underground2.level", {12, 13}},
      {"Underground2b.level", {4}},
      {"CardGame.level", {1}},
      {"Shipwreck.level", {5, 15, 27}},
      {"TowerFoyer.level", {9, 18, 16}},
      {"TowerFoyerWall.level", {11}},
      {"U1Popup.level", {20}},
      {"LibraryEntrance.level", {21, 22}},
      {"LibraryBoy.level", {26}},
      {"LibrarianDesk.level", {24}},
      {"LibrarianEye.level", {23}},
      {"Ch2BeaconVignette.level", {17}},
      {"SecondBeaconVignette.level", {60}},
      {"Chalkboard.level", {25}},
      {"TreeRoom.level", {42}},
      {"ChildrensRoom.level", {31, 32, 34, 33}},
      {"CRAttic.level", {30}},
      {"LibraryBasement.level", {35, 61}},
      {"LibraryBottom.level", {39, 62, 63}},
      {"LibraryPopupBook.level", {36, 44, 45}},
      {"LibrarianDeskLongshot.level", {37, 55}},
      {"PirateCard.level", {38}},
      {"WindmillCity.level", {40}},
      {"EnchantedForest.level", {43}},
      {"Frogs.level", {41}},
      {"TheaterAlley.level", {46}},
      {"Beacon2Bottom.level", {47}},
      {"ViolinDoor.level", {48, 49, 50, 51}},
      {"StainedGlassWindow.level", {52}},
      {"Dollmaker_Ext.level", {53}},
      {"ArtAlleyBeast.level", {54}},
      {"Undertaker_Close.level", {56}},
      {"ToadClose.level", {57}},
      {"CryptExt.level", {58}},
  };
  return table;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<int32_t> TVignetteManager::GetVignetteTypes(const std::string& levelFile) {
  for (const TScreenSetVignettes& row : ScreenSetTable())
    if (EndsWith(levelFile, row.fileEnd)) return row.kinds;
  return {};
}
