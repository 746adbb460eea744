/*
 * Makes a scene node follow the mouse: dragged along an axis or a line, turned about a point, or
 * kept within a set distance of an anchor. Run reads the global MouseHandler, works out a
 * coordinate or an angle and writes it straight into the target's transform; it ignores the time
 * step, returns false on all paths and moves nothing while MouseHandler is null. The line drag
 * also leaves its progress in m_t, which TMouseDragProgressListener hands to timed animations, so
 * the listener must run after the drag's Run to pass on the current value. Clones steer the same
 * node as their source.
 */
#include "scene/animation/mouse_anims.h"

#include <cmath>

#include "platform/binary_codec.h"
#include "platform/matrices.h"
#include "scene/animation/time_animation.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

namespace {

// Clones keep the target, which the base copy leaves empty.
std::unique_ptr<TBaseAnimation> WithTarget(TBaseAnimation* copy, TBaseSceneNode* target) {
  // The node itself is shared, not cloned: until the copy is given another target, source and copy
  // both write to the same transform.
  copy->m_sceneNode = target;
  return std::unique_ptr<TBaseAnimation>(copy);
}

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// The clamp of the straight drags; it acts every frame, so it also pulls back a
// coordinate that other code moved outside.
void ClampBetween(float& coordinate, float low, float high) {
  // Needs low <= high. With the ends reversed, a resting coordinate would jump from one end to the
  // other on successive calls.
  if (coordinate < low) {
    coordinate = low;
  } else if (coordinate > high) {
    coordinate = high;
  }
}

// One axis of a straight drag: the mouse coordinate plus the offset, or the old value
// moved by the mouse's movement in whole design units.
void DragAxis(float& coordinate, bool useMousePosition, float offset, int32_t mouse, int32_t previousMouse) {
  if (useMousePosition) {
    // An absolute placement: the old coordinate plays no part, so mouse 300 with offset -20 gives
    // 280 wherever the node was. The mouse value is not converted into the parent's space.
    coordinate = static_cast<float>(mouse) + offset;
    return;
  }
  // Only the movement since the previous mouse state counts. Together with the clamp this forgets
  // overshoot: a node held at right end 100 while the mouse goes 30 further starts back at once
  // when the mouse returns, and ends at 70.
  const int32_t delta = mouse - previousMouse;
  if (delta != 0) coordinate += static_cast<float>(delta);
}

// The share of the way from low to high that the mouse has come on one axis; an axis
// whose ends coincide gives nothing.
float AxisProgress(float mouse, float low, float high) {
  // Without this test a mouse past the shared coordinate would get 1 from the checks below, and
  // that 1 would win when TMouseDragOnLineAnim::Run takes the larger share.
  if (low == high) return 0;
  if (mouse <= low) return 0;
  if (mouse >= high) return 1;
  // Reached only with the mouse strictly between the ends, so the divisor is above 0. For low 100
  // and high 300, mouse 150 gives 0.25. The ends must ascend: with low above high the result
  // switches straight from 0 to 1 at low.
  return (mouse - low) / (high - low);
}

// The arc cosine in degrees of a dot product that rounding may have pushed above 1.
float AngleOfDot(float dot) {
  if (dot > 1) dot = 1;
  // The angle has no sign: 0 for equal directions, 90 for a dot of 0, 180 for opposite ones.
  // Callers take the side from a cross product. Both arguments of the dot must be unit vectors, or
  // it is not a cosine.
  return static_cast<float>(std::acos(static_cast<double>(dot)) * kRadToDeg);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// THorizontalMouseDragAnim, TVerticalMouseDragAnim

THorizontalMouseDragAnim::THorizontalMouseDragAnim(TBaseSceneNode* node, bool useMousePosition, bool useEndPoints,
                                                   float leftEndPoint, float rightEndPoint, float positionOffset)
    : TBaseAnimation(EHorizontalMouseDragAnim),
      m_UseEndPoints(useEndPoints),
      m_LeftEndPoint(leftEndPoint),
      m_RightEndPoint(rightEndPoint),
      m_UseMousePosition(useMousePosition),
      m_PositionOffset(positionOffset) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> THorizontalMouseDragAnim::Clone() const {
  return WithTarget(new THorizontalMouseDragAnim(*this), m_sceneNode);
}

// The target must be set before this runs; only the mouse handler is tested for null.
bool THorizontalMouseDragAnim::Run(float) {
  if (MouseHandler == nullptr) return false;
  float& x = m_sceneNode->Transform()->Position().m_X;
  DragAxis(x, m_UseMousePosition, m_PositionOffset, MouseHandler->m_NewMouseState.X, MouseHandler->m_OldMouseState.X);
  // Comes after the drag so that the coordinate left for this frame is already inside the ends.
  if (m_UseEndPoints) ClampBetween(x, m_LeftEndPoint, m_RightEndPoint);
  return false;
}

TVerticalMouseDragAnim::TVerticalMouseDragAnim(TBaseSceneNode* node, bool useMousePosition, bool useEndPoints,
                                               float topEndPoint, float downEndPoint, float positionOffset)
    : TBaseAnimation(EVerticalMouseDragAnim),
      m_UseEndPoints(useEndPoints),
      m_TopEndPoint(topEndPoint),
      m_DownEndPoint(downEndPoint),
      m_UseMousePosition(useMousePosition),
      m_PositionOffset(positionOffset) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TVerticalMouseDragAnim::Clone() const {
  return WithTarget(new TVerticalMouseDragAnim(*this), m_sceneNode);
}

bool TVerticalMouseDragAnim::Run(float) {
  if (MouseHandler == nullptr) return false;
  float& y = m_sceneNode->Transform()->Position().m_Y;
  DragAxis(y, m_UseMousePosition, m_PositionOffset, MouseHandler->m_NewMouseState.Y, MouseHandler->m_OldMouseState.Y);
  if (m_UseEndPoints) ClampBetween(y, m_TopEndPoint, m_DownEndPoint);
  return false;
}

// ---------------------------------------------------------------------------------------
// TMouseDragOnLineAnim

TMouseDragOnLineAnim::TMouseDragOnLineAnim(TBaseSceneNode* node, const TVec3& minPos, const TVec3& maxPos,
                                           bool useMouseXPos, bool useMouseYPos, float maxMouseDist)
    : TBaseAnimation(EMouseDragOnLineAnim),
      m_Min(minPos),
      m_Max(maxPos),
      m_UseMouseXPos(useMouseXPos),
      m_UseMouseYPos(useMouseYPos),
      m_MaxMouseDist(maxMouseDist) {
  m_sceneNode = node;
}

std::unique_ptr<TBaseAnimation> TMouseDragOnLineAnim::Clone() const {
  auto* copy = new TMouseDragOnLineAnim(*this);
  // Progress belongs to the running drag, so the copy starts at 0 until its own Run finds the
  // mouse within the grab radius.
  copy->m_t = 0;
  return WithTarget(copy, m_sceneNode);
}

bool TMouseDragOnLineAnim::Run(float) {
  if (MouseHandler == nullptr) return false;
  const float mouseX = static_cast<float>(MouseHandler->m_NewMouseState.X);
  const float mouseY = static_cast<float>(MouseHandler->m_NewMouseState.Y);

  // Beyond the grab radius around the node's origin on the screen nothing moves.
  const TVec3 origin = m_sceneNode->WorldMatrix().Transform(0, 0, 0);
  const TVec3 toMouse(mouseX - origin.X(), mouseY - origin.Y(), 0);
  // Leaves m_t as well as the position at the last values, so a listener reading m_t later still
  // sees the progress reached before the mouse left. A distance equal to the maximum still drags.
  if (toMouse.GetLength() > m_MaxMouseDist) return false;

  // The mouse in the parent's space, taken as a translation only: the parent's
  // reference point is its world origin moved by its anchor.
  TVec3 reference(0, 0, 0);
  if (TBaseSceneNode* parent = m_sceneNode->Parent()) {
    TMatrix parentMatrix = parent->WorldMatrix();
    parentMatrix.Translate(parent->Transform()->Anchor());
    reference = parentMatrix.Transform(0, 0, 0);
  }
  const float tx = m_UseMouseXPos ? AxisProgress(mouseX - reference.X(), m_Min.X(), m_Max.X()) : 0.0f;
  const float ty = m_UseMouseYPos ? AxisProgress(mouseY - reference.Y(), m_Min.Y(), m_Max.Y()) : 0.0f;
  // The axis that has come further decides, and both coordinates follow it, which keeps the node
  // on the line. From (0, 0) to (200, 100) with the mouse at (50, 60), the shares are 0.25 and
  // 0.6, so the node goes to (120, 60). With both axes switched off the share is 0 and the node
  // sits at m_Min.
  m_t = tx > ty ? tx : ty;

  TVec3& position = m_sceneNode->Transform()->Position();
  position.m_X = m_Min.X() + (m_Max.X() - m_Min.X()) * m_t;
  position.m_Y = m_Min.Y() + (m_Max.Y() - m_Min.Y()) * m_t;
  return false;
}

// ---------------------------------------------------------------------------------------
// TMouseRotationFixedPositionAnim

TMouseRotationFixedPositionAnim::TMouseRotationFixedPositionAnim(TBaseSceneNode* node, const TVec3& fixedPosition,
                                                                 bool useAbsoluteMousePosition,
                                                                 float absoluteMousePositionRotationOffset,
                                                                 bool useRelativeFixedPosition)
    : TBaseAnimation(EMouseRotationFixedPositionAnim),
      m_FixedPosition(fixedPosition),
      m_UseAbsoluteMousePosition(useAbsoluteMousePosition),
      m_AbsoluteMousePositionRotationOffset(absoluteMousePositionRotationOffset),
      m_UseRelativeFixedPosition(useRelativeFixedPosition) {
  m_sceneNode = node;
}

// The fields are copied by hand, so a new setting must be added to this list or clones lose it.
// The running state (m_FirstUpdate, m_PrevFrameRotationDelta, m_clockwise) is not carried over
// here. The target is set in the body, which is why Clone does without WithTarget.
TMouseRotationFixedPositionAnim::TMouseRotationFixedPositionAnim(const TMouseRotationFixedPositionAnim& source)
    : TBaseAnimation(source),
      m_FixedPosition(source.m_FixedPosition),
      m_UseAbsoluteMousePosition(source.m_UseAbsoluteMousePosition),
      m_AbsoluteMousePositionRotationOffset(source.m_AbsoluteMousePositionRotationOffset),
      m_LimitRotation(source.m_LimitRotation),
      m_LowerBound(source.m_LowerBound),
      m_UpperBound(source.m_UpperBound),
      m_UseRelativeFixedPosition(source.m_UseRelativeFixedPosition) {
  m_sceneNode = source.m_sceneNode;
}

std::unique_ptr<TBaseAnimation> TMouseRotationFixedPositionAnim::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TMouseRotationFixedPositionAnim(*this));
}

