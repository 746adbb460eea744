/*
 * Plays the cart's closing scene as a chain of timed animations, where the end of one starts the
 * next. On entry the stage arms the iris actor's links and, if the play is still fresh, starts her
 * first wait. The actor then runs through rise, pause and sweep by herself and hands control back
 * to the stage, whose finish delay ends the play. Links have to be armed before the show starts
 * and disarmed before the stage is left or the actor freed, or a stopping animation could start
 * the next step.
 */
#include "levels/theater_cart_tower_top.h"

#include <string>

#include "levels/theater_cart_sea_sky.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter3\\Theater_Cart\\Scene4_TowerTop\\";
const char* const kDone = "G_TCSequenceDone";

TVec3 P(float x, float y) { return TVec3(x, y, 0); }

}  // namespace

TTheaterCartTowerTopIris::TTheaterCartTowerTopIris(TTheaterCartTowerTopLevel* stage)
    : m_TheaterCartTowerTopLevel(stage) {
  // The sky picture shows only through the mask, which hangs below the picture's bottom
  // edge and later sweeps up over it.
  m_SkyImage = new TWarbleSceneNode("Scarf", kArt + "images_undraw.png", 10, 6, 0.0075f, 0.0075f);
  m_SkyImage->SetName("Scarf");
  m_SkyImage->Transform()->Position() = P(16, 53);
  m_Stencil = new TStencilSceneNode(kArt + "Stencil.png", m_SkyImage);
  AddChild(m_Stencil, true);
  auto* maskImage = dynamic_cast<TSceneNode*>(m_Stencil->MaskSceneNode());
  TTransform* mask = m_Stencil->MaskSceneNode()->Transform();
  // If the cast gives null, the mask's size counts as 0 and its anchor falls on (0, 0).
  const float mw = maskImage != nullptr ? static_cast<float>(maskImage->GetCurrentVisualWidth()) : 0.0f;
  const float mh = maskImage != nullptr ? static_cast<float>(maskImage->GetCurrentVisualHeight()) : 0.0f;
  const float sw = static_cast<float>(m_SkyImage->GetCurrentVisualWidth());
  const float sh = static_cast<float>(m_SkyImage->GetCurrentVisualHeight());
  // The middle of the mask's bottom edge is pinned to the middle of the sky picture's bottom edge:
  // a picture 400 wide and 200 high gives (216, 253). From its start at 180 degrees, the further
  // 180 of m_RotateStencil bring the mask upright over the picture.
  mask->Anchor() = P(mw / 2.0f, mh);
  mask->Position() = P(16.0f + sw / 2.0f, 53.0f + sh);
  mask->SetRotation(180);

  m_Root = new TBaseSceneNode();
  // The children's places are those of the risen iris. The root starts 250 lower, so her picture
  // at y 318 begins at 568.
  m_Root->Transform()->Position() = P(0, 250);
  AddChild(m_Root, true);
  m_Shadow = TheaterCartPicture(m_Root, "Shadow", kArt + "Iris_Shadow.png", P(367, 290));
  m_BrushArm = TheaterCartPicture(m_Root, "BrushArm", kArt + "LeftHand.png", P(415, 376));
  m_BrushArm->Transform()->Pivot() = P(60, 15);
  m_Scarf = new TWarbleSceneNode("Scarf", kArt + "scarf_Warble.png", 3, 2, 0.2f, 0.1f);
  m_Scarf->SetName("Scarf");
  m_Scarf->Transform()->Position() = P(504, 359);
  m_Root->AddChild(m_Scarf, true);
  m_Iris = TheaterCartPicture(m_Root, "Iris", kArt + "iris.png", P(458, 318));

  m_DrawEmitter = new TBaseSceneNode();
  // The mask's position is copied once, so code that moves the mask later must move the emitter
  // too; only the angle is kept in step, by OnRotateFrame.
  m_DrawEmitter->Transform()->Position() = mask->Position();
  m_DrawEmitter->Transform()->SetRotation(180);
  m_DrawEmitter->AddParticleEmitter("TheatreIris_sparkle", "IrisWandEmitter", nullptr, true, true, false);
  AddChild(m_DrawEmitter, true);

  // A wait of 4000 ms, a rise of 1000 and a pause of 1000 put the start of the sweep about 6 s
  // after Show.
  m_Delay1TLL = new TTriggerListenerListener(true, [this] { OnDelayDone(); }, false);
  m_Delay = std::make_unique<TDelayAnim>(m_Delay1TLL, 4000.0f, false);
  m_IrisUp = std::make_unique<TLinePathTimeAnim>(m_Root, P(0, 250), P(0, 0), 1000.0f, false, false);
  m_IrisUp->SetEaseType(EEaseInAndOut);
  m_ShowTLL = new TTriggerListenerListener(true, [this] { OnShowDone(); }, false);
  m_IrisUp->AddOnStopAnimationListener(m_ShowTLL);
  m_DelayDrawTLL = new TTriggerListenerListener(true, [this] { OnDelayDrawDone(); }, false);
  m_DelayDraw = std::make_unique<TDelayAnim>(m_DelayDrawTLL, 1000.0f, false);
  m_RotateArm = std::make_unique<TRotateByAnim>(m_BrushArm, 260.0f, 32.0f, true);
  m_TLL = new TTriggerListenerListener(true, [this] { OnRotateDone(); }, false);
  // Only the arm's rotation carries the chain on. The mask's has just a frame listener, so its
  // numbers do not move the end of the show.
  m_RotateArm->AddOnStopAnimationListener(m_TLL);
  m_RotateStencil = std::make_unique<TRotateByAnim>(m_Stencil->MaskSceneNode(), 180.0f, 20.0f, true);
  m_RotateStencil->AddOnFrameListener([this] { OnRotateFrame(); });
}

