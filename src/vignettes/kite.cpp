/*
 * Runs a close-up in which a kite is built in steps: a board is placed, nails are set and hammered
 * in, six cloths are laid and five seams are sewn. Each click handler checks the item on the
 * cursor through UseOn, then updates the node, the save record, the global values and the task
 * list. The save record is the one source of progress: ToggleGlints and ShowReadySeams work out
 * from its flags what to offer next, so a flag must be set before they are called. ApplySaveState
 * rebuilds the same picture from those flags when the close-up is opened again.
 */
#include "vignettes/kite.h"

#include <algorithm>
#include <string>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/world_inventory.h"
#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

constexpr int32_t kPuzzleCursor = 13;
constexpr float kCentreX = 512.0f;
constexpr float kCentreY = 350.0f;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
// UseOn accepts this name for every target, and UseHeldItem never removes it.
const char* const kDebugItem = "debug";
const char* const kTask = "TASK_BUILD_KITE";
const char* const kFolder = "data\\Art\\Chapter2\\Library_boy\\Vignette\\Kite\\";
const char* const kStitchFolder = "DATA\\ART\\Chapter2\\Library_boy\\Vignette\\Kite\\";

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// The frame's radius from the background's width; a picture that cannot be read leaves
// no inside (and is logged).
float RadiusOf(const TSceneNode* background) {
  // A background 780 wide gives a radius of (780 - 80) / 2 = 350. A width of 80 or less gives 0
  // rather than a negative radius.
  const float w = Width(background);
  if (w <= 0.0f) return 0.0f;
  return std::max(0.0f, (w - 80.0f) / 2.0f);
}

TSceneNode* NewKiteBackground() {
  const std::string path = std::string(kFolder) + "BKG.png";
  TSceneNode* node = NewPicture("bg", path, nullptr, 0.0f, 0.0f);
  const float w = Width(node), h = Height(node);
  if (w <= 0.0f || h <= 0.0f) LogError("Close-up Kite: its background " + path + " could not be read");
  // The 80 is the same allowance as in RadiusOf, so the two must change together. For a width of
  // 780 the left edge is 512 - 350 - 50 = 112, which puts the middle of the picture at 502, 10 to
  // the left of the circle's centre; that offset is the same for any width.
  node->Transform()->m_Position.SetVec(kCentreX - (w - 80.0f) / 2.0f - 50.0f, kCentreY - h / 2.0f, 0.0f);
  return node;
}

// A target laid over the kite: invisible until used, hit by its picture's frame or pixels.
TSceneNode* NewTarget(const std::string& name, const std::string& path, TBaseSceneNode* parent, float x, float y,
                      bool pixelHit, bool shown) {
  // Alpha and visibility do separate jobs. The alpha of 0 hides the piece until Settle makes it
  // opaque, while SetVisible brings the target into play when its turn comes. A target can
  // therefore be visible and clickable with nothing drawn yet.
  TSceneNode* node = NewPicture(name, path, parent, x, y, 0.0f);
  if (pixelHit) {
    auto* volume = new TPixelPerfectCollision(node, kPixelAlphaThreshold, "");
    // The volume stays with the caller when the node does not accept it, so it is freed here.
    if (!node->AddBoundingVolume(volume, 0)) delete volume;
  } else {
    node->AddFrameBoundingFrame(0, false);
  }
  node->m_CursorID = kPuzzleCursor;
  node->m_IsExecutingMouseEvents = true;
  node->Transform()->SetVisible(shown);
  return node;
}

// A used target: opaque and no longer taking the mouse.
void Settle(TSceneNode* node) {
  // Leaves visibility alone: a node that is still hidden stays hidden, which is why ApplySaveState
  // also has to show the cloths and seams.
  node->Transform()->m_Alpha = 1.0f;
  node->m_IsExecutingMouseEvents = false;
}

enum class TUse { Accepted, Refused };

