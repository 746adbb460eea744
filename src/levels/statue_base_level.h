#pragma once
// The statue base: a band of four marionettes at the foot of a statue. Three drop in
// together in an entrance clip on the first visit; the horn player is placed later by the
// script ("PLACE_MUPPET"). Given its instrument ("PLACE_VIOLIN" ...) a marionette plays a
// short clip with its sound while the music pauses; "PUSH_VIOLIN" ... pushes it aside.
// While any of the band's clips runs, the screen set's clickable areas of the band are
// off.
#include <memory>
#include <string>
#include <vector>

#include "core/level_base.h"
#include "core/records/periphery_records.h"
#include "scene/nodes/base_scene_node.h"

class TSceneNode;
class TVideoSceneNode;
class TDelayAnim;
class TStatueBaseLevel;

// One marionette: shows one of its five parts at a time.
class TStatueBaseMuppet : public TBaseSceneNode {
 public:
  enum EPart { EPartNone, EPartRoot, EPartPlayRoot, EPartDropVid, EPartPlayVid, EPartPushVid };

  TStatueBaseMuppet(TStatueBaseLevel* level, EMuppet id);
  ~TStatueBaseMuppet() override;

  void Reset() { Show(EPartNone); }
  void Drop(bool animated);
  void PlaceInstrument(bool animated);
  void PlayMusic(bool animated);
  void Push();
  // Stops the clips without their end steps (the screen is left or the level goes).
  void StopVideos();

  void OnDropVidStop();
  void OnPlayVidStop();
  void OnPushVidStop();

  EMuppet Id() const { return m_id; }
  EPart Shown() const { return m_shown; }
  TVideoSceneNode* DropVid() const { return m_dropVid; }
  TVideoSceneNode* PlayVid() const { return m_playVid; }
  TVideoSceneNode* PushVid() const { return m_pushVid; }
  // The screen set's clickable area (and glint group) of the marionette.
  const char* ClickArea() const;
  bool AnyVideoPlaying() const;

  TSceneNode* m_root = nullptr;      // children of the marionette
  TSceneNode* m_playRoot = nullptr;
  TVideoSceneNode* m_dropVid = nullptr;  // horn player only
  TVideoSceneNode* m_playVid = nullptr;
  TVideoSceneNode* m_pushVid = nullptr;

 private:
  void Show(EPart part);
  void PlayClip(TVideoSceneNode* clip);

  TStatueBaseLevel* m_level;
  EMuppet m_id;
  EPart m_shown = EPartNone;
  std::unique_ptr<TDelayAnim> m_playAudioDelay;
};

class TStatueBaseLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TStatueBaseLevel(TStatueBaseSaveState* record);
  ~TStatueBaseLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override;

  void ApplySaveState();
  // Sets the band's clickable areas by the record; all off when not enabled.
  void EnableMouse(bool enabled);
  void OnDropStop();
  void OnMuppetDrop(EMuppet id);
  void OnMuppetPlaceInstrument(EMuppet id);
  void OnMuppetVidStart() { EnableMouse(false); }
  void OnMuppetVidStop() { EnableMouse(true); }
  // True while the screen is being left: the clips' stops then run no game steps.
  bool Leaving() const { return m_Leaving; }

  TStatueBaseSaveState* SaveState() const { return m_saveState; }
  TStatueBaseMuppet* Muppet(EMuppet id) const { return m_muppets[id]; }

  TBaseSceneNode* m_muppetRoot = nullptr;  // owned by the main-ground layer
  TStatueBaseMuppet* m_muppets[ENumMuppets] = {};
  TVideoSceneNode* m_dropVid = nullptr;  // the three's entrance; child of the root after them

 private:
  void CreateObjects();

  std::unique_ptr<TStatueBaseSaveState> m_PrivateSaveState;
  TStatueBaseSaveState* m_saveState;
  bool m_Leaving = false;
};
