// The screen sets as the sample lays them out, read from its own files: every placeholder
// picture a location shows (its backdrop and the items visible when it opens) carries its
// name lettered in its top-left corner (tools/placeholder_art.h), and that lettering, placed
// where the screen set puts the picture and cut to the cell the item shows, lies inside the
// screen and clear of every other picture's lettering. Lettering that runs off the screen or
// across another is what a player would see. The study's clickable items each show a picture
// of their own. Only the files are read: no program runs.
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"
#include "core/level_file.h"
#include "core/screen_set.h"
#include "frontend/layout_box.h"
#include "platform/os/content_path.h"
#include "test_support.h"
#include "content/sample_screen_sets.h"

namespace sample_scene_layout_test {
namespace {

const std::filesystem::path kSource = ENGINE_SOURCE_DIR;

using layout_test::Box;
using layout_test::ManifestPictures;

// The pixels the lettering covers, in the picture's own coordinates; false when the
// picture is not lettered at all.
bool Lettering(const placeholder_art::TArtLine& whole, Box& box) {
  placeholder_art::TArtLine art = whole;
  if (whole.partWidth > 0) art.width = whole.partWidth, art.height = whole.partHeight;
  const std::string label = placeholder_art::Label(whole.path);
  int x0 = art.width, y0 = art.height, x1 = -1, y1 = -1;
  for (int y = 0; y < art.height / 2; ++y)
    for (int x = 0; x < art.width / 2; ++x)
      if (placeholder_art::LabelCovers(art, label, x, y)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return false;
  box = {static_cast<float>(whole.partX + x0), static_cast<float>(whole.partY + y0),
         static_cast<float>(whole.partX + x1 + 1), static_cast<float>(whole.partY + y1 + 1)};
  return true;
}

struct Lettered {
  std::string what;  // the item's key, or the backdrop
  Box box;           // on the screen
};

const placeholder_art::TArtLine* Picture(int32_t visual) {
  if (visual < 0 || visual >= CurrentScreenSet.nbVisuals) return nullptr;
  const std::string path = placeholder_art::NormalisedPath(CurrentScreenSet.visual[static_cast<size_t>(visual)].filename);
  const auto found = ManifestPictures().find(path);
  return found == ManifestPictures().end() ? nullptr : &found->second;
}

// The lettering that the location shows as the screen set opens.
std::vector<Lettered> LocationLettering(int32_t location) {
  std::vector<Lettered> out;
  Box box;
  const TLocationEntry& place = CurrentScreenSet.location[static_cast<size_t>(location)];
  if (const placeholder_art::TArtLine* backdrop = Picture(place.mainLayer.id); backdrop && Lettering(*backdrop, box))
    out.push_back({"the backdrop " + placeholder_art::Label(backdrop->path), box});
  for (const TItemCoreStuff& item : CurrentScreenSet.item) {
    if (!item.visible || item.location.id != location) continue;
    if (item.currentAnimation < 0 || item.currentAnimation >= std::min(item.nbAnimations, kMaxItemAnimations)) continue;
    const TItemAnimation& animation = item.animation[static_cast<size_t>(item.currentAnimation)];
    const placeholder_art::TArtLine* art = Picture(animation.FrameVisual.id);
    if (art == nullptr || !Lettering(*art, box)) continue;
    // The cell the item shows, as the drawing cuts it from the sheet.
    const bool sheet = animation.CellWidth > 0 && animation.CellHeight > 0;
    const int cellW = sheet ? animation.CellWidth : art->width, cellH = sheet ? animation.CellHeight : art->height;
    const int columns = std::max(1, art->width / cellW);
    const float cellX = static_cast<float>(item.currentFrame % columns * cellW);
    const float cellY = static_cast<float>(item.currentFrame / columns * cellH);
    box = {std::max(box.x0, cellX) - cellX, std::max(box.y0, cellY) - cellY,
           std::min(box.x1, cellX + static_cast<float>(cellW)) - cellX,
           std::min(box.y1, cellY + static_cast<float>(cellH)) - cellY};
    if (box.x1 <= box.x0 || box.y1 <= box.y0) continue;  // the lettering is on another cell
    // The cell hangs from its centre point at the item's place, scaled by its size.
    const float left = item.X * 1024.0f - animation.m_CenterX * item.SizeX;
    const float top = item.Y * 768.0f - animation.m_CenterY * item.SizeY;
    out.push_back({item.key.key, {left + box.x0 * item.SizeX, top + box.y0 * item.SizeY, left + box.x1 * item.SizeX,
                                  top + box.y1 * item.SizeY}});
  }
  return out;
}

using sample_screen_sets::ScreenSetFiles;

class SampleSceneLayout : public sample_screen_sets::SampleScreenSetsTest {};

TEST_F(SampleSceneLayout, LetteringStaysOnTheScreenAndClearOfOtherLettering) {
  const std::vector<std::string> files = ScreenSetFiles();
  ASSERT_GE(files.size(), 40u) << "the sample's screen sets";
  const Box screen{0, 0, 1024, 768};
  int lettered = 0;
  for (const std::string& file : files) {
    loadedScreenSetFile.clear();
    ASSERT_TRUE(LoadScreenSetFromFile("data\\" + file)) << file;
    for (int32_t location = 0; location < CurrentScreenSet.nbLocations; ++location) {
      const std::string where = file + " " + CurrentScreenSet.location[static_cast<size_t>(location)].key.key;
      const std::vector<Lettered> texts = LocationLettering(location);
      lettered += static_cast<int>(texts.size());
      for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(texts[i].box.Inside(screen))
            << where << ": the lettering of " << texts[i].what << " at " << texts[i].box << " runs off the screen";
        for (size_t j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(texts[i].box.Overlaps(texts[j].box))
              << where << ": the lettering of " << texts[i].what << " at " << texts[i].box << " overlaps that of "
              << texts[j].what << " at " << texts[j].box;
      }
    }
  }
  EXPECT_GT(lettered, 100) << "the screen sets' placeholder pictures were found in the manifests";
}

// Every item of the study's room that does something when clicked shows a picture cell of
// its own: an item drawn like another (a gate that looks like the key, a note like the
// quill) tells the player it is that other thing. (The alcove beside the room has two
// doors, and both are doors.)
TEST_F(SampleSceneLayout, TheStudysClickableItemsEachShowAPictureOfTheirOwn) {
  ASSERT_TRUE(LoadScreenSetFromFile("data\\Study.level"));
  ASSERT_EQ(CurrentScreenSet.location[0].key.key, "Main");
  std::map<std::pair<std::string, int32_t>, std::string> shownBy;  // picture and cell, item
  std::vector<std::string> clickable;
  for (const TItemCoreStuff& item : CurrentScreenSet.item) {
    if (!item.handleEvent[EVT_ONPHOTO] || item.location.id != 0) continue;
    clickable.push_back(item.key.key);
    ASSERT_GE(item.currentAnimation, 0) << item.key.key;
    ASSERT_LT(item.currentAnimation, std::min(item.nbAnimations, kMaxItemAnimations)) << item.key.key;
    const int32_t visual = item.animation[static_cast<size_t>(item.currentAnimation)].FrameVisual.id;
    ASSERT_GE(visual, 0) << item.key.key;
    ASSERT_LT(visual, CurrentScreenSet.nbVisuals) << item.key.key;
    const std::string path = placeholder_art::NormalisedPath(CurrentScreenSet.visual[static_cast<size_t>(visual)].filename);
    const auto [other, added] = shownBy.emplace(std::make_pair(path, item.currentFrame), item.key.key);
    EXPECT_TRUE(added) << item.key.key << " shows cell " << item.currentFrame << " of " << path << ", as "
                       << other->second << " does";
  }
  for (const char* item : {"GardenGate", "Note", "Reel", "Quill", "Switch", "Marble", "DoorToAlcove"})
    EXPECT_NE(std::find(clickable.begin(), clickable.end(), item), clickable.end())
        << item << " is a clickable item of the study's room";
}

// Every item's icon, as the screen sets' level files name it, fits a slot of the toolbar's
// strip: the slots lie 56 apart and are hit 50 wide, and the strip shows nine of them in a
// window 498 wide, so a wider icon runs into its neighbours and is cut off at the window's
// ends (the first slot's left, the ninth's right). An icon of several frames is checked
// frame by frame.
TEST_F(SampleSceneLayout, EveryInventoryIconFitsAToolbarSlot) {
  constexpr int kSlotSide = 50;
  int icons = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSource / "sample/data/levels")) {
    if (entry.path().extension() != ".ini") continue;
    std::istringstream in(ReadWholeFile(entry.path().string()));
    std::string line, section;
    std::map<std::string, std::pair<std::string, int>> icon;  // section, path and frames
    for (; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (!line.empty() && line.front() == '[') section = line;
      if (section.find(" Icon]") == std::string::npos) continue;
      if (line.rfind("FilePath=", 0) == 0) icon[section].first = line.substr(9);
      if (line.rfind("NumAssets=", 0) == 0) icon[section].second = std::stoi(line.substr(10));
    }
    for (const auto& [name, file] : icon) {
      std::vector<std::string> frames;
      std::string path = file.first;
      std::replace(path.begin(), path.end(), '\\', '/');
      if (file.second <= 1) {
        frames.push_back(path);
      } else {
        const std::string stem = path.substr(0, path.rfind('.')), extension = path.substr(path.rfind('.'));
        for (int frame = 1; frame <= file.second; ++frame)
          frames.push_back(stem + (frame < 10 ? "0" : "") + std::to_string(frame) + extension);
      }
      for (const std::string& frame : frames) {
        bool exists = false;
        const std::string found = ResolveContentPath(frame, &exists);
        ASSERT_TRUE(exists) << entry.path().filename() << " " << name << ": " << frame;
        const std::string png = ReadWholeFile(found);
        ASSERT_GE(png.size(), 24u) << found;
        const auto be32 = [&png](size_t at) {
          return static_cast<int>(static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
                                  static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
        };
        const int width = be32(16), height = be32(20);  // the PNG header's size
        EXPECT_LE(width, kSlotSide) << entry.path().filename() << " " << name << ": " << frame << " is " << width << " x "
                                    << height;
        EXPECT_LE(height, kSlotSide) << entry.path().filename() << " " << name << ": " << frame << " is " << width
                                     << " x " << height;
        ++icons;
      }
    }
  }
  EXPECT_GT(icons, 90) << "the icons of the sample's items";
}

// The lettering as the check reads it: the manifest's picture, its part and the cell an
// item shows decide where it is.
TEST_F(SampleSceneLayout, TheLetteringBoxIsWhereThePictureIsLettered) {
  placeholder_art::TArtLine art;
  std::string error;
  std::vector<placeholder_art::TArtLine> lines;
  ASSERT_TRUE(placeholder_art::ReadManifest("a/ab.png 200 100 opaque\na/ab.png 200 100 opaque 100 0 100 100\n"
                                            "a/big.jpg 1024 768 opaque\n",
                                            lines, error))
      << error;
  struct Row {
    size_t line;
    Box box;
  } rows[] = {
      {0, {2, 2, 9, 7}},            // two 3 x 5 letters a cell apart, at scale 1
      {1, {102, 2, 109, 7}},        // the same in the part
      {2, {16, 16, 16 + 24 * 3 + 8 * 2, 56}},  // "big" at scale 8
  };
  for (const Row& row : rows) {
    Box box;
    ASSERT_TRUE(Lettering(lines[row.line], box)) << row.line;
    EXPECT_FLOAT_EQ(box.x0, row.box.x0) << row.line;
    EXPECT_FLOAT_EQ(box.y0, row.box.y0) << row.line;
    EXPECT_FLOAT_EQ(box.x1, row.box.x1) << row.line;
    EXPECT_FLOAT_EQ(box.y1, row.box.y1) << row.line;
  }
}

}  // namespace
}  // namespace sample_scene_layout_test
