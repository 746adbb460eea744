/*
 * Runs the moving parts of the tree room: the curtain that opens the scene, the rope that changes
 * the season, and the rabbit and squirrel that earn a place in a backdrop. Moves are timers and
 * line animations chained through stop listeners, so the rope and the curtain read as start, move,
 * done. The classes reach each other through the vignette and keep lasting results in its save
 * record. A pull on the rope ends in the current backdrop's RollUp; an animal's OnGetEnd sets its
 * flag and then has the vignette check seasons and lines.
 */
#include "levels/tree_room_actors.h"

#include <cstdio>

#include "levels/tree_room_backdrops.h"
#include "levels/tree_room_common.h"
#include "levels/tree_room_controls.h"
#include "levels/tree_room_felt.h"
#include "levels/tree_room_level.h"
#include "levels/tree_room_tree_books.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"
#include "script/api/dialog_api.h"
#include "script/api/item_state_api.h"
#include "script/api/path_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

// Taking the node out and adding it again puts it last in its parent's child list. A node without
// a parent is left as it is.
void MoveToEndOfParent(TBaseSceneNode* node) {
  TBaseSceneNode* parent = node->GetParent();
  if (parent == nullptr) return;
  parent->RemoveChild(node, false);
  parent->AddChild(node, false);
}

}  // namespace

// =========================================================================================
// Curtain

TTRCurtain::TTRCurtain(TLTreeRoomVignette* level) : TBaseSceneNode(TVec3(0, 0, 0), nullptr), m_Vignette(level) {
  m_Curtain = tree_room::Image("Curtain", "data\\ART\\Chapter2\\Tree_Room\\Curtain.png", TVec3(196, 142, 0), nullptr);
  tree_room::AddFrameHitBox(m_Curtain);
  m_Curtain->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });
  m_Curtain->m_IsExecutingMouseEvents = true;
  // The mask's scale is half the cloth's height because a scale of s uncovers 2 * s units: a cloth
  // 200 high starts at scale 100 and shrinks to 0.
  const float h = static_cast<float>(m_Curtain->GetCurrentVisualHeight());
  m_Stencil = tree_room::MaskWindow(m_Curtain, this, TVec3(196, 142, 0), h / 2.0f);
  m_Roll = tree_room::Image("Rollup", "DATA\\ART\\Chapter2\\Tree_Room\\CurtainRoll.png", TVec3(253, 378, 0), this);
  m_RollUpDelay = std::make_unique<TDelayAnim>(false, 1000.0f);
  m_RollUpDelay->AddOnFrameListener([this] { UpdateBackdropRollUp(); });
  m_RollUpDelay->AddOnStopAnimationListener([this] { OnBackdropRollUpDone(); });
  // The end points are filled in by UpdateBackdropRollUp just before the start, since the roll's x
  // depends on how far the timer has come.
  m_RollKeepUp = std::make_unique<TLinePathTimeAnim>(m_Roll, TVec3(0, 0, 0), TVec3(0, 0, 0), 150, false, false);
  m_RollKeepUp->AddOnStopAnimationListener([this] { OnDone(); });
}

TTRCurtain::~TTRCurtain() { ReleaseAnimations(); }

// The listeners capture this, so the animations must be gone before the curtain is.
void TTRCurtain::ReleaseAnimations() {
  tree_room::QuietFree(m_RollUpDelay);
  tree_room::QuietFree(m_RollKeepUp);
}

void TTRCurtain::OnClick() { ShowTip("TIP_TRCurtain"); }

void TTRCurtain::RollUp() {
  PlaySoundEvent("SFX_RaiseCurtain");
  m_RollUpDelay->StartAnimation();
}

void TTRCurtain::UpdateBackdropRollUp() {
  const TDelayAnim& timer = *m_RollUpDelay;
  // A timer without a duration counts as finished, which also avoids dividing by zero.
  const float t = timer.m_Duration > 0 ? (timer.m_Duration - timer.m_TimeLeft) / timer.m_Duration : 1.0f;
  const float h = static_cast<float>(m_Curtain->GetCurrentVisualHeight());
  TBaseSceneNode* mask = m_Stencil->MaskSceneNode();
  const float scaleY = h / 2.0f - h * t / 2.0f;
  if (mask != nullptr) mask->Transform()->m_Scale.m_Y = scaleY;
  TVec3& roll = m_Roll->Transform()->m_Position;
  roll.m_Y = 2.0f * scaleY + m_Curtain->Transform()->Position().m_Y - 30.0f;
  // t passes 1 if the time left falls below zero; x and scale then keep their last values instead
  // of overshooting. Within the range x runs from 260 down to 200, so t = 0.5 gives 230.
  if (t <= 1.0f) {
    roll.m_X = 260.0f - 60.0f * t;
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(t));
    SetUserDebugValue(text);
  }
  if (roll.m_Y > 372.0f) roll.m_Y = 372.0f;
  // This branch is taken in the following frames too, so the global sees to it that the keep-up
  // move starts only once. With the 200-high cloth the roll gets here when 200 * (1 - t) + 112
  // drops below 150, at about t = 0.81.
  if (roll.m_Y < 150.0f) {
    roll.m_Y = 150.0f;
    if (GetGlobalFriendlyValue("G_TweeCurtainRollStarted") != 1.0f) {
      m_RollKeepUp->m_Point1 = TVec3(roll.m_X, roll.m_Y, 0);
      m_RollKeepUp->m_Point2 = TVec3(roll.m_X, roll.m_Y - 30.0f, 0);
      m_RollKeepUp->StartAnimation();
      SetGlobalFriendlyValue("G_TweeCurtainRollStarted", 1.0f);
    }
  }
  MoveToEndOfParent(m_Roll);
  if (t <= 1.0f) {
    const float scale = 1.0f + 0.2f * t;
    m_Roll->Transform()->m_Scale = TVec3(scale, scale, 1);
  }
}

