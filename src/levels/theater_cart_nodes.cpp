/*
 * Makes and places picture nodes, and gives the stages their shared gears and timed finale.
 * BuildGears and BuildFinishDelay make the animations that OnScreenEnter and StartFinale later
 * start. The finale ends in OnDelayDone whether the timer runs out or OnScreenExit stops it, so an
 * exit hidden by StartFinale is shown again in both cases.
 */
#include "levels/theater_cart_nodes.h"

#include "levels/theater_cart_level.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/path_api.h"

namespace {
const char* const kExitItem = "TRANS_ToDollMakerExt";
const char* const kCurtainItem = "AMB_curtain_main";
const char* const kCurtainDown = "GoDown";
}  // namespace

TSceneNode* TheaterCartPicture(TBaseSceneNode* parent, const std::string& name, const std::string& file,
                               const TVec3& position) {
  auto* node = new TSceneNode(name, file, true, true);
  node->SetName(name);
  node->Transform()->Position() = position;
  // With a null parent the node is returned unattached, and the caller has to attach or free it.
  if (parent != nullptr) parent->AddChild(node, true);
  return node;
}

TWarbleSceneNode* TheaterCartWarble(TBaseSceneNode* parent, const std::string& name, const std::string& file,
                                    const TVec3& position, float xAmplitude, float yAmplitude) {
  auto* node = new TWarbleSceneNode(name, file, 4, 5, xAmplitude, yAmplitude);
  node->SetName(name);
  node->Transform()->Position() = position;
  if (parent != nullptr) parent->AddChild(node, true);
  return node;
}

void AnchorAtCentre(TSceneNode* node) {
  // A 75 by 40 picture gives (37.5, 20); the cast before the division keeps the half. The size is
  // read once, so a later change of picture would not move the anchor.
  node->Transform()->Anchor() = TVec3(static_cast<float>(node->GetCurrentVisualWidth()) / 2.0f,
                                      static_cast<float>(node->GetCurrentVisualHeight()) / 2.0f, 0);
}

// ---------------------------------------------------------------------------------------

TTheaterCartStage::TTheaterCartStage(TTheaterCartLevel* cartLevel, const std::string& name)
    : m_CartLevel(cartLevel), m_SaveState(cartLevel != nullptr ? cartLevel->SaveState() : nullptr) {
  SetName(name);
  m_Root = new TBaseSceneNode();
  AddChild(m_Root, true);
}

TTheaterCartStage::~TTheaterCartStage() {
  // Freeing a running timer would run the finale's end on a stage half gone.
  if (m_FinishDelay) m_FinishDelay->ClearOnStopAnimationListeners(true);
  m_FinishDelay.reset();
  m_GearAnim.reset();
  m_GearAnim2.reset();
}

void TTheaterCartStage::BuildGears(TBaseSceneNode* parent, const std::string& gearFile, const std::string& maskFile,
                                   const TVec3& maskPosition) {
  // The order of adding is big gear, small gear, mask, which keeps the mask over both.
  m_Gear2 = TheaterCartPicture(parent, "Gear", gearFile, TVec3(850, 60, 0));
  m_Gear2->Transform()->Scale() = TVec3(1.75f, 1.75f, 1);
  AnchorAtCentre(m_Gear2);
  m_GearAnim2 = std::make_unique<TRotationAnim>(m_Gear2, 10.0f, false, false, 0.0f);
  m_Gear = TheaterCartPicture(parent, "Gear", gearFile, TVec3(786, 178, 0));
  AnchorAtCentre(m_Gear);
  m_GearAnim = std::make_unique<TRotationAnim>(m_Gear, 20.0f, true, false, 0.0f);
  m_GearMask = TheaterCartPicture(parent, "GearMask", maskFile, maskPosition);
}

void TTheaterCartStage::BuildFinishDelay(float durationMs) {
  m_FinishDelay = std::make_unique<TDelayAnim>(false, durationMs, [this] { OnDelayDone(); });
}

void TTheaterCartStage::StartFinale() {
  // Call BuildFinishDelay first: without a timer the exit would be hidden and nothing here would
  // show it again.
  SetItemActiveVisible(kExitItem, false);
  if (m_FinishDelay) m_FinishDelay->StartAnimation();
}

void TTheaterCartStage::OnScreenEnter() {
  if (m_GearAnim2) m_GearAnim2->StartAnimation();
  if (m_GearAnim) m_GearAnim->StartAnimation();
}

void TTheaterCartStage::OnScreenExit() {
  // Only a running timer is stopped, because its listener lowers the curtain, which a stage with
  // no finale under way must not do.
  if (m_FinishDelay && m_FinishDelay->IsRunning()) m_FinishDelay->StopAnimation();
  if (m_GearAnim2) m_GearAnim2->StopAnimation();
  if (m_GearAnim) m_GearAnim->StopAnimation();
}

bool TTheaterCartStage::OnDelayDone() {
  SetItemActiveVisible(kExitItem, true);
  // The exit is back either way; only the path order is skipped, so a curtain already on GoDown is
  // not started over.
  if (GetItemCurrentPath(kCurtainItem) == kCurtainDown) return false;
  SetItemPath(kCurtainItem, kCurtainDown);
  return true;
}
