// Builds the sample's screen sets and writes them with the engine's own .level writer:
// make_sample_levels <data folder>. Each screen set has one location whose backdrop is a
// scene picture, and a few items with a picture and a script that compiles with the
// functions the script host registers. The pictures come from make_sample_images.
// It also writes the sample's particle file (one spark emitter) and its list.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/level_file.h"
#include "core/screen_set.h"
#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/hash_map.h"
#include "platform/vectors.h"
#include "scene/animation/base_animation.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "still_paths.h"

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
  bool onPhoto = false;  // the script handles a click ("OnPhoto")
  bool onVignetteClosed = false;  // the script hears of the close of a vignette it opened
  bool onPathEnd = false;  // the script hears of the end of each of its paths
  bool onScreenSetLoad = false;  // the script runs a procedure when its screen set loads
  bool stillPath = false;  // a one-step path that keeps the item in place (the level check wants one)
  std::vector<std::string> paths = {};  // further one-step paths beside "still", by key
  // When given, the last further path instead loops through these offsets from the
  // item's start (design pixels, 1.5 s each) and is the item's path from the start.
  std::vector<std::pair<float, float>> loopSteps = {};
  bool boxHit = false;  // hit over its whole picture, not a circle (a long strip)
};

// The key of the one location of the screen set being written (a level class registers
// its own location's name).
std::string WrittenLocation = "Main";

// The item pictures, stored after the backdrop: visual ids 1 onwards.
std::vector<std::pair<std::string, std::string>> ItemVisuals() {
  return {{"Quill", "data\\Art\\levels\\quill.png"},
          {"Lamp", "data\\Art\\levels\\lamp.png"},
          {"Key", "data\\Art\\levels\\key.png"},
          {"Bell", "data\\Art\\levels\\bell.png"}};
}

// The pictures that only the screen set being written stores, after the common ones.
std::vector<std::pair<std::string, std::string>> ExtraVisuals;

// The picture behind the backdrop of the screen set being written (under
// data\Art\levels), or none.
std::string BackgroundTile;

int32_t VisualId(const std::string& name) {
  auto visuals = ItemVisuals();
  visuals.insert(visuals.end(), ExtraVisuals.begin(), ExtraVisuals.end());
  for (size_t i = 0; i < visuals.size(); ++i)
    if (visuals[i].first == name) return static_cast<int32_t>(i) + 1;
  return -1;
}

TItemCoreStuff MakeItem(const ItemPlan& plan, int32_t zOrder) {
  TItemCoreStuff item;
  item.key = KW(plan.key, 0);
  item.location = KW(WrittenLocation, 0);
  item.specificCursor = plan.cursor;
  item.source.script.assign(plan.script.begin(), plan.script.end());
  item.source.size = static_cast<int32_t>(plan.script.size());
  item.handleEvent[EVT_ONPHOTO] = plan.onPhoto;
  item.handleEvent[EVT_ONVIGNETTECLOSED] = plan.onVignetteClosed;
  item.handleEvent[EVT_ONPATHEND] = plan.onPathEnd;
  item.handleEvent[EVT_ONSCREENSETLOAD] = plan.onScreenSetLoad;
  item.XStart = item.X = plan.x;
  item.YStart = item.Y = plan.y;
  item.ZoomStartX = item.ZoomStartY = 100.0f;
  item.SizeX = item.SizeY = 1.0f;
  item.displayMask = 3;  // seen in the plain scene and through the plain lens
  item.Darkness = 255;  // untinted
  item.Alpha = 1.0f;
  item.Red = item.Green = item.Blue = 255;
  item.layer = 1;
  item.zOrder = zOrder;
  item.visible = plan.visible;
  item.active = true;
  item.nbAnimations = 1;
  TItemAnimation& still = item.animation[0];
  still.key = KW("still", 0);
  still.FrameVisual = KW(plan.visual, VisualId(plan.visual));
  // The picture hangs from its middle, where the hit circle is.
  still.m_CenterX = static_cast<float>(plan.cellWidth) / 2.0f;
  still.m_CenterY = static_cast<float>(plan.cellHeight) / 2.0f;
  still.FrameStart = still.FrameEnd = plan.frame;
  still.CellWidth = plan.cellWidth;
  still.CellHeight = plan.cellHeight;
  item.currentAnimation = 0;
  item.currentFrame = plan.frame;
  item.defaultMove = KW("", 0);
  if (plan.stillPath) GiveStillPaths(item, plan.paths);
  if (!plan.loopSteps.empty() && item.move.size() > 1) {
    TItemMove& loop = item.move.back();
    const TMoveStep still = loop.step.front();
    loop.step.clear();
    for (const auto& [dx, dy] : plan.loopSteps) {
      TMoveStep step = still;
      step.x = dx, step.y = dy, step.dt = 1500;
      loop.step.push_back(step);
    }
    loop.nbSteps = static_cast<int32_t>(loop.step.size());
    loop.MoveLoop = true;
    item.defaultMove = loop.key;
    item.currentMove = loop.key.id;
  }
  // A clickable item is hit within a circle over its picture, or over the whole picture
  // where it is a long strip (item space starts at the picture's top-left corner).
  if (plan.onPhoto) {
    still.m_BoundingHierarchyName = "hit";
    item.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
    const float radius = static_cast<float>(std::max(plan.cellWidth, plan.cellHeight)) / 2.0f;
    if (plan.boxHit) {
      const TVec3 corner(static_cast<float>(plan.cellWidth), static_cast<float>(plan.cellHeight), 0.0f);
      item.m_BoundingHierarchy->setValue("hit", new TBoundingHierarchy(new TBoundingBox(TVec3(0, 0, 0), corner, ""), "hit"));
    } else {
      item.m_BoundingHierarchy->setValue("hit", new TBoundingHierarchy(new TBoundingCircle(TVec3(static_cast<float>(plan.cellWidth) / 2.0f, static_cast<float>(plan.cellHeight) / 2.0f, 0.0f), radius, ""), "hit"));
    }
  }
  return item;
}

// Items that move: the study's quill drifts to and fro along a looping path, and the
// garden's key turns, a looping animation over the two cells of its picture. The world
// update steps both, as a reset would leave them: on the first node of their first path.
struct PathNode {
  float x, y;  // offset from the item's start, design-screen pixels
  int32_t dt;  // ms to the next node
};

struct MotionPlan {
  std::string file;  // the screen set's file name
  std::string item;
  std::vector<PathNode> nodes;
  int32_t frameEnd;  // last frame of the item's first animation
  int32_t frameDuration;  // ms
};

void AddMotions(TLevelCoreStuff& level, const std::string& file) {
  const std::vector<MotionPlan> plans = {
      {"Study.level", "Quill", {{0, 0, 900}, {36, -18, 900}, {72, 0, 900}, {36, 18, 900}}, 0, 0},
      {"Garden.level", "Key", {}, 1, 400}};
  for (const MotionPlan& plan : plans) {
    if (std::filesystem::path(file).filename() != plan.file) continue;
    for (TItemCoreStuff& item : level.item) {
      if (item.key.key != plan.item) continue;
      TItemAnimation& animation = item.animation[0];
      animation.FrameEnd = plan.frameEnd;
      animation.FrameDuration = plan.frameDuration;
      animation.FrameLoop = plan.frameDuration > 0;
      item.currentFrame = animation.FrameStart;
      if (plan.nodes.empty()) continue;
      TItemMove move;
      move.key = KW("drift", 0);
      move.MoveLoop = true;
      for (const PathNode& node : plan.nodes) {
        TMoveStep step;
        step.x = node.x;
        step.y = node.y;
        step.dt = node.dt;
        step.zoomx = step.zoomy = 100.0f;
        step.alpha = 100.0f;
        step.darkness = 255;
        step.red = step.green = step.blue = 255;
        step.animation = KW(animation.key.key, 0);
        move.step.push_back(step);
      }
      move.nbSteps = static_cast<int32_t>(move.step.size());
      item.move = {move};
      item.nbMoves = 1;
      item.defaultMove = KW(move.key.key, 0);
      item.currentMove = 0;
      item.currentStep = 0;
      item.MustPlayStartPathEvent = true;
    }
  }
}

// The study's show pieces for the scene drawing. Its wall gets a window whose panes are
// clear: the night sky (the background tile) shows through them, and the moon (at z-order
// -1, drawn before the wall) drifts past behind it. Three overlapping cards come to the
// front when clicked. A candle flickers over the four cells of its picture sheet. A
// weight swings in the clock case, cut off at the case's edges. A door leads to the
// alcove, a second location a screen to the right, whose doors lead back and to the
// garden.
struct ShowPiece {
  std::string key, visual;
  int32_t cellWidth, cellHeight, frame;
  float x, y;
  int32_t zOrder;
  int32_t location;
  uint8_t cursor;
  std::string script;
};

std::string CardScript(const std::string& self) {
  return "procedure OnPhoto(Held, Lens: string);\r\nvar top: integer;\r\nbegin\r\n"
         "  top := GetItemZOrder('CardRed');\r\n"
         "  if GetItemZOrder('CardGreen') > top then top := GetItemZOrder('CardGreen');\r\n"
         "  if GetItemZOrder('CardBlue') > top then top := GetItemZOrder('CardBlue');\r\n"
         "  if GetItemZOrder('" + self + "') < top then SetItemZOrder('" + self + "', top + 1);\r\n"
         "end;\r\n\r\nbegin\r\nend.\r\n";
}

std::string ClickScript(const std::string& call) {
  return "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  " + call + ";\r\nend;\r\n\r\nbegin\r\nend.\r\n";
}

// A looping path through the offsets (design-screen pixels from the start), dt ms apart.
void LoopPath(TItemCoreStuff& item, const std::vector<std::pair<float, float>>& offsets, int32_t dt) {
  TItemMove move;
  move.key = KW("loop", 0);
  move.MoveLoop = true;
  for (const auto& [x, y] : offsets) {
    TMoveStep step;
    step.x = x, step.y = y, step.dt = dt;
    step.zoomx = step.zoomy = step.alpha = 100.0f;
    step.darkness = step.red = step.green = step.blue = 255;
    step.animation = KW(item.animation[0].key.key, 0);
    move.step.push_back(step);
  }
  move.nbSteps = static_cast<int32_t>(move.step.size());
  item.move = {move};
  item.nbMoves = 1;
  item.defaultMove = KW(move.key.key, 0);
  item.MustPlayStartPathEvent = true;
}

void AddStudyShowcase(TLevelCoreStuff& level, const std::string& file) {
  if (std::filesystem::path(file).filename() != "Study.level") return;
  auto addVisual = [&](const std::string& name, const std::string& picture) {
    const int32_t id = level.nbVisuals++;
    level.visual[static_cast<size_t>(id)] = TVisualEntry{KW(name, id), "data\\Art\\levels\\" + picture, false};
    return id;
  };
  level.visual[0].filename = "data\\Art\\levels\\study_window.png";
  level.backgroundLayer[0][0] = KW("NightSky", addVisual("NightSky", "night_sky.jpg"));
  const int32_t alcove = level.nbLocations++;
  TLocationEntry& room = level.location[static_cast<size_t>(alcove)];
  room.key = KW("Alcove", alcove);
  room.mainLayer = KW("Alcove", addVisual("Alcove", "alcove.jpg"));
  room.BgX = 2;
  const std::vector<ShowPiece> pieces = {
      {"Moon", "moon.png", 48, 48, 0, 0.31f, 0.20f, -1, 0, 0, ""},
      {"CardRed", "cards.png", 120, 160, 0, 0.10f, 0.36f, 10, 0, 1, CardScript("CardRed")},
      {"CardGreen", "cards.png", 120, 160, 1, 0.15f, 0.39f, 11, 0, 1, CardScript("CardGreen")},
      {"CardBlue", "cards.png", 120, 160, 2, 0.20f, 0.42f, 12, 0, 1, CardScript("CardBlue")},
      {"Candle", "candle.png", 48, 96, 0, 0.60f, 0.76f, 5, 0, 0, ""},
      {"Weight", "weight.png", 40, 140, 0, 573.0f / 1024.0f, 162.0f / 768.0f, 5, 0, 0, ""},
      {"DoorToAlcove", "door.png", 80, 180, 0, 0.95f, 0.68f, 5, 0, 3,
       ClickScript("MoveToLocation('Alcove', 'RIGHT', '', 1.0, 'TRANSITION_TYPE_ACC_DEC')")},
      {"DoorToStudy", "door.png", 80, 180, 0, 0.05f, 0.68f, 5, alcove, 2,
       ClickScript("MoveToLocation('Main', 'LEFT', '', 1.0, 'TRANSITION_TYPE_ACC_DEC')")},
      {"DoorToGarden", "door.png", 80, 180, 0, 0.70f, 0.66f, 5, alcove, 11,
       ClickScript("GotoScreenSet('data\\Garden.level', 'Main')")}};
  std::vector<std::pair<std::string, int32_t>> pictures;
  for (const ShowPiece& piece : pieces) {
    auto known = std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return p.first == piece.visual; });
    const std::string name = std::filesystem::path(piece.visual).stem().string();
    if (known == pictures.end()) known = pictures.emplace(pictures.end(), piece.visual, addVisual(name, piece.visual));
    const bool clickable = !piece.script.empty();
    TItemCoreStuff item = MakeItem({piece.key, piece.key, piece.cellWidth, piece.cellHeight, piece.frame, piece.x, piece.y,
                                    true, piece.cursor, piece.script, clickable},
                                   piece.zOrder);
    item.location = KW(level.location[static_cast<size_t>(piece.location)].key.key, piece.location);
    item.animation[0].FrameVisual = KW(name, known->second);
    if (clickable) {
      // Hit over the whole picture: a card's visible edge takes the click.
      item.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
      const TVec3 corner(static_cast<float>(piece.cellWidth), static_cast<float>(piece.cellHeight), 0.0f);
      item.m_BoundingHierarchy->setValue("hit", new TBoundingHierarchy(new TBoundingBox(TVec3(0, 0, 0), corner, ""), "hit"));
    }
    level.item.push_back(std::move(item));
  }
  for (TItemCoreStuff& item : level.item) {
    if (item.key.key == "Candle") {
      item.animation[0].FrameEnd = 3;
      item.animation[0].FrameDuration = 140;
      item.animation[0].FrameLoop = true;
    } else if (item.key.key == "Moon") {
      LoopPath(item, {{0, 0}, {140, 12}}, 4000);
    } else if (item.key.key == "Weight") {
      // The weight swings past the case's sides, clipped to the case.
      LoopPath(item, {{-60, 0}, {60, 0}}, 1200);
      item.MustApplyClipping = true;
      item.ClipX = 532.0f / 1024.0f, item.ClipY = 77.0f / 768.0f;
      item.ClipWidth = 82.0f / 1024.0f, item.ClipHeight = 153.0f / 768.0f;
    }
  }
  level.nbItems = static_cast<int32_t>(level.item.size());
}

// The study's marble rests until it is clicked; its script then sets it on its rolling
// path (SetItemPath), and a click on it while it rolls, or after, puts it back at rest.
// It rolls slowly enough (60 design pixels a second at most) that a click where the
// player saw it a third of a second before still lands on its hit circle.
void AddRollingMarble(TLevelCoreStuff& level, const std::string& file) {
  if (std::filesystem::path(file).filename() != "Study.level") return;
  const std::string script =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
      "  if GetCurrentPath() = 'rest' then SetItemPath('Marble', 'roll') else SetPath('rest');\r\nend;\r\n\r\n"
      "begin\r\nend.\r\n";
  TItemCoreStuff item = MakeItem({"Marble", "Key", 64, 64, 0, 0.66f, 0.60f, true, 0, script, true},
                                 static_cast<int32_t>(level.item.size()));
  struct Node {
    float x, y;
    int32_t dt;
  };
  const std::vector<std::pair<std::string, std::vector<Node>>> paths = {
      {"rest", {{0, 0, 1000}}}, {"roll", {{0, 0, 2000}, {120, 0, 2000}, {120, 60, 2000}, {0, 60, 2000}}}};
  for (const auto& [name, nodes] : paths) {
    TItemMove move;
    move.key = KW(name, 0);
    for (const Node& node : nodes) {
      TMoveStep step;
      step.x = node.x;
      step.y = node.y;
      step.dt = node.dt;
      step.zoomx = step.zoomy = 100.0f;
      step.alpha = 100.0f;
      step.darkness = 255;
      step.red = step.green = step.blue = 255;
      step.animation = KW("still", 0);
      move.step.push_back(step);
    }
    move.nbSteps = static_cast<int32_t>(move.step.size());
    item.move.push_back(move);
  }
  item.nbMoves = static_cast<int32_t>(item.move.size());
  item.defaultMove = KW("rest", 0);
  item.currentMove = 0;
  level.item.push_back(std::move(item));
  level.nbItems = static_cast<int32_t>(level.item.size());
}

// The pictures of the study's items that steer the game, which only the study stores.
std::vector<std::pair<std::string, std::string>> StudyFlowVisuals() {
  return {{"Gate", "data\\Art\\levels\\gate.png"},
          {"Note", "data\\Art\\levels\\note.png"},
          {"Reel", "data\\Art\\levels\\reel.png"}};
}

