// The sample in every language that its language page offers: whatever file the game picks
// by the language's code exists for each language as it does for English (the language
// folder's label files, fonts and lettered pictures, the other-games list, the language's
// name and flag), the other-games lists name the same games, and every text that a
// cut-scene shows (a movie's subtitles, a slide show's subtitle lines and lettered layers)
// has its text in each language. Only the files are read: no program runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/upsell_menu.h"
#include "platform/localisation.h"
#include "platform/os/content_path.h"
#include "platform/os/ini_file.h"
#include "platform/os/string_list.h"
#include "platform/os/utf16_reader.h"
#include "platform/os/xml_doc.h"
#include "services/cutscene_player.h"
#include "test_support.h"
#include "frontend/offered_languages.h"

namespace sample_languages_test {
namespace {

const std::filesystem::path kSample = std::filesystem::path(ENGINE_SOURCE_DIR) / "sample";

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// A path under the sample as the game names its files: backslashes.
std::string GameName(const std::filesystem::path& relative) {
  std::string name = relative.generic_string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

class SampleLanguages : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(kSample.string()); }
  void TearDown() override { SetContentRoot(""); }

  // The codes of the language page, in its order.
  static std::vector<std::string> Offered() { return OfferedLanguageCodes(); }

  // Every key of every label file of the language (upper case) with a text that is not
  // empty.
  static std::set<std::string> KeysWithText(const std::string& code) {
    std::set<std::string> keys;
    const TIniFile list("data_i18n\\LabelFiles.ini");
    for (int i = 0; list.SectionExists("Label File " + std::to_string(i)); ++i) {
      const std::string file = list.ReadString("Label File " + std::to_string(i), "FilePath", "");
      std::vector<std::u16string> lines;
      if (!ReadWideTextLines((kSample / "data_i18n" / code / file).string(), lines)) continue;
      for (const TLabelLine& line : ParseLabelLines(lines))
        if (!line.Text.empty()) keys.insert(Upper(line.Key));
    }
    return keys;
  }

  // The games of a language's other-games list; false when the list cannot be read.
  static bool OtherGames(const std::string& code, std::vector<TUpsellEntry>& games) {
    if (!ContentFileExists(UpsellListFile(code))) return false;
    TWideStringList lines;
    lines.LoadFromFile(UpsellListFile(code));
    std::vector<std::u16string> text;
    for (int32_t i = 0; i < lines.Count(); ++i) text.push_back(lines.Strings(i));
    games = ParseUpsellList(text);
    return true;
  }
};

// English's files and, for a language code, the file the game reads in their place.
std::vector<std::pair<std::string, std::string>> LanguageFiles(const std::string& code) {
  std::vector<std::pair<std::string, std::string>> files;
  const std::filesystem::path english = kSample / "data_i18n" / "EN";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(english)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = GameName(std::filesystem::relative(entry.path(), english));
    files.emplace_back("data_i18n\\EN\\" + relative, "data_i18n\\" + code + "\\" + relative);
  }
  files.emplace_back(UpsellListFile("EN"), UpsellListFile(code));
  // The language page's entry (its name lettered) and the title's flag.
  files.emplace_back("data\\Art\\UI\\Languages\\EN.png", "data\\Art\\UI\\Languages\\" + code + ".png");
  files.emplace_back("data\\Art\\UI\\Languages\\ENFlag.png", "data\\Art\\UI\\Languages\\" + code + "Flag.png");
  return files;
}

TEST_F(SampleLanguages, EveryOfferedLanguageHasEveryFileThatEnglishHas) {
  const std::vector<std::string> languages = Offered();
  ASSERT_GE(languages.size(), 2u) << "the language list was read";
  ASSERT_EQ(languages.front(), "EN");
  const auto english = LanguageFiles("EN");
  ASSERT_GT(english.size(), 30u) << "English's files were found";
  for (const auto& [file, same] : english) ASSERT_TRUE(ContentFileExists(file)) << file;
  for (const std::string& code : languages) {
    for (const auto& [file, theirs] : LanguageFiles(code))
      EXPECT_TRUE(ContentFileExists(theirs)) << code << " has no " << theirs << " (English has " << file << ")";
  }
}