// A keep-up move that is still running is left to finish, and OnDone then hides the curtain.
void TTRCurtain::OnBackdropRollUpDone() {
  if (m_Vignette->IsLeaving()) return;
  m_Vignette->CheckParticles();
  // Without the keep-up move (it ran once for this profile already) nothing else would
  // take the rolled-up curtain away, and it would keep taking clicks.
  if (!m_RollKeepUp->IsRunning()) HideForGood();
}

void TTRCurtain::OnDone() {
  if (m_Vignette->IsLeaving()) return;
  HideForGood();
}

// Both mouse flags are cleared because the click callback sits on the picture, not on this node.
void TTRCurtain::HideForGood() {
  m_IsExecutingMouseEvents = false;
  m_Curtain->m_IsExecutingMouseEvents = false;
  Transform()->SetVisible(false);
}

// =========================================================================================
// Rope

namespace {
// Appear lowers the rope by 200 units into view; a pull takes it 50 units further down and back.
const TVec3 kRopeAt(660, -254, 0);
const TVec3 kRopeShown(660, -54, 0);
const TVec3 kRopePulled(660, -4, 0);
}  // namespace

TTRRope::TTRRope(TLTreeRoomVignette* level)
    : TSceneNode("Rope", "data\\ART\\Chapter2\\Tree_Room\\Tassel.png", false, true), m_Vignette(level) {
  Transform()->m_Position = kRopeAt;
  tree_room::AddFrameHitBox(this);
  m_CursorID = 14;
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });
  m_BounceDown = std::make_unique<TLinePathTimeAnim>(this, kRopeShown, kRopePulled, 250, false, false);
  m_BounceUp = std::make_unique<TLinePathTimeAnim>(this, kRopePulled, kRopeShown, 250, false, false);
  m_Appear = std::make_unique<TLinePathTimeAnim>(this, kRopeAt, kRopeShown, 250, false, false);
  // Only the downward move has a listener, so the season change begins at the lowest point of the
  // pull.
  m_BounceDown->AddOnStopAnimationListener([this] { OnDownDone(); });
}

TTRRope::~TTRRope() { ReleaseAnimations(); }

void TTRRope::ReleaseAnimations() {
  tree_room::QuietFree(m_BounceDown);
  tree_room::QuietFree(m_BounceUp);
  tree_room::QuietFree(m_Appear);
}

// TBackdrop::RollUp switches the rope off and TBackdrop::OnBackdropDone switches it on again, so
// no new pull can begin while the cloths are changing.
void TTRRope::Enable() { m_IsExecutingMouseEvents = true; }

void TTRRope::Disable() { m_IsExecutingMouseEvents = false; }

void TTRRope::PlaceAppeared() { Transform()->m_Position = kRopeShown; }

void TTRRope::OnClick() {
  PlaySoundEvent("SFX_PullRope");
  m_BounceDown->StartAnimation();
}

// Resets the pieces first and then starts the roll-up. Reset does nothing for the two animals, so
// a stuck animal stays stuck.
void TTRRope::OnDownDone() {
  if (m_Vignette->IsLeaving()) return;
  m_BounceUp->StartAnimation();
  if (m_Vignette->FeltBoard() != nullptr) m_Vignette->FeltBoard()->Reset();
  if (m_Vignette->Rabbit() != nullptr) m_Vignette->Rabbit()->Reset();
  if (m_Vignette->Squirrel() != nullptr) m_Vignette->Squirrel()->Reset();
  if (m_Vignette->WeeTree() != nullptr) m_Vignette->WeeTree()->Reset();
  const std::string& current = m_Vignette->SaveState()->m_CurrentBackdrop;
  TBackdrop* backdrop = nullptr;
  // An empty name in the record counts as winter. A name that matches no season leaves backdrop
  // null, and then nothing rolls up.
  if (current == "Winter" || current.empty())
    backdrop = m_Vignette->WinterBackdrop();
  else if (current == "Spring")
    backdrop = m_Vignette->SpringBackdrop();
  else if (current == "Summer")
    backdrop = m_Vignette->SummerBackdrop();
  else if (current == "Autumn")
    backdrop = m_Vignette->AutumnBackdrop();
  if (backdrop != nullptr) backdrop->RollUp();
}

