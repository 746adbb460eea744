/*
 * Runs a puzzle of seven slots in which a stone lights when its number equals the count of ring
 * stones in the neighbouring slots. A click places the held stone or takes the placed one back;
 * the slot then writes the save record and rechecks its neighbours, and a placement also asks the
 * level whether all seven are lit. The level links the slots and replays the record through the
 * same Place call, with m_Restoring set to keep sounds, glints and the win out of it. Winning and
 * skipping end in the same state.
 */
#include "levels/graveyard_level.h"

#include <initializer_list>

#include "core/cursor.h"
#include "core/world_inventory.h"
#include "levels/level_factory.h"
#include "platform/os/utf16_reader.h"
#include "scene/animation/path_anims.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/glint_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "script/api/sound_music_api.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/skip_timer.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter3\\Graveyard_Scene_Set\\Graveyard\\";
constexpr const char* kDeveloperItem = "debug";
constexpr const char* kSketchStone = "TOOL_HexSketch";
constexpr const char* kSeventhStone = "TOOL_Hex7";

struct TPieceVisual {
  const char* name;
  const char* file;
};
// Each plain name needs a twin with "Lit" appended, because Check and Unlight switch pictures by
// adding and cutting that ending.
const TPieceVisual kVisuals[] = {
    {"OneRing", "TOOL_Hex_1ring.png"},        {"TwoRing", "TOOL_Hex_2ring.png"},
    {"Three", "TOOL_Hex_3.png"},              {"ThreeRing", "TOOL_Hex_3ring.png"},
    {"FourRing", "TOOL_Hex_4ring.png"},       {"OneRingLit", "AMB_Hex_1ring_glow.png"},
    {"TwoRingLit", "AMB_Hex_2ring_glow.png"}, {"ThreeLit", "AMB_Hex_3_glow.png"},
    {"ThreeRingLit", "AMB_Hex_3ring_glow.png"}, {"FourRingLit", "AMB_Hex_4ring_glow.png"},
};

// The piece each stone places.
std::string PieceOf(const std::string& item) {
  // The numbered stones give one OneRing, two TwoRing, two Three, one ThreeRing and one FourRing,
  // which are the pieces the answers in kSlots call for.
  static const std::pair<const char*, const char*> pieces[] = {
      {"TOOL_Hex1", "OneRing"},   {"TOOL_Hex2", "TwoRing"},  {"TOOL_Hex3", "Three"},
      {"TOOL_Hex4", "ThreeRing"}, {"TOOL_Hex5", "FourRing"}, {"TOOL_Hex6", "Three"},
      {"TOOL_Hex7", "TwoRing"},   {"TOOL_HexSketch", "TwoRing"}};
  for (const auto& [stone, piece] : pieces)
    if (item == stone) return piece;
  // Empty means the item is not a stone; IsHexPiece relies on that.
  return {};
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Takes a slot id, 0 to 6. The text looks like a stone's item name but belongs to the slot: slot 1
// uses "TOOL_Hex1" whichever stone lies there.
std::string GlintGroup(int32_t id) { return "TOOL_Hex" + std::to_string(id); }

struct TSlotPlan {
  const char* answer;
  float x, y;
  std::initializer_list<int32_t> adjacent;
};
// The index is the slot id, and neighbours are listed from both sides, which Place and Pickup rely
// on when they recheck adjacent slots. With the answers in place every count fits: slot 2,
// FourRing, has rings in 0, 1, 3 and 5, while slots 4 and 6 hold the ringless Three.
const TSlotPlan kSlots[TGraveyardSaveState::kSlotCount] = {
    {"ThreeRing", 80, 99, {1, 2, 3}},  {"TwoRing", 26, 120, {0, 2, 4}}, {"FourRing", 78, 165, {0, 1, 3, 4, 5, 6}},
    {"TwoRing", 131, 147, {0, 2, 6}},  {"Three", 25, 180, {1, 2, 5}},   {"OneRing", 74, 230, {4, 2, 6}},
    {"Three", 128, 208, {3, 2, 5}},
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Slot

TGraveyardHexSlot::TGraveyardHexSlot(int32_t id, const std::string& answer, TGraveyardLevel* level, float x, float y)
    : TSceneNode(kVisuals[0].name, kArt + kVisuals[0].file, false, true), m_ID(id), m_Answer(answer),
      m_Vignette(level) {
  for (const TPieceVisual& visual : kVisuals) AddVisual(visual.name, kArt + visual.file);
  AddFrameBoundingFrame(0, true);
  SetCurrentVisualName("OneRing");
  Transform()->m_Position = TVec3(x, y, 0);
  // An empty slot is transparent, not invisible, and keeps its mouse events on so that a stone can
  // be put into it.
  Transform()->m_Alpha = 0;
  m_IsExecutingMouseEvents = true;
  m_CursorID = 13;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });
  m_Poof = new TBaseSceneNode(TVec3(static_cast<float>(GetCurrentVisualWidth()) / 2.0f,
                                    static_cast<float>(GetCurrentVisualHeight()) / 2.0f, 0),
                              this);
  m_Poof->AddParticleEmitter("Poof", "HexPoof1" + std::to_string(id), nullptr, true, false, false);
  m_Poof->AddParticleEmitter("Poof2", "HexPoof2" + std::to_string(id), nullptr, true, false, false);
  // Despite its name this slides the slot and leaves its alpha alone. Slot 0 goes from (80, 99) to
  // (-125, 146).
  m_FadeOut = std::make_unique<TLinePathTimeAnim>(this, TVec3(x, y, 0), TVec3(x - 205, y + 47, 0), 3000, false, false);
}