// The held item against the target's item: accepted for it or "debug"; with nothing held
// the tip, with another item the tip and the item goes back to the toolbar.
TUse UseOn(const std::string& expected, const std::string& tip) {
  // Accepting changes nothing, so the handler decides whether the item is used up. A refusal needs
  // two texts for each tip: PUZZLE_LEKiteNeedBoard for an empty cursor and
  // PUZZLE_LEKiteNeedBoard_WrongItem for another item.
  const std::string held = GetItemNameOnCursor();
  if (held == expected || held == kDebugItem) return TUse::Accepted;
  if (held.empty()) {
    ShowTip(tip);
  } else {
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
    ShowTip(tip + "_WrongItem");
  }
  return TUse::Refused;
}

// One use of the held item leaves the inventory ("debug" is never used up).
void UseHeldItem() {
  // Reads the cursor again instead of taking the expected name, because UseOn may have let the
  // debug item through. Call it only after UseOn has accepted.
  const std::string held = GetItemNameOnCursor();
  if (!held.empty() && held != kDebugItem) RemoveItemFromPlayerInventory(held);
}

void CloseKite() {
  // Does nothing when there is no engine or no close-up manager.
  if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->VignetteManager() != nullptr)
    engine->VignetteManager()->CloseVignette(EKite, false);
}

}  // namespace

TKBKiteVignette::TKBKiteVignette(TKBKiteSaveState* saveState) : TKBKiteVignette(saveState, NewKiteBackground()) {}

// The background is created before this constructor runs because the base class needs the radius
// measured from it. In the body the order matters: the glints take pointers to the nodes made by
// CreateObjects, and ApplySaveState touches both nodes and glints, so it goes last.
TKBKiteVignette::TKBKiteVignette(TKBKiteSaveState* saveState, TSceneNode* background)
    : TCircleVignette(EKite, kCentreX, kCentreY, RadiusOf(background)), m_saveState(saveState), m_background(background) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  CreateAnimations();
  CreateGlints();
  ApplySaveState();
}

TKBKiteVignette::~TKBKiteVignette() = default;

