// The stored forms and clones of the rotation, scale, shear, shake, path and sequence
// animations: every kind's record spelled out byte by byte, read back (through the
// animation decoder for the kinds it rebuilds, else by the class's own Decode) and stored
// again to the same bytes; every clone carries the same fields as its source.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/factorials.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/rotation_3d_anim.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "stored_form_support.h"

namespace {

// Prepares the animation decoders on top of the file handling of the base fixture, for the tests
// that read records back through DecodeAnim.
class MotionRecords : public StoredFormFixture {
 protected:
  void SetUp() override {
    // The base goes first, so that its working directory is ready before anything else is set up.
    StoredFormFixture::SetUp();
    InitFactorialArray();
    RegisterAppearanceAnimDecoders();
    RegisterTransformAnimDecoders();
    RegisterPathAnimDecoders();
    RegisterAnimSequenceDecoders();
  }
};

// Every value as text, separated by commas.
template <class... T>
std::string F(const T&... values) {
  // Turning the fields into one string lets a single comparison cover any mix of types. Floats
  // print with six decimals, so smaller differences go unnoticed.
  std::string s;
  const auto one = [&s](const auto& v) {
    using V = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<V, TVec3>) {
      s += v.ToString();
    } else if constexpr (std::is_pointer_v<V>) {
      // Pointers are compared by address: a clone has to refer to the very same object, not to an
      // equal one.
      s += std::to_string(reinterpret_cast<uintptr_t>(v));
    } else {
      s += std::to_string(v);
    }
    // Without the separator, 1 and 23 would read the same as 12 and 3.
    s += ',';
  };
  (one(values), ...);
  return s;
}

std::string TimeFields(const TBaseAnimation& b) {
  // An unchecked downcast: call this only for classes derived from TBaseTimeAnimation.
  const auto& a = static_cast<const TBaseTimeAnimation&>(b);
  return F(a.m_Duration, a.m_Loop, a.m_Bounce, a.m_MaxT, a.TimeElasped(), a.EaseType(), a.m_LimitMinT, a.m_LimitMaxT,
           a.m_IsPlayingInReverse);
}

// Joins the coordinates and not the addresses, because a clone holds points of its own with equal
// values.
std::string Points(const TVec3List& points) {
  std::string s;
  for (const auto& p : points) s += p->ToString();
  return s;
}

// The two bytes that open the animation records here: the kind, then a 1.
Golden Head(EAnimType kind) { return Golden().U8(static_cast<uint8_t>(kind)).U8(1); }

// The 23 bytes that open a timed record: the head of 2, the duration of 4, two flags, three
// floats, the easing and two more bytes. The fixed values are those of an animation that has not
// been altered since it was built, so a row that changes one of them needs its own bytes.
Golden TimeHead(EAnimType kind, float duration, bool loop, bool bounce, EEaseType ease = ELinear) {
  return Head(kind).F32(duration).U8(loop).U8(bounce).F32(1).F32(0).F32(1).U8(ease).U8(0).U8(0);
}

// One segment from (0, 0) to (30, 40), whose length is 50 by Pythagoras. The lengths are filled in
// by hand and must agree with the points.
std::unique_ptr<TLineSegmentFunction> Polyline() {
  auto f = std::make_unique<TLineSegmentFunction>();
  f->m_Nodes.push_back(std::make_unique<TVec3>(0, 0, 0));
  f->m_Nodes.push_back(std::make_unique<TVec3>(30, 40, 0));
  f->m_NodeLength[0] = 50;
  f->m_TotalLength = 50;
  return f;
}

struct Row {
  const char* what;
  std::unique_ptr<TBaseAnimation> animation;
  // The exact bytes that the animation, the copy read back and the clone each have to write.
  std::string expected;
  // Null: read back through the decoder; else a blank of the class that reads the record.
  std::function<std::unique_ptr<TBaseAnimation>()> blank;
  // Every field of the class, its state included, but the target.
  std::function<std::string(TBaseAnimation&)> fields;
  // False for the kinds whose clone reports no scene node of its own: speed changes, which act on
  // another animation, and the sequences.
  bool cloneKeepsTarget = true;
};

