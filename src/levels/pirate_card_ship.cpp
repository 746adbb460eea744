/*
 * Builds the pirate ship as one node tree under a rocking root and takes it through its stages:
 * cannon and coconuts placed, mast raised, sail drawn, ship moved to the island, anchor dropped.
 * Press handlers check the item on the cursor and write progress into the level's save record;
 * stop listeners on the animations lead on to the level or a dialog. ApplySaveState rebuilds
 * finished stages from the same record without animating, so a stage's outcome must be changed in
 * both places. The sail outline gathers brush stamps during a stroke, renders them to a canvas and
 * compares that with the guide on release.
 */
#include "levels/pirate_card_ship.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/records/pirate_card_records.h"
#include "core/world_inventory.h"
#include "core/game_engine.h"
#include "levels/pirate_card_cannon.h"
#include "levels/pirate_card_level.h"
#include "levels/sketch_compare.h"
#include "platform/debug_text.h"
#include "platform/logger.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_upload.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/profile_api.h"
#include "script/api/sound_music_api.h"
#include "services/achievements.h"
#include "services/dialogs.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/cursor.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter1\\Pirate_Card\\";
// An item of this name passes for the proper tool at the ship, the anchor and the sail.
constexpr const char* kDeveloperItem = "debug";
// The names tie AddGlint to the later RemoveGlint calls, so both sides must use these constants.
constexpr const char* kCannonGlint = "PirateShipCannon";
constexpr const char* kCoconutGlint = "PirateShipCoconut";
constexpr const char* kAnchorGlint = "PirateShipAnchor";
// Both places are in the rocking root's space. The mast rises 435 along y; the reveal starts from
// kMastDown, and a restored game puts the mast straight at kMastUp.
const TVec3 kMastDown(247, 435, 0);
const TVec3 kMastUp(247, 0, 0);
constexpr float kMastTilt = -1.0f;

// Does nothing without a current inventory. Handlers read the held item's name before calling
// this, because the name decides their branch.
void EmptyCursor() {
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
}

// Null while no engine is published, so callers test the result before use.
TGlintManager* Glints() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->GlintManager() : nullptr;
}

TSceneNode* Image(const std::string& visual, const std::string& file, const TVec3& position, TBaseSceneNode* parent) {
  return new TSceneNode(visual, file, position, parent, true);
}

// A numbered two-frame sequence, looping but stopped.
TSceneNode* TwoFrames(const std::string& visual, const std::string& base, int32_t frameMs, const TVec3& position,
                      TBaseSceneNode* parent) {
  // Folder and base name are separate arguments here, so the folder is written without the closing
  // backslash that kArt carries for plain concatenation.
  auto* node = new TSceneNode(visual, "DATA\\ART\\Chapter1\\Pirate_Card", base, 2, ".png", frameMs, 0, 1, false, true);
  parent->AddChild(node, true);
  node->Transform()->m_Position = position;
  // The frames stay stopped until SetFramesPlaying starts them for the journey; looping is set now
  // so that they repeat once started.
  if (TVisual* frames = node->GetCurrentVisual()) {
    frames->m_IsLoopingAnimation = true;
    frames->StopVisual();
  }
  return node;
}

void HitOwnImage(TSceneNode* node, int32_t cursor) {
  // Gives only the hit area and the cursor. The caller still has to bind a press callback and
  // choose whether mouse events are on: the hull starts with them off, the coconuts with them on.
  node->AddFrameBoundingFrame(0, false);
  node->m_CursorID = cursor;
}

