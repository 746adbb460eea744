/*
 * Builds a jointed figure from child images and moves it with short animation paths whose stop
 * listeners pass control onward. A click is judged by the item on the cursor and by the progress
 * record: an accepted tool starts an animation or hands the step to the level, and the listener at
 * the animation's end calls the level again. The record is shared with the level, and
 * ApplySaveState rebuilds face, tools and place from it. A stop runs the same listeners as a
 * natural end, so whatever they reach must also work while the level is being left.
 */
#include "levels/pirate_card_pirate.h"

#include <cmath>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/records/pirate_card_records.h"
#include "core/world_inventory.h"
#include "levels/pirate_card_level.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "services/dialogs.h"
#include "services/inventory.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter1\\Pirate_Card\\";
constexpr const char* kDeveloperItem = "debug";
// Shared by the end of the jump, the start of the exit walk and the restored position, so he
// stands on the same spot whether he has just landed or the card was entered again.
const TVec3 kAshore(531, 321, 0);
// Rest positions serve both to build the part and as the near end of its swing, so a swing starts
// without a jump.
const TVec3 kHeadHome(43, 3, 0);
const TVec3 kJawHome(29, 77, 0);

TDialogManager* Dialogs() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->DialogManager() : nullptr;
}

// The position is relative to the parent, and a part follows its parent's moves. Hidden parts are
// built at once, so a later step only has to switch visibility or alpha.
TSceneNode* Part(const std::string& visual, const std::string& file, const TVec3& position, TBaseSceneNode* parent,
                 bool hidden = false) {
  auto* node = new TSceneNode(visual, kArt + file, position, parent, true);
  if (hidden) node->Transform()->SetVisible(false);
  return node;
}

// Looping and bouncing with ease in-and-out.
TRotateByTimeAnim* Swing(TBaseSceneNode* node, float by, float ms) {
  return new TRotateByTimeAnim(node, by, ms, EEaseInAndOut, true, true);
}

// Swings between two fixed points in the parent's space, so the first point should be the node's
// rest position.
TLinePathTimeAnim* SwingMove(TBaseSceneNode* node, const TVec3& from, const TVec3& to, float ms) {
  auto* anim = new TLinePathTimeAnim(node, from, to, ms, true, true);
  anim->SetEaseType(EEaseInAndOut);
  return anim;
}

// The rate is alpha per second: at 3.0 a full fade takes about a third of a second, at 2.0 half a
// second. Hiding hangs on the stop, so a fade cut short still leaves the node hidden.
TAlphaAnim* FadeOutAndHide(TBaseSceneNode* node, float perSecond) {
  auto* fade = new TAlphaAnim(node, 0.0f, 1.0f, perSecond, false);
  fade->AddOnStopAnimationListener(new THideSceneNodeListener(node));
  return fade;
}

}  // namespace

// The tests stand in the order of play and the first unmet one wins. With the pirate cured and the
// cannon placed but no coconuts yet, the first two tests fail and the third returns the ammo
// dialog.
std::string PirateNextStepDialog(const TPirateCardLevelSaveState& r) {
  if (!r.m_ScurveyCured) return "DIALOG_Pirate_NeedCureScurvey";
  // Once m_IsMastUp is set, the cannon, ammo and shark lines are all skipped, whatever the cannon
  // and coconut flags say.
  if (!r.m_IsMastUp && !r.m_CannonPlaced) return "DIALOG_Pirate_NeedCannon";
  if (!r.m_IsMastUp && !r.m_CoconutPlaced) return "DIALOG_Pirate_NeedAmmo";
  if (!r.m_IsMastUp) return "DIALOG_Pirate_ShootSharks";
  if (!r.m_SailScrivel) return "DIALOG_Pirate_NeedSail";
  if (!r.m_CloudPlaced) return "DIALOG_Pirate_NeedCloud";
  if (!r.m_IslandReached) return "DIALOG_Pirate_Sailing";
  if (!r.m_AnchorPlaced) return "DIALOG_Pirate_NeedAnchor";
  if (!r.m_FrontBushWacked || !r.m_BackBushWacked) return "DIALOG_Pirate_WackBushes";
  if (!r.m_TreasureDugUp) return "DIALOG_Pirate_NeedShovel";
  return "DIALOG_Pirate_Card_Finished";
}