void TKBKiteVignette::CreateObjects() {
  const std::string folder = kFolder;
  const std::string stitches = kStitchFolder;
  m_Hammer = new TInventoryItemSceneNode("TOOL_WCHammer", "Hammer", folder + "Hammer.png", true);
  m_Hammer->SetName("Hammer");
  m_Hammer->Transform()->m_Position.SetVec(224.0f, 396.0f, 0.0f);
  // The two pickups answer to the press of the button, while the targets below answer to its
  // release.
  m_Hammer->SetOnMouseLeftButtonPressCallBackFunction([this] { OnHammerPickedUp(); });
  m_background->AddChild(m_Hammer, true);
  m_Nails = new TInventoryItemSceneNode("TOOL_KNails", "TOOL_KNails", folder + "TOOLS_nails.png", true);
  m_Nails->SetName("TOOL_KNails");
  m_Nails->Transform()->m_Position.SetVec(186.0f, 219.0f, 0.0f);
  m_Nails->SetOnMouseLeftButtonPressCallBackFunction([this] { OnNailsPickup(); });
  m_background->AddChild(m_Nails, true);

  m_Board = NewTarget("Board", folder + "woodplank.png", m_background, 308.0f, 88.0f, false, true);
  m_Board->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnBoardClick(); });

  // One circle of radius 50 stands in for all three nails: it takes the click that sets them and
  // the three hammer hits. The nail pictures have no handlers of their own. It stays hidden until
  // the board is in place.
  m_NailsCollision = new TBaseSceneNode();
  m_NailsCollision->SetName("NailsCollision");
  m_NailsCollision->Transform()->m_Position.SetVec(350.0f, 165.0f, 0.0f);
  m_NailsCollision->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 50.0f, ""), 0);
  m_NailsCollision->m_CursorID = kPuzzleCursor;
  m_NailsCollision->m_IsExecutingMouseEvents = true;
  m_NailsCollision->Transform()->SetVisible(false);
  m_NailsCollision->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnNailsClick(); });
  m_background->AddChild(m_NailsCollision, true);

  // Each nail holds two pictures, and the second is named after the node plus "Down". OnNailsClick
  // and ApplySaveState select it by that exact name, for example NailLeftDown. The captures by
  // reference are fine because the lambda is used only inside this method.
  auto nail = [&](const std::string& name, const std::string& up, const std::string& down, float x, float y) {
    TSceneNode* node = NewPicture(name, folder + up, m_background, x, y);
    node->AddVisual(name + "Down", folder + down);
    node->Transform()->SetVisible(false);
    return node;
  };
  m_NailLeft = nail("NailLeft", "nails_up_left.png", "nails_down_left.png", 329.0f, 143.0f);
  m_NailMiddle = nail("NailMiddle", "nails_up_center.png", "nails_down_center.png", 347.0f, 135.0f);
  m_NailRight = nail("NailRight", "nails_up_right.png", "nails_down_right.png", 357.0f, 141.0f);

  // The cloths start hidden and are all shown together once the third nail is down, so they can be
  // laid in any order.
  m_ClothFarLeft = NewTarget("ClothFarLeft", folder + "cloth_left_far.png", m_background, -138.0f, 130.0f, false, false);
  m_ClothFarLeft->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClothFarLeftClick(); });
  m_ClothCloseLeft = NewTarget("ClothCloseLeft", folder + "cloth_left_close.png", m_background, 119.0f, 84.0f, false, false);
  m_ClothCloseLeft->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClothCloseLeftClick(); });
  m_ClothCloseRight =
      NewTarget("ClothCloseRight", folder + "cloth_right_close.png", m_background, 323.0f, 70.0f, false, false);
  m_ClothCloseRight->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClothCloseRightClick(); });
  m_ClothFarRight = NewTarget("ClothFarRight", folder + "cloth_right_far.png", m_background, 382.0f, 62.0f, false, false);
  m_ClothFarRight->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClothFarRightClick(); });
  m_ClothBottomLeft =
      NewTarget("ClothBottomLeft", folder + "cloth_bottom_left.png", m_background, 236.0f, 242.0f, false, false);
  m_ClothBottomLeft->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClothBottomLeftClick(); });
  m_ClothBottomRight =
      NewTarget("ClothBottomRight", folder + "cloth_bottom_right.png", m_background, 376.0f, 238.0f, false, false);
  m_ClothBottomRight->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClothBottomRightClick(); });

  // The seams are hit by the pixels of their pictures instead of the whole frame, and each starts
  // hidden until ShowReadySeams or Sew shows it.
  m_StitchBottom = NewTarget("StitchBottom", stitches + "stitch_bottom.png", m_background, 356.0f, 246.0f, true, false);
  m_StitchBottom->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnStitchBottomClick(); });
  m_StitchLeft = NewTarget("StitchLeft", stitches + "stitch_left.png", m_background, 116.0f, 126.0f, true, false);
  m_StitchLeft->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnStitchLeftClick(); });
  m_StitchCenter = NewTarget("StitchCenter", stitches + "stitch_center.png", m_background, 286.0f, 87.0f, true, false);
  m_StitchCenter->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnStitchCenterClick(); });
  m_StitchRight = NewTarget("StitchRight", stitches + "stitch_right.png", m_background, 386.0f, 76.0f, true, false);
  m_StitchRight->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnStitchRightClick(); });
  m_StitchComplete =
      NewTarget("StitchComplete", stitches + "stitch_complete.png", m_background, 305.0f, 185.0f, true, false);
  m_StitchComplete->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnStitchCompleteClick(); });
}

void TKBKiteVignette::CreateGlints() {
  struct Row {
    const char* group;
    TBaseSceneNode* node;
    float x, y;
  };
  // The group names are the link to ToggleGlints, which switches them by the same strings. The
  // spelling is mixed, as in ClothFarLeft and clothBottomLeft, so a name has to be changed in both
  // tables exactly.
  const Row rows[] = {
      {"Glint_nails", m_NailsCollision, 0.0f, 0.0f},     {"board", m_Board, 89.0f, 132.0f},
      {"ClothFarLeft", m_ClothFarLeft, 265.5f, 97.5f},   {"ClothCloseLeft", m_ClothCloseLeft, 173.0f, 70.0f},
      {"ClothCloseRight", m_ClothCloseRight, 82.5f, 61.0f}, {"ClothFarRight", m_ClothFarRight, 162.0f, 85.5f},
      {"clothBottomLeft", m_ClothBottomLeft, 118.0f, 142.5f}, {"clothBottomRight", m_ClothBottomRight, 96.5f, 112.0f},
      {"stitchBottom", m_StitchBottom, 63.5f, 107.0f},   {"stitchLeft", m_StitchLeft, 122.5f, 55.0f},
      {"stitchCenter", m_StitchCenter, 63.5f, 72.0f},    {"stitchRight", m_StitchRight, 69.0f, 74.0f},
      {"stitchComplete", m_StitchComplete, 71.0f, 72.5f},
  };
  for (const Row& row : rows)
    m_glintManager->AddVignetteGlint(row.group, row.group, row.node, std::make_unique<TVec3>(row.x, row.y, 0.0f), false,
                                     nullptr);
}

