#pragma once
// What every chalkboard scene shares: one chalk picture with up to five outlines (hot
// spots), a piece of the same name for each, and, as a rule, a final thought that turns the
// outline into the finished drawing. The pieces wait in the scene's thought bubble, which
// is topped up to five with flotsam pieces that fit nowhere.
//
// A piece, its hot spot and its final thought share one name; the i-th registered hot spot
// is record slot i. A piece is accepted when |hot spot's cumulative angle + its desired
// angle - piece image's angle| < 15 degrees (no wrap-around), or at any angle when it turns
// freely. Placing the last piece marks the scene finished in the record at once; the
// closing sequence starts when the 800 ms place delay (started at the first of a quick
// series of placements, never restarted while it runs) ends.
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TBoundingCircle;
class TCHFinalThought;
class TCHThoughtNode;
class TChalkboardScene;
class TChalkboardThoughtBubble;
class TDelayAnim;
class TLChalkboardSaveState;
class TLChalkboardVignette;
class TVec3;

constexpr int32_t kChalkPuzzleCursor = 13;

class TCHHotSpot : public TBaseSceneNode {
 public:
  TCHHotSpot(TChalkboardScene* scene, const std::string& name, float desiredRotation, float radius);
  // Takes mouse events again.
  void Reset();
  // Ignores the mouse.
  void Disable();
  void OnPress();
  void Press();

  float DesiredRotation() const { return m_desiredRotation; }
  TBoundingCircle* BoundingCircle() const { return m_boundingCircle; }

  TChalkboardScene* m_scene;

 private:
  TBoundingCircle* m_boundingCircle = nullptr;  // the node's
  float m_desiredRotation;
};

class TChalkboardScene : public TSceneNode {
 public:
  TChalkboardScene(TLChalkboardVignette* vignette, int32_t sceneID);
  ~TChalkboardScene() override;

  // The hooks every scene may override; here they do nothing.
  virtual void OnLevelStart() {}
  virtual void OnLevelStop() {}
  virtual void OnReset() {}
  virtual void OnHotSpotComplete(const std::string& /*name*/, bool /*animate*/) {}
  virtual void BeginFinalSequence() {}
  virtual void OnThoughtPickUp(const std::string& /*name*/) {}
  virtual void OnThoughtPutDown(const std::string& /*name*/) {}

  // The registering operations take the vectors over (each may be null).
  TCHHotSpot* RegisterHotSpot(const std::string& name, TVec3* position, float radius, float desiredRotation);
  TCHThoughtNode* RegisterThoughtNode(const std::string& name, const std::string& imagePath, float initialSize,
                                      TVec3* rotSymbolPosition, TVec3* imageAnchor);
  TCHFinalThought* RegisterFinalThought(const std::string& name, const std::string& outlinePath,
                                        const std::string& finalePath, TVec3* position, TVec3* outlineAnchor,
                                        TVec3* finaleAnchor);

  void StartLevel();
  void StopLevel();
  void Reset();
  void ApplySaveState();
  void NextScene();
  void OnFinalSequenceComplete();

  // A piece's press; true when it picked the piece up or put it down.
  bool OnThoughtPress(const std::string& name);
  void OnHotSpotPress(const std::string& name);
  // When the hot spot of the name is visible and under the mouse, presses it: true.
  bool CollideMouseWithHotSpot(const std::string& name);
  bool IsHolding(const std::string& name) const { return m_thoughtHeld == name; }

  // The last piece of the name; null when none.
  TCHThoughtNode* GetThoughtNode(const std::string& name) const;
  // The first hot spot of the name; null (index -1) when none.
  TCHHotSpot* GetHotSpot(const std::string& name) const;
  int32_t GetHotSpotIndex(const std::string& name) const;
  TCHFinalThought* GetFinalThought(const std::string& name) const;

  void ReorderLayers();
  void MoveFinalThoughtsToTopLayer();
  void MoveHotSpotsToTopLayer();
  void MoveBubbleToTopLayer();

  void CheckCompletePassive();
  void CheckComplete();
  void PadWithGarbage();
  void PopulateBubble();
  void MoveThoughtNodesToHotSpots();
  void ConfigureSaveState();
  void ResetHotSpots();
  void ResetThoughtNodes();
  void ResetFinalThoughts();

  TLChalkboardSaveState* SaveState() const;
  TLChalkboardVignette* Vignette() const { return m_vignette; }
  int32_t SceneID() const { return m_sceneID; }
  TChalkboardThoughtBubble* Bubble() const { return m_bubble; }
  const std::string& ThoughtHeld() const { return m_thoughtHeld; }
  void SetThoughtHeld(const std::string& name) { m_thoughtHeld = name; }
  const std::vector<TCHThoughtNode*>& ThoughtNodes() const { return m_thoughtNodes; }
  const std::vector<TCHHotSpot*>& HotSpots() const { return m_hotspots; }
  const std::vector<TCHFinalThought*>& FinalThoughts() const { return m_finalThoughts; }
  TDelayAnim* PlaceThoughtDelay() const { return m_placeThoughtDelay.get(); }

  // The art folder of the scene: "data\Art\Chapter2\Chalkboard_World\Scene" + (ID + 1) + "\".
  std::string ArtFolder() const;
  // The mouse in the scene's own space.
  TVec3 MouseInScene();

 protected:
  std::vector<TCHThoughtNode*> m_thoughtNodes;  // the tree's
  std::vector<TCHHotSpot*> m_hotspots;          // the tree's
  std::vector<TCHFinalThought*> m_finalThoughts;  // the tree's
  std::unique_ptr<TDelayAnim> m_placeThoughtDelay;
  std::unique_ptr<TAlphaAnim> m_fadeIn;
  std::unique_ptr<TAlphaAnim> m_fadeOut;
  TLChalkboardVignette* m_vignette;
  int32_t m_sceneID;
  TChalkboardThoughtBubble* m_bubble = nullptr;  // the tree's
  std::string m_thoughtHeld;
};
