#pragma once
// Sequences of animations.
//
// TAnimationPath plays its path nodes one after another: a node starts its animations
// together (or, when the path reaches it by itself, one of them picked at random), and the
// path moves on when the node's leading animation has stopped, whatever the node's other
// animations are doing. Nodes without animations are passed over. The path is stored
// with its nodes and rebuilt from stored animation streams.
//
// TTimeAnimationPath is one time animation whose run is shared among its parts, each
// taking its share of the summed durations; it evaluates every part on every step with
// unshaped values (the parts' own ease and limits play no part), so the whole sequence
// can be eased, looped, bounced or scrubbed as one. The parts never run in the engine.
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/animation/time_animation.h"

// Registers the decoding constructor of the path with the animation decoder.
void RegisterAnimSequenceDecoders();

class TAnimationPathNode {
 public:
  // A node holding that one animation.
  TAnimationPathNode(TBaseAnimation* animation, bool disposeAnimationsOnDestroy);
  explicit TAnimationPathNode(bool disposeAnimationsOnDestroy);
  // The same two flags and a clone of each animation, in order.
  TAnimationPathNode(const TAnimationPathNode& source);
  TAnimationPathNode& operator=(const TAnimationPathNode&) = delete;
  // Frees the animations when it owns them (else only forgets them).
  ~TAnimationPathNode();
  std::unique_ptr<TAnimationPathNode> Clone() const { return std::make_unique<TAnimationPathNode>(*this); }

  void AddAnimation(TBaseAnimation* animation) { m_Animations.push_back(animation); }
  // Null when empty, else a uniformly random entry.
  TBaseAnimation* GetRandomAnimation() const;
  void SetIsPaused(bool paused);
  void SetSceneNode(TBaseSceneNode* node);
  void StopAnimations();
  void Render(int32_t screenWidth, int32_t screenHeight, TMatrix* matrix);
  // Frees every animation and empties the list.
  void DisposeAnimations();
  // The animation count, each saved animation, the random flag and the dispose flag.
  void Encode(TBinaryWriter& out) const;
  // Appends the rebuilt animations, then takes the stored flags.
  void Decode(TBinaryReader& in);

  std::vector<TBaseAnimation*> m_Animations;  // owned while m_DisposeAnimationsOnDestroy holds
  bool m_DisposeAnimationsOnDestroy;
  bool m_RandomlySelectAnimation = false;

 private:
  // The animations this node made itself (clones and decoded ones): freed with the node
  // even when it does not own what it was given.
  std::vector<TBaseAnimation*> m_Made;
};

class TAnimationPath : public TBaseAnimation {
 public:
  // One node holding the animation, which it owns.
  TAnimationPath(TBaseAnimation* animation, bool looping);
  explicit TAnimationPath(bool looping);
  // Stops the path as StopPath does, then frees the nodes.
  ~TAnimationPath() override;
  static std::unique_ptr<TBaseAnimation> CreateDecode(TBinaryReader& in);

  void SetIsPaused(bool paused) override;
  // Every animation of the path gets the same target.
  void SetSceneNode(TBaseSceneNode* node) override;
  // Advances when the current animation has stopped; the frame time is not used.
  bool Run(float dt) override;
  // The looping flag, a clone of every node and the current node index; no current
  // animation, no target.
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void StartAnimation() override { StartPath(0); }
  void StopAnimation() override { StopPath(); }
  void Render(int32_t screenWidth, int32_t screenHeight, TMatrix* matrix) override;
  using TBaseAnimation::Decode;
  using TBaseAnimation::Encode;
  // The common head, the node count, then each node.
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;

  // The path owns the node.
  TAnimationPathNode* AddPathNode(std::unique_ptr<TAnimationPathNode> node);
  TAnimationPathNode* AddPathNode(TBaseAnimation* animation);
  void AddAnimationToLastNode(TBaseAnimation* animation);
  void AddOnStopListenerToLastAnimationAdded(TBaseAnimationListener* listener);
  void AddOnStopListenerToLastAnimationAdded(TBaseAnimationCallBack callBack);
  // Nothing while running. Starts every animation of the node at the index (the first
  // node with animations from there on), then the path itself; an index past the last
  // such node leaves the path stopped.
  void StartPath(int32_t index);
  // Stops the current animation and the path; the node's other animations run on.
  void StopPath();
  // Stops every animation of every node, then the path.
  void StopAllAnimation();

  bool IsLooping() const { return m_IsLooping; }
  void SetIsLooping(bool looping) { m_IsLooping = looping; }

  std::vector<std::unique_ptr<TAnimationPathNode>> m_PathNodes;
  TBaseAnimation* m_CurrentRunningAnimation = nullptr;  // not owned
  int32_t m_CurrentNodeIndex = 0;
  bool m_IsLooping;

 protected:
  TAnimationPath(const TAnimationPath& source);

 private:
  // The first node at or after the index that holds animations; the node count if none.
  int32_t NextPlayableNode(int32_t index) const;
  // Starts the node's animations: all of them, or one picked at random.
  void StartNode(int32_t index, bool pickRandomly);
};

class TTimeAnimationPath : public TBaseTimeAnimation {
 public:
  // Duration 0, maximum T 1, linear; no parts.
  TTimeAnimationPath(bool loop, bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void StartAnimation() override { StartPath(0); }
  void StopAnimation() override { StopPath(); }
  // Drives the parts before the current one to their end, those after it to their start
  // and the current one to its local time. A path without parts does nothing.
  bool EvalT(float t, float prevT, float deltaMs) override;

  // Appends a part (owned) and sets the duration to the sum of the parts' durations.
  void AddPathNode(std::unique_ptr<TBaseTimeAnimation> part);
  // Starts from the beginning of the part at the index (an index at or past the part
  // count starts at the end); nothing while running or without parts.
  void StartPath(int32_t index);
  void StopPath();
  float CalculatePathTime() const;
  // The sum of the durations of the parts before the index (of the parts that exist).
  float GetCumulativeDuration(int32_t index) const;
  float CalculateTFromNode(int32_t index) const;
  // The first part whose span holds t of the total; -1 when none does.
  int32_t CalculateNodeFromT(float t) const;

  std::vector<std::unique_ptr<TBaseTimeAnimation>> m_pathNodes;
  int32_t m_currentNodeIndex = 0;
  // Copied by clones; the parts are freed with the path whatever it says.
  bool m_disposeNodesOnDestroy = true;

 protected:
  TTimeAnimationPath(const TTimeAnimationPath& source);

 private:
  // Evaluates the part at local time t and leaves its elapsed time there.
  static void DrivePart(TBaseTimeAnimation& part, float t);
};
