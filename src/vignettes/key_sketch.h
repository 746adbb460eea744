#pragma once
// Kind 42, "LKeySketch": a sheet in the tree room on which the player traces a key with
// the charcoal. Each frame of a stroke stamps the brush along the mouse's travel; the
// stamps are rendered into an off-screen canvas the sheet's size. When the stroke ends (a
// release, or the mouse leaving the sheet) the canvas is compared with a hidden template
// (sketch_compare.h). A good enough trace, or the third attempt since the close-up was
// built, completes the sketch: the charcoal is used up, the finished key fades in, and a
// dialog hands over the key sketch; closing that dialog closes the close-up and tells the
// tree room ("KeySketchDone").
//
// Completion is recorded at the evaluation, so the close-up is not built again even when
// the game ends before the dialog is read (the queued dialog keeps its item in the
// progress file). Tried (saved) only withholds the collector's quick-sketch report.
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/window_records.h"
#include "platform/vectors.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TBatchSpriteSceneNode;
class TDelayAnim;
class TRenderToTextureSceneNode;
class TSceneNode;
struct TSprite;

class TLKeySketchVignette : public TCircleVignette {
 public:
  explicit TLKeySketchVignette(TLKeySketchSaveState* saveState);
  ~TLKeySketchVignette() override;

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
  // The template's frame against the canvas; the two-sprite form is the comparison
  // itself (sizes that differ change nothing).
  void HowMuchInCommon();
  void HowMuchInCommon(TSprite* templateSprite, TSprite* drawing);
  bool IsComplete() const;
  void EvaluateAll() const;
  void EvaluateBlack() const;
  void OnResetPress();
  void StartFinalAnim();
  void OnFinalAnimStop();
  void ApplySaveState() {}

  TLKeySketchSaveState* SaveState() const { return m_saveState; }
  TBaseSceneNode* DrawArea() const { return m_DrawArea; }
  TBatchSpriteSceneNode* BrushStroke() const { return m_brushStroke; }
  TRenderToTextureSceneNode* Canvas() const { return m_canvas; }
  TSceneNode* TraceImage() const { return m_traceImage; }
  TSceneNode* Background() const { return m_background; }
  TSceneNode* Key() const { return m_Key; }
  bool IsDrawing() const { return m_isDrawing; }
  int32_t NumTries() const { return m_NumTries; }

  float m_match = 0.0f;
  float m_blackMatch = 0.0f;

 private:
  TLKeySketchVignette(TLKeySketchSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimations();

  bool m_prevDraw = false;
  TVec3 m_prevMouse{0, 0, 0};
  TVec3 m_currMouse{0, 0, 0};
  TLKeySketchSaveState* m_saveState;
  std::unique_ptr<TLKeySketchSaveState> m_ownRecord;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TBatchSpriteSceneNode* m_brushStroke = nullptr;
  TRenderToTextureSceneNode* m_canvas = nullptr;
  TBaseSceneNode* m_DrawArea = nullptr;
  bool m_isDrawing = false;
  TSceneNode* m_traceImage = nullptr;
  TSceneNode* m_Key = nullptr;
  std::unique_ptr<TAnimationPath> m_KeyPath;
  TAlphaAnim* m_KeyFade = nullptr;  // the path's
  TDelayAnim* m_KeyHold = nullptr;  // the path's
  int32_t m_NumTries = 0;
};
