/*
 * Shows a drawer of inventory pieces that are picked up one at a time under a flickering light.
 * Each piece hands over its own item; the press callbacks here only do the bookkeeping: they set
 * the taken flag in the record, hide the matching flicker picture where there is one, report a
 * task step and call CheckSparkle. On the next build ApplySaveState hides whatever the record says
 * is gone. The flicker animation runs between OnVignetteOpened and OnVignetteClosed.
 */
#include "vignettes/cart_drawer.h"

#include <string>

#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/level_api.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const std::string kArt = "data\\ART\\Chapter3\\DollMaker_Ext\\Vignette\\TheaterCartDrawer\\";
const char* const kCartTask = "TASK_THEATER_CART";
// About 0.0039, the smallest alpha above zero that an 8-bit channel can hold, so that even very
// faint pixels can count as part of the shape.
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;

// The node stays at 0, 0, because the constructor moves the close-up's root instead. A picture
// that cannot be read is logged and its node is still returned.
TSceneNode* NewBackground() {
  const std::string path = "DATA\\ART\\Chapter3\\DollMaker_Ext\\Vignette\\TheaterCartDrawer\\Cabinet_BKG.png";
  TSceneNode* node = NewPicture("Background", path, nullptr, 0.0f, 0.0f);
  if (node->GetCurrentVisualWidth() <= 0 || node->GetCurrentVisualHeight() <= 0)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(ETheaterCartDrawerVignette) +
             ": its background " + path + " could not be read");
  return node;
}

// Makes a piece that carries the inventory item named by item and hangs it under parent, so x and
// y are relative to that parent. The press callback is left to the caller.
TInventoryItemSceneNode* NewPiece(const std::string& item, const std::string& name, const std::string& path,
                                  TBaseSceneNode* parent, float x, float y) {
  auto* node = new TInventoryItemSceneNode(item, name, path, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  parent->AddChild(node, true);
  return node;
}

// Hidden nodes are neither drawn nor hit.
void Hide(TSceneNode* node) {
  node->Transform()->SetVisible(false);
  node->m_IsExecutingMouseEvents = false;
}

}  // namespace

// The background is created before the base class because the base takes the picture itself, and
// the hit shape is later cut from its pixels.
TTheaterCartDrawerVignette::TTheaterCartDrawerVignette(TTheaterCartDrawerVignetteSaveState* saveState)
    : TTheaterCartDrawerVignette(saveState, NewBackground()) {}

TTheaterCartDrawerVignette::TTheaterCartDrawerVignette(TTheaterCartDrawerVignetteSaveState* saveState,
                                                       TSceneNode* background)
    : TCustomCollisionVignette(background, ETheaterCartDrawerVignette),
      m_Background(background),
      m_SaveState(saveState) {
  // Without a record from the caller, m_ownRecord steps in, so the code below can use m_SaveState
  // without a null check.
  m_SaveState = RecordOrOwn(m_SaveState, m_ownRecord);
  // The cabinet's opaque pixels are the inside. A picture that could not be read has no
  // visual to hold the volume, and the inside stays empty.
  auto* inside = new TPixelPerfectCollision(m_Background, kPixelAlphaThreshold, "");
  // Once accepted, the volume belongs to the node. If it is refused nobody else holds it, so it
  // has to be deleted here.
  if (!m_Background->AddBoundingVolume(inside, 0)) delete inside;
  m_Root = NewCloseUpRoot(m_VignetteRoot, m_Background);
  // Moving the root shifts everything below it together. The dragon head at 203, 248 in the
  // background thus lies at 316 + 203 = 519, 273 + 248 = 521 in the coordinates of m_VignetteRoot.
  m_Root->Transform()->m_Position.SetVec(316.0f, 273.0f, 0.0f);

  m_DragonHead = NewPiece("TOOL_TCDragonHead", "DragonHead", kArt + "AMB_Dragon_head_.png", m_Background, 203, 248);
  m_DragonHead->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDragonHeadPressed(); });
  m_Lance = NewPiece("TOOL_TCLance", "Lance", kArt + "AMB_Lance.png", m_Background, 106, 327);
  m_Lance->SetOnMouseLeftButtonPressCallBackFunction([this] { OnLancePressed(); });
  m_DragonWing = NewPiece("TOOL_TCDragonWing", "DragonWing", kArt + "AMB_Wing.png", m_Background, 280, 166);
  m_DragonWing->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDragonWingPressed(); });
  m_Knife = NewPiece("TOOL_TCKnife", "Knife", "DATA\\ART\\Chapter3\\DollMaker_Ext\\Vignette\\TheaterCartDrawer\\Knife.png",
                     m_Background, 282, 310);
  m_Knife->SetOnMouseLeftButtonPressCallBackFunction([this] { OnKnifePressed(); });
  m_Crayon = NewPiece("TOOL_TCCrayon", "Crayon", kArt + "AMB_Crayon.png", m_Background, 394, 276);
  m_Crayon->SetOnMouseLeftButtonPressCallBackFunction([this] { OnCrayonPressed(); });

  // This light hangs directly under the background, not under m_FlickerRoot, so it stays steady
  // while the flicker pictures change.
  m_Light = NewPicture("Light", kArt + "AMB_Lamp_light.png", m_Background, 2.0f, 32.0f);
  // One random alpha between 0.1 and 0.8 every 100 to 200 ms, shared by every flicker
  // picture through their root; back to 0 when stopped.
  m_FlickerRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_Background);
  m_FlickerRoot->SetName("FlickerRoot");
  m_FlickerAnim = std::make_unique<TAlphaRandomAnim>(m_FlickerRoot, 0.8f, 0.1f, 100.0f, 200.0f, false, 500.0f, true, 0.0f);
  // The flicker pictures are separate nodes so that one can be hidden along with its piece while
  // the shared animation goes on for the rest. m_Flicker belongs to the lamp and is never hidden
  // here.
  m_KnifeFlicker = NewPicture("KnifeFlicker", kArt + "AMB_Knife_flicker_light.png", m_FlickerRoot, 328.0f, 261.0f);
  m_DragonWingFlicker = NewPicture("DragonWingFlicker", kArt + "AMB_Wing_flicker_light.png", m_FlickerRoot, 250.0f, 122.0f);
  m_DiscFlicker =
      NewPicture("DiscFlicker", kArt + "AMB_Circular_disc_background_flicker_light.png", m_FlickerRoot, 20.0f, 49.0f);
  m_CrayonFlicker = NewPicture("CrayonFlicker", kArt + "AMB_Crayon_flicker_light.png", m_FlickerRoot, 349.0f, 242.0f);
  m_Flicker = NewPicture("Flicker", kArt + "AMB_Lamp_flicker_light.png", m_FlickerRoot, 292.0f, 32.0f);
  // Last, so the web lies over the pieces and the lights.
  m_SpiderWeb = NewPicture("SpiderWeb", kArt + "AMB_Front_spider_web.png", m_Background, 0.0f, 32.0f);
  // This has to come after all pieces and flicker pictures are made, since it hides them through
  // their pointers.
  ApplySaveState();
}

