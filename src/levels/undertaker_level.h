#pragma once
// The undertaker's torn poster, seen close. The player first mends it by placing the
// scrap ("TOOL_UndertakerScrap") into its ripped gap; once the screen set's script has
// declared the poster complete ("G_UndertakerPosterComplete"), the player cuts the
// undertaker out with the knife ("TOOL_TCKnife") along a hidden outline on a trace board.
// The board's own strokes stay hidden: the level stamps visible knife cuts where they go.
// Half a second after the cut-out the game moves to the dollmaker's exterior, but only
// while the player is still on this screen.
//
// What shows on each entry is rebuilt from the record and the two script values; the
// board's tries and strokes live only as long as the level object.
#include <memory>
#include <string>

#include "core/level_base.h"
#include "core/records/trace_records.h"
#include "platform/vectors.h"

class TBatchSpriteSceneNode;
class TDelayAnim;
class TSceneNode;
class TSketchBoard;
class TTriggerListenerListener;

class TUndertakerLevel : public TBaseLevelSceneGraph {
 public:
  explicit TUndertakerLevel(TUndertakerSaveState* record);
  ~TUndertakerLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void OnUpdate(float dt) override;

  void OnTraceStart() { m_isCutting = true; }
  void OnTraceStop() { m_isCutting = false; }
  void OnTraceReset();
  void OnTraceComplete();
  void OnCanvasPress();
  void OnHintTreePress();
  void OnHintIrisPress();
  void OnCutUpDelaysStop();

  void ApplySaveState();
  void EnableTracing();
  void DisableTracing();
  void PlaceCanvas();
  void CutUpPoster();
  void AddCutSprites();

  TUndertakerSaveState* SaveState() const { return m_saveState; }
  TSketchBoard* Board() const { return m_sketchBoard; }
  TBatchSpriteSceneNode* CutStroke() const { return m_cutStroke; }
  TSceneNode* Canvas() const { return m_canvas; }
  TSceneNode* PosterRipped() const { return m_posterRipped; }
  TSceneNode* PosterReveal() const { return m_posterReveal; }
  TSceneNode* PosterShadow() const { return m_poster; }
  TSceneNode* Trace() const { return m_trace; }
  TBaseSceneNode* HintTree() const { return m_hintTree; }
  TBaseSceneNode* HintIris() const { return m_hintIris; }
  bool CutUpTriggerArmed() const;

 private:
  std::unique_ptr<TUndertakerSaveState> m_PrivateSaveState;
  TUndertakerSaveState* m_saveState;
  TBaseSceneNode* m_MainRoot = nullptr;  // owned by the main-ground layer
  TSceneNode* m_posterRipped = nullptr;
  TSceneNode* m_posterReveal = nullptr;
  TSceneNode* m_poster = nullptr;
  TSketchBoard* m_sketchBoard = nullptr;
  TSceneNode* m_trace = nullptr;
  TBatchSpriteSceneNode* m_cutStroke = nullptr;
  TVec3 m_prevMouse{0, 0, 0};
  TVec3 m_currMouse{0, 0, 0};
  bool m_previouslyCutting = false;
  bool m_isCutting = false;
  TSceneNode* m_papers = nullptr;
  TSceneNode* m_canvas = nullptr;
  TBaseSceneNode* m_hintTree = nullptr;
  TBaseSceneNode* m_hintIris = nullptr;
  std::unique_ptr<TDelayAnim> m_cutUpDelay;
  TTriggerListenerListener* m_cutUpDelayTrigger = nullptr;  // the delay's
};