void TMouseRotationFixedPositionAnim::OnStartAnimation() {
  // Lets the first Run past the test for a resting mouse, so in absolute mode the node faces the
  // mouse at once instead of waiting for it to move.
  m_FirstUpdate = true;
  m_PrevFrameRotationDelta = 0;
}

bool TMouseRotationFixedPositionAnim::Run(float) {
  // Cleared before the early returns, so a frame without a turn reports 0 and not the turn of an
  // earlier frame.
  m_PrevFrameRotationDelta = 0;
  if (MouseHandler == nullptr) return false;
  const TVec3 mouse(static_cast<float>(MouseHandler->m_NewMouseState.X),
                    static_cast<float>(MouseHandler->m_NewMouseState.Y), 0);
  const TVec3 previous(static_cast<float>(MouseHandler->m_OldMouseState.X),
                       static_cast<float>(MouseHandler->m_OldMouseState.Y), 0);
  TVec3 centre = m_FixedPosition;
  // In relative mode the fixed point is offset by the node's anchor and taken through its world
  // matrix, so the centre follows the node; otherwise m_FixedPosition is used directly in mouse
  // coordinates.
  if (m_UseRelativeFixedPosition) {
    centre.Add(m_sceneNode->Transform()->Anchor());
    m_sceneNode->WorldMatrix().Transform(centre);
  }
  // The stored centre, not the one placed on the screen, is what a mouse resting on the
  // centre is compared with.
  if ((mouse.Equals(previous, 0.1f) || mouse.Equals(m_FixedPosition, 0.1f)) && !m_FirstUpdate) return false;
  m_FirstUpdate = false;
  if (m_UseAbsoluteMousePosition) {
    RunAbsolute(mouse, centre);
  } else {
    RunRelative(mouse, previous, centre);
  }
  return false;
}

