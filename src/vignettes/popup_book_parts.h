#pragma once
// What the pop-up book's source files share: its pictures' folder, names, places and the
// small node makers. Private to the book's own files.
#include <string>

#include "scene/collision/bounding_volume.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace popup_book {

constexpr int32_t kOutCursor = 12;
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;

inline const char* const kArt = "data\\Art\\Chapter1\\DozidazisRoom\\Popup\\";
inline const char* const kOpeningVideo = "data\\Videos\\PopUpBeacons_x264.mp4";
inline const char* const kBoxVideo = "data\\Videos\\PopUpBeaconTransBox_x264.mp4";
inline const char* const kExitScreenSet = "data\\Underground1b.level";
inline const char* const kExitLocation = "MAP_ROOM";
inline const char* const kBookTask = "TASK_COMPLETE_POP_UP_BOOK";
inline const char* const kScrollTask = "TASK_SCROLL_POPUPBOOK";
inline const char* const kFlameItem = "TOOL_U1Flame";
inline const char* const kPhoenixItem = "TOOL_U1PaperPhoenix";
inline const char* const kStoneItem = "TOOL_U1QueenPie";
inline const char* const kLeftDiscItem = "TOOL_WCLeftGardenerDisc";
inline const char* const kRightDiscItem = "TOOL_WCRightGardenerDisc";
inline const char* const kScrollItem = "TOOL_WCScroll";
inline const char* const kPhoenixGlint = "Phoenix";

// One brazier: left, middle, right.
struct TBrazierPlace {
  const char* tabVisual;
  float restX, restY;             // the tab where its pop-up leaves it, lowered
  bool flipX, flipY;
  float tabScale;
  float raisedEndX, raisedEndY;   // the drag line's raised end (its minimum)
  float loweredStartX;            // the tab's x before its pop-up, lowered (at restY)
  float raisedStartX;             // the same raised (at raisedEndY)
  const char* bowlVisual;
  const char* bowlImage;
  bool bowlFlipX;
  float bowlX, bowlY;
  float bowlDragBaseY;            // the bowl's y while dragged: base - (restY - tab y)
  const char* flameVisual;
  float flameX, flameY, flameScale;
  const char* emitter;
  const char* emitterName;
  float emitterX, emitterY;
  const char* glint;
  const char* step;
  float tabPopupX;
  float bowlPopupY;
};

inline constexpr TBrazierPlace kBraziers[3] = {
    {"LeftBrazierTab", 222, 311, true, true, 0.6f, 210, 274, 240, 228, "LeftBrazierTab", "braziers_back.png", true, 237,
     265, 266, "FlameLeft", 238, 215, 0.45f, "U1Popup_BrazierLeft", "BRAZE_LEFT", 233, 240, "LeftBrazier",
     "PLACE_LEFT_FLAME", -18, -37},
    {"CenterBrazierTab", 445, 443, false, false, 1.0f, 433, 366, 491, 479, "CenterBrazier", "brazier_front.png", false,
     526, 394, 394, "FlameMid", 527, 288, 1.0f, "U1Popup_BrazierMid", "BRAZE_MID", 522, 337, "CenterBrazier",
     "PLACE_MIDDLE_FLAME", -46, -77},
    {"RightBrazierTab", 790, 312, false, true, 0.6f, 799, 273, 773, 783, "LeftBrazierTab", "braziers_back.png", false,
     770, 271, 271, "FlameLeft", 771, 221, 0.45f, "U1Popup_BrazierRight", "BRAZE_RIGHT", 769, 247, "RightBrazier",
     "PLACE_RIGHT_FLAME", 17, -39},
};

// A node with a hit box from (left, top) to (right, bottom), taking mouse events.
inline TBaseSceneNode* NewHitBox(const std::string& name, TBaseSceneNode* parent, float left, float top, float right,
                                 float bottom) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  node->AddBoundingVolume(new TBoundingBox(TVec3(left, top, 0), TVec3(right, bottom, 0), name), 0);
  node->m_IsExecutingMouseEvents = true;
  parent->AddChild(node, true);
  return node;
}

// An empty node at (x, y) with a hit circle of the radius around it, taking mouse events.
inline TBaseSceneNode* NewHitCircle(const std::string& name, TBaseSceneNode* parent, float x, float y, float radius) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  node->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), radius, name), 0);
  node->m_IsExecutingMouseEvents = true;
  parent->AddChild(node, true);
  return node;
}

// Hit on the picture's opaque pixels only.
inline void AddPixelHit(TSceneNode* node) {
  auto* hit = new TPixelPerfectCollision(node, kPixelAlphaThreshold, "");
  if (!node->AddBoundingVolume(hit, 0)) delete hit;
}

}  // namespace popup_book