float ImageWidth(TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float ImageHeight(TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// Each link from engine to profile may be absent; the result is null as soon as one is.
TAchievementManager* ProfileAchievements() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  TProfile* profile = profiles != nullptr ? profiles->currProfile.get() : nullptr;
  return profile != nullptr ? profile->m_AchievementManager.get() : nullptr;
}

// For the log only. Rounding can hide a near miss: a match of 0.678 is logged as 0.68 although it
// fails the 0.68 limit. snprintf cuts off text longer than the buffer and still terminates it.
std::string TwoDecimals(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Scoring a stroke

TSailStrokeScore EvaluateSailStroke(const uint8_t* guide, const uint8_t* canvas, size_t count) {
  // Any alpha above 0 is ink on the sail's guide.
  const TSketchScore sketch = CompareSketch(guide, canvas, count, 1.0f);
  TSailStrokeScore score;
  score.match = sketch.match;
  score.darkMatch = sketch.blackMatch;
  score.guidePixels = static_cast<int32_t>(sketch.traceInk);
  return score;
}

// Both limits must be met, so 0.70 with a dark match of 0.40 is refused on the first two tries.
// From the third try on the scores no longer matter, which keeps the player from being stuck at
// the drawing.
bool SailStrokeAccepted(const TSailStrokeScore& score, int32_t numTries) {
  return (score.match >= 0.68f && score.darkMatch >= 0.5f) || numTries >= 3;
}

// Places one stamp per unit of length, beginning at the start point and leaving out the end. From
// (0,0) to (3,4) the distance is 5 and the step (0.6,0.8), giving five points from (0,0) to
// (2.4,3.2). The next frame's segment begins at (3,4), so the joint is not stamped twice.
std::vector<TVec3> SailStampPoints(const TVec3& from, const TVec3& to) {
  std::vector<TVec3> points;
  const float dx = to.m_X - from.m_X;
  const float dy = to.m_Y - from.m_Y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  // Written as a negated comparison so that a NaN distance also returns here, as does a mouse that
  // has not moved; both would otherwise reach the division below.
  if (!(distance > 0)) return points;
  const int32_t n = static_cast<int32_t>(std::ceil(distance / 1.0f));
  const float ux = dx / distance, uy = dy / distance;
  for (int32_t i = 0; i < n; ++i)
    points.emplace_back(from.m_X + static_cast<float>(i) * ux, from.m_Y + static_cast<float>(i) * uy, from.m_Z);
  return points;
}

// ---------------------------------------------------------------------------------------
// Ship

TPirateCardShip::TPirateCardShip(TPirateCardLevel* level, const TVec3& position)
    : TBaseSceneNode(position, nullptr), m_PirateCardLevel(level), m_SaveState(level->SaveState()) {
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  // Mast, hull, anchor and cannon all hang under this root, so one rotation about this pivot and
  // one bob move them together. The start tilt is one end of the idle swing set up in
  // InitAnimations.
  m_Root->Transform()->m_Pivot = TVec3(268, 440, 0);
  m_Root->Transform()->SetRotation(kMastTilt);

  m_Mast = Image("Mast", kArt + "mast.png", kMastDown, m_Root);
  m_Mast->Transform()->SetVisible(false);
  m_Flag = TwoFrames("Flag", "Flag", 250, TVec3(20, 0, 0), m_Mast);
  m_Sail = TwoFrames("Sail", "Sail", 400, TVec3(41, 72, 0), m_Mast);
  m_Sail->Transform()->SetVisible(false);
  // The guide is a child of the mast and so rises and rocks with it; mouse points therefore have
  // to be converted into its moving space before they become stamps.
  m_SailGuide = new TPirateCardSailOutline(this);
  m_Mast->AddChild(m_SailGuide, true);
  m_SailGuide->Transform()->m_Position = TVec3(40, 83, 0);

  m_PirateRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_Root);

  m_Ship = Image("Ship", kArt + "pirate_ship.png", TVec3(0, 378, 0), m_Root);
  HitOwnImage(m_Ship, 13);
  m_Ship->SetOnMouseLeftButtonPressCallBackFunction([this] { OnShipPressed(); });
  // The hull ignores presses until the scurvy is cured, through EnableShipEvents or a restored
  // record. Until then the root's larger box below answers with the general tip.
  m_Ship->m_IsExecutingMouseEvents = false;

  // The chain and anchor show only through the black mask below the hull's hawse hole.
  m_AnchorChain = new TBaseSceneNode();
  m_Chain = Image("Chain", kArt + "chain.png", TVec3(29, 1, 0), m_AnchorChain);
  m_Anchor = Image("Anchor", kArt + "Anchor.png", TVec3(0, 95, 0), m_AnchorChain);
  // The box starts 30 above the picture, which makes the target taller than the anchor itself.
  m_Anchor->AddBoundingVolume(
      new TBoundingBox(TVec3(0, -30, 0), TVec3(ImageWidth(m_Anchor), ImageHeight(m_Anchor), 0), "Anchor"), 0);
  // Alpha 0 and visibility are used separately: on reaching the island the node becomes visible
  // but still draws nothing, serving as a target for the press. Placing the anchor sets alpha to
  // 1.
  m_Anchor->Transform()->m_Alpha = 0;
  m_Anchor->m_CursorID = 13;
  m_Anchor->m_IsExecutingMouseEvents = true;
  m_Anchor->SetOnMouseLeftButtonPressCallBackFunction([this] { OnAnchorPressed(); });
  m_Anchor->Transform()->SetVisible(false);
  m_AnchorMask = new TSceneNode("black", "DATA\\ART\\black.jpg", false, true);
  m_AnchorMask->Transform()->m_Position = TVec3(0, 57, 0);
  m_AnchorMask->Transform()->m_Scale = TVec3(9.75f, 31.25f, 1);
  // The mask is not part of m_AnchorChain, so the drop animation slides chain and anchor past a
  // window that keeps its place on the ship.
  m_AnchorStencilSceneNode = new TStencilSceneNode(m_AnchorMask, m_AnchorChain);
  m_Root->AddChild(m_AnchorStencilSceneNode, true);
  m_AnchorStencilSceneNode->Transform()->m_Position = TVec3(62, 357, 0);

  m_ChainMask = Image("ChainMask", kArt + "Anchor_chain_mask.png", TVec3(77, 391, 0), m_Root);

  m_Coconuts = Image("Coconuts", kArt + "coconuts.png", TVec3(274, 394, 0), m_Root);
  HitOwnImage(m_Coconuts, 14);
  m_Coconuts->m_IsExecutingMouseEvents = true;
  m_Coconuts->SetOnMouseLeftButtonPressCallBackFunction([this] { LoadCannon(); });
  m_Coconuts->Transform()->SetVisible(false);
  m_Cannon = new TPirateCardCannon(this, level, TVec3(360, 360, 0));
  m_Root->AddChild(m_Cannon, true);
  m_Cannon->Transform()->SetVisible(false);

  // The whole hull's box gives the ship's tip when nothing above it takes the press.
  m_Root->AddBoundingVolume(
      new TBoundingBox(TVec3(0, 378, 0), TVec3(ImageWidth(m_Ship), ImageHeight(m_Ship) + 378, 0), "ShipTip"), 0);
  m_Root->m_IsExecutingMouseEvents = true;
  m_Root->SetOnMouseLeftButtonPressCallBackFunction([this] { OnShipTipPressed(); });

  InitAnimations();
}

TPirateCardShip::~TPirateCardShip() {
  // Freeing a running animation runs its stop listeners, which would reach the level.
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_MastRevealAnim.get(), m_ShipMoveForIslandAnim.get(), m_SailAlphaAnim.get(), m_AnchorDropAnim.get()})
    a->ClearOnStopAnimationListeners(true);
  // The idle path is missing from the list above because InitAnimations gives it no stop listener.
  m_IdleBounceAnim.reset();
  m_MastRevealAnim.reset();
  m_ShipMoveForIslandAnim.reset();
  m_SailAlphaAnim.reset();
  m_AnchorDropAnim.reset();
}