TGraveyardHexSlot::~TGraveyardHexSlot() {
  // The animation moves this node, so it is stopped before either is freed.
  if (m_FadeOut) m_FadeOut->StopAnimation();
}

// The position is the picture's left edge, so half the width is added. The level puts the slot's
// glint at this centre.
float TGraveyardHexSlot::CentreX() const {
  return Transform()->m_Position.X() + static_cast<float>(GetCurrentVisualWidth()) / 2.0f;
}

float TGraveyardHexSlot::CentreY() const {
  return Transform()->m_Position.Y() + static_cast<float>(GetCurrentVisualHeight()) / 2.0f;
}

bool TGraveyardHexSlot::IsHexPiece(const std::string& item) {
  return item == kDeveloperItem || !PieceOf(item).empty();
}

// A filled slot gives its stone back whatever is on the cursor, so swapping stones takes two
// clicks.
void TGraveyardHexSlot::OnClick() {
  if (m_Occupied) {
    Pickup();
    return;
  }
  const std::string held = GetItemNameOnCursor();
  if (IsHexPiece(held)) {
    if (held == kDeveloperItem) {
      // With no piece noted, Pickup has nothing to hand back for a stone placed this way, and
      // CheckEnableSkip treats the slot as unfilled.
      m_CurrentPiece.clear();
      Place(m_Answer);
      PlaySoundEvent("SFX_PlaceStone");
    } else {
      FindAndPlace(held);
    }
  } else if (held.empty()) {
    ShowTip("PUZZLE_GYNeedHex");
  } else {
    // A wrong item goes back to the inventory before the tip is shown.
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
    ShowTip("PUZZLE_GYNeedHex_WrongItem");
  }
}

void TGraveyardHexSlot::FindAndPlace(const std::string& item) {
  RemoveItemFromPlayerInventory(item);
  if (item == kSeventhStone || item == kSketchStone) {
    // The sketch stands for the seventh stone: the slot, and so the record, holds that.
    m_CurrentPiece = kSeventhStone;
    Place("TwoRing");
    if (item == kSketchStone) {
      m_Poof->StartParticleEmitterGroup();
      PlaySoundEvent("SFX_PlaceStonePoof");
    }
    return;
  }
  // Must be set before Place, which copies it into the record.
  m_CurrentPiece = item;
  Place(PieceOf(item));
  PlaySoundEvent("SFX_PlaceStone");
}

// An empty name clears the slot without touching the record; restoring an unfilled slot comes this
// way.
void TGraveyardHexSlot::Place(const std::string& visual) {
  if (visual.empty()) {
    Transform()->m_Alpha = 0;
    m_Occupied = false;
    return;
  }
  const bool restoring = m_Vignette->Restoring();
  // While restoring, the glint groups are not there yet: OnScreenEnter adds them later and sets
  // their state from the record.
  if (!restoring) SetGlintGroupActive(GlintGroup(m_ID), false);
  SetCurrentVisualName(visual);
  Transform()->m_Alpha = 1;
  m_Occupied = true;
  m_CursorID = 14;
  // The plain name is stored, without "Lit", as lighting is worked out again on restore. This has
  // to come before Check, which reports false for a slot whose record is empty.
  m_Vignette->SaveState()->SetSlot(m_ID, visual);
  m_Vignette->SaveState()->SetCurrentPieces(m_ID, m_CurrentPiece);
  // Both are always checked: a stone that lights may also complete or break a neighbour.
  const bool self = Check();
  const bool neighbours = CheckAdjacent();
  if ((self || neighbours) && !restoring) PlaySoundEvent("SFX_PlaceStoneGlow");
  // Both tests come after the neighbours are rechecked, so that CheckWin sees the lights as they
  // now are.
  m_Vignette->CheckEnableSkip();
  m_Vignette->CheckWin();
}

