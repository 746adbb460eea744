/*
 * Lets the player fill two holes with an item from the cursor, then opens a cover and hands over
 * what lies behind it. A press on a hole goes to the vignette, which checks the held item, places
 * the tear, writes the save record and tests whether both are in. When the close-up is built
 * again, ApplySaveState rebuilds the picture from that record through the nodes' own methods.
 */
#include "vignettes/lion_eye.h"

#include <string>

#include "core/cursor.h"
#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "services/glints.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFolder = "DATA\\ART\\Chapter1\\Pathway\\Vignette\\";
const char* const kTear = "TOOL_SCrystalTear";
// Accepted as a tear but not used up, so it can fill both holes.
const char* const kDebugItem = "debug";
const char* const kTask = "TASK_OPEN_LION_EYE";
const char* const kLids = "AMB_RightLionEyeLids";
constexpr float kCentreX = 762.0f, kCentreY = 200.0f;
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

TSceneNode* NewHead() {
  const std::string path = std::string(kFolder) + "BKG_Lion_head.png";
  TSceneNode* node = NewPicture("bg", path, nullptr, 0.0f, 0.0f);
  // An unreadable picture is only logged; the node is still returned, and a width of 0 gives the
  // close-up's circle a radius of 0.
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(ELionEye) + ": its background " + path +
             " could not be read");
  // Half the size comes off the centre to get the top left corner: a head 400 wide would start at
  // x 562.
  node->Transform()->m_Position.SetVec(kCentreX - Width(node) / 2.0f, kCentreY - Height(node) / 2.0f, 0.0f);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The cover

TLionEyeCover::TLionEyeCover(const std::string& path, float x, float y) : TSceneNode("EyeCover", path, true, true) {
  SetName("EyeCover");
  Transform()->m_Position.SetVec(x, y, 0.0f);
  AddFrameBoundingFrame(0, false);
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonPressCallBackFunction([] { ShowTip("TIP_U1_LionEyeVignette_Eye"); });
  // One unit of alpha at 3 per second: the fade lasts about a third of a second.
  m_FadeAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 3.0f, false);
}

TLionEyeCover::~TLionEyeCover() { m_FadeAnim.reset(); }

void TLionEyeCover::Open(bool animate, bool hideLids) {
  // Alpha 0 alone does not stop a node taking presses, as the empty tear holes show, so the mouse
  // is switched off in both cases.
  m_IsExecutingMouseEvents = false;
  if (hideLids) SetItemActiveVisible(kLids, false);
  if (animate) {
    PlaySoundEvent("SFX_LionEyeOpen");
    m_FadeAnim->StartAnimation();
  } else {
    Transform()->m_Alpha = 0.0f;
  }
}

// ---------------------------------------------------------------------------------------
// The tears

TLionEyeTear::TLionEyeTear(TLionEyeVignette* vignette, int32_t id, const std::string& path, float x, float y)
    : TSceneNode("Tear", path, true, true), m_vignette(vignette), m_id(id) {
  SetName("Tear");
  Transform()->m_Position.SetVec(x, y, 0.0f);
  // Unseen but still pressable: the empty hole is this same node before its tear shows.
  Transform()->m_Alpha = 0.0f;
  AddFrameBoundingFrame(0, false);
  m_IsExecutingMouseEvents = true;
  m_CursorID = kPuzzleCursor;
  SetOnMouseLeftButtonPressCallBackFunction([this] { m_vignette->OnTearPress(m_id); });
}

TLionEyeTear::~TLionEyeTear() = default;

// Shared by play and restore, so it touches only the node and its glint; the record, sound and
// tasks belong to the vignette's PlaceTear.
void TLionEyeTear::PlaceTear() {
  m_IsExecutingMouseEvents = false;
  Transform()->m_Alpha = 1.0f;
  m_vignette->m_glintManager->SetGlintActive(TLionEyeVignette::TearGlint(m_id), "", false);
}

// ---------------------------------------------------------------------------------------
// The lion eye

TLionEyeVignette::TLionEyeVignette(TLionEyeSaveState* saveState) : TLionEyeVignette(saveState, NewHead()) {}

// The head is made before this constructor runs because the base class needs its width for the
// radius, before any member exists.
TLionEyeVignette::TLionEyeVignette(TLionEyeSaveState* saveState, TSceneNode* background)
    : TCircleVignette(ELionEye, kCentreX, kCentreY, Width(background) / 2.0f),
      m_background(background),
      m_saveState(saveState) {
  // Done in the body, not the initialiser list: m_ownRecord is declared after m_saveState and is
  // not yet constructed when m_saveState is set.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  CreateAnimation();
  ApplySaveState();
}

TLionEyeVignette::~TLionEyeVignette() { m_lightAnim.reset(); }

