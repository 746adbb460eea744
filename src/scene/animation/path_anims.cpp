/*
 * Moves scene nodes along paths by writing their transform's position. Two kinds work at a speed:
 * their Run turns the frame time into a step and returns true once the node has arrived. The
 * others derive from the time animation and place or shift the node from the t handed to EvalT.
 * The spline turns its points and weights into a curve before EvalT can use them, on start or
 * after decoding. The rail moves nothing itself: it owns a line-segment animation and steers that
 * one's direction, time and limits towards the mouse.
 */
#include "scene/animation/path_anims.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/binary_codec.h"
#include "platform/debug_text.h"
#include "platform/logger.h"
#include "platform/matrices.h"
#include "platform/render/frame_draw.h"
#include "scene/collision/bounding_volume.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

namespace {

// Clones keep the target, which the base copy leaves empty.
template <class T>
std::unique_ptr<TBaseAnimation> KeepTarget(T* copy, TBaseSceneNode* target) {
  // Takes ownership of the raw pointer. The field is written directly, with nothing to forward:
  // the rail's inner animation has already got its target from its own Clone.
  copy->m_sceneNode = target;
  return std::unique_ptr<TBaseAnimation>(copy);
}

// Returns a reference into the transform, so callers move the node by assigning to the result. The
// node must not be null.
TVec3& PositionOf(TBaseSceneNode* node) { return node->Transform()->m_Position; }

// At most two decimals, without trailing zeros: 0.5 gives "0.5", 1 gives "1".
std::string Hundredths(float value) {
  // The largest float has 39 digits before the point; with sign, point, two decimals and the
  // terminator that makes 44 characters, so 48 hold any value.
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  std::string s = text;
  // Zeros are stripped only behind a decimal point, which leaves text such as "inf" alone. "2.00"
  // loses both zeros and then the point, "0.50" just one zero.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A tiny negative value such as -0.001 prints as "-0.00" and would be left as "-0".
  if (s == "-0") s = "0";
  return s;
}

// Allocates every point anew, so source and copy share none and either can be changed or destroyed
// alone.
std::unique_ptr<TSplineFunction> CopySpline(const TSplineFunction& source) {
  auto copy = std::make_unique<TSplineFunction>(source.m_order);
  for (const auto& node : source.m_Nodes) copy->AddNode(new TVec3(*node));
  return copy;
}

}  // namespace

// Has to run before a record of the spline kind is decoded, since this is where its factory is
// made known for that type id.
void RegisterPathAnimDecoders() { RegisterAnimDecoder(EC1SplineAnimation, &TC1SplineAnimation::CreateDecode); }

// ---------------------------------------------------------------------------------------
// TLinePathAnim

