// The sample as a world a player walks: from the study, where a new game starts, every
// way a player can take (doors and gates, the items' changes of screen set, the close-ups'
// ways out) leads to places that each have a way on or back, so that the study can always
// be reached again. A place no way leads out of keeps the player for good; only a new
// player would get out. The check reads the files only; the walk itself is the program
// test SampleWaysProgram (sample_play_test.cpp). Beside it, every exit of every screen set,
// the rooms that only launch words open included, leads somewhere that has a way on.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/screen_set.h"
#include "core/world_definition.h"
#include "platform/os/content_path.h"
#include "vignettes/vignette_manager.h"
#include "sample_ways.h"
#include "test_support.h"

namespace sample_ways_test {
namespace {

using sample_ways::TPlace;
using sample_ways::TScreenSetFile;
using sample_ways::TWay;
using sample_ways::TWorldWays;

std::string Describe(const std::vector<TWay>& ways, const TPlace& from) {
  std::string text;
  for (const TWay& way : ways)
    if (way.from == from) text += "\n  " + way.item + " -> " + way.to.Name();
  return text.empty() ? " no way out" : text;
}

class SampleWorldWays : public ::testing::Test {
 protected:
  void TearDown() override {
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    SetContentRoot("");
  }
  // The sample's screen sets, as its world definition lists them.
  static std::vector<TScreenSetFile> SampleWorld() {
    SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
    LoadWorldDefinition();
    std::vector<TScreenSetFile> world;
    for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets; ++i)
      world.push_back({WorldDefinition.screenSet[i].name, WorldDefinition.screenSet[i].filename});
    return world;
  }
};

TEST_F(SampleWorldWays, EveryPlaceReachedFromTheStudyHasAWayBackToIt) {
  const std::vector<TScreenSetFile> world = SampleWorld();
  ASSERT_GE(world.size(), 50u) << "the world definition was read";
  ASSERT_EQ(world.front().name, "STUDY") << "a new game starts in the first screen set";
  const TWorldWays ways = TWorldWays::Read(world, {"STUDY", "Main"});
  for (const std::string& fault : ways.faults) ADD_FAILURE() << fault;
  for (const TPlace& trap : ways.Traps())
    ADD_FAILURE() << trap.Name() << " is reached from the study, but no way leads back from it:"
                  << Describe(ways.ways, trap);
  // The check saw the doors: the study's two rooms and the garden, each left by a door.
  for (const TPlace& place : {TPlace{"STUDY", "Alcove"}, TPlace{"GARDEN", "Main"}})
    EXPECT_EQ(ways.reached.count(place), 1u) << place.Name() << " is reached";
  EXPECT_GE(ways.ways.size(), 5u);
  for (const TPlace& place : ways.reached)
    EXPECT_EQ(ways.backdrop.count(place), 1u) << place.Name() << " shows a picture of its own";
}

// Every exit of every screen set of the sample (the items named TRANS_... and those that
// show a way-out cursor), in the rooms that only launch words open too, and whether a script
// or a level shows it or not, takes a click and leads to a place of the sample; and the place
// it leads to has a way on, so that no exit leaves the player where only the menu leads out.
TEST_F(SampleWorldWays, EveryExitOfEveryScreenSetLeadsToAPlaceWithAWayOn) {
  const std::vector<TScreenSetFile> world = SampleWorld();
  ASSERT_GE(world.size(), 50u) << "the world definition was read";
  const TWorldWays exits = TWorldWays::ReadExits(world);
  for (const std::string& fault : exits.faults) ADD_FAILURE() << fault;
  for (const TPlace& end : exits.DeadEnds())
    ADD_FAILURE() << "an exit leads to " << end.Name() << ", from which no way leads on";
  // The ways on that only a level's code takes are those of level classes of the engine.
  for (const sample_ways::TLevelExit& exit : sample_ways::LevelExits())
    EXPECT_TRUE(std::any_of(LevelFactoryTable.begin(), LevelFactoryTable.end(),
                            [&](const TLevelFactoryRow& row) {
                              return row.File != nullptr && std::string(row.File) == exit.file &&
                                     std::string(row.Location) == exit.location;
                            }))
        << exit.file << " is run by a level class at " << exit.location;
  // The check saw the exits that the levels show once their story allows it.
  const struct {
    const char* from;
    const char* item;
    TPlace to;
  } expected[] = {{"ARTALLEYBEAST", "TRANS_ExteriorToTheaterAlley", {"THEATERALLEY", "Main"}},
                  {"ARTALLEYBEAST", "TRANS_ToCryptExt", {"CRYPTEXT", "DOOR"}},
                  {"CRYPTEXT", "TRANS_DoorToCryptInt", {"CRYPTINT", "INTERIOR"}},
                  {"LIBRARYALLEY", "TRANS_AlleyToBoy", {"LIBRARYBOY", "BOY"}},
                  {"THEATERCART", "TRANS_ToDollMakerExt", {"DOLLMAKER_EXT", "EXTERIOR"}},
                  {"STUDY", "DoorToAlcove", {"STUDY", "Alcove"}}};
  for (const auto& row : expected)
    EXPECT_TRUE(std::any_of(exits.ways.begin(), exits.ways.end(),
                            [&](const TWay& way) {
                              return way.exit && way.from.screenSet == row.from && way.item == row.item &&
                                     way.to == row.to;
                            }))
        << row.from << "'s " << row.item << " leads to " << row.to.Name();
}

// The close-ups whose way out the check follows by its table are close-ups of the engine,
// and lead to screen sets that the sample has. (Two name a location that the sample's
// screen set does not have, the chalkboard's and the librarian desk's: the change then
// opens the location the screen set is on, as the check takes it.)
TEST_F(SampleWorldWays, TheCloseUpExitsLeadToPlacesOfTheSample) {
  SampleWorld();
  for (const auto& [closeUp, target] : sample_ways::CloseUpExits()) {
    SCOPED_TRACE(closeUp);
    bool known = false;
    for (int32_t kind = 0; kind < TVignetteManager::kNoVignette; ++kind)
      known |= TVignetteManager::ConvertVignetteTypeToString(kind) == closeUp;
    EXPECT_TRUE(known) << "a close-up of the engine";
    bool found = false;
    for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets && !found; ++i) {
      if (sample_ways::FileNamePart(WorldDefinition.screenSet[i].filename) != sample_ways::FileNamePart(target.first))
        continue;
      found = true;
      loadedScreenSetFile.clear();
      EXPECT_TRUE(LoadScreenSetFromFile(WorldDefinition.screenSet[i].filename)) << target.first;
    }
    EXPECT_TRUE(found) << target.first << " is a screen set of the sample";
  }
}