TPirateCardPirate::TPirateCardPirate(TPirateCardLevel* level)
    : m_PirateCardLevel(level), m_SaveState(level->SaveState()) {
  // One box in the pirate's own space takes the clicks for the whole figure, so the separate parts
  // need no hit areas.
  AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(196, 264, 0), "Pirate"), 0);
  m_IsExecutingMouseEvents = true;
  m_CursorID = 1;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPiratePressed(); });

  // Children created earlier lie further back, so the order of creation here is also the drawing
  // order: feet behind the body, left arm behind the coat, right arm in front of it.
  m_LeftFoot = Part("LeftFoot", "Foot.png", TVec3(98, 170, 0), this);
  // The pivot lies above the foot image, so a rotation swings the foot like a leg instead of
  // spinning it in place.
  m_LeftFoot->Transform()->m_Anchor = TVec3(11, -38, 0);
  m_LeftFoot->Transform()->SetRotation(-40);
  m_RightFoot = Part("RightFoot", "Foot.png", TVec3(98, 170, 0), this);
  m_RightFoot->Transform()->m_Anchor = TVec3(11, -38, 0);
  m_RightFoot->Transform()->SetRotation(40);
  m_Body = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_LowerBody = Part("LowerBody", "pirate_low_body.png", TVec3(51, 169, 0), m_Body);
  // Stays hidden until he goes ashore. Sword and shovel are its children, so turning this one node
  // swings whichever tool is showing.
  m_LeftArm = Part("LeftArm", "pirate_left_arm.png", TVec3(99, 120, 0), m_Body, true);
  m_LeftArm->Transform()->m_Anchor = TVec3(14, 28, 0);
  m_Sword = Part("Sword", "pirate_sword.png", TVec3(40, -119, 0), m_LeftArm);
  m_Shovel = Part("Shovel", "Shovel.png", TVec3(57, -123, 0), m_LeftArm, true);
  m_Coat = Part("Coat", "pirate_coat.png", TVec3(44, 92, 0), m_Body);
  m_Rightarm = Part("RightArm", "pirate_Right_arm.png", TVec3(78, 128, 0), m_Body);
  m_Rightarm->Transform()->m_Anchor = TVec3(79, 15, 0);
  m_Head = new TBaseSceneNode(kHeadHome, m_Body);
  // The healthy parts are created before the scurvy ones and so lie behind them. That lets the
  // cure show them first and then fade the sick face away on top.
  m_Face = Part("Face", "pirate_face.png", TVec3(19, 52, 0), m_Head, true);
  m_LowerJaw = Part("LowerJaw", "pirate_lower_jaw.png", kJawHome, m_Head, true);
  m_Mustache = Part("Mustache", "pirate_stash_mask.png", TVec3(46, 60, 0), m_Head, true);
  m_Hat = Part("Hat", "pirate_Hat.png", TVec3(0, 0, 0), m_Head, true);
  m_ScurveyFace = Part("ScurveyFace", "Scurvey_face.png", TVec3(19, 52, 0), m_Head);
  m_ScurveyLowerJaw = Part("ScurveyLowerJay", "Scurvey_jaw.png", kJawHome, m_Head);
  m_ScurveyHat = Part("ScurveyHat", "Scurvey_hat.png", TVec3(0, 0, 0), m_Head);
  m_EyeOpen = Part("EyeOpen", "pirate_eye_open.png", TVec3(46, 70, 0), m_Head);
  m_EyeClosed = Part("EyeClosed", "pirate_eye_closed.png", TVec3(46, 72, 0), m_Head, true);
  m_PoofEmitter = new TBaseSceneNode(TVec3(60, 60, 0), m_Head);
  m_PoofEmitter->AddParticleEmitter("Poof", "PirateFacePoof", nullptr, true, true, false);
  m_PoofEmitter->AddParticleEmitter("Poof2", "PirateFacePoof2", nullptr, true, true, false);

  InitAnimations();
}

TPirateCardPirate::~TPirateCardPirate() {
  // Freeing a running animation runs its stop listeners, which would reach the level.
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_DisembarkShipAnim.get(), m_CureScurveyAnimation.get(), m_WackBushDownAnim, m_WackBushResetAnim,
           m_SwapInShovelAnim.get(), m_PirateExitAnim.get()})
    a->ClearOnStopAnimationListeners(true);
  // The listeners have to be cleared before the first reset. The two bush strokes belong to
  // m_WackBushAnimation, so their plain pointers are dead once that path is freed and must not be
  // touched below it.
  m_WalkAnimation.reset();
  m_JawTalkAnimation.reset();
  m_BlinkAnimationCycle.reset();
  m_LeftArmSwing.reset();
  m_RightArmSwing.reset();
  m_HatBounceAnim.reset();
  m_HeadBobAnim.reset();
  m_DisembarkShipAnim.reset();
  m_CureScurveyAnimation.reset();
  m_WackBushAnimation.reset();
  m_SwapInShovelAnim.reset();
  m_PirateExitAnim.reset();
}