// Gate for the cloth glints. Setting the nails is not enough; all three must also be hammered
// down.
bool TKBKiteVignette::NailsDone() const {
  const TKBKiteSaveState& s = *m_saveState;
  return s.m_BoardPlaced && s.m_NailsPlaced && s.m_NailLeftDown && s.m_NailMiddleDown && s.m_NailRightDown;
}

// Sets every group on or off from the saved flags alone, so it can be called after any step, or
// twice, with the same result. A finished step turns its own glint off and may turn on the next.
void TKBKiteVignette::ToggleGlints() {
  const TKBKiteSaveState& s = *m_saveState;
  const bool nails = NailsDone();
  const bool allCloth = s.m_FarLeftPlaced && s.m_CloseLeftPlaced && s.m_CloseRightPlaced && s.m_FarRightPlaced &&
                        s.m_BottomLeftPlaced && s.m_BottomRightPlaced;
  const struct {
    const char* group;
    bool active;
  } rows[] = {
      {"board", !s.m_BoardPlaced},
      {"Glint_nails", s.m_BoardPlaced && !nails},
      {"ClothFarLeft", nails && !s.m_FarLeftPlaced},
      {"ClothCloseLeft", nails && !s.m_CloseLeftPlaced},
      {"ClothCloseRight", nails && !s.m_CloseRightPlaced},
      {"ClothFarRight", nails && !s.m_FarRightPlaced},
      {"clothBottomLeft", nails && !s.m_BottomLeftPlaced},
      {"clothBottomRight", nails && !s.m_BottomRightPlaced},
      {"stitchLeft", s.m_FarLeftPlaced && s.m_CloseLeftPlaced && !s.m_StitchLeftPlaced},
      {"stitchCenter", s.m_CloseLeftPlaced && s.m_CloseRightPlaced && !s.m_StitchCenterPlaced},
      {"stitchRight", s.m_CloseRightPlaced && s.m_FarRightPlaced && !s.m_StitchRightPlaced},
      {"stitchBottom", s.m_BottomLeftPlaced && s.m_BottomRightPlaced && !s.m_StitchBottomPlaced},
      {"stitchComplete", allCloth && !s.m_StitchCompletePlaced},
  };
  for (const auto& row : rows) m_glintManager->SetGlintGroupActive(row.group, row.active);
}

// Only shows seams and never hides one, so repeated calls do no harm. A seam needs the cloths on
// both its sides: with far left and close left laid the left seam appears, and adding close right
// brings up the centre one, because close left counts for both.
void TKBKiteVignette::ShowReadySeams() {
  const TKBKiteSaveState& s = *m_saveState;
  if (s.m_FarLeftPlaced && s.m_CloseLeftPlaced) m_StitchLeft->Transform()->SetVisible(true);
  if (s.m_CloseLeftPlaced && s.m_CloseRightPlaced) m_StitchCenter->Transform()->SetVisible(true);
  if (s.m_CloseRightPlaced && s.m_FarRightPlaced) m_StitchRight->Transform()->SetVisible(true);
  if (s.m_BottomLeftPlaced && s.m_BottomRightPlaced) m_StitchBottom->Transform()->SetVisible(true);
  if (s.m_StitchBottomPlaced && s.m_StitchCenterPlaced) m_StitchComplete->Transform()->SetVisible(true);
}

