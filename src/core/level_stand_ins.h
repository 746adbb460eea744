#pragma once
// Stand-ins for the level classes of the factory table until the levels are written:
// each carries its class name, registers its location and kind, and keeps the save record
// it was given. The levels replace them row by row (LevelFactoryTable); every row is built
// now, and the plain TLevelStandIn serves the core tests, which load rows without the levels.
#include "core/level_base.h"

class TLevelStandIn : public TBaseLevelSceneGraph {
 public:
  TLevelStandIn(const std::string& locationName, EBaseLevelEnum kind, TBaseLevelSceneGraphSaveState* record)
      : TBaseLevelSceneGraph(locationName, kind), m_Record(record) {}
  TBaseLevelSceneGraphSaveState* Record() const { return m_Record; }

 private:
  TBaseLevelSceneGraphSaveState* m_Record;  // the profile's, not owned
};

// The rows of the factory table, in table order: file, class, location, record slot
// (-1: none), kind. A row written X(...) gets a stand-in class here; a row written B(...)
// is built in src/levels/, which defines the class and installs its constructor at
// start-up (InstallLevelFactories), so here the class is only declared.
#define LEVEL_FACTORY_ROWS(X, B)                                                               \
  B("Underground1b.level", TDozidazisRoomLevel, "MAP_ROOM", 0, EDozidaziRoom)                 \
  B("PirateCard.level", TPirateCardLevel, "PIRATE", 1, EPirateCard)                           \
  B("CellDoor.level", TCellDoorLevel, "CELL_DOOR", 26, ECellDoor)                             \
  B("LibraryAlley.level", TLibraryAlleyLevel, "ALLEY", 2, ELibraryAlley)                      \
  B("LibraryBoy.level", TKiteBoyLevel, "BOY", 3, EKiteBoy)                                    \
  B("WindmillCity.level", TWindmillCityLevel, "WINDMILLCITY", 9, EWindmillCity)               \
  B("WindmillCityGardener.level", TWindmillCityGardenerLevel, "GARDENER", 4, EWindmillCityGardener) \
  B("WindmillCitySunMoonDoor.level", TWCSunMoonDoorLevel, "SUNMOONDOOR", 5, EWindmillCitySunMoonDoor) \
  B("LibraryBasement.level", TLBookBridgeLevel, "BOOK_BRIDGE", 6, ELBookBridge)               \
  B("TreeRoom.level", TLTreeRoomVignette, "TWEE", 7, ELTreeRoom)                              \
  B("SecondBeaconVignette.level", TSecondBeaconVignette, "BEACON", 8, ESecondBeacon)          \
  B("ToadPoster.level", TToadPosterLevel, "CAVE", 10, EToadPoster)                            \
  B("ViolinDoor.level", TViolinDoorLevel, "VIOLIN_DOOR", 11, EViolinDoor)                     \
  B("Graveyard.level", TGraveyardLevel, "BKG", 12, EGraveyard)                                \
  B("Undertaker_Close.level", TUndertakerLevel, "UNDERTAKER", 13, EUndertaker)                \
  B("ArtAlleyBeast.level", TArtAlleyBeastLevel, "EXTERIOR", 14, EArtAlleyBeast)               \
  B("ArtAlley.level", TArtAlleyLevel, "PATH", 15, EArtAlley)                                  \
  B("TheaterCart.level", TTheaterCartLevel, "CART", 16, ETheaterCart)                         \
  B("CryptExt.level", TCryptExtLevel, "DOOR", 17, ECryptExt)                                  \
  B("Beacon3Iris.level", TIrisPhoenixLevel, "TOP", 18, EIrisPhoenix)                          \
  B("ToadClose.level", TToadPosterCloseLevel, "CLOSE", 19, EToadPosterClose)                  \
  B("Ch2Beacon.level", TCh2BeaconLevel, "BASE", -1, ECh2Beacon)                               \
  B("Chapter2Hub.level", TCh2HubLevel, "HUB", -1, ECh2Hub)                                    \
  B("Ch2BeaconMid.level", TCh2BeaconMidLevel, "MID", -1, ECh2BeaconMid)                       \
  B("Chapter3Hub.level", TCh3HubLevel, "HUB", -1, ECh3Hub)                                    \
  B("StatueBase.level", TStatueBaseLevel, "STATUEBASE", 24, EStatueBase)                      \
  B("LibraryEntrance.level", TLibraryEntranceLevel, "DOORS", -1, ELibraryEntrance)

#define LEVEL_STAND_IN_CLASS(File, Class, Location, Slot, Kind) \
  class Class final : public TLevelStandIn {                    \
   public:                                                      \
    using TLevelStandIn::TLevelStandIn;                         \
  };
#define LEVEL_BUILT_CLASS(File, Class, Location, Slot, Kind) class Class;
LEVEL_FACTORY_ROWS(LEVEL_STAND_IN_CLASS, LEVEL_BUILT_CLASS)
#undef LEVEL_STAND_IN_CLASS
#undef LEVEL_BUILT_CLASS