// The animation works on m_FlickerRoot, so it is destroyed here, before the base class's
// destructor runs.
TTheaterCartDrawerVignette::~TTheaterCartDrawerVignette() { m_FlickerAnim.reset(); }

// Only the picture is restored; no task step is reported again. The lance is paired with
// m_DiscFlicker, and the dragon head has no flicker picture of its own.
void TTheaterCartDrawerVignette::ApplySaveState() {
  if (m_SaveState->m_KnifeTaken) {
    Hide(m_Knife);
    Hide(m_KnifeFlicker);
  }
  if (m_SaveState->m_DragonHeadTaken) Hide(m_DragonHead);
  if (m_SaveState->m_LanceTaken) {
    Hide(m_Lance);
    Hide(m_DiscFlicker);
  }
  if (m_SaveState->m_DragonWingTaken) {
    Hide(m_DragonWing);
    Hide(m_DragonWingFlicker);
  }
  if (m_SaveState->m_CrayonTaken) {
    Hide(m_Crayon);
    Hide(m_CrayonFlicker);
  }
}

// The animation is built idle in the constructor and runs only while the close-up is open.
void TTheaterCartDrawerVignette::OnVignetteOpened() { m_FlickerAnim->StartAnimation(); }

void TTheaterCartDrawerVignette::OnVignetteClosed() { m_FlickerAnim->StopAnimation(); }

// Each piece has already given its item and hidden itself when its callback runs.
void TTheaterCartDrawerVignette::OnKnifePressed() {
  // Switching the mouse off keeps a second press from reporting the step twice.
  m_Knife->m_IsExecutingMouseEvents = false;
  m_SaveState->m_KnifeTaken = true;
  Hide(m_KnifeFlicker);
  // The knife counts towards a different task from the other four pieces, which all report to
  // kCartTask.
  SetTaskStepComplete("TASK_RESCUE_UNDERTAKER", "PICK_UP_KNIFE");
  CheckSparkle();
}

void TTheaterCartDrawerVignette::OnDragonHeadPressed() {
  m_DragonHead->m_IsExecutingMouseEvents = false;
  m_SaveState->m_DragonHeadTaken = true;
  SetTaskStepComplete(kCartTask, "PICK_UP_DRAGON_HEAD");
  CheckSparkle();
}

void TTheaterCartDrawerVignette::OnLancePressed() {
  m_Lance->m_IsExecutingMouseEvents = false;
  m_SaveState->m_LanceTaken = true;
  // The same picture that ApplySaveState hides for a taken lance; the two places have to agree, or
  // the drawer would look different when it is built again.
  Hide(m_DiscFlicker);
  SetTaskStepComplete(kCartTask, "PICK_UP_LANCE");
  CheckSparkle();
}

void TTheaterCartDrawerVignette::OnDragonWingPressed() {
  m_DragonWing->m_IsExecutingMouseEvents = false;
  m_SaveState->m_DragonWingTaken = true;
  Hide(m_DragonWingFlicker);
  SetTaskStepComplete(kCartTask, "PICK_UP_DRAGON_WING");
  CheckSparkle();
}

void TTheaterCartDrawerVignette::OnCrayonPressed() {
  m_Crayon->m_IsExecutingMouseEvents = false;
  m_SaveState->m_CrayonTaken = true;
  Hide(m_CrayonFlicker);
  SetTaskStepComplete(kCartTask, "PICK_UP_CRAYON");
  CheckSparkle();
}

// Each press sets its own flag before calling this, so the fifth piece is already counted. With
// four taken nothing changes, and the order of taking does not matter.
void TTheaterCartDrawerVignette::CheckSparkle() {
  if (m_SaveState->AllTaken()) m_SaveState->m_ShowSparkle = false;
}