// =========================================================================================
// Rabbit and squirrel

TRabbit::TRabbit(TLTreeRoomVignette* level)
    : TSceneNode("Rabbit", "data\\ART\\Chapter2\\Tree_Room\\rabbit.png", false, true), m_Vignette(level) {
  Transform()->m_Position = TVec3(608, 288, 0);
  Transform()->m_Alpha = 0;
}

// The rabbit runs only when the boat has arrived and the curtain is up, and no more once the
// record has it stuck. Rope and dial go off with the start of the run.
void TRabbit::GetCarrot() {
  const TLTreeRoomSaveState& r = *m_Vignette->SaveState();
  if (!r.m_BoatArrived || !r.m_CurtainUp || r.m_RabbitStuck) return;
  SetItemPath("AMB_Rabbit", "RunUp");
  m_Vignette->DisableRopeAndDial();
}

// Sends the rabbit back down unless spring is shown or already done; in those two cases the carrot
// stays as it is.
void TRabbit::CheckRabbit() {
  const TLTreeRoomSaveState& r = *m_Vignette->SaveState();
  if (r.m_CurrentBackdrop == "Spring" || r.m_SpringDone) return;
  SetItemPath("AMB_Rabbit", "RunDown");
  m_Vignette->FoodDial()->HideCarrot();
}

// m_IsStuck lasts as long as this object, m_RabbitStuck as long as the record. If the record
// already has the rabbit stuck, the first call still hides the item and runs the checks but leaves
// out the particles.
void TRabbit::OnGetEnd() {
  m_Vignette->FoodDial()->HideCarrot();
  if (m_IsStuck) return;
  m_IsStuck = true;
  TLTreeRoomSaveState& r = *m_Vignette->SaveState();
  if (!r.m_RabbitStuck) {
    auto* spring = static_cast<TSpringBackdrop*>(m_Vignette->SpringBackdrop());
    if (spring != nullptr && spring->m_SketchEmitter != nullptr) spring->m_SketchEmitter->StartParticleEmitterGroup();
  }
  SetItemActiveVisible("AMB_Rabbit", false);
  // Must be set before the checks, because the spring backdrop's CheckLines and IsCompleted read
  // it.
  r.m_RabbitStuck = true;
  m_Vignette->CheckSeasons();
  m_Vignette->CheckLines();
}

TSquirrel::TSquirrel(TLTreeRoomVignette* level)
    : TSceneNode("Squirrel", "data\\ART\\Chapter2\\Tree_Room\\squirrel.png", false, true), m_Vignette(level) {
  Transform()->m_Position = TVec3(269, 308, 0);
  Transform()->m_Alpha = 0;
}

// The squirrel's counterpart of TRabbit::GetCarrot, with the same three conditions.
void TSquirrel::GetAcorn() {
  const TLTreeRoomSaveState& r = *m_Vignette->SaveState();
  if (!r.m_BoatArrived || !r.m_CurtainUp || r.m_SquirrelStuck) return;
  SetItemPath("AMB_Squirrel", "RunUp");
  m_Vignette->DisableRopeAndDial();
}

// Autumn is the squirrel's season: on another backdrop it runs down again and the acorn is hidden,
// unless autumn is done.
void TSquirrel::CheckSquirrel() {
  const TLTreeRoomSaveState& r = *m_Vignette->SaveState();
  if (r.m_CurrentBackdrop == "Autumn" || r.m_AutumnDone) return;
  SetItemPath("AMB_Squirrel", "RunDown");
  m_Vignette->FoodDial()->HideAcorn();
}

// Follows the same order as TRabbit::OnGetEnd. The cast keeps a null backdrop null, so testing
// after it is enough.
void TSquirrel::OnGetEnd() {
  m_Vignette->FoodDial()->HideAcorn();
  if (m_IsStuck) return;
  m_IsStuck = true;
  TLTreeRoomSaveState& r = *m_Vignette->SaveState();
  if (!r.m_SquirrelStuck) {
    auto* autumn = static_cast<TAutumnBackdrop*>(m_Vignette->AutumnBackdrop());
    if (autumn != nullptr && autumn->m_SketchEmitter != nullptr) autumn->m_SketchEmitter->StartParticleEmitterGroup();
  }
  SetItemActiveVisible("AMB_Squirrel", false);
  r.m_SquirrelStuck = true;
  m_Vignette->CheckSeasons();
  m_Vignette->CheckLines();
}