// The check on a small world of its own: a room whose door leads to a yard with no way
// out, a door that shows only once a script shows it, a door that nothing shows, a way to a
// file that is not there, and one to a location that is not (which opens the location the
// screen set is on).
class WaysCheck : public SampleWorldWays {
 protected:
  TempDir folder;
  void SetUp() override { SetContentRoot(folder.path()); }
  // Writes a screen set with one location per name and the items (key, location index,
  // visible, script); every item takes clicks unless `adjust` changes it.
  void WriteSet(const std::string& file, const std::vector<std::string>& locations,
                const std::vector<std::tuple<std::string, int32_t, bool, std::string>>& items,
                const std::function<void(TItemCoreStuff&)>& adjust = nullptr) {
    CurrentScreenSet = TLevelCoreStuff();
    TLevelCoreStuff& level = CurrentScreenSet;
    level.nbVisuals = 1;
    level.visual[0] = TVisualEntry{TKeyWord{"Backdrop", 0}, "data\\backdrop.jpg", false};
    level.nbLocations = static_cast<int32_t>(locations.size());
    for (size_t i = 0; i < locations.size(); ++i) {
      level.location[i].key = TKeyWord{locations[i], static_cast<int32_t>(i)};
      level.location[i].mainLayer = TKeyWord{"Backdrop", 0};
    }
    level.defaultLocation = TKeyWord{locations.front(), 0};
    for (const auto& [key, location, visible, script] : items) {
      TItemCoreStuff item;
      item.key = TKeyWord{key, 0};
      item.location = TKeyWord{locations[static_cast<size_t>(location)], location};
      item.visible = visible;
      item.active = true;
      item.handleEvent[EVT_ONPHOTO] = true;
      item.source.script.assign(script.begin(), script.end());
      item.source.size = static_cast<int32_t>(script.size());
      item.X = 0.5f, item.Y = 0.5f;
      if (adjust) adjust(item);
      level.item.push_back(std::move(item));
    }
    level.nbItems = static_cast<int32_t>(level.item.size());
    std::filesystem::create_directories(folder.path() + "/data");
    ASSERT_TRUE(SaveScreenSetToFile(folder.path() + "/data/" + file));
    loadedScreenSetFile.clear();
  }
  static std::string Click(const std::string& call) {
    return "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  " + call + ";\r\nend;\r\n\r\nbegin\r\nend.\r\n";
  }
  const std::vector<TScreenSetFile> world = {{"ROOM", "data\\Room.level"}, {"YARD", "data\\Yard.level"},
                                             {"SHED", "data\\Shed.level"}};
};