// Items of the study that steer the game: a garden gate that changes to the garden, a note
// that shows a dialog and a film reel that plays the attic's slide show, each in a picture
// of its own (StudyFlowVisuals) so that none passes for another item. The gate hangs by the
// cards, the note and the reel high on the right, clear of the other items.
void AddFlowItems(TLevelCoreStuff& level, const std::string& file) {
  if (std::filesystem::path(file).filename() != "Study.level") return;
  auto onClick = [](const std::string& call) {
    return "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  " + call + "\r\nend;\r\n\r\nbegin\r\nend.\r\n";
  };
  const std::vector<ItemPlan> plans = {
      {"GardenGate", "Gate", 64, 64, 0, 0.10f, 0.22f, true, 12, onClick("GotoScreenSet('data\\Garden.level', 'Main');"), true},
      {"Note", "Note", 96, 96, 0, 0.70f, 0.12f, true, 1, onClick("ShowDialog('STUDY_Note', '');"), true},
      {"Reel", "Reel", 64, 80, 0, 0.80f, 0.12f, true, 0,
       onClick("PlayCutscene('data\\Cutscenes\\AtticSlides\\AtticSlides.cutscene');"), true}};
  for (const ItemPlan& plan : plans) level.item.push_back(MakeItem(plan, static_cast<int32_t>(level.item.size())));
  level.nbItems = static_cast<int32_t>(level.item.size());
}

// Cursor kinds that the sample's items show beside the hand: the study's bell switch
// calls for someone (talk).
void GiveCursorKinds(TLevelCoreStuff& level, const std::string& file) {
  const struct {
    const char* file;
    const char* item;
    uint8_t kind;
  } kinds[] = {{"Study.level", "Switch", 1}};
  for (const auto& entry : kinds) {
    if (std::filesystem::path(file).filename() != entry.file) continue;
    for (TItemCoreStuff& item : level.item)
      if (item.key.key == entry.item) item.specificCursor = entry.kind;
  }
}

// The study's findable key and the chest it opens. A click on the key puts it into the
// player's inventory (the scene item's key is the inventory item's name, so the key
// leaves the scene). The chest, clicked with the key in hand, uses the key up and opens
// (its second animation); clicked otherwise while shut, it says that it is locked, and
// where the key is: still in the study, or already in the inventory. Like
// every tool test, it takes the developer's item "debug" for the key.
void AddStudyKeyAndChest(TLevelCoreStuff& level, const std::string& file) {
  if (std::filesystem::path(file).filename() != "Study.level") return;
  const std::string key =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  AddMeToPlayerInventory();\r\nend;\r\n\r\nbegin\r\nend.\r\n";
  const std::string chest =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
      "  if GetString(0) <> 'open' then\r\n"
      "    if (Held = 'TOOL_Key') or (Held = 'debug') then\r\n    begin\r\n"
      "      RemoveItemFromPlayerInventory(Held);\r\n"
      "      SetCurrentVisual('open');\r\n"
      "      SetString(0, 'open');\r\n"
      "      ShowDialog('STUDY_ChestOpen', '');\r\n"
      "    end\r\n"
      "    else if HasItem('TOOL_Key') then\r\n"
      "      ShowDialog('STUDY_ChestLockedKeyHeld', '')\r\n"
      "    else\r\n"
      "      ShowDialog('STUDY_ChestLocked', '');\r\nend;\r\n\r\nbegin\r\nend.\r\n";
  // The key picture's upright cell: the marble shows the lying one.
  level.item.push_back(MakeItem({"TOOL_Key", "Key", 64, 64, 1, 0.44f, 0.47f, true, 14, key, true},
                                static_cast<int32_t>(level.item.size())));
  const int32_t picture = level.nbVisuals++;
  level.visual[static_cast<size_t>(picture)] =
      TVisualEntry{KW("chest", picture), "data\\Art\\levels\\chest.png", false};
  TItemCoreStuff box = MakeItem({"Chest", "chest", 80, 64, 0, 0.47f, 0.76f, true, 0, chest, true},
                                static_cast<int32_t>(level.item.size()));
  box.animation[0].FrameVisual = KW("chest", picture);
  box.animation[1] = box.animation[0];
  box.animation[1].key = KW("open", 1);
  box.animation[1].FrameStart = box.animation[1].FrameEnd = 1;
  box.nbAnimations = 2;
  level.item.push_back(std::move(box));
  level.nbItems = static_cast<int32_t>(level.item.size());
}

// neighbours: the world-definition ids of the screen sets next to the location, which the
// level cache preloads.
bool Write(const std::string& file, const std::string& backdrop, const std::vector<ItemPlan>& items,
           const std::vector<int32_t>& neighbours = {}) {
  TLevelCoreStuff& level = CurrentScreenSet;
  level = TLevelCoreStuff();
  std::vector<std::pair<std::string, std::string>> visuals = ItemVisuals();
  visuals.insert(visuals.end(), ExtraVisuals.begin(), ExtraVisuals.end());
  visuals.insert(visuals.begin(), {"Backdrop", "data\\Art\\levels\\" + backdrop});
  level.nbVisuals = static_cast<int32_t>(visuals.size());
  for (size_t i = 0; i < visuals.size(); ++i)
    level.visual[i] = TVisualEntry{KW(visuals[i].first, static_cast<int32_t>(i)), visuals[i].second, false};
  // No tiled backdrop: the location's main image is the backdrop.
  for (auto& column : level.backgroundLayer)
    for (TKeyWord& tile : column) tile = KW("", -1);
  if (!BackgroundTile.empty()) {
    const int32_t id = level.nbVisuals++;
    level.visual[static_cast<size_t>(id)] = TVisualEntry{KW("Behind", id), "data\\Art\\levels\\" + BackgroundTile, false};
    level.backgroundLayer[0][0] = KW("Behind", id);
  }
  level.nbLocations = 1;
  level.location[0].key = KW(WrittenLocation, 0);
  level.location[0].mainLayer = KW("Backdrop", 0);
  level.location[0].nbAdjacentLevel = static_cast<int32_t>(neighbours.size());
  for (size_t i = 0; i < neighbours.size(); ++i) level.location[0].adjacentLevelId[i] = neighbours[i];
  level.defaultLocation = KW(WrittenLocation, 0);
  level.currentLocation = 0;
  for (size_t i = 0; i < items.size(); ++i) level.item.push_back(MakeItem(items[i], static_cast<int32_t>(i)));
  level.nbItems = static_cast<int32_t>(level.item.size());
  AddMotions(level, file);
  AddStudyShowcase(level, file);
  AddRollingMarble(level, file);
  AddFlowItems(level, file);
  GiveCursorKinds(level, file);
  AddStudyKeyAndChest(level, file);
  return SaveScreenSetToFile(file);
}

// What the sample's emitters differ in. Every one is a single looping emitter drawn with
// the white image over one 8 x 8 cell, spawning on a disc, with a birth and an end stage;
// the end stage may keep the colour the particle has.
struct TStageValues {
  float lifeMin, lifeMax, speedMin, speedMax, turn, scale, alpha;
  bool keepColour;
};
struct TEmitterValues {
  const char* name;
  int32_t pool;
  bool additive;
  float directionY, spread, gravity, perSecond, radius, rotation;
  float red, green, blue;        // the colour's lower bounds
  float redTo, greenTo, blueTo;  // and upper ones
  TStageValues birth, end;
  float duration = 0;    // ms of emission when not looping
  bool looping = true;
};

// One particle file holding one emitter.
bool WriteEmitterFile(const std::string& path, const TEmitterValues& e) {
  int32_t handle = -1, size = 0, at = 0;
  OpenFichier(path, handle, size);
  if (handle < 0) return false;
  const auto put = [&](std::initializer_list<float> values) {
    for (float v : values) WriteVariable(v, handle, at);
  };
  const auto count = [&](int32_t v) { WriteVariable(v, handle, at); };
  const auto yes = [&](bool v) { WriteVariable(v, handle, at); };
  count(7);  // version
  count(1);  // emitters
  EncodeString(e.name, handle, at);
  count(e.pool);
  put({0});  // start duration
  EncodeString("data\\Art\\white.jpg", handle, at);
  yes(e.additive);
  put({0, 0, 0, 0, 0, e.directionY, 0, e.spread, 0, 0, 1, 0, e.gravity, e.duration});  // position .. duration
  yes(e.looping);
  put({e.perSecond});
  yes(false);
  yes(false);
  count(1);  // a disc: outer and inner radius, centre
  put({e.radius, 0, 0, 0, 0});
  count(2);  // stages
  for (const TStageValues* stage : {&e.birth, &e.end}) {
    put({stage->lifeMin, stage->lifeMax, stage->speedMin, stage->speedMax, 0, stage->turn, 0, 0, 0, 0});
    put({4, 4, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0});  // anchor at the middle of the cell, pivot 0
    put({0, e.rotation});
    put({stage->scale, stage->scale, 1, stage->scale, stage->scale, 1});
    yes(true);  // proportional scale
    put({0, 0, 0, 0, 0, 0, 0, 0, stage->alpha, stage->alpha});  // shear, before-shear rotation, alpha
    put({e.red, e.redTo, e.blue, e.blueTo, e.green, e.greenTo});  // red, blue, green (minimum first)
    yes(false);
    put({1, 1, 0});  // lightness, no pull
    for (int k = 0; k < 17; ++k) yes(stage->keepColour && k >= 8 && k <= 10);
  }
  count(1);  // cells: one, one per row, one per column
  count(1);
  count(1);
  put({8, 8, 0, 0});
  yes(false);
  yes(false);
  CloseFichier(handle);
  return true;
}

// Warm additive sparks that rise from a small disc and fade out.
bool WriteParticles(const std::string& data) {
  const std::string folder = data + "particles/";
  std::filesystem::create_directories(folder);
  const TEmitterValues sparks = {"LampSparks", 120, true, -1, 25, 60, 40, 12, 360, 1, 0.6f, 0.2f, 1, 0.9f, 0.4f,
                                 {0, 0, 60, 120, 0, 1, 1, false}, {600, 1200, 0, 0, 90, 0.3f, 0, true}};
  if (!WriteEmitterFile(folder + "LampSparks.dat", sparks)) return false;
  std::ofstream list(folder + "ParticleFiles.ini", std::ios::binary | std::ios::trunc);
  list << "[Particle File 0]\r\nFilePath=data\\particles\\LampSparks.dat\r\n";
  return static_cast<bool>(list);
}

// The study's brazier, keyed "Lantern" (an iron bowl of embers on legs, left of the quill,
// below the cards; plainly not the lamp the task asks for): when the screen set loads, its
// script makes and starts a spark emitter in its first emitter slot, drawn above it, and
// adds a glint that follows the lamp switch, hinting at it. Appended to the study that
// Write has just stored, which is still the current screen set.
bool AddStudyEffects(const std::string& file) {
  TLevelCoreStuff& level = CurrentScreenSet;
  if (std::none_of(level.item.begin(), level.item.end(), [](const TItemCoreStuff& i) { return i.key.key == "Quill"; }))
    return false;
  // A spark emitter lives on in the particle engine after its screen set is left: a fresh
  // copy of the study (a new game after another) frees the old one before making its own.
  const std::string lantern =
      "procedure OnScreenSetLoad;\r\nbegin\r\n"
      "  DeleteEmitter('LanternSparks');\r\n"
      "  CreateEmitter('LanternSparks', 'LampSparks', true, false, false, false, 0);\r\n"
      "  StartEmitter('LanternSparks');\r\n"
      "  AddGlint('Switch', '');\r\nend;\r\n\r\nbegin\r\nend.\r\n";
  const int32_t brazier = level.nbVisuals++;
  level.visual[static_cast<size_t>(brazier)] =
      TVisualEntry{KW("brazier", brazier), "data\\Art\\levels\\brazier.png", false};
  ItemPlan plan{"Lantern", "Lamp", 64, 128, 0, 0.12f, 0.62f, true, 0, lantern};
  plan.onScreenSetLoad = true;
  TItemCoreStuff item = MakeItem(plan, level.nbItems);
  item.animation[0].FrameVisual = KW("brazier", brazier);
  level.item.push_back(std::move(item));
  level.nbItems = static_cast<int32_t>(level.item.size());
  return SaveScreenSetToFile(file);
}

}  // namespace

// The trail behind an item flying to the toolbar ("flyingItemTrail"): small gold
// additive specks shed where the icon passes, which shrink and fade within half a second.
// It has a file of its own, added to the list of particle files.
bool WriteItemTrail(const std::string& data) {
  const std::string folder = data + "particles/";
  const TEmitterValues trail = {"flyingItemTrail", 90, true, 1, 360, 20, 70, 10, 90, 1, 0.8f, 0.55f, 1, 0.95f, 0.7f,
                                {0, 0, 30, 30, 0, 1, 1, false}, {350, 550, 10, 20, 0, 0.2f, 0, true}};
  if (!WriteEmitterFile(folder + "ItemTrail.dat", trail)) return false;
  std::ofstream list(folder + "ParticleFiles.ini", std::ios::binary | std::ios::app);
  list << "[Particle File 1]\r\nFilePath=data\\particles\\ItemTrail.dat\r\n";
  return static_cast<bool>(list);
}

// The title screen's three emitters, a small file each: a slow teal fog along the bottom,
// warm motes drifting down from the right and a few dark birds crossing the sky. Drawn
// with the white image, tinted by the stages.
struct TTitleEmitter {
  const char* file;
  const char* name;
  int32_t pool;
  bool additive;
  float perSecond, radius, spread;
  float speedMin, speedMax, lifeMin, lifeMax;
  float scaleBirth, scaleEnd, alphaBirth;
  float red, green, blue;
};

bool WriteTitleEmitters(const std::string& data) {
  const std::string folder = data + "particles/";
  const TTitleEmitter emitters[] = {
      {"TitleFog", "Fog_teal", 60, false, 6, 420, 20, 5, 15, 4000, 6000, 14, 20, 0.25f, 0.15f, 0.55f, 0.55f},
      {"TitleMotes", "Title_motes", 80, true, 12, 380, 60, 10, 30, 3000, 5000, 0.7f, 0.3f, 0.8f, 1.0f, 0.9f, 0.6f},
      {"TitleBirds", "Beacon_Birdsflock2", 12, false, 1, 60, 30, 40, 60, 6000, 8000, 1.2f, 1.2f, 0.9f, 0.1f, 0.1f,
       0.12f},
  };
  std::ofstream list(folder + "ParticleFiles.ini", std::ios::binary | std::ios::app);
  int32_t index = 2;  // after the sparks and the item trail
  for (const TTitleEmitter& e : emitters) {
    const TEmitterValues values = {e.name, e.pool, e.additive, -1, e.spread, 0, e.perSecond, e.radius, 360,
                                   e.red, e.green, e.blue, e.red, e.green, e.blue,
                                   {0, 0, e.speedMin, e.speedMax, 0, e.scaleBirth, e.alphaBirth, false},
                                   {e.lifeMin, e.lifeMax, 0, 0, 0, e.scaleEnd, 0, true}};
    if (!WriteEmitterFile(folder + e.file + ".dat", values)) return false;
    list << "[Particle File " << index++ << "]\r\nFilePath=data\\particles\\" << e.file << ".dat\r\n";
  }
  return static_cast<bool>(list);
}

// An emitter of the sample written to a small file of its own (data\particles\<file>.dat)
// and listed after the particle files already in ParticleFiles.ini; additive, drawn with
// the white image in one colour.
struct TSampleEmitter {
  const char* name;
  const char* file;
  float perSecond, radius, directionY, spread, gravity, speedMin, speedMax, lifeMin, lifeMax;
  float scaleBirth, scaleEnd, red, green, blue;
  bool looping = true;
  float duration = 0;
};

bool AppendEmitters(const std::string& data, const std::vector<TSampleEmitter>& emitters) {
  const std::string folder = data + "particles/";
  // The next free entry of the list the earlier writers made.
  std::ifstream existing(folder + "ParticleFiles.ini", std::ios::binary);
  int32_t index = 0;
  for (std::string line; std::getline(existing, line);)
    if (line.rfind("[Particle File ", 0) == 0) ++index;
  existing.close();
  std::ofstream list(folder + "ParticleFiles.ini", std::ios::binary | std::ios::app);
  for (const TSampleEmitter& e : emitters) {
    TEmitterValues values = {e.name, 60, true, e.directionY, e.spread, e.gravity, e.perSecond, e.radius, 360,
                             e.red, e.green, e.blue, e.red, e.green, e.blue,
                             {0, 0, e.speedMin, e.speedMax, 0, e.scaleBirth, 1, false},
                             {e.lifeMin, e.lifeMax, 0, 0, 0, e.scaleEnd, 0, true}};
    values.duration = e.duration;
    values.looping = e.looping;
    if (!WriteEmitterFile(folder + e.file + ".dat", values)) return false;
    list << "[Particle File " << index++ << "]\r\nFilePath=data\\particles\\" << e.file << ".dat\r\n";
  }
  return static_cast<bool>(list);
}