// Only creates the animations and links their listeners; each is started later by its own stage.
// Nodes must exist by now, so the constructor calls this last.
void TPirateCardShip::InitAnimations() {
  // The root already stands at -1, so turning by 2 * |-1| = 2 brings it to +1 and the swing is
  // even about upright. Changing kMastTilt keeps it even, since both ends derive from it.
  m_IdleRotationAnim = new TRotateByTimeAnim(m_Root, 2.0f * std::fabs(kMastTilt), 2000, EEaseInAndOut, true, true);
  m_IdleLinePathAnim = new TLinePathTimeAnim(m_Root, TVec3(0, 0, 0), TVec3(0, 20, 0), 2000, true, true);
  m_IdleLinePathAnim->SetEaseType(EEaseInAndOut);
  m_IdleBounceAnim = std::make_unique<TAnimationPath>(m_IdleRotationAnim, false);
  // Added to the same path node as the rotation, so that swing and bob run side by side; equal
  // durations of 2000 ms keep them in step.
  m_IdleBounceAnim->AddAnimationToLastNode(m_IdleLinePathAnim);

  m_MastRevealAnim = std::make_unique<TSpringAnim>(m_Mast, EYAxis, 0.25f, 2.0f, 15.0f, 0.0f, 0.0f, 0.0f);
  m_MastRevealAnim->AddOnStartAnimationListener([this] {
    if (!m_PirateCardLevel->IsLeaving()) PlaySoundEvent("SFX_Mast_Appear");
  });
  m_MastRevealAnim->AddOnStopAnimationListener([this] { OnMastRevealed(); });

  // The shift of -165 must equal the one in ApplySaveState, or a restored ship would stand
  // elsewhere than one that has just sailed. The same holds for the 60 of the anchor drop below.
  m_ShipMoveForIslandAnim = std::make_unique<TVectorTimePathAnim>(this, TVec3(-165, 0, 0), 12000, false, false);
  m_ShipMoveForIslandAnim->SetEaseType(EEaseInAndOut);

  m_SailAlphaAnim = std::make_unique<TAlphaAnim>(m_Sail, 0.0f, 1.0f, 1.0f, true);
  m_SailAlphaAnim->AddOnStartAnimationListener([this] {
    if (!m_PirateCardLevel->IsLeaving()) PlaySoundEvent("SFX_Sail_Appear");
  });
  m_SailAlphaAnim->AddOnStopAnimationListener([this] { OnSailFadedIn(); });

  m_AnchorDropAnim = std::make_unique<TVectorTimePathAnim>(m_AnchorChain, TVec3(0, 60, 0), 3000, false, false);
  m_AnchorDropAnim->SetEaseType(EEaseInAndOut);
  m_AnchorDropAnim->AddOnStopAnimationListener([this] { OnAnchorDropped(); });
}