template <class T>
std::function<std::string(TBaseAnimation&)> Fields(std::function<std::string(T&)> f) {
  // The cast is to a reference, so a row that pairs an animation with the wrong class throws
  // instead of reading foreign memory.
  return [f](TBaseAnimation& a) { return f(dynamic_cast<T&>(a)); };
}

TEST_F(MotionRecords, EveryKindStoresReadsAndClonesItsFields) {
  // The node and the two driven rotations are declared first, so they are destroyed last and the
  // pointers to them held by the rows stay valid.
  TSceneNode node;
  TRotationAnim driven(&node, 10, true, false, 0);
  TRotation3DAnim driven3d(&node, TVec3(0, 0, 1), 20, false, 0);

  auto rotation = std::make_unique<TRotationAnim>(&node, 33, true, true, 250);
  // Here and below, running state is set to a value that the constructor would not give. A Clone
  // that merely called the constructor with the same arguments would lose it and fail the field
  // comparison.
  rotation->m_TimeLeft = 99;
  auto rotateBy = std::make_unique<TRotateByAnim>(&node, -45, 30, false);
  rotateBy->m_DegreesLeft = 7;
  auto rotateByTime = std::make_unique<TRotateByTimeAnim>(&node, -75.5f, 640, EEaseOut, true, false);
  // The elapsed time is absent from the expected record, which is the plain timed head, but the
  // clone has to carry it.
  rotateByTime->SetTimeElasped(40);
  auto jitter = std::make_unique<TRotateShakeAnim>(&node, -3, 4, 60, true, true, 900);
  jitter->m_PreviousRotationChange = 1.5f;
  jitter->m_RotationChangeDelayTimeLeft = 20;
  jitter->m_TimeLeft = 80;
  auto bounce = std::make_unique<TRotateBounceAnim>(&node, -10, 15, 700, true, true, 2100);
  bounce->SetReverse(true);
  bounce->m_CurrentRotation = 3;
  bounce->m_TimeLeft = 50;
  auto shake = std::make_unique<TShakeAnim>(&node, TVec3(5, 6, 0), TVec3(-5, -7, 0), 30, true, false, 400);
  shake->m_PositionChange.SetVec(1, 2, 0);
  shake->m_TranslateChangeDelayTimeLeft = 11;
  shake->m_TimeLeft = 12;
  auto line = std::make_unique<TLinePathAnim>(&node, TVec3(10, 20, 30), 55, true, 12);
  line->SetUseWorldCoordinates(true);
  line->m_Position.SetVec(-1, -2, -3);
  auto vector = std::make_unique<TVectorPathAnim>(&node, -80, 400, TVec3(3, 4, 0));
  vector->m_DistanceLeft = 33;
  auto bezier =
      std::make_unique<TBezierPathAnim>(&node, TVec3(1, 2, 0), TVec3(3, 4, 0), TVec3(5, 6, 0), 1200, false, true);
  // A fourth control point beyond the three the constructor takes, so the clone must copy the
  // whole list.
  bezier->BezierFunction().AddNode(7, 8, 9);
  auto spline = std::make_unique<TC1SplineAnimation>(&node, 1500, true, false);
  // The two points are stored in the order they are added, each followed by its weight.
  spline->AddNode(new TVec3(1, 2, 3), -1, 0.5f);
  spline->AddNode(new TVec3(4, 5, 6), -1, 0.25f);
  spline->SetRelativeToNode(true);
  // Comes after the last point is added, since the built curve in m_splineFunc is part of the
  // fields compared for the clone.
  spline->GeneratePath();
  auto rail = std::make_unique<TRailSegmentAnim>(&node, 700);
  // The rail keeps its polyline inside an inner segment animation, reached through Segments.
  rail->Segments().m_LineSegmentFunction = Polyline();
  rail->m_prevPathT = 0.4f;
  rail->m_oldReverseState = true;
  auto path = std::make_unique<TAnimationPath>(new TAlphaAnim(&node, 0.25f, 0.75f, 1.5f, true), true);
  // AddPathNode returns the new node, so its flag can be set in place. Only this second node
  // selects at random, which tells the two nodes apart in the record.
  path->AddPathNode(new TAlphaAnim(&node, 0, 1, 2, false))->m_RandomlySelectAnimation = true;
  path->m_CurrentNodeIndex = 1;
  auto timePath = std::make_unique<TTimeAnimationPath>(true, false);
  // The time path adds up the durations of its parts: 300 + 450 gives the 750 in its expected
  // record.
  timePath->AddPathNode(std::make_unique<TShearAnim>(&node, TVec3(), TVec3(1, 1, 0), 300, false, false));
  timePath->AddPathNode(std::make_unique<TScaleTimeAnim>(&node, TVec3(), TVec3(2, 2, 2), 450, false, false));
  timePath->m_currentNodeIndex = 1;
  timePath->m_disposeNodesOnDestroy = false;

  // The stored order follows the constructor arguments: the three floats, then the direction flag.
  // These bytes are also embedded in the path row, where each child animation is a complete
  // record.
  const Golden alphaA = Golden().U8(EAlphaAnim).U8(1).F32(0.25f).F32(0.75f).F32(1.5f).U8(1).U8(0);
  const Golden alphaB = Golden().U8(EAlphaAnim).U8(1).F32(0).F32(1).F32(2).U8(0).U8(0);
  // The animations are moved into the table, so the local pointers above are empty from here on.
  // Where the expected bytes are only a head, the kind stores none of its own values; those fields
  // are then checked on the clone alone.
  Row rows[] = {
      {"rotation", std::move(rotation), Head(ERotationAnim).bytes,
       [] { return std::make_unique<TRotationAnim>(nullptr, 0, false, false, 0); },
       Fields<TRotationAnim>([](TRotationAnim& a) {
         // Five fields are compared, although the record of this kind has just the two bytes of
         // the head.
         return F(a.m_DegreesPerSec, a.m_IsRotatingClockwise, a.m_UseTimer, a.m_Duration, a.m_TimeLeft);
       })},
      {"rotate by", std::move(rotateBy), Head(ERotateByAnim).bytes,
       [] { return std::make_unique<TRotateByAnim>(nullptr, 0, 0, false); },
       Fields<TRotateByAnim>([](TRotateByAnim& a) {
         return F(a.m_RotateBy, a.m_DegreesPerSec, a.m_IsRotatingClockwise, a.m_DegreesLeft);
       })},
      {"rotate by over time", std::move(rotateByTime),
       TimeHead(ERotateByTimeAnim, 640, false, true, EEaseOut).F32(-75.5f).bytes, nullptr,
       Fields<TRotateByTimeAnim>([](TRotateByTimeAnim& a) { return TimeFields(a) + F(a.m_RotateBy); })},
      {"speed change", std::make_unique<TRotationSpeedChangeTimeAnim>(&driven, 12, 300, true, false),
       TimeHead(ERotationSpeedChangeTimeAnim, 300, true, false).bytes,
       [] { return std::make_unique<TRotationSpeedChangeTimeAnim>(nullptr, 0, 0, false, false); },
       Fields<TRotationSpeedChangeTimeAnim>([](TRotationSpeedChangeTimeAnim& a) {
         // The driven rotation is compared by address, so the clone must act on the same rotation
         // as its source and not on a copy of it.
         return TimeFields(a) + F(a.m_RotationAnim, a.m_RotationChange);
       }),
       false},
      {"3-D speed change", std::make_unique<TRotation3DSpeedChangeTimeAnim>(&driven3d, -4, 300, false, true),
       TimeHead(ERotation3DSpeedChangeTimeAnim, 300, false, true).bytes,
       [] { return std::make_unique<TRotation3DSpeedChangeTimeAnim>(nullptr, 0, 0, false, false); },
       Fields<TRotation3DSpeedChangeTimeAnim>([](TRotation3DSpeedChangeTimeAnim& a) {
         return TimeFields(a) + F(a.m_RotationAnim, a.m_RotationChange);
       }),
       false},
      {"jitter", std::move(jitter), Head(ERotateShakeAnim).bytes,
       [] { return std::make_unique<TRotateShakeAnim>(nullptr, 0, 0, 0, false, false, 0); },
       Fields<TRotateShakeAnim>([](TRotateShakeAnim& a) {
         // Includes the previous change and the delay still left, so a clone taken in the middle
         // of a shake goes on from the same state.
         return F(a.m_MinRotation, a.m_MaxRotation, a.m_ReturnToOriginalRotationOnStop, a.m_UseTimer, a.m_Duration,
                  a.m_TimeLeft, a.m_PreviousRotationChange, a.m_RotationChangeDelay, a.m_RotationChangeDelayTimeLeft);
       })},
      {"bounce", std::move(bounce), TimeHead(ERotateBounceAnim, 700, true, true).bytes,
       [] { return std::make_unique<TRotateBounceAnim>(nullptr, 0, 0, 0, false, false, 0); },
       Fields<TRotateBounceAnim>([](TRotateBounceAnim& a) {
         // This kind has a cycle duration and a timer beside the time fields, and each has its own
         // value in the row so that mixing them up shows.
         return TimeFields(a) + F(a.m_CurrentRotation, a.m_MinRotationDelta, a.m_MaxRotationDelta, a.m_CycleDuration,
                                  a.m_ResetRotationOnStop, a.m_TimerDuration, a.m_UseTimer, a.m_TimeLeft, a.m_Reverse);
       })},
      {"scale", std::make_unique<TScaleAnim>(&node, TVec3(0.5f, 0.5f, 1), TVec3(2, 3, 1), TVec3(1, 2, 0), false),
       Head(EScaleAnim).bytes,
       [] { return std::make_unique<TScaleAnim>(nullptr, TVec3(), TVec3(), TVec3(), true); },
       Fields<TScaleAnim>([](TScaleAnim& a) {
         return F(a.m_MinScale, a.m_MaxScale, a.m_DeltaChangePerSec, a.m_IsScalingUp);
       })},
      {"scale over time", std::make_unique<TScaleTimeAnim>(&node, TVec3(1, 2, 3), TVec3(-4, 5.5f, 6), 800, true, false),
       TimeHead(EScaleTimeAnim, 800, true, false).Vec(1, 2, 3).Vec(-4, 5.5f, 6).bytes, nullptr,
       Fields<TScaleTimeAnim>([](TScaleTimeAnim& a) { return TimeFields(a) + F(a.m_Scale1, a.m_Scale2); })},
      {"shear", std::make_unique<TShearAnim>(&node, TVec3(0.1f, 0.2f, 0), TVec3(0.3f, -0.4f, 0), 500, false, true),
       TimeHead(EShearAnim, 500, false, true).bytes,
       [] { return std::make_unique<TShearAnim>(nullptr, TVec3(), TVec3(), 0, false, false); },
       Fields<TShearAnim>([](TShearAnim& a) { return TimeFields(a) + F(a.m_Point1, a.m_Point2); })},
      {"shake", std::move(shake), Head(EShakeAnim).bytes,
       [] { return std::make_unique<TShakeAnim>(nullptr, TVec3(), TVec3(), 0, false, false, 0); },
       Fields<TShakeAnim>([](TShakeAnim& a) {
         return F(a.m_PositiveDelta, a.m_NegativeDelta, a.m_PositionChange, a.m_ReturnToOriginalPosOnStop,
                  a.m_UseTimer, a.m_Duration, a.m_TimeLeft, a.m_TranslateChangeDelay,
                  a.m_TranslateChangeDelayTimeLeft);
       })},
      {"line", std::move(line), Head(ELinePathAnim).bytes,
       [] { return std::make_unique<TLinePathAnim>(nullptr, TVec3(), 0, false, 0); },
       Fields<TLinePathAnim>([](TLinePathAnim& a) {
         // The world-coordinate switch was turned on after construction, so it too is state that a
         // bare constructor call would drop.
         return F(a.m_Position, a.m_Destination, a.m_PixelsPerSec, a.UseWorldCoordinates(),
                  a.m_ForceToPositionBeforePointReached, a.m_ForceToPositionMaxLength);
       })},
      {"vector", std::move(vector), Head(EVectorPathAnim).bytes,
       [] { return std::make_unique<TVectorPathAnim>(nullptr, 0, 0, TVec3()); },
       Fields<TVectorPathAnim>([](TVectorPathAnim& a) {
         return F(a.m_Direction, a.m_Distance, a.m_DistanceLeft, a.m_PixelsPerSec);
       })},
      {"line over time", std::make_unique<TLinePathTimeAnim>(&node, TVec3(1, 2, 3), TVec3(4, 5, 6), 900, true, true),
       TimeHead(ELinePathTimeAnim, 900, true, true).bytes,
       [] { return std::make_unique<TLinePathTimeAnim>(nullptr, TVec3(), TVec3(), 0, false, false); },
       Fields<TLinePathTimeAnim>([](TLinePathTimeAnim& a) { return TimeFields(a) + F(a.m_Point1, a.m_Point2); })},
      {"vector over time", std::make_unique<TVectorTimePathAnim>(&node, TVec3(6, -8, 0), 900, false, false),
       TimeHead(EVectorTimePathAnim, 900, false, false).bytes,
       [] { return std::make_unique<TVectorTimePathAnim>(nullptr, TVec3(), 0, false, false); },
       Fields<TVectorTimePathAnim>([](TVectorTimePathAnim& a) { return TimeFields(a) + F(a.m_Direction, a.m_Distance); })},
      {"Bezier", std::move(bezier), TimeHead(EBezierPathAnim, 1200, false, true).bytes,
       [] { return std::make_unique<TBezierPathAnim>(nullptr, TVec3(), TVec3(), TVec3(), 0, false, false); },
       Fields<TBezierPathAnim>([](TBezierPathAnim& a) { return TimeFields(a) + Points(a.BezierFunction().m_Nodes); })},
      {"circle",
       std::make_unique<TCirclePathAnim>(&node, TVec3(100, 200, 0), 25, 45, -270, 1500, true, false, EEaseInAndOut),
       TimeHead(ECirclePathAnim, 1500, true, false, EEaseInAndOut).bytes,
       [] { return std::make_unique<TCirclePathAnim>(nullptr, TVec3(), 0, 0, 0, 0, false, false, ELinear); },
       Fields<TCirclePathAnim>([](TCirclePathAnim& a) {
         return TimeFields(a) + F(a.m_Center, a.m_Radius, a.m_StartDegree, a.m_RotateBy);
       })},
      {"polyline", std::make_unique<TLineSegmentPathAnim>(&node, Polyline(), 2000, true, true),
       TimeHead(ELineSegmentPathAnim, 2000, true, true).bytes,
       [] {
         // The blank gets an empty polyline and not a null one, so that it has a function object
         // from the start.
         return std::make_unique<TLineSegmentPathAnim>(nullptr, std::make_unique<TLineSegmentFunction>(), 0, false,
                                                       false);
       },
       Fields<TLineSegmentPathAnim>([](TLineSegmentPathAnim& a) {
         const TLineSegmentFunction& f = a.LineSegmentFunction();
         // Compares the lengths as well as the points: they are stored apart from the points, so a
         // clone could copy one and miss the other.
         return TimeFields(a) + Points(f.m_Nodes) + F(f.m_TotalLength, f.m_NodeLength[0], f.m_NodeLength[1]);
       })},
      {"spline", std::move(spline),
       TimeHead(EC1SplineAnimation, 1500, true, false).I32(2).Vec(1, 2, 3).F32(0.5f).Vec(4, 5, 6).F32(0.25f).bytes,
       nullptr,
       Fields<TC1SplineAnimation>([](TC1SplineAnimation& a) {
         // The weights lie in a list of their own beside the points, so they are gathered
         // separately and in order.
         std::string weights;
         for (float k : a.KVals()) weights += F(k);
         return TimeFields(a) + Points(a.Nodes()) + weights + F(a.RelativeToNode(), a.m_hasGenerated) +
                Points(a.m_splineFunc->m_Nodes);
       })},
      {"rail", std::move(rail), Head(ERailSegmenAnim).bytes,
       [] { return std::make_unique<TRailSegmentAnim>(nullptr, 0); },
       Fields<TRailSegmentAnim>([](TRailSegmentAnim& a) {
         // The time fields and the target belong to the inner animation, so they are read from
         // there. The target is compared too, which shows that the clone's inner animation still
         // acts on the same node.
         TLineSegmentPathAnim& s = a.Segments();
         return TimeFields(s) + Points(s.LineSegmentFunction().m_Nodes) +
                F(s.LineSegmentFunction().m_TotalLength, s.GetSceneNode(), a.m_prevPathT, a.m_oldReverseState);
       })},
      {"path", std::move(path),
       Head(EAnimationPath).I32(2).I32(1).Then(alphaA).U8(0).U8(1).I32(1).Then(alphaB).U8(1).U8(1).bytes, nullptr,
       Fields<TAnimationPath>([](TAnimationPath& a) {
         // Looping and the current node are compared for the clone only. The record has no place
         // for them: it holds the node count and, for each node, the animation count, the
         // animations, the random flag and the dispose flag.
         std::string s = F(a.m_IsLooping, a.m_CurrentNodeIndex, a.m_PathNodes.size());
         for (const auto& n : a.m_PathNodes) {
           s += F(n->m_RandomlySelectAnimation, n->m_DisposeAnimationsOnDestroy, n->m_Animations.size());
           // Children are compared by kind and target, not by their own values. Those of the alpha
           // animations are covered by the bytes the clone writes below.
           for (TBaseAnimation* anim : n->m_Animations) s += F(anim->AnimationType(), anim->GetSceneNode());
         }
         return s;
       }),
       false},
      {"time path", std::move(timePath), TimeHead(ETimeAnimationPath, 750, true, false).bytes,
       [] { return std::make_unique<TTimeAnimationPath>(false, false); },
       Fields<TTimeAnimationPath>([](TTimeAnimationPath& a) {
         std::string s = TimeFields(a) + F(a.m_currentNodeIndex, a.m_disposeNodesOnDestroy, a.m_pathNodes.size());
         // The durations are compared as well, because the record of a time path holds the total
         // of 750 but not its parts.
         for (const auto& part : a.m_pathNodes) s += F(part->AnimationType(), part->Duration(), part->GetSceneNode());
         return s;
       }),
       false},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Also compares the bytes written by the source with the expected ones. A null blank selects
    // the decoder, otherwise the blank reads the record itself.
    std::unique_ptr<TBaseAnimation> read = ExpectAnimationRecord(*row.animation, row.expected, row.blank);
    // Fatal, because the next lines use the pointer. It ends the whole test, so later rows are not
    // tried.
    ASSERT_NE(read, nullptr);
    // The target is not part of a record, so an animation that was read back has none and is not
    // running until someone gives it one and starts it.
    EXPECT_EQ(read->GetSceneNode(), nullptr);
    EXPECT_FALSE(read->IsRunning());
    // Writing the copy again shows that what was read landed in the right fields; a value that was
    // skipped or swapped would change the bytes.
    EXPECT_EQ(Write([&](TBinaryWriter& out) { EncodeAnim(*read, out); }), row.expected);

    // The clone is made from the source and not from the copy read back, since the source still
    // has its target and running state.
    std::unique_ptr<TBaseAnimation> clone = row.animation->Clone();
    ASSERT_NE(clone, nullptr);
    // Dereferencing gives the dynamic type, which catches a derived class that inherits Clone and
    // so comes back as its base.
    EXPECT_EQ(typeid(*clone), typeid(*row.animation));
    EXPECT_EQ(row.fields(*clone), row.fields(*row.animation));
    EXPECT_EQ(clone->GetSceneNode(), row.cloneKeepsTarget ? &node : nullptr);
    // Covers stored values that the field list leaves out, such as the numbers of the child
    // animations in a path.
    EXPECT_EQ(Write([&](TBinaryWriter& out) { EncodeAnim(*clone, out); }), row.expected);
  }
}