// AddPathNode appends a step that waits for the one before it, while AddAnimationToLastNode adds
// an animation that runs beside the last step. The path owns what it is given; the plain member
// pointers only refer to it.
void TPirateCardPirate::InitAnimations() {
  // The feet rest at 40 and -40 degrees, so turning by -80 and 80 makes them trade places: the
  // right goes from 40 to -40 while the left goes from -40 to 40. Changing a rest angle means
  // changing these amounts too.
  m_WalkAnimation = std::make_unique<TAnimationPath>(Swing(m_RightFoot, -80, 500), false);
  m_WalkAnimation->AddAnimationToLastNode(Swing(m_LeftFoot, 80, 500));

  m_JawTalkAnimation.reset(SwingMove(m_LowerJaw, kJawHome, TVec3(30, 85, 0), 200));

  // With m_OpenEyeAnim this makes a loop: eyes open for 9 to 12 seconds, then shut for a fifth of
  // a second.
  m_CloseEyeAnim = new TDelayAnim(false, 9000, 12000, [this] {
    m_EyeClosed->Transform()->SetVisible(true);
    m_EyeOpen->Transform()->SetVisible(false);
    // Ending the wait early runs this callback as well, so without the check a blink would be
    // heard as the card is left.
    if (!m_PirateCardLevel->IsLeaving()) PlaySoundEvent("SFX_Pirate_Blink");
  });
  m_OpenEyeAnim = new TDelayAnim(false, 200, [this] {
    m_EyeOpen->Transform()->SetVisible(true);
    m_EyeClosed->Transform()->SetVisible(false);
  });
  m_BlinkAnimationCycle = std::make_unique<TAnimationPath>(m_CloseEyeAnim, true);
  m_BlinkAnimationCycle->AddPathNode(m_OpenEyeAnim);

  // Arms, hat and head use the same 500 ms as the feet, which keeps the whole body in step.
  m_LeftArmSwing.reset(Swing(m_LeftArm, 50, 500));
  m_RightArmSwing.reset(Swing(m_Rightarm, -30, 500));
  m_HatBounceAnim.reset(SwingMove(m_Hat, TVec3(0, 0, 0), TVec3(1, 3, 0), 500));
  m_HeadBobAnim.reset(SwingMove(m_Head, kHeadHome, TVec3(47, 9, 0), 500));

  // The walk adds 160 to x, but the jump starts from a fixed point. The two join without a jerk
  // only if he sets out from (129, 320), since 129 + 160 = 289; move one and the others must
  // follow.
  m_MoveToFrontOfShipAnim = new TVectorTimePathAnim(this, TVec3(160, 0, 0), 1000, false, false);
  m_JumpOffShipAnim = new TBezierPathAnim(this, TVec3(289, 320, 0), TVec3(410, -50, 0), kAshore, 1000, false, false);
  m_JumpOffShipAnim->SetEaseType(EEaseInAndOut);
  m_DisembarkShipAnim = std::make_unique<TAnimationPath>(m_MoveToFrontOfShipAnim, false);
  m_DisembarkShipAnim->AddPathNode(m_JumpOffShipAnim);
  // The listener sits on the path, not on the jump, so the level hears of the landing once, after
  // both steps.
  m_DisembarkShipAnim->AddOnStopAnimationListener([this] { OnDisembarkAnimationFinished(); });

  m_ScurveyHatAnim = FadeOutAndHide(m_ScurveyHat, 3.0f);
  m_ScurveyLowerJayAnim = FadeOutAndHide(m_ScurveyLowerJaw, 3.0f);
  m_ScurveyFaceAnim = FadeOutAndHide(m_ScurveyFace, 3.0f);
  // All three fades share one path node, so hat, jaw and face vanish together and the listener
  // follows the whole group.
  m_CureScurveyAnimation = std::make_unique<TAnimationPath>(m_ScurveyHatAnim, false);
  m_CureScurveyAnimation->AddAnimationToLastNode(m_ScurveyLowerJayAnim);
  m_CureScurveyAnimation->AddAnimationToLastNode(m_ScurveyFaceAnim);
  m_CureScurveyAnimation->AddOnStopAnimationListener([this] { OnScurveyCured(); });

  // The three turns cancel out: 0 to -35, up to 55, then back to 0, in 400 + 200 + 600 = 1200 ms.
  // If they did not add up to zero, the arm would drift further with each swing.
  m_WackBushSetupAnim = new TRotateByTimeAnim(m_LeftArm, -35, 400, EEaseInAndOut, false, false);
  m_WackBushDownAnim = new TRotateByTimeAnim(m_LeftArm, 90, 200, EEaseInAndOut, false, false);
  // Attached to the middle stroke so that the level is told as the blade lands, 600 ms into the
  // swing, and not when the arm is back at rest.
  m_WackBushDownAnim->AddOnStopAnimationListener([this] { OnBushWackDownStroke(); });
  m_WackBushResetAnim = new TRotateByTimeAnim(m_LeftArm, -55, 600, EEaseInAndOut, false, false);
  m_WackBushResetAnim->AddOnStopAnimationListener([this] { OnWackAnimationFinished(); });
  m_WackBushAnimation = std::make_unique<TAnimationPath>(m_WackBushSetupAnim, false);
  m_WackBushAnimation->AddPathNode(m_WackBushDownAnim);
  m_WackBushAnimation->AddPathNode(m_WackBushResetAnim);

  // Runs beside the sword's fade at the same rate, so one tool dissolves into the other in half a
  // second.
  m_ShovelAlphaAnim = new TAlphaAnim(m_Shovel, 0.0f, 1.0f, 2.0f, true);
  m_SwordAlphaAnim = FadeOutAndHide(m_Sword, 2.0f);
  m_SwapInShovelAnim = std::make_unique<TAnimationPath>(m_ShovelAlphaAnim, false);
  m_SwapInShovelAnim->AddAnimationToLastNode(m_SwordAlphaAnim);
  m_SwapInShovelAnim->AddOnStopAnimationListener([this] { OnShovelEquiped(); });

  m_PirateExitAnim = std::make_unique<TLinePathTimeAnim>(this, kAshore, TVec3(931, 321, 0), 2500, false, false);
  m_PirateExitAnim->SetEaseType(EEaseIn);
  m_PirateExitAnim->AddOnStopAnimationListener([this] { OnExitAnimFinished(); });
}