TLinePathAnim::TLinePathAnim(TBaseSceneNode* node, const TVec3& destination, float pixelsPerSec,
                             bool forceToPositionBeforePointReached, float forceToPositionMaxLength)
    : TBaseAnimation(ELinePathAnim),
      m_Position(node != nullptr ? PositionOf(node) : TVec3()),
      m_Destination(destination),
      m_PixelsPerSec(pixelsPerSec),
      m_ForceToPositionBeforePointReached(forceToPositionBeforePointReached),
      m_ForceToPositionMaxLength(forceToPositionMaxLength) {
  // The position taken from the node in the initialiser is just a first value, zero without a
  // node; each Run reads it again.
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TLinePathAnim::Clone() const {
  return KeepTarget(new TLinePathAnim(*this), m_sceneNode);
}

// Aims anew from the node's current position on every step, so a node moved by something else in
// between still heads for the destination. The target must be set, as it is used unchecked.
bool TLinePathAnim::Run(float dt) {
  m_Position = PositionOf(m_sceneNode);
  if (m_UseWorldCoordinates) m_sceneNode->WorldMatrix().Transform(m_Position);
  if (m_Destination.Equals(m_Position, 0.0001f)) return true;
  TVec3 d = m_Destination.GetSub(m_Position);
  const float rest = d.GetLength();
  // dt is in milliseconds: 16 ms at 500 pixels per second gives a step of 8.
  const float step = dt / 1000 * m_PixelsPerSec;
  // Without forcing, the node snaps when less than a step remains, so it cannot overshoot and
  // swing back. With forcing it snaps earlier: with a step of 8, a maximum length of 5 and 12
  // left, 13 > 12 jumps to the destination, while the plain test would still move by 8.
  const bool snap = m_ForceToPositionBeforePointReached ? step + m_ForceToPositionMaxLength > rest : rest < step;
  if (snap) {
    m_Position = m_Destination;
  } else {
    m_Position.Add(d.SetLength(step));
  }
  PositionOf(m_sceneNode) = m_Position;
  // Reports the end in the very step that arrives, including when the rest equals the step exactly
  // and the node got there without snapping.
  return m_Destination.Equals(m_Position, 0.0001f);
}

// ---------------------------------------------------------------------------------------
// TVectorPathAnim

TVectorPathAnim::TVectorPathAnim(TBaseSceneNode* node, float distance, float duration, const TVec3& direction)
    : TBaseAnimation(EVectorPathAnim),
      m_Direction(direction),
      m_Distance(std::fabs(distance)),
      m_DistanceLeft(std::fabs(distance)),
      // No speed for a duration of 0: the run then ends at its first step.
      m_PixelsPerSec(duration > 0 ? distance / (duration / 1000) : 0.0f) {
  m_sceneNode = node;
  // Run scales the direction to the step's length, so just its heading matters. The speed keeps
  // the sign of the distance while both stored distances are absolute: -100 over 2000 ms gives -50
  // pixels per second with 100 left to go.
  m_Direction.Normalize();
}

std::unique_ptr<TBaseAnimation> TVectorPathAnim::Clone() const {
  return KeepTarget(new TVectorPathAnim(*this), m_sceneNode);
}

void TVectorPathAnim::SetDirection(const TVec3& direction) {
  m_Direction = direction;
  m_Direction.Normalize();
}

// Changes neither m_DistanceLeft nor the speed, so a move under way keeps its old length and pace.
void TVectorPathAnim::SetDistance(float distance) { m_Distance = std::fabs(distance); }

bool TVectorPathAnim::Run(float dt) {
  // Once the distance is used up it stays at 0, and further steps end at once without moving the
  // node.
  if (m_DistanceLeft <= 0 || m_PixelsPerSec == 0) return true;
  // A negative speed (from a negative distance) points the move against the direction.
  TVec3 m = m_Direction;
  m.SetLength(dt / 1000 * m_PixelsPerSec);
  // Measured after scaling, so it is positive even at a negative speed and can be compared with
  // and taken from the distance left.
  const float length = m.GetLength();
  TVec3& position = PositionOf(m_sceneNode);
  if (m_DistanceLeft <= length) {
    // The last step is cut to the remainder, so the steps add up to the full distance whatever the
    // frame times. m already points the way of travel, reversed for a negative speed, so the
    // positive remainder keeps the course.
    position.Add(m.SetLength(m_DistanceLeft));
    m_DistanceLeft = 0;
    return true;
  }
  position.Add(m);
  m_DistanceLeft -= length;
  return false;
}

// ---------------------------------------------------------------------------------------
// TLinePathTimeAnim, TVectorTimePathAnim

TLinePathTimeAnim::TLinePathTimeAnim(TBaseSceneNode* node, const TVec3& point1, const TVec3& point2, float duration,
                                     bool loop, bool bounce)
    : TBaseTimeAnimation(ELinePathTimeAnim, duration, loop, bounce, 1.0f, ELinear), m_Point1(point1), m_Point2(point2) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TLinePathTimeAnim::Clone() const {
  return KeepTarget(new TLinePathTimeAnim(*this), m_sceneNode);
}

// Computes the position from the end points alone and overwrites all three coordinates, so
// rounding does not build up, but shifts made by other animations are lost.
bool TLinePathTimeAnim::EvalT(float t, float, float) {
  TVec3& p = PositionOf(m_sceneNode);
  p.m_X = m_Point1.m_X + (m_Point2.m_X - m_Point1.m_X) * t;
  p.m_Y = m_Point1.m_Y + (m_Point2.m_Y - m_Point1.m_Y) * t;
  p.m_Z = m_Point1.m_Z + (m_Point2.m_Z - m_Point1.m_Z) * t;
  return false;
}

TVectorTimePathAnim::TVectorTimePathAnim(TBaseSceneNode* node, const TVec3& vector, float duration, bool loop,
                                         bool bounce)
    : TBaseTimeAnimation(EVectorTimePathAnim, duration, loop, bounce, 1.0f, ELinear) {
  m_sceneNode = node;
  SetVector(vector);
}

std::unique_ptr<TBaseAnimation> TVectorTimePathAnim::Clone() const {
  return KeepTarget(new TVectorTimePathAnim(*this), m_sceneNode);
}

// Keeps the distance, so the path turns without changing its length.
void TVectorTimePathAnim::SetDirection(float x, float y, float z) { m_Direction.SetVec(x, y, z).Normalize(); }

// Angle 0 stands for (0, -1, 0), the same zero direction the circle path uses.
void TVectorTimePathAnim::SetDirection(float angle) { m_Direction.SetVec(0, -1, 0).Rotate(angle); }

void TVectorTimePathAnim::SetDistance(float distance) { m_Distance = std::fabs(distance); }

// Splits the vector into a length and a unit direction: (30, 40, 0) becomes 50 and (0.6, 0.8, 0).
void TVectorTimePathAnim::SetVector(const TVec3& vector) {
  m_Distance = vector.GetLength();
  m_Direction = vector;
  m_Direction.Normalize();
}

bool TVectorTimePathAnim::EvalT(float t, float prevT, float) {
  TVec3& p = PositionOf(m_sceneNode);
  p.m_X += (t - prevT) * m_Direction.m_X * m_Distance;
  p.m_Y += (t - prevT) * m_Direction.m_Y * m_Distance;
  return false;
}

// ---------------------------------------------------------------------------------------
// TBezierPathAnim, TCirclePathAnim, TLineSegmentPathAnim

TBezierPathAnim::TBezierPathAnim(TBaseSceneNode* node, const TVec3& point1, const TVec3& point2, const TVec3& point3,
                                 float duration, bool loop, bool bounce)
    : TBaseTimeAnimation(EBezierPathAnim, duration, loop, bounce, 1.0f, ELinear),
      m_BezierFunction(std::make_unique<TBezierFunction>(new TVec3(point1), new TVec3(point2), new TVec3(point3))) {
  m_sceneNode = node;
}

TBezierPathAnim::TBezierPathAnim(const TBezierPathAnim& source)
    : TBaseTimeAnimation(source),
      m_BezierFunction(std::make_unique<TBezierFunction>(*source.m_BezierFunction)),
      m_SceneNodePos(source.m_SceneNodePos) {}

std::unique_ptr<TBaseAnimation> TBezierPathAnim::Clone() const {
  return KeepTarget(new TBezierPathAnim(*this), m_sceneNode);
}

bool TBezierPathAnim::EvalT(float t, float, float) {
  // Without a target there is nothing to place, so the curve is not evaluated either.
  if (m_sceneNode == nullptr) return false;
  m_BezierFunction->Run(m_SceneNodePos, t);
  PositionOf(m_sceneNode) = m_SceneNodePos;
  return false;
}

TCirclePathAnim::TCirclePathAnim(TBaseSceneNode* node, const TVec3& center, float radius, float startDegree,
                                 float rotateBy, float duration, bool loop, bool bounce, EEaseType ease)
    : TBaseTimeAnimation(ECirclePathAnim, duration, loop, bounce, 1.0f, ease),
      m_Center(center),
      m_Radius(radius),
      m_StartDegree(startDegree),
      m_RotateBy(rotateBy) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TCirclePathAnim::Clone() const {
  return KeepTarget(new TCirclePathAnim(*this), m_sceneNode);
}

// Turns a vector of the radius's length, pointing along negative y, and adds it to the centre.
// With centre (100, 100), radius 50 and a total angle of 0 the node sits at (100, 50). The angle
// runs from m_StartDegree at t = 0 to m_StartDegree + m_RotateBy at t = 1, so a negative
// m_RotateBy circles the other way.
bool TCirclePathAnim::EvalT(float t, float, float) {
  TVec3 v(0, -m_Radius, 0);
  v.Rotate(m_StartDegree + m_RotateBy * t);
  PositionOf(m_sceneNode) = m_Center.GetAdd(v);
  return false;
}

TLineSegmentPathAnim::TLineSegmentPathAnim(TBaseSceneNode* node, std::unique_ptr<TLineSegmentFunction> function,
                                           float duration, bool loop, bool bounce)
    : TBaseTimeAnimation(ELineSegmentPathAnim, duration, loop, bounce, 1.0f, ELinear),
      m_LineSegmentFunction(std::move(function)) {
  // The function now belongs to this animation. It must not be null: EvalT and the copy
  // constructor dereference it unchecked.
  m_sceneNode = node;
}

TLineSegmentPathAnim::TLineSegmentPathAnim(const TLineSegmentPathAnim& source)
    : TBaseTimeAnimation(source),
      m_LineSegmentFunction(source.m_LineSegmentFunction->Clone()),
      m_SceneNodePos(source.m_SceneNodePos) {}

std::unique_ptr<TBaseAnimation> TLineSegmentPathAnim::Clone() const {
  return KeepTarget(new TLineSegmentPathAnim(*this), m_sceneNode);
}

bool TLineSegmentPathAnim::EvalT(float t, float, float) {
  m_LineSegmentFunction->Run(m_SceneNodePos, t);
  PositionOf(m_sceneNode) = m_SceneNodePos;
  return false;
}

// ---------------------------------------------------------------------------------------
// TC1SplineAnimation

TC1SplineAnimation::TC1SplineAnimation(TBaseSceneNode* node, float duration, bool loop, bool bounce)
    : TBaseTimeAnimation(EC1SplineAnimation, duration, loop, bounce, 1.0f, ELinear),
      m_splineFunc(std::make_unique<TSplineFunction>(3)) {
  // The spline function exists from here on, empty until GeneratePath fills it, so EvalT, Render
  // and the copy constructor can dereference it without a null check.
  m_sceneNode = node;
}

// The built curve is copied node by node, so that a curve not built yet (or built from
// fewer than two points) copies as well.
TC1SplineAnimation::TC1SplineAnimation(const TC1SplineAnimation& source)
    : TBaseTimeAnimation(source),
      m_hasGenerated(source.m_hasGenerated),
      m_sceneNodePos(source.m_sceneNodePos),
      m_kVals(source.m_kVals),
      m_splineFunc(CopySpline(*source.m_splineFunc)),
      m_relativeToNode(source.m_relativeToNode) {
  for (const auto& node : source.m_nodes) m_nodes.push_back(std::make_unique<TVec3>(*node));
}

// The constructor arguments are placeholders for Decode to fill. The result has no target from
// here, and EvalT does nothing until one is set.
std::unique_ptr<TBaseAnimation> TC1SplineAnimation::CreateDecode(TBinaryReader& in) {
  auto animation = std::make_unique<TC1SplineAnimation>(nullptr, 0.0f, false, false);
  animation->Decode(in);
  return animation;
}

std::unique_ptr<TBaseAnimation> TC1SplineAnimation::Clone() const {
  return KeepTarget(new TC1SplineAnimation(*this), m_sceneNode);
}

void TC1SplineAnimation::AddNode(TVec3* point, int32_t index, float timeWeight) {
  // Owned from the first line, so a point rejected for its index is freed on return; the caller
  // must not use the pointer afterwards in that case.
  std::unique_ptr<TVec3> owned(point);
  const auto count = static_cast<int32_t>(m_nodes.size());
  // Points and weights are matched by index, so both lists grow at the same place. -1 appends; an
  // index equal to the count inserts at the end. The weight list is checked separately because the
  // two can differ in length after a reset, and inserting past its end would be undefined.
  if (index == -1) {
    m_nodes.push_back(std::move(owned));
    m_kVals.push_back(timeWeight);
  } else if (index < 0 || index > count || index > static_cast<int32_t>(m_kVals.size())) {
    LogError("TC1SplineAnimation.AddNode: index " + std::to_string(index) + " outside the " + std::to_string(count) +
                 " points",
             "TC1SplineAnimation");
    return;
  } else {
    m_nodes.insert(m_nodes.begin() + index, std::move(owned));
    m_kVals.insert(m_kVals.begin() + index, timeWeight);
  }
  // Marks the curve as stale but does not rebuild it: a running animation follows the old curve
  // until the next start, and Render draws nothing meanwhile.
  m_hasGenerated = false;
}

// The weights stay, and since they pair with points by index, points appended afterwards meet the
// old weights first.
void TC1SplineAnimation::ResetNodes() {
  m_nodes.clear();
  m_hasGenerated = false;
}

void TC1SplineAnimation::GeneratePath() {
  // Set even when fewer than two points give no pieces; the curve is then empty and EvalT leaves
  // the node where it is.
  m_hasGenerated = true;
  m_bezFuncs.clear();
  const auto count = static_cast<int32_t>(m_nodes.size());
  // A weight missing after ResetKVals counts as 0.
  const auto weight = [this](int32_t i) { return i < static_cast<int32_t>(m_kVals.size()) ? m_kVals[i] : 0.0f; };
  for (int32_t i = 0; i + 1 < count; ++i) {
    // Each piece runs from b to c, with a and d as the outer neighbours that shape it. At the ends
    // the missing neighbour is replaced by the end point itself: with four points, the first piece
    // uses points 0, 0, 1, 2 and the last 1, 2, 3, 3.
    TVec3 a = *m_nodes[std::max(i - 1, 0)];
    TVec3 b = *m_nodes[i];
    TVec3 c = *m_nodes[i + 1];
    TVec3 d = *m_nodes[std::min(i + 2, count - 1)];
    if (m_relativeToNode && m_sceneNode != nullptr) {
      // The offset is added to the local copies, so m_nodes stays relative and a rebuild does not
      // add it twice. It is fixed into the curve, which therefore does not follow later moves of
      // the node.
      const TVec3& offset = PositionOf(m_sceneNode);
      for (TVec3* p : {&a, &b, &c, &d}) p->Add(offset);
    }
    auto piece = std::make_unique<TBezierFunction>();
    piece->GenerateSplineSegment(a, b, c, d, weight(i), weight(i + 1));
    m_bezFuncs.push_back(std::move(piece));
  }
  // Consecutive pieces share their end points: the first gives all four nodes, every
  // further piece its last three.
  m_splineFunc = std::make_unique<TSplineFunction>(3);
  // Four points make three pieces and so 4 + 3 + 3 = 10 curve nodes; taking the shared ends twice
  // would break the grouping into cubic pieces.
  for (size_t k = 0; k < m_bezFuncs.size(); ++k) {
    const TVec3List& nodes = m_bezFuncs[k]->m_Nodes;
    for (size_t j = k == 0 ? 0 : 1; j < nodes.size(); ++j) m_splineFunc->AddNode(new TVec3(*nodes[j]));
  }
  m_bezFuncs.clear();
}

void TC1SplineAnimation::OnStartAnimation() {
  TBaseTimeAnimation::OnStartAnimation();
  // Builds on the first start after a change and keeps the curve on later ones, so a relative path
  // stays where the node was when it was built.
  if (!m_hasGenerated) GeneratePath();
}

bool TC1SplineAnimation::EvalT(float t, float, float) {
  if (m_sceneNode == nullptr || m_splineFunc->m_Nodes.empty()) return false;
  m_splineFunc->Run(m_sceneNodePos, t);
  PositionOf(m_sceneNode) = m_sceneNodePos;
  return false;
}

void TC1SplineAnimation::Render(int32_t screenWidth, int32_t screenHeight, TMatrix* matrix) {
  if (m_nodes.size() >= 2 && m_hasGenerated) m_splineFunc->Render(screenWidth, screenHeight, matrix);
}

void TC1SplineAnimation::Encode(TBinaryWriter& out) const {
  TBaseTimeAnimation::Encode(out);
  // The count is that of the weights; points without a weight (or weights without a
  // point, after ResetNodes) are left out so that the record stays readable.
  const size_t n = std::min(m_nodes.size(), m_kVals.size());
  out.I32(static_cast<int32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    out.Vec3(*m_nodes[i]);
    out.F32(m_kVals[i]);
  }
}

void TC1SplineAnimation::Decode(TBinaryReader& in) {
  TBaseTimeAnimation::Decode(in);
  int32_t count = 0;
  in.I32(count);
  // 16 is the size in bytes of one point record as Encode writes it: x, y, z and the weight at
  // four bytes each. The count comes from the data, so it is checked before the loop relies on it.
  in.CheckUnbounded(count, 16, "spline point");
  for (int32_t i = 0; i < count; ++i) {
    auto point = std::make_unique<TVec3>();
    float weight = 0;
    in.Vec3(*point);
    in.F32(weight);
    // Appends to whatever points the object already holds; CreateDecode starts from an empty one.
    AddNode(point.release(), -1, weight);
  }
  // Each AddNode marked the curve stale, so it is built here and can be evaluated or drawn without
  // waiting for a start.
  GeneratePath();
}

// ---------------------------------------------------------------------------------------
// TRailSegmentAnim

TRailSegmentAnim::TRailSegmentAnim(TBaseSceneNode* node, float duration)
    : TBaseAnimation(ERailSegmenAnim),
      m_segments(std::make_unique<TLineSegmentPathAnim>(node, std::make_unique<TLineSegmentFunction>(), duration, true,
                                                        true)) {
  // The inner animation is created with looping and bouncing on and with limits spanning the whole
  // rail; Run narrows the limits later.
  m_sceneNode = node;
  m_segments->m_LimitMinT = 0;
  m_segments->m_LimitMaxT = 1;
}

// The inner animation is cloned, not shared, so two rails do not steer the same one. The cast
// holds because a line-segment animation's Clone creates that same type.
TRailSegmentAnim::TRailSegmentAnim(const TRailSegmentAnim& source)
    : TBaseAnimation(source),
      m_segments(static_cast<TLineSegmentPathAnim*>(source.m_segments->Clone().release())),
      m_prevPathT(source.m_prevPathT),
      m_oldReverseState(source.m_oldReverseState) {}

// Its own stop hook stops the inner animation, so it is stopped here, before the base.
TRailSegmentAnim::~TRailSegmentAnim() { StopAnimation(); }

std::unique_ptr<TBaseAnimation> TRailSegmentAnim::Clone() const {
  return KeepTarget(new TRailSegmentAnim(*this), m_sceneNode);
}

// Both need the node: the rail reads its parent's space, the inner animation writes its position.
void TRailSegmentAnim::SetSceneNode(TBaseSceneNode* node) {
  TBaseAnimation::SetSceneNode(node);
  m_segments->SetSceneNode(node);
}

// Guards the other methods: two points guarantee at least one segment, and a positive total length
// makes the division in MouseParameter valid.
bool TRailSegmentAnim::IsUsable() const {
  const TLineSegmentFunction& f = *m_segments->m_LineSegmentFunction;
  return m_sceneNode != nullptr && f.GetNodeCount() >= 2 && f.m_TotalLength > 0;
}

// Returns the place on the rail nearest the mouse as a share of its total length, 0 to 1. It picks
// the closest segment, projects the mouse onto it and adds the length of the segments before it.
// With segments of 100 and 300 and the mouse level with the middle of the second, (100 + 150) /
// 400 gives 0.625.
float TRailSegmentAnim::MouseParameter() {
  if (!IsUsable()) return 0;
  // The rail's points are positions of the node, so the mouse is brought into the space
  // the position lives in: the parent's. (The node's own inverse would hold the node's
  // position, and the node would chase a target that moves with it.) The matrices are
  // brought up to date first; the inverse is made in the scratch matrix.
  m_sceneNode->ForceUpdateWorldMatrix();
  if (TBaseSceneNode* parent = m_sceneNode->Parent()) {
    TmpMatrix2.Copy(parent->WorldMatrix());
    TmpMatrix2.Invert();
  } else {
    TmpMatrix2.MakeIdentityMatrix();
  }
  // Without a mouse handler the mouse counts as being at (0, 0).
  const float mx = MouseHandler != nullptr ? static_cast<float>(MouseHandler->MouseX()) : 0.0f;
  const float my = MouseHandler != nullptr ? static_cast<float>(MouseHandler->MouseY()) : 0.0f;
  const TVec3 p = TmpMatrix2.Transform(mx, my, 0);
  const TLineSegmentFunction& f = *m_segments->m_LineSegmentFunction;
  int32_t nearest = 0;
  float best = 0;
  for (int32_t i = 0; i + 1 < f.GetNodeCount(); ++i) {
    const TVec3& a = *f.GetPoint(i);
    const TVec3& b = *f.GetPoint(i + 1);
    const float d = PointToSegmentDistance(p.m_X, p.m_Y, a.m_X, a.m_Y, b.m_X, b.m_Y);
    // The first segment sets the starting distance. The strict comparison keeps the earlier
    // segment on a tie, as at a corner shared by two.
    if (i == 0 || d < best) {
      best = d;
      nearest = i;
    }
  }
  const TVec3& start = *f.GetPoint(nearest);
  const TVec3 a = p.GetSub(start);
  const TVec3 b = f.GetPoint(nearest + 1)->GetSub(start);
  const float lengthSq = b.GetLengthSq();
  // The clamp holds the projection on the segment when the mouse lies beyond an end. A segment of
  // zero length, from two equal points, uses its start instead of dividing by zero.
  const float along = lengthSq > 0 ? std::clamp(a.GetDot(b) / lengthSq, 0.0f, 1.0f) : 0.0f;
  return (f.GetCumulativeSegmentLength(nearest) + f.GetSegmentLength(nearest) * along) / f.m_TotalLength;
}

void TRailSegmentAnim::OnStartAnimation() {
  if (!IsUsable()) return;
  m_sceneNode->ForceUpdateWorldMatrix();
  m_segments->StartAnimation();
  // Playing forward, the inner time equals the place on the rail, so MouseParameter can be set as
  // the time unconverted and the node begins at the mouse's place.
  m_segments->m_IsPlayingInReverse = false;
  m_segments->SetT(MouseParameter());
}

void TRailSegmentAnim::OnStopAnimation() { m_segments->StopAnimation(); }

// Steers without stepping the inner animation: it compares the node's place with the mouse's, then
// sets direction, time and limits. It returns false in every case, so the rail does not end by
// itself.
bool TRailSegmentAnim::Run(float) {
  if (!IsUsable()) return false;
  TLineSegmentPathAnim& inner = *m_segments;
  const float m = MouseParameter();
  // In reverse the inner time counts from the far end: a time of 0.3 means place 0.7.
  const float p = inner.m_IsPlayingInReverse ? 1 - inner.GetT() : inner.GetT();
  m_prevPathT = m;
  // Turning round mirrors the inner time, so that the node does not jump.
  m_oldReverseState = inner.m_IsPlayingInReverse;
  inner.m_IsPlayingInReverse = m < p;
  // Going forward at 0.7 with the mouse at 0.2, the direction flips and the time becomes 0.3,
  // which in reverse is still place 0.7.
  if (inner.m_IsPlayingInReverse != m_oldReverseState) inner.SetT(1 - inner.GetT());
  UserDebugValue = "M:" + Hundredths(m) + "L:" + Hundredths(p);
  // The tolerance is a share of the whole rail: on one 400 units long it reaches 12 units to
  // either side of the mouse's place.
  if (std::fabs(p - m) <= 0.03f) {
    inner.m_LimitMinT = m;
    inner.m_LimitMaxT = m;
  } else {
    inner.m_LimitMinT = 0;
    inner.m_LimitMaxT = inner.m_IsPlayingInReverse ? 1 : m;
  }
  return false;
}

void TRailSegmentAnim::Render() {
  const TLineSegmentFunction& f = *m_segments->m_LineSegmentFunction;
  // With fewer than two points there is no segment and nothing is drawn, so IsUsable need not be
  // asked and the rail shows even without a target.
  for (int32_t i = 0; i + 1 < f.GetNodeCount(); ++i) {
    RenderLine(*f.GetPoint(i), *f.GetPoint(i + 1), 1024, 768, 255, 0, 0, 1);
  }
}