// The tree room's emitters: the puffs where a sketched animal appears, each season
// backdrop's burst of its colour, the thermometer's fire and ice splats, the snow and rain
// over the tree and the sparkle over the key sketch.
bool WriteTreeRoomEmitters(const std::string& data) {
  return AppendEmitters(
      data,
      {
       {"Poof", "TreeRoom_Poof", 120, 20, -1, 360, 0, 40, 90, 400, 700, 2.5f, 4, 0.95f, 0.95f, 0.95f, false, 200},
       {"Poof2", "TreeRoom_Poof2", 80, 30, -1, 360, 0, 20, 50, 500, 900, 3, 5, 0.85f, 0.85f, 0.8f, false, 200},
       {"SpringBackdrop_Color", "TreeRoom_SpringBackdrop_Color", 90, 80, -1, 360, 0, 30, 80, 600, 1000, 1.5f, 0.5f, 0.5f, 0.9f, 0.4f, false, 500},
       {"SummerBackdrop_Color", "TreeRoom_SummerBackdrop_Color", 90, 80, -1, 360, 0, 30, 80, 600, 1000, 1.5f, 0.5f, 1.0f, 0.85f, 0.3f, false, 500},
       {"AutumnBackdrop_Color", "TreeRoom_AutumnBackdrop_Color", 90, 80, -1, 360, 0, 30, 80, 600, 1000, 1.5f, 0.5f, 0.9f, 0.5f, 0.2f, false, 500},
       {"WinterBackdrop_Color", "TreeRoom_WinterBackdrop_Color", 90, 80, -1, 360, 0, 30, 80, 600, 1000, 1.5f, 0.5f, 0.8f, 0.9f, 1.0f, false, 500},
       {"TR_ThermoFire", "TreeRoom_TR_ThermoFire", 60, 10, -1, 60, 0, 40, 80, 400, 700, 1.2f, 0.3f, 1.0f, 0.5f, 0.1f, false, 400},
       {"TR_ThermoIce", "TreeRoom_TR_ThermoIce", 60, 10, -1, 60, 0, 40, 80, 400, 700, 1.2f, 0.3f, 0.7f, 0.9f, 1.0f, false, 400},
       {"SnowfallTree", "TreeRoom_SnowfallTree", 25, 200, 1, 30, 10, 30, 60, 4000, 6000, 0.6f, 0.6f, 1.0f, 1.0f, 1.0f, true, 0},
       {"RainfallTree", "TreeRoom_RainfallTree", 60, 200, 1, 5, 40, 200, 260, 1500, 2000, 0.4f, 0.4f, 0.6f, 0.7f, 0.9f, true, 0},
       {"VignetteSparkle", "TreeRoom_VignetteSparkle", 8, 30, -1, 360, 0, 5, 15, 600, 1000, 0.8f, 0.1f, 1.0f, 0.95f, 0.6f, true, 0}});
}

// The pop-up book's emitters: a flame rising from each of the three braziers and the
// trail the phoenix leaves while it is swung.
bool WritePopupBookEmitters(const std::string& data) {
  return AppendEmitters(
      data,
      {{"U1Popup_BrazierLeft", "PopupBook_BrazierLeft", 30, 8, -1, 20, 0, 20, 40, 500, 800, 1.2f, 0.3f, 1.0f, 0.6f, 0.2f},
       {"U1Popup_BrazierMid", "PopupBook_BrazierMid", 40, 12, -1, 20, 0, 20, 45, 500, 900, 1.5f, 0.3f, 1.0f, 0.6f, 0.2f},
       {"U1Popup_BrazierRight", "PopupBook_BrazierRight", 30, 8, -1, 20, 0, 20, 40, 500, 800, 1.2f, 0.3f, 1.0f, 0.6f,
        0.2f},
       {"Birdtrail", "PopupBook_Birdtrail", 50, 10, -1, 360, 0, 5, 15, 400, 700, 0.8f, 0.1f, 1.0f, 0.9f, 0.5f}});
}

// The chalkboard world's emitters: the balloon burner's smoke and flame, the rain under
// scene 1's cloud and the heart's pulse in scene 5.
bool WriteChalkboardEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"dfTorchSmoke", "Chalkboard_TorchSmoke", 10, 6, -1, 30, 0, 20, 40, 1200, 1800, 0.6f, 1.6f, 0.8f, 0.8f, 0.8f},
             {"dfTorchFire", "Chalkboard_TorchFire", 30, 4, -1, 20, 0, 30, 60, 300, 500, 0.8f, 0.2f, 1.0f, 0.6f, 0.2f},
             {"DF_Room_Window_rain01", "Chalkboard_Rain", 60, 80, 1, 5, 40, 200, 260, 700, 900, 0.4f, 0.4f, 0.9f, 0.9f,
              1.0f},
             {"Heart_pulse", "Chalkboard_HeartPulse", 6, 10, -1, 360, 0, 10, 20, 800, 1200, 1.0f, 2.0f, 1.0f, 0.5f, 0.6f}});
}

// The theater cart's emitters: the dragon's fireball, the iris's magic ball, the burst of
// a lantern it lights and the sparkles of her brush on the tower top.
bool WriteTheaterCartEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"TheaterCartFireball", "TheaterCart_Fireball", 60, 10, -1, 40, 0, 20, 60, 300, 500, 1.5f, 0.3f, 1.0f, 0.45f,
              0.1f},
             {"TheaterCartIrisFireball", "TheaterCart_IrisFireball", 60, 6, -1, 360, 0, 10, 30, 300, 500, 1.0f, 0.2f,
              0.7f, 0.8f, 1.0f},
             {"Theatre_targethit", "TheaterCart_TargetHit", 80, 6, -1, 360, 0, 60, 120, 300, 600, 1.0f, 0.2f, 1.0f, 0.85f,
              0.4f, false, 250},
             {"TheatreIris_sparkle", "TheaterCart_IrisSparkle", 40, 8, -1, 360, 0, 10, 40, 500, 900, 0.8f, 0.1f, 1.0f,
              1.0f, 0.8f}});
}

// The cello jigsaw's gold sparkle ring, shown when the stone cello appears, and the
// finished stained-glass window's burst, glitter and pop.
bool WriteTracingEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"CH3 Cello Puzzle Sparkle Ring", "Cello_SparkleRing", 80, 70, -1, 360, 0, 10, 30, 700, 1100, 3.0f, 1.0f,
              1.0f, 0.8f, 0.1f},
             {"Stained_Explosion", "Window_Explosion", 200, 60, -1, 360, 0, 120, 260, 500, 900, 3.0f, 1.0f, 1.0f, 0.9f,
              0.6f, false, 300},
             {"Stained_good", "Window_Good", 40, 300, -1, 360, 0, 5, 20, 900, 1400, 2.0f, 0.5f, 0.6f, 0.8f, 1.0f},
             {"Stained_pop", "Window_Pop", 60, 20, -1, 360, 0, 40, 90, 400, 700, 2.5f, 1.0f, 1.0f, 0.3f, 0.3f, false,
              200}});
}

// The extras pages' motes: a slow drift of teal specks down the sound-track page, of warm
// ones over the other-games wall and of golden ones over the achievements board.
bool WriteExtrasEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"Sound_motes", "SoundTrack_Motes", 10, 300, 1, 40, 5, 10, 30, 3000, 5000, 0.7f, 0.3f, 0.6f, 1.0f, 0.9f},
             {"Upsell_motes", "Upsell_Motes", 10, 300, 1, 40, 5, 10, 30, 3000, 5000, 0.7f, 0.3f, 1.0f, 0.9f, 0.6f},
             {"Achievement_motes", "Achievement_Motes", 10, 300, 1, 40, 5, 10, 30, 3000, 5000, 0.7f, 0.3f, 1.0f,
              0.85f, 0.4f}});
}

// The effects the close-ups and levels clone by a fixed name: the skip gauge's burst as it
// fills, the dragon's breath and the desk's candle flames, the frog pond's bubbles, wake,
// splashes and reset, the phoenix's force over its trace, the toad poster's helmet bubbles,
// shell trails, signal pulses and failing tubers, the pop-up book's tab reveal, the child
// statue's opening hand and the garden's hummingbird. Bursts end by themselves; the rest
// run until their owner stops them.
bool WriteCloseUpEffectEmitters(const std::string& data) {
  std::vector<TSampleEmitter> emitters = {
      {"Skip", "Gauge_Skip", 150, 20, -1, 360, 0, 40, 120, 400, 700, 2.5f, 0.5f, 1.0f, 0.85f, 0.3f, false, 200},
      {"Flamebreath", "Desk_FlameBreath", 90, 10, -1, 30, 0, 120, 220, 400, 700, 3.0f, 1.0f, 1.0f, 0.5f, 0.1f},
      {"Tower_candleligh_Large", "Desk_CandleFlame", 30, 3, -1, 15, 0, 10, 25, 300, 500, 1.5f, 0.5f, 1.0f, 0.75f,
       0.3f},
      {"FrogVignette_BoilingBubbles", "Frogs_BoilingBubbles", 30, 40, -1, 40, 0, 20, 50, 600, 900, 1.5f, 0.5f, 0.7f,
       0.9f, 1.0f},
      {"FrogVignette_ChestBubbles", "Frogs_ChestBubbles", 15, 20, -1, 30, 0, 15, 35, 500, 800, 1.2f, 0.4f, 0.7f, 0.9f,
       1.0f},
      {"FrogVignette_ChestWake", "Frogs_ChestWake", 20, 30, 0, 360, 0, 5, 15, 700, 1000, 2.0f, 3.0f, 0.8f, 0.95f,
       1.0f},
      {"FrogVignette_splash", "Frogs_Splash", 120, 10, -1, 90, 200, 60, 140, 400, 600, 1.5f, 0.5f, 0.7f, 0.9f, 1.0f,
       false, 150},
      {"FrogsReset", "Frogs_Reset", 150, 40, -1, 360, 0, 40, 100, 500, 800, 2.0f, 0.5f, 0.6f, 1.0f, 0.6f, false,
       250},
      {"PhoenixForce", "Phoenix_Force", 60, 30, -1, 360, 0, 20, 60, 500, 900, 2.0f, 0.5f, 1.0f, 0.55f, 0.15f},
      {"TPHelmBubble", "Toad_HelmBubble", 12, 10, -1, 20, 0, 20, 40, 800, 1200, 1.2f, 0.6f, 0.75f, 0.95f, 1.0f},
      {"Tab_reveal", "Popup_TabReveal", 120, 30, -1, 360, 0, 30, 80, 400, 700, 2.0f, 0.5f, 1.0f, 0.9f, 0.5f, false,
       200},
      {"Violin_handopen", "Statue_HandOpen", 120, 20, -1, 360, 0, 30, 90, 500, 800, 2.5f, 0.5f, 1.0f, 0.85f, 0.4f,
       false, 250},
      {"WCHummingBird", "Garden_HummingBird", 25, 8, 0, 360, 0, 5, 20, 400, 700, 1.5f, 0.3f, 0.5f, 1.0f, 0.7f},
  };
  // The toad poster's four of each, one per shell, signal and tuber, numbered from 0 (the
  // names are filled before the rows point into them).
  std::vector<std::string> names;
  for (int digit = 0; digit < 4; ++digit)
    for (const char* stem : {"TPShellTrail", "TPSignalPulse", "TPTuberFailBubble"})
      names.push_back(stem + std::to_string(digit));
  for (size_t i = 0; i < names.size(); i += 3) {
    emitters.push_back({names[i].c_str(), names[i].c_str(), 40, 6, 0, 360, 0, 5, 20, 400, 700, 1.5f, 0.3f, 0.8f, 1.0f,
                        0.6f});
    emitters.push_back({names[i + 1].c_str(), names[i + 1].c_str(), 100, 20, -1, 360, 0, 30, 70, 400, 600, 2.0f, 0.5f,
                        0.6f, 0.9f, 1.0f, false, 200});
    emitters.push_back({names[i + 2].c_str(), names[i + 2].c_str(), 80, 15, -1, 60, 0, 20, 50, 500, 800, 1.5f, 0.5f,
                        1.0f, 0.5f, 0.4f, false, 250});
  }
  return AppendEmitters(data, emitters);
}

// The scroll game's emitters: a glyph's short burn at the bottom (it must end: the letter
// is spent when it stops), the sparkle on the king's hand, the poof as he goes, the rain and
// the fire's steam after the win, and the burst over a lit word.
bool WriteScrollEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"GlyphBurn", "Scroll_GlyphBurn", 120, 12, -1, 90, 0, 30, 70, 300, 500, 1.5f, 0.3f, 1.0f, 0.5f, 0.1f,
              false, 400},
             {"King_hand", "Scroll_KingHand", 20, 15, -1, 360, 0, 5, 20, 500, 900, 1.0f, 0.2f, 1.0f, 0.9f, 0.5f},
             {"King_poof", "Scroll_KingPoof", 200, 60, -1, 360, 0, 60, 160, 400, 800, 3.0f, 1.0f, 0.9f, 0.9f, 0.9f,
              false, 250},
             {"Rain", "Scroll_Rain", 60, 300, 1, 10, 0, 200, 300, 1500, 2000, 0.6f, 0.6f, 0.6f, 0.7f, 1.0f},
             {"Fire_steam1", "Scroll_Steam1", 20, 30, -1, 40, 0, 20, 50, 1200, 1800, 2.0f, 4.0f, 0.9f, 0.9f, 0.9f},
             {"Fire_steam2", "Scroll_Steam2", 15, 40, -1, 60, 0, 10, 30, 1500, 2200, 3.0f, 5.0f, 0.8f, 0.8f, 0.85f},
             {"Words_explode", "Scroll_WordsExplode", 200, 30, -1, 360, 0, 80, 200, 400, 700, 2.0f, 0.5f, 1.0f, 0.85f,
              0.3f, false, 300}});
}

// The library pop-up book's emitters: the pulse round a glowing ring, the smoke of the sun
// symbol and of the sun on the floor, and the four lights of the opened floor.
bool WriteLibraryPopupEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"Ring_pulse", "LibraryPopup_RingPulse", 20, 40, -1, 360, 0, 5, 15, 600, 900, 1.0f, 0.2f, 0.6f, 0.9f, 1.0f},
             {"Sun_symbol_smoke", "LibraryPopup_SunSymbolSmoke", 15, 20, -1, 40, 0, 10, 30, 900, 1400, 0.8f, 1.8f,
              1.0f, 0.85f, 0.5f},
             {"Sun_floor_smoke", "LibraryPopup_SunFloorSmoke", 15, 40, -1, 40, 0, 10, 30, 900, 1400, 0.8f, 1.8f, 1.0f,
              0.85f, 0.5f},
             {"Illuminate_light_LeftBottom", "LibraryPopup_LightLeftBottom", 10, 10, -1, 30, 0, 10, 20, 800, 1200, 1.0f,
              0.3f, 1.0f, 0.95f, 0.7f},
             {"Illuminate_light_LeftTop", "LibraryPopup_LightLeftTop", 10, 10, -1, 30, 0, 10, 20, 800, 1200, 1.0f, 0.3f,
              1.0f, 0.95f, 0.7f},
             {"Illuminate_light_Right Top", "LibraryPopup_LightRightTop", 10, 10, -1, 30, 0, 10, 20, 800, 1200, 1.0f,
              0.3f, 1.0f, 0.95f, 0.7f},
             {"Illuminate_light_RightBottom", "LibraryPopup_LightRightBottom", 10, 10, -1, 30, 0, 10, 20, 800, 1200,
              1.0f, 0.3f, 1.0f, 0.95f, 0.7f}});
}

// The crypt door's explosion: haze in the broken doorway and over the whole door, and
// three bursts of debris falling away from it.
bool WriteCryptEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"CryptDoorExplode_HazeHole", "Crypt_HazeHole", 20, 40, -1, 60, 0, 5, 15, 1500, 2500, 2.0f, 4.0f, 0.55f,
              0.5f, 0.45f, false, 3000},
             {"CryptDoorExplode_Debris01", "Crypt_Debris01", 120, 20, -1, 120, 300, 120, 240, 600, 900, 0.8f, 0.6f,
              0.45f, 0.35f, 0.25f, false, 300},
             {"CryptDoorExplode_Debris02", "Crypt_Debris02", 120, 20, -1, 120, 300, 120, 240, 600, 900, 0.8f, 0.6f,
              0.5f, 0.4f, 0.3f, false, 300},
             {"CryptDoorExplode_Debris03", "Crypt_Debris03", 120, 20, -1, 120, 300, 120, 240, 600, 900, 0.8f, 0.6f,
              0.4f, 0.32f, 0.22f, false, 300},
             {"CryptDoorExplode_HazeMain", "Crypt_HazeMain", 30, 120, -1, 360, 0, 5, 20, 2000, 3000, 3.0f, 5.0f, 0.6f,
              0.55f, 0.5f, false, 3000}});
}

