#pragma once
// Kind 42, "LKeySketch": a sheet in the tree room on which the player traces a key with
// the charcoal (a trace sheet, trace_sheet.h). A good enough trace, or the third attempt
// since the close-up was built, completes the sketch: the charcoal is used up, the
// finished key fades in, and a dialog hands over the key sketch; closing that dialog
// closes the close-up and tells the tree room ("KeySketchDone").
//
// Completion is recorded at the evaluation, so the close-up is not built again even when
// the game ends before the dialog is read (the queued dialog keeps its item in the
// progress file). Tried (saved) only withholds the collector's quick-sketch report.
#include "core/records/window_records.h"
#include "vignettes/trace_sheet.h"

class TLKeySketchVignette : public TTraceSheetVignette<TLKeySketchSaveState> {
 public:
  explicit TLKeySketchVignette(TLKeySketchSaveState* saveState);

  // Both shares against their extended-precision thresholds.
  bool IsComplete() const override;
  void EvaluateAll() const override;
  void EvaluateBlack() const override;

  TSceneNode* Key() const { return m_Key; }

 protected:
  void OnTraceAccepted(const std::string& held) override;
  void OnSketchHandedOver() override;

 private:
  TSceneNode* m_Key = nullptr;
};