TEST_F(WaysCheck, ATrapAHiddenDoorAndWaysToNowhereAreFound) {
  WriteSet("Room.level", {"Main", "Back"},
           {{"ToBack", 0, true, Click("MoveToLocation('Back', 'RIGHT', '', 1.0, 'TRANSITION_TYPE_ACC_DEC')")},
            {"ToMain", 1, true, Click("MoveToLocation('Main', 'LEFT', '', 1.0, 'TRANSITION_TYPE_ACC_DEC')")},
            {"ToYard", 1, true, Click("GotoScreenSet('data\\Yard.level', 'Main')")},
            {"ToNowhere", 0, true, Click("GotoScreenSet('data\\Cellar.level', 'Main')")},
            {"ToNoRoom", 0, true, Click("GotoScreenSet('data\\Shed.level', 'Loft')")}});
  // The yard's way back shows only once its switch is clicked; its way to the shed never
  // shows.
  WriteSet("Yard.level", {"Main"},
           {{"Switch", 0, true, Click("SetItemVisible('Gate', true)")},
            {"Gate", 0, false, Click("GotoScreenSet('data\\Room.level', 'Main')")},
            {"ShedDoor", 0, false, Click("GotoScreenSet('data\\Shed.level', 'Main')")}});
  WriteSet("Shed.level", {"Main"}, {{"ShedExit", 0, true, Click("GotoScreenSet('data\\Room.level', 'Back')")}});
  TWorldWays ways = TWorldWays::Read(world, {"ROOM", "Main"});
  EXPECT_TRUE(ways.Traps().empty()) << "the yard's gate leads back once shown";
  EXPECT_EQ(ways.reached, (std::set<TPlace>{{"ROOM", "Main"}, {"ROOM", "Back"}, {"YARD", "Main"}, {"SHED", "Main"}}))
      << "the yard's shed door never shows; the way to the shed's loft opens the shed";
  ASSERT_EQ(ways.faults.size(), 1u);
  EXPECT_NE(ways.faults[0].find("Cellar.level, which no screen set"), std::string::npos) << ways.faults[0];
  // The route takes every way and ends where it started.
  const std::vector<TWay> route = ways.Route();
  ASSERT_FALSE(route.empty());
  EXPECT_EQ(route.front().from, (TPlace{"ROOM", "Main"}));
  EXPECT_EQ(route.back().to, (TPlace{"ROOM", "Main"}));
  for (size_t i = 1; i < route.size(); ++i) EXPECT_EQ(route[i].from, route[i - 1].to) << "step " << i;
  for (const TWay& way : ways.ways)
    EXPECT_NE(std::find_if(route.begin(), route.end(), [&](const TWay& step) { return step.item == way.item; }),
              route.end())
        << way.item << " is on the route";

  // Without its switch the yard keeps the player, and so does a shed without its exit.
  WriteSet("Yard.level", {"Main"}, {{"Gate", 0, false, Click("GotoScreenSet('data\\Room.level', 'Main')")}});
  WriteSet("Shed.level", {"Main"}, {});
  ways = TWorldWays::Read(world, {"ROOM", "Main"});
  EXPECT_EQ(ways.Traps(), (std::vector<TPlace>{{"SHED", "Main"}, {"YARD", "Main"}}));
}

