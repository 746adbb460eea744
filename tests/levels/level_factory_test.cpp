// The two factories of content classes: after InstallLevelFactories the level manager
// builds the real class of every row of its table, with the profile's record when there is
// one and with a private fresh record (and one warning line) when there is none; and the
// vignette factory builds every kind's own class. A row that builds anything else (a
// placeholder, another row's class, nothing) fails here.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "core/app_main.h"
#include "core/level_manager.h"
#include "core/save_state_registries.h"
#include "levels/level_factory.h"
#include "levels/story_levels.h"
#include "platform/main_thread.h"
#include "platform/os/content_path.h"
#include "platform/render_test_support.h"
#include "platform/utilities.h"
#include "support/engine_fixture.h"
#include "vignettes/vignette.h"
#include "vignettes/vignette_factory.h"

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

// The class of an object as written in the source.
std::string ClassOf(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  const std::string out = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return out;
}

}  // namespace

TEST(LevelFactory, EveryRowMakesItsOwnClassWithTheProfileRecordOrAPrivateOne) {
  InstallLevelFactories();
  TestLog log;
  std::set<std::string> classes;
  for (const TLevelFactoryRow& row : LevelFactoryTable) {
    SCOPED_TRACE(row.File);
    ASSERT_TRUE(row.Create) << "the levels install a constructor for every row";
    const std::string className = row.ClassName;
    EXPECT_TRUE(classes.insert(className).second) << "two rows name " << className;
    for (bool withProfile : {true, false}) {
      RecordManager manager;
      manager.withProfile = withProfile;
      log.Restart();
      manager.LoadLevelIntoRAM(std::string("data\\") + row.File);
      TBaseLevelSceneGraph* level = manager.GetLevel(row.File, row.Location);
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->LevelKind(), row.Kind);
      EXPECT_EQ(ClassOf(typeid(*level)), className);
      // A level without a record slot is built without one and says nothing; one with a
      // slot says once that it keeps a record of its own.
      const std::string warning = className + " built without a save record";
      const bool keepsRecord = row.RecordSlot >= 0;
      EXPECT_EQ(Count(log.Text(), warning), withProfile || !keepsRecord ? 0u : 1u) << log.Text();
    }
  }
  EXPECT_EQ(classes.size(), static_cast<size_t>(ENumLevels));
}

TEST(LevelFactory, TheRoomKeepsTheProfileRecordItWasGiven) {
  InstallLevelFactories();
  RecordManager manager;
  manager.LoadLevelIntoRAM("data\\Underground1b.level");
  auto* room = dynamic_cast<TDozidazisRoomLevel*>(manager.GetLevel("Underground1b.level", "MAP_ROOM"));
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->SaveState(), manager.records.GetSaveState(EDozidaziRoom));
}

// Every kind with a class builds that class (built as the loading thread builds it, with
// the profile's record of the kind), every other value builds nothing.
TEST(CloseUpFactory, EveryKindMakesItsOwnClass) {
  RecordMainThread();
  InstallLayerCallbacks();
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  engine_fixture::BuildEngine();
  TestLog log;
  {
    TVignetteSaveStateManager records;
    std::set<std::string> classes;
    for (int32_t kind = -1; kind <= kNumVignetteTypes; ++kind) {
      SCOPED_TRACE(kind);
      const TVignetteFactoryRow row = VignetteFactoryRow(kind);
      std::unique_ptr<TVignette> built = BuildVignette(kind, records.GetSaveState(kind));
      if (row.className == nullptr) {
        EXPECT_EQ(built, nullptr);
        continue;
      }
      ASSERT_NE(built, nullptr);
      EXPECT_EQ(ClassOf(typeid(*built)), row.className);
      EXPECT_EQ(built->m_VignetteType, kind);
      EXPECT_TRUE(classes.insert(row.className).second) << "two kinds name " << row.className;
    }
    // Every kind but the card game has a class of its own.
    EXPECT_EQ(classes.size(), static_cast<size_t>(kNumVignetteTypes - 1));
  }
  engine_fixture::FreeEngine();
  SetContentRoot("");
}
