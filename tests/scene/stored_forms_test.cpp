// The stored forms of the scene's objects through the shared codec: each is written to
// bytes spelled out field by field, read back, and written again to the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/time_animation.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "stored_form_support.h"
#include "test_support.h"

namespace {

// Adds only a suite name. Write and Read come from the base fixture and also check that the stream
// position ends at the record's size, so a Decode that takes too few or too many bytes fails the
// test.
class StoredFormsTest : public StoredFormFixture {};

// Takes the volume and hands it back, so a tint can be set inside a row's initializer. The rows
// use different tints for red, green and blue, which makes swapped channels show up in the bytes.
std::unique_ptr<TBoundingVolume> Coloured(std::unique_ptr<TBoundingVolume> v, uint8_t r, uint8_t g, uint8_t b) {
  v->m_RedTint = r;
  v->m_GreenTint = g;
  v->m_BlueTint = b;
  return v;
}

TEST_F(StoredFormsTest, HitVolumesToTheFieldAndBack) {
  // Built before the table because its vertices need separate calls; it is then moved into its
  // row. The vertices differ in every coordinate, so a wrong order of vertices or axes changes the
  // record.
  auto polygon = std::make_unique<TBoundingPolygon>("poly");
  polygon->AddVertex(1, 2, 3);
  polygon->AddVertex(-4, 5.5f, 0);
  polygon->AddVertex(7, -8, 9);
  struct Row {
    const char* what;
    std::unique_ptr<TBoundingVolume> volume;
    std::string expected;
  };
  // The field order depends on the kind. Circle, box and ring store the tint last, while the
  // polygon stores it before the vertex count and the vertices. The pixel mask stores only its
  // tint, so neither its name nor the 0.5 reaches the record. The empty polygon is not tinted by
  // hand and shows the default of 255, 0, 0.
  Row rows[] = {
      {"circle", Coloured(std::make_unique<TBoundingCircle>(TVec3(1, 2, 3), 4.5f, "round"), 10, 20, 30),
       Golden().Name("round").F32(4.5f).Vec(1, 2, 3).Rgb(10, 20, 30).bytes},
      {"box", Coloured(std::make_unique<TBoundingBox>(TVec3(-1, -2, -3), TVec3(7, 8, 9), "b"), 1, 2, 3),
       Golden().Name("b").Vec(-1, -2, -3).Vec(7, 8, 9).Rgb(1, 2, 3).bytes},
      {"polygon", Coloured(std::move(polygon), 4, 5, 6),
       Golden().Name("poly").Rgb(4, 5, 6).I32(3).Vec(1, 2, 3).Vec(-4, 5.5f, 0).Vec(7, -8, 9).bytes},
      {"empty polygon", std::make_unique<TBoundingPolygon>(""), Golden().Name("").Rgb(255, 0, 0).I32(0).bytes},
      {"ring", Coloured(std::make_unique<TBoundingRing>(TVec3(0.25f, -1, 2), 9, 4, "r"), 7, 8, 9),
       Golden().Name("r").F32(9).F32(4).Vec(0.25f, -1, 2).Rgb(7, 8, 9).bytes},
      {"pixel mask", Coloured(std::make_unique<TPixelPerfectCollision>(nullptr, 0.5f, "m"), 11, 12, 13),
       Golden().Rgb(11, 12, 13).bytes},
  };
  // A name takes 256 bytes: one for the length and 255 for the padded text. The circle is thus 256
  // + 4 + 12 + 3 = 275, the box 256 + 24 + 3 = 283, and the ring 256 + 8 + 12 + 3 = 279. A polygon
  // takes 256 + 3 + 4 = 263, plus 12 for each vertex. These totals guard the expected bytes
  // themselves against a forgotten field.
  const size_t sizes[] = {275, 283, 263 + 3 * 12, 263, 279, 3};
  for (size_t i = 0; i < std::size(rows); ++i) {
    Row& row = rows[i];
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.expected.size(), sizes[i]);
    EXPECT_EQ(Write([&](TBinaryWriter& out) { row.volume->Encode(out); }), row.expected);
    // A blank volume of the kind (a clone, emptied) reads the fields back.
    std::unique_ptr<TBoundingVolume> read = row.volume->Clone();
    read->SetName("");
    // With the tints zeroed, the second record can match only if Decode sets them again; no row
    // has a tint of 0, 0, 0.
    read->m_RedTint = read->m_GreenTint = read->m_BlueTint = 0;
    // The polygon's vertices must also go, so that the three in the second record come from the
    // stream and not from the clone.
    if (auto* p = dynamic_cast<TBoundingPolygon*>(read.get())) p->m_Vertex.clear();
    Read(row.expected, [&](TBinaryReader& in) { read->Decode(in); });
    EXPECT_EQ(Write([&](TBinaryWriter& out) { read->Encode(out); }), row.expected);
  }
}

