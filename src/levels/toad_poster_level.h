#pragma once
// The toad poster cave: a helmet sends four swinging light beams into the dark. A
// script's "OPEN_HELMET" fades the helmet away and four glowing fairies fly their recorded
// paths (from the cave's animation bank) into four coloured tubes. With all four inside
// the signal game starts: in each of 14 stages one or two of four signal lights come on
// and the player presses the tube of the same index for each; a press on a tube whose
// signal is not lit starts again at stage 0. After the last stage, or a skip with the
// gauge, the fairies leave, the darkness fades, a task step completes and the music gains
// a layer.
//
// Only the three flags and the gauge's charge are kept: a game under way starts again at
// stage 0 on the next entry. The stage delay reaches the level through a trigger that is
// armed only while the player is on the screen.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/skip_level_records.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class TAnimationPath;
class TAnimationTank;
class TBaseAnimation;
class TDelayAnim;
class TFadeHoldFadeAnim;
class TRotateShakeAnim;
class TSceneNode;
class TSkipTimer;
class TToadPosterLevel;
class TTriggerListenerListener;

class TTPPSimonSignal : public TBaseSceneNode {
 public:
  TTPPSimonSignal(TToadPosterLevel* level, int32_t index);
  ~TTPPSimonSignal() override;

  // Lights the signal (when it is not lit) with its sound.
  void Signal(EPsimonDuration duration);
  // Puts a lit signal out, with the pulse emitter when asked.
  void UnSignal(bool withPulse);
  void Reset() { UnSignal(false); }
  float TimeElapsed() const { return 0; }
  bool Signaling() const { return m_signaling; }

  TSceneNode* m_Signal = nullptr;
  TBaseSceneNode* m_Pulse = nullptr;

 private:
  TToadPosterLevel* m_Level;
  int32_t m_Index;
  std::unique_ptr<TAlphaAnim> m_LightAnim;
  std::unique_ptr<TAlphaAnim> m_UnlightAnim;
  bool m_signaling = false;
};

class TTPTuber : public TBaseSceneNode {
 public:
  TTPTuber(TToadPosterLevel* level, int32_t index);
  ~TTPTuber() override;

  void OnTuberPress();
  // A good press pulses the glow (whose hold shakes the tube); a bad one shakes the tube
  // and blows the fail bubbles.
  void ShakeAndBake(bool good);
  void StopAnimations();

  TSceneNode* m_Tuber = nullptr;
  TSceneNode* m_Glow = nullptr;
  TBaseSceneNode* m_Bubbles = nullptr;
  std::unique_ptr<TRotateShakeAnim> m_Shake;
  std::unique_ptr<TFadeHoldFadeAnim> m_GlowPulse;

 private:
  TToadPosterLevel* m_Level;
  int32_t m_Index;
};

class TTPFairy : public TBaseSceneNode {
 public:
  TTPFairy(TToadPosterLevel* level, int32_t id, TAnimationTank* tank);
  ~TTPFairy() override;

  void GoToTube();
  void LeaveTube();
  void Meander();
  void Hide(bool animated);
  void Show(bool animated);
  // Each binds the bank's path of this fairy to the fairy node; false when the bank has
  // none.
  bool SetGoToTubePath(TAnimationTank* tank);
  bool SetLeaveTubePath(TAnimationTank* tank);
  bool SetMeanderPath(TAnimationTank* tank);
  // Disarms the path triggers and stops the paths (the bank owns them).
  void PrepDestroyFairy();

  int32_t ID() const { return m_ID; }
  TBaseAnimation* GoToTubePath() const { return m_GoToTube; }
  TBaseAnimation* LeaveTubePath() const { return m_LeaveTube; }
  TBaseAnimation* MeanderPath() const { return m_Meander; }

  TSceneNode* m_Fairy = nullptr;
  TSceneNode* m_Glow = nullptr;
  TBaseSceneNode* m_Trail = nullptr;
  std::unique_ptr<TAlphaPulsateAnim> m_GlowPulse;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  std::unique_ptr<TDelayAnim> m_LeaveDelay;