void TLionEyeVignette::CreateObjects() {
  const std::string folder = kFolder;
  m_canvas = NewPicture("canvas", folder + "TOOL_Piece_canvas.png", m_background, 167.0f, 148.0f, 0.0f);
  m_canvas->m_IsExecutingMouseEvents = false;
  m_canvas->m_CursorID = kHandCursor;
  m_canvas->AddFrameBoundingFrame(0, false);
  m_canvas->SetOnMouseLeftButtonPressCallBackFunction([this] { OnCanvasPress(); });
  m_eyeCover = new TLionEyeCover(folder + "AMB_Eye_cover.png", 156.0f, 139.0f);
  m_background->AddChild(m_eyeCover, true);
  m_leftTear = new TLionEyeTear(this, 0, folder + "TOOL_Crystal_tear.png", 115.0f, 197.0f);
  m_background->AddChild(m_leftTear, true);
  m_rightTear = new TLionEyeTear(this, 1, folder + "TOOL_Crystal_tear.png", 167.0f, 209.0f);
  m_rightTear->Transform()->m_Scale.SetVec(0.72f, 0.72f, 1.0f);
  m_background->AddChild(m_rightTear, true);
  // TLionEyeTear::PlaceTear puts these glints out by the same names, Tear0 and Tear1, so both
  // sides go through TearGlint.
  for (TLionEyeTear* tear : {m_leftTear, m_rightTear})
    m_glintManager->AddVignetteGlint(TearGlint(tear->m_id), tear,
                                     std::make_unique<TVec3>(Width(tear) / 2.0f, Height(tear) / 2.0f, 0.0f), false,
                                     nullptr);
  m_light = NewPicture("light", folder + "AMB_Flicker_light.png", m_background, 0.0f, 0.0f);
}

void TLionEyeVignette::CreateAnimation() {
  m_lightAnim = std::make_unique<TAlphaPulsateAnim>(m_light, 0.5f, 1.0f, 1.0f, true, false, 0.0f);
  m_lightAnim->StartAnimation();
}

void TLionEyeVignette::ApplySaveState() {
  // What shows only: no sound, no task step, no scene item.
  if (m_saveState->m_leftTearPlaced) m_leftTear->PlaceTear();
  if (m_saveState->m_rightTearPlaced) m_rightTear->PlaceTear();
  // One tear leaves the cover shut. With both in and the canvas taken, the cover is open but the
  // piece stays hidden, so it cannot be taken twice.
  if (m_saveState->m_leftTearPlaced && m_saveState->m_rightTearPlaced) {
    m_eyeCover->Open(false, false);
    if (!m_saveState->m_canvasTaken) PlaceCanvas();
  }
}

// What is on the cursor decides: a tear or the debug item fills the hole, an empty cursor gets a
// hint, and anything else is put down with another hint. CheckTearsPlaced comes after PlaceTear
// because it reads the flags set there.
void TLionEyeVignette::OnTearPress(int32_t id) {
  const std::string held = GetItemNameOnCursor();
  if (held == kTear || held == kDebugItem) {
    if (held != kDebugItem) RemoveItemFromPlayerInventoryNoDrop(held);
    PlaceTear(id, true);
    CheckTearsPlaced();
  } else if (held.empty()) {
    ShowTip("PUZZLE_LionEye_TearHole");
  } else {
    PutdownTool();
    ShowTip("PUZZLE_LionEye_TearHole_WrongItem");
  }
}

// Id 0 is the left hole, any other value the right. The node, the save flag, the task step and the
// tear on the lion behind change together here, so the close-up and the scene stay in step.
void TLionEyeVignette::PlaceTear(int32_t id, bool withSound) {
  if (withSound) PlaySoundEvent("SFX_LionTearPlace");
  if (id == 0) {
    m_leftTear->PlaceTear();
    m_saveState->m_leftTearPlaced = true;
    SetTaskStepComplete(kTask, "PLACE_TEAR_1");
    SetItemActiveVisible("AMB_RightLionLeftTear", true);
  } else {
    m_rightTear->PlaceTear();
    m_saveState->m_rightTearPlaced = true;
    SetTaskStepComplete(kTask, "PLACE_TEAR_2");
    SetItemActiveVisible("AMB_RightLionRightTear", true);
  }
}

// Runs after each tear, so either hole can be filled first. Play gets past this test once, since a
// filled hole takes no more presses.
void TLionEyeVignette::CheckTearsPlaced() {
  if (!m_saveState->m_leftTearPlaced || !m_saveState->m_rightTearPlaced) return;
  m_eyeCover->Open(true, true);
  SetItemActiveVisible(kLids, false);
  PlaceCanvas();
}

void TLionEyeVignette::PlaceCanvas() {
  m_canvas->Transform()->m_Alpha = 1.0f;
  m_canvas->m_IsExecutingMouseEvents = true;
}

void TLionEyeVignette::OnCanvasPress() {
  TakeCanvas();
  SetTaskStepComplete("TASK_ENTER_CELL_DOOR_PAINTING", "PICK_UP_CELL_DOOR_CANVAS_PIECE");
}

// The piece stops taking presses as it goes, so it gives one item. Half its width and height mark
// the middle of the picture as the spot the item comes from, and the saved flag keeps
// ApplySaveState from showing it again.
void TLionEyeVignette::TakeCanvas() {
  m_canvas->Transform()->m_Alpha = 0.0f;
  m_canvas->m_IsExecutingMouseEvents = false;
  AddItemToPlayerInventoryFromNode("TOOL_U1CellDoorCanvas", m_canvas, Width(m_canvas) / 2.0f, Height(m_canvas) / 2.0f);
  m_saveState->m_canvasTaken = true;
  m_saveState->m_ShowSparkle = false;
}
