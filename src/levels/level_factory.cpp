/*
 * Gives rows of LevelFactoryTable their Create function, the one that builds a level.
 * InstallLevelFactories calls Install once per level class; Install finds the row by class name
 * and stores a function with the level and record types fixed in it. No level is built here: that
 * happens when Create is later called with a record, which is cast to the level's record type and
 * handed to its constructor. The table must already hold a row for a class, as none is added.
 */
#include "levels/level_factory.h"

#include <cstring>
#include <type_traits>

#include "core/level_manager.h"
#include "levels/gardener_level.h"
#include "levels/pirate_card_level.h"
#include "levels/story_levels.h"
#include "levels/cell_door_level.h"
#include "levels/graveyard_level.h"
#include "levels/toad_poster_level.h"
#include "levels/sun_moon_door_level.h"
#include "levels/tree_room_level.h"
#include "levels/trace_closeup_levels.h"
#include "levels/undertaker_level.h"
#include "levels/library_entrance_level.h"
#include "levels/theater_cart_level.h"
#include "levels/second_beacon_level.h"
#include "levels/art_alley_beast_level.h"
#include "levels/art_alley_level.h"
#include "levels/crypt_ext_level.h"
#include "levels/violin_door_level.h"
#include "levels/statue_base_level.h"
#include "levels/windmill_city_level.h"
#include "levels/sky_levels.h"

namespace {

// The row's constructor: the level with the profile's record of its slot (a record of
// another class counts as none).
// TRecord void: the level keeps no record and is built without one.
template <class TLevel, class TRecord>
void Install(const char* className) {
  for (TLevelFactoryRow& row : LevelFactoryTable) {
    // strcmp compares the characters, case included, not the pointers. The first matching row is
    // filled and the search ends there.
    if (std::strcmp(row.ClassName, className) != 0) continue;
    // The function captures nothing: both types are fixed at compile time, so className is not
    // needed after Install returns.
    row.Create = [](TBaseLevelSceneGraphSaveState* record) -> std::unique_ptr<TBaseLevelSceneGraph> {
      // The branch not taken is not compiled for these types, so a level with TRecord void needs
      // no constructor that takes a record.
      if constexpr (std::is_void_v<TRecord>) {
        (void)record;
        return std::make_unique<TLevel>();
      } else {
        // The cast yields null both for a null record and for one of another class, so the level's
        // constructor must accept null.
        return std::make_unique<TLevel>(dynamic_cast<TRecord*>(record));
      }
    };
    return;
  }
  LogError(std::string("Level factory: no row for ") + className);
}

}  // namespace

// The compiler does not check the string against the level type. A misspelt name is logged as
// having no row, and the other rows are still installed.
void InstallLevelFactories() {
  Install<TDozidazisRoomLevel, TDozidazisRoomLevelSaveState>("TDozidazisRoomLevel");
  Install<TLibraryAlleyLevel, TLibraryAlleyLevelSaveState>("TLibraryAlleyLevel");
  Install<TKiteBoyLevel, TKiteBoySaveState>("TKiteBoyLevel");
  Install<TLBookBridgeLevel, TLBookBridgeSaveState>("TLBookBridgeLevel");
  Install<TPirateCardLevel, TPirateCardLevelSaveState>("TPirateCardLevel");
  Install<TToadPosterLevel, TToadPosterSaveState>("TToadPosterLevel");
  Install<TGraveyardLevel, TGraveyardSaveState>("TGraveyardLevel");
  Install<TCellDoorLevel, TCellDoorSaveState>("TCellDoorLevel");
  Install<TWindmillCityGardenerLevel, TWindmillCityGardenerLevelSaveState>("TWindmillCityGardenerLevel");
  Install<TWCSunMoonDoorLevel, TWCSunMoonDoorLevelSaveState>("TWCSunMoonDoorLevel");
  Install<TLTreeRoomVignette, TLTreeRoomSaveState>("TLTreeRoomVignette");
  Install<TUndertakerLevel, TUndertakerSaveState>("TUndertakerLevel");
  Install<TIrisPhoenixLevel, TIrisPhoenixSaveState>("TIrisPhoenixLevel");
  Install<TToadPosterCloseLevel, TToadPosterCloseSaveState>("TToadPosterCloseLevel");
  Install<TLibraryEntranceLevel, void>("TLibraryEntranceLevel");
  Install<TTheaterCartLevel, TTheaterCartLevelSaveState>("TTheaterCartLevel");
  Install<TSecondBeaconVignette, TSecondBeaconSaveState>("TSecondBeaconVignette");
  Install<TArtAlleyBeastLevel, TArtAlleyBeastLevelSaveState>("TArtAlleyBeastLevel");
  Install<TArtAlleyLevel, TArtAlleySaveState>("TArtAlleyLevel");
  Install<TCryptExtLevel, TCryptExtLevelSaveState>("TCryptExtLevel");
  Install<TViolinDoorLevel, TViolinDoorSaveState>("TViolinDoorLevel");
  Install<TStatueBaseLevel, TStatueBaseSaveState>("TStatueBaseLevel");
  Install<TWindmillCityLevel, TWindmillCityLevelSaveState>("TWindmillCityLevel");
  Install<TCh2BeaconLevel, void>("TCh2BeaconLevel");
  Install<TCh2HubLevel, void>("TCh2HubLevel");
  Install<TCh2BeaconMidLevel, void>("TCh2BeaconMidLevel");
  Install<TCh3HubLevel, void>("TCh3HubLevel");
}
