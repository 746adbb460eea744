/*
 * Builds the two door wings, their bevels and the bow as picture nodes, and plays the opening when
 * the scene's script asks for it. ExecuteFunction takes the script's command, records the door as
 * open and starts a delay whose callback, Open, sets the wings, bevels and scene items going. The
 * flag in the record ties the visits together: it blocks a second opening and makes OnScreenEnter
 * put the wings straight into their end pose.
 */
#include "levels/violin_door_level.h"

#include "levels/level_factory.h"
#include "levels/tree_room_common.h"
#include "platform/os/utf16_reader.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/game_flow_api.h"
#include "script/api/item_state_api.h"
#include "script/api/path_api.h"

namespace {

constexpr int32_t kMainGround = 1;
constexpr float kOpenMs = 6000.0f;
constexpr int32_t kEaseInOut = 3;

// The left wing travels 107 pixels to the left, the right one 114 to the right. The animations and
// OnScreenEnter both read the open values, so the played and the restored door end in the same
// place.
const TVec3 kLeftClosed(319, 188, 0), kLeftOpen(212, 163, 0);
const TVec3 kRightClosed(638, 200, 0), kRightOpen(752, 201, 0);
const TVec3 kLeftOpenShear(-0.25f, 0, 0), kRightOpenShear(0.3f, 0, 0);

// The door pictures turn about a point 161 pixels above their centre.
void AnchorDoorPicture(TSceneNode* node) {
  // A picture 200 wide and 400 high gets (100, 39): half the width, and 200 - 161. The size comes
  // from the node's current visual, so the picture must be set before this is called.
  node->Transform()->m_Anchor = TVec3(static_cast<float>(node->GetCurrentVisualWidth()) / 2.0f,
                                      static_cast<float>(node->GetCurrentVisualHeight()) / 2.0f - 161.0f, 0);
}

}  // namespace

// The private record has to exist before m_SaveState falls back to it. Members are initialised in
// the order the class declares them, so m_PrivateSaveState must stay declared first.
TViolinDoorLevel::TViolinDoorLevel(TViolinDoorSaveState* record)
    : TBaseLevelSceneGraph("VIOLIN_DOOR", EViolinDoor),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TViolinDoorLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_Root = new TBaseSceneNode();
  AddNode(11, m_Root, kMainGround);

  m_LeftDoorFlat = new TSceneNode("LeftDoorFlat", "DATA\\ART\\Chapter3\\Violin_Door\\Door_close_left.png", false, true);
  m_LeftDoorFlat->Transform()->m_Position = kLeftClosed;
  AnchorDoorPicture(m_LeftDoorFlat);
  AddNode(3, m_LeftDoorFlat, kMainGround);
  m_RightDoorFlat =
      new TSceneNode("RightDoorFlat", "data\\ART\\Chapter3\\Violin_Door\\Door_close_right.png", false, true);
  m_RightDoorFlat->Transform()->m_Position = kRightClosed;
  AnchorDoorPicture(m_RightDoorFlat);
  AddNode(5, m_RightDoorFlat, kMainGround);

  // The wing is passed as the parent, so (0, 2, 0) is an offset from the wing and the bevel
  // follows its move and shear. That is why only the flat pictures get move and shear animations.
  m_LeftDoorBevel = new TSceneNode("LeftDoorBevel", "data\\ART\\Chapter3\\Violin_Door\\Door_close_bevel_left.png",
                                   TVec3(0, 2, 0), m_LeftDoorFlat, true);
  AnchorDoorPicture(m_LeftDoorBevel);
  m_LeftDoorBevel->Transform()->m_Alpha = 0;
  m_RightDoorBevel = new TSceneNode("RightDoorBevel", "data\\ART\\Chapter3\\Violin_Door\\Door_close_bevel_right.png",
                                    TVec3(1, 1, 0), m_RightDoorFlat, true);
  AnchorDoorPicture(m_RightDoorBevel);
  m_RightDoorBevel->Transform()->m_Alpha = 0;

  m_LeftBevelFadeIn = std::make_unique<TAlphaAnim>(m_LeftDoorBevel, 0.0f, 1.0f, 2.0f, true);
  m_RightBevelFadeIn = std::make_unique<TAlphaAnim>(m_RightDoorBevel, 0.0f, 1.0f, 2.0f, true);
  m_LeftShearFlat = std::make_unique<TShearAnim>(m_LeftDoorFlat, TVec3(0, 0, 0), kLeftOpenShear, kOpenMs, false, false);
  m_LeftMoveFlat = std::make_unique<TLinePathTimeAnim>(m_LeftDoorFlat, kLeftClosed, kLeftOpen, kOpenMs, false, false);
  m_LeftMoveFlat->SetEaseType(kEaseInOut);
  m_RightShearFlat =
      std::make_unique<TShearAnim>(m_RightDoorFlat, TVec3(0, 0, 0), kRightOpenShear, kOpenMs, false, false);
  m_RightMoveFlat =
      std::make_unique<TLinePathTimeAnim>(m_RightDoorFlat, kRightClosed, kRightOpen, kOpenMs, false, false);
  m_RightMoveFlat->SetEaseType(kEaseInOut);

  m_Bow = new TSceneNode("Bow", "data\\ART\\Chapter3\\Violin_Door\\Bow_down.png", false, true);
  m_Bow->Transform()->m_Anchor = TVec3(20, 11.5f, 0);
  m_Bow->Transform()->m_Alpha = 0;
  m_Bow->Transform()->m_Position = TVec3(325, 356, 0);
  AddNode(6, m_Bow, kMainGround);

  m_OpenDelay = std::make_unique<TDelayAnim>(false, 0.0f, [this] { Open(); });
  // The path starts at the bow's own position and keeps its y: from (325, 356) to (-80, 356), 405
  // pixels to the left. Placing the bow elsewhere changes the start and the height, but not the
  // end at x = -80.
  const TVec3 bowAt = m_Bow->Transform()->m_Position;
  m_BowPath = std::make_unique<TLinePathTimeAnim>(m_Bow, bowAt, TVec3(-80, bowAt.m_Y, 0), 4000.0f, false, false);
}

