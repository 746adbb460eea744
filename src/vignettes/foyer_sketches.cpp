/*
 * Runs the sketch wall as a chain of clicks: the lamp sketch frees the note, the note frees the
 * scarecrow sketch, and the scarecrow slides aside to free the shovel. Each step works by
 * switching on the mouse events of the next object, and the three pickups are kept in the record.
 * The constructor builds the objects, then the slide, which starts from the scarecrow's position,
 * and only then replays the record, which may move or hide them.
 */
#include "vignettes/foyer_sketches.h"

#include <string>

#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFolder = "DATA\\ART\\Chapter1\\Foyer_Wall\\Vignette\\Sketches\\";
const char* const kTask = "TASK_KILL_SHARKS";
constexpr float kMovedX = -49.8f, kMovedY = 300.0f;
constexpr float kMovedRotation = 50.0f;
constexpr float kScarecrowRotation = 29.8f;
constexpr float kMoveMs = 1000.0f;
constexpr int32_t kHandCursor = 14;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }
float Left(const TSceneNode* n) { return n->Transform()->m_Position.m_X; }
float Top(const TSceneNode* n) { return n->Transform()->m_Position.m_Y; }

TSceneNode* NewWall() {
  const std::string path = std::string(kFolder) + "Bkg.png";
  TSceneNode* node = NewPicture("bg", path, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(ETFSketches) + ": its background " + path +
             " could not be read");
  // Centres the picture on (512, 300); one of 600 by 400 would get its corner at (212, 100). An
  // unreadable picture is logged and the build goes on.
  node->Transform()->m_Position.SetVec(512.0f - Width(node) / 2.0f, 300.0f - Height(node) / 2.0f, 0.0f);
  return node;
}

// An object on the wall: hand cursor, off until its turn comes.
TSceneNode* NewObject(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x, float y,
                      float degrees, bool pixelHit, bool mouse) {
  TSceneNode* node = NewPicture(name, std::string(kFolder) + file, parent, x, y);
  node->Transform()->SetRotation(degrees);
  // The two tilted sketches are hit by their pixels, the upright note and shovel by their frame.
  if (pixelHit) {
    auto* volume = new TPixelPerfectCollision(node, 1.0f / 255.0f, "");
    // A volume the node did not accept has no other owner, so it is freed here.
    if (!node->AddBoundingVolume(volume, 0)) delete volume;
  } else {
    node->AddFrameBoundingFrame(0, false);
  }
  node->m_CursorID = kHandCursor;
  node->m_IsExecutingMouseEvents = mouse;
  return node;
}

void Hide(TSceneNode* node) {
  node->m_IsExecutingMouseEvents = false;
  node->Transform()->SetVisible(false);
}

void GiveFrom(const std::string& item, TSceneNode* node) {
  // Half the width and height give the picture's centre as the starting point within the node.
  AddItemToPlayerInventoryFromNode(item, node, Width(node) / 2.0f, Height(node) / 2.0f);
}

}  // namespace

// The base class needs the wall's rectangle when it is constructed, and that depends on the
// picture's size. The wall is therefore made first and handed to the second constructor.
TTFSketchesVignette::TTFSketchesVignette(TTFSketchesSaveState* saveState) : TTFSketchesVignette(saveState, NewWall()) {}

