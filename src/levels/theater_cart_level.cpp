/*
 * Runs the play by name: the string in the save record selects one slot of m_Stages, and building,
 * entering, leaving and replacing a stage go through that lookup. Construction makes the root and
 * then the stage the record names. ShowNextLevel leaves and deletes that stage, writes the
 * following name into the record and builds again from it, so the old slot must be worked out
 * before the name changes. An unknown name gives slot -1, and the level then has no stage.
 */
#include "levels/theater_cart_level.h"

#include "levels/level_factory.h"
#include "levels/theater_cart_destroy.h"
#include "levels/theater_cart_dragon.h"
#include "levels/theater_cart_happy.h"
#include "levels/theater_cart_tower.h"
#include "levels/theater_cart_tower_top.h"
#include "platform/debug_text.h"
#include "platform/os/utf16_reader.h"
#include "platform/utilities.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

constexpr int32_t kMaingroundLayer = 1;
constexpr int32_t kNumStages = 5;
// In the order the names are compared.
const char* const kStageNames[kNumStages] = {"Dragon", "Happy", "Destroy", "Tower", "TowerTop"};
const char* const kStageLogNames[kNumStages] = {"Dragon", "Happy", "Destroy", "Tower", "Tower Top"};
// The values are indexes into kStageNames and m_Stages, so reordering the name table alone would
// make ApplySaveState build the wrong class.
enum { kDragon = 0, kHappy = 1, kDestroy = 2, kTower = 3, kTowerTop = 4 };

// The play's one-way order; TowerTop has no next stage.
std::string NextStageName(const std::string& current) {
  // Each name tested here must also be in kStageNames: ShowNextLevel indexes m_Stages with the
  // slot of a name that has a successor, without testing for -1.
  if (current == "Happy") return "Dragon";
  if (current == "Dragon") return "Destroy";
  if (current == "Destroy") return "Tower";
  if (current == "Tower") return "TowerTop";
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The level

TTheaterCartLevel::TTheaterCartLevel(TTheaterCartLevelSaveState* record)
    : TBaseLevelSceneGraph("CART", ETheaterCart),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TTheaterCartLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  // The root must exist before ApplySaveState hangs a stage under it, and m_SaveState must be set
  // by then, since the stage's constructor reads it through SaveState().
  m_Root = new TBaseSceneNode();
  m_Root->SetName("TheaterCartRoot");
  AddNode(0, m_Root, kMaingroundLayer);
  ApplySaveState();
}

// The stage goes with the root, which the layer frees.
TTheaterCartLevel::~TTheaterCartLevel() = default;

int32_t TTheaterCartLevel::StageSlot(const std::string& name) {
  for (int32_t i = 0; i < kNumStages; ++i)
    if (name == kStageNames[i]) return i;
  return -1;
}

TTheaterCartStage* TTheaterCartLevel::CurrentStage() const {
  const int32_t slot = StageSlot(m_SaveState->m_CurrentLevel);
  return slot >= 0 ? m_Stages[slot] : nullptr;
}

// The cast holds because ApplySaveState stores only a dragon stage in this slot. A null slot stays
// null, so callers must expect null while another stage is up; the same goes for the four getters
// below.
TTheaterCartDragonLevel* TTheaterCartLevel::DragonLevel() const {
  return static_cast<TTheaterCartDragonLevel*>(m_Stages[kDragon]);
}
TTheaterCartHappyLevel* TTheaterCartLevel::HappyLevel() const {
  return static_cast<TTheaterCartHappyLevel*>(m_Stages[kHappy]);
}
TTheaterCartDestroyLevel* TTheaterCartLevel::DestroyLevel() const {
  return static_cast<TTheaterCartDestroyLevel*>(m_Stages[kDestroy]);
}
TTheaterCartTowerLevel* TTheaterCartLevel::TowerLevel() const {
  return static_cast<TTheaterCartTowerLevel*>(m_Stages[kTower]);
}
TTheaterCartTowerTopLevel* TTheaterCartLevel::TowerTopLevel() const {
  return static_cast<TTheaterCartTowerTopLevel*>(m_Stages[kTowerTop]);
}

// Expects the slot to be empty, as it overwrites the pointer without freeing a stage;
// ShowNextLevel clears it first.
void TTheaterCartLevel::ApplySaveState() {
  const int32_t slot = StageSlot(m_SaveState->m_CurrentLevel);
  TTheaterCartStage* stage = nullptr;
  switch (slot) {
    case kDragon:
      stage = new TTheaterCartDragonLevel(this);
      break;
    case kHappy:
      stage = new TTheaterCartHappyLevel(this);
      break;
    case kDestroy:
      stage = new TTheaterCartDestroyLevel(this);
      break;
    case kTower:
      stage = new TTheaterCartTowerLevel(this);
      break;
    case kTowerTop:
      stage = new TTheaterCartTowerTopLevel(this);
      break;
    // Slot -1 leaves here, before it could index m_Stages.
    default:
      return;
  }
  m_Stages[slot] = stage;
  m_Root->AddChild(stage, true);
  // The build is long; it must not count as one huge frame.
  ResetFrameRate();
}

void TTheaterCartLevel::OnScreenEnter() {
  if (GetGlobalFriendlyValue("G_TCSequenceDone") != 1.0f) PlaySoundEvent("SFX_Gears");
  const int32_t slot = StageSlot(m_SaveState->m_CurrentLevel);
  if (slot >= 0) {
    if (m_Stages[slot] != nullptr)
      m_Stages[slot]->OnScreenEnter();
    else
      DebugLog(std::string(kStageLogNames[slot]) + " Level was nil on screen enter");
  }
  TBaseLevelSceneGraph::OnScreenEnter();
}

void TTheaterCartLevel::OnScreenExit() {
  StopSoundEvent("SFX_CurtainUp");
  StopSoundEvent("SFX_CurtainDown");
  StopSoundEvent("SFX_Gears");
  // The stage's exit ends a running finale, which brings the exit item back and may send the
  // curtain down even as the screen is left.
  const int32_t slot = StageSlot(m_SaveState->m_CurrentLevel);
  if (slot >= 0) {
    if (m_Stages[slot] != nullptr)
      m_Stages[slot]->OnScreenExit();
    else
      DebugLog(std::string(kStageLogNames[slot]) + " Level was nil on screen exit");
  }
  TBaseLevelSceneGraph::OnScreenExit();
}

void TTheaterCartLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                        std::string& result) {
  result.clear();
  if (UpperCaseAscii(functionName) == "SHOWNEXTLEVEL") {
    ShowNextLevel();
    return;
  }
  TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
}

void TTheaterCartLevel::ShowNextLevel() {
  const std::string next = NextStageName(m_SaveState->m_CurrentLevel);
  // At TowerTop, or with an unknown name, nothing changes: the stage stays up and the music layer
  // is not raised.
  if (next.empty()) return;
  IncMusicLayer();
  const int32_t slot = StageSlot(m_SaveState->m_CurrentLevel);
  if (TTheaterCartStage* stage = m_Stages[slot]) {
    stage->OnScreenExit();
    m_Stages[slot] = nullptr;
    delete stage;  // leaves the root
  }
  // From "Happy", for example, slot 1 has been left and deleted, the record becomes "Dragon", and
  // ApplySaveState fills slot 0.
  m_SaveState->m_CurrentLevel = next;
  ApplySaveState();
  // Built on the main thread: its pictures go up now, then it is entered at once (the
  // level's own entry steps do not run again).
  if (TTheaterCartStage* stage = CurrentStage()) {
    stage->LoadImageIntoVRAM();
    stage->OnScreenEnter();
  }
}
