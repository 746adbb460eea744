/*
 * Puts a skip gauge on the cell door screen and carries out the skip. Scripts reach it through
 * ExecuteFunction: ENABLESKIP binds the saved charge to the gauge and then switches it on,
 * DISABLESKIP switches it off, and other names go to the base class. The gauge calls OnSkip
 * through the callback given to it in the constructor.
 */
#include "levels/cell_door_level.h"

#include "levels/level_factory.h"
#include "platform/os/utf16_reader.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "vignettes/skip_timer.h"

namespace {

// Scene items that OnSkip hides; the names must match those in the screen set.
const char* const kBarGlows[] = {"AMB_BarOneGlow", "AMB_BarTwoGlow", "AMB_BarThreeGlow", "AMB_BarFourGlow",
                                 "AMB_BarFiveGlow"};

}  // namespace

// m_SaveState may point into m_PrivateSaveState, so the header must go on declaring the private
// record first.
TCellDoorLevel::TCellDoorLevel(TCellDoorSaveState* record)
    : TBaseLevelSceneGraph("CELL_DOOR", ECellDoor),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TCellDoorLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_Root = new TBaseSceneNode();
  AddNode(11, m_Root, 1);
  // Above the screen set's items of the main ground.
  m_SkipTimer = new TSkipTimer("CellDoor", m_SaveState->SkipTimerSaveState(), [this] { OnSkip(); }, nullptr);
  AddNode(300, m_SkipTimer, 1);
  // The gauge shows at once when it was charging as the profile was saved.
  ApplySaveState();
}

TCellDoorLevel::~TCellDoorLevel() = default;

void TCellDoorLevel::ApplySaveState() { m_SkipTimer->SetSaveState(m_SaveState->SkipTimerSaveState()); }

void TCellDoorLevel::SetSkipActive(bool active) { m_SkipTimer->SetSkipActive(active); }

void TCellDoorLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                     std::string& result) {
  result.clear();
  // Upper case is used for the comparison alone; the base class gets the name as the script wrote
  // it.
  const std::string name = UpperCaseAscii(functionName);
  if (name == "ENABLESKIP") {
    EnableSkip();
    SetSkipActive(true);
  } else if (name == "DISABLESKIP") {
    SetSkipActive(false);
  } else {
    TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
  }
}

void TCellDoorLevel::OnSkip() {
  SetItemActiveVisible("VID_OpenDoor", true);
  RemoveItemFromPlayerInventory("TOOL_CDMetalHook");
  SetTaskStepComplete("TASK_OPEN_CELL_DOOR", "OPEN_DOOR");
  for (const char* glow : kBarGlows) SetItemActiveVisible(glow, false);
  SetSkipActive(false);
}

// The gauge listens to the mouse from entering the screen until leaving it.
void TCellDoorLevel::OnScreenEnter() {
  m_SkipTimer->SetIsExecutingMouseEvents(true);
  TBaseLevelSceneGraph::OnScreenEnter();
}

void TCellDoorLevel::OnScreenExit() {
  m_SkipTimer->SetIsExecutingMouseEvents(false);
  TBaseLevelSceneGraph::OnScreenExit();
}
