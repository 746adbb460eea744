#include "core/hint_item.h"

#include <cmath>
#include <memory>
#include <string>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "core/world_inventory.h"
#include "script/host/script_events.h"
#include "services/inventory_manager.h"

int32_t ChosenHintStep = -1;

namespace {

bool ValidItem(int32_t index) { return GetWorldItem(index) != nullptr; }

// Steps read from a file may name items or a variable the screen set does not have:
// such a step is skipped rather than read through.
bool StepUsable(const TLocationHint& step) {
  if (!ValidItem(step.item_id) || !ValidItem(step.item_to_highlight_id)) return false;
  const bool readsValue = step.valueUseString || step.valueUseFloat;
  return !readsValue || (step.valueID >= 0 && step.valueID < kMaxItemVariables);
}

bool StepEligible(const TLocationHint& step, int32_t best) {
  const TItemCoreStuff& tested = *GetWorldItem(step.item_id);
  bool ok = tested.visible && tested.active && step.required_lens.empty();
  // The variable is looked at only by a step that tests a value: only then is its index
  // known to be inside the item's variables.
  if (ok && (step.valueUseString || step.valueUseFloat)) {
    const itemVar& actual = tested.variable[static_cast<size_t>(step.valueID)];
    if (step.valueUseString) {
      ok = (actual.stringValue == step.valueQuant.stringValue) == step.value;
    } else {
      const bool same = std::nearbyint(static_cast<double>(actual.floatValue)) ==
                        std::nearbyint(static_cast<double>(step.valueQuant.floatValue));
      ok = same == step.value;
    }
  }
  if (tested.currentMove == step.item_path_id || step.item_path_id < 0) ok = ok && step.path;
  else ok = ok && !step.path;
  ok = ok && (step.required_tool.empty() || HasItem(step.required_tool));
  ok = ok && !IsInInventory(GetWorldItem(step.item_to_highlight_id)->key.key);
  return ok && step.order_id < best;
}

}  // namespace

int32_t ComputeHintItem(bool /*unused*/) {
  int32_t best = 100000;
  int32_t result = -1;
  const int32_t location = CurrentScreenSet.currentLocation;
  if (location < 0 || location >= kMaxLocations) return result;
  // An "ONHINT" handler runs in the middle of the walk and may change the screen set:
  // every step is looked up again by its index.
  for (int32_t k = 0;; ++k) {
    TLocationEntry& entry = CurrentScreenSet.location[static_cast<size_t>(location)];
    if (k >= entry.nbHints || k >= kMaxLocationHints) break;
    TLocationHint& step = entry.hints[static_cast<size_t>(k)];
    if (step.matched || !StepUsable(step) || !StepEligible(step, best)) continue;
    const int32_t highlight = step.item_to_highlight_id;
    const TItemCoreStuff& pointed = *GetWorldItem(highlight);
    if (pointed.handleEvent[EVT_ONHINT]) {
      const std::string name = pointed.key.key;
      const int32_t order = step.order_id;
      const int32_t calls = step.count;
      CurrentItem = highlight;
      ExecuteHintOverride(ItemScript(highlight), name, order, calls);
      TLocationEntry& after = CurrentScreenSet.location[static_cast<size_t>(location)];
      after.hints[static_cast<size_t>(k)].count += 1;
      result = CurrentScreenSet.HintItem;
      best = order;
    } else {
      result = highlight;
      best = step.order_id;
      ChosenHintStep = k;
    }
  }
  return result;
}

void ProcessHintedItem() {
  ComputeHintItem(false);
  CurrentScreenSet.HintItem = -1;
  ChosenHintStep = -1;
}

void RenderHintItem() {}
