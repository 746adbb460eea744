// Builds the sample's screen sets and writes them with the engine's own .level writer:
// make_sample_levels <data folder>. Each screen set has one location whose backdrop is a
// scene picture, and a few items with a picture and a script that compiles with the
// functions the script host registers. The pictures come from make_sample_images.
#include <cstdio>
#include <string>
#include <vector>

#include "core/level_file.h"
#include "core/screen_set.h"

namespace {

TKeyWord KW(const std::string& key, int32_t id) { return TKeyWord{key, id}; }

struct ItemPlan {
  std::string key;
  std::string visual;  // the picture's visual name
  int32_t cellWidth, cellHeight, frame;
  float x, y;  // centre, fractions of the design screen
  bool visible;
  uint8_t cursor;
  std::string script;
};

TItemCoreStuff MakeItem(const ItemPlan& plan, int32_t zOrder) {
  TItemCoreStuff item;
  item.key = KW(plan.key, 0);
  item.location = KW("Main", 0);
  item.specificCursor = plan.cursor;
  item.source.script.assign(plan.script.begin(), plan.script.end());
  item.source.size = static_cast<int32_t>(plan.script.size());
  item.XStart = item.X = plan.x;
  item.YStart = item.Y = plan.y;
  item.ZoomStartX = item.ZoomStartY = item.SizeX = item.SizeY = 100.0f;
  item.Alpha = 1.0f;
  item.Red = item.Green = item.Blue = 255;
  item.layer = 1;
  item.zOrder = zOrder;
  item.visible = plan.visible;
  item.active = true;
  item.nbAnimations = 1;
  TItemAnimation& still = item.animation[0];
  still.key = KW("still", 0);
  still.FrameVisual = KW(plan.visual, 0);
  still.FrameStart = still.FrameEnd = plan.frame;
  still.CellWidth = plan.cellWidth;
  still.CellHeight = plan.cellHeight;
  item.currentAnimation = 0;
  item.currentFrame = plan.frame;
  item.defaultMove = KW("", 0);
  return item;
}

// neighbours: the world-definition ids of the screen sets next to the location, which the
// level cache preloads.
bool Write(const std::string& file, const std::string& backdrop, const std::vector<ItemPlan>& items,
           const std::vector<int32_t>& neighbours = {}) {
  TLevelCoreStuff& level = CurrentScreenSet;
  level = TLevelCoreStuff();
  const std::vector<std::pair<std::string, std::string>> visuals = {
      {"Backdrop", "data\\Art\\levels\\" + backdrop},
      {"Quill", "data\\Art\\levels\\quill.png"},
      {"Lamp", "data\\Art\\levels\\lamp.png"},
      {"Key", "data\\Art\\levels\\key.png"}};
  level.nbVisuals = static_cast<int32_t>(visuals.size());
  for (size_t i = 0; i < visuals.size(); ++i)
    level.visual[i] = TVisualEntry{KW(visuals[i].first, static_cast<int32_t>(i)), visuals[i].second, false};
  level.nbLocations = 1;
  level.location[0].key = KW("Main", 0);
  level.location[0].mainLayer = KW("Backdrop", 0);
  level.location[0].nbAdjacentLevel = static_cast<int32_t>(neighbours.size());
  for (size_t i = 0; i < neighbours.size(); ++i) level.location[0].adjacentLevelId[i] = neighbours[i];
  level.defaultLocation = KW("Main", 0);
  level.currentLocation = 0;
  for (size_t i = 0; i < items.size(); ++i) level.item.push_back(MakeItem(items[i], static_cast<int32_t>(i)));
  level.nbItems = static_cast<int32_t>(level.item.size());
  return SaveScreenSetToFile(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  const std::string data = std::string(argv[1]) + "/";
  const std::string hello = "begin\r\n  SetString(1, 'ready');\r\nend.\r\n";
  bool ok = Write(data + "Study.level", "study.jpg",
                  {{"Quill", "Quill", 96, 96, 0, 0.30f, 0.62f, true, 14, hello},
                   {"Lamp", "Lamp", 64, 128, 0, 0.75f, 0.55f, true, 0,
                    "begin\r\n  SetItemVisible('Key', true);\r\nend.\r\n"},
                   {"Key", "Key", 64, 64, 1, 0.50f, 0.85f, false, 14, ""}},
                  {1, 2});
  ok = Write(data + "Garden.level", "garden.jpg",
             {{"Key", "Key", 64, 64, 0, 0.60f, 0.80f, true, 14, hello}}) && ok;
  ok = Write(data + "Attic.level", "attic.jpg",
             {{"Lamp", "Lamp", 64, 128, 0, 0.40f, 0.50f, true, 0, hello}}) && ok;
  if (!ok) std::fprintf(stderr, "cannot write the screen sets into %s\n", data.c_str());
  return ok ? 0 : 1;
}