// Sizes from the record layout: heads of 2 and 23 bytes, a spline point of 16.
TEST_F(MotionRecords, DecodedKindsComeBackWithTheirDefaults) {
  const std::string spline = TimeHead(EC1SplineAnimation, 1000, false, false)
                                 .I32(3)
                                 .Vec(0, 0, 0)
                                 .F32(10)
                                 .Vec(100, 0, 0)
                                 .F32(10)
                                 .Vec(100, 100, 0)
                                 .F32(10)
                                 .bytes;
  // Confirms the layout before it is used: the timed head of 23 and the count of 4, then 16 for
  // each point, 75 bytes in all.
  ASSERT_EQ(spline.size(), 27u + 16 * 3);
  std::unique_ptr<TBaseAnimation> read;
  Read(spline, [&](TBinaryReader& in) { read = DecodeAnim(in); });
  auto* curve = dynamic_cast<TC1SplineAnimation*>(read.get());
  ASSERT_NE(curve, nullptr);
  // The built flag is not stored. Reading has to build the curve itself, without a call to
  // GeneratePath from here.
  EXPECT_TRUE(curve->m_hasGenerated) << "built at once";
  EXPECT_FALSE(curve->RelativeToNode());
  // Three points were stored and the built curve has 7, so this looks at the generated path and
  // not at the input points.
  EXPECT_EQ(curve->m_splineFunc->m_Nodes.size(), 7u);

  // One node with one animation. The child takes 27 bytes, the timed head and the angle, and is
  // followed by the random flag (1) and the dispose flag (0).
  const std::string path =
      Head(EAnimationPath).I32(1).I32(1).Then(TimeHead(ERotateByTimeAnim, 500, false, false).F32(90)).U8(1).U8(0).bytes;
  // Assigning to read frees the spline, so curve must not be used after this.
  Read(path, [&](TBinaryReader& in) { read = DecodeAnim(in); });
  auto* sequence = dynamic_cast<TAnimationPath*>(read.get());
  ASSERT_NE(sequence, nullptr);
  // Neither looping nor the current node is in the record, so both come back as defaults: no
  // looping, starting at the first node.
  EXPECT_FALSE(sequence->IsLooping());
  EXPECT_EQ(sequence->m_CurrentNodeIndex, 0);
  ASSERT_EQ(sequence->m_PathNodes.size(), 1u);
  const TAnimationPathNode& node = *sequence->m_PathNodes[0];
  EXPECT_TRUE(node.m_RandomlySelectAnimation);
  EXPECT_FALSE(node.m_DisposeAnimationsOnDestroy) << "the stored flag; the node still frees what it decoded";
  ASSERT_EQ(node.m_Animations.size(), 1u);
  // The child is rebuilt as its real class, not as a general animation, so its own angle and
  // duration can be checked.
  auto* turn = dynamic_cast<TRotateByTimeAnim*>(node.m_Animations[0]);
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->m_RotateBy, 90);
  EXPECT_EQ(turn->Duration(), 500);
}