TTheaterCartTowerTopIris::~TTheaterCartTowerTopIris() {
  // Nothing of the chain may run on an actor half freed.
  ArmLinks(false);
  // These animations own the links, so the disarming has to come first; after the resets the link
  // pointers dangle.
  m_Delay.reset();
  m_DelayDraw.reset();
  m_RotateArm.reset();
  m_RotateStencil.reset();
  m_IrisUp.reset();
}

void TTheaterCartTowerTopIris::ArmLinks(bool armed) {
  for (TTriggerListenerListener* link : {m_TLL, m_Delay1TLL, m_ShowTLL, m_DelayDrawTLL}) link->m_TriggerListener = armed;
}

void TTheaterCartTowerTopIris::Show() {
  SetItemActiveVisible("TRANS_ToDollMakerExt", false);
  m_Delay->StartAnimation();
}

void TTheaterCartTowerTopIris::OnDelayDone() {
  PlaySoundEvent("SFX_5IrisAppear");
  m_IrisUp->StartAnimation();
  m_TheaterCartTowerTopLevel->Clouds()->MoveOut();
}

void TTheaterCartTowerTopIris::OnShowDone() { m_DelayDraw->StartAnimation(); }

void TTheaterCartTowerTopIris::OnDelayDrawDone() {
  PlaySoundEvent("SFX_5IrisDraw");
  m_RotateArm->StartAnimation();
  m_RotateStencil->StartAnimation();
  m_DrawEmitter->StartParticleEmitterGroup(-1);
}

void TTheaterCartTowerTopIris::OnRotateFrame() {
  m_DrawEmitter->Transform()->SetRotation(m_Stencil->MaskSceneNode()->Transform()->Rotation());
}

void TTheaterCartTowerTopIris::OnRotateDone() {
  m_DrawEmitter->PauseParticleEmitterGroup(-1);
  m_TheaterCartTowerTopLevel->OnTowerTopComplete();
}

// ---------------------------------------------------------------------------------------

TTheaterCartTowerTopLevel::TTheaterCartTowerTopLevel(TTheaterCartLevel* cartLevel)
    : TTheaterCartStage(cartLevel, "TowerTopStage") {
  m_Background = TheaterCartPicture(m_Root, "TowerTopBackground", kArt + "Bkg.png", P(0, 0));
  BuildGears(m_Background, kArt + "gear.png", kArt + "Gear_Mask.png", P(719, 121));
  m_Clouds = new TTheaterCartTowerTopClouds(this);
  m_Background->AddChild(m_Clouds, true);
  m_Iris = new TTheaterCartTowerTopIris(this);
  m_Background->AddChild(m_Iris, true);
  m_Mask = TheaterCartPicture(m_Background, "Mask", kArt + "Iris_MASK.png", P(318, 520));
  BuildFinishDelay(1000.0f);
}

TTheaterCartTowerTopLevel::~TTheaterCartTowerTopLevel() = default;

void TTheaterCartTowerTopLevel::OnScreenEnter() {
  m_Iris->ArmLinks(true);
  // Exact compares make three cases: 0 turns the gears and starts the show, 1 does neither, and
  // another value, say 2, turns the gears only.
  const float done = GetGlobalFriendlyValue(kDone);
  if (done == 1.0f) return;
  TTheaterCartStage::OnScreenEnter();  // the gears
  if (done == 0.0f) m_Iris->Show();
}

void TTheaterCartTowerTopLevel::OnScreenExit() {
  // Disarmed before the base class ends what is running, so that leaving cannot push the chain on.
  m_Iris->ArmLinks(false);
  TTheaterCartStage::OnScreenExit();  // a running finale ends at once; the gears stop
  StopSoundEvent("SFX_ImagesFloat");
}

void TTheaterCartTowerTopLevel::OnTowerTopComplete() {
  PlaySoundEvent("SFX_ImagesFloat");
  if (FinishDelay() != nullptr) FinishDelay()->StartAnimation();
}

bool TTheaterCartTowerTopLevel::OnDelayDone() {
  // When the base class returns false nothing is recorded, and a play still at 0 shows again on
  // the next entry.
  if (!TTheaterCartStage::OnDelayDone()) return false;
  SetGlobalFriendlyValue(kDone, 1.0f);
  return true;
}
