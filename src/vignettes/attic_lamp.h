#pragma once
// Kind 30, "CRAttic": the attic above the children's room, full screen beside the living
// scene. The lamplighter sketch placed on the floor, the lamp or the hatch comes to life: its
// clip plays (the hatch takes no click meanwhile), then the lamp shows lit at once, motes and
// moths fly and "G_CRAtticCompleted" is set. The hatch leads back to the children's room.
//
// The record is never completed, so the attic is rebuilt from it whenever its screen set
// loads. That build runs on the loading thread: a placed lamp shows its sketch and its light
// there, but what reaches the profile or starts to move (the task step, the value, the
// emitters) is owed to the main thread and runs at the first open.
#include <memory>

#include "core/deferred_effects.h"
#include "core/records/closeups_three_records.h"
#include "vignettes/vignette_frames.h"

class TBaseSceneNode;
class TDelayAnim;
class TSceneNode;
class TVideoSceneNode;

class TCRAtticVignette : public TPersistentVignette {
 public:
  // Without a record (none from the profile) the attic keeps one of its own.
  explicit TCRAtticVignette(TCRAtticSaveState* saveState);
  ~TCRAtticVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;

  void OnLampHotSpotPress();
  void OnLampPress();
  void OnExitPress();
  void OnVideoComplete();
  // Shows the sketch, completes the step and notes the lamp placed; with animate the sounds
  // and the clip follow and the hatch waits for the clip's end.
  void PlaceLamp(bool animate);
  // The light at full opacity at once, both emitters running, the hatch open, the value set.
  void OnLampLit();
  void TakeLamp();

  TCRAtticSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;  // the tree's, from here down
  TSceneNode* m_background = nullptr;
  TBaseSceneNode* m_lampSketchHotSpot = nullptr;
  TBaseSceneNode* m_lamp = nullptr;
  TSceneNode* m_lampLight = nullptr;
  TSceneNode* m_lampSketch = nullptr;
  TBaseSceneNode* m_exit = nullptr;
  TVideoSceneNode* m_lampVideo = nullptr;
  TBaseSceneNode* m_emitterMotes = nullptr;
  TBaseSceneNode* m_emitterMoths = nullptr;
  std::unique_ptr<TDelayAnim> m_delaySound;
  TDeferredEffects m_Deferred;

 private:
  void CreateObjects();
  void ApplySaveState();
  // The sketch or "debug" on the cursor is used up by placing the lamp.
  bool UseHeldSketch(const std::string& held);
  void StartEmitters();
  std::unique_ptr<TCRAtticSaveState> m_ownRecord;
};