// Each language's other-games list names English's games, in English's order and with
// their web addresses, each with a caption of its own: an empty list leaves the frames
// of the other-games screen empty.
TEST_F(SampleLanguages, EveryOfferedLanguageListsTheSameOtherGames) {
  std::vector<TUpsellEntry> english;
  ASSERT_TRUE(OtherGames("EN", english));
  ASSERT_FALSE(english.empty());
  for (const std::string& code : Offered()) {
    SCOPED_TRACE(code);
    std::vector<TUpsellEntry> games;
    if (!OtherGames(code, games)) {
      ADD_FAILURE() << "no list " << UpsellListFile(code);
      continue;
    }
    ASSERT_EQ(games.size(), english.size());
    for (size_t k = 0; k < games.size(); ++k) {
      EXPECT_EQ(WideToUtf8(games[k].link), WideToUtf8(english[k].link)) << "game " << k;
      EXPECT_FALSE(games[k].label.empty()) << "game " << k;
    }
  }
}

// The texts a cut-scene shows and the localised pictures it draws, by the cut-scene file.
struct CutsceneTexts {
  std::map<std::string, std::set<std::string>> keys;      // file -> label keys
  std::map<std::string, std::set<std::string>> pictures;  // file -> layer pictures under English's folder
};

CutsceneTexts ReadCutsceneTexts() {
  CutsceneTexts found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSample / "data")) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = Upper(entry.path().extension().string());
    const std::string name = GameName(std::filesystem::relative(entry.path(), kSample));
    if (extension == ".XML") {
      // A movie's subtitles: one Subtitle element a line, its text a label key.
      if (ReadWholeFile(entry.path().string()).find("<Subtitles") == std::string::npos) continue;
      const TXDoc document(name);
      std::unique_ptr<TXNode> root = document.GetRootNode();
      EXPECT_NE(root, nullptr) << name;
      if (root == nullptr) continue;
      auto& keys = found.keys[name];
      for (int32_t i = 0; i < root->GetNumChildren(); ++i)
        if (std::unique_ptr<TXNode> line = root->GetNode(i))
          if (const std::string key = line->GetNodeString("TextLabel", ""); !key.empty()) keys.insert(Upper(key));
    } else if (extension == ".CUTSCENE") {
      TCutScene cutscene;
      ReadCutsceneFile(name, cutscene);
      auto& keys = found.keys[name];
      auto& pictures = found.pictures[name];
      for (const TCutSceneFrame& frame : cutscene.frame) {
        if (!frame.subTitleText.empty()) keys.insert(Upper(frame.subTitleText));
        for (int32_t l = 0; l < std::min(frame.numberOfLayers, MaxCutsceneLayers); ++l) {
          const TCutSceneLayer& layer = frame.layer[l];
          if (!layer.layerText.empty()) keys.insert(Upper(layer.layerText));
          if (Upper(layer.visualFilename).rfind("DATA_I18N\\EN\\", 0) == 0) pictures.insert(layer.visualFilename);
        }
      }
    }
  }
  return found;
}

// Subtitle lines and lettered layers are label keys: a key that a language lacks shows as
// the raw key. A layer whose picture lies in English's folder is drawn from the language's
// own folder, which must hold it too.
TEST_F(SampleLanguages, EveryCutsceneTextAndLetteredPictureExistsInEveryOfferedLanguage) {
  const CutsceneTexts cutscenes = ReadCutsceneTexts();
  size_t keys = 0;
  for (const auto& [file, names] : cutscenes.keys) keys += names.size();
  ASSERT_GE(keys, 4u) << "the attic's dream and the credits were read";
  ASSERT_TRUE(cutscenes.keys.count("data\\Cutscenes\\AtticDream\\AtticDream.xml"));
  for (const std::string& code : Offered()) {
    SCOPED_TRACE(code);
    const std::set<std::string> labels = KeysWithText(code);
    ASSERT_GT(labels.size(), 500u) << "the language's labels were read";
    for (const auto& [file, names] : cutscenes.keys)
      for (const std::string& key : names) EXPECT_TRUE(labels.count(key)) << file << ": no text for " << key;
    for (const auto& [file, pictures] : cutscenes.pictures)
      for (const std::string& picture : pictures) {
        const std::string theirs = "data_i18n\\" + code + "\\" + picture.substr(std::string("data_i18n\\EN\\").size());
        EXPECT_TRUE(ContentFileExists(theirs)) << file << ": no " << theirs;
      }
  }
}

}  // namespace
}  // namespace sample_languages_test
