#pragma once
// The vignette manager: open and loaded vignettes (close-up puzzles and notes).
//
// LEAST FORM: no vignette can be opened yet, so the counts are 0 and the per-frame and
// shut-down steps have nothing to do. The vignette framework replaces this file.
#include "core/engine_interfaces.h"

class TVignetteManager : public IVignetteManager {
 public:
  void Update() override {}
  void PrepDestroy() override {}
  int32_t GetNumOpenVignettes() const override { return 0; }
  int32_t GetNumPersistentVignettesOpen() const override { return 0; }
  void UnloadVignettes() override {}
};
