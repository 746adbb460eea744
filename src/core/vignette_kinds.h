#pragma once
// The close-up kinds, kept apart from the records so that a table of kinds can name them
// without reading every record class.
#include <cstdint>
#include <iterator>

// Every close-up (vignette) kind, one row each: its number, its enumerator and its name (the
// name scripts and the log use). The number indexes the vignette tables and is the tag of
// the kind's record in progress.save, whose close-up list ends with the number 64: the 64
// kinds fill it, so a 65th kind would change the stored file. The other tables of a kind
// (its record below, its class and frame in vignettes/vignette_factory.h, the screen sets
// that host it in vignettes/vignette_manager.cpp) name it by its enumerator, and the
// compiler checks them against each other.
#define VIGNETTE_KINDS(X) \
  X(0, EBellVignette, "BellVignette")                            \
  X(1, ECardGame, "CardGame")                                    \
  X(2, ECompassVignette, "CompassVignette")                      \
  X(3, EHexAim, "HexAim")                                        \
  X(4, EPedestalPanic, "PedestalPanic")                          \
  X(5, EComboLock, "ComboLock")                                  \
  X(6, EScarfVignette, "U1ScarfVignette")                        \
  X(7, ELionMouth, "LionMouth")                                  \
  X(8, EFrankJournal, "FrankJournal")                            \
  X(9, EAlcoveNote, "AlcoveNote")                                \
  X(10, ELionEye, "LionEye")                                     \
  X(11, ETFSketches, "TFSketches")                               \
  X(12, EPieWhole, "PieWhole")                                   \
  X(13, EU2DragonCarving, "U2DragonCarving")                     \
  X(14, ETFFoyerNoteVignette, "TFFoyerNote")                     \
  X(15, EFanSchematic, "FanSchematic")                           \
  X(16, ETFRabbinet, "TFRabbinet")                               \
  X(17, EFirstBeacon, "FirstBeacon")                             \
  X(18, ETFBridge, "TFBridge")                                   \
  X(19, EMusicStaff, "MusicStaff")                               \
  X(20, EU1Popup, "U1Popup")                                     \
  X(21, ELDGriffinBook, "LDGriffinBook")                         \
  X(22, ELDDragonBook, "LDDragonBook")                           \
  X(23, ELLibrarianEye, "LLibrarianEye")                         \
  X(24, ELLibrarianDesk, "LLibrarianDesk")                       \
  X(25, ELChalkboard, "Chalkboard")                              \
  X(26, EKite, "Kite")                                           \
  X(27, ESIChest, "SIChest")                                     \
  X(28, EDozidaziRoomFish, "DozidaziRoomFish")                   \
  X(29, ERailTest, "RailTest")                                   \
  X(30, ECRAttic, "CRAttic")                                     \
  X(31, ECRFallBook, "CRFallBook")                               \
  X(32, ECRSpringBook, "CRSpringBook")                           \
  X(33, ECRWinterBook, "CRWinterBook")                           \
  X(34, ECRSummerBook, "CRSummerBook")                           \
  X(35, ELBScrolls, "LBScrolls")                                 \
  X(36, ELBPopup, "LBPopup")                                     \
  X(37, ELCandleSolution, "LCandleSolution")                     \
  X(38, EPirateCardNote, "EPirateCardNote")                      \
  X(39, ELNet, "LNet")                                           \
  X(40, EWCSundial, "WCSundial")                                 \
  X(41, EFrogs, "Frogs")                                         \
  X(42, ELKeySketch, "LKeySketch")                               \
  X(43, EEFBoat, "EFBoat")                                       \
  X(44, ELBPopupNote, "LBPopupNote")                             \
  X(45, ELBPopupNote2, "LBPopupNote2")                           \
  X(46, ECelloPuzzle, "CelloPuzzle")                             \
  X(47, EBeaconGate, "BeaconGate")                               \
  X(48, EBlueChild, "BlueChild")                                 \
  X(49, EOrangeChild, "OrangeChild")                             \
  X(50, EGreenChild, "GreenChild")                               \
  X(51, ERedChild, "RedChild")                                   \
  X(52, EStainedGlassWindow, "StainedGlassWindow")               \
  X(53, ETheaterCartDrawerVignette, "TheaterCartDrawerVignette") \
  X(54, ESign, "Sign")                                           \
  X(55, ELDeskNote, "LDeskNote")                                 \
  X(56, EUndertakerNote, "UndertakerNote")                       \
  X(57, EToadPosterNote, "ToadPosterNote")                       \
  X(58, ECryptGateNote, "CryptGateNote")                         \
  X(59, EU1Note, "U1Note")                                       \
  X(60, EBeacon2Note, "Beacon2Note")                             \
  X(61, ELBookBridgeNote, "LBookBridgeNote")                     \
  X(62, ELBookcaseNote, "LBookcaseNote")                         \
  X(63, ELBookcaseNote2, "LBookcaseNote2")

enum TVignetteType : int32_t {
#define VIGNETTE_KIND_ENUMERATOR(Number, Kind, Name) Kind = Number,
  VIGNETTE_KINDS(VIGNETTE_KIND_ENUMERATOR)
#undef VIGNETTE_KIND_ENUMERATOR
  ENoVignette = 64  // no kind; in progress.save it ends the vignette records
};
constexpr int32_t kNumVignetteTypes = 64;

// The rows run 0, 1, ... 63 without a gap, so every number below 64 is a kind.
namespace vignette_kinds_detail {
constexpr int32_t kNumbers[] = {
#define VIGNETTE_KIND_NUMBER(Number, Kind, Name) Number,
    VIGNETTE_KINDS(VIGNETTE_KIND_NUMBER)
#undef VIGNETTE_KIND_NUMBER
};
constexpr bool NumbersRunFromZero() {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kNumbers)); ++i)
    if (kNumbers[i] != i) return false;
  return true;
}
}  // namespace vignette_kinds_detail
static_assert(std::size(vignette_kinds_detail::kNumbers) == kNumVignetteTypes && vignette_kinds_detail::NumbersRunFromZero(),
              "the close-up kinds are numbered 0 to 63 in row order");
