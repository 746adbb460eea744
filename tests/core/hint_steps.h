#pragma once
// A hint step for the hint tests, eligible as it stands: it tests item 0 on any path and
// points at the given item; appended to the location's steps.
#include <cstdint>

#include "core/screen_set.h"

inline TLocationHint& AddHintStep(TLocationEntry& location, int32_t order, int32_t highlight) {
  TLocationHint& step = location.hints[static_cast<size_t>(location.nbHints++)];
  step.order_id = order;
  step.item_id = 0;
  step.item_path_id = -1;
  step.path = true;
  step.item_to_highlight_id = highlight;
  return step;
}
