/*
 * Builds the card's island and runs its scenes: the island slides in, two bushes are cut away, the
 * dig spot is dug and the note can be taken. A press on a bush does not move it at once: it
 * records the cut, marks the move as owed and asks the level for the cutting animation, and
 * OnBushWackDownStroke then carries out the owed move. PrepDigSpot uses the same path for digging.
 * ApplySaveState sets the end poses straight from the record, which is shared with the level and
 * may be null.
 */
#include "levels/pirate_card_island.h"

#include <string>

#include "core/records/pirate_card_records.h"
#include "core/world_inventory.h"
#include "levels/pirate_card_level.h"
#include "scene/animation/path_anims.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/profile_api.h"
#include "services/inventory.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "data\\ART\\Chapter1\\Pirate_Card\\";
// This position is in the space of the island's parent; the bush and dig spot positions below are
// in the island's own space and travel with it.
const TVec3 kIslandArrived(240, 359, 0);
const TVec3 kFrontBushHome(476, 32, 0);
// The cut positions are both where the slides end and where ApplySaveState puts the bushes, so a
// restored card looks like one just played.
const TVec3 kFrontBushCut(560, 45, 0);
const TVec3 kBackBushHome(420, 9, 0);
const TVec3 kBackBushCut(291, 20, 0);
const TVec3 kDigSpotHome(449, 33, 0);

TSceneNode* Image(const std::string& visual, const std::string& file, const TVec3& position, TBaseSceneNode* parent) {
  return new TSceneNode(visual, kArt + file, position, parent, true);
}

// The caller owns the returned animation; the constructor puts each one straight into a
// unique_ptr.
TLinePathTimeAnim* Slide(TBaseSceneNode* node, const TVec3& from, const TVec3& to, float ms, EEaseType ease) {
  auto* anim = new TLinePathTimeAnim(node, from, to, ms, false, false);
  anim->SetEaseType(ease);
  return anim;
}

}  // namespace

TPirateCardIsland::TPirateCardIsland(TPirateCardLevel* level, const TVec3& position)
    : TBaseSceneNode(position, nullptr), m_PirateCardLevel(level), m_SaveState(level->SaveState()) {
  // The island stays hidden until RevealIsland, or until ApplySaveState finds the cloud placed.
  m_Transform->SetVisible(false);
  m_MainIsland = Image("MainIsland", "Main_island.png", TVec3(331, 0, 0), this);
  m_Note = Image("Note", "note.png", TVec3(510, 86, 0), this);
  m_Note->SetAnchorToImageCenter();
  m_Note->AddFrameBoundingFrame(0, false);
  m_Note->m_CursorID = 6;
  m_Note->SetOnMouseLeftButtonPressCallBackFunction([this] { OnNotePressed(); });
  m_Note->AddParticleEmitter("VignetteSparkle", "PirateCardSparkle", nullptr, true, true, false);
  // The press callback is in place, but the note takes no mouse events until the digging is over.
  m_Note->m_IsExecutingMouseEvents = false;
  m_DigSpot = Image("DigSpot", "digup.png", kDigSpotHome, this);
  m_DigSpot->AddFrameBoundingFrame(0, false);
  // Unlike the note and the bushes, the dig spot listens from the start, because a click on it can
  // bring up the shovel tip.
  m_DigSpot->m_IsExecutingMouseEvents = true;
  m_DigSpot->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnDigSpotClick(); });
  m_MidIsland = Image("MidIsland", "Mid_island.png", TVec3(263, 33, 0), this);
  m_BackBush = Image("BackBush", "back_bush.png", kBackBushHome, this);
  m_BackBush->AddFrameBoundingFrame(0, false);
  m_BackBush->m_CursorID = 14;
  m_BackBush->SetOnMouseLeftButtonPressCallBackFunction([this] { OnBackBushPressed(); });
  m_BackBush->m_IsExecutingMouseEvents = false;
  m_FrontBush = Image("FrontBush", "front_bush.png", kFrontBushHome, this);
  m_FrontBush->AddFrameBoundingFrame(0, false);
  m_FrontBush->m_CursorID = 14;
  m_FrontBush->SetOnMouseLeftButtonPressCallBackFunction([this] { OnFrontBushPressed(); });
  m_FrontBush->m_IsExecutingMouseEvents = false;
  m_Beach = Image("Beach", "Beach.png", TVec3(0, 111, 0), this);

  // The slide lasts 12 seconds, and its end tells the level that the island has arrived.
  m_RevealPath.reset(Slide(this, position, kIslandArrived, 12000, EEaseOut));
  m_RevealPath->AddOnStopAnimationListener([this] { m_PirateCardLevel->OnIslandReached(); });
  m_FrontBushWackedAnim.reset(Slide(m_FrontBush, kFrontBushHome, kFrontBushCut, 1000, EEaseInAndOut));
  m_BackBushWackedAnim.reset(Slide(m_BackBush, kBackBushHome, kBackBushCut, 1000, EEaseInAndOut));
  // The end point (450, 102) is repeated in OnBushWackDownStroke for a card being left; change
  // both together.
  m_DigSpotDigAnim.reset(Slide(m_DigSpot, kDigSpotHome, TVec3(450, 102, 0), 1000, EEaseInAndOut));
  m_DigSpotDigAnim->AddOnStopAnimationListener([this] { OnDigSpotAnimFinished(); });
}

