#pragma once
// Kind 18, "TFBridge": a sheet of paper with a faint bridge outline that the player traces
// holding the ink brush (a trace sheet, trace_sheet.h). A good enough trace, or the third
// attempt since the close-up was built, completes the puzzle: the brush is used up, a
// plank fades in, and a dialog hands over the bridge sketch; closing that dialog closes
// the close-up and sends the scene's tutorial along its "Bridge" path.
//
// Completion is recorded before the plank and the dialog, so the close-up is not built
// again even when the game ends before the dialog is read (the queued dialog keeps its
// item in the progress file). Tried (saved) only excludes the quick-sketch achievement.
#include "core/records/trace_records.h"
#include "vignettes/trace_sheet.h"

class TTFBridgeVignette : public TTraceSheetVignette<TTFBridgeSaveState> {
 public:
  explicit TTFBridgeVignette(TTFBridgeSaveState* saveState);

  // Both shares against their thresholds in double precision.
  bool IsComplete() const override;
  void EvaluateAll() const override;
  void EvaluateBlack() const override;

  TSceneNode* Plank() const { return m_plank; }

 protected:
  bool AnswerOtherItem(const std::string& held) override;
  void OnTraceAccepted(const std::string& held) override;
  void OnSketchHandedOver() override;

 private:
  TSceneNode* m_plank = nullptr;
};
