// One-step paths that keep an item where it stands: "still" and any further keys, each a
// single full-size, opaque, untinted step of the "still" animation, and "still" made the
// item's current path. The sample tool and the content test harness both write items with
// them (the level check wants every item to have a path).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/screen_set.h"

inline void GiveStillPaths(TItemCoreStuff& item, const std::vector<std::string>& further) {
  TItemMove move;
  move.key = TKeyWord{"still", 0};
  TMoveStep step;
  step.dt = 1000;
  step.zoomx = step.zoomy = 100.0f;
  step.alpha = 100.0f;
  step.darkness = 255;
  step.red = step.green = step.blue = 255;
  step.animation = TKeyWord{"still", 0};
  move.step.push_back(step);
  move.nbSteps = 1;
  item.move = {move};
  for (const std::string& path : further) {
    item.move.push_back(move);
    item.move.back().key = TKeyWord{path, static_cast<int32_t>(item.move.size() - 1)};
  }
  item.nbMoves = static_cast<int32_t>(item.move.size());
  item.defaultMove = TKeyWord{"still", 0};
  item.currentMove = 0;
  item.currentStep = 0;
}