// The librarian's desk: the dragon's sparks and smoke, the griffin's sparkle and frosty
// breath, and the burst over the candles once they are solved.
bool WriteLibrarianDeskEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"FlameSparkle", "Desk_FlameSparkle", 20, 8, -1, 60, 0, 20, 50, 300, 600, 0.8f, 0.2f, 1.0f, 0.7f, 0.2f},
             {"FlameSmoke", "Desk_FlameSmoke", 10, 10, -1, 30, 0, 10, 25, 1000, 1500, 1.0f, 2.5f, 0.5f, 0.45f, 0.4f},
             {"SnowSparkle", "Desk_SnowSparkle", 20, 8, -1, 60, 0, 10, 30, 400, 700, 0.8f, 0.2f, 0.8f, 0.9f, 1.0f},
             {"Snowbreath", "Desk_SnowBreath", 90, 10, -1, 30, 0, 120, 220, 400, 700, 2.0f, 1.0f, 0.85f, 0.95f, 1.0f},
             {"LB_CandleFinish", "Desk_CandleFinish", 150, 40, -1, 360, 0, 40, 120, 500, 800, 2.0f, 0.5f, 1.0f, 0.9f,
              0.5f, false, 300}});
}

// The second beacon: the rain pattering on its top, and the colour queen's rings, sparkle
// and the two tendrils of light that grow from her.
bool WriteSecondBeaconEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"SecondBeaconTopPatter", "Beacon2_TopPatter", 30, 60, 1, 20, 40, 60, 120, 300, 500, 0.5f, 0.3f, 0.7f,
              0.8f, 0.95f},
             {"ColorQueen_rings", "Beacon2_Rings", 4, 10, -1, 360, 0, 2, 6, 1200, 1600, 2.0f, 6.0f, 0.9f, 0.7f, 1.0f},
             {"ColorQueen_Sparkle", "Beacon2_Sparkle", 20, 40, -1, 360, 0, 5, 20, 600, 1000, 1.0f, 0.2f, 1.0f, 0.9f,
              0.7f},
             {"ColorQueen_fTendril01", "Beacon2_Tendril1", 25, 6, 1, 15, 10, 40, 80, 900, 1300, 1.2f, 0.3f, 0.8f, 0.5f,
              1.0f},
             {"ColorQueen_fTendril02", "Beacon2_Tendril2", 25, 6, 1, 15, 10, 40, 80, 900, 1300, 1.2f, 0.3f, 0.5f, 0.8f,
              1.0f}});
}

// The library pop-up book: the sparkle trail of the statue's tab as it slides out.
bool WriteLibraryPopupTrail(const std::string& data) {
  return AppendEmitters(
      data, {{"Sparkle_trail", "LibraryPopup_SparkleTrail", 40, 8, -1, 360, 0, 5, 15, 400, 700, 0.8f, 0.1f, 1.0f, 0.95f,
              0.7f}});
}

// The attic's motes, slow pale specks about the lamp, and the moths that flutter round it.
bool WriteAtticEmitters(const std::string& data) {
  return AppendEmitters(
      data, {{"ChildrensRoomAttic_Motes", "Attic_Motes", 8, 60, -1, 360, 0, 4, 12, 3000, 5000, 1.2f, 0.6f, 1.0f, 0.95f, 0.8f},
             {"TheaterCartAlleyMoth", "TheaterCartAlley_Moth", 2, 30, -1, 360, 0, 20, 40, 1500, 2500, 2.0f, 2.0f, 0.85f,
              0.8f, 0.7f}});
}

// The content screen sets: one per close-up or level that the sample shows, each a
// location over a placeholder backdrop (tools/content_art) with the items that open its
// content. Each is also a row of data\WorldDefinition.ini, added once.
struct ContentScreenSet {
  std::string name;      // the world definition's name, as LAUNCH_LEVEL takes it
  std::string file;      // under the data folder
  std::string location;  // the one location's key (a level class registers its own)
  std::string backdrop;  // under data\Art\levels
  std::vector<ItemPlan> items;
  std::vector<std::pair<std::string, std::string>> visuals;  // the set's own pictures
  std::vector<std::string> itemsToFind = {};  // the inventory items its level file lists
  // The icon all of them share (under data\Art\inventory); empty: each its own "<item>.png".
  std::string sharedIcon = {};
  // A picture under data\Art\levels tiled behind the backdrop, seen through its open
  // parts; empty: none.
  std::string backgroundTile = {};
};

// The librarian statue's eye: the spot that opens it, the giver of symbol stones and a
// plaque over them. The eye's three answer symbols are drawn anew for each player (its
// record publishes them as "LibrarianEyeGlyph1..3"), so the plaque holds one socket per
// symbol, in the order of the eye's discs, and its script shows the three answers' symbols
// when the screen set loads, with the eye's own pictures; once they show, the symbols
// count as seen ("EyeSymbolsSeen"), which the eye needs to open. A click on the plaque
// says what it means.
constexpr int32_t kEyePlaqueWidth = 680, kEyePlaqueHeight = 120;
constexpr float kEyePlaqueY = 0.20f;  // the plaque's centre, a fraction of the screen's height
// Socket 1..8 of the plaque, 80 design pixels apart about the screen's middle.
float EyePlaqueSocketX(int id) { return (512.0f + (static_cast<float>(id) - 4.5f) * 80.0f) / 1024.0f; }
ContentScreenSet EyeScreenSet(ItemPlan eyeSpot, ItemPlan giver, std::vector<std::pair<std::string, std::string>> visuals) {
  const std::string plaqueScript =
      "procedure OnScreenSetLoad;\r\nvar k, glyph, shown: integer;\r\nbegin\r\n"
      "  shown := 0;\r\n"
      "  for k := 1 to 3 do\r\n  begin\r\n"
      "    glyph := Round(GetGlobalFriendlyValue('LibrarianEyeGlyph' + IntToStr(k)));\r\n"
      "    if (glyph >= 1) and (glyph <= 8) then\r\n    begin\r\n"
      "      SetItemVisible('PlaqueGlyph' + IntToStr(glyph), true);\r\n"
      "      shown := shown + 1;\r\n    end;\r\n  end;\r\n"
      "  if shown = 3 then SetGlobalFriendlyValue('EyeSymbolsSeen', 1.0);\r\nend;\r\n\r\n"
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  ShowDialog('LIBRARY_EyePlaque', '');\r\nend;\r\n\r\n"
      "begin\r\nend.\r\n";
  ItemPlan plaque{"EyePlaque", "EyePlaque", kEyePlaqueWidth, kEyePlaqueHeight, 0, 0.50f, kEyePlaqueY, true, 1,
                  plaqueScript, true};
  plaque.onScreenSetLoad = true;
  plaque.stillPath = true;
  plaque.boxHit = true;
  std::vector<ItemPlan> items = {eyeSpot, giver, plaque};
  visuals.push_back({"EyePlaque", "data\\Art\\levels\\eye_plaque.png"});
  for (int id = 1; id <= 8; ++id) {
    const std::string name = "PlaqueGlyph" + std::to_string(id);
    ItemPlan glyph{name, name, 64, 64, 0, EyePlaqueSocketX(id), kEyePlaqueY + 8.0f / 768.0f, false, 0,
                   "begin\r\nend.\r\n"};
    glyph.stillPath = true;
    items.push_back(glyph);
    visuals.push_back({name, "data\\Art\\Chapter2\\Librarian_Closeup\\Eye_Vignette\\glyph" + std::to_string(id) + ".png"});
  }
  return {"LIBRARIANEYE", "LibrarianEye.level", "Main", "librarianeye.jpg", items, visuals, {"TOOL_EyeSymbol"}};
}

// The levels with a skip gauge of their own: the toad poster's cave (an item opens the
// helmet; the darkness fades on its path), the graveyard (a pile hands out the hex stones
// and counts them) and the cell door (a switch calls up the gauge; the bar glows and the
// door's clip are what a skip changes).
ContentScreenSet SkipLevelScreenSet(const std::string& name) {
  auto click = [](const std::string& body) {
    return "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n" + body + "end;\r\n\r\nbegin\r\nend.\r\n";
  };
  const std::string idle = "begin\r\nend.\r\n";
  auto still = [](ItemPlan plan) {
    plan.stillPath = true;
    return plan;
  };
  if (name == "TOADPOSTER") {
    ItemPlan opener{"HelmetOpener", "HelmetOpener", 72, 72, 0, 0.50f, 0.85f, true, 14,
                    click("  CallFunction('OPEN_HELMET', '');\r\n"), true};
    // Above the tubes at the right, clear of the four beams that the helmet's light casts
    // to the left.
    ItemPlan darkness{"AMB_Darkness", "Darkness", 240, 160, 0, 0.80f, 0.20f, true, 0, idle};
    darkness.paths = {"FADE_OUT"};
    // The way back to the frog pond, whose own way out leads here: at the left edge, below
    // the signal lights.
    ItemPlan pond{"TRANS_CaveToPond", "Door", 80, 180, 0, 0.05f, 0.66f, true, 12,
                  click("  GotoScreenSet('data\\Frogs.level', 'Main');\r\n"), true};
    return {"TOADPOSTER", "ToadPoster.level", "CAVE", "toadposter.jpg", {still(darkness), still(opener), still(pond)},
            {{"HelmetOpener", "data\\Art\\levels\\helmet_opener.png"}, {"Darkness", "data\\Art\\levels\\darkness.png"},
             {"Door", "data\\Art\\levels\\door.png"}}};
  }
  if (name == "GRAVEYARD") {
    std::string body;
    for (const char* stone : {"TOOL_Hex1", "TOOL_Hex2", "TOOL_Hex3", "TOOL_Hex4", "TOOL_Hex5", "TOOL_Hex6", "TOOL_Hex7"})
      body += std::string("  AddItemToPlayerInventory('") + stone + "');\r\n  CallFunction('COLLECT_HEX', '');\r\n";
    body += "  SetItemActiveVisible('HexPile', false);\r\n";
    ItemPlan pile{"HexPile", "HexPile", 72, 72, 0, 0.60f, 0.80f, true, 14, click(body), true};
    ItemPlan door{"AMB_Crypt_Door", "CryptDoor", 200, 300, 0, 0.75f, 0.40f, true, 0, idle};
    door.paths = {"FadeOut"};
    return {"GRAVEYARD", "Graveyard.level", "BKG", "graveyard.jpg", {still(door), still(pile)},
            {{"HexPile", "data\\Art\\levels\\hex_pile.png"}, {"CryptDoor", "data\\Art\\levels\\crypt_door.png"}},
            {"TOOL_Hex1", "TOOL_Hex2", "TOOL_Hex3", "TOOL_Hex4", "TOOL_Hex5", "TOOL_Hex6", "TOOL_Hex7", "TOOL_HexSketch"},
            "hex_icon"};
  }
  ItemPlan skipSwitch{"SkipSwitch", "SkipSwitch", 72, 72, 0, 0.50f, 0.80f, true, 14,
                      click("  CallFunction('ENABLESKIP', '');\r\n"), true};
  ItemPlan openDoor{"VID_OpenDoor", "OpenDoor", 160, 240, 0, 0.30f, 0.45f, false, 0, idle};
  std::vector<ItemPlan> items = {still(openDoor)};
  const char* glows[] = {"AMB_BarOneGlow", "AMB_BarTwoGlow", "AMB_BarThreeGlow", "AMB_BarFourGlow", "AMB_BarFiveGlow"};
  for (int i = 0; i < 5; ++i)
    items.push_back(still({glows[i], "BarGlow", 24, 200, 0, 0.55f + 0.06f * static_cast<float>(i), 0.40f, true, 0, idle}));
  items.push_back(still(skipSwitch));
  return {"CELLDOOR", "CellDoor.level", "CELL_DOOR", "celldoor.jpg", items,
          {{"SkipSwitch", "data\\Art\\levels\\skip_switch.png"}, {"OpenDoor", "data\\Art\\levels\\open_door.png"},
           {"BarGlow", "data\\Art\\levels\\bar_glow.png"}}};
}

// The trace boards' close-up levels: a switch stands in for what the screen set's script
// does elsewhere (the poster declared complete, the phoenix drawing started, the flap
// torn), givers hand out the tools, and the scene items the levels drive wait hidden.
ContentScreenSet TraceScreenSet(const std::string& name) {
  auto click = [](const std::string& body) {
    return "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n" + body + "end;\r\n\r\nbegin\r\nend.\r\n";
  };
  const std::string idle = "begin\r\nend.\r\n";
  auto still = [](ItemPlan plan) {
    plan.stillPath = true;
    return plan;
  };
  auto giver = [&click, &still](const std::string& tool, float x) {
    // Straight into the hand; with the close-up cursor kind the click leaves it there.
    return still({tool + "Giver", "TraceGiver", 64, 64, 0, x, 0.12f, true, 6,
                  click("  AddItemToPlayerInventoryNoAnim('" + tool + "');\r\n"), true});
  };
  const std::pair<std::string, std::string> switchVisual{"TraceSwitch", "data\\Art\\levels\\trace_switch.png"};
  const std::pair<std::string, std::string> giverVisual{"TraceGiver", "data\\Art\\levels\\tool_giver.png"};
  if (name == "UNDERTAKER_CLOSE") {
    ItemPlan poster{"CRECT_UndertakerPoster", "UndertakerPoster", 300, 400, 0, 0.40f, 0.45f, true, 0, idle};
    poster.paths = {"COMPLETE_PAINTING"};
    ItemPlan ambience{"EMITTER_UndertakerPosterAmb", "TraceSwitch", 64, 64, 0, 0.40f, 0.08f, false, 0, idle};
    ambience.paths = {"STOP"};
    // The note pinned beside the poster opens in its close-up; the level hides it.
    ItemPlan note{"CRECT_Note", "TraceSwitch", 64, 64, 0, 0.85f, 0.20f, true, 13,
                  click("  LaunchVignette('UndertakerNote', 'CRECT_Note');\r\n"), true};
    ItemPlan complete{"PosterCompleteSwitch", "TraceSwitch", 64, 64, 0, 0.95f, 0.25f, true, 14,
                      click("  SetGlobalFriendlyValue('G_UndertakerPosterComplete', 1.0);\r\n"), true};
    return {"UNDERTAKER_CLOSE", "Undertaker_Close.level", "UNDERTAKER", "undertaker_close.jpg",
            {still(poster), still(ambience), still(note), still(complete), giver("TOOL_UndertakerScrap", 0.80f),
             giver("TOOL_TCKnife", 0.90f)},
            {switchVisual, giverVisual, {"UndertakerPoster", "data\\Art\\levels\\undertaker_poster.png"}},
            {"TOOL_UndertakerScrap", "TOOL_TCKnife"}};
  }
  if (name == "BEACON3IRIS") {
    ItemPlan partial{"PhoenixPartial", "PhoenixPartial", 200, 160, 0, 0.85f, 0.25f, true, 0, idle};
    ItemPlan full{"PhoenixFull", "PhoenixFull", 200, 160, 0, 0.85f, 0.25f, false, 0, idle};
    ItemPlan starter{"PhoenixDrawSwitch", "TraceSwitch", 64, 64, 0, 0.95f, 0.25f, true, 14,
                     click("  CallFunction('STARTPHOENIXDRAW', '');\r\n"), true};
    return {"BEACON3IRIS", "Beacon3Iris.level", "TOP", "beacon3iris.jpg",
            {still(partial), still(full), still(starter), giver("TOOL_TCCrayon", 0.90f)},
            {switchVisual, giverVisual, {"PhoenixPartial", "data\\Art\\levels\\phoenix_partial.png"},
             {"PhoenixFull", "data\\Art\\levels\\phoenix_full.png"}},
            {"TOOL_TCCrayon"}};
  }
  ItemPlan flap{"AMB_flap", "ToadFlap", 160, 200, 0, 0.88f, 0.45f, true, 14,
                click("  SetItemPath('AMB_flap', 'TEAR');\r\n  CallFunction('TEAR_FLAP', '');\r\n"), true};
  flap.paths = {"TEAR"};
  ItemPlan sketch{"TOOL_TPFrogSketch", "TOOL_TPFrogSketch", 160, 200, 0, 0.12f, 0.45f, false, 14,
                  click("  AddMeToPlayerInventory;\r\n"), true};
  sketch.paths = {"FADE_IN"};
  // The poster's note, at the top left clear of the flap and the sketch.
  ItemPlan note{"ToadNoteSpot", "CloseUpSpot", 72, 72, 0, 0.10f, 0.12f, true, 13,
                click("  LaunchVignette('ToadPosterNote', 'ToadNoteSpot');\r\n"), true};
  return {"TOADCLOSE", "ToadClose.level", "CLOSE", "toadclose.jpg",
          {still(flap), still(sketch), giver("TOOL_TFCharcoal", 0.90f), still(note)},
          {giverVisual, {"CloseUpSpot", "data\\Art\\levels\\closeup_spot.png"},
           {"ToadFlap", "data\\Art\\levels\\toad_flap.png"},
           {"TOOL_TPFrogSketch", "data\\Art\\levels\\toad_frog_sketch.png"}},
          {"TOOL_TFCharcoal", "TOOL_TPFrogSketch"}};
}

