#pragma once
// The help button and the charging skip gauge at the top of a puzzle, as one node. The
// gauge charges while a skip state is bound, charging is on and the node is visible (a
// hidden tree is not updated); once full a press skips the puzzle. The charge lives in
// the bound TSkipTimerSaveState, part of the puzzle's save record, so it survives saving.
#include <cstdint>
#include <functional>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TSceneNode;
class TStencilSceneNode;
class TSkipTimerSaveState;
class TParticleEmitter;

class TSkipTimer : public TBaseSceneNode {
 public:
  using TSkipCallBack = std::function<void()>;

  TSkipTimer(const std::string& dialogID, TSkipTimerSaveState* saveState, TSkipCallBack skipCallBack,
             TBaseSceneNode* parent);
  ~TSkipTimer() override;

  // Binds a skip state (none allowed); a bound one shows or hides the buttons.
  void SetSaveState(TSkipTimerSaveState* saveState);
  void SetSkipActive(bool active);
  void SetIsExecutingMouseEvents(bool value);
  void OnSkip();

  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;

  TSkipTimerSaveState* SaveState() const { return m_skipSaveState; }
  const std::string& DialogID() const { return m_DialogID; }
  // The left fraction of the filler that shows.
  float FillerFraction() const { return m_FillerFraction; }

  TSceneNode* m_HelpButton = nullptr;
  TSceneNode* m_HelpRollover = nullptr;
  TSceneNode* m_skipButton = nullptr;
  TBaseSceneNode* m_skipFillerRoot = nullptr;
  TStencilSceneNode* m_skipStencil = nullptr;
  TSceneNode* m_skipFiller = nullptr;
  TSceneNode* m_skipRollover = nullptr;
  TBaseSceneNode* m_skipEmitter = nullptr;

 private:
  void SetFiller(float fraction);
  void StartEmitter();
  void OnHelpRelease();
  void OnSkipPress();

  TSkipTimerSaveState* m_skipSaveState = nullptr;  // the record's, not owned
  TSkipCallBack m_SkipCallBackFunction;
  std::string m_DialogID;
  std::string m_EmitterName;
  float m_FillerFraction = 0.0f;
};
