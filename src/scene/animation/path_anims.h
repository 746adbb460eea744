#pragma once
// Animations that move a node's position: towards a point at a speed, along a direction
// for a distance, between two points, along a Bezier curve, around a circle arc, along a
// polyline, along a smooth spline through given points, and along a rail towards the
// mouse.
//
// Frame animations implement Run(dt) with speeds in design units per second; time
// animations implement EvalT on the shaped value of their time. Direction vectors go
// through TVec3::Normalize, which leaves vectors no longer than 1 as they are.
//
// Clones copy every setting, the target included; owned vectors and curve functions are
// deep copies. Of this family only the spline is rebuilt from stored animation streams;
// the other classes store only their head(s).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vectors.h"
#include "scene/animation/curve_functions.h"
#include "scene/animation/time_animation.h"

// Registers the decoding constructors of this family with the animation decoder.
void RegisterPathAnimDecoders();

// Moves towards a destination at a speed and snaps onto it once the rest is shorter than a
// step (with the force flag: shorter than a step plus the maximum length).
class TLinePathAnim : public TBaseAnimation {
 public:
  TLinePathAnim(TBaseSceneNode* node, const TVec3& destination, float pixelsPerSec,
                bool forceToPositionBeforePointReached, float forceToPositionMaxLength);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;

  bool UseWorldCoordinates() const { return m_UseWorldCoordinates; }
  void SetUseWorldCoordinates(bool value) { m_UseWorldCoordinates = value; }

  TVec3 m_Position;  // working vector
  TVec3 m_Destination;
  float m_PixelsPerSec;
  bool m_UseWorldCoordinates = false;
  bool m_ForceToPositionBeforePointReached;
  float m_ForceToPositionMaxLength;

 protected:
  TLinePathAnim(const TLinePathAnim& source) = default;
};

// Moves along a direction for a distance, in the duration. A negative distance moves
// against the direction; a duration of 0 (or less) ends at the first step without moving.
class TVectorPathAnim : public TBaseAnimation {
 public:
  TVectorPathAnim(TBaseSceneNode* node, float distance, float duration, const TVec3& direction);
  bool Run(float dt) override;
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStartAnimation() override { m_DistanceLeft = m_Distance; }

  void SetDirection(const TVec3& direction);
  void SetDistance(float distance);

  TVec3 m_Direction;
  float m_Distance;
  float m_DistanceLeft;
  float m_PixelsPerSec;

 protected:
  TVectorPathAnim(const TVectorPathAnim& source) = default;
};

// The position between two points by the shaped time.
class TLinePathTimeAnim : public TBaseTimeAnimation {
 public:
  TLinePathTimeAnim(TBaseSceneNode* node, const TVec3& point1, const TVec3& point2, float duration, bool loop,
                    bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  bool EvalT(float t, float prevT, float deltaMs) override;

  TVec3 m_Point1;
  TVec3 m_Point2;

 protected:
  TLinePathTimeAnim(const TLinePathTimeAnim& source) = default;
};

// Moves by the vector over the run, relative to where the node is, so other moves of the
// node during the run remain; z is not changed.
class TVectorTimePathAnim : public TBaseTimeAnimation {
 public:
  TVectorTimePathAnim(TBaseSceneNode* node, const TVec3& vector, float duration, bool loop, bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  bool EvalT(float t, float prevT, float deltaMs) override;

  void SetDirection(float x, float y, float z);
  // The direction at the angle in degrees, clockwise from straight up the screen.
  void SetDirection(float angle);
  void SetDistance(float distance);
  // Direction and distance from the vector.
  void SetVector(const TVec3& vector);

  TVec3 m_Direction;
  float m_Distance;

 protected:
  TVectorTimePathAnim(const TVectorTimePathAnim& source) = default;
};

// Along a Bezier curve of three (or, added later, more) control points.
class TBezierPathAnim : public TBaseTimeAnimation {
 public:
  TBezierPathAnim(TBaseSceneNode* node, const TVec3& point1, const TVec3& point2, const TVec3& point3, float duration,
                  bool loop, bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // Nothing without a target.
  bool EvalT(float t, float prevT, float deltaMs) override;

  TBezierFunction& BezierFunction() { return *m_BezierFunction; }

  std::unique_ptr<TBezierFunction> m_BezierFunction;
  TVec3 m_SceneNodePos;  // working vector

 protected:
  TBezierPathAnim(const TBezierPathAnim& source);
};

// Around a circle: the start degree 0 is straight above the centre, and the node travels
// the rotate-by degrees (positive: clockwise on screen).
class TCirclePathAnim : public TBaseTimeAnimation {
 public:
  TCirclePathAnim(TBaseSceneNode* node, const TVec3& center, float radius, float startDegree, float rotateBy,
                  float duration, bool loop, bool bounce, EEaseType ease);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  bool EvalT(float t, float prevT, float deltaMs) override;