// Only shows the healthy parts. Removing the scurvy ones is up to the caller: the cure fades them,
// a restore hides them at once.
void TPirateCardPirate::ShowHealthyFace() {
  for (TSceneNode* part : {m_Face, m_LowerJaw, m_Mustache, m_Hat}) part->Transform()->SetVisible(true);
}

// Works in one direction: a set flag changes the figure, a clear one leaves it as the constructor
// built it. The limbs, head, hat and eyes are reset first in every case, because a stroll or blink
// may have been cut off anywhere.
void TPirateCardPirate::ApplySaveState() {
  m_LeftFoot->Transform()->SetRotation(-40);
  m_RightFoot->Transform()->SetRotation(40);
  m_LeftArm->Transform()->SetRotation(0);
  m_Rightarm->Transform()->SetRotation(0);
  m_Head->Transform()->m_Position = kHeadHome;
  m_Hat->Transform()->m_Position = TVec3(0, 0, 0);
  // Stopping the blink on leaving ends its wait as if the time had come: the eyes open
  // again here, or they would stay shut through the next entry's first wait.
  m_EyeOpen->Transform()->SetVisible(true);
  m_EyeClosed->Transform()->SetVisible(false);
  if (m_SaveState == nullptr) return;
  const TPirateCardLevelSaveState& record = *m_SaveState;
  if (record.m_ScurveyCured) {
    ShowHealthyFace();
    for (TSceneNode* part : {m_ScurveyFace, m_ScurveyLowerJaw, m_ScurveyHat}) part->Transform()->SetVisible(false);
  }
  // Places him ashore even if the walk or jump was cut short. The position counts in his parent's
  // space, and changing the parent is not done here.
  if (record.m_AnchorPlaced) {
    m_LeftArm->Transform()->SetVisible(true);
    m_Transform->m_Position = kAshore;
  }
  if (record.m_TreasureDugUp) {
    m_Sword->Transform()->SetVisible(false);
    m_Shovel->Transform()->SetVisible(true);
    // Handing over the shovel sets its alpha to 0 before the fade, so a swap cut short could
    // otherwise leave it half transparent.
    m_Shovel->Transform()->m_Alpha = 1;
  }
  if (record.m_TearTaken) m_Transform->SetVisible(false);
}

