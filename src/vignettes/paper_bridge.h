#pragma once
// Kind 18, "TFBridge": a sheet of paper with a faint bridge outline. Holding the ink
// brush, the player presses on the paper and traces the outline; the ink is stamped along
// the mouse's travel into an off-screen canvas. At the release (or when the mouse leaves
// the paper) the canvas is compared with a hidden trace (sketch_compare.h). A good enough
// trace, or the third attempt since the close-up was built, completes the puzzle: the
// brush is used up, a plank fades in, and a dialog hands over the bridge sketch; closing
// that dialog closes the close-up and sends the scene's tutorial along its "Bridge" path.
//
// Completion is recorded before the plank and the dialog, so the close-up is not built
// again even when the game ends before the dialog is read (the queued dialog keeps its
// item in the progress file). Tried (saved) only excludes the quick-sketch achievement.
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/trace_records.h"
#include "platform/vectors.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TBatchSpriteSceneNode;
class TDelayAnim;
class TRenderToTextureSceneNode;
class TSceneNode;
struct TSprite;

class TTFBridgeVignette : public TCircleVignette {
 public:
  explicit TTFBridgeVignette(TTFBridgeSaveState* saveState);
  ~TTFBridgeVignette() override;

  bool Update(float frameTime) override;
  void OnVignetteOpened() override {}
  void OnVignetteClosed() override {}
  bool OnDialogClosed(const std::string& label) override;

  void OnDrawAreaPress();
  void OnDrawAreaRelease();
  void OnDrawAreaMouseOut();
  void OnDrawingStart();
  void OnDrawingStop();
  void AddSprites();
  void HowMuchInCommon();
  void HowMuchInCommon(TSprite* trace, TSprite* stroke);
  bool IsComplete() const;
  void EvaluateAll() const;
  void EvaluateBlack() const;
  void OnResetPress();
  void StartFinalAnim();
  void OnFinalAnimStop();
  void ApplySaveState() {}

  TTFBridgeSaveState* SaveState() const { return m_saveState; }
  TBaseSceneNode* DrawArea() const { return m_DrawArea; }
  TBatchSpriteSceneNode* BrushStroke() const { return m_brushStroke; }
  TRenderToTextureSceneNode* Canvas() const { return m_canvas; }
  TSceneNode* TraceImage() const { return m_traceImage; }
  TSceneNode* Background() const { return m_background; }
  TSceneNode* Plank() const { return m_plank; }
  bool IsDrawing() const { return m_isDrawing; }
  int32_t NumTries() const { return m_NumTries; }

  float m_match = 0.0f;
  float m_blackMatch = 0.0f;

 private:
  TTFBridgeVignette(TTFBridgeSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimations();

  bool m_prevDraw = false;
  TVec3 m_prevMouse{0, 0, 0};
  TVec3 m_currMouse{0, 0, 0};
  TTFBridgeSaveState* m_saveState;
  std::unique_ptr<TTFBridgeSaveState> m_ownRecord;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TBatchSpriteSceneNode* m_brushStroke = nullptr;
  TRenderToTextureSceneNode* m_canvas = nullptr;
  TBaseSceneNode* m_DrawArea = nullptr;
  bool m_isDrawing = false;
  TSceneNode* m_traceImage = nullptr;
  TSceneNode* m_plank = nullptr;
  std::unique_ptr<TAnimationPath> m_plankPath;
  TAlphaAnim* m_plankFade = nullptr;  // the path's
  TDelayAnim* m_plankHold = nullptr;  // the path's
  int32_t m_NumTries = 0;
};