// Hung under the rocking root, the pirate moves with the ship.
void TPirateCardShip::AddPirate(TBaseSceneNode* pirate) { m_PirateRoot->AddChild(pirate, true); }

void TPirateCardShip::StartIdleAnimation() { m_IdleBounceAnim->StartPath(0); }

// The order counts: later stages override earlier ones. Curing the scurvy turns hull presses on
// and having both cannon and coconuts turns them off again; killed sharks open the draw area and a
// finished sail closes it.
void TPirateCardShip::ApplySaveState() {
  if (m_SaveState == nullptr) return;
  const TPirateCardLevelSaveState& record = *m_SaveState;
  m_Mast->Transform()->m_Position = kMastDown;
  m_AnchorChain->Transform()->m_Position = TVec3(0, 0, 0);
  if (record.m_ScurveyCured) m_Ship->m_IsExecutingMouseEvents = true;
  if (record.m_CannonPlaced) {
    m_Cannon->Transform()->SetVisible(true);
  }
  if (record.m_CoconutPlaced) {
    m_Coconuts->Transform()->SetVisible(true);
  }
  if (record.m_CannonPlaced && record.m_CoconutPlaced) m_Ship->m_IsExecutingMouseEvents = false;
  if (record.GetAllSharksKilled()) {
    m_Mast->Transform()->m_Position = kMastUp;
    m_Mast->Transform()->SetVisible(true);
    m_SailGuide->EnableDrawArea();
  }
  if (record.m_SailScrivel) {
    m_SailGuide->Transform()->SetVisible(false);
    m_SailGuide->m_IsExecutingMouseEvents = false;
    m_Sail->Transform()->SetVisible(true);
    m_Sail->Transform()->m_Alpha = 1;
  }
  if (record.m_CloudPlaced) {
    // A relative shift, and the ship's own position is not reset above as the mast's and the
    // chain's are. Apply the record once to a freshly placed ship; a second call would move it a
    // further 165.
    m_Transform->m_Position.Add(-165, 0, 0);
    m_Anchor->Transform()->SetVisible(true);
    SetFramesPlaying(false);
  }
  if (record.m_AnchorPlaced) {
    m_Anchor->Transform()->SetVisible(true);
    m_Anchor->Transform()->m_Alpha = 1;
    m_Anchor->m_IsExecutingMouseEvents = false;
    m_AnchorChain->Transform()->m_Position.Add(0, 60, 0);
  }
}

void TPirateCardShip::StopAllAnimation() {
  // Both parts of the rocking: stopping the path alone would leave the bob running.
  m_IdleBounceAnim->StopAllAnimation();
  m_MastRevealAnim->StopAnimation();
  m_ShipMoveForIslandAnim->StopAnimation();
  m_SailAlphaAnim->StopAnimation();
  m_AnchorDropAnim->StopAnimation();
}

void TPirateCardShip::PauseAllAnimations() {
  // UnPauseAllAnimations lists the same five. An animation added only here would stay paused.
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{m_IdleBounceAnim.get(), m_MastRevealAnim.get(),
                                                                  m_ShipMoveForIslandAnim.get(), m_SailAlphaAnim.get(),
                                                                  m_AnchorDropAnim.get()})
    a->SetIsPaused(true);
}

void TPirateCardShip::UnPauseAllAnimations() {
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{m_IdleBounceAnim.get(), m_MastRevealAnim.get(),
                                                                  m_ShipMoveForIslandAnim.get(), m_SailAlphaAnim.get(),
                                                                  m_AnchorDropAnim.get()})
    a->SetIsPaused(false);
}