  TVec3 m_Center;
  float m_Radius;
  float m_StartDegree;
  float m_RotateBy;

 protected:
  TCirclePathAnim(const TCirclePathAnim& source) = default;
};

// Along a polyline whose lengths are stored in its function.
class TLineSegmentPathAnim : public TBaseTimeAnimation {
 public:
  // Takes the function over.
  TLineSegmentPathAnim(TBaseSceneNode* node, std::unique_ptr<TLineSegmentFunction> function, float duration, bool loop,
                       bool bounce);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  bool EvalT(float t, float prevT, float deltaMs) override;

  TLineSegmentFunction& LineSegmentFunction() { return *m_LineSegmentFunction; }

  std::unique_ptr<TLineSegmentFunction> m_LineSegmentFunction;
  TVec3 m_SceneNodePos;  // working vector

 protected:
  TLineSegmentPathAnim(const TLineSegmentPathAnim& source);
};

// A smooth curve through the given points: each pair of neighbours is joined by a cubic
// Bezier piece whose tangents come from the points around them and the two points' time
// weights. The curve is built at the first start (or by GeneratePath) and kept until a
// point is added or removed.
class TC1SplineAnimation : public TBaseTimeAnimation {
 public:
  TC1SplineAnimation(TBaseSceneNode* node, float duration, bool loop, bool bounce);
  // Builds the curve from the stored points at once (with no target, so no offset).
  static std::unique_ptr<TBaseAnimation> CreateDecode(TBinaryReader& in);
  std::unique_ptr<TBaseAnimation> Clone() const override;
  // The time reset, then the curve when it is not built yet.
  void OnStartAnimation() override;
  // The curve's debug drawing once it is built from at least two points.
  void Render(int32_t screenWidth, int32_t screenHeight, TMatrix* matrix) override;
  using TBaseAnimation::Decode;
  using TBaseAnimation::Encode;
  // The time head, the point count, then x, y, z and the time weight of each point.
  void Encode(TBinaryWriter& out) const override;
  void Decode(TBinaryReader& in) override;
  // Nothing without a target or a built curve.
  bool EvalT(float t, float prevT, float deltaMs) override;

  // Takes the point over. Index -1 appends; any other index inserts there, and the time
  // weights after it move up with their points. An index outside the list is refused
  // with a logged error.
  void AddNode(TVec3* point, int32_t index, float timeWeight);
  void GeneratePath();
  void ResetNodes();
  void ResetKVals() { m_kVals.clear(); }
  void ResetBezFuncs() { m_bezFuncs.clear(); }

  const TVec3List& Nodes() const { return m_nodes; }
  const std::vector<float>& KVals() const { return m_kVals; }
  bool RelativeToNode() const { return m_relativeToNode; }
  void SetRelativeToNode(bool value) { m_relativeToNode = value; }

  bool m_hasGenerated = false;
  TVec3 m_sceneNodePos;  // working vector
  TVec3List m_nodes;
  std::vector<std::unique_ptr<TBezierFunction>> m_bezFuncs;  // working list of GeneratePath
  std::vector<float> m_kVals;
  std::unique_ptr<TSplineFunction> m_splineFunc;
  bool m_relativeToNode = false;

 protected:
  TC1SplineAnimation(const TC1SplineAnimation& source);
};

// Moves the node along a polyline towards the point of the rail nearest to the mouse: the
// inner animation, a looping, bouncing move along the whole rail in the given duration,
// moves it, and the rail steers its direction and limits every frame, pinning it once
// within 0.03 of the mouse's place on the rail. Runs until stopped. A rail of fewer than
// two points or of no length steers nothing and leaves the node where it is.
class TRailSegmentAnim : public TBaseAnimation {
 public:
  // The rail's points, segment lengths and total length are filled into the inner
  // animation's function by the owner.
  TRailSegmentAnim(TBaseSceneNode* node, float duration);
  ~TRailSegmentAnim() override;
  void SetSceneNode(TBaseSceneNode* node) override;
  bool Run(float dt) override;
  // A rail of its own that steers like this one.
  std::unique_ptr<TBaseAnimation> Clone() const override;
  void OnStopAnimation() override;
  void OnStartAnimation() override;
  // Draws the rail in red, in design coordinates.
  void Render();
  using TBaseAnimation::Render;

  // Where the mouse lies along the rail, 0 .. 1 of its total length, seen in the space
  // of the node's position.
  float MouseParameter();
  TLineSegmentPathAnim& Segments() { return *m_segments; }

  std::unique_ptr<TLineSegmentPathAnim> m_segments;
  float m_prevPathT = 0;
  bool m_oldReverseState = false;

 protected:
  TRailSegmentAnim(const TRailSegmentAnim& source);

 private:
  bool IsUsable() const;
};
