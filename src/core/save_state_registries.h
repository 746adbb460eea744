#pragma once
// The save-state registries of a profile: one save record per vignette kind and per
// level kind, kept for the whole game whether or not the puzzle or the level was ever
// visited. Puzzles and levels take their record from the registry when they are built and
// change it in place; the registries write every record into progress.save and read them
// back.
//
// The vignette section is tagged: each record follows its kind as a 4-byte integer, in
// increasing kind order, and the kind value 64 ends it. The level section is positional:
// the records of the filled slots in slot order, nothing else. Neither carries sizes, so
// each record must read exactly the bytes it wrote.
//
// Every vignette record begins with the same 11 bytes (TVignetteBaseSaveState: the
// completed and sparkle flags, then the skip gauge's 9 bytes); the levels with a skip
// gauge embed the 9-byte TSkipTimerSaveState in their own records. The record classes
// live in core/records/ so that a profile reads every record whatever layers are linked.
#include <array>
#include <cstdint>
#include <memory>

#include "core/vignette_kinds.h"

// The level kinds; the value is also the slot of the level's saved record.
enum EBaseLevelEnum : int32_t {
  EDozidaziRoom = 0,
  EPirateCard = 1,
  ELibraryAlley = 2,
  EKiteBoy = 3,
  EWindmillCityGardener = 4,
  EWindmillCitySunMoonDoor = 5,
  ELBookBridge = 6,
  ELTreeRoom = 7,
  ESecondBeacon = 8,
  EWindmillCity = 9,
  EToadPoster = 10,
  EViolinDoor = 11,
  EGraveyard = 12,
  EUndertaker = 13,
  EArtAlleyBeast = 14,
  EArtAlley = 15,
  ETheaterCart = 16,
  ECryptExt = 17,
  EIrisPhoenix = 18,
  EToadPosterClose = 19,
  ECh2Beacon = 20,
  ECh2Hub = 21,
  ECh2BeaconMid = 22,
  ECh3Hub = 23,
  EStatueBase = 24,
  ELibraryEntrance = 25,
  ECellDoor = 26,
  ENumLevels = 27
};

// The skip gauge's charge: milliseconds charged, milliseconds to full, and whether it
// charges (and shows). 9 bytes: two little-endian 32-bit floats and a flag byte.
class TSkipTimerSaveState {
 public:
  TSkipTimerSaveState() = default;
  virtual ~TSkipTimerSaveState() = default;
  TSkipTimerSaveState(const TSkipTimerSaveState&) = delete;
  TSkipTimerSaveState& operator=(const TSkipTimerSaveState&) = delete;

  virtual void Encode(int32_t handle, int32_t& position) const;
  virtual void Decode(int32_t handle, int32_t& position);

  float CurrSkipTime() const { return m_currSkipTime; }
  float MaxSkipTime() const { return m_maxSkipTime; }
  bool SkipActive() const { return m_skipActive; }

  float m_currSkipTime = 0.0f;
  float m_maxSkipTime = 60000.0f;
  bool m_skipActive = false;
};

// The base of every vignette record.
class TVignetteBaseSaveState {
 public:
  TVignetteBaseSaveState() : m_SkipTimerSaveState(std::make_unique<TSkipTimerSaveState>()) {}
  virtual ~TVignetteBaseSaveState() = default;
  TVignetteBaseSaveState(const TVignetteBaseSaveState&) = delete;
  TVignetteBaseSaveState& operator=(const TVignetteBaseSaveState&) = delete;

  // The completed flag, then the sparkle flag, one byte each, then the skip state: 11
  // bytes. A record class writes these first and then its own fields.
  virtual void Encode(int32_t handle, int32_t& position) const;
  virtual void Decode(int32_t handle, int32_t& position);
  // Completed := value; the sparkle shows while not completed.
  void SetCompleted(bool value);

  bool Completed() const { return m_Completed; }
  bool ShowSparkle() const { return m_ShowSparkle; }
  TSkipTimerSaveState* SkipTimerSaveState() const { return m_SkipTimerSaveState.get(); }

  bool m_Completed = false;
  bool m_ShowSparkle = true;
  std::unique_ptr<TSkipTimerSaveState> m_SkipTimerSaveState;
};

// The base of every level record: no fields, writes nothing.
class TBaseLevelSceneGraphSaveState {
 public:
  TBaseLevelSceneGraphSaveState() = default;
  virtual ~TBaseLevelSceneGraphSaveState() = default;
  TBaseLevelSceneGraphSaveState(const TBaseLevelSceneGraphSaveState&) = delete;
  TBaseLevelSceneGraphSaveState& operator=(const TBaseLevelSceneGraphSaveState&) = delete;

