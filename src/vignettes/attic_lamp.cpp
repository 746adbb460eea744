/*
 * Runs the attic puzzle as a chain from a mouse press to a lit lamp. The three press handlers look
 * at the item on the cursor and hand a fitting one to PlaceLamp, which marks the record and starts
 * the clip. The clip's stop callback then leads to OnLampLit. When the scene is built from a
 * record with the lamp already placed, ApplySaveState sets the end state without the clip and
 * queues the remaining effects for OnVignetteOpened.
 */
#include "vignettes/attic_lamp.h"

#include <string>

#include "core/cursor.h"
#include "core/world_inventory.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "services/video_scene_node.h"
#include "vignettes/closeup_pictures.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter2\\Childrens_Room\\CRAttic\\";
const char* const kVideo = "data\\Videos\\lamplighter.mp4";
const char* const kSketchItem = "TOOL_TFLampSketch";
const char* const kDebugItem = "debug";
const char* const kGlintGroup = "LAMPU-lighter";
const char* const kTask = "TASK_LIGHT_UP_CHILDRENS_ROOM";
const char* const kStep = "USE_LAMPLIGHTER";
const char* const kCompletedValue = "G_CRAtticCompleted";
constexpr float kSoundDelayMs = 666.0f;
constexpr int32_t kPointerCursor = 0;
constexpr int32_t kDownCursor = 5;
constexpr int32_t kPuzzleCursor = 13;

// An empty node at (x, y) hit on the volume, taking presses.
TBaseSceneNode* NewSpot(const std::string& name, TBaseSceneNode* parent, float x, float y, TBoundingVolume* volume,
                        int32_t cursor) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  // A volume the node refuses still belongs to this function, so it is freed here.
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
  node->m_IsExecutingMouseEvents = true;
  node->m_CursorID = cursor;
  parent->AddChild(node, true);
  return node;
}

// The floor hatch's outline, in the background's pixels.
TBoundingPolygon* NewHatchOutline() {
  static const float kPoints[][2] = {{625, 321}, {460, 330}, {318, 366}, {275, 396}, {235, 468},
                                     {313, 535}, {500, 577}, {709, 574}, {851, 546}, {670, 514},
                                     {520, 460}, {480, 412}, {500, 360}, {560, 330}};
  auto* polygon = new TBoundingPolygon("Exit");
  for (const auto& p : kPoints) polygon->AddVertex(p[0], p[1], 0.0f);
  return polygon;
}

TBaseSceneNode* NewEmitterNode(const std::string& name, TBaseSceneNode* parent, float x, float y,
                               const std::string& baseEmitter, const std::string& emitter) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  // A failed clone is only logged. The node is still added and returned, so the emitter pointers
  // are never null for the start and stop calls.
  if (node->AddParticleEmitter(baseEmitter, emitter, nullptr, true, false, false) == nullptr)
    LogError("Attic: the particle emitter " + baseEmitter + " could not be cloned");
  parent->AddChild(node, true);
  return node;
}

}  // namespace

TCRAtticVignette::TCRAtticVignette(TCRAtticSaveState* saveState)
    : TPersistentVignette(ECRAttic), m_saveState(saveState) {
  // From here on m_saveState is used without a null test. The nodes must exist before
  // ApplySaveState, which changes them.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_background = NewPicture("bg", kArt + "BKG.png", nullptr, 0.0f, 0.0f);
  m_root = NewCloseUpRoot(m_VignetteRoot, m_background);
  CreateObjects();
  ApplySaveState();
}

TCRAtticVignette::~TCRAtticVignette() {
  // The clip's stop must not reach an attic being taken apart.
  m_lampVideo->Video()->SetOnStopCallbackFunction(nullptr);
  m_lampVideo->Stop();
  FreeQuietly(m_delaySound);
}