// Silent while the level is being left, as is ShowDialog, so late callbacks cannot put up glints
// or dialogs on the way out.
void TPirateCardShip::AddGlint(const char* name, const TVec3& at) {
  if (m_PirateCardLevel->IsLeaving()) return;
  if (TGlintManager* glints = Glints()) glints->AddVignetteGlint(name, m_Ship, std::make_unique<TVec3>(at), true, nullptr);
}

void TPirateCardShip::ShowDialog(const char* label) {
  if (m_PirateCardLevel->IsLeaving()) return;
  TGameEngine* engine = PublishedGameEngine();
  if (TDialogManager* dialogs = engine != nullptr ? engine->DialogManager() : nullptr) dialogs->ShowDialog(label, "", -2);
}

// The hull takes presses at once, whatever the record says; the glints wait for the cure and mark
// only the pieces still missing.
void TPirateCardShip::EnableShipEvents() {
  m_Ship->m_IsExecutingMouseEvents = true;
  if (m_SaveState == nullptr || !m_SaveState->m_ScurveyCured) return;
  if (!m_SaveState->m_CannonPlaced) AddGlint(kCannonGlint, TVec3(376, 15, 0));
  if (!m_SaveState->m_CoconutPlaced) AddGlint(kCoconutGlint, TVec3(312, 44, 0));
}

// Called after either piece is placed. With the cannon first, the coconuts are missing and the
// ammunition dialog shows; when the coconuts follow, the second call finds the cannon there,
// announces the shooting and ends the hull's own presses.
void TPirateCardShip::ArmedDialogOrNext(const char* missingDialog, bool otherPlaced) {
  if (!otherPlaced) {
    ShowDialog(missingDialog);
    return;
  }
  ShowDialog("DIALOG_Pirate_ShootSharks");
  IncMusicLayer();
  m_Ship->m_CursorID = 0;
  m_Ship->m_IsExecutingMouseEvents = false;
}

void TPirateCardShip::OnShipPressed() {
  TPirateCardLevelSaveState& record = *m_SaveState;
  const std::string held = GetItemNameOnCursor();
  // The developer item counts as the cannon while that is missing and after that as the coconuts,
  // so two presses with it arm the ship.
  if (held == "TOOL_SCannon" || (held == kDeveloperItem && !record.m_CannonPlaced)) {
    SetTaskStepComplete("TASK_KILL_SHARKS", "USE_CANNON_ON_SHIP");
    RemoveItemFromPlayerInventory(held);
    m_Cannon->Transform()->SetVisible(true);
    record.m_CannonPlaced = true;
    if (TGlintManager* glints = Glints()) glints->RemoveGlint(kCannonGlint, "");
    PlaySoundEvent("SFX_Pirate_SFX_Pitched");
    PlaySoundEvent("SFX_Placing_Cannon");
    ArmedDialogOrNext("DIALOG_Pirate_NeedAmmo", record.m_CoconutPlaced);
  } else if (held == "TOOL_SCoconuts" || (held == kDeveloperItem && !record.m_CoconutPlaced)) {
    SetTaskStepComplete("TASK_KILL_SHARKS", "USE_COCONUTS_ON_SHIP");
    RemoveItemFromPlayerInventory(held);
    m_Coconuts->Transform()->SetVisible(true);
    record.m_CoconutPlaced = true;
    if (TGlintManager* glints = Glints()) glints->RemoveGlint(kCoconutGlint, "");
    PlaySoundEvent("SFX_Pirate_SFX_Pitched");
    PlaySoundEvent("SFX_Placing_Coconuts");
    ArmedDialogOrNext("DIALOG_Pirate_NeedCannon", record.m_CannonPlaced);
  } else if (held.empty()) {
    // With an empty cursor the tip names the first missing piece, cannon before coconuts.
    if (!record.m_CannonPlaced) {
      ShowTip("TIP_PirateShip_NeedCannon");
    } else if (!record.m_CoconutPlaced) {
      ShowTip("TIP_PirateShip_NeedCoconuts");
    }
  } else {
    EmptyCursor();
    ShowTip("TIP_PirateShip_WrongTool");
  }
}

void TPirateCardShip::OnShipTipPressed() {
  ShowTip("TIP_PirateCard_PirateShip");
  EmptyCursor();
}

// The exit stays closed from here until the spring stops and OnMastRevealed opens it. The record
// is marked before the motion begins, not at its end.
void TPirateCardShip::RevealMast() {
  if (m_SaveState != nullptr) m_SaveState->m_IsMastUp = true;
  m_Mast->Transform()->m_Position = kMastDown;
  m_Mast->Transform()->SetVisible(true);
  m_PirateCardLevel->DisableExit();
  m_MastRevealAnim->StartAnimation();
}

