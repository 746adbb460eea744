// The sample's data for the menus: the title's and the extras pages' emitters load from its
// particle files, and the menu fonts and title labels are there.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/ini_file.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"
#include "test_support.h"

namespace sample_menus_test {
namespace {

const std::string kSampleData = std::string(ENGINE_SOURCE_DIR) + "/sample";

TEST(SampleMenus, TheMenusEmittersLoadFromTheParticleFiles) {
  SetContentRoot(kSampleData);
  {
    TParticleEngine engine(true);
    for (const char* name :
         {"Fog_teal", "Title_motes", "Beacon_Birdsflock2", "Sound_motes", "Upsell_motes", "Achievement_motes"}) {
      SCOPED_TRACE(name);
      TParticleEmitter* emitter = engine.GetBaseEmitter(name);
      ASSERT_NE(emitter, nullptr);
      // A live clone can be made from each, as the menus do.
      EXPECT_NE(engine.AddEmitter(std::string("Live ") + name, name, true, false), nullptr);
    }
    EXPECT_NE(engine.GetBaseEmitter("LampSparks"), nullptr) << "the earlier files still load";
  }
  SetContentRoot("");
}

TEST(SampleMenus, TheMenuFontsAreDefined) {
  SetContentRoot(kSampleData);
  {
    const TIniFile fonts("data_i18n\\EN\\font\\FontSettings.ini");
    for (const char* font : {"Default", "MainMenuOption", "MainMenuPlay", "Profile", "TITLE_Subtitle",
                             "UI_MainMenuCopyRight", "UI_MenuItem", "UI_MenuHeading", "UI_MenuText"})
      EXPECT_TRUE(fonts.SectionExists(font)) << font;
  }
  SetContentRoot("");
}

TEST(SampleMenus, TheSecondLanguageHasEveryLocalisedFileOfTheFirst) {
  SetContentRoot(kSampleData);
  {
    const TIniFile list("data_i18n\\Languages.ini");
    EXPECT_EQ(list.ReadString("Language 0", "Language", ""), "EN");
    EXPECT_EQ(list.ReadString("Language 1", "Language", ""), "FR");
  }
  const std::filesystem::path english = kSampleData + "/data_i18n/EN";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(english)) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), english);
    EXPECT_TRUE(std::filesystem::exists(kSampleData + "/data_i18n/FR/" + relative.string())) << relative;
    ++files;
  }
  EXPECT_GT(files, 10);
  // Each language's flag on the title and on the language screen, and the guide of the
  // sample's first step.
  for (const char* picture : {"data/Art/UI/Languages/EN.png", "data/Art/UI/Languages/FR.png",
                              "data/Art/UI/Languages/ENFlag.png", "data/Art/UI/Languages/FRFlag.png",
                              "data/Art/SmartGuide/TASK_STUDY-STEP_FINDQUILL.png"})
    EXPECT_TRUE(std::filesystem::exists(kSampleData + "/" + picture)) << picture;
  SetContentRoot("");
}

}  // namespace
}  // namespace sample_menus_test