// The exits check on a small world: every exit counts, shown or not and reached or not; one
// that takes no click, leads nowhere, to a file no screen set has or to where it stands is
// named; an item that is no exit may lead nowhere; a place an exit leads to that has no way
// on is a dead end.
TEST_F(WaysCheck, EveryExitLeadsSomewhereOrIsNamed) {
  constexpr uint8_t kOut = 12, kRight = 3, kHand = 14;
  const std::map<std::string, uint8_t> cursors = {{"ToBack", kRight}, {"Arch", kOut}, {"Switch", kHand},
                                                  {"Gate", kOut}};
  const auto cursor = [&](TItemCoreStuff& item) {
    const auto it = cursors.find(item.key.key);
    if (it != cursors.end()) item.specificCursor = it->second;
    if (item.key.key == "Arch") item.handleEvent[EVT_ONPHOTO] = false;
  };
  const std::string idle = "begin\r\nend.\r\n";
  WriteSet("Room.level", {"Main", "Back"},
           {{"ToBack", 0, true, Click("MoveToLocation('Back', 'RIGHT', '', 1.0, 'TRANSITION_TYPE_ACC_DEC')")},
            {"TRANS_ToYard", 1, false, Click("GotoScreenSet('data\\Yard.level', 'Main')")},
            {"TRANS_Dead", 0, true, idle},
            {"Arch", 0, true, Click("GotoScreenSet('data\\Yard.level', 'Main')")},
            {"TRANS_ToCellar", 0, true, Click("GotoScreenSet('data\\Cellar.level', 'Main')")},
            {"TRANS_Here", 0, true, Click("GotoScreenSet('data\\Room.level', 'Main')")},
            {"Switch", 0, true, idle}},
           cursor);
  // Launch words alone open the yard; its gate leads back, its other exit to a shed with no
  // way out.
  WriteSet("Yard.level", {"Main"},
           {{"Gate", 0, true, Click("GotoScreenSet('data\\Room.level', 'Main')")},
            {"TRANS_ToShed", 0, true, Click("GotoScreenSet('data\\Shed.level', 'Main')")}},
           cursor);
  WriteSet("Shed.level", {"Main"}, {{"Switch", 0, true, idle}}, cursor);
  const TWorldWays exits = TWorldWays::ReadExits(world);
  const std::vector<std::string> faults = {
      "ROOM: the exit TRANS_Dead leads to no other place", "ROOM: the exit Arch takes no click",
      "ROOM Main: TRANS_ToCellar's GotoScreenSet('data\\Cellar.level', 'Main' leads to data\\Cellar.level, which no "
      "screen set of the world definition has",
      "ROOM: the exit TRANS_Here leads to no other place"};
  EXPECT_EQ(exits.faults, faults);
  std::set<std::string> leading;
  for (const TWay& way : exits.ways) leading.insert(way.item + (way.exit ? " exit" : "") + " -> " + way.to.Name());
  EXPECT_EQ(leading, (std::set<std::string>{"ToBack exit -> ROOM Back", "TRANS_ToYard exit -> YARD Main",
                                            "Gate exit -> ROOM Main", "TRANS_ToShed exit -> SHED Main"}));
  EXPECT_EQ(exits.DeadEnds(), (std::vector<TPlace>{{"SHED", "Main"}}));
}

}  // namespace
}  // namespace sample_ways_test