void TPirateCardShip::OnMastRevealed() {
  // Comes before the leaving test, so the exit closed by RevealMast is opened again even when the
  // animation is stopped during departure.
  m_PirateCardLevel->EnableExit();
  if (m_PirateCardLevel->IsLeaving()) return;
  PlaySoundEvent("SFX_Pirate_SFX_Pitched");
  ShowDialog("DIALOG_Pirate_NeedSail");
}

void TPirateCardShip::EnableSailDrawArea() { m_SailGuide->EnableDrawArea(); }

void TPirateCardShip::OnSailScrivelIn() {
  m_PirateCardLevel->DisableExit();
  // Recorded before the fade, so a game left in the middle of it is restored with the finished
  // sail.
  if (m_SaveState != nullptr) m_SaveState->m_SailScrivel = true;
  m_Sail->Transform()->SetVisible(true);
  // Made visible but fully transparent first, so the sail does not flash up before the fade takes
  // over.
  m_Sail->Transform()->m_Alpha = 0;
  m_SailAlphaAnim->StartAnimation();
}

void TPirateCardShip::OnSailFadedIn() { m_PirateCardLevel->OnSailFadedIn(); }

// A press on the coconuts loads only a placed, empty cannon. The coconuts then ignore presses
// until OnCannonLoaded turns them on again, so loading cannot be started twice.
void TPirateCardShip::LoadCannon() {
  if (!m_Cannon->Transform()->Visible()) {
    ShowTip("TIP_PirateShip_CannonNotYetAdded");
  } else if (m_Cannon->CannonLoaded()) {
    ShowTip("TIP_PirateShip_CannonAlreadyLoaded");
  } else {
    PlaySoundEvent("SFX_Loading_Cannon");
    m_Cannon->LoadCannon();
    m_Coconuts->m_IsExecutingMouseEvents = false;
  }
}

void TPirateCardShip::OnCannonLoaded() { m_Coconuts->m_IsExecutingMouseEvents = true; }

void TPirateCardShip::EnableCannon() { m_Cannon->EnableCannon(); }

void TPirateCardShip::SetFramesPlaying(bool playing) {
  // Flag and sail share one switch, so they start and stop flapping together; a node without a
  // visual is passed over.
  for (TSceneNode* node : {m_Flag, m_Sail}) {
    TVisual* frames = node->GetCurrentVisual();
    if (frames == nullptr) continue;
    if (playing) {
      frames->StartVisual();
    } else {
      frames->StopVisual();
    }
  }
}

void TPirateCardShip::OnTravelAnimStarted() { SetFramesPlaying(true); }

// No stop listener is attached to this move in this class, so its end does not lead to
// OnIslandReached by itself; that is a separate call.
void TPirateCardShip::MoveShipForIsland() { m_ShipMoveForIslandAnim->StartAnimation(); }

void TPirateCardShip::OnIslandReached() {
  m_Anchor->Transform()->SetVisible(true);
  SetFramesPlaying(false);
  AddGlint(kAnchorGlint, TVec3(96, 96, 0));
}

void TPirateCardShip::OnAnchorPressed() {
  const std::string held = GetItemNameOnCursor();
  if (held == "TOOL_SAnchor" || held == kDeveloperItem) {
    PlaySoundEvent("SFX_Hanging_Anchor_And_Walking");
    RemoveItemFromPlayerInventory(held);
    if (m_SaveState != nullptr) m_SaveState->m_AnchorPlaced = true;
    m_Anchor->Transform()->m_Alpha = 1;
    m_Anchor->m_IsExecutingMouseEvents = false;
    // The drop lasts three seconds and its stop listener calls OnAnchorDropped, which has the
    // level bring the pirate ashore. The exit is closed for this sequence.
    m_AnchorDropAnim->StartAnimation();
    SetTaskStepComplete("TASK_FIND_PIRATE_NOTE", "USE_ANCHOR_ON_BOAT");
    if (TGlintManager* glints = Glints()) glints->RemoveGlint(kAnchorGlint, "");
    m_PirateCardLevel->DisableExit();
  } else if (held.empty()) {
    ShowTip("TIP_PirateCard_Anchor");
  } else {
    EmptyCursor();
    ShowTip("TIP_PirateCard_WrongTool");
  }
}

void TPirateCardShip::OnAnchorDropped() { m_PirateCardLevel->DisembarkPirate(); }