// Turns the node by the angle the mouse has swept about the centre since the previous state. The
// dot product gives the size and the cross product the sense. With the centre at (0, 0), a move
// from (10, 0) to (0, -10) gives 90 degrees and turn 1, so a rotation of 30 becomes -60.
void TMouseRotationFixedPositionAnim::RunRelative(const TVec3& mouse, const TVec3& previous, const TVec3& centre) {
  TTransform& transform = *m_sceneNode->Transform();
  TVec3 now = mouse.GetSub(centre);
  now.Normalize();
  TVec3 before = previous.GetSub(centre);
  before.Normalize();
  float delta = AngleOfDot(now.GetDot(before));
  m_PrevFrameRotationDelta = delta;
  const float turn = now.X() * before.Y() - now.Y() * before.X();
  const float rotation = transform.Rotation();
  if (turn > 0) {
    // Anticlockwise on the screen (y points down).
    if (m_LimitRotation && rotation - delta < m_LowerBound) delta = rotation - m_LowerBound;
    transform.SetRotation(rotation - delta);
    m_clockwise = false;
    // Stored after the limit has acted, so it is the signed turn really applied; negative means
    // anticlockwise.
    m_PrevFrameRotationDelta = -delta;
  } else {
    // A turn of exactly 0 also comes here, so m_clockwise becomes true, and a rotation already
    // above the upper bound is brought back to it.
    if (m_LimitRotation && rotation + delta > m_UpperBound) delta = m_UpperBound - rotation;
    transform.SetRotation(rotation + delta);
    m_clockwise = true;
    m_PrevFrameRotationDelta = delta;
  }
}