// The theater cart: the level draws its stage itself; the screen set adds the curtain
// (shown once it is sent down), the exit the finale hides (at the right edge, clear of the
// stage's boards and of the toolbar), a giver that puts the crayon
// into the hand and a switch standing in for the script's call that moves the play on.
// The givers and the switch stand above the toolbar, which a new player's game keeps shown.
ContentScreenSet TheaterCartScreenSet() {
  auto click = [](const std::string& body) {
    return "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n" + body + "end;\r\n\r\nbegin\r\nend.\r\n";
  };
  const std::string idle = "begin\r\nend.\r\n";
  // The way out to the dollmaker's street (the stages hide it during their finales).
  ItemPlan exit{"TRANS_ToDollMakerExt", "TCExit", 64, 64, 0, 0.95f, 0.45f, true, 12,
                click("  GotoScreenSet('data\\Dollmaker_Ext.level', 'EXTERIOR');\r\n"), true};
  ItemPlan giver{"TOOL_TCCrayonGiver", "TCGiver", 64, 64, 0, 0.95f, 0.80f, true, 6,
                 click("  AddItemToPlayerInventoryNoAnim('TOOL_TCCrayon');\r\n"), true};
  // The switch also lifts the curtain again, as the script does once the next stage is up.
  ItemPlan next{"ShowNextLevelSwitch", "TCNext", 64, 64, 0, 0.87f, 0.80f, true, 14,
                click("  CallFunction('SHOWNEXTLEVEL', '');\r\n  SetItemActiveVisible('AMB_curtain_main', false);\r\n"),
                true};
  // Givers of the dragon's head, wing and lance, from the left after the exit.
  auto pieceGiver = [&click](const std::string& tool, float x) {
    return ItemPlan{tool + "Giver", "TCGiver", 64, 64, 0, x, 0.80f, true, 6,
                    click("  AddItemToPlayerInventoryNoAnim('" + tool + "');\r\n"), true};
  };
  ItemPlan head = pieceGiver("TOOL_TCDragonHead", 0.15f);
  ItemPlan wing = pieceGiver("TOOL_TCDragonWing", 0.22f);
  ItemPlan lance = pieceGiver("TOOL_TCLance", 0.29f);
  ItemPlan curtain{"AMB_curtain_main", "TCCurtain", 1024, 768, 0, 0.50f, 0.50f, false, 0,
                   "procedure OnPathEnd(PathName: string);\r\nbegin\r\n"
                   "  if PathName = 'GoDown' then SetItemActiveVisible('AMB_curtain_main', true);\r\nend;\r\n\r\n"
                   "begin\r\nend.\r\n"};
  curtain.paths = {"GoDown"};
  curtain.onPathEnd = true;
  for (ItemPlan* plan : {&exit, &giver, &next, &curtain, &head, &wing, &lance}) plan->stillPath = true;
  return {"THEATERCART", "TheaterCart.level", "CART", "theatercart.jpg", {exit, giver, next, curtain, head, wing, lance},
          {{"TCExit", "data\\Art\\levels\\tc_exit.png"}, {"TCGiver", "data\\Art\\levels\\tc_giver.png"},
           {"TCNext", "data\\Art\\levels\\tc_next.png"}, {"TCCurtain", "data\\Art\\levels\\tc_curtain.png"}},
          {"TOOL_TCCrayon", "TOOL_TCDragonHead", "TOOL_TCDragonWing", "TOOL_TCLance"}};
}