TEST_F(StoredFormsTest, HierarchiesToTheFieldAndBack) {
  // The tree covers the shapes a record can take: a root with a volume and children, a child with
  // two kinds of volume, and a child with nothing in it.
  TBoundingHierarchy root(new TBoundingCircle(TVec3(5, 6, 0), 50, "outer"), "root");
  auto* child = new TBoundingHierarchy("child");
  child->AddBoundingVolume(new TBoundingRing(TVec3(1, 2, 3), 8, 3, "ring"));
  child->AddBoundingVolume(new TPixelPerfectCollision(nullptr, 0, ""));
  root.AddBoundingHierarchy(child);
  root.AddBoundingHierarchy(new TBoundingHierarchy("empty"));
  // Each node stores its name, its volume count, its child count, then its volumes and then its
  // children in the same form. The root therefore has 1 and 2, "child" has 2 and 0, and "empty"
  // has 0 and 0. Unlike in the test above, a type byte stands before each volume, since the reader
  // must know which kind to build.
  const std::string expected = Golden()
                                   .Name("root")
                                   .I32(1)
                                   .I32(2)
                                   .U8(tBoundingCircleType)
                                   .Name("outer")
                                   .F32(50)
                                   .Vec(5, 6, 0)
                                   .Rgb(255, 0, 0)
                                   .Name("child")
                                   .I32(2)
                                   .I32(0)
                                   .U8(tBoundingRingType)
                                   .Name("ring")
                                   .F32(8)
                                   .F32(3)
                                   .Vec(1, 2, 3)
                                   .Rgb(255, 0, 0)
                                   .U8(tPixelPerfectCollisionType)
                                   .Rgb(255, 0, 0)
                                   .Name("empty")
                                   .I32(0)
                                   .I32(0)
                                   .bytes;
  EXPECT_EQ(Write([&](TBinaryWriter& out) { root.Encode(out); }), expected);
  std::unique_ptr<TBoundingHierarchy> read;
  // The name in the stream wins over the one passed in, as the check for "root" shows.
  Read(expected, [&](TBinaryReader& in) { read = TBoundingHierarchy::CreateDecode(in, "ignored"); });
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name(), "root");
  ASSERT_EQ(read->BoundingHierarchies().size(), 2u);
  // The parent link is not part of the record, so decoding has to set it to the newly built root.
  EXPECT_EQ(read->BoundingHierarchies()[0]->Parent(), read.get());
  EXPECT_EQ(Write([&](TBinaryWriter& out) { read->Encode(out); }), expected);
  // The clone stores the same fields but takes the default colours.
  std::unique_ptr<TBoundingHierarchy> copy = read->Clone();
  // All volumes here have the tint 255, 0, 0, so default colours in the clone still give the same
  // bytes. A tint set by hand in this tree would break that match.
  EXPECT_EQ(Write([&](TBinaryWriter& out) { copy->Encode(out); }), expected);
}

// The record of one animation read back through a registered decoder.
template <class T, EAnimType Kind>
std::unique_ptr<TBaseAnimation> DecodeAs(TBinaryReader& in) {
  // Builds an animation with neutral values and lets Decode fill it. The kind is a template
  // argument because the decoder is called with the reader alone, after DecodeAnim has taken the
  // kind byte. The branch must be constexpr: the base class is built from the kind alone, the
  // timed class from six arguments, and only the branch that fits T is compiled.
  std::unique_ptr<T> animation;
  if constexpr (std::is_same_v<T, TBaseAnimation>) {
    animation = std::make_unique<TBaseAnimation>(Kind);
  } else {
    animation = std::make_unique<T>(Kind, 0.0f, false, false, 0.0f, ELinear);
  }
  animation->Decode(in);
  return animation;
}

