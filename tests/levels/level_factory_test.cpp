// The level factory's built rows: after InstallLevelFactories the level manager builds the
// real class of each such row, with the profile's record when there is one and with a
// private fresh record (and one warning line) when there is none.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "core/level_manager.h"
#include "core/level_stand_ins.h"
#include "levels/level_factory.h"
#include "levels/story_levels.h"
#include "platform/render_test_support.h"

namespace {

// A manager whose "profile" hands out the records of one registry.
class RecordManager : public TLevelSceneGraphManager {
 public:
  TLevelSceneGraphSaveStateManager records;
  bool withProfile = true;

 protected:
  TBaseLevelSceneGraphSaveState* GetSaveState(int32_t slot) override {
    return withProfile ? records.GetSaveState(slot) : nullptr;
  }
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(LevelFactory, BuiltRowsMakeTheirOwnClassWithTheProfileRecordOrAPrivateOne) {
  InstallLevelFactories();
  TestLog log;
  int built = 0;
  for (const TLevelFactoryRow& row : LevelFactoryTable) {
    ASSERT_TRUE(row.Create) << row.File;
    for (bool withProfile : {true, false}) {
      RecordManager manager;
      manager.withProfile = withProfile;
      log.Restart();
      manager.LoadLevelIntoRAM(std::string("data\\") + row.File);
      TBaseLevelSceneGraph* level = manager.GetLevel(row.File, row.Location);
      ASSERT_NE(level, nullptr) << row.File;
      EXPECT_EQ(level->LevelKind(), row.Kind) << row.File;
      const std::string className = row.ClassName;
      EXPECT_EQ(typeid(*level).name(), std::to_string(className.size()) + className) << row.File;
      if (dynamic_cast<TLevelStandIn*>(level) != nullptr) continue;
      ++built;
      const std::string warning = className + " built without a save record";
      // A level without a record slot is built without one and says nothing.
      const bool keepsRecord = row.RecordSlot >= 0;
      EXPECT_EQ(Count(log.Text(), warning), withProfile || !keepsRecord ? 0u : 1u) << row.File << " " << log.Text();
    }
  }
  EXPECT_GE(built, 2);
}

TEST(LevelFactory, TheRoomKeepsTheProfileRecordItWasGiven) {
  InstallLevelFactories();
  RecordManager manager;
  manager.LoadLevelIntoRAM("data\\Underground1b.level");
  auto* room = dynamic_cast<TDozidazisRoomLevel*>(manager.GetLevel("Underground1b.level", "MAP_ROOM"));
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->SaveState(), manager.records.GetSaveState(EDozidaziRoom));
}