// Rebuilds the glints from the record, since OnScreenExit removes all three. With the cannon
// placed and the coconuts missing, for example, only the coconut glint returns.
void TPirateCardShip::OnScreenEnter() {
  if (m_SaveState == nullptr) return;
  if (m_SaveState->m_ScurveyCured) {
    if (!m_SaveState->m_CannonPlaced) AddGlint(kCannonGlint, TVec3(376, 15, 0));
    if (!m_SaveState->m_CoconutPlaced) AddGlint(kCoconutGlint, TVec3(312, 44, 0));
  }
  if (m_SaveState->m_IslandReached && !m_SaveState->m_AnchorPlaced) AddGlint(kAnchorGlint, TVec3(96, 96, 0));
}

void TPirateCardShip::OnScreenExit() {
  TGlintManager* glints = Glints();
  if (glints == nullptr) return;
  for (const char* name : {kCannonGlint, kCoconutGlint, kAnchorGlint}) glints->RemoveGlint(name, "");
}

// ---------------------------------------------------------------------------------------
// Sail sketch

TPirateCardSailOutline::TPirateCardSailOutline(TPirateCardShip* ship) : m_PirateCardShip(ship) {
  // These first values are screen coordinates, while Update stores points in brush space. That
  // does no harm, because drawing is off at the start and Update replaces both before a stroke
  // uses them.
  const TVec3 mouse = MouseHandler != nullptr ? TVec3(static_cast<float>(MouseHandler->GetCurrentMouseX()),
                                                      static_cast<float>(MouseHandler->GetCurrentMouseY()), 0)
                                              : TVec3(0, 0, 0);
  m_CurrentMousePos = std::make_unique<TVec3>(mouse);
  m_OldMousePos = std::make_unique<TVec3>(mouse);
  AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(148, 301, 0), "SailOutline"), 0);
  m_CursorID = 13;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnDrawingAreaPressed(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnDrawingAreaReleased(); });
  // Releasing outside the area ends the stroke too; otherwise a stroke dragged over the edge would
  // keep drawing.
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnDrawingAreaReleased(); });
  m_IsExecutingMouseEvents = false;

  m_SailOutline = new TSceneNode("SailOutline", kArt + "pirate_sail_guide_line.png", TVec3(0, 0, 0), this, true);
  // The canvas takes the guide picture's size because Evaluate compares the two pixel by pixel and
  // rejects differing sizes.
  m_Canvas = new TRenderToTextureSceneNode(m_SailOutline->GetCurrentVisualWidth(),
                                           m_SailOutline->GetCurrentVisualHeight(), true);
  m_Canvas->m_RenderOnce = false;
  // Each render starts from an empty canvas and draws the stamps held by the brush, so deleting
  // the stamps also clears the drawing.
  m_Canvas->m_ClearOnRender = true;
  AddChild(m_Canvas, true);
  m_BrushStroke = new TBatchSpriteSceneNode(kArt + "BrushStroke.png", false, 0, true);
  m_BrushStroke->SetSpriteLimit(2875);
  AddChild(m_BrushStroke, true);
  // The brush has two users: as a child here it is seen on the screen, and through the canvas it
  // goes into the texture to be scored. Only the first link owns it.
  m_Canvas->AddUnManagedChild(m_BrushStroke);

  m_OutlineAlphaAnim = std::make_unique<TAlphaAnim>(m_SailOutline, 0.0f, 1.0f, 1.0f, false);
  m_OutlineAlphaAnim->AddOnStopAnimationListener([this] {
    // Hides the whole node, canvas and brush included, which is the state ApplySaveState sets for
    // a finished sail.
    m_Transform->SetVisible(false);
  });
}

TPirateCardSailOutline::~TPirateCardSailOutline() {
  // The canvas renders the brush without owning it; the brush goes with this node.
  m_Canvas->RemoveUnManagedChild(m_BrushStroke);
  m_OutlineAlphaAnim->ClearOnStopAnimationListeners(true);
  m_OutlineAlphaAnim.reset();
}

TVec3 TPirateCardSailOutline::MouseInBrushSpace() const {
  if (MouseHandler == nullptr) return *m_CurrentMousePos;
  // The ship rocks during the drawing, so the matrix is taken and inverted afresh on each call; a
  // kept one would let the ink drift away from the mouse.
  TMatrix inverse = m_BrushStroke->WorldMatrix();
  inverse.Invert();
  return inverse.Transform(static_cast<float>(MouseHandler->GetCurrentMouseX()),
                           static_cast<float>(MouseHandler->GetCurrentMouseY()), 0);
}