std::vector<ContentScreenSet> ContentScreenSets() {
  const std::string pedestal =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  LaunchVignette('PedestalPanic', 'Pedestal');\r\nend;\r\n\r\n"
      "procedure OnVignetteClosed(VignetteName: string);\r\nbegin\r\n  ShowTip('TIP_PEDESTAL_CLOSED');\r\nend;\r\n\r\n"
      "begin\r\nend.\r\n";
  ItemPlan pedestalItem{"Pedestal", "Pedestal", 96, 128, 0, 0.50f, 0.60f, true, 13, pedestal, true};
  pedestalItem.onVignetteClosed = true;
  pedestalItem.stillPath = true;
  // The story levels: the room, the kite boy, the book bridge (its lever asks the level for
  // the build video) and the library alley (one item raises the smoke beast, one switches
  // the first beacon on and off; the raven shows once the beast has risen, the passage
  // opens once it has retreated, the kite string hangs between the boy and his kite).
  auto clickScript = [](const std::string& body) {
    return "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  " + body + "\r\nend;\r\n\r\nbegin\r\nend.\r\n";
  };
  const std::string idle = "begin\r\nend.\r\n";
  ItemPlan lever{"BridgeLever", "BridgeLever", 80, 80, 0, 0.15f, 0.80f, true, 14,
                 clickScript("CallFunction('STARTBUILDVIDEO', '');"), true};
  ItemPlan starter{"SmokeStarter", "SmokeStarter", 72, 72, 0, 0.08f, 0.80f, true, 14,
                   clickScript("CallFunction('STARTENTRANCEVIDEO', '');"), true};
  ItemPlan beacon{"BeaconSwitch", "BeaconSwitch", 72, 72, 0, 0.92f, 0.80f, true, 14,
                  clickScript("if GetGlobalFriendlyValue('FirstBeaconLit') = 1.0 then "
                              "SetGlobalFriendlyValue('FirstBeaconLit', 0.0) else "
                              "SetGlobalFriendlyValue('FirstBeaconLit', 1.0);"),
                  true};
  ItemPlan raven{"RavenAlley1", "Raven", 64, 64, 0, 0.12f, 0.30f, false, 0, idle};
  ItemPlan beast{"CRECT_SmokeBeast", "SmokeBeast", 160, 200, 0, 0.30f, 0.58f, true, 0, idle};
  ItemPlan passage{"TRANS_AlleyToBoy", "Passage", 96, 160, 0, 0.85f, 0.45f, true, 11,
                   clickScript("GotoScreenSet('data\\LibraryBoy.level', 'BOY');"), true};
  passage.paths = {"Active"};
  ItemPlan boy{"AMB_Boy", "Boy", 60, 110, 0, 0.55f, 0.78f, true, 0, idle};
  ItemPlan kite{"AMB_Kite", "Kite", 70, 70, 0, 0.70f, 0.18f, true, 0, idle};
  // Every item keeps a one-step path, as the level check wants.
  for (ItemPlan* plan : {&lever, &starter, &beacon, &raven, &beast, &passage, &boy, &kite}) plan->stillPath = true;
  // The pirate card draws its whole scene itself; its exit leads to the shipwreck, whose
  // sign leads back.
  const std::string backToCard =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  GotoScreenSet('data\\PirateCard.level', 'PIRATE');\r\nend;\r\n\r\n"
      "begin\r\nend.\r\n";
  ItemPlan backItem{"BackToCard", "BackToCard", 160, 64, 0, 0.50f, 0.80f, true, 12, backToCard, true};
  backItem.stillPath = true;
  // The shipwreck also holds the card's tools, each taken with a click.
  const std::vector<std::string> pirateTools = {"TOOL_TFOrangeSketch", "TOOL_SCannon", "TOOL_SCoconuts",
                                                "TOOL_TFCharcoal",     "TOOL_TFCloud",  "TOOL_SAnchor",
                                                "TOOL_TFShovel"};
  std::vector<ItemPlan> shipwreckItems = {backItem};
  std::vector<std::pair<std::string, std::string>> shipwreckVisuals = {{"BackToCard", "data\\Art\\levels\\back_to_card.png"}};
  for (size_t i = 0; i < pirateTools.size(); ++i) {
    ItemPlan tool{pirateTools[i], pirateTools[i], 64, 64, 0, 0.10f + 0.13f * static_cast<float>(i), 0.40f, true, 14,
                  clickScript("AddMeToPlayerInventory;"), true};
    tool.stillPath = true;
    shipwreckItems.push_back(tool);
    shipwreckVisuals.push_back({pirateTools[i], "data\\Art\\inventory\\" + pirateTools[i] + ".png"});
  }
  // The gardener: one switch places the hummingbird elsewhere in the city, one turns the
  // city to day and back; the bird's "FlyIn" path ends at the window and opens it. The
  // door: a pile of discs hands over the three door discs, the small one into the hand.
  ItemPlan hummingBird{"HummingBird", "HummingBird", 48, 40, 0, 0.93f, 0.08f, true, 0,
                       "procedure OnPathEnd(PathName: string);\r\nbegin\r\n"
                       "  if PathName = 'FlyIn' then CallFunction('ONHUMMINGBIRDFLOWNIN', '');\r\nend;\r\n\r\n"
                       "begin\r\nend.\r\n"};
  hummingBird.paths = {"FlyIn"};
  hummingBird.onPathEnd = true;
  ItemPlan birdSwitch{"BirdSwitch", "BirdSwitch", 64, 64, 0, 0.05f, 0.12f, true, 14,
                      clickScript("SetGlobalFriendlyValue('gHummingBirdPlaced', 1.0);"), true};
  ItemPlan daySwitch{"DaySwitch", "DaySwitch", 64, 64, 0, 0.05f, 0.76f, true, 14,
                     clickScript("if GetGlobalFriendlyValue('gWindmillCityTurnedToDay') = 1.0 then "
                                 "SetGlobalFriendlyValue('gWindmillCityTurnedToDay', 0.0) else "
                                 "SetGlobalFriendlyValue('gWindmillCityTurnedToDay', 1.0);"),
                     true};
  // With the close-up cursor kind the click leaves the small disc in the hand. The pile
  // stays above the toolbar, which comes up over the bottom of the screen as the other two
  // discs fly to it.
  ItemPlan doorDiscs{"DoorDiscs", "DoorDiscs", 80, 80, 0, 0.06f, 0.70f, true, 6,
                     clickScript("AddItemToPlayerInventory('TOOL_WCSUNMOONDOOR_DISC1');\r\n"
                                 "  AddItemToPlayerInventory('TOOL_WCSUNMOONDOOR_DISC2');\r\n"
                                 "  AddItemToPlayerInventoryNoAnim('TOOL_WCSUNMOONDOOR_DISC0');"),
                     true};
  for (ItemPlan* plan : {&hummingBird, &birdSwitch, &daySwitch, &doorDiscs}) plan->stillPath = true;
  // The first chapter's item close-ups: a spot per close-up of the screen set opens it; a
  // giver hands out the tool a close-up takes.
  auto spot = [&clickScript](const std::string& key, const std::string& closeUp, float x, float y) {
    ItemPlan plan{key, "CloseUpSpot", 72, 72, 0, x, y, true, 14,
                  clickScript("LaunchVignette('" + closeUp + "', '" + key + "');"), true};
    plan.stillPath = true;
    return plan;
  };
  auto giver = [&clickScript](const std::string& key, const std::string& tool, float x, float y) {
    ItemPlan plan{key, "ToolGiver", 64, 64, 0, x, y, true, 14,
                  clickScript("AddItemToPlayerInventory('" + tool + "');"), true};
    plan.stillPath = true;
    return plan;
  };
  ItemPlan tutorialManager{"TUTORIAL_MANAGER", "CloseUpSpot", 72, 72, 0, 0.05f, 0.05f, false, 0, idle};
  tutorialManager.stillPath = true;
  ItemPlan foyerTutorial = tutorialManager;
  foyerTutorial.paths = {"Bridge"};
  ItemPlan flame{"AMB_HFlameInDragon", "DragonFlame", 64, 96, 0, 0.30f, 0.45f, true, 0, idle};
  flame.stillPath = true;
  // The hall's crests that light up as the pie crest's pieces go in.
  auto crest = [&idle](const std::string& key, float x) {
    ItemPlan plan{key, "HallCrest", 48, 48, 0, x, 0.15f, false, 0, idle};
    plan.stillPath = true;
    return plan;
  };
  const std::vector<std::pair<std::string, std::string>> closeUpVisuals = {
      {"CloseUpSpot", "data\\Art\\levels\\closeup_spot.png"}, {"ToolGiver", "data\\Art\\levels\\tool_giver.png"}};
  auto withVisuals = [&closeUpVisuals](std::vector<std::pair<std::string, std::string>> more) {
    more.insert(more.begin(), closeUpVisuals.begin(), closeUpVisuals.end());
    return more;
  };
  ItemPlan bookReady{"LibrarianDoneSwitch", "ToolGiver", 64, 64, 0, 0.15f, 0.50f, true, 14,
                     clickScript("SetGlobalFriendlyValue('LibrarianMouthPuzzleDone', 1);"), true};
  bookReady.stillPath = true;
  // A giver that puts the tool straight into the hand (the close-up cursor kind leaves it
  // there after the click).
  auto handGiver = [&clickScript](const std::string& key, const std::string& tool, float x, float y,
                                  const std::string& visual = "ToolGiver") {
    ItemPlan plan{key, visual, 64, 64, 0, x, y, true, 6,
                  clickScript("AddItemToPlayerInventoryNoAnim('" + tool + "');"), true};
    plan.stillPath = true;
    return plan;
  };
  // A door that leads to another screen set's location.
  auto exitTo = [&clickScript](const std::string& key, const std::string& file, const std::string& location, float x) {
    ItemPlan plan{key, "Door", 80, 180, 0, x, 0.66f, true, 12,
                  clickScript("GotoScreenSet('" + file + "', '" + location + "');"), true};
    plan.stillPath = true;
    return plan;
  };
  // The frog pond's way out, a strip along the right edge of its screen set at mid height:
  // clear of the pond's pads and frogs, and of the toolbar, shown or hidden.
  ItemPlan pondExit{"FrogPondExit", "PondExit", 80, 320, 0, 0.9609375f, 0.50f, true, 12,
                    clickScript("GotoScreenSet('data\\ToadPoster.level', 'CAVE');"), true};
  pondExit.stillPath = true;
  pondExit.boxHit = true;
  // The theatre alley's way back to the art alley, shown as its screen set loads once the
  // second beacon is lit.
  ItemPlan theaterAlleyExit = exitTo("TRANS_TheaterAlleyToExterior", "data\\ArtAlleyBeast.level", "EXTERIOR", 0.08f);
  theaterAlleyExit.visible = false;
  theaterAlleyExit.onScreenSetLoad = true;
  theaterAlleyExit.script =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  GotoScreenSet('data\\ArtAlleyBeast.level', 'EXTERIOR');\r\nend;\r\n\r\n"
      "procedure OnScreenSetLoad;\r\nbegin\r\n"
      "  if GetGlobalFriendlyValue('G_Beacon2Done') = 1.0 then SetItemActiveVisible('TRANS_TheaterAlleyToExterior', true);\r\n"
      "end;\r\n\r\nbegin\r\nend.\r\n";
  // The art alley beast's scene items.
  ItemPlan smogMonster{"CRECT_SmogMonster", "SmogMonster", 200, 240, 0, 0.55f, 0.50f, true, 0, idle};
  // Its two ways out, to the theatre alley on the left and the crypt on the right, wait
  // shut until the beast has gone.
  ItemPlan theaterExit{"TRANS_ExteriorToTheaterAlley", "AlleyExit", 96, 160, 0, 0.08f, 0.45f, false, 2,
                       clickScript("GotoScreenSet('data\\TheaterAlley.level', 'Main');"), true};
  ItemPlan cryptExit{"TRANS_ToCryptExt", "AlleyExit", 96, 160, 0, 0.92f, 0.45f, false, 3,
                     clickScript("GotoScreenSet('data\\CryptExt.level', 'DOOR');"), true};
  ItemPlan beacon2Switch{"Beacon2Switch", "BeaconSwitch", 72, 72, 0, 0.92f, 0.85f, true, 14,
                         clickScript("SetGlobalFriendlyValue('G_Beacon2Done', 1.0);"), true};
  std::vector<ItemPlan> alleyBeastItems = {smogMonster, theaterExit, cryptExit, beacon2Switch};
  for (ItemPlan& plan : alleyBeastItems) plan.stillPath = true;
  // The hanging sign over the alley: a spot opens it, a giver hands out the lit torch.
  alleyBeastItems.push_back(spot("SignSpot", "Sign", 0.25f, 0.20f));
  alleyBeastItems.push_back(giver("LitTorchGiver", "TOOL_LitTorch", 0.75f, 0.20f));
  // The crypt exterior: a knock on the locked door asks the level for the explosion (the
  // gate's note says so); the broken door's columns, passage and ram's head wait hidden.
  // The passage leads into the crypt, and the ram's head is taken.
  std::vector<ItemPlan> cryptItems = {
      {"CRECT_DoorLocked", "DoorLocked", 200, 280, 0, 0.50f, 0.50f, true, 14,
       clickScript("CallFunction('STARTEXPLOSIONVIDEO', '');"), true},
      {"AMB_DLeftColumn", "CryptColumn", 96, 320, 0, 0.30f, 0.50f, false, 0, idle},
      {"AMB_DRightColumn", "CryptColumn", 96, 320, 0, 0.70f, 0.50f, false, 0, idle},
      {"TRANS_DoorToCryptInt", "CryptPassage", 160, 240, 0, 0.50f, 0.55f, false, 11,
       clickScript("GotoScreenSet('data\\CryptInt.level', 'INTERIOR');"), true},
      {"TOOL_SDRamHead", "RamHead", 72, 72, 0, 0.50f, 0.78f, false, 14, clickScript("AddMeToPlayerInventory;"), true}};
  for (ItemPlan& plan : cryptItems) plan.stillPath = true;
  // The note pinned beside the crypt's gate.
  cryptItems.push_back(spot("CryptGateNoteSpot", "CryptGateNote", 0.12f, 0.25f));
  // Windmill City: a switch turns the city to day as its scripts do (the value, then the
  // level), another places the hummingbird; the feeder and the bird that the scene shows
  // once the bird has settled wait hidden.
  ItemPlan cityDaySwitch{"CityDaySwitch", "DaySwitch", 64, 64, 0, 0.05f, 0.12f, true, 14,
                         clickScript("SetGlobalFriendlyValue('gWindmillCityTurnedToDay', 1.0); "
                                     "CallFunction('CHANGETODAY', '');"),
                         true};
  ItemPlan birdPlacer{"BirdPlacer", "HummingBird", 48, 40, 0, 0.15f, 0.12f, true, 14,
                      clickScript("CallFunction('HUMMINGBIRDPLACED', '');"), true};
  ItemPlan hubVideoDone{"VideoDoneSpot", "VideoDone", 72, 72, 0, 0.50f, 0.50f, true, 14,
                        clickScript("SetGlobalFriendlyValue('G_SmokeFlockAlreadyPlayed', 1.0); "
                                    "CallFunction('ONVIDEOFINISHED', '');"),
                        true};
  // Inside the frame's opening (96 pixels in from each edge), clear of the frame.
  ItemPlan hubBeaconSwitch{"HubBeaconSwitch", "BeaconSwitch", 72, 72, 0, 0.84f, 0.78f, true, 14,
                           clickScript("SetGlobalFriendlyValue('FirstBeaconLit', 1.0);"), true};
  for (ItemPlan* plan : {&cityDaySwitch, &birdPlacer, &hubVideoDone, &hubBeaconSwitch}) plan->stillPath = true;
  // The statue base: an area over each marionette gives it its instrument, one at the
  // right places the horn player, and one pushes the violinist aside.
  auto levelCall = [&clickScript](const std::string& key, const std::string& function, float x, float y) {
    ItemPlan plan{key, "CloseUpSpot", 72, 72, 0, x, y, true, 14, clickScript("CallFunction('" + function + "', '');"),
                  true};
    plan.stillPath = true;
    return plan;
  };
  const std::vector<ItemPlan> statueBaseItems = {
      levelCall("CRECT_Violin", "PLACE_VIOLIN", 0.20f, 0.36f), levelCall("CRECT_Timpani", "PLACE_TIMPANI", 0.38f, 0.34f),
      levelCall("CRECT_Cello", "PLACE_CELLO", 0.48f, 0.30f), levelCall("CRECT_FrenchHorn", "PLACE_HORN", 0.69f, 0.30f),
      levelCall("CRECT_PlaceMarrionette", "PLACE_MUPPET", 0.88f, 0.70f),
      levelCall("PushViolinSpot", "PUSH_VIOLIN", 0.12f, 0.80f)};
  // The shipwreck also has the close-up spots of its first-chapter close-ups and a giver of
  // the fan schematic's piece.
  for (const ItemPlan& plan : {spot("ComboLockSpot", "ComboLock", 0.12f, 0.55f),
                               spot("FanSchematicSpot", "FanSchematic", 0.30f, 0.55f),
                               spot("ChestSpot", "SIChest", 0.70f, 0.55f),
                               giver("ComboPieceGiver", "TOOL_U1ComboPiece", 0.88f, 0.55f)})
    shipwreckItems.push_back(plan);
  std::vector<std::string> shipwreckFinds = pirateTools;
  shipwreckFinds.insert(shipwreckFinds.end(), {"TOOL_U1ComboPiece", "TOOL_SBelt"});
  shipwreckFinds.push_back("TOOL_WCSundialPiece1");  // the chest's second item
  // The tree room draws its scene itself. The running animals end their paths by asking
  // the level: at the top the check (which may send them down again), then the arrival
  // when they stayed up; at the bottom the rope and the dial come back. Three switches
  // stand in for the progress made elsewhere: the attic, the dam and the boat.
  auto animal = [](const std::string& key, const std::string& visual, float x, const std::string& name) {
    const std::string script =
        "procedure OnPathEnd(PathName: string);\r\nbegin\r\n"
        "  if PathName = 'RunUp' then\r\n  begin\r\n    CallFunction('CHECK" + name + "', '');\r\n"
        "    if GetCurrentPath = 'RunUp' then\r\n    begin\r\n"
        "      CallFunction('ON" + name + "DONE', '');\r\n      CallFunction('ENABLEROPEANDDIAL', '');\r\n"
        "    end;\r\n  end\r\n  else if PathName = 'RunDown' then\r\n"
        "    CallFunction('ENABLEROPEANDDIAL', '');\r\nend;\r\n\r\nbegin\r\nend.\r\n";
    ItemPlan plan{key, visual, 64, 64, 0, x, 0.90f, false, 0, script};
    plan.onPathEnd = true;
    plan.stillPath = true;
    plan.paths = {"RunUp", "RunDown"};
    return plan;
  };
  auto globalSwitch = [&clickScript](const std::string& key, const std::string& visual, float x,
                                     const std::string& global) {
    ItemPlan plan{key, visual, 48, 48, 0, x, 0.06f, true, 14,
                  clickScript("SetGlobalFriendlyValue('" + global + "', 1.0);"), true};
    plan.stillPath = true;
    return plan;
  };
  auto hidden = [&idle](const std::string& key, const std::string& visual, float x, float y) {
    ItemPlan plan{key, visual, 64, 48, 0, x, y, false, 0, idle};
    plan.stillPath = true;
    return plan;
  };
  ItemPlan motes = hidden("EMITTER_Motes", "TRMotes", 0.30f, 0.80f);
  motes.paths = {"On"};
  const std::vector<ItemPlan> treeRoomItems = {
      animal("AMB_Rabbit", "TRRabbit", 0.85f, "RABBIT"), animal("AMB_Squirrel", "TRSquirrel", 0.15f, "SQUIRREL"),
      hidden("boat", "TRBoat", 0.55f, 0.88f), hidden("Boat_tieUp", "TRBoat", 0.62f, 0.88f),
      hidden("Boat_WaterRipples", "TRBoat", 0.48f, 0.92f), hidden("AMB_StreamTweeRoom", "TRMotes", 0.10f, 0.85f),
      motes, globalSwitch("TRAtticSwitch", "TRSwitch", 0.90f, "G_CRAtticCompleted"),
      globalSwitch("TRDamSwitch", "TRSwitch", 0.94f, "G_DamBroken"),
      globalSwitch("TRBoatSwitch", "TRSwitch", 0.98f, "G_BoatAtTwee")};
  // The four season books, each given straight into the hand by a pile at the left edge
  // (with the close-up cursor kind the click leaves it there), to be put on the shelf.
  const std::vector<std::string> seasonBooks = {"TOOL_CRSpringBook", "TOOL_CRSummerBook", "TOOL_CRFallBook",
                                                "TOOL_CRWinterBook"};
  std::vector<ItemPlan> treeRoomAll = treeRoomItems;
  for (size_t i = 0; i < seasonBooks.size(); ++i) {
    ItemPlan book{seasonBooks[i] + "Giver", "TRBookGiver", 48, 48, 0, 0.05f, 0.50f + 0.08f * static_cast<float>(i),
                  true, 6, clickScript("AddItemToPlayerInventoryNoAnim('" + seasonBooks[i] + "');"), true};
    book.stillPath = true;
    treeRoomAll.push_back(book);
  }
  // The key sketch's charcoal, given at the bottom left above the room's exit strip (which
  // takes every press below y 650); the sheet is the tree room's own.
  treeRoomAll.push_back(giver("CharcoalGiver", "TOOL_TFCharcoal", 0.15f, 0.80f));
  std::vector<std::string> treeRoomFinds = seasonBooks;
  treeRoomFinds.insert(treeRoomFinds.end(), {"TOOL_TFCharcoal", "TOOL_TRKeySketch"});
  // The art alley: a pile per violin piece gives it straight into the hand; the glow's
  // emitter waits hidden for its path.
  std::vector<ItemPlan> artAlleyItems;
  const std::vector<std::string> violinPieces = {"TOOL_SBViolinPiece", "TOOL_AABViolinPiece", "TOOL_DMEViolinPiece"};
  for (size_t i = 0; i < violinPieces.size(); ++i) {
    ItemPlan piece{violinPieces[i] + "Giver", "AAPieceGiver", 48, 48, 0, 0.90f, 0.30f + 0.10f * static_cast<float>(i),
                   true, 6, clickScript("AddItemToPlayerInventoryNoAnim('" + violinPieces[i] + "');"), true};
    piece.stillPath = true;
    artAlleyItems.push_back(piece);
  }
  ItemPlan violinGood = hidden("EMITTER_ViolinGood", "AAPieceGiver", 0.40f, 0.60f);
  violinGood.paths = {"On"};
  artAlleyItems.push_back(violinGood);
  std::vector<std::string> artAlleyFinds = violinPieces;
  artAlleyFinds.push_back("TOOL_AAStoneViolin");
  // The forest's animals, each with the path the boat sends it on.
  ItemPlan forestSquirrel = hidden("AMB_Squirrel", "TRSquirrel", 0.20f, 0.30f);
  ItemPlan forestRabbit = hidden("AMB_Rabbit", "TRRabbit", 0.80f, 0.30f);
  for (ItemPlan* animal : {&forestSquirrel, &forestRabbit}) {
    animal->visible = true;
    animal->paths = {"LEAF_NOTICE"};
  }
  // The city's eye piece over the dark sundial, until the dial's eye disc is taken.
  ItemPlan nightEye = hidden("NIGHTEyePiece", "CloseUpSpot", 0.50f, 0.30f);
  nightEye.visible = true;
  // The library entrance: the kite flies a slow loop that the level's string follows; two
  // spots open the glyph books.
  ItemPlan kiteFlying{"AMB_KiteFlying", "KiteFlying", 70, 70, 0, 0.62f, 0.20f, true, 0, idle};
  kiteFlying.stillPath = true;
  kiteFlying.paths = {"Fly"};
  kiteFlying.loopSteps = {{0, 0}, {16, -6}, {24, 4}, {8, 8}};
  const std::vector<ItemPlan> entranceItems = {kiteFlying, spot("GriffinBookSpot", "LDGriffinBook", 0.70f, 0.70f),
                                               spot("DragonBookSpot", "LDDragonBook", 0.30f, 0.70f)};
  // The children's room: a spot per season book along the top and a giver of every
  // piece the books take in a row above the toolbar.
  const std::vector<std::string> bookPieces = {
      "TOOL_EFFatShroom", "TOOL_EFSkinnyShroom", "TOOL_EFLeaf",      "TOOL_EFOakLeaf",
      "TOOL_EFBlueFlower", "TOOL_CRFlake1",      "TOOL_CRFlake2",    "TOOL_EFFlake1",
      "TOOL_EFButterfly",  "TOOL_EFFeltGrasshopper", "TOOL_EFPaperBee", "TOOL_EFPaperFrog"};
  std::vector<ItemPlan> childrensRoomItems = {
      spot("FallBookSpot", "CRFallBook", 0.20f, 0.15f), spot("SpringBookSpot", "CRSpringBook", 0.40f, 0.15f),
      spot("WinterBookSpot", "CRWinterBook", 0.60f, 0.15f), spot("SummerBookSpot", "CRSummerBook", 0.80f, 0.15f)};
  std::vector<std::string> childrensRoomFinds = bookPieces;
  for (size_t i = 0; i < bookPieces.size(); ++i)
    childrensRoomItems.push_back(giver(bookPieces[i].substr(5) + "Giver", bookPieces[i],
                                       0.06f + 0.08f * static_cast<float>(i), 0.78f));
  for (const char* item : {"TOOL_CRHalfAcornSketch", "TOOL_CRHalfCarrotSketch", "TOOL_CRFallBook", "TOOL_CRSpringBook",
                           "TOOL_CRWinterBook", "TOOL_CRSummerBook"})
    childrensRoomFinds.push_back(item);
  // The hatch in the ceiling climbs to the attic.
  ItemPlan atticHatch{"AtticHatch", "CloseUpSpot", 72, 72, 0, 0.94f, 0.40f, true, 14,
                      clickScript("GotoScreenSet('data\\CRAttic.level', 'Main');"), true};
  atticHatch.stillPath = true;
  childrensRoomItems.push_back(atticHatch);
  const ContentScreenSet childrensRoom{"CHILDRENSROOM", "ChildrensRoom.level", "LOC_1", "childrensroom.jpg",
                                       childrensRoomItems, withVisuals({}), childrensRoomFinds};
  // The violin door: a spot per child statue opens its close-up, givers put each colour's
  // clef and plane straight into the hand, and the notes the statues light wait hidden.
  std::vector<ItemPlan> violinDoorItems;
  std::vector<std::string> violinDoorFinds = {"TOOL_StoneTimpani", "TOOL_UndertakerScrap", "TOOL_BillboardPiece"};
  const std::vector<std::pair<std::string, std::string>> statues = {
      {"Blue", "blue"}, {"Orange", "orange"}, {"Green", "green"}, {"Red", "red"}};
  for (size_t i = 0; i < statues.size(); ++i) {
    const float x = 0.20f + 0.20f * static_cast<float>(i);
    const std::string& colour = statues[i].first;
    violinDoorItems.push_back(spot(colour + "ChildSpot", colour + "Child", x, 0.60f));
    violinDoorItems.push_back(handGiver(colour + "ClefGiver", "TOOL_" + colour + "Clef", x - 0.04f, 0.15f));
    violinDoorItems.push_back(handGiver(colour + "PlaneGiver", "TOOL_" + colour + "Plane", x + 0.04f, 0.15f));
    violinDoorItems.push_back(hidden("Note2_" + statues[i].second + "_add", "CloseUpSpot", x - 0.04f, 0.85f));
    violinDoorItems.push_back(hidden("Note_" + statues[i].second + "_add", "CloseUpSpot", x + 0.04f, 0.85f));
    violinDoorFinds.push_back("TOOL_" + colour + "Clef");
    violinDoorFinds.push_back("TOOL_" + colour + "Plane");
  }
  ItemPlan kiteHammer = hidden("AMB_PHammer", "KBHammer", 0.85f, 0.70f);
  kiteHammer.visible = true;
  // The pedestal chamber also has a giver of the key disc (the pie crest's prize); the
  // other two discs are in the close-up itself.
  return {{"UNDERGROUND2B", "Underground2b.level", "Main", "underground2b.jpg",
           {pedestalItem, giver("DiskKeyGiver", "TOOL_U2DiskKey", 0.88f, 0.55f)},
           withVisuals({{"Pedestal", "data\\Art\\levels\\pedestal.png"}}),
           {"TOOL_U2Disc0", "TOOL_U2DiskKey", "TOOL_U2Disc2", "TOOL_U2Chisel"}},
          {"UNDERGROUND1B", "Underground1b.level", "MAP_ROOM", "underground1b.jpg",
           {spot("MusicStaffSpot", "MusicStaff", 0.30f, 0.55f), giver("MusicNoteGiver", "TOOL_CDMusicNote", 0.70f, 0.55f),
            spot("JournalSpot", "FrankJournal", 0.50f, 0.30f)},
           withVisuals({}), {"TOOL_CDMusicNote", "TOOL_U1ComboPiece"}},
          // The kite boy's room: a spot opens the kite; givers of the plank, a cloth piece
          // per click and the needle (the hammer and the nails lie in the close-up). The
          // room shows the hammer until the close-up's is taken, and the plank on the kite
          // once it is placed. A door leads back out to the library alley's passage.
          {"LIBRARYBOY", "LibraryBoy.level", "BOY", "libraryboy.jpg",
           {spot("KiteSpot", "Kite", 0.50f, 0.45f), giver("PlankGiver", "TOOL_CH2Plank", 0.15f, 0.30f),
            giver("KiteClothGiver", "TOOL_CH2KiteCloth", 0.15f, 0.50f),
            giver("NeedleThreadGiver", "TOOL_CH2NeedleThread", 0.15f, 0.70f), kiteHammer,
            hidden("AMB_BPWood", "KBWood", 0.50f, 0.70f),
            exitTo("TRANS_BoyToAlley", "data\\LibraryAlley.level", "ALLEY", 0.05f)},
           withVisuals({{"KBHammer", "data\\Art\\levels\\kb_hammer.png"}, {"KBWood", "data\\Art\\levels\\kb_wood.png"},
                        {"Door", "data\\Art\\levels\\door.png"}}),
           {"TOOL_WCHammer", "TOOL_KNails", "TOOL_CH2Plank", "TOOL_CH2KiteCloth", "TOOL_CH2NeedleThread"}},
          // The book bridge's basement: its lever, and a spot that opens the scroll game; a
          // door at the left edge climbs back up the spiral stair.
          {"LIBRARYBASEMENT", "LibraryBasement.level", "BOOK_BRIDGE", "librarybasement.jpg",
           {lever, spot("ScrollSpot", "LBScrolls", 0.50f, 0.45f), spot("BridgeNoteSpot", "LBookBridgeNote", 0.85f, 0.80f),
            exitTo("TRANS_BasementToStairs", "data\\LibraryBasementStairs.level", "SPIRAL_DOWN", 0.05f)},
           withVisuals({{"BridgeLever", "data\\Art\\levels\\bridge_lever.png"}, {"Door", "data\\Art\\levels\\door.png"}})},
          {"LIBRARYALLEY", "LibraryAlley.level", "ALLEY", "libraryalley.jpg", {raven, beast, passage, boy, kite, starter, beacon},
           {{"Raven", "data\\Art\\levels\\raven.png"},
            {"SmokeBeast", "data\\Art\\levels\\smoke_beast.png"},
            {"Passage", "data\\Art\\levels\\passage.png"},
            {"Boy", "data\\Art\\Chapter2\\Library_nav_scene\\AMB_Boy.png"},
            {"Kite", "data\\Art\\Chapter2\\Library_nav_scene\\AMB_Kite.png"},
            {"SmokeStarter", "data\\Art\\levels\\smoke_starter.png"},
            {"BeaconSwitch", "data\\Art\\levels\\beacon_switch.png"}}},
          {"PIRATECARD", "PirateCard.level", "PIRATE", "piratecard.jpg", {}, {}, {"TOOL_PCNote"}},
          {"SHIPWRECK", "Shipwreck.level", "SHIPWRECK", "shipwreck.jpg", shipwreckItems, withVisuals(shipwreckVisuals),
           shipwreckFinds},
          SkipLevelScreenSet("TOADPOSTER"), SkipLevelScreenSet("GRAVEYARD"), SkipLevelScreenSet("CELLDOOR"),
          {"GARDENER", "WindmillCityGardener.level", "GARDENER", "windmillcitygardener.jpg",
           {hummingBird, birdSwitch, daySwitch},
           {{"HummingBird", "data\\Art\\levels\\hummingbird.png"},
            {"BirdSwitch", "data\\Art\\levels\\bird_switch.png"},
            {"DaySwitch", "data\\Art\\levels\\day_switch.png"}},
           {"TOOL_WCSUNMOONDOOR_DISC0", "TOOL_WCLeftGardenerDisc", "TOOL_WCRightGardenerDisc"}},
          {"SUNMOONDOOR", "WindmillCitySunMoonDoor.level", "SUNMOONDOOR", "windmillcitysunmoondoor.jpg", {doorDiscs},
           {{"DoorDiscs", "data\\Art\\levels\\door_discs.png"}},
           {"TOOL_WCSUNMOONDOOR_DISC1", "TOOL_WCSUNMOONDOOR_DISC2", "TOOL_WCDragon"}},
          {"UNDERGROUND1", "Underground1.level", "Main", "underground1.jpg",
           {spot("ScarfSpot", "U1ScarfVignette", 0.30f, 0.55f), spot("U1NoteSpot", "U1Note", 0.70f, 0.55f), tutorialManager},
           withVisuals({}), {"TOOL_CDMusicNote"}},
          {"UNDERGROUND1A", "Underground1a.level", "Main", "underground1a.jpg",
           {spot("LionMouthSpot", "LionMouth", 0.30f, 0.55f), spot("LionEyeSpot", "LionEye", 0.70f, 0.55f)}, withVisuals({}),
           {"TOOL_CDMusicNote", "TOOL_U1PaperPhoenix", "TOOL_U1CellDoorCanvas"}},
          {"UNDERGROUND2", "Underground2.level", "Main", "underground2.jpg",
           {flame, spot("PieWholeSpot", "PieWhole", 0.70f, 0.55f), spot("DragonCarvingSpot", "U2DragonCarving", 0.12f, 0.55f),
            giver("ChiselGiver", "TOOL_U2Chisel", 0.88f, 0.55f), giver("CastlePieGiver", "TOOL_SCastlePie", 0.88f, 0.75f),
            giver("QueenPieGiver", "TOOL_U1QueenPie", 0.70f, 0.75f), crest("AMB_HCrestFlame", 0.40f),
            crest("AMB_HCrestCastle", 0.50f), crest("AMB_HCrestQueen", 0.60f)},
           withVisuals({{"DragonFlame", "data\\Art\\levels\\dragon_flame.png"},
                        {"HallCrest", "data\\Art\\levels\\hall_crest.png"}}),
           {"TOOL_U2Chisel", "TOOL_U2DragonPie", "TOOL_SCastlePie", "TOOL_U1QueenPie", "TOOL_U2DiskKey"}},
          {"TOWERFOYER", "TowerFoyer.level", "Main", "towerfoyer.jpg",
           {spot("AlcoveNoteSpot", "AlcoveNote", 0.12f, 0.55f), spot("BridgeSpot", "TFBridge", 0.50f, 0.30f),
            spot("CabinetSpot", "TFRabbinet", 0.88f, 0.55f), giver("InkBrushGiver", "TOOL_TFInkBrush", 0.50f, 0.72f),
            foyerTutorial},
           withVisuals({}),
           {"TOOL_CDMusicNote", "TOOL_TFOrangeSketch", "TOOL_U1Lever", "TOOL_TFInkBrush", "TOOL_TFBridgeSketch"}},
          {"TREEROOM", "TreeRoom.level", "TWEE", "treeroom.jpg", treeRoomAll,
           {{"TRRabbit", "data\\Art\\levels\\tr_rabbit.png"},
            {"TRSquirrel", "data\\Art\\levels\\tr_squirrel.png"},
            {"TRBoat", "data\\Art\\levels\\tr_boat.png"},
            {"TRMotes", "data\\Art\\levels\\tr_motes.png"},
            {"TRSwitch", "data\\Art\\levels\\tr_switch.png"},
            {"TRBookGiver", "data\\Art\\levels\\tr_book_giver.png"},
            {"ToolGiver", "data\\Art\\levels\\tool_giver.png"}},
           treeRoomFinds},
          TraceScreenSet("UNDERTAKER_CLOSE"), TraceScreenSet("BEACON3IRIS"), TraceScreenSet("TOADCLOSE"),
          // The first beacon's screen set: its spot opens the full-screen lamp.
          {"CH2BEACONVIGNETTE", "Ch2BeaconVignette.level", "Main", "ch2beaconvignette.jpg",
           {spot("BeaconSpot", "FirstBeacon", 0.50f, 0.76f)}, withVisuals({})},
          {"LIBRARYENTRANCE", "LibraryEntrance.level", "DOORS", "libraryentrance.jpg", entranceItems,
           withVisuals({{"KiteFlying", "data\\Art\\Chapter2\\Library_nav_scene\\AMB_KiteFlying.png"}})},
          // The librarian's desk and eye, each opened by a spot; at the eye a giver hands
          // out a symbol stone per click, for its four empty slots, and a plaque above shows
          // the three symbols that open it.
          {"LIBRARIANDESK", "LibrarianDesk.level", "Main", "librariandesk.jpg",
           {spot("DeskSpot", "LLibrarianDesk", 0.50f, 0.50f)}, withVisuals({})},
          EyeScreenSet(spot("EyeSpot", "LLibrarianEye", 0.30f, 0.50f),
                       giver("EyeSymbolGiver", "TOOL_EyeSymbol", 0.70f, 0.50f), withVisuals({})),
          TheaterCartScreenSet(),
          // The pop-up book, opened by a spot; givers of what it takes (a flame per click
          // for its three braziers, the paper phoenix and the two gardener discs).
          {"U1POPUP", "U1Popup.level", "Main", "u1popup.jpg",
           {spot("PopupBookSpot", "U1Popup", 0.50f, 0.50f), giver("FlameGiver", "TOOL_U1Flame", 0.15f, 0.30f),
            giver("PaperPhoenixGiver", "TOOL_U1PaperPhoenix", 0.15f, 0.70f),
            giver("LeftDiscGiver", "TOOL_WCLeftGardenerDisc", 0.85f, 0.30f),
            giver("RightDiscGiver", "TOOL_WCRightGardenerDisc", 0.85f, 0.70f)},
           withVisuals({}), {"TOOL_U1Flame", "TOOL_U1PaperPhoenix", "TOOL_WCScroll"}},
          // The foyer wall: its spot opens the sketches.
          {"TOWERFOYERWALL", "TowerFoyerWall.level", "Main", "towerfoyerwall.jpg",
           {spot("SketchesSpot", "TFSketches", 0.30f, 0.55f)}, withVisuals({}),
           {"TOOL_TFLampSketch", "TOOL_CDMusicNote", "TOOL_TFShovel"}},
          // The second beacon's dye puzzle: givers of the three powders along the top (below
          // the lettering of the pictures' top-left corners), each with a picture of its own
          // that shows its powder, and a spot that opens the scene's note.
          {"SECONDBEACONVIGNETTE", "SecondBeaconVignette.level", "BEACON", "secondbeaconvignette.jpg",
           {handGiver("RedPowderGiver", "TOOL_TPFPowderRed", 0.04f, 0.12f, "RedPowderGiver"),
            handGiver("YellowPowderGiver", "TOOL_TPFPowderYellow", 0.11f, 0.12f, "YellowPowderGiver"),
            handGiver("BluePowderGiver", "TOOL_TPFPowderBlue", 0.18f, 0.12f, "BluePowderGiver"),
            spot("Beacon2NoteSpot", "Beacon2Note", 0.70f, 0.07f)},
           {{"CloseUpSpot", "data\\Art\\levels\\closeup_spot.png"},
            {"RedPowderGiver", "data\\Art\\levels\\powder_giver_red.png"},
            {"YellowPowderGiver", "data\\Art\\levels\\powder_giver_yellow.png"},
            {"BluePowderGiver", "data\\Art\\levels\\powder_giver_blue.png"}},
           {"TOOL_TPFPowderRed", "TOOL_TPFPowderYellow", "TOOL_TPFPowderBlue", "TOOL_ToadPosterPiece"}},
          // The art alley's smoke beast: the beast's hit area, the two exits it blocks (shut)
          // and a switch for the second beacon's flag.
          {"ARTALLEYBEAST", "ArtAlleyBeast.level", "EXTERIOR", "artalleybeast.jpg", alleyBeastItems,
           withVisuals({{"SmogMonster", "data\\Art\\levels\\smog_monster.png"},
                        {"AlleyExit", "data\\Art\\levels\\alley_exit.png"},
                        {"BeaconSwitch", "data\\Art\\levels\\beacon_switch.png"}}),
           {"TOOL_LitTorch"}},
          // The chalkboard world, opened by a spot over its screen set.
          {"CHALKBOARD", "Chalkboard.level", "Main", "chalkboard.jpg", {spot("ChalkboardSpot", "Chalkboard", 0.30f, 0.50f)},
           withVisuals({})},
          // The art alley: piles that hand out the three violin pieces.
          {"ARTALLEY", "ArtAlley.level", "PATH", "artalley.jpg", artAlleyItems,
           {{"AAPieceGiver", "data\\Art\\levels\\aa_violin_giver.png"}}, artAlleyFinds},
          childrensRoom,
          // The violin door's four child statues.
          {"VIOLINDOOR", "ViolinDoor.level", "Main", "violindoor.jpg", violinDoorItems, withVisuals({}),
           violinDoorFinds},
          // The frog pond, opened by a spot; a giver hands out a frog per click for the pads
          // (the sketch and the powders are listed by the toad close-up and the beacon).
          // The pond has no way out of its own: the strip along the right edge of the screen
          // set, which its picture shows through (the pond takes no click there), leads back
          // to the toad poster's cave.
          {"FROGS", "Frogs.level", "Main", "frogs.jpg",
           {spot("FrogPondSpot", "Frogs", 0.50f, 0.50f), giver("FrogGiver", "TOOL_TPFrog", 0.85f, 0.50f), pondExit},
           withVisuals({{"PondExit", "data\\Art\\levels\\pond_exit.png"}}), {"TOOL_TPFrog"}},
          // The crypt exterior: the door to blow open, the broken door's backdrop and the gate's
          // note; the ram's head found behind the door is listed here.
          {"CRYPTEXT", "CryptExt.level", "DOOR", "cryptext.jpg", cryptItems,
           {closeUpVisuals[0],
            {"BG_Broken", "data\\Art\\levels\\crypt_broken.jpg"},
            {"DoorLocked", "data\\Art\\levels\\door_locked.png"},
            {"CryptColumn", "data\\Art\\levels\\crypt_column.png"},
            {"CryptPassage", "data\\Art\\levels\\crypt_passage.png"},
            {"RamHead", "data\\Art\\levels\\ram_head.png"}},
           {"TOOL_SDRamHead"}},
          // The city by night: a spot opens the sundial, givers hand out its two pieces; the
          // eye piece, the placed pieces and the manhole are the scene items the dial switches.
          {"WINDMILLCITY", "WindmillCity.level", "WINDMILLCITY", "windmillcity.jpg",
           {spot("SundialSpot", "WCSundial", 0.50f, 0.50f), giver("SundialPiece1Giver", "TOOL_WCSundialPiece1", 0.30f, 0.80f),
            giver("SundialPiece2Giver", "TOOL_WCSundialPiece2", 0.70f, 0.80f),
            nightEye, hidden("PiecePlaced1", "ToolGiver", 0.40f, 0.30f),
            hidden("PiecePlaced2", "ToolGiver", 0.60f, 0.30f), hidden("manhole", "CloseUpSpot", 0.50f, 0.65f),
            cityDaySwitch, birdPlacer, hidden("Feeder_toSwing", "Feeder", 0.34f, 0.36f),
            hidden("AMB_HummingBird", "HummingBird", 0.34f, 0.33f)},
           withVisuals({{"DaySwitch", "data\\Art\\levels\\day_switch.png"},
                        {"HummingBird", "data\\Art\\levels\\hummingbird.png"},
                        {"Feeder", "data\\ART\\Chapter2\\Windmill_City_Ptg\\Feeder_toSwing.png"}}),
           {"TOOL_EyeSymbol", "TOOL_WCSundialPiece1", "TOOL_WCSundialPiece2"}},
          // The forest's boat: a spot opens it, givers hand out the two half sketches; the
          // squirrel and the rabbit wait for their "LEAF_NOTICE" paths.
          {"ENCHANTEDFOREST", "EnchantedForest.level", "Main", "enchantedforest.jpg",
           {spot("BoatSpot", "EFBoat", 0.50f, 0.50f), giver("AcornSketchGiver", "TOOL_CRHalfAcornSketch", 0.30f, 0.80f),
            giver("CarrotSketchGiver", "TOOL_CRHalfCarrotSketch", 0.70f, 0.80f), forestSquirrel, forestRabbit},
           withVisuals({{"TRRabbit", "data\\Art\\levels\\tr_rabbit.png"}, {"TRSquirrel", "data\\Art\\levels\\tr_squirrel.png"}}),
           {"TOOL_CRHalfAcornSketch", "TOOL_CRHalfCarrotSketch"}},
          // The theatre alley: a spot opens the cello jigsaw, a giver hands out the billboard
          // piece it lacks; the door back to the art alley shows once the beast there has
          // gone (the second beacon lit), as the alley's own way here does.
          {"THEATERALLEY", "TheaterAlley.level", "Main", "theateralley.jpg",
           {spot("CelloSpot", "CelloPuzzle", 0.50f, 0.50f), giver("BillboardGiver", "TOOL_BillboardPiece", 0.88f, 0.55f),
            theaterAlleyExit},
           withVisuals({{"Door", "data\\Art\\levels\\door.png"}}), {"TOOL_BillboardPiece", "TOOL_TAStoneCello"}},
          // The stained-glass window, opened by a spot; givers of a glass piece and a red star
          // per click (they stack in the inventory). Finished, it leaves for the crypt interior.
          {"STAINEDGLASSWINDOW", "StainedGlassWindow.level", "Main", "stainedglasswindow.jpg",
           {spot("WindowSpot", "StainedGlassWindow", 0.50f, 0.50f), giver("GlassGiver", "TOOL_GlassPiece", 0.12f, 0.55f),
            giver("StarGiver", "TOOL_RedStar", 0.88f, 0.55f)},
           withVisuals({}), {"TOOL_GlassPiece", "TOOL_RedStar"}},
          // The crypt's interior, where the finished window leads: a door back out to the
          // crypt's door, and one back to the stained-glass window; a red star lies on the
          // floor between them, for the window.
          {"CRYPTINT", "CryptInt.level", "INTERIOR", "cryptint.jpg",
           {exitTo("CryptExitDoor", "data\\CryptExt.level", "DOOR", 0.08f),
            exitTo("WindowDoor", "data\\StainedGlassWindow.level", "Main", 0.92f),
            giver("CryptStarGiver", "TOOL_RedStar", 0.50f, 0.80f)},
           withVisuals({{"Door", "data\\Art\\levels\\door.png"}})},
          // The library's pop-up book, opened by a spot; a switch on the left stands in for
          // the librarian's desk being won, which makes the book ready to open.
          // Givers at the right hand out the four season decals the opened floor takes.
          {"LIBRARYPOPUPBOOK", "LibraryPopupBook.level", "Main", "librarypopupbook.jpg",
           {spot("PopupBookSpot", "LBPopup", 0.50f, 0.50f), bookReady,
            spot("PopupNoteSpot", "LBPopupNote", 0.15f, 0.20f), spot("PopupNote2Spot", "LBPopupNote2", 0.15f, 0.80f),
            giver("SpringDecalGiver", "TOOL_CRSpringBookDecal", 0.90f, 0.20f),
            giver("SummerDecalGiver", "TOOL_CRSummerBookDecal", 0.90f, 0.40f),
            giver("FallDecalGiver", "TOOL_CRFallBookDecal", 0.90f, 0.60f),
            giver("WinterDecalGiver", "TOOL_CRWinterBookDecal", 0.90f, 0.80f)},
           withVisuals({}),
           {"TOOL_EyeSymbol", "TOOL_CRSpringBookDecal", "TOOL_CRSummerBookDecal", "TOOL_CRFallBookDecal",
            "TOOL_CRWinterBookDecal"}},
          // The long view of the librarian's desk: a spot opens the candle solution sketch,
          // another the note lying on the desk.
          {"LIBRARIANDESKLONGSHOT", "LibrarianDeskLongshot.level", "Main", "librariandesklongshot.jpg",
           {spot("CandleSolutionSpot", "LCandleSolution", 0.30f, 0.55f), spot("DeskNoteSpot", "LDeskNote", 0.70f, 0.55f)},
           withVisuals({})},
          // The dollmaker's street: a spot opens the theatre cart's drawer with its five pieces;
          // a door leads back to the cart.
          {"DOLLMAKER_EXT", "Dollmaker_Ext.level", "EXTERIOR", "dollmaker_ext.jpg",
           {spot("CartDrawerSpot", "TheaterCartDrawerVignette", 0.50f, 0.50f),
            exitTo("TRANS_ToTheaterCart", "data\\TheaterCart.level", "CART", 0.08f)},
           withVisuals({{"Door", "data\\Art\\levels\\door.png"}}),
           {"TOOL_TCKnife", "TOOL_TCDragonHead", "TOOL_TCLance", "TOOL_TCDragonWing", "TOOL_TCCrayon"}},
          // The chapter-2 hub: its sky turns behind a frame of scenery; one item stands for
          // the video after which the scripts fade the sky in, another lights the beacon
          // (the sky is orange from the next visit on). Until the sky has faded in, a still
          // dusk shows through the frame.
          {"CHAPTER2HUB", "Chapter2Hub.level", "HUB", "chapter2hub.png", {hubVideoDone, hubBeaconSwitch},
           {{"VideoDone", "data\\Art\\levels\\closeup_spot.png"}, {"BeaconSwitch", "data\\Art\\levels\\beacon_switch.png"}},
           {}, {}, "chapter2hub_dusk.jpg"},
          {"STATUEBASE", "StatueBase.level", "STATUEBASE", "statuebase.jpg", statueBaseItems, withVisuals({})},
          // The spiral stair below the library pop-up book, where its completed floor leads.
          // A door at the top of the stair climbs back to the book, one at its foot goes on
          // down to the book bridge's basement; the sundial's eye piece lies on a step.
          {"LIBRARYBASEMENTSTAIRS", "LibraryBasementStairs.level", "SPIRAL_DOWN", "librarybasementstairs.jpg",
           {exitTo("StairsUpDoor", "data\\LibraryPopupBook.level", "Main", 0.08f),
            exitTo("StairsDownDoor", "data\\LibraryBasement.level", "BOOK_BRIDGE", 0.92f),
            giver("StairsEyeGiver", "TOOL_EyeSymbol", 0.50f, 0.80f)},
           withVisuals({{"Door", "data\\Art\\levels\\door.png"}})},
          // The second beacon's foot: a spot opens the gate, a giver hands out its key.
          {"BEACON2BOTTOM", "Beacon2Bottom.level", "Main", "beacon2bottom.jpg",
           {spot("BeaconGateSpot", "BeaconGate", 0.50f, 0.50f), giver("GateKeyGiver", "TOOL_CPKey", 0.85f, 0.80f)},
           withVisuals({}), {"TOOL_CPKey"}},
          // The library's lower floor: spots open the hoop net and the two bookcase notes.
          {"LIBRARYBOTTOM", "LibraryBottom.level", "Main", "librarybottom.jpg",
           {spot("NetSpot", "LNet", 0.50f, 0.50f), spot("BookcaseNoteSpot", "LBookcaseNote", 0.15f, 0.80f),
            spot("BookcaseNote2Spot", "LBookcaseNote2", 0.85f, 0.80f)},
           withVisuals({}), {"TOOL_HoopNetStick"}},
          // The attic above the children's room: a spot opens the attic's scene, a giver
          // hands out the lamplighter sketch (found on the foyer wall in the game).
          {"CRATTIC", "CRAttic.level", "Main", "crattic.jpg",
           {spot("AtticSpot", "CRAttic", 0.50f, 0.50f), giver("LampSketchGiver", "TOOL_TFLampSketch", 0.85f, 0.80f)},
           withVisuals({}), {"TOOL_TFLampSketch"}},
          // Where the full-screen close-ups' exits lead: the top of the first beacon, the
          // librarian statue seen close and the library's reading room with the pop-up book.
          // A door in each goes back to the close-up's screen set.
          {"CH2BEACONTOP", "Ch2BeaconTop.level", "BEACON", "ch2beacontop.jpg",
           {exitTo("BeaconDownDoor", "data\\Ch2BeaconVignette.level", "Main", 0.08f)},
           withVisuals({{"Door", "data\\Art\\levels\\door.png"}})},
          {"LIBRARYSTATUE", "LibraryStatue.level", "CLOSE", "librarystatue.jpg",
           {exitTo("StatueEyeDoor", "data\\LibrarianEye.level", "Main", 0.08f)},
           withVisuals({{"Door", "data\\Art\\levels\\door.png"}})},
          {"LIBRARYBOOK", "LibraryBook.level", "POPUPBOOK", "librarybook.jpg",
           {exitTo("BookPedestalDoor", "data\\LibraryPopupBook.level", "Main", 0.08f)},
           withVisuals({{"Door", "data\\Art\\levels\\door.png"}})},
          // The top of the second beacon, where the dye puzzle's way out leads: a door goes
          // back down to the puzzle.
          {"BEACON2TOP", "Beacon2Top.level", "TOP", "beacon2top.jpg",
           {exitTo("Beacon2DownDoor", "data\\SecondBeaconVignette.level", "BEACON", 0.08f)},
           withVisuals({{"Door", "data\\Art\\levels\\door.png"}})}};
}