void TGraveyardHexSlot::Pickup() {
  SetGlintGroupActive(GlintGroup(m_ID), true);
  Transform()->m_Alpha = 0;
  // Uses m_CurrentPiece before it is cleared below. A placed sketch comes back as TOOL_Hex7, the
  // name FindAndPlace noted for it.
  if (!m_CurrentPiece.empty()) AddItemToPlayerInventoryNoAnim(m_CurrentPiece);
  m_Occupied = false;
  m_CursorID = 13;
  m_CurrentPiece.clear();
  m_Vignette->SaveState()->SetSlot(m_ID, "");
  m_Vignette->SaveState()->SetCurrentPieces(m_ID, "");
  // Alpha and m_Occupied are already reset, so the neighbours no longer count this stone and may
  // light or go dark.
  CheckAdjacent();
}

// Counts occupied neighbours that show a ring and compares the total with this stone's number. It
// returns true for a stone that was already lit too, so the glow sound can play without a new
// light.
bool TGraveyardHexSlot::Check() {
  const int32_t number = GetNumber();
  int32_t rings = 0;
  for (const TGraveyardHexSlot* next : m_Adjacent)
    if (next->Occupied() && next->IsCircle()) ++rings;
  if (rings == number) {
    SetCurrentVisualName(m_CurrentVisualName + "Lit");  // a name that does not exist changes nothing
    // An emptied slot keeps its last picture name and may even gain "Lit" here, but its empty
    // record makes the answer false.
    return (Transform()->Visible() || Transform()->m_Alpha > 0) && !m_Vignette->SaveState()->GetSlot(m_ID).empty();
  }
  if (IsLit()) Unlight();
  return false;
}

bool TGraveyardHexSlot::CheckAdjacent() {
  bool any = false;
  // Does not stop at the first lit neighbour, since each Check also switches that neighbour's
  // picture.
  for (TGraveyardHexSlot* next : m_Adjacent)
    if (next->Check()) any = true;
  return any;
}

// Prefixes cover the plain and lit names alike. Any name not matched here counts as 4, which takes
// in both FourRing pictures.
int32_t TGraveyardHexSlot::GetNumber() const {
  const std::string& visual = m_CurrentVisualName;
  if (visual.rfind("One", 0) == 0) return 1;
  if (visual.rfind("Two", 0) == 0) return 2;
  if (visual == "Three" || visual == "ThreeRing" || visual == "ThreeLit" || visual == "ThreeRingLit") return 3;
  return 4;
}

// "Three" and "ThreeLit" are left out: those stones have a number but add nothing to a neighbour's
// count. The exact comparison works because the slot code sets alpha to 0 or 1.
bool TGraveyardHexSlot::IsCircle() const {
  const std::string& v = m_CurrentVisualName;
  const bool ring = v == "OneRing" || v == "TwoRing" || v == "ThreeRing" || v == "FourRing" || v == "OneRingLit" ||
                    v == "TwoRingLit" || v == "ThreeRingLit" || v == "FourRingLit";
  return ring && Transform()->m_Alpha == 1.0f;
}

// The alpha test keeps an emptied slot from passing as lit when its leftover name ends in "Lit".
bool TGraveyardHexSlot::IsLit() const {
  return EndsWith(m_CurrentVisualName, "Lit") && GetVisual(m_CurrentVisualName) != nullptr &&
         Transform()->m_Alpha == 1.0f;
}

void TGraveyardHexSlot::Unlight() {
  if (EndsWith(m_CurrentVisualName, "Lit"))
    SetCurrentVisualName(m_CurrentVisualName.substr(0, m_CurrentVisualName.size() - 3));
}

// ---------------------------------------------------------------------------------------
// Level

TGraveyardLevel::TGraveyardLevel(TGraveyardSaveState* record)
    : TBaseLevelSceneGraph("BKG", EGraveyard),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TGraveyardLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_Root = new TBaseSceneNode();
  AddNode(11, m_Root, 1);
  for (int32_t id = 0; id < TGraveyardSaveState::kSlotCount; ++id) {
    const TSlotPlan& plan = kSlots[id];
    auto* slot = new TGraveyardHexSlot(id, plan.answer, this, plan.x, plan.y);
    AddNode(12, slot, 1);
    m_Hexes.push_back(slot);
  }
  // A second pass, because a slot can only be linked to neighbours that already exist.
  for (int32_t id = 0; id < TGraveyardSaveState::kSlotCount; ++id)
    for (int32_t next : kSlots[id].adjacent) m_Hexes[static_cast<size_t>(id)]->AddAdjacent(m_Hexes[static_cast<size_t>(next)]);
  m_SkipTimer = new TSkipTimer("HexDoor", m_SaveState->SkipTimerSaveState(), [this] { OnSkip(); }, nullptr);
  AddNode(300, m_SkipTimer, 2);
  // Comes last, since restoring uses the slots, their links and m_SkipTimer.
  ApplySaveState();
}

TGraveyardLevel::~TGraveyardLevel() = default;