// Points the node at the mouse whatever its rotation was. The angle is measured from straight up:
// a mouse to the right gives 90, to the left -90, straight below 180. Where no limit acts,
// m_PrevFrameRotationDelta ends as this signed angle without the offset, not as a change between
// frames; m_clockwise is left alone.
void TMouseRotationFixedPositionAnim::RunAbsolute(const TVec3& mouse, const TVec3& centre) {
  TTransform& transform = *m_sceneNode->Transform();
  TVec3 direction = mouse.GetSub(centre);
  direction.Normalize();
  const TVec3 up(0, -1, 0);
  const float angle = AngleOfDot(direction.GetDot(up));
  m_PrevFrameRotationDelta = angle;
  const float offset = m_AbsoluteMousePositionRotationOffset;
  // Positive when the mouse is left of the centre.
  const float side = direction.X() * up.Y() - direction.Y() * up.X();
  if (side > 0) {
    // The bounds apply to the angle before the offset is added, unlike in RunRelative, which tests
    // the rotation itself. With a lower bound of -45 and offset 90, a mouse at -60 gives a
    // rotation of 45.
    if (m_LimitRotation && (-angle <= m_LowerBound || -angle >= m_UpperBound)) {
      transform.SetRotation(m_LowerBound + offset);
    } else {
      transform.SetRotation(-angle + offset);
      m_PrevFrameRotationDelta = -angle;
    }
  } else {
    if (m_LimitRotation && (angle <= m_LowerBound || angle >= m_UpperBound)) {
      transform.SetRotation(m_UpperBound + offset);
      m_PrevFrameRotationDelta = -angle;
    } else {
      transform.SetRotation(angle + offset);
    }
  }
}

// ---------------------------------------------------------------------------------------
// TTrackMouseAnim

TTrackMouseAnim::TTrackMouseAnim(TBaseSceneNode* node, const TVec3& anchorPosition, float maxDistance)
    : TBaseAnimation(ETrackMouseAnim) {
  Init(node, anchorPosition, maxDistance);
}

void TTrackMouseAnim::Init(TBaseSceneNode* node, const TVec3& anchorPosition, float maxDistance) {
  m_sceneNode = node;
  m_AnchorPosition = anchorPosition;
  m_MaxDistance = maxDistance;
}

std::unique_ptr<TBaseAnimation> TTrackMouseAnim::Clone() const {
  return WithTarget(new TTrackMouseAnim(*this), m_sceneNode);
}

bool TTrackMouseAnim::Run(float) {
  if (MouseHandler == nullptr) return false;
  TVec3 offset = MouseHandler->m_NewMousePos.GetSub(m_AnchorPosition);
  // Only longer offsets are rescaled, so inside the circle the node sits on the mouse. With the
  // anchor at (100, 100) and maximum 50, a mouse at (180, 160) is 100 away; the offset (80, 60)
  // shrinks to (40, 30) and the node goes to (140, 130).
  if (offset.GetLength() > m_MaxDistance) offset.SetLength(m_MaxDistance);
  m_sceneNode->Transform()->Position() = offset.Add(m_AnchorPosition);
  return false;
}

// The tracker's record is written in full although the animation decoder refuses its
// kind: bank files written elsewhere may hold it, and a reader that knows the kind can
// read it back with Decode.
void TTrackMouseAnim::Encode(TBinaryWriter& out) const {
  TBaseAnimation::Encode(out);
  out.Vec3(m_AnchorPosition);
  out.F32(m_MaxDistance);
}

// Must read in the order Encode writes: the base record, the anchor, then the distance.
void TTrackMouseAnim::Decode(TBinaryReader& in) {
  TBaseAnimation::Decode(in);
  in.Vec3(m_AnchorPosition);
  in.F32(m_MaxDistance);
}

// ---------------------------------------------------------------------------------------
// TMouseDragProgressListener

void TMouseDragProgressListener::Run() {
  for (TBaseTimeAnimation* animation : m_timeAnims) {
    const float before = animation->GetT();
    // The new T is read back below, so EvalT gets the value the animation holds after SetT.
    animation->SetT(m_dragAnim->m_t);
    const float after = animation->GetT();
    // No ease and no maximum T: the drag's progress is applied as it is.
    animation->EvalT(after, before, (after - before) * animation->m_Duration);
  }
}

std::unique_ptr<TBaseAnimationListener> TMouseDragProgressListener::Clone() const {
  return std::make_unique<TMouseDragProgressListener>(*this);
}
