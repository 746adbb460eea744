#pragma once
// The vignette manager: open and loaded vignettes (close-up puzzles and notes).
//
// LEAST FORM: no vignette can be loaded yet, so none opens, the counts are 0 and the
// per-frame and shut-down steps have nothing to do. What already holds is the name
// table by which scripts name the kinds, and the part of opening that does not depend
// on a loaded vignette. The vignette framework replaces this file.
#include <array>
#include <string>
#include <vector>

#include "core/engine_interfaces.h"
#include "core/world.h"

class TVignetteManager : public IVignetteManager {
 public:
  // The name of each kind, indexed by kind; the last entry is the kind of no vignette.
  static constexpr int32_t kNoVignette = 64;
  static constexpr std::array<const char*, kNoVignette + 1> kVignetteNames = {
      "BellVignette",       "CardGame",          "CompassVignette",  "HexAim",
      "PedestalPanic",      "ComboLock",         "U1ScarfVignette",  "LionMouth",
      "FrankJournal",       "AlcoveNote",        "LionEye",          "TFSketches",
      "PieWhole",           "U2DragonCarving",   "TFFoyerNote",      "FanSchematic",
      "TFRabbinet",         "FirstBeacon",       "TFBridge",         "MusicStaff",
      "U1Popup",            "LDGriffinBook",     "LDDragonBook",     "LLibrarianEye",
      "LLibrarianDesk",     "Chalkboard",        "Kite",             "SIChest",
      "DozidaziRoomFish",   "RailTest",          "CRAttic",          "CRFallBook",
      "CRSpringBook",       "CRWinterBook",      "CRSummerBook",     "LBScrolls",
      "LBPopup",            "LCandleSolution",   "EPirateCardNote",  "LNet",
      "WCSundial",          "Frogs",             "LKeySketch",       "EFBoat",
      "LBPopupNote",        "LBPopupNote2",      "CelloPuzzle",      "BeaconGate",
      "BlueChild",          "OrangeChild",       "GreenChild",       "RedChild",
      "StainedGlassWindow", "TheaterCartDrawerVignette", "Sign",     "LDeskNote",
      "UndertakerNote",     "ToadPosterNote",    "CryptGateNote",    "U1Note",
      "Beacon2Note",        "LBookBridgeNote",   "LBookcaseNote",    "LBookcaseNote2",
      "NoVignette"};

  // The kinds a screen set hosts, in the order they are built, uploaded and released:
  // the first row of the screen-set table whose file name ends the level file's name
  // (compared exactly) gives them; a file that matches no row hosts none.
  static std::vector<int32_t> GetVignetteTypes(const std::string& levelFile);

  void Update() override {}
  void PrepDestroy() override {}
  int32_t GetNumOpenVignettes() const override { return 0; }
  int32_t GetNumPersistentVignettesOpen() const override { return 0; }
  void UnloadVignettes() override {}

  int32_t ConvertVignetteStringToType(const std::string& name) const override {
    for (int32_t kind = 0; kind <= kNoVignette; ++kind)
      if (name == kVignetteNames[static_cast<size_t>(kind)]) return kind;
    return kNoVignette;
  }
  // Opening ends the non-interactive mode and forgets the item under the mouse whether
  // or not a vignette of the kind is loaded; none is loaded yet.
  void OpenVignette(int32_t /*kind*/, int32_t /*opener*/) override {
    NonInteractive = false;
    ItemUnderMouse = -1;
  }
  // No vignette is ever open yet, so there is none to close.
  void CloseVignette(int32_t /*kind*/, bool /*force*/) override {}
};