void TPirateCardPirate::StartBlink() { m_BlinkAnimationCycle->StartPath(0); }

void TPirateCardPirate::StopBlink() { m_BlinkAnimationCycle->StopPath(); }

// Stop listeners such as OnScurveyCured also come through here, so the check on leaving guards
// them as well as the clicks.
void TPirateCardPirate::ShowDialog(const std::string& label, bool withSound) {
  if (m_PirateCardLevel->IsLeaving()) return;
  if (withSound) PlaySoundEvent("SFX_Pirate_SFX_Pitched");
  if (TDialogManager* dialogs = Dialogs()) dialogs->ShowDialog(label, "", -2);
}

// The branches run in order of play, and each also checks the record, so a right tool at the wrong
// time ends in the last branch. The debug item fits whichever step is due: it cures first, then
// places the cannon, then the coconuts, and acts as the shovel once both bushes are cut. Between
// those steps it counts as a wrong tool.
void TPirateCardPirate::OnPiratePressed() {
  TPirateCardLevelSaveState& record = *m_SaveState;
  const std::string held = GetItemNameOnCursor();
  const bool debug = held == kDeveloperItem;
  if ((held == "TOOL_TFOrangeSketch" || debug) && !record.m_ScurveyCured) {
    PlaySoundEvent("SFX_Pirate_Orange");
    RemoveItemFromPlayerInventory(held);
    // Recorded before the fade begins, so leaving in the middle of it still gives a cured pirate
    // at the next entry.
    record.m_ScurveyCured = true;
    m_PoofEmitter->StartParticleEmitterGroup();
    CureScurvey();
    SetTaskStepComplete("TASK_CURE_PIRATE_SCURVEY", "USE_ORANGE_SKETCH");
  } else if ((held == "TOOL_SCannon" || (debug && !record.m_CannonPlaced)) && record.m_ScurveyCured) {
    PlaySoundEvent("SFX_Placing_Cannon");
    // Unlike the orange and the shovel, this branch neither removes the item nor writes the
    // record; both are left to the level. The coconut branch works the same way.
    m_PirateCardLevel->PlaceCannon();
  } else if ((held == "TOOL_SCoconuts" || (debug && !record.m_CoconutPlaced)) && record.m_ScurveyCured) {
    PlaySoundEvent("SFX_Placing_Coconuts");
    m_PirateCardLevel->PlaceCoconuts();
  } else if ((held == "TOOL_TFShovel" || debug) && record.m_FrontBushWacked && record.m_BackBushWacked) {
    PlaySoundEvent("SFX_Shovel_Hit_X_DropAway");
    RemoveItemFromPlayerInventory(held);
    record.m_TreasureDugUp = true;
    m_PirateCardLevel->DigUpTreasure();
    m_Shovel->Transform()->SetVisible(true);
    // The fade-in has to begin from nothing, or the shovel would appear at full strength before
    // its first step.
    m_Shovel->Transform()->m_Alpha = 0;
    m_SwapInShovelAnim->StartPath(0);
    SetTaskStepComplete("TASK_FIND_PIRATE_NOTE", "GIVE_SHOVEL_TO_PIRATE");
  } else if (held.empty()) {
    ShowDialog(PirateNextStepDialog(record), true);
  } else {
    ShowDialog("DIALOG_Pirate_WrongTool", false);
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
  }
}

// The healthy face must be visible before the fade starts, or the head would be empty as the sick
// one thins out. This class blocks the exit but never frees it; that falls to the level.
void TPirateCardPirate::CureScurvey() {
  ShowHealthyFace();
  m_PirateCardLevel->DisableExit();
  m_CureScurveyAnimation->StartPath(0);
}

// While the level is being left the dialog is skipped, but the level is still told.
void TPirateCardPirate::OnScurveyCured() {
  ShowDialog("DIALOG_Pirate_ScurveyCuredThanks", true);
  m_PirateCardLevel->OnScurveyCured();
}

// One switch for everything that moves in a walk, used both for going ashore and for walking off.
// The feet need StopAllAnimation because they share a single path node.
void TPirateCardPirate::SetStrolling(bool on) {
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{m_LeftArmSwing.get(), m_RightArmSwing.get(),
                                                                  m_HatBounceAnim.get(), m_HeadBobAnim.get()}) {
    if (on) {
      a->StartAnimation();
    } else {
      a->StopAnimation();
    }
  }
  if (on) {
    m_WalkAnimation->StartPath(0);
  } else {
    m_WalkAnimation->StopAllAnimation();
  }
}