void TCRAtticVignette::CreateObjects() {
  // The box runs from (0, 0) to (1024, 642), so it also spans the lamp at (455, 113) and the whole
  // hatch outline. That is why the lamp and hatch handlers accept the sketch as well: whichever
  // spot gets the press, the lamp is placed.
  m_lampSketchHotSpot = NewSpot("LampSketchHotSpot", m_background, 0.0f, 0.0f,
                                new TBoundingBox(TVec3(0, 0, 0), TVec3(1024, 642, 0), ""), kPuzzleCursor);
  m_lampSketchHotSpot->SetOnMouseLeftButtonPressCallBackFunction([this] { OnLampHotSpotPress(); });
  m_lamp = NewSpot("Lamp", m_background, 455.0f, 113.0f, new TBoundingCircle(TVec3(0, 0, 0), 30.0f, ""), kPuzzleCursor);
  m_lamp->SetOnMouseLeftButtonPressCallBackFunction([this] { OnLampPress(); });
  m_lampLight = NewPicture("lampLight", kArt + "LampLight.png", m_background, 59.0f, 9.0f, 0.0f);
  m_lampSketch = NewPicture("lampSketch", kArt + "Lamplighter_sketch.png", m_background, -8.0f, 335.5f);
  m_lampSketch->Transform()->SetVisible(false);
  // The outline is given in background pixels, so this node has to stay at (0, 0); moving it would
  // shift the hatch's hit area off the picture.
  m_exit = NewSpot("Exit", m_background, 0.0f, 0.0f, NewHatchOutline(), kDownCursor);
  m_exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });

  m_lampVideo = new TVideoSceneNode(kVideo, "");
  m_lampVideo->SetName("LampVideo");
  m_lampVideo->Transform()->m_Position.SetVec(38.0f, 13.0f, 0.0f);
  // The clip's end reaches the lamp through this callback. The node must stay visible while the
  // clip runs, because a hidden video node does not advance: the stop would not come and the hatch
  // would stay dead.
  m_lampVideo->Video()->SetOnStopCallbackFunction([this] { OnVideoComplete(); });
  m_background->AddChild(m_lampVideo, true);

  m_glintManager->AddPositionGlint(kGlintGroup, kGlintGroup, 150.0f, 444.0f, false);

  m_emitterMotes = NewEmitterNode("Motes", m_background, 456.0f, 167.0f, "ChildrensRoomAttic_Motes", "CRATTIC_Motes");
  m_emitterMoths = NewEmitterNode("Moths", m_background, 453.0f, 111.0f, "TheaterCartAlleyMoth", "CRATTIC_Moths");

  // PlaceLamp starts this delay together with the clip, and the sound follows 666 ms later. The
  // callback captures nothing, so it does not depend on the attic.
  m_delaySound = std::make_unique<TDelayAnim>(false, kSoundDelayMs, [] { PlaySoundEvent("SFX_LampLighter"); });
}

void TCRAtticVignette::ApplySaveState() {
  if (m_saveState->m_lampPlaced) {
    // On the loading thread: the nodes show the lit lamp now; the step, the value and the
    // emitters wait for the main thread (the first open).
    m_lampSketch->Transform()->SetVisible(true);
    m_lampSketchHotSpot->Transform()->SetVisible(false);
    m_lampSketchHotSpot->m_IsExecutingMouseEvents = false;
    m_lamp->m_CursorID = kPointerCursor;
    m_glintManager->RemoveGlintGroup(kGlintGroup);
    m_lampLight->Transform()->m_Alpha = 1.0f;
    m_exit->m_IsExecutingMouseEvents = true;
    // Queued on each build from a record with the lamp placed, so the step and the value are
    // reported again after every reload, not just once.
    m_Deferred.Add([this] {
      SetTaskStepComplete(kTask, kStep);
      StartEmitters();
      SetGlobalFriendlyValue(kCompletedValue, 1.0f);
    });
  }
  // This comes after the block above, which shows the sketch; in the other order a taken sketch
  // would reappear.
  if (m_saveState->m_lampTaken) TakeLamp();
}

void TCRAtticVignette::OnVignetteOpened() {
  TPersistentVignette::OnVignetteOpened();
  m_Deferred.Run();
  PlaySoundEvent("ENV_Library");
  // Closing stops the motes but not the moths, so only the motes need a new start when the attic
  // is opened again.
  if (m_saveState->m_lampPlaced) m_emitterMotes->StartParticleEmitterGroup();
}