// Repeats the visible result of each saved step without its sounds, task steps or inventory
// changes, which already happened when the step was first done. The picture names and positions
// here must match those in OnNailsClick.
void TKBKiteVignette::ApplySaveState() {
  const TKBKiteSaveState& s = *m_saveState;
  if (s.m_HammerTaken) m_Hammer->Transform()->SetVisible(false);
  if (s.m_NailsTaken) m_Nails->Transform()->SetVisible(false);
  if (s.m_BoardPlaced) {
    Settle(m_Board);
    m_NailsCollision->Transform()->SetVisible(true);
  }
  if (s.m_NailsPlaced)
    for (TSceneNode* nail : {m_NailLeft, m_NailMiddle, m_NailRight}) nail->Transform()->SetVisible(true);
  if (s.m_NailLeftDown) {
    m_NailLeft->SetCurrentVisualName("NailLeftDown");
    m_NailLeft->Transform()->m_Position.SetVec(338.0f, 159.0f, 0.0f);
  }
  if (s.m_NailMiddleDown) {
    m_NailMiddle->SetCurrentVisualName("NailMiddleDown");
    m_NailMiddle->Transform()->m_Position.SetVec(351.0f, 155.0f, 0.0f);
  }
  // The right nail is always the last one driven in, so its flag alone means that nailing is over:
  // the circle stops taking the mouse and the cloths come into play.
  if (s.m_NailRightDown) {
    m_NailRight->SetCurrentVisualName("NailRightDown");
    m_NailRight->Transform()->m_Position.SetVec(357.0f, 160.0f, 0.0f);
    m_NailsCollision->m_IsExecutingMouseEvents = false;
    for (TSceneNode* cloth : {m_ClothFarLeft, m_ClothCloseLeft, m_ClothCloseRight, m_ClothFarRight, m_ClothBottomLeft,
                              m_ClothBottomRight})
      cloth->Transform()->SetVisible(true);
  }
  const struct {
    bool placed;
    TSceneNode* node;
  } settled[] = {
      {s.m_FarLeftPlaced, m_ClothFarLeft},       {s.m_CloseLeftPlaced, m_ClothCloseLeft},
      {s.m_CloseRightPlaced, m_ClothCloseRight}, {s.m_FarRightPlaced, m_ClothFarRight},
      {s.m_BottomLeftPlaced, m_ClothBottomLeft}, {s.m_BottomRightPlaced, m_ClothBottomRight},
      {s.m_StitchBottomPlaced, m_StitchBottom},  {s.m_StitchLeftPlaced, m_StitchLeft},
      {s.m_StitchCenterPlaced, m_StitchCenter},  {s.m_StitchRightPlaced, m_StitchRight},
      {s.m_StitchCompletePlaced, m_StitchComplete},
  };
  for (const auto& row : settled)
    if (row.placed) Settle(row.node);
  // Needed for sewn seams as well as open ones: Settle made them opaque, but they are still hidden
  // until their cloth flags show them here.
  ShowReadySeams();
  if (s.m_TailPlaced) {
    m_saveState->m_ShowSparkle = false;
    m_saveState->SetCompleted(true);
    CloseKite();
  }
  ToggleGlints();
}

// Records the pickup so that ApplySaveState hides the hammer next time, and also hides the
// matching item in the scene behind the close-up.
void TKBKiteVignette::OnHammerPickedUp() {
  m_saveState->m_HammerTaken = true;
  SetGlobalFriendlyValue("G_KBHammerTaken", 1.0f);
  SetItemActiveVisible("AMB_PHammer", false);
  SetTaskStepComplete(kTask, "PICK_UP_HAMMER");
}

void TKBKiteVignette::OnNailsPickup() {
  m_saveState->m_NailsTaken = true;
  SetTaskStepComplete(kTask, "PICK_UP_NAILS");
}

void TKBKiteVignette::OnBoardClick() {
  // A refused item leaves before anything changes, so the click can simply be tried again.
  if (UseOn("TOOL_CH2Plank", "PUZZLE_LEKiteNeedBoard") != TUse::Accepted) return;
  UseHeldItem();
  Settle(m_Board);
  // Set before ToggleGlints, which reads it to turn the board's glint off and the nails' glint on.
  m_saveState->m_BoardPlaced = true;
  m_NailsCollision->Transform()->SetVisible(true);
  SetGlobalFriendlyValue("G_KBWoodPlaced", 1.0f);
  SetItemActiveVisible("AMB_BPWood", true);
  PlaySoundEvent("SFX_KiteBoardPlace");
  ToggleGlints();
  SetTaskStepComplete(kTask, "PLACE_BOARD_ON_KITE");
}

