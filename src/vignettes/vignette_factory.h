#pragma once
// The vignette factory's table: for every kind that has a class, the class, the shape of
// its frame and its save record (NoRecord for the four kinds that keep none). Kind 1 has
// no class and no row: the factory builds nothing for it.
//
// The rules (FactoryBuilds): nothing without a current profile; a kind with a record is
// built with the profile's record unless that record is completed; the four kinds
// without a record are built every time; any other value builds nothing.
#include <array>
#include <cstdint>
#include <memory>

#include "core/save_state_registries.h"

class TVignette;

enum class TVignetteFrame { None, Persistent, Circle, Rectangle, Ellipse, CustomCollision };

// The record column of the kinds without one.
struct NoRecord;

// The kinds with a class of their own; a class's header is included by vignette_factory.cpp.
#define VIGNETTE_OWN_CLASS_ROWS(X) \
  X(EScarfVignette, TScarfVignette, CustomCollision, TScarfSaveState)              \
  X(ELionMouth, TLionMouthVignette, Rectangle, TLionMouthSaveState)                \
  X(EAlcoveNote, TAlcoveNoteVignette, Rectangle, NoRecord)                         \
  X(EU2DragonCarving, TU2DragonCarvingVignette, Circle, TU2DragonCarvingSaveState) \
  X(ETFFoyerNoteVignette, TTFFoyerNoteVignette, Rectangle, NoRecord)               \
  X(EFanSchematic, TFanSchematicVignette, Circle, TFanSchematicSaveState)          \
  X(ETFRabbinet, TTFRabbinetVignette, Circle, TTFRabbinetSaveState)              \
  X(EPedestalPanic, TPedestalPanicVignette, CustomCollision, TPedestalPanicSaveState) \
  X(EComboLock, TComboLockVignette, Circle, TComboLockSaveState)                  \
  X(EPieWhole, TPieWholeVignette, Circle, TPieWholeSaveState)                    \
  X(ETFBridge, TTFBridgeVignette, Circle, TTFBridgeSaveState)  \
  X(EFirstBeacon, TFirstBeaconVignette, Persistent, TFirstBeaconSaveState)         \
  X(EMusicStaff, TMusicStaffVignette, Rectangle, TMusicStaffSaveState)  \
  X(ELDGriffinBook, TLDGriffinBookVignette, CustomCollision, TLDGriffinBookSaveState) \
  X(ELDDragonBook, TLDDragonBookVignette, CustomCollision, TLDDragonBookSaveState)  \
  X(ELLibrarianEye, TLLibrarianEyeVignette, Persistent, TLLibrarianEyeSaveState)   \
  X(ELLibrarianDesk, TLLibrarianDeskVignette, Persistent, TLLibrarianDeskSaveState)  \
  X(EU1Popup, TU1PopupVignette, Persistent, TU1PopupSaveState) \
  X(EBellVignette, TBellVignette, Ellipse, TBellVignetteSaveState)                                                \
  X(ECompassVignette, TCompassVignette, Circle, TCompassVignetteSaveState)                                        \
  X(EHexAim, THexAimVignette, Circle, THexAimSaveState)                                                           \
  X(EFrankJournal, TFrankJournalVignette, Rectangle, TFrankJournalSaveState)                                      \
  X(ELionEye, TLionEyeVignette, Circle, TLionEyeSaveState)                                                        \
  X(ETFSketches, TTFSketchesVignette, Rectangle, TTFSketchesSaveState) \
  X(ELChalkboard, TLChalkboardVignette, Persistent, TLChalkboardSaveState) \
  X(EKite, TKBKiteVignette, Circle, TKBKiteSaveState)                                                 \
  X(ECRFallBook, TCRFallBookVignette, Ellipse, TCRFallBookSaveState)                                  \
  X(ECRSpringBook, TCRSpringBookVignette, Ellipse, TCRSpringBookSaveState)                            \
  X(ECRWinterBook, TCRWinterBookVignette, Ellipse, TCRWinterBookSaveState)                            \
  X(ECRSummerBook, TCRSummerBookVignette, Ellipse, TCRSummerBookSaveState) \
  X(ELBPopupNote, TLBPopupNoteVignette, Rectangle, TLBPopupNoteSaveState) \
  X(ELBPopupNote2, TLBPopupNote2Vignette, Rectangle, TLBPopupNote2SaveState) \
  X(EBlueChild, TBlueChildVignette, Rectangle, TBlueChildSaveState) \
  X(EOrangeChild, TOrangeChildVignette, Rectangle, TOrangeChildSaveState) \
  X(EGreenChild, TGreenChildVignette, Rectangle, TGreenChildSaveState) \
  X(ERedChild, TRedChildVignette, Rectangle, TRedChildSaveState) \
  X(ELDeskNote, TLDeskNoteVignette, Circle, TLDeskNoteSaveState) \
  X(EUndertakerNote, TUndertakerNoteVignette, Circle, TUndertakerNoteSaveState) \
  X(EToadPosterNote, TToadPosterNoteVignette, Circle, TToadPosterNoteSaveState) \
  X(ECryptGateNote, TCryptGateNoteVignette, Circle, TCryptGateNoteSaveState) \
  X(EU1Note, TU1NoteVignette, Circle, TU1NoteSaveState) \
  X(EBeacon2Note, TBeacon2NoteVignette, Circle, TBeacon2NoteSaveState) \
  X(ELBookBridgeNote, TLBookBridgeNoteVignette, Circle, TLBookBridgeNoteSaveState) \
  X(ELBookcaseNote, TLBookcaseNoteVignette, Circle, TLBookcaseNoteSaveState) \
  X(ELBookcaseNote2, TLBookcaseNote2Vignette, Circle, TLBookcaseNote2SaveState) \
  X(EFrogs, TFrogVignette, Persistent, TFrogSaveState) \
  X(EWCSundial, TWCSundialVignette, Rectangle, TWCSundialSaveState) \
  X(EEFBoat, TEFBoatVignette, Circle, TEFBoatSaveState) \
  X(ELKeySketch, TLKeySketchVignette, Circle, TLKeySketchSaveState) \
  X(ECelloPuzzle, TCelloPuzzleVignette, Rectangle, TCelloPuzzleSaveState) \
  X(EStainedGlassWindow, TWindowPuzzleVignette, Persistent, TWindowPuzzleSaveState) \
  X(ELBScrolls, TLBScrollsVignette, CustomCollision, TLBScrollsSaveState) \
  X(ELBPopup, TLBPopupVignette, Persistent, TLBPopupSaveState) \
  X(ESIChest, TSIChest, CustomCollision, TSIChestSaveState) \
  X(ELCandleSolution, TLCandleSolutionVignette, Circle, TLCandleSolutionSaveState) \
  X(EDozidaziRoomFish, TDozidaziRoomFishVignette, Persistent, NoRecord) \
  X(ERailTest, TRailTest, Circle, NoRecord) \
  X(ETheaterCartDrawerVignette, TTheaterCartDrawerVignette, CustomCollision, TTheaterCartDrawerVignetteSaveState) \
  X(EBeaconGate, TBeaconGateVignette, Circle, TBeaconGateSaveState) \
  X(ESign, TSignVignette, CustomCollision, TSignSaveState) \
  X(EPirateCardNote, TPirateCardNoteVignette, CustomCollision, TPirateCardNoteVignetteSaveState) \
  X(ELNet, TLNetVignette, Circle, TLNetSaveState) \
  X(ECRAttic, TCRAtticVignette, Persistent, TCRAtticSaveState)

#define VIGNETTE_FACTORY_ROWS(X) VIGNETTE_OWN_CLASS_ROWS(X)

struct TVignetteFactoryRow {
  int32_t kind = ENoVignette;
  const char* className = nullptr;  // null: the kind has no class
  TVignetteFrame frame = TVignetteFrame::None;
  bool hasRecord = false;
};

// The row of a kind; a row without a class for kinds without one and values outside 0..63.
TVignetteFactoryRow VignetteFactoryRow(int32_t kind);

// Builds the kind's class with the record (null for the kinds without one); null when
// the kind has no class. Does not ask FactoryBuilds.
std::unique_ptr<TVignette> BuildVignette(int32_t kind, TVignetteBaseSaveState* record);

// Whether the factory builds the kind, given the current profile's vignette records
// (null: no current profile).
bool FactoryBuilds(int32_t kind, const TVignetteSaveStateManager* records);