  virtual void Encode(int32_t /*handle*/, int32_t& /*position*/) const {}
  virtual void Decode(int32_t /*handle*/, int32_t& /*position*/) {}
};

// Every vignette kind that keeps a record, with its record class, in kind order.
#define VIGNETTE_SAVE_STATES(X)                                   \
  X(EBellVignette, TBellVignetteSaveState)                        \
  X(ECompassVignette, TCompassVignetteSaveState)                  \
  X(EHexAim, THexAimSaveState)                                    \
  X(EPedestalPanic, TPedestalPanicSaveState)                      \
  X(EComboLock, TComboLockSaveState)                              \
  X(EScarfVignette, TScarfSaveState)                              \
  X(ELionMouth, TLionMouthSaveState)                              \
  X(EFrankJournal, TFrankJournalSaveState)                        \
  X(ELionEye, TLionEyeSaveState)                                  \
  X(ETFSketches, TTFSketchesSaveState)                            \
  X(EPieWhole, TPieWholeSaveState)                                \
  X(EU2DragonCarving, TU2DragonCarvingSaveState)                  \
  X(EFanSchematic, TFanSchematicSaveState)                        \
  X(ETFRabbinet, TTFRabbinetSaveState)                            \
  X(EFirstBeacon, TFirstBeaconSaveState)                          \
  X(ETFBridge, TTFBridgeSaveState)                                \
  X(EMusicStaff, TMusicStaffSaveState)                            \
  X(EU1Popup, TU1PopupSaveState)                                  \
  X(ELDGriffinBook, TLDGriffinBookSaveState)                      \
  X(ELDDragonBook, TLDDragonBookSaveState)                        \
  X(ELLibrarianEye, TLLibrarianEyeSaveState)                      \
  X(ELLibrarianDesk, TLLibrarianDeskSaveState)                    \
  X(ELChalkboard, TLChalkboardSaveState)                          \
  X(EKite, TKBKiteSaveState)                                      \
  X(ESIChest, TSIChestSaveState)                                  \
  X(ECRAttic, TCRAtticSaveState)                                  \
  X(ECRFallBook, TCRFallBookSaveState)                            \
  X(ECRSpringBook, TCRSpringBookSaveState)                        \
  X(ECRWinterBook, TCRWinterBookSaveState)                        \
  X(ECRSummerBook, TCRSummerBookSaveState)                        \
  X(ELBScrolls, TLBScrollsSaveState)                              \
  X(ELBPopup, TLBPopupSaveState)                                  \
  X(ELCandleSolution, TLCandleSolutionSaveState)                  \
  X(EPirateCardNote, TPirateCardNoteVignetteSaveState)            \
  X(ELNet, TLNetSaveState)                                        \
  X(EWCSundial, TWCSundialSaveState)                              \
  X(EFrogs, TFrogSaveState)                                       \
  X(ELKeySketch, TLKeySketchSaveState)                            \
  X(EEFBoat, TEFBoatSaveState)                                    \
  X(ELBPopupNote, TLBPopupNoteSaveState)                          \
  X(ELBPopupNote2, TLBPopupNote2SaveState)                        \
  X(ECelloPuzzle, TCelloPuzzleSaveState)                          \
  X(EBeaconGate, TBeaconGateSaveState)                            \
  X(EBlueChild, TBlueChildSaveState)                              \
  X(EOrangeChild, TOrangeChildSaveState)                          \
  X(EGreenChild, TGreenChildSaveState)                            \
  X(ERedChild, TRedChildSaveState)                                \
  X(EStainedGlassWindow, TWindowPuzzleSaveState)                  \
  X(ETheaterCartDrawerVignette, TTheaterCartDrawerVignetteSaveState) \
  X(ESign, TSignSaveState)                                        \
  X(ELDeskNote, TLDeskNoteSaveState)                              \
  X(EUndertakerNote, TUndertakerNoteSaveState)                    \
  X(EToadPosterNote, TToadPosterNoteSaveState)                    \
  X(ECryptGateNote, TCryptGateNoteSaveState)                      \
  X(EU1Note, TU1NoteSaveState)                                    \
  X(EBeacon2Note, TBeacon2NoteSaveState)                          \
  X(ELBookBridgeNote, TLBookBridgeNoteSaveState)                  \
  X(ELBookcaseNote, TLBookcaseNoteSaveState)                      \
  X(ELBookcaseNote2, TLBookcaseNote2SaveState)