// One handler for four clicks, told apart by the saved flags. The first needs the nails and sets
// all three; the next three need the hammer and drive in left, middle and right in that order,
// wherever in the circle the click lands.
void TKBKiteVignette::OnNailsClick() {
  if (!m_saveState->m_NailsPlaced) {
    if (UseOn("TOOL_KNails", "PUZZLE_LEKiteNeedNails") != TUse::Accepted) return;
    UseHeldItem();
    m_saveState->m_NailsPlaced = true;
    for (TSceneNode* nail : {m_NailLeft, m_NailMiddle, m_NailRight}) nail->Transform()->SetVisible(true);
    ToggleGlints();
    SetTaskStepComplete(kTask, "PLACE_NAILS_ON_BOARD");
    return;
  }
  if (UseOn("TOOL_WCHammer", "PUZZLE_LEKiteNeedHammer") != TUse::Accepted) return;
  if (!m_saveState->m_NailLeftDown) {
    m_NailLeft->SetCurrentVisualName("NailLeftDown");
    m_NailLeft->Transform()->m_Position.SetVec(338.0f, 159.0f, 0.0f);
    m_saveState->m_NailLeftDown = true;
  } else if (!m_saveState->m_NailMiddleDown) {
    m_NailMiddle->SetCurrentVisualName("NailMiddleDown");
    m_NailMiddle->Transform()->m_Position.SetVec(351.0f, 155.0f, 0.0f);
    m_saveState->m_NailMiddleDown = true;
  } else {
    // The hammer is used up only on the third hit, since the first two must leave it for the next
    // one. The remaining work of this branch opens the cloth stage.
    UseHeldItem();
    m_NailRight->SetCurrentVisualName("NailRightDown");
    m_NailRight->Transform()->m_Position.SetVec(357.0f, 160.0f, 0.0f);
    m_saveState->m_NailRightDown = true;
    m_NailsCollision->m_IsExecutingMouseEvents = false;
    for (TSceneNode* cloth : {m_ClothFarLeft, m_ClothCloseLeft, m_ClothCloseRight, m_ClothFarRight, m_ClothBottomLeft,
                              m_ClothBottomRight})
      cloth->Transform()->SetVisible(true);
    ToggleGlints();
    SetTaskStepComplete(kTask, "USE_HAMMER_TIMES_THREE");
  }
  // Heard on each of the three hits; setting the nails returned earlier and makes no sound here.
  PlaySoundEvent("SFX_KiteNailHit");
}

// Common path for all six cloths. The flag is a reference into the save record, so setting it
// stores the progress, and it has to come before ShowReadySeams and ToggleGlints. Laying far left
// after close left, for example, reveals the left seam within the same click.
void TKBKiteVignette::LayCloth(TSceneNode* piece, bool& flag, const std::string& value, const std::string& sceneItem,
                               const std::string& step) {
  if (UseOn("TOOL_CH2KiteCloth", "PUZZLE_LEKiteNeedCloth") != TUse::Accepted) return;
  // Called once for each cloth laid, unlike the needle, which is kept until the last seam.
  UseHeldItem();
  Settle(piece);
  flag = true;
  SetGlobalFriendlyValue(value, 1.0f);
  SetItemActiveVisible(sceneItem, true);
  ShowReadySeams();
  PlaySoundEvent("SFX_KiteClothPlace");
  ToggleGlints();
  SetTaskStepComplete(kTask, step);
}

