// The sample's data for the menus: the title's three emitters load from its particle
// files, and the menu fonts and title labels are there.
#include <gtest/gtest.h>

#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/ini_file.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"
#include "test_support.h"

namespace {

const std::string kSampleData = std::string(ENGINE_SOURCE_DIR) + "/sample";

TEST(SampleMenus, TheTitlesEmittersLoadFromTheParticleFiles) {
  SetContentRoot(kSampleData);
  {
    TParticleEngine engine(true);
    for (const char* name : {"Fog_teal", "Title_motes", "Beacon_Birdsflock2"}) {
      SCOPED_TRACE(name);
      TParticleEmitter* emitter = engine.GetBaseEmitter(name);
      ASSERT_NE(emitter, nullptr);
      // A live clone can be made from each, as the title does.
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
                             "UI_MainMenuCopyRight", "UI_MenuItem", "UI_MenuHeading"})
      EXPECT_TRUE(fonts.SectionExists(font)) << font;
  }
  SetContentRoot("");
}

}  // namespace
