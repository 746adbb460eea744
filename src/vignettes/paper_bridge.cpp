/*
 * Supplies the bridge's share of a trace sheet: its pictures, items, sounds and tips, its
 * acceptance thresholds and what happens on success. The base class gets the table of settings and
 * a sheet made from it, and the overrides here answer its questions. IsComplete judges the two
 * shares m_match and m_blackMatch, and OnTraceAccepted records the result and starts the ending.
 */
#include "vignettes/paper_bridge.h"

#include <cstdio>

#include "core/world_inventory.h"
#include "platform/debug_text.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/path_api.h"
#include "script/api/sound_music_api.h"
#include "services/inventory.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"

namespace {

const TTraceSheetLook kLook = {ETFBridge,
                               "TFBridge",
                               "DATA\\ART\\Chapter1\\Foyer\\vignette\\paper_bridge\\",
                               "TOOL_TFInkBrush",
                               "SFX_InkDraw",
                               "PUZZLE_BridgeVignette",
                               "PUZZLE_BridgeVignette_WrongItem",
                               "PUZZLE_BridgeVignette_NoThisIsAllWrong",
                               "TOOL_TFBridgeSketch_Received",
                               "TOOL_TFBridgeSketch",
                               -20.0f,
                               false,
                               0,
                               false};
// A trace is accepted at these shares; the comparison is made in double precision so a
// share exactly at a threshold passes.
constexpr double kMatchNeeded = 0.85;
constexpr double kInkNeeded = 0.43;

// Prints with six decimals, so a share of 0.5 times 100 appears as 50.000000. Longer text would be
// cut to the buffer, not overrun it.
std::string PlainDecimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

}  // namespace

TTFBridgeVignette::TTFBridgeVignette(TTFBridgeSaveState* saveState)
    : TTraceSheetVignette(kLook, saveState, NewSheet(kLook)) {
  // Made after the base class, since Background() is the sheet the base was given.
  m_plank = NewPicture("plank", kLook.folder + "wood_plank.png", Background(), 140.0f, 33.0f);
  SetFinalPicture(m_plank, 3.3333f);
}

// Returns true when it has answered the item itself, which it does for this one brush; false
// leaves the item to the caller.
bool TTFBridgeVignette::AnswerOtherItem(const std::string& held) {
  if (held != "TOOL_U1Brush") return false;
  ShowTip("PUZZLE_bridgeVignette_DRYBRUSH");
  return true;
}

void TTFBridgeVignette::OnTraceAccepted(const std::string& held) {
  // The ink brush is removed even when the trace was made with the debug item, which is then taken
  // off the cursor separately.
  RemoveItemFromPlayerInventory(kLook.tool);
  if (held == "debug")
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, false);
  SaveState()->SetCompleted(true);
  StartFinalAnim();
  // The drawing sound is ended here so that it does not run on under the completion sound.
  StopSoundEvent(kLook.drawSound);
  PlaySoundEvent("SFX_BridgeComplete");
}

bool TTFBridgeVignette::IsComplete() const {
  // Both shares must pass: 0.90 matched with 0.40 ink fails. A float 0.85 widens to about
  // 0.85000002 and so passes.
  return static_cast<double>(m_match) >= kMatchNeeded && static_cast<double>(m_blackMatch) >= kInkNeeded;
}

void TTFBridgeVignette::EvaluateBlack() const {
  // The text shows a percentage, but T or F comes from the raw share, compared exactly as in
  // IsComplete.
  DebugLog("BLACK: " + PlainDecimal(100.0f * m_blackMatch) + "  MATCH:" +
           (static_cast<double>(m_blackMatch) >= kInkNeeded ? "T" : "F"));
}

void TTFBridgeVignette::EvaluateAll() const {
  DebugLog("ALL: " + PlainDecimal(100.0f * m_match) + "  MATCH:" + (static_cast<double>(m_match) >= kMatchNeeded ? "T" : "F"));
}

void TTFBridgeVignette::OnSketchHandedOver() { SetItemPath("TUTORIAL_MANAGER", "Bridge"); }
