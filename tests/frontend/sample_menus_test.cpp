// The sample's data for the menus: the title's and the extras pages' emitters load from its
// particle files, and the menu fonts and title labels are there.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/ini_file.h"
#include "platform/os/utf16_reader.h"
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


// The languages that the language page offers, in its order.
std::vector<std::string> OfferedLanguages() {
  const TIniFile list("data_i18n\\Languages.ini");
  std::vector<std::string> codes;
  for (int i = 0; list.SectionExists("Language " + std::to_string(i)); ++i)
    codes.push_back(list.ReadString("Language " + std::to_string(i), "Language", ""));
  return codes;
}

// A language's labels as the engine reads them, per label file: upper-cased key to text.
std::map<std::string, std::map<std::string, std::u16string>> LabelsOf(const std::string& language) {
  std::map<std::string, std::map<std::string, std::u16string>> files;
  const TIniFile list("data_i18n\\LabelFiles.ini");
  for (int i = 0; list.SectionExists("Label File " + std::to_string(i)); ++i) {
    const std::string name = list.ReadString("Label File " + std::to_string(i), "FilePath", "");
    std::vector<std::u16string> lines;
    EXPECT_TRUE(ReadWideTextLines(kSampleData + "/data_i18n/" + language + "/" + name, lines)) << language << "/" << name;
    auto& labels = files[name];
    for (TLabelLine& line : ParseLabelLines(lines)) labels.emplace(line.Key, line.Text);
  }
  return files;
}

// The sections of a language's font settings.
std::set<std::string> FontSections(const std::string& language) {
  std::istringstream text(ReadWholeFile(kSampleData + "/data_i18n/" + language + "/font/FontSettings.ini"));
  std::set<std::string> sections;
  for (std::string line; std::getline(text, line);)
    if (line.size() > 2 && line[0] == '[') sections.insert(line.substr(1, line.find(']') - 1));
  return sections;
}

// Every language the language page offers has a text for every label key that English
// has, in the same label file, and no key that English lacks; none of its texts is empty
// or a stand-in made of the language code and the key ("FR:KEY"), which a player would
// read as a raw key. Its fonts are English's too, so no text falls back to another font.
TEST(SampleMenus, EveryOfferedLanguageHasEveryEnglishLabelKeyAndFont) {
  SetContentRoot(kSampleData);
  const std::vector<std::string> languages = OfferedLanguages();
  ASSERT_GE(languages.size(), 2u) << "the language list was read";
  const auto english = LabelsOf("EN");
  ASSERT_GT(english.at("labels.txt").size(), 500u) << "English's labels were read";
  const std::set<std::string> englishFonts = FontSections("EN");
  ASSERT_GT(englishFonts.size(), 20u);
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    const auto labels = LabelsOf(language);
    for (const auto& [file, keys] : english) {
      SCOPED_TRACE(file);
      const auto& theirs = labels.at(file);
      for (const auto& [key, text] : keys) {
        const auto found = theirs.find(key);
        if (found == theirs.end()) {
          ADD_FAILURE() << key << " is missing";
          continue;
        }
        std::string upper;  // the text upper-cased, its non-ASCII letters as '?'
        for (char16_t c : found->second)
          upper += c < 128 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : '?';
        EXPECT_FALSE(upper.empty()) << key << " is empty";
        EXPECT_NE(upper, language + ":" + key) << key << " is a stand-in";
      }
      for (const auto& [key, text] : theirs) EXPECT_TRUE(keys.count(key)) << key << " is not an English key";
    }
    for (const std::string& font : englishFonts)
      EXPECT_TRUE(FontSections(language).count(font)) << "font " << font << " is missing";
  }
  SetContentRoot("");
}

}  // namespace
}  // namespace sample_menus_test