void TCRAtticVignette::OnVignetteClosed() {
  TPersistentVignette::OnVignetteClosed();
  // The moths fly on.
  m_emitterMotes->StopParticleEmitterGroup();
  StopSoundEvent("ENV_Library");
}

// Without animate this stops after the record is marked: the light, the emitters and the completed
// value are then left to the caller.
void TCRAtticVignette::PlaceLamp(bool animate) {
  m_lampSketch->Transform()->SetVisible(true);
  m_lampSketchHotSpot->Transform()->SetVisible(false);
  m_lampSketchHotSpot->m_IsExecutingMouseEvents = false;
  m_lamp->m_CursorID = kPointerCursor;

  SetTaskStepComplete(kTask, kStep);
  m_glintManager->RemoveGlintGroup(kGlintGroup);
  // Set before the clip starts, so an attic left in the middle of the clip is rebuilt with the
  // lamp lit.
  m_saveState->m_lampPlaced = true;

  if (!animate) return;
  PlaySoundEvent("SFX_PlaceLamplighter");
  m_delaySound->StartAnimation();
  // The hatch has to be switched off before Play. If the clip fails, Play runs OnLampLit at once,
  // which switches the hatch on; switching it off afterwards would leave the player without an
  // exit.
  m_exit->m_IsExecutingMouseEvents = false;
  // A clip that cannot play delivers its stop at once: the lamp lights and the hatch works.
  m_lampVideo->Play();
  if (!m_lampVideo->Video()->IsPlaying()) LogError("Attic: the lamp clip " + std::string(kVideo) + " could not be played");
}

void TCRAtticVignette::OnVideoComplete() { OnLampLit(); }

void TCRAtticVignette::OnLampLit() {
  m_lampLight->Transform()->m_Alpha = 1.0f;
  StartEmitters();
  m_exit->m_IsExecutingMouseEvents = true;
  SetGlobalFriendlyValue(kCompletedValue, 1.0f);
}

void TCRAtticVignette::StartEmitters() {
  m_emitterMotes->StartParticleEmitterGroup();
  m_emitterMoths->StartParticleEmitterGroup();
}

// Hides the sketch only. m_lampPlaced and the light are untouched, so the lamp stays lit.
void TCRAtticVignette::TakeLamp() {
  m_lampSketch->Transform()->SetVisible(false);
  m_saveState->m_lampTaken = true;
}

// True means the press is used up and the caller must do nothing more. The lamp is placed even
// when there is no player inventory to remove the item from. Here "debug" is removed like the
// sketch, unlike at the beacon gate.
bool TCRAtticVignette::UseHeldSketch(const std::string& held) {
  if (held != kSketchItem && held != kDebugItem) return false;
  PlaceLamp(true);
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->RemoveItem(held, true);
  return true;
}

// A wrong tool gets its own tip and is put down, while an empty hand gets a hint. There is no test
// for a lamp already placed, because PlaceLamp switches this spot off.
void TCRAtticVignette::OnLampHotSpotPress() {
  const std::string held = GetItemNameOnCursor();
  if (UseHeldSketch(held)) return;
  if (held.empty()) {
    ShowTip("PUZZLE_LampSketchHotSpot");
  } else {
    ShowTip("PUZZLE_LampSketchHotSpot_WrongTool");
    PutdownTool();
  }
}

// Before the lamp is placed, any held item is judged by the hot spot's handler, and an empty hand
// gets the lamp's own tip. Afterwards the lamp only comments on its glow and has a held tool put
// down.
void TCRAtticVignette::OnLampPress() {
  if (!m_saveState->m_lampPlaced && !GetItemNameOnCursor().empty()) {
    OnLampHotSpotPress();
  } else if (!m_saveState->m_lampPlaced) {
    ShowTip("TIP_NeedLampLighterSketch");
  } else {
    ShowTip("TIP_LampLighterSketchGlowsBright");
    PutdownTool();
  }
}

// The sketch is tried first, so pressing the hatch with it places the lamp instead of leaving. Any
// other tool does not stop the player from leaving.
void TCRAtticVignette::OnExitPress() {
  if (UseHeldSketch(GetItemNameOnCursor())) return;
  GotoScreenSet("data\\ChildrensRoom.level", "LOC_1");
}