// The toad poster cave's animation bank: each fairy's flight from the helmet into its
// tube, out again into the cave, and its wandering there, as smooth curves.
bool WriteToadPosterBank(const std::string& data) {
  std::filesystem::create_directories(data + "AnimationTank");
  int32_t handle = -1, size = 0, position = 0;
  OpenFichier(data + "AnimationTank/ToadPosterLevel.sat", handle, size);
  if (handle < 0) return false;
  const float tubes[4][2] = {{895, 615}, {938, 600}, {995, 582}, {1023, 525}};
  const float homes[4][2] = {{420, 220}, {560, 160}, {680, 240}, {520, 320}};
  auto curve = [](std::initializer_list<std::pair<float, float>> points, float ms) {
    auto spline = std::make_unique<TC1SplineAnimation>(nullptr, ms, false, false);
    for (const auto& [x, y] : points) spline->AddNode(new TVec3(x, y, 0), -1, 1.0f);
    return spline;
  };
  {
    TBinaryWriter out(handle, position, "animation bank");
    out.I32(12);
    for (int i = 0; i < 4; ++i) {
      const std::string id = std::to_string(i);
      const float tx = tubes[i][0], ty = tubes[i][1], hx = homes[i][0], hy = homes[i][1];
      out.Name("FAIRY_GO_TO_TUBE_" + id);
      EncodeAnim(*curve({{790, 450}, {820 + 20.0f * i, 380}, {tx - 30, ty - 60}, {tx, ty}}, 2200 + 300.0f * i), out);
      out.Name("FAIRY_LEAVE_TUBE_" + id);
      EncodeAnim(*curve({{tx, ty}, {tx - 120, ty - 200}, {hx, hy}}, 2500), out);
      out.Name("FAIRY_MEANDER_" + id);
      EncodeAnim(*curve({{hx, hy}, {hx + 80, hy - 40}, {hx + 20, hy + 60}, {hx - 60, hy + 10}, {hx, hy}}, 6000), out);
    }
  }
  CloseFichier(handle);
  return true;
}

