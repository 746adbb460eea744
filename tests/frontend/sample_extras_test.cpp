// The sample's data for the sound-track and other-games screens: the track list names
// tracks under each of the screen's three chapter headings, whose music, pictures and
// titles exist, and the English list of other games gives two web addresses with their
// pictures.
#include <gtest/gtest.h>

#include <set>

#include "frontend/sound_menu.h"
#include "frontend/upsell_menu.h"
#include "platform/os/content_path.h"
#include "platform/os/string_list.h"
#include "platform/os/xml_doc.h"
#include "test_support.h"

namespace {

const std::string kSampleData = std::string(ENGINE_SOURCE_DIR) + "/sample";

// The screen places tracks by their number in the list, six under the first chapter's
// heading, eight under the second's, nine under the third's: a heading with no track under
// it is a list of nothing.
TEST(SampleExtras, TheTrackListFillsEachChapterWithTracksWhoseFilesExist) {
  SetContentRoot(kSampleData);
  {
    const TXDoc document("DATA\\music\\SoundTrack.xml");
    std::unique_ptr<TXNode> root = document.GetRootNode();
    ASSERT_NE(root, nullptr);
    int tracks = 0;
    std::vector<std::string> keys = {"SoundUI_Ch1", "SoundUI_Ch2", "SoundUI_Ch3"};
    for (int32_t i = 0; i < root->GetNumChildren(); ++i) {
      std::unique_ptr<TXNode> track = root->GetNode(i);
      if (track == nullptr) continue;
      ++tracks;
      for (const char* file : {"FilePath", "ThumbnailPath"}) {
        const std::string name = track->GetNodeString(file, "");
        EXPECT_TRUE(ContentFileExists(name)) << name;
      }
      EXPECT_GT(track->GetNodeSingle("Duration", 0.0f), 0.0f);
      keys.push_back(track->GetNodeString("Label", ""));
    }
    std::set<float> columns;
    for (int32_t index = 0; index < tracks; ++index) {
      float x = 0, y = 0;
      EXPECT_TRUE(SoundTrackPlace(index, x, y)) << "track " << index << " has a place on the screen";
      columns.insert(x);
    }
    EXPECT_EQ(columns.size(), 3u) << "tracks under each chapter";
    for (const char* language : {"EN", "FR"}) {
      TWideStringList labels;
      labels.LoadFromFile(std::string("data_i18n\\") + language + "\\labels.txt");
      for (const std::string& key : keys)
        EXPECT_GE(labels.IndexOfName(std::u16string(key.begin(), key.end())), 0) << language << " " << key;
    }
  }
  SetContentRoot("");
}

TEST(SampleExtras, TheEnglishListGivesTwoWebAddressesWithTheirPictures) {
  SetContentRoot(kSampleData);
  {
    TWideStringList lines;
    lines.LoadFromFile(UpsellListFile("EN"));
    std::vector<std::u16string> text;
    for (int32_t i = 0; i < lines.Count(); ++i) text.push_back(lines.Strings(i));
    const std::vector<TUpsellEntry> games = ParseUpsellList(text);
    ASSERT_EQ(games.size(), 2u);
    for (size_t k = 0; k < games.size(); ++k) {
      const std::string link(games[k].link.begin(), games[k].link.end());
      EXPECT_EQ(link.rfind("https://scrivel-sample.example/", 0), 0u) << link;
      EXPECT_FALSE(games[k].label.empty());
      for (const char* suffix : {".png", "_Over.png"})
        EXPECT_TRUE(ContentFileExists("Upsell\\Upsell_" + std::to_string(k) + suffix)) << k << suffix;
    }
  }
  SetContentRoot("");
}

}  // namespace
