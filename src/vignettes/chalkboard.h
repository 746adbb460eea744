#pragma once
// Kind 25, "Chalkboard": the chalkboard world, a full-screen persistent close-up holding
// eleven chalk scenes and showing one at a time under m_sceneRoot. In each scene the
// player drops chalk pieces on their outlines; when a scene is finished it plays its
// closing sequence and the board moves on to the next one (scenes 8 to 10 have no pieces,
// so the board stays on scene 8). A strip along the bottom edge leaves for the map room.
//
// Building the board (on the loading thread) only picks the first unfinished scene from
// the record; that scene is put in the tree, uploaded and started on the main thread, when
// the close-up is loaded into video memory (or, failing that, when it first opens).
#include <array>
#include <cstdint>
#include <memory>

#include "core/records/chalkboard_records.h"
#include "vignettes/vignette_frames.h"

class TBaseSceneNode;
class TChalkboardScene;
class TSceneNode;

class TLChalkboardVignette : public TPersistentVignette {
 public:
  explicit TLChalkboardVignette(TLChalkboardSaveState* saveState);
  ~TLChalkboardVignette() override;

  void OnLoadToVRAM() override;
  void OnVignetteOpened() override;
  void OnVignetteClosed() override;

  // Nothing when the index is the one shown or outside 0..10.
  void GoToScene(int32_t index);
  // Clears the record's piece slots, then the next scene (never past 10).
  void GoToNextScene();
  void OnExitPress();

  TLChalkboardSaveState* SaveState() const { return m_saveState; }
  TChalkboardScene* Scenes(int32_t index) const;
  int32_t CurrentSceneID() const { return m_currSceneID; }
  // The scene the record asks for, not started yet (-1: none).
  int32_t PendingSceneID() const { return m_pendingSceneID; }

  TLChalkboardSaveState* m_saveState;
  // Nodes belong to the tree.
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TBaseSceneNode* m_sceneRoot = nullptr;
  TBaseSceneNode* m_Exit = nullptr;
  TSceneNode* m_Iris = nullptr;
  TSceneNode* m_Crown = nullptr;
  int32_t m_currSceneID = -1;

 private:
  void CreateObjects();
  void CreateScenes();
  void CreateAnimations() {}
  void ApplySaveState();
  void StartPendingScene();

  // Held here, not by the tree: only the scene shown hangs under m_sceneRoot.
  std::array<std::unique_ptr<TChalkboardScene>, kChalkboardSceneCount> m_Scenes;
  int32_t m_pendingSceneID = -1;
  std::unique_ptr<TLChalkboardSaveState> m_ownRecord;
};
