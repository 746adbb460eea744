#pragma once
// Two close-up levels whose whole behaviour is one trace board:
//   TIrisPhoenixLevel      "Beacon3Iris.level": the phoenix traced with the crayon, the
//                          strokes shown as flames (or as brush sprites where the graphics
//                          chip work-around is in force); the finished phoenix shows the
//                          scene item "PhoenixFull". Quick sketch 7.
//   TToadPosterCloseLevel  "ToadClose.level": once the poster's flap is torn, the frog
//                          traced with charcoal becomes the item "TOOL_TPFrogSketch".
//                          Quick sketch 3.
// A sketch counts for the quick-sketch achievement only when no stroke of it was ever
// wiped in this profile (the record's Tried flag, which only ever becomes true).
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/trace_records.h"

class TSketchBoard;

class TIrisPhoenixLevel : public TBaseLevelSceneGraph {
 public:
  explicit TIrisPhoenixLevel(TIrisPhoenixSaveState* record);
  ~TIrisPhoenixLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void OnUpdate(float dt) override;
  // "STARTPHOENIXDRAW" (any letter case) lets the board take strokes.
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;
  void OnDrawComplete();
  void OnDrawWrong();

  TIrisPhoenixSaveState* SaveState() const { return m_SaveState; }
  TSketchBoard* Board() const { return m_DrawArea; }

 private:
  std::unique_ptr<TIrisPhoenixSaveState> m_PrivateSaveState;
  TIrisPhoenixSaveState* m_SaveState;
  TBaseSceneNode* m_Root = nullptr;  // owned by the main-ground layer
  TSketchBoard* m_DrawArea = nullptr;
};

class TToadPosterCloseLevel : public TBaseLevelSceneGraph {
 public:
  explicit TToadPosterCloseLevel(TToadPosterCloseSaveState* record);
  ~TToadPosterCloseLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void OnUpdate(float dt) override;
  // "TEAR_FLAP" shows the board, "KILL_FROG" hides it; names are compared as given.
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;
  void ApplySaveState();
  void ActivateSketch();
  void OnSketchComplete();
  void OnSketchWrong();

  TToadPosterCloseSaveState* SaveState() const { return m_saveState; }
  TSketchBoard* Board() const { return m_drawArea; }

 private:
  std::unique_ptr<TToadPosterCloseSaveState> m_PrivateSaveState;
  TToadPosterCloseSaveState* m_saveState;
  TSketchBoard* m_drawArea = nullptr;
  TBaseSceneNode* m_mainRoot = nullptr;  // owned by the main-ground layer
};