TEST_F(StoredFormsTest, AnimationRecordsToTheFieldAndBack) {
  // The decoder table outlives this test, so the decoders that were there before are kept and put
  // back at the end.
  const TAnimDecoder previousAlpha = RegisterAnimDecoder(EAlphaAnim, &DecodeAs<TBaseAnimation, EAlphaAnim>);
  const TAnimDecoder previousScale = RegisterAnimDecoder(EScaleTimeAnim, &DecodeAs<TBaseTimeAnimation, EScaleTimeAnim>);

  for (bool dispose : {true, false}) {
    SCOPED_TRACE(dispose);
    TBaseAnimation plain(EAlphaAnim);
    plain.SetDisposeListenersOnDestroy(dispose);
    // A plain animation is two bytes: its kind and the flag for disposing its listeners.
    const std::string expected = Golden().U8(EAlphaAnim).U8(dispose ? 1 : 0).bytes;
    EXPECT_EQ(Write([&](TBinaryWriter& out) { EncodeAnim(plain, out); }), expected);
    std::unique_ptr<TBaseAnimation> read;
    Read(expected, [&](TBinaryReader& in) { read = DecodeAnim(in); });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->AnimationType(), EAlphaAnim);
    EXPECT_EQ(read->DisposeListenersOnDestroy(), dispose);
    EXPECT_EQ(Write([&](TBinaryWriter& out) { EncodeAnim(*read, out); }), expected);
  }

  for (int ease = ELinear; ease <= ESlowEaseInAndOut; ++ease) {
    SCOPED_TRACE(ease);
    // The flags follow different patterns over the ease values, so that swapped fields are
    // noticed. With an ease value of 3, for example, loop is 0, bounce is 1 and reverse is 1.
    TBaseTimeAnimation timed(EScaleTimeAnim, 750.5f, ease % 2 == 0, ease % 3 == 0, 2.5f, static_cast<EEaseType>(ease));
    timed.m_LimitMinT = 0.125f;
    timed.m_LimitMaxT = 0.875f;
    timed.m_IsPlayingInReverse = ease % 2 == 1;
    timed.m_bypassReset = ease == ESlowEaseInAndOut;
    timed.SetDisposeListenersOnDestroy(ease != EEaseIn);
    const std::string expected = Golden()
                                     .U8(EScaleTimeAnim)
                                     .U8(ease != EEaseIn)
                                     .F32(750.5f)
                                     .U8(ease % 2 == 0)
                                     .U8(ease % 3 == 0)
                                     .F32(2.5f)
                                     .F32(0.125f)
                                     .F32(0.875f)
                                     .U8(static_cast<uint8_t>(ease))
                                     .U8(ease % 2 == 1)
                                     .U8(ease == ESlowEaseInAndOut)
                                     .bytes;
    // Five 1-byte flags, the kind, the ease and four 4-byte floats give 5 + 1 + 1 + 16 = 23.
    ASSERT_EQ(expected.size(), 23u);
    EXPECT_EQ(Write([&](TBinaryWriter& out) { EncodeAnim(timed, out); }), expected);
    std::unique_ptr<TBaseAnimation> read;
    Read(expected, [&](TBinaryReader& in) { read = DecodeAnim(in); });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<TBaseTimeAnimation*>(read.get())->EaseType(), ease);
    EXPECT_EQ(Write([&](TBinaryWriter& out) { EncodeAnim(*read, out); }), expected);
  }

  RegisterAnimDecoder(EAlphaAnim, previousAlpha);
  RegisterAnimDecoder(EScaleTimeAnim, previousScale);
}

}  // namespace

