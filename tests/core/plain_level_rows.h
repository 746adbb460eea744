#pragma once
// Plain levels for chosen rows of the level factory, for the lifetime of the object. The
// core tests build levels through the factory without the hand-written level classes
// (those install their constructors at start-up, from the levels): a row given here builds
// a TPlainLevel under the row's location and kind, with the record it is handed. The
// rows' own constructors come back afterwards.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/level_base.h"
#include "core/level_manager.h"

// A level with no behaviour of its own that keeps the save record it was given.
class TPlainLevel : public TBaseLevelSceneGraph {
 public:
  TPlainLevel(const std::string& locationName, EBaseLevelEnum kind, TBaseLevelSceneGraphSaveState* record)
      : TBaseLevelSceneGraph(locationName, kind), m_Record(record) {}
  TBaseLevelSceneGraphSaveState* Record() const { return m_Record; }

 private:
  TBaseLevelSceneGraphSaveState* m_Record;  // the profile's, not owned
};

class PlainLevelRows {
 public:
  PlainLevelRows(std::initializer_list<const char*> files) {
    for (const char* file : files) {
      for (TLevelFactoryRow& row : LevelFactoryTable) {
        if (std::string(row.File) != file) continue;
        saved_.emplace_back(&row, row.Create);
        const std::string location = row.Location;
        const EBaseLevelEnum kind = row.Kind;
        row.Create = [location, kind](TBaseLevelSceneGraphSaveState* record) -> std::unique_ptr<TBaseLevelSceneGraph> {
          return std::make_unique<TPlainLevel>(location, kind, record);
        };
      }
    }
  }
  ~PlainLevelRows() {
    for (auto& [row, create] : saved_) row->Create = std::move(create);
  }
  PlainLevelRows(const PlainLevelRows&) = delete;
  PlainLevelRows& operator=(const PlainLevelRows&) = delete;

 private:
  std::vector<std::pair<TLevelFactoryRow*, std::function<std::unique_ptr<TBaseLevelSceneGraph>(
                                               TBaseLevelSceneGraphSaveState*)>>>
      saved_;
};