void TPirateCardPirate::StartDisembarkAnimation() {
  m_LeftArm->Transform()->SetVisible(true);
  m_PirateCardLevel->DisableExit();
  m_DisembarkShipAnim->StartPath(0);
  SetStrolling(true);
}

void TPirateCardPirate::OnDisembarkAnimationFinished() {
  SetStrolling(false);
  m_PirateCardLevel->OnDisembarkAnimFinished();
}

// Serves both the bushes and the digging, so the level gets the same two callbacks for either and
// has to tell them apart by its own state.
void TPirateCardPirate::StartBushWackingAnim() {
  m_WackBushAnimation->StartPath(0);
  m_PirateCardLevel->DisableExit();
}

void TPirateCardPirate::OnBushWackDownStroke() { m_PirateCardLevel->OnBushWackDownStroke(); }

void TPirateCardPirate::OnWackAnimationFinished() { m_PirateCardLevel->OnBushWackingAnimationFinished(); }

// The dig starts only when the swap has ended, so the swing is made with the shovel showing.
void TPirateCardPirate::OnShovelEquiped() { StartBushWackingAnim(); }

void TPirateCardPirate::StartExitAnim() {
  m_PirateExitAnim->StartAnimation();
  SetStrolling(true);
}

void TPirateCardPirate::OnExitAnimFinished() {
  m_Transform->SetVisible(false);
  SetStrolling(false);
  // The blink loops by itself, so a hidden pirate would go on making its sound.
  StopBlink();
}

// The position is set again at each update, so the dialog follows him as he moves. Dialogs with
// other labels are left where they are.
void TPirateCardPirate::OnUpdate(float /*frameTime*/) {
  TDialogManager* dialogs = Dialogs();
  if (dialogs == nullptr) return;
  const std::string label = dialogs->GetCurrentDialogDisplayedString();
  if (label != "DIALOG_Pirate_WrongTool" && label != "DIALOG_Pirate_Sailing" && label != "DIALOG_Pirate_WackBushes")
    return;
  // The point is in the pirate's own space, near the jaw, whose corner lies at (43 + 29, 3 + 77) =
  // (72, 80). The world position is rounded to whole units.
  const TVec3 at = m_WorldMatrix.Transform(101, 107, 0);
  dialogs->UpdateCurrentDialogInfo(TVec3(std::nearbyint(at.m_X), std::nearbyint(at.m_Y), 0));
}

void TPirateCardPirate::StopAllAnimation() {
  // Paths whose node holds several animations stop every one of them, not only the lead.
  for (TAnimationPath* path : {m_WalkAnimation.get(), m_CureScurveyAnimation.get(), m_SwapInShovelAnim.get()})
    path->StopAllAnimation();
  // Has to come after the loop above: stopping a running shovel swap can call OnShovelEquiped,
  // which starts m_WackBushAnimation, and this later stop then ends it.
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_JawTalkAnimation.get(), m_BlinkAnimationCycle.get(), m_LeftArmSwing.get(), m_RightArmSwing.get(),
           m_HatBounceAnim.get(), m_HeadBobAnim.get(), m_DisembarkShipAnim.get(), m_WackBushAnimation.get()})
    a->StopAnimation();
}

// Keep this list equal to the one in UnpauseAllAnimations: an animation paused here but missing
// there would stay frozen.
void TPirateCardPirate::PauseAllAnimations() {
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_WalkAnimation.get(), m_JawTalkAnimation.get(), m_BlinkAnimationCycle.get(), m_LeftArmSwing.get(),
           m_RightArmSwing.get(), m_HatBounceAnim.get(), m_HeadBobAnim.get(), m_DisembarkShipAnim.get(),
           m_CureScurveyAnimation.get(), m_WackBushAnimation.get(), m_SwapInShovelAnim.get()})
    a->SetIsPaused(true);
}

void TPirateCardPirate::UnpauseAllAnimations() {
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_WalkAnimation.get(), m_JawTalkAnimation.get(), m_BlinkAnimationCycle.get(), m_LeftArmSwing.get(),
           m_RightArmSwing.get(), m_HatBounceAnim.get(), m_HeadBobAnim.get(), m_DisembarkShipAnim.get(),
           m_CureScurveyAnimation.get(), m_WackBushAnimation.get(), m_SwapInShovelAnim.get()})
    a->SetIsPaused(false);
}