TPirateCardIsland::~TPirateCardIsland() {
  // Freeing a running animation runs its stop listeners, which would reach the level.
  m_RevealPath->ClearOnStopAnimationListeners(true);
  // The two bush slides have no stop listeners, so there is nothing to clear on them.
  m_DigSpotDigAnim->ClearOnStopAnimationListeners(true);
  m_RevealPath.reset();
  m_FrontBushWackedAnim.reset();
  m_BackBushWackedAnim.reset();
  m_DigSpotDigAnim.reset();
}

void TPirateCardIsland::ApplySaveState() {
  if (m_SaveState == nullptr) return;
  TPirateCardLevelSaveState& record = *m_SaveState;
  // A cut cut short by leaving owes no move: the record places every piece.
  m_MoveFrontBush = m_MoveBackBush = m_MoveDigSpot = false;
  // A placed cloud is enough: if the slide was cut short, the island is put at its end and counted
  // as reached, without a call to the level's OnIslandReached.
  if (record.m_CloudPlaced) {
    m_Transform->m_Position = kIslandArrived;
    m_Transform->SetVisible(true);
    record.m_IslandReached = true;
  }
  // Must come before the two bush checks: it turns both bushes on, and they turn the cut ones off
  // again. With the anchor placed and just the front bush cut, the back bush alone stays
  // clickable.
  if (record.m_AnchorPlaced) EnableBushes();
  if (record.m_FrontBushWacked) {
    m_FrontBush->Transform()->m_Position = kFrontBushCut;
    m_FrontBush->m_IsExecutingMouseEvents = false;
  }
  if (record.m_BackBushWacked) {
    m_BackBush->Transform()->m_Position = kBackBushCut;
    m_BackBush->m_IsExecutingMouseEvents = false;
  }
  if (record.m_TreasureDugUp) {
    // After a restore the dug spot is hidden, not moved to the end of its slide.
    m_DigSpot->Transform()->SetVisible(false);
    m_Note->m_IsExecutingMouseEvents = true;
    m_Note->StartParticleEmitterGroup();
  }
  // Comes after the treasure step, which turns on the note's mouse events; a hidden node is not
  // hit, so a taken note cannot be pressed.
  if (record.m_TearTaken) m_Note->Transform()->SetVisible(false);
}

void TPirateCardIsland::RevealIsland() {
  m_Transform->SetVisible(true);
  m_RevealPath->StartAnimation();
}

void TPirateCardIsland::EnableBushes() {
  m_FrontBush->m_IsExecutingMouseEvents = true;
  m_BackBush->m_IsExecutingMouseEvents = true;
}

void TPirateCardIsland::OnFrontBushPressed() {
  // Both bushes go off so that a second cut cannot start during the first;
  // OnBushWackingAnimFinished turns the uncut one back on.
  m_FrontBush->m_IsExecutingMouseEvents = false;
  m_BackBush->m_IsExecutingMouseEvents = false;
  // The cut is recorded at the press, not when the bush has moved, so leaving midway still counts
  // it and ApplySaveState finishes the move.
  if (m_SaveState != nullptr) m_SaveState->m_FrontBushWacked = true;
  // Set before the level is called, so the owed move is known by the time the down stroke comes.
  m_MoveFrontBush = true;
  m_PirateCardLevel->TriggerBushWackingAnimation();
}

void TPirateCardIsland::OnBackBushPressed() {
  m_FrontBush->m_IsExecutingMouseEvents = false;
  m_BackBush->m_IsExecutingMouseEvents = false;
  if (m_SaveState != nullptr) m_SaveState->m_BackBushWacked = true;
  m_MoveBackBush = true;
  m_PirateCardLevel->TriggerBushWackingAnimation();
}

