#pragma once
// The common ground of the close-ups in which the player traces a hidden outline on a
// sheet with a drawing tool (the paper bridge, the key sketch). Each frame of a stroke
// stamps the brush along the mouse's travel; the stamps are rendered into an off-screen
// canvas the sheet's size. When the stroke ends (a release, or the mouse leaving the
// sheet) the canvas is read back and compared with the sheet's hidden "Trace.png"
// (sketch_compare.h). A failed attempt clears the strokes and marks the record as tried;
// an accepted one is the close-up's own to answer (OnTraceAccepted), usually with
// StartFinalAnim: the finished picture fades in, then a dialog hands over the sketch item,
// and closing that dialog closes the close-up (OnSketchHandedOver follows).
//
// The close-up's thresholds and the way it logs its scores are its own (IsComplete,
// EvaluateAll, EvaluateBlack). Record is its save state, which has m_Tried.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/vectors.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TBatchSpriteSceneNode;
class TDelayAnim;
class TRenderToTextureSceneNode;
class TSceneNode;
struct TSprite;

// What one trace close-up is made of and says.
struct TTraceSheetLook {
  int32_t kind;
  const char* name;     // in log lines
  std::string folder;   // holds Bkg.png, Trace.png and brushstroke.png
  const char* tool;     // the item that draws
  const char* drawSound;
  const char* emptyHandTip;
  const char* wrongItemTip;
  const char* wrongTraceTip;
  const char* dialog;      // hands over the sketch item
  const char* sketchItem;
  // Where a stamp lies from the pointer, and whether it is centred there or placed by its
  // corner.
  float stampOffset;
  bool stampCentred;
  int32_t sketchIndex;  // the achievements' quick sketch of this close-up
  bool quickSketchInCollectorsEditionOnly;
};

template <class Record>
class TTraceSheetVignette : public TCircleVignette {
 public:
  ~TTraceSheetVignette() override;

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
  // The trace's frame against the canvas; the two-sprite form is the comparison itself
  // (sizes that differ change nothing).
  void HowMuchInCommon();
  void HowMuchInCommon(TSprite* trace, TSprite* drawing);
  virtual bool IsComplete() const = 0;
  virtual void EvaluateAll() const = 0;
  virtual void EvaluateBlack() const = 0;
  void OnResetPress();
  void StartFinalAnim();
  void OnFinalAnimStop();
  void ApplySaveState() {}

  Record* SaveState() const { return m_saveState; }
  TBaseSceneNode* DrawArea() const { return m_DrawArea; }
  TBatchSpriteSceneNode* BrushStroke() const { return m_brushStroke; }
  TRenderToTextureSceneNode* Canvas() const { return m_canvas; }
  TSceneNode* TraceImage() const { return m_traceImage; }
  TSceneNode* Background() const { return m_background; }
  bool IsDrawing() const { return m_isDrawing; }
  int32_t NumTries() const { return m_NumTries; }

  float m_match = 0.0f;
  float m_blackMatch = 0.0f;

 protected:
  // The sheet, centred on the close-up's centre.
  static TSceneNode* NewSheet(const TTraceSheetLook& look);
  TTraceSheetVignette(const TTraceSheetLook& look, Record* saveState, TSceneNode* sheet);
  // The picture that fades in over `fadeSeconds` once the trace is accepted, then stays
  // 300 ms before the dialog.
  void SetFinalPicture(TSceneNode* picture, float fadeSeconds);
  // A held item other than the tool, answered by the close-up itself (true) before the
  // general tips.
  virtual bool AnswerOtherItem(const std::string&) { return false; }
  // The trace was good enough, or this was the last attempt; `held` is the item that drew.
  virtual void OnTraceAccepted(const std::string& held) = 0;
  // The sketch's dialog was closed, and the close-up with it.
  virtual void OnSketchHandedOver() = 0;

  const TTraceSheetLook m_look;

 private:
  void CreateObjects();

  bool m_prevDraw = false;
  TVec3 m_prevMouse{0, 0, 0};
  TVec3 m_currMouse{0, 0, 0};
  Record* m_saveState;
  std::unique_ptr<Record> m_ownRecord;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TBatchSpriteSceneNode* m_brushStroke = nullptr;
  TRenderToTextureSceneNode* m_canvas = nullptr;
  TBaseSceneNode* m_DrawArea = nullptr;
  bool m_isDrawing = false;
  TSceneNode* m_traceImage = nullptr;
  std::unique_ptr<TAnimationPath> m_finalPath;
  TAlphaAnim* m_finalFade = nullptr;  // the path's
  TDelayAnim* m_finalHold = nullptr;  // the path's
  int32_t m_NumTries = 0;
};