void TGraveyardLevel::ApplySaveState() {
  EnableSkip();
  // With the door open the stones are not replayed; the slots are just hidden.
  if (m_SaveState->m_DoorOpened) {
    for (TGraveyardHexSlot* slot : m_Hexes) slot->Transform()->SetVisible(false);
    return;
  }
  m_Restoring = true;
  for (TGraveyardHexSlot* slot : m_Hexes) {
    // The piece is set first, because Place writes it back to the record and an empty one would
    // erase the stored stone.
    slot->SetCurrentPiece(m_SaveState->GetCurrentPieces(slot->ID()));
    slot->Place(m_SaveState->GetSlot(slot->ID()));
  }
  // Judges the stones once more now that all are in; during the loop above the earlier ones were
  // checked against slots not yet filled.
  for (TGraveyardHexSlot* slot : m_Hexes) slot->Check();
  m_Restoring = false;
}

void TGraveyardLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                      std::string& result) {
  result.clear();
  const std::string name = UpperCaseAscii(functionName);
  // Accepted without effect, and not passed on to the base class.
  if (name == "OPENDOOR") return;
  if (name == "COLLECT_HEX") {
    ++m_SaveState->m_hexesCollected;
    // Tests for exactly 7, so the music layer rises once and further calls add only to the count.
    if (m_SaveState->m_hexesCollected == 7) IncMusicLayer();
    return;
  }
  TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
}

// The skip becomes active once each slot holds a noted stone, right or wrong. Taking a stone out
// again does not turn it off here.
void TGraveyardLevel::CheckEnableSkip() {
  for (const TGraveyardHexSlot* slot : m_Hexes)
    if (slot->CurrentPiece().empty()) return;
  EnableSkip();
  SetSkipActive(true);
}

void TGraveyardLevel::CheckWin() {
  // Restoring an open door hides the slots; a record of seven lit stones with a closed
  // door does not come from play, and its win waits for the next placement.
  if (m_Restoring) return;
  // The win asks whether all slots are lit and does not compare them with m_Answer, so any
  // arrangement that fits the counts opens the door.
  for (const TGraveyardHexSlot* slot : m_Hexes)
    if (!slot->IsLit()) return;
  SetWinState();
}

// Shared by a real win and a skip. It notes the open door in the record, which later makes
// ApplySaveState hide the slots.
void TGraveyardLevel::SetWinState() {
  PlaySoundEvent("SFX_HexPuzzleComplete");
  IncMusicLayer();
  m_SaveState->m_DoorOpened = true;
  for (TGraveyardHexSlot* slot : m_Hexes) {
    // Clicks are cut off before the slide, so no stone can be lifted from a moving slot.
    slot->m_IsExecutingMouseEvents = false;
    slot->FadeOut()->StartAnimation();
  }
  ShakeScreen(3, 3000);
  SetTaskStepComplete("TASK_GRAVEYARD_CRYPT", "COMPLETE_HEX_PUZZLE");
  SetItemPath("AMB_Crypt_Door", "FadeOut");
  SetSkipActive(false);
}

void TGraveyardLevel::EnableSkip() { m_SkipTimer->SetSaveState(m_SaveState->SkipTimerSaveState()); }

void TGraveyardLevel::SetSkipActive(bool value) { m_SkipTimer->SetSkipActive(value); }

void TGraveyardLevel::OnSkip() {
  SetWinState();
  // After a skip, stones may still be in the inventory, so every stone name is removed, the sketch
  // included.
  for (const char* stone : {"TOOL_Hex1", "TOOL_Hex2", "TOOL_Hex3", "TOOL_Hex4", "TOOL_Hex5", "TOOL_Hex6", "TOOL_Hex7",
                            "TOOL_HexSketch"})
    RemoveItemFromPlayerInventory(stone);
}

void TGraveyardLevel::OnScreenEnter() {
  m_SkipTimer->SetIsExecutingMouseEvents(true);
  for (TGraveyardHexSlot* slot : m_Hexes) {
    const std::string group = GlintGroup(slot->ID());
    AddPositionGlint(group, group, slot->CentreX(), slot->CentreY());
    // Glints mark the slots that the record shows as empty; Place and Pickup keep them in step
    // during the visit.
    SetGlintGroupActive(group, m_SaveState->GetSlot(slot->ID()).empty());
  }
  TBaseLevelSceneGraph::OnScreenEnter();
}

void TGraveyardLevel::OnScreenExit() {
  m_SkipTimer->SetIsExecutingMouseEvents(false);
  // Entry adds the groups anew each time, so they are removed here to avoid doubling them.
  for (TGraveyardHexSlot* slot : m_Hexes) RemoveGlintGroup(GlintGroup(slot->ID()));
  TBaseLevelSceneGraph::OnScreenExit();
}