TTFSketchesVignette::TTFSketchesVignette(TTFSketchesSaveState* saveState, TSceneNode* background)
    : TRectangleVignette(ETFSketches, Left(background), Top(background), Left(background) + Width(background),
                         Top(background) + Height(background)),
      m_saveState(saveState),
      m_background(background) {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = NewCloseUpRoot(m_VignetteRoot, nullptr);
  // The stencil stands at the wall's corner and holds the wall, whose own picture is the
  // mask: the sketches that hang over its edge are cut off there.
  const TVec3 corner = m_background->Transform()->m_Position;
  // The stencil takes over the corner, so the wall moves to 0, 0 within it; otherwise the offset
  // would count twice. The corner is copied first, and the base has already read the rectangle.
  m_background->Transform()->m_Position.SetVec(0.0f, 0.0f, 0.0f);
  m_stencil = new TStencilSceneNode(std::string(kFolder) + "Bkg.png", m_background);
  m_stencil->SetName("stencil");
  m_stencil->Transform()->m_Position = corner;
  m_root->AddChild(m_stencil, true);
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TTFSketchesVignette::~TTFSketchesVignette() {
  // A slide still running must not reach this half-freed close-up.
  if (m_scarecrowPath != nullptr) m_scarecrowPath->ClearOnStopAnimationListeners(true);
  m_scarecrowPath.reset();
}

void TTFSketchesVignette::CreateObjects() {
  m_shovel = NewObject("shovel", "Shovel_tool.png", m_background, 205.0f, 374.0f, 0.0f, false, false);
  m_shovel->SetOnMouseLeftButtonPressCallBackFunction([this] { OnShovelPress(); });
  m_scarecrow = NewObject("scarecrow", "Scarecrow_sketch.png", m_background, 175.0f, -19.1f, kScarecrowRotation, true, false);
  m_scarecrow->SetOnMouseLeftButtonPressCallBackFunction([this] { OnScarePress(); });
  m_note = NewObject("note", "Music_Note.png", m_background, 137.0f, 207.0f, 0.0f, false, false);
  m_note->SetOnMouseLeftButtonPressCallBackFunction([this] { OnNotePress(); });
  // The only object that answers clicks from the start; the others wait for their turn.
  m_lamp = NewObject("lamp", "Lamplighter_sketch.png", m_background, 186.0f, -53.6f, 29.4f, true, true);
  m_lamp->SetOnMouseLeftButtonPressCallBackFunction([this] { OnLampPress(); });
  m_shadow = NewPicture("shadow", std::string(kFolder) + "Shadow.png", m_background, 0.0f, 0.0f);
  m_Border = NewPicture("Border", std::string(kFolder) + "outline.png", m_background, 0.0f, 0.0f);
}

void TTFSketchesVignette::CreateAnimations() {
  // Read before ApplySaveState can put the scarecrow aside, so the slide starts from its hanging
  // place.
  const TVec3 from = m_scarecrow->Transform()->m_Position;
  m_scarecrowMove = new TLinePathTimeAnim(m_scarecrow, from, TVec3(kMovedX, kMovedY, 0.0f), kMoveMs, false, false);
  // The turn is relative: 50 - 29.8 = 20.2 degrees. It lasts as long as the move, so both end
  // together.
  m_scarecrowRotate = new TRotateByAnim(m_scarecrow, kMovedRotation - kScarecrowRotation, true, kMoveMs);
  m_scarecrowPath = std::make_unique<TAnimationPath>(false);
  m_scarecrowPath->AddPathNode(m_scarecrowMove);
  // Added to the same path node as the move, so the scarecrow turns while it slides rather than
  // afterwards.
  m_scarecrowPath->AddAnimationToLastNode(m_scarecrowRotate);
  m_scarecrowPath->AddOnStopAnimationListener([this] { OnScarecrowMoveStop(); });
}

void TTFSketchesVignette::ApplySaveState() {
  if (m_saveState->m_lampTaken) {
    TakeLamp();
    if (!m_saveState->m_noteTaken) m_note->m_IsExecutingMouseEvents = true;
  }
  // The slide is not recorded by itself: a taken note brings the scarecrow back aside.
  if (m_saveState->m_noteTaken) {
    TakeNote();
    MoveScarecrow(false);
  }
  // Has to come last: putting the scarecrow aside switches the shovel's clicks on, and TakeShovel
  // switches them off again and hides it.
  if (m_saveState->m_shovelTaken) TakeShovel();
}

void TTFSketchesVignette::OnLampPress() {
  // The item is given before TakeLamp hides the picture it comes from; the note and the shovel
  // keep the same order.
  PickupLamp();
  OnLampPickup();
  TakeLamp();
  m_saveState->m_lampTaken = true;
  SetGlobalFriendlyValue("G_TFLampTaken", 1.0f);
  SetTaskStepComplete("TASK_ENTER_SHIP_WRECK_PAINTING", "TAKE_LAMP_LIGHTER_SKETCH");
  SetItemActiveVisible("AMB_WSketches", false);
}

void TTFSketchesVignette::PickupLamp() { GiveFrom("TOOL_TFLampSketch", m_lamp); }

void TTFSketchesVignette::OnLampPickup() {
  // Passes the turn to the next object still in place: the note, or the scarecrow if the note is
  // already gone.
  if (!m_saveState->m_noteTaken) {
    m_note->m_IsExecutingMouseEvents = true;
  } else {
    m_scarecrow->m_IsExecutingMouseEvents = true;
  }
}

void TTFSketchesVignette::TakeLamp() { Hide(m_lamp); }

void TTFSketchesVignette::OnNotePress() {
  GiveFrom("TOOL_CDMusicNote", m_note);
  // TakeNote only hides the picture, so ApplySaveState can use it too without giving the item or
  // completing the task step again. TakeLamp and TakeShovel are split off in the same way.
  TakeNote();
  m_scarecrow->m_IsExecutingMouseEvents = true;
  m_saveState->m_noteTaken = true;
  SetTaskStepComplete(kTask, "PICK_UP_ALCOVE_NOTE");
}

void TTFSketchesVignette::TakeNote() { Hide(m_note); }

void TTFSketchesVignette::OnScarePress() {
  SetTaskStepComplete(kTask, "MOVE_SKETCH_IN_ALCOVE");
  // Switched off before the slide starts, so a second click cannot start it again.
  m_scarecrow->m_IsExecutingMouseEvents = false;
  MoveScarecrow(true);
}

// With animate, the shovel is freed by the path's stop listener. Without it no animation runs, so
// the listener's work is done directly and the scarecrow is set to the slide's end values, -49.8,
// 300 and 50 degrees.
void TTFSketchesVignette::MoveScarecrow(bool animate) {
  if (animate) {
    m_scarecrowPath->StartAnimation();
    return;
  }
  OnScarecrowMoveStop();
  m_scarecrow->Transform()->m_Position.SetVec(kMovedX, kMovedY, 0.0f);
  m_scarecrow->Transform()->SetRotation(kMovedRotation);
}

void TTFSketchesVignette::OnScarecrowMoveStop() { m_shovel->m_IsExecutingMouseEvents = true; }

void TTFSketchesVignette::OnShovelPress() {
  GiveFrom("TOOL_TFShovel", m_shovel);
  TakeShovel();
  m_saveState->m_shovelTaken = true;
  SetGlobalFriendlyValue("G_TFShovelTaken", 1.0f);
  SetTaskStepComplete(kTask, "PICK_UP_SHOVEL");
}

void TTFSketchesVignette::TakeShovel() { Hide(m_shovel); }