// Every level slot that keeps a record, with its record class, in slot order.
#define LEVEL_SAVE_STATES(X)                                                \
  X(EDozidaziRoom, TDozidazisRoomLevelSaveState)                            \
  X(EPirateCard, TPirateCardLevelSaveState)                                 \
  X(ELibraryAlley, TLibraryAlleyLevelSaveState)                             \
  X(EKiteBoy, TKiteBoySaveState)                                            \
  X(EWindmillCityGardener, TWindmillCityGardenerLevelSaveState)             \
  X(EWindmillCitySunMoonDoor, TWCSunMoonDoorLevelSaveState)                 \
  X(ELBookBridge, TLBookBridgeSaveState)                                    \
  X(ELTreeRoom, TLTreeRoomSaveState)                                        \
  X(ESecondBeacon, TSecondBeaconSaveState)                                  \
  X(EWindmillCity, TWindmillCityLevelSaveState)                             \
  X(EToadPoster, TToadPosterSaveState)                                      \
  X(EViolinDoor, TViolinDoorSaveState)                                      \
  X(EGraveyard, TGraveyardSaveState)                                        \
  X(EUndertaker, TUndertakerSaveState)                                      \
  X(EArtAlleyBeast, TArtAlleyBeastLevelSaveState)                           \
  X(EArtAlley, TArtAlleySaveState)                                          \
  X(ETheaterCart, TTheaterCartLevelSaveState)                               \
  X(ECryptExt, TCryptExtLevelSaveState)                                     \
  X(EIrisPhoenix, TIrisPhoenixSaveState)                                    \
  X(EToadPosterClose, TToadPosterCloseSaveState)                            \
  X(EStatueBase, TStatueBaseSaveState)                                      \
  X(ECellDoor, TCellDoorSaveState)

// The record classes of the close-ups and levels, each in its header of core/records/
// (after the base classes above, which they build on).
#include "core/records/chapter1_closeup_records.h"
#include "core/records/chapter1_more_records.h"
#include "core/records/pirate_card_records.h"
#include "core/records/skip_level_records.h"
#include "core/records/story_level_records.h"
#include "core/records/windmill_city_records.h"
#include "core/records/tree_room_records.h"
#include "core/records/underground_records.h"
#include "core/records/trace_records.h"
#include "core/records/beacon_staff_records.h"
#include "core/records/library_book_records.h"
#include "core/records/librarian_records.h"
#include "core/records/theater_cart_records.h"
#include "core/records/popup_book_records.h"
#include "core/records/second_beacon_records.h"
#include "core/records/chalkboard_records.h"
#include "core/records/art_alley_records.h"
#include "core/records/kite_book_records.h"
#include "core/records/closeups_one_records.h"
#include "core/records/frog_records.h"
#include "core/records/scroll_records.h"
#include "core/records/periphery_records.h"
#include "core/records/closeups_two_records.h"
#include "core/records/closeups_three_records.h"
#include "core/records/window_records.h"
#include "core/records/library_popup_records.h"
#include "core/records/closeups_four_records.h"

class TVignetteSaveStateManager {
 public:
  // Every record in its start state.
  TVignetteSaveStateManager();
  // The start states, then the stored records. A kind read outside 0..63 or without a
  // record raises EBinaryFormatRefused before it is used; a short file raises the file
  // layer's "Error reading out of EOF".
  static std::unique_ptr<TVignetteSaveStateManager> CreateDecode(int32_t handle, int32_t& position);
  TVignetteSaveStateManager(const TVignetteSaveStateManager&) = delete;
  TVignetteSaveStateManager& operator=(const TVignetteSaveStateManager&) = delete;

  void Init();
  // Null for a kind without a record and for any value outside 0..63.
  TVignetteBaseSaveState* GetSaveState(int32_t kind) const;
  bool GetIsComplete(int32_t kind) const;
  bool GetShowSparkle(int32_t kind) const;
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  std::array<std::unique_ptr<TVignetteBaseSaveState>, kNumVignetteTypes> m_SaveStates;
};

class TLevelSceneGraphSaveStateManager {
 public:
  TLevelSceneGraphSaveStateManager();
  static std::unique_ptr<TLevelSceneGraphSaveStateManager> CreateDecode(int32_t handle, int32_t& position);
  TLevelSceneGraphSaveStateManager(const TLevelSceneGraphSaveStateManager&) = delete;
  TLevelSceneGraphSaveStateManager& operator=(const TLevelSceneGraphSaveStateManager&) = delete;

  void Init();
  // Null for a slot without a record and for any value outside 0..26.
  TBaseLevelSceneGraphSaveState* GetSaveState(int32_t kind) const;
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  std::array<std::unique_ptr<TBaseLevelSceneGraphSaveState>, ENumLevels> m_SaveState;
};
