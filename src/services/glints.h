#pragma once
// Glints, the hint sparkles: every 4 to 5 seconds the manager picks one group of glints
// and every active glint of it flashes a small sparkle (0.5 s: fade in, hold, fade out,
// a third each) over something the player may still use.
//
// A glint is named by an item id and a group id; an empty group id everywhere stands for
// the group whose id is the item id. Ids compare exactly. A glint follows an item of the
// current screen set (level glint), a fixed point (position glint) or a node of a
// vignette, optionally seen through a 3-D camera (vignette glint).
//
// The pick never repeats the previous period's group unless it is the only one that can
// sparkle. The period and the pick draw from the process-wide random source.
//
// The period timer belongs to the engine's timer manager (ActiveTimerManager), which
// steps it with the frame time; without one the manager keeps a timer of its own, which
// nobody steps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TCamera;
class TFadeHoldFadeAnim;
class TTimer;

// An item of the current screen set as a level glint sees it.
struct TGlintItemState {
  bool active = false;             // the item's active flag
  bool inCurrentLocation = false;  // its location is the screen set's current one
  float x = 0;                     // its position in design units
  float y = 0;
};

// What level glints reach in the game core; unset, no item is found.
struct TGlintHooks {
  // False when the current screen set has no item of that id.
  std::function<bool(const std::string& itemID, TGlintItemState& state)> LevelItem;
};
extern TGlintHooks GlintHooks;

class TGlintNode : public TSceneNode {
 public:
  static constexpr float kThirdMs = 500.0f / 3.0f;

  TGlintNode(const std::string& itemID, const std::string& groupID);
  ~TGlintNode() override;

  virtual bool IsActiveEx() { return m_active; }
  virtual void UpdatePosition() {}
  // Shows the node and starts its sparkle.
  void Sparkle();
  // The sparkle's end: alpha 0, hidden.
  void OnFadeStop();
  // The group the glint belongs to: its group id, or its item id when that is empty.
  const std::string& GroupKey() const { return m_groupID.empty() ? m_itemID : m_groupID; }

  std::unique_ptr<TFadeHoldFadeAnim> m_fade;
  bool m_active = true;
  std::string m_itemID;
  std::string m_groupID;
};

class TLevelGlintNode : public TGlintNode {
 public:
  TLevelGlintNode(const std::string& itemID, const std::string& groupID);
  // The item exists and is active, the glint is active, and the item is in the current
  // location.
  bool IsActiveEx() override;
  void UpdatePosition() override;
};

class TPositionGlintNode : public TGlintNode {
 public:
  TPositionGlintNode(const std::string& itemID, const std::string& groupID, float x, float y);
  void UpdatePosition() override;

  float m_x;
  float m_y;
};

class TVignetteGlintNode : public TGlintNode {
 public:
  // Takes the offset over; the node and the camera are followed, not owned.
  TVignetteGlintNode(const std::string& itemID, const std::string& groupID, TBaseSceneNode* sceneNode,
                     std::unique_ptr<TVec3> offset, TCamera* camera);
  bool IsActiveEx() override;
  // The followed node's anchor (plus the offset) through its world matrix; with a
  // camera, projected to the screen.
  void UpdatePosition() override;

  TBaseSceneNode* m_sceneNode;  // not owned
  std::unique_ptr<TVec3> m_offset;
  TCamera* m_Camera;  // not owned
};

class TGlintGroup {
 public:
  explicit TGlintGroup(std::string groupID) : m_groupID(std::move(groupID)) {}
  ~TGlintGroup();
  TGlintGroup(const TGlintGroup&) = delete;
  TGlintGroup& operator=(const TGlintGroup&) = delete;

  // Active, with a glint that can sparkle now.
  bool IsEligible() const;

  bool m_active = true;
  // Owned; a glint is parented to the manager's root from its first sparkle on, and the
  // group frees it after taking it out of there.
  std::vector<TGlintNode*> m_glintNodes;
  std::string m_groupID;
};

class TGlintManager {
 public:
  // The root of the sparkles is added under the parent (when one is given).
  explicit TGlintManager(TBaseSceneNode* parent);
  virtual ~TGlintManager();
  TGlintManager(const TGlintManager&) = delete;
  TGlintManager& operator=(const TGlintManager&) = delete;

  // Frees every group, restarts the period, forgets the picks.
  void Reset();
  // A new screen set has been read.
  void OnLevelChanged() { Reset(); }
  void Initialize() {}
  void UpdateGlintNodes() {}

  int32_t FindGlintGroup(const std::string& groupID) const;
  TGlintNode* FindGlint(const std::string& itemID, const std::string& groupID) const;
  // -1 when the group exists, else the new active group's index.
  int32_t AddGlintGroup(const std::string& groupID);
  void RemoveGlintGroup(const std::string& groupID);
  bool IsGlintGroupActive(const std::string& groupID) const;
  void SetGlintGroupActive(const std::string& groupID, bool active);
  // Takes the glint over into its group, made when missing.
  void AddGlintNode(TGlintNode* glint);
  void AddLevelGlint(const std::string& itemID, const std::string& groupID);
  void AddPositionGlint(const std::string& itemID, const std::string& groupID, float x, float y, bool loadNow);
  void AddVignetteGlint(const std::string& itemID, const std::string& groupID, TBaseSceneNode* sceneNode,
                        std::unique_ptr<TVec3> offset, bool loadNow, TCamera* camera);
  void AddVignetteGlint(const std::string& itemID, TBaseSceneNode* sceneNode, std::unique_ptr<TVec3> offset,
                        bool loadNow, TCamera* camera);
  void RemoveGlint(const std::string& itemID, const std::string& groupID);
  bool IsGlintActive(const std::string& itemID, const std::string& groupID) const;
  void SetGlintActive(const std::string& itemID, const std::string& groupID, bool active);
  bool HasActiveGlintGroup() const;

  // The frame's step: disabled, the period starts afresh; when the period is over a
  // group is picked, its glints sparkle and a new period begins.
  virtual void Update(bool enabled);
  void SelectGlintGroup();
  void GenerateGlints();
  void LoadImageIntoVRAM();
  void UnloadImageFromVRAM();
  // A whole number of milliseconds 4000 .. 5000, in seconds.
  static float GetGlintTimeMS();

  TTimer* Timer() const { return m_timer; }

  std::vector<std::unique_ptr<TGlintGroup>> m_glintGroups;
  TTimer* m_timer;
  TBaseSceneNode* m_root;  // owned
  int32_t m_currGlintGroup = -1;
  int32_t m_lastGlintGroup = -1;

 private:
  std::unique_ptr<TTimer> m_ownTimer;  // only without the engine's timer manager
};