std::string UpperCaseOf(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Adds a [ScreenSet N] section for each content screen set the definition does not name
// yet, and counts them in numberOfScreenSets; writes each one's levels\<NAME>.ini.
bool AddWorldDefinitionRows(const std::string& data, const std::vector<ContentScreenSet>& sets) {
  const std::string path = data + "WorldDefinition.ini";
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string countKey = "numberOfScreenSets=";
  const size_t countAt = text.find(countKey);
  if (countAt == std::string::npos) return false;
  const size_t countEnd = text.find_first_of("\r\n", countAt);
  int count = std::stoi(text.substr(countAt + countKey.size(), countEnd - countAt - countKey.size()));
  for (const ContentScreenSet& set : sets) {
    if (text.find("\nname=" + set.name + "\n") != std::string::npos) continue;
    if (!text.empty() && text.back() != '\n') text += "\n";
    text += "\n[ScreenSet " + std::to_string(count) + "]\nname=" + set.name + "\nfile=data\\" + set.file + "\n";
    ++count;
  }
  const size_t digitsEnd = text.find_first_of("\r\n", countAt);
  text.replace(countAt + countKey.size(), digitsEnd - countAt - countKey.size(), std::to_string(count));
  std::ofstream out(path, std::ios::binary);
  out << text;
  bool ok = static_cast<bool>(out);
  // The inventory catalogue reads the item lists in the definition's order and keeps the
  // first definition of a name: an item that several screen sets use is listed once, by
  // the first of them (the hand-written lists of the first screen sets included).
  std::set<std::string> listed;
  std::map<std::string, std::vector<std::string>> toList;
  for (size_t at = text.find("\nname="); at != std::string::npos; at = text.find("\nname=", at + 1)) {
    const size_t end = text.find_first_of("\r\n", at + 6);
    const std::string name = text.substr(at + 6, end - at - 6);
    const auto set = std::find_if(sets.begin(), sets.end(), [&](const ContentScreenSet& s) { return s.name == name; });
    if (set == sets.end()) {
      std::ifstream own(data + "levels/" + name + ".ini", std::ios::binary);
      for (std::string line; std::getline(own, line);) {
        if (line.rfind("ItemName=", 0) != 0) continue;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        listed.insert(UpperCaseOf(line.substr(9)));
      }
      continue;
    }
    for (const std::string& item : set->itemsToFind)
      if (listed.insert(UpperCaseOf(item)).second) toList[name].push_back(item);
  }
  // The launch by name starts the screen set through its level file.
  for (const ContentScreenSet& set : sets) {
    std::ofstream level(data + "levels/" + set.name + ".ini", std::ios::binary);
    level << "[General]\r\nStartScreenSet=data\\" << set.file << "\r\n";
    const std::vector<std::string>& items = toList[set.name];
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string& item = items[i];
      level << "\r\n[ItemToFind " << i << "]\r\nItemName=" << item << "\r\n\r\n[" << item
            << " Icon]\r\nFilePath=data\\Art\\inventory\\" << (set.sharedIcon.empty() ? item : set.sharedIcon)
            << ".png\r\n";
    }
    ok = ok && static_cast<bool>(level);
  }
  return ok;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  const std::string data = std::string(argv[1]) + "/";
  const std::string hello = "begin\r\n  SetString(1, 'ready');\r\nend.\r\n";
  // Clicking the quill and the lamp completes the study task's steps and the sample's
  // achievements (Data/Tasks.xml, Data/Achievements.xml). The quill is found: it leaves
  // the room for the inventory (the study's item list names it TOOL_Quill).
  const std::string quill =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
      "  SetTaskStepComplete('TASK_STUDY', 'STEP_FINDQUILL');\r\n"
      "  SetAchievementComplete('Archivist');\r\n"
      "  AddItemToPlayerInventory('TOOL_Quill');\r\n"
      "  SetItemActiveVisible('Quill', false);\r\nend;\r\n\r\n" + hello;
  const std::string lamp =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
      "  SetTaskStepComplete('TASK_STUDY', 'STEP_LIGHTLAMP');\r\n"
      "  SetAchievementComplete('FirstLight');\r\nend;\r\n\r\n"
      "begin\r\n  SetItemVisible('Key', true);\r\nend.\r\n";
  // The switch shows and hides the lamp, which starts hidden.
  const std::string lampSwitch =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
      "  if IsItemVisible('Lamp') then SetItemVisible('Lamp', false) else SetItemVisible('Lamp', true);\r\nend;\r\n\r\nbegin\r\nend.\r\n";
  ExtraVisuals = StudyFlowVisuals();
  bool ok = Write(data + "Study.level", "study.jpg",
                  {{"Quill", "Quill", 96, 96, 0, 0.30f, 0.62f, true, 14, quill, true},
                   {"Lamp", "Lamp", 64, 128, 0, 0.75f, 0.55f, false, 0, lamp, true},
                   {"Key", "Key", 64, 64, 1, 0.50f, 0.85f, false, 14, ""},
                   {"Switch", "Bell", 64, 80, 0, 0.88f, 0.40f, true, 0, lampSwitch, true}},
                  {1, 2});
  ok = AddStudyEffects(data + "Study.level") && ok;
  ExtraVisuals.clear();
  // The garden bell rings its sound event when clicked.
  const std::string bell =
      "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  PlaySoundEvent('SFX_Bell');\r\nend;\r\n\r\nbegin\r\nend.\r\n";
  // The garden's door, on the right clear of the bush, the bell and the key, leads back
  // into the house: to the alcove, whose door the player came through (the study's gate
  // leads here too, and the alcove's other door back to the study). Hit over its whole
  // picture, as the house's doors are.
  std::vector<ItemPlan> garden = {{"Key", "Key", 64, 64, 0, 0.60f, 0.80f, true, 14, hello},
                                  {"Bell", "Bell", 64, 80, 0, 0.25f, 0.45f, true, 0, bell, true},
                                  {"GardenDoor", "Door", 80, 180, 0, 0.90f, 0.66f, true, 11,
                                   ClickScript("GotoScreenSet('data\\Study.level', 'Alcove')"), true}};
  garden.back().boxHit = true;
  ExtraVisuals = {{"Door", "data\\Art\\levels\\door.png"}};
  ok = Write(data + "Garden.level", "garden.jpg", garden, {0}) && ok;
  ExtraVisuals.clear();
  ok = Write(data + "Attic.level", "attic.jpg",
             {{"Lamp", "Lamp", 64, 128, 0, 0.40f, 0.50f, true, 0, hello}}) && ok;
  const std::vector<ContentScreenSet> content = ContentScreenSets();
  for (const ContentScreenSet& set : content) {
    ExtraVisuals = set.visuals;
    WrittenLocation = set.location;
    BackgroundTile = set.backgroundTile;
    ok = Write(data + set.file, set.backdrop, set.items) && ok;
    BackgroundTile.clear();
    ExtraVisuals.clear();
    WrittenLocation = "Main";
  }
  ok = AddWorldDefinitionRows(data, content) && ok;
  if (!WriteToadPosterBank(data)) {
    std::fprintf(stderr, "cannot write the animation bank into %s\n", data.c_str());
    ok = false;
  }
  if (!ok) std::fprintf(stderr, "cannot write the screen sets into %s\n", data.c_str());
  if (!WriteParticles(data)) {
    std::fprintf(stderr, "cannot write the particle files into %s\n", data.c_str());
    ok = false;
  }
  ok = WriteItemTrail(data) && ok;
  ok = WriteTitleEmitters(data) && ok;
  ok = WriteTreeRoomEmitters(data) && ok;
  ok = WritePopupBookEmitters(data) && ok;
  ok = WriteChalkboardEmitters(data) && ok;
  ok = WriteTheaterCartEmitters(data) && ok;
  ok = WriteTracingEmitters(data) && ok;
  ok = WriteExtrasEmitters(data) && ok;
  ok = WriteScrollEmitters(data) && ok;
  ok = WriteLibraryPopupEmitters(data) && ok;
  ok = WriteCryptEmitters(data) && ok;
  ok = WriteAtticEmitters(data) && ok;
  ok = WriteCloseUpEffectEmitters(data) && ok;
  ok = WriteLibrarianDeskEmitters(data) && ok;
  ok = WriteSecondBeaconEmitters(data) && ok;
  ok = WriteLibraryPopupTrail(data) && ok;
  return ok ? 0 : 1;
}
