#pragma once
// The ways a player can take through the world, read from the screen sets' own files: from
// a start place (a screen set and one of its locations), every item a player can click
// whose script leaves for another place (GotoScreenSet and its zoom, a cut-scene that ends
// in another screen set, MoveToLocation to another location of the same screen set) and
// every close-up it opens whose own way out leaves for another screen set. Words given at
// the command line (LAUNCH_LEVEL) are no way of the player's and are not followed.
// An item counts when it takes clicks (its script handles the click, it is active) and
// shows: from the start, or once a script of its screen set shows it. A close-up framed
// over its scene is left back into that scene and adds no way.
//
// The static check (sample_ways_test.cpp) finds the places no way leads back from; the
// program test (sample_play_test.cpp) walks the route that takes every way once.
//
// ReadExits reads every screen set of the world instead, launch words or not, and each of its
// exits (the items named TRANS_... and those that show a way-out cursor), shown or hidden: an
// exit that takes no click, or whose script leads to no place of the world, is a fault. The
// ways of the other items and of the level classes that lead on by their own code (a small
// table) tell whether the place an exit leads to has a way on.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/screen_set.h"

namespace sample_ways {

struct TPlace {
  std::string screenSet;  // its name in the world definition
  std::string location;
  bool operator<(const TPlace& other) const {
    return std::tie(screenSet, location) < std::tie(other.screenSet, other.location);
  }
  bool operator==(const TPlace& other) const = default;
  std::string Name() const { return screenSet + " " + location; }
};

// Test messages name the place.
inline void PrintTo(const TPlace& place, std::ostream* out) { *out << place.Name(); }

struct TWay {
  TPlace from, to;
  std::string item;  // what the player clicks
  float x = 0, y = 0;  // the item's centre, design-screen pixels
  std::string call;  // the call of its script that leads there
  bool exit = false;  // the item is an exit (IsExit)
};

// A screen set of the world definition: its name and its .level file.
struct TScreenSetFile {
  std::string name, file;
};

// Close-ups whose way out leaves for another screen set: their classes name the screen set
// and location (the close-up's exit press), which no data file shows.
inline const std::map<std::string, std::pair<std::string, std::string>>& CloseUpExits() {
  static const std::map<std::string, std::pair<std::string, std::string>> exits = {
      {"U1Popup", {"data\\Underground1b.level", "MAP_ROOM"}},
      {"LBPopup", {"data\\LibraryBook.level", "POPUPBOOK"}},
      {"FirstBeacon", {"data\\Ch2BeaconTop.level", "BEACON"}},
      {"StainedGlassWindow", {"data\\CryptInt.level", "INTERIOR"}},
      {"LLibrarianEye", {"data\\LibraryStatue.level", "CLOSE"}},
      {"LLibrarianDesk", {"data\\LibrarianDeskLongshot.level", "DESK"}},
      {"CRAttic", {"data\\ChildrensRoom.level", "LOC_1"}},
      {"Chalkboard", {"data\\Underground1.level", "MAP_ROOM"}}};
  return exits;
}

// Level classes whose own code leads to another screen set (a way out of their own, or
// the end of their puzzle), which no data file shows: the level's file and location, and
// the screen set's file and location it leads to.
struct TLevelExit {
  const char* file;
  const char* location;
  const char* toFile;
  const char* toLocation;
};
inline const std::vector<TLevelExit>& LevelExits() {
  static const std::vector<TLevelExit> exits = {
      {"PirateCard.level", "PIRATE", "DATA\\Shipwreck.level", "SHIPWRECK"},
      {"SecondBeaconVignette.level", "BEACON", "DATA\\Beacon2Top.level", "TOP"},
      {"TreeRoom.level", "TWEE", "data\\ChildrensRoom.level", "LOC_1"},
      {"Undertaker_Close.level", "UNDERTAKER", "data\\Dollmaker_Ext.level", "EXTERIOR"}};
  return exits;
}

// The cursor kinds that tell the player the pointer is over a way out: the four arrows,
// the four diagonals, in and out.
inline bool ShowsWayOut(uint8_t cursor) { return (cursor >= 2 && cursor <= 5) || (cursor >= 7 && cursor <= 12); }

// An exit by its name or by the cursor it shows.
inline bool IsExit(const std::string& key, uint8_t cursor) { return key.rfind("TRANS_", 0) == 0 || ShowsWayOut(cursor); }

inline std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class TWorldWays {
 public:
  TPlace start;
  std::set<TPlace> reached;
  std::vector<TWay> ways;  // every way out of a reached place
  std::map<TPlace, std::string> backdrop;  // the picture a reached place shows
  std::vector<std::string> faults;  // ways that lead to no place, and places whose ways the files cannot tell

  // Reads the world from `start`'s screen set and location on, the files read from the
  // content root.
  static TWorldWays Read(const std::vector<TScreenSetFile>& world, const TPlace& start) {
    TWorldWays out;
    out.start = start;
    out.world_ = world;
    std::deque<TPlace> open = {start};
    out.reached.insert(start);
    std::set<std::string> read;
    while (!open.empty()) {
      const TPlace place = open.front();
      open.pop_front();
      if (read.insert(place.screenSet).second) out.ReadScreenSet(place.screenSet, false);
      for (const TWay& way : out.ways)
        if (way.from == place && out.reached.insert(way.to).second) open.push_back(way.to);
    }
    // Ways read from a screen set's file start at every location of it, reached or not.
    std::erase_if(out.ways, [&](const TWay& way) { return out.reached.count(way.from) == 0; });
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    return out;
  }

  // Every exit of every screen set of the world, whatever shows it and whatever leads to
  // it: `faults` holds the exits that lead nowhere, `ways` where every item that takes clicks
  // leads, exit or not, shown or not.
  static TWorldWays ReadExits(const std::vector<TScreenSetFile>& world) {
    TWorldWays out;
    out.world_ = world;
    for (const TScreenSetFile& set : world) out.ReadScreenSet(set.name, true);
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    return out;
  }

  // The ways that take the player from `from` to `to` by the fewest clicks; none when no
  // way leads there.
  std::optional<std::vector<size_t>> Path(const TPlace& from, const TPlace& to) const {
    std::map<TPlace, size_t> cameBy;  // the way that first reached a place
    std::deque<TPlace> open = {from};
    std::set<TPlace> seen = {from};
    while (!open.empty() && seen.count(to) == 0) {
      const TPlace here = open.front();
      open.pop_front();
      for (size_t i = 0; i < ways.size(); ++i)
        if (ways[i].from == here && seen.insert(ways[i].to).second) {
          cameBy[ways[i].to] = i;
          open.push_back(ways[i].to);
        }
    }
    if (seen.count(to) == 0) return std::nullopt;
    std::vector<size_t> path;
    for (TPlace at = to; !(at == from); at = ways[cameBy.at(at)].from) path.push_back(cameBy.at(at));
    std::reverse(path.begin(), path.end());
    return path;
  }

  // The places an exit leads to that no way leads on from: the player would be left there
  // with the menu alone.
  std::vector<TPlace> DeadEnds() const {
    std::set<TPlace> ends;
    for (const TWay& way : ways)
      if (way.exit && std::none_of(ways.begin(), ways.end(), [&](const TWay& on) { return on.from == way.to; }))
        ends.insert(way.to);
    return {ends.begin(), ends.end()};
  }

  // The reached places from which no way leads back to the start.
  std::vector<TPlace> Traps() const {
    std::vector<TPlace> traps;
    for (const TPlace& place : reached)
      if (!Path(place, start)) traps.push_back(place);
    return traps;
  }

  // A walk from the start that takes every way at least once and ends at the start: each
  // way not yet taken is reached by the shortest path from where the walk is.
  std::vector<TWay> Route() const {
    std::vector<bool> taken(ways.size(), false);
    std::vector<TWay> route;
    TPlace here = start;
    const auto take = [&](const std::vector<size_t>& path) {
      for (size_t i : path) {
        taken[i] = true;
        route.push_back(ways[i]);
        here = ways[i].to;
      }
    };
    for (size_t i = 0; i < ways.size(); ++i) {
      if (taken[i]) continue;
      const std::optional<std::vector<size_t>> to = Path(here, ways[i].from);
      if (!to) continue;  // a trap lies on the way; Traps() names it
      take(*to);
      take({i});
    }
    if (const std::optional<std::vector<size_t>> back = Path(here, start)) take(*back);
    return route;
  }

 private:
  std::vector<TScreenSetFile> world_;

  const TScreenSetFile* ByName(const std::string& name) const {
    for (const TScreenSetFile& set : world_)
      if (set.name == name) return &set;
    return nullptr;
  }
  // The screen set a script's file names: its file name without folders, compared exactly,
  // as the change of screen set compares it.
  const TScreenSetFile* ByFile(const std::string& file) const {
    for (const TScreenSetFile& set : world_)
      if (FileNamePart(set.file) == FileNamePart(file)) return &set;
    return nullptr;
  }

  // The locations of a screen set and the one it opens on when the way names none that it
  // has (its stored current location), read from its file.
  bool Locations(const std::string& file, std::vector<std::string>& names, std::string& fallback) const {
    loadedScreenSetFile.clear();
    if (!LoadScreenSetFromFile(file) || CurrentScreenSet.nbLocations < 1) return false;
    for (int32_t i = 0; i < CurrentScreenSet.nbLocations; ++i)
      names.push_back(CurrentScreenSet.location[static_cast<size_t>(i)].key.key);
    const int32_t current = CurrentScreenSet.currentLocation;
    fallback = names[current >= 0 && current < CurrentScreenSet.nbLocations ? static_cast<size_t>(current) : 0];
    return true;
  }

  // Adds a way to another screen set's location, or a fault when there is none.
  void AddChange(const TPlace& from, const TItemCoreStuff& item, const std::string& call, const std::string& file,
                 const std::string& location) {
    const TScreenSetFile* target = ByFile(file);
    const std::string where = from.Name() + ": " + item.key.key + "'s " + call;
    if (target == nullptr) {
      faults.push_back(where + " leads to " + file + ", which no screen set of the world definition has");
      return;
    }
    std::vector<std::string> names;
    std::string fallback;
    if (!Locations(target->file, names, fallback)) {
      faults.push_back(where + " leads to " + target->file + ", which cannot be read or has no location");
      return;
    }
    // A location the screen set does not have (compared exactly) opens the one it is on.
    const bool named = std::find(names.begin(), names.end(), location) != names.end();
    AddWay(from, {target->name, named ? location : fallback}, item, call);
  }

  void AddWay(const TPlace& from, const TPlace& to, const TItemCoreStuff& item, const std::string& call) {
    if (from == to) return;
    ways.push_back({from, to, item.key.key, item.X * 1024.0f, item.Y * 768.0f, call,
                    IsExit(item.key.key, item.specificCursor)});
  }

  // Reads the ways out of a screen set: those a player can take (an item that takes clicks
  // and shows) or, with `exits`, every exit, shown or not.
  void ReadScreenSet(const std::string& name, bool exits) {
    const TScreenSetFile* set = ByName(name);
    if (set == nullptr) {
      faults.push_back(name + " is not a screen set of the world definition");
      return;
    }
    for (const TLevelFactoryRow& row : LevelFactoryTable)
      if (!exits && row.File != nullptr && FileNamePart(set->file) == row.File)
        faults.push_back(name + " is run by the level class " + row.ClassName +
                         ", whose code may lead on where the files do not show");
    loadedScreenSetFile.clear();
    if (!LoadScreenSetFromFile(set->file)) {
      faults.push_back(name + ": " + set->file + " cannot be read");
      return;
    }
    // What the ways need of the items, kept: reading a screen set a way leads to
    // replaces the current one.
    struct TClickable {
      TItemCoreStuff item;  // key, place and cursor only
      std::string script;
      bool usable;
    };
    const TLevelCoreStuff& level = CurrentScreenSet;
    std::vector<std::string> locations;
    for (int32_t i = 0; i < level.nbLocations; ++i) {
      const TLocationEntry& location = level.location[static_cast<size_t>(i)];
      locations.push_back(location.key.key);
      const int32_t visual = location.mainLayer.id;
      if (visual >= 0 && visual < level.nbVisuals)
        backdrop[{name, location.key.key}] = level.visual[static_cast<size_t>(visual)].filename;
    }
    // The items that some script of the screen set shows.
    std::set<std::string> shown;
    static const std::regex show(R"(SetItem(?:Active)?Visible\s*\(\s*'([^']+)'\s*,\s*true\s*\))", std::regex::icase);
    std::vector<TClickable> items;
    for (const TItemCoreStuff& item : level.item) {
      TClickable kept;
      kept.item.key = item.key;
      kept.item.location = item.location;
      kept.item.X = item.X, kept.item.Y = item.Y;
      kept.item.specificCursor = item.specificCursor;
      kept.script.assign(item.source.script.begin(), item.source.script.end());
      kept.usable = item.handleEvent[EVT_ONPHOTO] && item.active && item.location.id >= 0 &&
                    item.location.id < level.nbLocations;
      kept.item.visible = item.visible;
      for (std::sregex_iterator it(kept.script.begin(), kept.script.end(), show), end; it != end; ++it)
        shown.insert((*it)[1].str());
      items.push_back(std::move(kept));
    }
    for (const TClickable& clickable : items) {
      const TItemCoreStuff& item = clickable.item;
      if (exits) {
        if (!IsExit(item.key.key, item.specificCursor)) {
          // Not an exit, but a way on all the same where it leads elsewhere.
          if (clickable.usable) AddScriptWays(name, locations, item, clickable.script);
          continue;
        }
        const std::string where = name + ": the exit " + item.key.key;
        if (!clickable.usable) {
          faults.push_back(where + " takes no click");
          continue;
        }
        const size_t waysBefore = ways.size(), faultsBefore = faults.size();
        AddScriptWays(name, locations, item, clickable.script);
        if (ways.size() == waysBefore && faults.size() == faultsBefore)
          faults.push_back(where + " leads to no other place");
        continue;
      }
      if (!clickable.usable || (!item.visible && shown.count(item.key.key) == 0)) continue;
      AddScriptWays(name, locations, item, clickable.script);
    }
    if (!exits) return;
    for (const TLevelExit& exit : LevelExits()) {
      if (FileNamePart(set->file) != exit.file) continue;
      TItemCoreStuff level;
      level.key.key = std::string("the level of ") + exit.file;
      AddChange({name, exit.location}, level, "its own way out", exit.toFile, exit.toLocation);
    }
  }

  // The ways that the script of an item of the screen set `name` leads by.
  void AddScriptWays(const std::string& name, const std::vector<std::string>& locations, const TItemCoreStuff& item,
                     const std::string& script) {
    static const std::regex change(R"(GotoScreenSet(?:WithZoom)?\s*\(\s*'([^']*)'\s*,\s*'([^']*)')", std::regex::icase);
    static const std::regex cutscene(
        R"(PlayCutsceneGotoScreenSet\s*\(\s*'[^']*'\s*,[^,]*,[^,]*,\s*'([^']*)'\s*,\s*'([^']*)')", std::regex::icase);
    static const std::regex move(R"(MoveToLocation\s*\(\s*'([^']*)')", std::regex::icase);
    static const std::regex closeUp(R"(LaunchVignette\s*\(\s*'([^']*)')", std::regex::icase);
    const TPlace from{name, locations[static_cast<size_t>(item.location.id)]};
    for (const std::regex* pattern : {&change, &cutscene})
      for (std::sregex_iterator it(script.begin(), script.end(), *pattern), end; it != end; ++it)
        AddChange(from, item, it->str(), (*it)[1].str(), (*it)[2].str());
    for (std::sregex_iterator it(script.begin(), script.end(), move), end; it != end; ++it) {
      const std::string to = (*it)[1].str();
      if (std::find(locations.begin(), locations.end(), to) == locations.end())
        faults.push_back(from.Name() + ": " + item.key.key + "'s " + it->str() + " leads to no location of " + name);
      else
        AddWay(from, {name, to}, item, it->str());
    }
    for (std::sregex_iterator it(script.begin(), script.end(), closeUp), end; it != end; ++it) {
      const auto exit = CloseUpExits().find((*it)[1].str());
      if (exit != CloseUpExits().end())
        AddChange(from, item, it->str() + " and its way out", exit->second.first, exit->second.second);
    }
  }
};

}  // namespace sample_ways