 private:
  void OnGoToTubeStop();
  void OnLeaveTubeStop();
  void OnLeaveDelayStop();

  TToadPosterLevel* m_Level;
  int32_t m_ID;
  TBaseAnimation* m_GoToTube = nullptr;  // the bank's
  TBaseAnimation* m_LeaveTube = nullptr;
  TBaseAnimation* m_Meander = nullptr;
  TTriggerListenerListener* m_GoToTubeTrigger = nullptr;  // owned by the bank's paths
  TTriggerListenerListener* m_LeaveTubeTrigger = nullptr;
  TTriggerListenerListener* m_MeanderTrigger = nullptr;
  bool m_Armed = true;
};

class TTPHelmet : public TBaseSceneNode {
 public:
  explicit TTPHelmet(TToadPosterLevel* level);
  ~TTPHelmet() override;

  void StartBeams();
  void StopBeams();
  // Fades the helmet away (at once without animation); the beams stop once it is gone.
  void FadeOut(bool animated);
  void OnUpdate(float frameTime) override;
  void StopAnimations();

  TBaseSceneNode* m_Bubbles = nullptr;
  TSceneNode* m_HelmLight = nullptr;
  std::array<TSceneNode*, 4> m_BeamLights{};
  std::array<TSceneNode*, 4> m_Beams{};
  std::array<std::unique_ptr<TAnimationPath>, 4> m_BeamPaths;
  std::unique_ptr<TAlphaAnim> m_Fade;

 private:
  TToadPosterLevel* m_Level;
};

class TToadPosterLevel : public TBaseLevelSceneGraph {
 public:
  static constexpr int32_t kFairyCount = 4;

  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TToadPosterLevel(TToadPosterSaveState* record);
  ~TToadPosterLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void OnUpdate(float dt) override;
  // "OPEN_HELMET" only; every other name is ignored.
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;

  void ApplySaveState();
  void OpenHelmet();
  void OnHelmetOpened();
  void StartPsimon();
  void StopPsimon();
  void ResetPsimon();
  void ProcessStage(const TTPPSimonStage& stage);
  bool IsStageComplete() const;
  void OnAdvanceToNextStage();
  void OnTuberPress(int32_t index);
  void OnTuberGoodPress(int32_t index, float time);
  void OnTuberBadPress();
  void OnPsimonCompleted(bool success);
  void ReleaseLights();
  void OnFairyInTube();
  void OnFairyReleased(int32_t id);
  TTPPSimonSignal* GetSignals(int32_t index) const;
  void EnableSkip();
  void SetSkipActive(bool value);
  void OnSkip();

  TToadPosterSaveState* SaveState() const { return m_SaveState; }
  bool StageTriggerArmed() const;
  bool Destroying() const { return m_Destroying; }
  int32_t FairiesInTube() const { return m_fairiesInTube; }

  TBaseSceneNode* m_FrontRoot = nullptr;  // owned by the layers
  TBaseSceneNode* m_mainRoot = nullptr;
  TBaseSceneNode* m_BackRoot = nullptr;
  std::array<TTPTuber*, 4> m_tubers{};
  std::array<TTPPSimonSignal*, 4> m_signals{};
  std::unique_ptr<TDelayAnim> m_stageDelay;
  TTriggerListenerListener* m_stageDelayTrigger = nullptr;  // owned by the delay
  TTPHelmet* m_helmet = nullptr;
  std::array<TTPFairy*, kFairyCount> m_fairy{};
  std::unique_ptr<TAnimationTank> m_fairyTank;
  int32_t m_fairiesInTube = 0;
  TSkipTimer* m_skipTimer = nullptr;

 private:
  std::unique_ptr<TToadPosterSaveState> m_PrivateSaveState;
  TToadPosterSaveState* m_SaveState;
  bool m_Destroying = false;
};
