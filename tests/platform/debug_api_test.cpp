// The script API functions the engine calls for developer feedback and sound events.
#include "script/api/debug_api.h"

#include <gtest/gtest.h>

#include "core/app_main.h"
#include "render_test_support.h"

namespace {

TEST(DebugApi, DebugLogAppendsWithTheLineSeparator) {
  DebugText.clear();
  DebugLog("first");
  DebugLog("");
  DebugLog("second");
  // The empty message adds neither text nor a separator; otherwise two separators would stand
  // between the words.
  EXPECT_EQ(DebugText, "first\xA7second\xA7");
  DebugText.clear();
}

TEST(DebugApi, UserDebugValueIsReplaced) {
  SetUserDebugValue("one");
  SetUserDebugValue("two");
  EXPECT_EQ(UserDebugValue, "two");
  SetUserDebugValue("");
  EXPECT_EQ(UserDebugValue, "");
}

TEST(DebugApi, UnknownSoundEventIsAWarning) {
  InstallLayerCallbacks();
  TestLog log;
  // Supplies a full path with backslashes, while the warning expected below names only its last
  // part, Attic.level.
  CurrentScreenSetName = [] { return std::string("data\\levels\\Attic.level"); };
  PlaySoundEvent("SFX_Door");
  // Installs the callbacks again before the checks, so the screen name set above does not stay
  // behind for later tests.
  InstallLayerCallbacks();
  EXPECT_TRUE(log.Has("== WARNING ==:"));
  EXPECT_TRUE(log.Has(":Event Not Found:SFX_Door:Attic.level\r\n")) << log.Text();
}

}  // namespace