TViolinDoorLevel::~TViolinDoorLevel() {
  // Freeing a running animation stops it; the open step must not run from here.
  tree_room::QuietFree(m_OpenDelay);
  // The delay, whose callback starts the wing animations, is already gone here. The nodes are not
  // freed, as the main-ground layer owns them.
  tree_room::QuietFree(m_BowPath);
  tree_room::QuietFree(m_LeftBevelFadeIn);
  tree_room::QuietFree(m_RightBevelFadeIn);
  tree_room::QuietFree(m_LeftShearFlat);
  tree_room::QuietFree(m_RightShearFlat);
  tree_room::QuietFree(m_LeftMoveFlat);
  tree_room::QuietFree(m_RightMoveFlat);
}

// With the door still closed, the pose set by the constructor stands. Otherwise the values set
// here must equal the end values of the animations that Open starts.
void TViolinDoorLevel::OnScreenEnter() {
  if (!m_SaveState->m_DoorOpened) return;
  m_LeftDoorBevel->Transform()->m_Alpha = 1;
  m_RightDoorBevel->Transform()->m_Alpha = 1;
  m_LeftDoorFlat->Transform()->m_Position = kLeftOpen;
  m_LeftDoorFlat->Transform()->m_Shear = kLeftOpenShear;
  m_RightDoorFlat->Transform()->m_Position = kRightOpen;
  m_RightDoorFlat->Transform()->m_Shear = kRightOpenShear;
}

void TViolinDoorLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                       std::string& result) {
  result.clear();
  const std::string name = UpperCaseAscii(functionName);
  if (name == "OPENDOOR") {
    // The flag is set before anything moves, so a player who leaves in the middle of the swing
    // finds the door open on the next entry, and a repeated call does nothing.
    if (m_SaveState->m_DoorOpened) return;
    m_SaveState->m_DoorOpened = true;
    m_OpenDelay->StartAnimation();
    m_Bow->Transform()->m_Alpha = 1;
    m_BowPath->StartAnimation();
    return;
  }
  // Nothing goes into the record here: the removal lasts only as long as these nodes.
  if (name == "DOORSOFF") {
    for (TBaseSceneNode* node : {static_cast<TBaseSceneNode*>(m_LeftDoorFlat), static_cast<TBaseSceneNode*>(m_RightDoorFlat),
                                 static_cast<TBaseSceneNode*>(m_LeftDoorBevel),
                                 static_cast<TBaseSceneNode*>(m_RightDoorBevel), static_cast<TBaseSceneNode*>(m_Bow)}) {
      node->Transform()->SetVisible(false);
      node->Transform()->m_Active = false;
    }
    return;
  }
  TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
}

void TViolinDoorLevel::Open() {
  for (const char* note : {"Note_orange_add", "Note_red_add", "Note_blue_add", "Note_green_add"})
    SetItemPath(note, "FadeOut");
  // Both fades run from 0 to 1, so the bevels are put at their starting value first.
  m_LeftDoorBevel->Transform()->m_Alpha = 0;
  m_RightDoorBevel->Transform()->m_Alpha = 0;
  m_LeftShearFlat->StartAnimation();
  m_LeftBevelFadeIn->StartAnimation();
  m_RightBevelFadeIn->StartAnimation();
  m_LeftMoveFlat->StartAnimation();
  m_RightShearFlat->StartAnimation();
  m_RightMoveFlat->StartAnimation();
  ShakeScreen(5, 4000);
  SetItemActiveVisible("Door_final_add50", true);
  SetItemActiveVisible("Door_close_light", false);
}
