/*
 * Supplies the key-specific parts of a trace-sheet close-up: its settings, its finished picture,
 * the pass marks for a trace and what happens on success. The base class holds the sheet and the
 * two measured shares; the overrides here judge and log those shares, then record completion,
 * first when a trace is accepted and again when the sketch is handed over.
 */
#include "vignettes/key_sketch.h"

#include <cstdio>

#include "platform/debug_text.h"
#include "scene/transform.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"

namespace {

// Filled by position, so the order must follow the fields of TTraceSheetLook.
const TTraceSheetLook kLook = {ELKeySketch,
                               "LKeySketch",
                               "DATA\\ART\\Chapter2\\Tree_Room\\Vignettes\\KeySketch\\",
                               "TOOL_TFCharcoal",
                               "SFX_PlayerDraw",
                               "PUZZLE_KeyVignette",
                               "PUZZLE_KeyVignette_WrongItem",
                               "PUZZLE_KeyVignette_NoThisIsAllWrong",
                               "TOOL_TRKeySketch_Received",
                               "TOOL_TRKeySketch",
                               0.0f,
                               true,
                               2,
                               true};
// The shares a trace needs. They are compared as extended-precision constants, so a share
// stored as the single nearest to 0.88 (just below it) does not pass.
constexpr long double kMatchNeeded = 0.88L;
// The same holds here: the single nearest to 0.45 is about 0.44999999 and fails.
constexpr long double kInkNeeded = 0.45L;

// Six significant digits, so the log can round up: a share stored as 0.88f prints as 88 and still
// shows F.
std::string GeneralFloat(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

bool MatchPasses(float match) { return static_cast<long double>(match) >= kMatchNeeded; }
bool InkPasses(float ink) { return static_cast<long double>(ink) >= kInkNeeded; }

}  // namespace

TLKeySketchVignette::TLKeySketchVignette(TLKeySketchSaveState* saveState)
    : TTraceSheetVignette(kLook, saveState, NewSheet(kLook)) {
  m_Key = NewPicture("Key", kLook.folder + "big_key.png", Background(), 170.0f, 33.0f);
  SetFinalPicture(m_Key, 10.0f / 3.0f);
  // Comes last, when the key picture exists and is registered.
  ApplySaveState();
}

void TLKeySketchVignette::OnTraceAccepted(const std::string&) {
  PlaySoundEvent("SFX_KeyComplete");
  // Removes the sheet's own tool, whatever item name was passed in.
  RemoveItemFromPlayerInventory(kLook.tool);
  SaveState()->SetCompleted(true);
  StartFinalAnim();
  StopSoundEvent(kLook.drawSound);
}

// Both shares must pass: 0.95 with 0.40 of ink is not enough.
bool TLKeySketchVignette::IsComplete() const { return MatchPasses(m_match) && InkPasses(m_blackMatch); }

void TLKeySketchVignette::EvaluateAll() const {
  DebugLog("ALL: " + GeneralFloat(100.0f * m_match) + "  MATCH:" + (MatchPasses(m_match) ? "T" : "F"));
}

void TLKeySketchVignette::EvaluateBlack() const {
  DebugLog("BLACK: " + GeneralFloat(100.0f * m_blackMatch) + "  MATCH:" + (InkPasses(m_blackMatch) ? "T" : "F"));
}

void TLKeySketchVignette::OnSketchHandedOver() {
  SetGlobalFriendlyValue("KeySketchDone", 1.0f);
  SetTaskStepComplete("TASK_LIGHT_UP_CHILDRENS_ROOM", "COMPLETE_KEY_DRAWING");
  SaveState()->SetCompleted(true);
}