void TPirateCardIsland::OnBushWackDownStroke() {
  // While the card is being left the piece only takes its end pose: no sound, no slide.
  const bool leaving = m_PirateCardLevel->IsLeaving();
  // At most one owed move is carried out per stroke, with the front bush first, then the back
  // bush, then the dig spot. The flag is cleared first, so another stroke does not repeat the
  // move.
  if (m_MoveFrontBush) {
    m_MoveFrontBush = false;
    if (leaving) {
      m_FrontBush->Transform()->m_Position = kFrontBushCut;
      return;
    }
    PlaySoundEvent("SFX_Bushes_Parting");
    m_FrontBushWackedAnim->StartAnimation();
  } else if (m_MoveBackBush) {
    m_MoveBackBush = false;
    if (leaving) {
      m_BackBush->Transform()->m_Position = kBackBushCut;
      return;
    }
    PlaySoundEvent("SFX_Bushes_Parting");
    m_BackBushWackedAnim->StartAnimation();
  } else if (m_MoveDigSpot) {
    m_MoveDigSpot = false;
    // The note is shown even when the card is being left; its sparkle starts just in the normal
    // case.
    m_Note->Transform()->SetVisible(true);
    if (leaving) {
      // The slide does not run here, so neither does its stop listener. The note's mouse events
      // are left to ApplySaveState, which turns them on once the treasure is recorded as dug up.
      m_DigSpot->Transform()->m_Position = TVec3(450, 102, 0);
      return;
    }
    m_DigSpotDigAnim->StartAnimation();
    m_Note->StartParticleEmitterGroup();
  }
}

void TPirateCardIsland::OnBushWackingAnimFinished() {
  // Without a record there is no telling which bushes are cut, so both stay off after the first
  // cut.
  if (m_SaveState == nullptr) return;
  if (!m_SaveState->m_FrontBushWacked) m_FrontBush->m_IsExecutingMouseEvents = true;
  if (!m_SaveState->m_BackBushWacked) m_BackBush->m_IsExecutingMouseEvents = true;
}

// Digging waits for the next down stroke, like a bush cut; the caller has to start the animation
// that brings it.
void TPirateCardIsland::PrepDigSpot() { m_MoveDigSpot = true; }

void TPirateCardIsland::OnDigSpotAnimFinished() { m_Note->m_IsExecutingMouseEvents = true; }

void TPirateCardIsland::OnDigSpotClick() {
  // There may be no current inventory, in which case the click does nothing.
  TInventoryManager* inventory = CurrentPlayerInventory();
  if (inventory != nullptr && inventory->GetItemOnCursorName() == "TOOL_TFShovel")
    ShowTip("Tip_piratecard_dontuseshovel");
}

// The press opens the note's close-up and leaves the note on the island; AddNoteToInventory is
// what takes it.
void TPirateCardIsland::OnNotePressed() { LaunchVignette("EPirateCardNote", "SceneGraph"); }

void TPirateCardIsland::AddNoteToInventory() {
  // The note's origin is turned into a fraction of the 1024 by 768 design screen: (512, 192)
  // becomes (0.5, 0.25).
  const TVec3 at = m_Note->WorldMatrix().Transform(0, 0, 0);
  AddItemToPlayerInventoryFromPos("TOOL_PCNote", at.m_X / 1024.0f, at.m_Y / 768.0f);
  // This hides the note for the current visit. m_TearTaken is not set here, and ApplySaveState
  // needs it to hide the note on a later restore.
  m_Note->Transform()->SetVisible(false);
  SetAchievementComplete("APiratesLifeForMe");
}

void TPirateCardIsland::StopAllAnimations() {
  // Stopping a running slide also runs its stop listeners: the reveal reports the island as
  // reached, and the dig makes the note clickable.
  m_RevealPath->StopAnimation();
  m_FrontBushWackedAnim->StopAnimation();
  m_BackBushWackedAnim->StopAnimation();
  m_DigSpotDigAnim->StopAnimation();
}

void TPirateCardIsland::PauseAllAnimations() {
  // The same four slides are listed in UnpauseAllAnimations and in StopAllAnimations; a new slide
  // has to be added to all three.
  for (TLinePathTimeAnim* a : {m_RevealPath.get(), m_FrontBushWackedAnim.get(), m_BackBushWackedAnim.get(),
                               m_DigSpotDigAnim.get()})
    a->SetIsPaused(true);
}

void TPirateCardIsland::UnpauseAllAnimations() {
  for (TLinePathTimeAnim* a : {m_RevealPath.get(), m_FrontBushWackedAnim.get(), m_BackBushWackedAnim.get(),
                               m_DigSpotDigAnim.get()})
    a->SetIsPaused(false);
}
