#pragma once
// Animations driven by the mouse instead of by time: straight drags along x or y, a drag
// along a segment, a turn about a fixed centre and a follower held within a circle, plus
// a listener that hands a line drag's progress to ordinary time animations (sliders that
// play an animation as they are dragged).
//
// They read the one mouse handler, which the game core updates before the animation
// engine runs: its new state is this frame's mouse position on the design screen, its old
// state the previous frame's. Run ignores the frame time and never reports an end:
// content starts and stops these animations itself (a slider starts its drag on the
// press of its node and stops it on the release). Without a mouse handler a step does
// nothing.
//
// Clones keep the target. Only the tracker stores fields of its own after the common
// head; the others store the common head only. None of these kinds is rebuilt by the
// animation decoder.
#include <memory>
#include <vector>

#include "platform/vectors.h"
#include "scene/animation/base_animation.h"

class TBaseTimeAnimation;

// Sets or moves the node's x by the mouse, optionally held between two end points.
class THorizontalMouseDragAnim : public TBaseAnimation {
 public:
  THorizontalMouseDragAnim(TBaseSceneNode* node, bool useMousePosition, bool useEndPoints, float leftEndPoint,
                           float rightEndPoint, float positionOffset);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;

  bool UseEndPoints() const { return m_UseEndPoints; }
  void SetUseEndPoints(bool value) { m_UseEndPoints = value; }
  float LeftEndPoint() const { return m_LeftEndPoint; }
  void SetLeftEndPoint(float value) { m_LeftEndPoint = value; }
  float RightEndPoint() const { return m_RightEndPoint; }
  void SetRightEndPoint(float value) { m_RightEndPoint = value; }
  bool UseMousePosition() const { return m_UseMousePosition; }
  void SetUseMousePosition(bool value) { m_UseMousePosition = value; }
  float PositionOffset() const { return m_PositionOffset; }
  void SetPositionOffset(float value) { m_PositionOffset = value; }

  bool m_UseEndPoints;
  float m_LeftEndPoint;
  float m_RightEndPoint;
  bool m_UseMousePosition;
  float m_PositionOffset;

 protected:
  THorizontalMouseDragAnim(const THorizontalMouseDragAnim& source) = default;
};

// The twin of the horizontal drag on y.
class TVerticalMouseDragAnim : public TBaseAnimation {
 public:
  TVerticalMouseDragAnim(TBaseSceneNode* node, bool useMousePosition, bool useEndPoints, float topEndPoint,
                         float downEndPoint, float positionOffset);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;

  bool UseEndPoints() const { return m_UseEndPoints; }
  void SetUseEndPoints(bool value) { m_UseEndPoints = value; }
  float TopEndPoint() const { return m_TopEndPoint; }
  void SetTopEndPoint(float value) { m_TopEndPoint = value; }
  float DownEndPoint() const { return m_DownEndPoint; }
  void SetDownEndPoint(float value) { m_DownEndPoint = value; }
  bool UseMousePosition() const { return m_UseMousePosition; }
  void SetUseMousePosition(bool value) { m_UseMousePosition = value; }
  float PositionOffset() const { return m_PositionOffset; }
  void SetPositionOffset(float value) { m_PositionOffset = value; }

  bool m_UseEndPoints;
  float m_TopEndPoint;
  float m_DownEndPoint;
  bool m_UseMousePosition;
  float m_PositionOffset;

 protected:
  TVerticalMouseDragAnim(const TVerticalMouseDragAnim& source) = default;
};

// Slides the node along the segment from min (t = 0) to max (t = 1), both in the
// parent's space, following the mouse while it is within the grab radius of the node.
class TMouseDragOnLineAnim : public TBaseAnimation {
 public:
  TMouseDragOnLineAnim(TBaseSceneNode* node, const TVec3& minPos, const TVec3& maxPos, bool useMouseXPos,
                       bool useMouseYPos, float maxMouseDist);
  bool Run(float dt) override;
  // Copies the segment, the flags and the radius; t starts at 0.
  std::unique_ptr<TBaseAnimation> Clone() const override;

  const TVec3& Min() const { return m_Min; }
  void SetMin(const TVec3& value) { m_Min = value; }
  const TVec3& Max() const { return m_Max; }
  void SetMax(const TVec3& value) { m_Max = value; }
  bool UseMouseXPos() const { return m_UseMouseXPos; }
  void SetUseMouseXPos(bool value) { m_UseMouseXPos = value; }
  bool UseMouseYPos() const { return m_UseMouseYPos; }
  void SetUseMouseYPos(bool value) { m_UseMouseYPos = value; }
  float MaxMouseDist() const { return m_MaxMouseDist; }
  void SetMaxMouseDist(float value) { m_MaxMouseDist = value; }
  float T() const { return m_t; }
  void SetT(float value) { m_t = value; }

  TVec3 m_Min;
  TVec3 m_Max;
  bool m_UseMouseXPos;
  bool m_UseMouseYPos;
  float m_MaxMouseDist;
  float m_t = 0;