// A bad count or child has to make the decoder throw, not hand back a half-filled animation.
TEST_F(MotionRecords, DamagedRecordsAreRefused) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  // Counts are checked against the bytes that remain: 1000 spline points would need 16000 bytes
  // where 12 follow, and 0x7fffffff nodes have none behind them. The last row is well formed as
  // bytes, but a shake cannot be rebuilt by the decoder, so the path that contains it is refused
  // as a whole.
  const Row rows[] = {
      {"a negative path node count", Head(EAnimationPath).I32(-1).bytes},
      {"a negative animation count in a node", Head(EAnimationPath).I32(1).I32(-5).bytes},
      {"more path nodes than bytes", Head(EAnimationPath).I32(0x7fffffff).bytes},
      {"more spline points than bytes", TimeHead(EC1SplineAnimation, 1, false, false).I32(1000).Vec(1, 2, 3).bytes},
      {"a negative spline point count", TimeHead(EC1SplineAnimation, 1, false, false).I32(-2).bytes},
      {"a path holding a kind that is not rebuilt", Head(EAnimationPath).I32(1).I32(1).Then(Head(EShakeAnim)).bytes},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Written by full path into the fixture's directory but opened below by its bare name, so the
    // content root has to be that directory.
    WriteWholeFile(dir_ / "bad.bin", row.bytes);
    int32_t handle = -1, size = 0, position = 0;
    OpenFichierRead("bad.bin", handle, size);
    ASSERT_GE(handle, 0);
    // The reader is told the file size, which lets it compare a stored count with what is left.
    TBinaryReader in(handle, position, size);
    // Only the fact that something is thrown is fixed, not its type. The macro catches it, so the
    // loop goes on.
    EXPECT_ANY_THROW(DecodeAnim(in));
    // Runs after a refused record too, so the handle is released before the next row writes the
    // same file again.
    CloseFichier(handle);
  }
}

}  // namespace
