#pragma once
// The sea of the pirate card: three sharks crossing the card endlessly, each crossing in a
// random one of five depth lanes, from a random side, at a random speed, until the cannon
// ball hits them; and five wave bands that sway and bob, and scroll once during the
// voyage. The lanes are the level's lane nodes, placed between the wave bands, so a shark
// in a far lane is partly hidden by the nearer waves. Lane 0 is the nearest.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TImageScrollingAnim;
class TPirateCardLevel;
class TPirateCardLevelSaveState;
class TPirateCardSharkManager;
class TTriggerListenerListener;
class TVectorTimePathAnim;

class TPirateCardShark : public TSceneNode {
 public:
  // The image "shark<ID>.png" with a hit volume of its frame; not in any lane yet.
  TPirateCardShark(int32_t id, TPirateCardSharkManager* manager);
  ~TPirateCardShark() override;

  // Disarms the crossing's restart before the node goes.
  void PrepDestroy() override;

  // One crossing from the start point by the distance along x (positive: to the right,
  // drawn flipped) in the duration; at its end the manager starts the next one.
  void StartLinePathAnim(const TVec3& start, float distance, float durationMs);
  void OnVectorPathFinished();
  // Stops the bob and the crossing without a new crossing following.
  void StopAllAnimations();
  void PauseAllAnimations();
  void UnpauseAllAnimations();
  // Stops, then fades out in half a second and hides.
  void KillShark();

  int32_t ID() const { return m_ID; }
  int32_t CurrentLayer() const { return m_CurrentLayer; }
  void SetCurrentLayer(int32_t lane) { m_CurrentLayer = lane; }
  bool IsArmed() const;
  TVectorTimePathAnim* CrossingAnim() const { return m_VectorPathAnim.get(); }
  TAlphaAnim* FadeOutAnim() const { return m_FadeOutAnim.get(); }

  TPirateCardSharkManager* m_PirateCardSharkManager;  // owner
  int32_t m_ID;
  int32_t m_CurrentLayer = -1;
  std::unique_ptr<TVectorTimePathAnim> m_VectorPathAnim;
  std::unique_ptr<TVectorTimePathAnim> m_BobAnim;
  TTriggerListenerListener* m_TriggerOnVectorPathAnimFinishedListener;  // owned by the crossing
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
};

class TPirateCardSharkManager {
 public:
  static constexpr int32_t kNumLanes = 5;

  // Puts sharks 1, 2 and 3 into lanes 1, 2 and 3 through the level; every lane open.
  explicit TPirateCardSharkManager(TPirateCardLevel* level);
  ~TPirateCardSharkManager();
  TPirateCardSharkManager(const TPirateCardSharkManager&) = delete;
  TPirateCardSharkManager& operator=(const TPirateCardSharkManager&) = delete;

  // Killed sharks are stopped and hidden.
  void ApplySaveState();
  // Frees the shark's lane, draws a new crossing, moves the shark into its lane and
  // starts it. IDs outside 1..3 are ignored.
  void StartSharkAnimation(int32_t id);
  void StopSharkAnimation(int32_t id);
  void PauseSharkAnimation(int32_t id);
  void UnpauseSharkAnimation(int32_t id);
  // The first shark (1, 2, 3) not killed in the record whose hit volume holds the
  // point; none when no shark does.
  TPirateCardShark* CheckCollisionWithShark(const TVec3& position);
  void PrepDestroy();

  // A random open lane, taken: from a random lane onwards to the first open one.
  int32_t GetRandomLayer();
  // Lane, start point, distance (+1024 from the left, -1024 from the right) and a
  // duration of 9 to 15 s.
  void GetRandomStartParam(int32_t& lane, TVec3& start, float& distance, float& durationMs);

  TPirateCardShark* GetShark(int32_t id) const;
  bool IsLaneOpen(int32_t lane) const { return m_SharkLayerIsOpen[static_cast<size_t>(lane)]; }
  TPirateCardLevel* Level() const { return m_PirateCardLevel; }
  TPirateCardLevelSaveState* SaveState() const { return m_SaveState; }

  TPirateCardLevel* m_PirateCardLevel;
  TPirateCardLevelSaveState* m_SaveState;  // not owned
  // Sharks 1..3 at [0..2], owned: each sits in a lane node of the level's tree, and
  // freeing it takes it out of there, so the manager must go before the tree.
  std::array<TPirateCardShark*, 3> m_Shark{};
  std::array<TVec3, kNumLanes> m_SharkLeftPosition;
  std::array<TVec3, kNumLanes> m_SharkRightPosition;
  std::array<bool, kNumLanes> m_SharkLayerIsOpen{};
};

class TPirateCardWave : public TBaseSceneNode {
 public:
  // A band "wave<ID>.png" at the position, with a hidden second copy for the scrolling.
  TPirateCardWave(int32_t id, const TVec3& position);
  ~TPirateCardWave() override;

  void StartWaveAnimation();
  // Starts the scrolling (nothing while it runs) and shows the second copy.
  void StartSailAnim();
  void StopAllAnimations();
  void PauseAllAnimations();
  void UnpauseallAnimations();

  int32_t m_ID;
  TSceneNode* m_Wave1;  // child
  TSceneNode* m_Wave2;  // child
  std::unique_ptr<TVectorTimePathAnim> m_UpDownAnim;
  std::unique_ptr<TVectorTimePathAnim> m_LeftRightAnim;
  std::unique_ptr<TImageScrollingAnim> m_ScrollingAnim;
};