 protected:
  TMouseDragOnLineAnim(const TMouseDragOnLineAnim& source) = default;
};

// Turns the node as the mouse circles a fixed centre: by the angle the mouse swept since
// the previous frame (relative mode), or to the mouse's angle about the centre measured
// clockwise from straight up plus an offset (absolute mode).
class TMouseRotationFixedPositionAnim : public TBaseAnimation {
 public:
  // With useRelativeFixedPosition the centre is given in the node's own space, relative
  // to its anchor, and follows the node; otherwise it is a design-screen point.
  TMouseRotationFixedPositionAnim(TBaseSceneNode* node, const TVec3& fixedPosition, bool useAbsoluteMousePosition,
                                  float absoluteMousePositionRotationOffset, bool useRelativeFixedPosition);
  bool Run(float dt) override;
  // Copies the centre, both modes, the offset and the limits; the turn state starts anew.
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // The first step after a start always acts, even when the mouse has not moved.
  void OnStartAnimation() override;

  const TVec3& FixedPosition() const { return m_FixedPosition; }
  void SetFixedPosition(const TVec3& value) { m_FixedPosition = value; }
  bool Clockwise() const { return m_clockwise; }
  bool UseAbsoluteMousePosition() const { return m_UseAbsoluteMousePosition; }
  void SetUseAbsoluteMousePosition(bool value) { m_UseAbsoluteMousePosition = value; }
  float AbsoluteMousePositionRotationOffset() const { return m_AbsoluteMousePositionRotationOffset; }
  void SetAbsoluteMousePositionRotationOffset(float value) { m_AbsoluteMousePositionRotationOffset = value; }
  bool LimitRotation() const { return m_LimitRotation; }
  void SetLimitRotation(bool value) { m_LimitRotation = value; }
  float LowerBound() const { return m_LowerBound; }
  void SetLowerBound(float value) { m_LowerBound = value; }
  float UpperBound() const { return m_UpperBound; }
  void SetUpperBound(float value) { m_UpperBound = value; }
  bool UseRelativeFixedPosition() const { return m_UseRelativeFixedPosition; }
  void SetUseRelativeFixedPosition(bool value) { m_UseRelativeFixedPosition = value; }
  float PrevFrameRotationDelta() const { return m_PrevFrameRotationDelta; }

  TVec3 m_FixedPosition;
  bool m_clockwise = false;
  bool m_UseAbsoluteMousePosition;
  float m_AbsoluteMousePositionRotationOffset;
  bool m_LimitRotation = false;
  float m_LowerBound = 0;
  float m_UpperBound = 0;
  bool m_FirstUpdate = true;
  bool m_UseRelativeFixedPosition;
  float m_PrevFrameRotationDelta = 0;

 protected:
  TMouseRotationFixedPositionAnim(const TMouseRotationFixedPositionAnim& source);

 private:
  void RunRelative(const TVec3& mouse, const TVec3& previous, const TVec3& centre);
  void RunAbsolute(const TVec3& mouse, const TVec3& centre);
};

// Puts the node at the mouse, held within maxDistance of its rest position (a design-
// screen point).
class TTrackMouseAnim : public TBaseAnimation {
 public:
  TTrackMouseAnim(TBaseSceneNode* node, const TVec3& anchorPosition, float maxDistance);
  void Init(TBaseSceneNode* node, const TVec3& anchorPosition, float maxDistance);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  using TBaseAnimation::Decode;
  using TBaseAnimation::Encode;
  // The common head, the anchor (x, y, z) and the distance: 18 bytes. The animation
  // decoder does not rebuild this kind; Decode serves readers that know the kind.
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;

  const TVec3& AnchorPosition() const { return m_AnchorPosition; }
  void SetAnchorPosition(const TVec3& value) { m_AnchorPosition = value; }
  float MaxDistance() const { return m_MaxDistance; }
  void SetMaxDistance(float value) { m_MaxDistance = value; }

  TVec3 m_AnchorPosition;
  float m_MaxDistance = 0;

 protected:
  TTrackMouseAnim(const TTrackMouseAnim& source) = default;
};

// Registered as a line drag's frame listener, it sets the time of each of its time
// animations to the drag's t and lets them apply the change. The engine delivers the
// frame event before the drag's own step, so the t applied is that of the previous frame.
class TMouseDragProgressListener : public TBaseAnimationListener {
 public:
  explicit TMouseDragProgressListener(TMouseDragOnLineAnim* dragAnim) : m_dragAnim(dragAnim) {}
  // Appends the animation (not owned).
  void AddAnimation(TBaseTimeAnimation* animation) { m_timeAnims.push_back(animation); }
  void Run() override;
  // The copy refers to the same drag and drives the same animations in the same order.
  std::unique_ptr<TBaseAnimationListener> Clone() const override;

  TMouseDragOnLineAnim* m_dragAnim;  // not owned
  std::vector<TBaseTimeAnimation*> m_timeAnims;  // the animations are not owned
};