void TPirateCardSailOutline::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  TBaseSceneNode::Update(stack, camera, frameTime);
  *m_OldMousePos = *m_CurrentMousePos;
  *m_CurrentMousePos = MouseInBrushSpace();
  // The two points are followed even when nothing is drawn. A new stroke thus starts from the last
  // frame's mouse position and no line is drawn from where the previous stroke ended.
  if (!m_CurrentlyDrawing) return;
  for (const TVec3& at : SailStampPoints(*m_OldMousePos, *m_CurrentMousePos)) m_BrushStroke->AddBatchSpriteItem(at, true);
}

void TPirateCardSailOutline::EnableDrawArea() { m_IsExecutingMouseEvents = true; }

void TPirateCardSailOutline::OnDrawingAreaPressed() {
  const std::string held = GetItemNameOnCursor();
  if (held == "TOOL_TFCharcoal" || held == kDeveloperItem) {
    StartDrawing();
  } else if (held.empty()) {
    ShowTip("TIP_PirateCard_DrawSail");
  } else {
    ShowTip("TIP_PirateCard_SailWrongTool");
    EmptyCursor();
  }
}

void TPirateCardSailOutline::OnDrawingAreaReleased() {
  const std::string held = GetItemNameOnCursor();
  if (held == "TOOL_TFCharcoal" || held == kDeveloperItem) StopDrawing();
}

void TPirateCardSailOutline::StartDrawing() {
  PlaySoundEvent("SFX_PlayerDraw");
  m_CurrentlyDrawing = true;
}

void TPirateCardSailOutline::StopDrawing() {
  StopSoundEvent("SFX_PlayerDraw");
  m_CurrentlyDrawing = false;
  // Counted before the scoring, so the stroke being judged is included and the third one is
  // accepted by SailStrokeAccepted.
  ++m_NumTries;
  Evaluate();
  // Must follow Evaluate, which still needs the stamps' image. Every stroke is judged alone: a
  // refused one leaves no ink behind for the next.
  m_BrushStroke->DeleteSpriteItems();
}

void TPirateCardSailOutline::Evaluate() {
  TVisual* guideVisual = m_SailOutline->GetCurrentVisual();
  TSprite* guide = guideVisual != nullptr ? guideVisual->GetCurrentFrame() : nullptr;
  TSprite* canvas = m_Canvas->GetSprite();
  // The stroke's texture comes back from the renderer once per stroke.
  if (canvas != nullptr) RefreshSpriteColorData(*canvas);
  // If a picture or its alpha data is missing, or the sizes differ, the count stays 0 with null
  // pointers and no pixel is compared. The limit on tries still applies, so the player can get
  // past the drawing even then.
  size_t count = 0;
  const uint8_t* guideAlpha = nullptr;
  const uint8_t* canvasAlpha = nullptr;
  if (guide != nullptr && canvas != nullptr && guide->AlphaData != nullptr && canvas->AlphaData != nullptr &&
      guide->Width == canvas->Width && guide->Height == canvas->Height) {
    count = static_cast<size_t>(guide->Width) * static_cast<size_t>(guide->Height);
    guideAlpha = guide->AlphaData;
    canvasAlpha = canvas->AlphaData;
  }
  const TSailStrokeScore score = EvaluateSailStroke(guideAlpha, canvasAlpha, count);
  if (score.guidePixels == 0) LogStatus("The sail's guide line has no inked pixel");
  DebugLog("Match: " + TwoDecimals(score.match));
  DebugLog("Black Match: " + TwoDecimals(score.darkMatch));
  TPirateCardLevelSaveState* record = m_PirateCardShip->SaveState();
  if (SailStrokeAccepted(score, m_NumTries)) {
    // Turned off first, so no further stroke can begin while the sail fades in and the outline's
    // animation runs.
    m_IsExecutingMouseEvents = false;
    m_PirateCardShip->OnSailScrivelIn();
    m_OutlineAlphaAnim->StartAnimation();
    EmptyCursor();
    SetTaskStepComplete("TASK_PIRATE_SAIL", "DRAW_IN_SKETCH");
    // The achievement is for a first stroke that succeeds. The test uses the record's flag, set by
    // a refused stroke, and not m_NumTries, which is not part of the record.
    if (IsCollectorsEdition() && record != nullptr && !record->m_SailTried) {
      if (TAchievementManager* achievements = ProfileAchievements()) achievements->SetSketchDone(1);
      SetAchievementComplete("QuickScrivel");
    }
  } else {
    ShowTip("TIP_PirateCard_Sail_NoMatch");
    if (record != nullptr) record->m_SailTried = true;
  }
}