namespace {

// The appearance and timer animations: every kind's stored form spelled out; a blank
// animation of the class reads it back (the alpha fade through DecodeAnim, the only kind
// of the family rebuilt from streams) and stores the same bytes again.
TEST_F(StoredFormsTest, AppearanceAnimationRecords) {
  // The alpha row is read through DecodeAnim, which needs the family's decoders registered first.
  RegisterAppearanceAnimDecoders();
  // Declared before the rows, so it is destroyed after the animations that were given its address.
  TSceneNode node;
  auto alpha = std::make_unique<TAlphaAnim>(&node, 0.25f, 0.75f, 1.5f, true);
  alpha->SetSwitchDirectionOnFinish(true);
  alpha->SetDisposeListenersOnDestroy(false);
  auto warble = std::make_unique<TWarbleAmpAnim>(nullptr, TVec3(1, 2, 3), TVec3(-4, 5.5f, 6), 800, true, false);
  // The record holds the sum of the three times, 100 + 200 + 300 = 600, as its duration; the three
  // alpha values are not in it.
  auto fade = std::make_unique<TFadeHoldFadeAnim>(&node, 0, 1, 0.5f, 100, 200, 300, false, true);
  // Of the two times, the record holds 2000 as the duration and leaves out the 500.
  auto scroll = std::make_unique<TImageScrollingAnim>(&node, &node, 500, true, 2000, true, false);
  // The 23 bytes that a timed animation starts with, as spelled out in the test above, here with
  // limits 0 to 1, linear ease, and no reverse or reset bypass. The warble adds its two vectors
  // after them.
  const auto timeHead = [](EAnimType kind, float duration, bool loop, bool bounce) {
    return Golden().U8(static_cast<uint8_t>(kind)).U8(1).F32(duration).U8(loop).U8(bounce).F32(1).F32(0).F32(1).U8(
        ELinear).U8(0).U8(0);
  };
  struct Row {
    const char* what;
    std::unique_ptr<TBaseAnimation> animation;
    std::string expected;
    // Null sends the record through DecodeAnim. Otherwise this makes an animation with zeroed
    // arguments, whose own Decode reads what follows the kind byte.
    std::function<std::unique_ptr<TBaseAnimation>()> blank;
  };
  Row rows[] = {
      {"alpha", std::move(alpha), Golden().U8(EAlphaAnim).U8(0).F32(0.25f).F32(0.75f).F32(1.5f).U8(1).U8(1).bytes,
       nullptr},
      {"pulsate", std::make_unique<TAlphaPulsateAnim>(&node, 0, 1, 2, true, true, 500),
       Golden().U8(EAlphaPulsateAnim).U8(1).bytes,
       [&] { return std::make_unique<TAlphaPulsateAnim>(&node, 0, 0, 0, false, false, 0); }},
      {"random", std::make_unique<TAlphaRandomAnim>(&node, 0, 1, 10, 20, true, 500, true, 0.5f),
       Golden().U8(EAlphaRandomAnim).U8(1).bytes,
       [&] { return std::make_unique<TAlphaRandomAnim>(&node, 0, 0, 0, 0, false, 0, false, 0); }},
      {"blink", std::make_unique<TBlinkAnim>(&node, 100, 200, true, 900), Golden().U8(EBlinkAnim).U8(1).bytes,
       [&] { return std::make_unique<TBlinkAnim>(&node, 0, 0, false, 0); }},
      {"delay", std::make_unique<TDelayAnim>(true, 100, 200), Golden().U8(EDelayAnim).U8(1).bytes,
       [] { return std::make_unique<TDelayAnim>(false, 0); }},
      {"typewriter", std::make_unique<TModalTextAnim>(nullptr, 900, true), Golden().U8(EModalTextAnim).U8(1).bytes,
       [] { return std::make_unique<TModalTextAnim>(nullptr, 0, false); }},
      {"warble", std::move(warble), timeHead(EWarbleAmpAnim, 800, true, false).Vec(1, 2, 3).Vec(-4, 5.5f, 6).bytes,
       [] { return std::make_unique<TWarbleAmpAnim>(nullptr, TVec3(0, 0, 0), TVec3(0, 0, 0), 0, false, false); }},
      {"fade hold fade", std::move(fade), timeHead(EFadeHoldFadeAnim, 600, false, true).bytes,
       [&] { return std::make_unique<TFadeHoldFadeAnim>(&node, 0, 0, 0, 0, 0, 0, false, false); }},
      {"scroll", std::move(scroll), timeHead(EImageScrollingAnim, 2000, true, false).bytes,
       [&] { return std::make_unique<TImageScrollingAnim>(&node, &node, 0, false, 0, false, false); }},
      {"colour", std::make_unique<TColorFadeAnim>(&node, 100, 1, 1, 1, 0, 0, 0), Golden().U8(EColorFadeAnim).U8(1).bytes,
       [&] { return std::make_unique<TColorFadeAnim>(&node, 0, 0, 0, 0, 0, 0, 0); }},
  };
  // Alpha takes 2 + 3 * 4 + 2 = 16 bytes, and the warble 23 + 2 * 12 = 47. The 2-byte kinds store
  // just the kind and the dispose flag, so their times and alphas must come from whoever builds
  // the blank.
  const size_t sizes[] = {16, 2, 2, 2, 2, 2, 47, 23, 23, 2};
  for (size_t i = 0; i < std::size(rows); ++i) {
    Row& row = rows[i];
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.expected.size(), sizes[i]);
    std::unique_ptr<TBaseAnimation> read = ExpectAnimationRecord(*row.animation, row.expected, row.blank);
    ASSERT_NE(read, nullptr);
    // So does a clone.
    EXPECT_EQ(Write([&](TBinaryWriter& out) { EncodeAnim(*row.animation->Clone(), out); }), row.expected);
  }
  // The decoded alpha fade has no target, and its turn is not yet taken.
  std::unique_ptr<TBaseAnimation> read;
  // Read once more because the loop's result is gone. The cast below proves that the registered
  // decoder built the alpha class and not merely a base animation.
  Read(rows[0].expected, [&](TBinaryReader& in) { read = DecodeAnim(in); });
  auto* fadeRead = dynamic_cast<TAlphaAnim*>(read.get());
  ASSERT_NE(fadeRead, nullptr);
  EXPECT_EQ(fadeRead->GetSceneNode(), nullptr);
  EXPECT_FALSE(fadeRead->m_SwitchAlreadyProcessed);
  EXPECT_FALSE(fadeRead->DisposeListenersOnDestroy());
  EXPECT_EQ(fadeRead->m_MaxAlpha, 0.75f);
}

}  // namespace