void TKBKiteVignette::OnClothFarLeftClick() {
  LayCloth(m_ClothFarLeft, m_saveState->m_FarLeftPlaced, "G_KBFarLeftPlaced", "AMB_BPLeftFar", "PLACE_CLOTH_PIECE_1");
}
void TKBKiteVignette::OnClothCloseLeftClick() {
  LayCloth(m_ClothCloseLeft, m_saveState->m_CloseLeftPlaced, "G_KBCloseLeftPlaced", "AMB_BPLeftClose",
           "PLACE_CLOTH_PIECE_2");
}
// The step numbers do not run from left to right: far right is piece 3 and close right is piece 4.
void TKBKiteVignette::OnClothFarRightClick() {
  LayCloth(m_ClothFarRight, m_saveState->m_FarRightPlaced, "G_KBFarRightPlaced", "AMB_BPRightFar", "PLACE_CLOTH_PIECE_3");
}
void TKBKiteVignette::OnClothCloseRightClick() {
  LayCloth(m_ClothCloseRight, m_saveState->m_CloseRightPlaced, "G_KBCloseRightPlaced", "AMB_BPRightClose",
           "PLACE_CLOTH_PIECE_4");
}
void TKBKiteVignette::OnClothBottomLeftClick() {
  LayCloth(m_ClothBottomLeft, m_saveState->m_BottomLeftPlaced, "G_KBBottomLeftPlaced", "AMB_BPBottomLeft",
           "PLACE_CLOTH_PIECE_5");
}
void TKBKiteVignette::OnClothBottomRightClick() {
  LayCloth(m_ClothBottomRight, m_saveState->m_BottomRightPlaced, "G_KBBottomRightPlaced", "AMB_BPBottomRight",
           "PLACE_CLOTH_PIECE_6");
}

// Common path for all five seams. The needle and thread stay in the inventory after each one,
// because the next seam needs them too.
void TKBKiteVignette::Sew(TSceneNode* seam, bool& flag, const std::string& step) {
  if (UseOn("TOOL_CH2NeedleThread", "PUZZLE_LEKiteNeedNeedleAndThread") != TUse::Accepted) return;
  Settle(seam);
  flag = true;
  SetTaskStepComplete(kTask, step);
  TKBKiteSaveState& s = *m_saveState;
  // The final seam opens once both the bottom and the centre seams are sewn, so only those two can
  // trigger it. The left and right seams may still be open then.
  if ((seam == m_StitchBottom || seam == m_StitchCenter) && s.m_StitchBottomPlaced && s.m_StitchCenterPlaced)
    m_StitchComplete->Transform()->SetVisible(true);
  // Tests all five flags rather than the seam just sewn, as any of several seams can come last:
  // after bottom, centre and the final one, the left or the right may finish the kite. Only now is
  // the needle used up.
  if (s.m_StitchBottomPlaced && s.m_StitchLeftPlaced && s.m_StitchCenterPlaced && s.m_StitchRightPlaced &&
      s.m_StitchCompletePlaced) {
    UseHeldItem();
    // This flag marks the whole kite as finished, and ApplySaveState looks at it alone to
    // recognise that.
    s.m_TailPlaced = true;
    SetGlobalFriendlyValue("G_KBTailPlaced", 1.0f);
    s.m_ShowSparkle = false;
    s.SetCompleted(true);
    // Whichever seam is last, the close goes through the manager, so the close-up also
    // leaves its list of open close-ups.
    CloseKite();
  }
  ToggleGlints();
  PlaySoundEvent("SFX_KiteClothSew");
}

// Each handler must pair a seam with its own flag: Sew trusts the pair it is given, and a mismatch
// would mark the wrong seam as sewn.
void TKBKiteVignette::OnStitchBottomClick() { Sew(m_StitchBottom, m_saveState->m_StitchBottomPlaced, "SEW_SEAM_1"); }
void TKBKiteVignette::OnStitchLeftClick() { Sew(m_StitchLeft, m_saveState->m_StitchLeftPlaced, "SEW_SEAM_2"); }
void TKBKiteVignette::OnStitchCenterClick() { Sew(m_StitchCenter, m_saveState->m_StitchCenterPlaced, "SEW_SEAM_3"); }
void TKBKiteVignette::OnStitchRightClick() { Sew(m_StitchRight, m_saveState->m_StitchRightPlaced, "SEW_SEAM_4"); }
void TKBKiteVignette::OnStitchCompleteClick() {
  Sew(m_StitchComplete, m_saveState->m_StitchCompletePlaced, "SEW_SEAM_5");
}
