/*
 * Writes animations and curve functions through a file handle, then compares the raw bytes or
 * reads the records back. Reading and writing move a position held by the caller, so a test can
 * start at a chosen record and see how far a call got. The kind at the head of a record picks the
 * decoder from a registry that outlives a single test. The fixture therefore registers a small
 * probe class there and restores the earlier decoder afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "scene/animation/curve_functions.h"
#include "scene/animation/time_animation.h"
#include "test_support.h"

namespace {

// A time animation with one field of its own, stored after the time head like the
// rotate-by-time record (27 bytes in all).
class AngleTimeAnim : public TBaseTimeAnimation {
 public:
  AngleTimeAnim() : TBaseTimeAnimation(ERotateByTimeAnim, 1000, false, false, 1.0f, ELinear) {}
  // The base part goes first and the angle last, and Decode has to read in the same order. The
  // base writes 23 bytes and the float 4, which gives the 27.
  void Encode(TBinaryWriter& out) const override {
    TBaseTimeAnimation::Encode(out);
    out.F32(angle);
  }
  void Decode(TBinaryReader& in) override {
    TBaseTimeAnimation::Decode(in);
    in.F32(angle);
  }
  static std::unique_ptr<TBaseAnimation> CreateDecode(TBinaryReader& in) {
    auto a = std::make_unique<AngleTimeAnim>();
    a->Decode(in);
    return a;
  }
  float angle = 0.0f;
};

class AnimationRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetContentRoot(dir_.path());
    // Registering returns the decoder it replaces. Without keeping it, TearDown could not undo the
    // change and later tests in the same process would decode with the probe class.
    previous_ = RegisterAnimDecoder(ERotateByTimeAnim, &AngleTimeAnim::CreateDecode);
  }
  void TearDown() override {
    RegisterAnimDecoder(ERotateByTimeAnim, previous_);
    SetContentRoot("");
  }

  // Encodes into a fresh file and returns its bytes.
  std::string EncodeToBytes(const TBaseAnimation& animation) {
    int32_t handle = -1, size = 0, position = 0;
    OpenFichier(dir_ / "anim.bin", handle, size);
    EXPECT_GE(handle, 0);
    EncodeAnim(animation, handle, position);
    CloseFichier(handle);
    const std::string bytes = ReadWholeFile(dir_ / "anim.bin");
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), position);
    return bytes;
  }

  TempDir dir_;
  TAnimDecoder previous_ = nullptr;
};

TEST_F(AnimationRecordTest, SavedSizesAndHeads) {
  TBaseAnimation plain(EDelayAnim);
  plain.SetDisposeListenersOnDestroy(false);
  const std::string head = EncodeToBytes(plain);
  // The length 2 is passed because the second byte is zero, and a string built from the bare
  // literal would end there. The bytes are the kind and the dispose flag, switched off above.
  EXPECT_EQ(head, std::string("\x06\x00", 2));

  TBaseTimeAnimation timed(EWarbleAmpAnim, 400, true, false, 2.0f, EEaseOut);
  timed.m_LimitMinT = 0.25f;
  timed.m_IsPlayingInReverse = true;
  const std::string bytes = EncodeToBytes(timed);
  ASSERT_EQ(bytes.size(), 23u);
  const auto f32 = [](float v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  // In order: kind and dispose flag, duration, loop and bounce, highest T, lower and upper limit,
  // then ease type, reverse and bypass flags. That is 2 + 4 + 2 + 4 + 4 + 4 + 3 = 23 bytes. The
  // upper limit was not set, so its 1.0 is the default.
  const std::string expected = std::string("\x26\x01", 2) + f32(400) + std::string("\x01\x00", 2) + f32(2.0f) +
                               f32(0.25f) + f32(1.0f) + std::string("\x02\x01\x00", 3);
  EXPECT_EQ(bytes, expected);

  AngleTimeAnim angle;
  EXPECT_EQ(EncodeToBytes(angle).size(), 27u);
}

TEST_F(AnimationRecordTest, RoundTripRebuildsEveryStoredField) {
  AngleTimeAnim source;
  source.m_Duration = 1234.5f;
  source.m_Loop = true;
  source.m_Bounce = true;
  source.m_MaxT = 3.0f;
  source.m_LimitMinT = 0.1f;
  source.m_LimitMaxT = 0.9f;
  source.SetEaseType(ESlowEaseInAndOut);
  source.m_IsPlayingInReverse = true;
  source.m_bypassReset = true;
  source.SetDisposeListenersOnDestroy(false);
  source.angle = -90.5f;
  EncodeToBytes(source);

  int32_t handle = -1, size = 0, position = 0;
  OpenFichierRead(dir_ / "anim.bin", handle, size);
  std::unique_ptr<TBaseAnimation> read(DecodeAnim(handle, position));
  CloseFichier(handle);
  EXPECT_EQ(position, 27);
  auto* copy = dynamic_cast<AngleTimeAnim*>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->AnimationType(), ERotateByTimeAnim);
  // Exact comparison holds because floats are stored as their four raw bytes; even 0.1 comes back
  // bit for bit.
  EXPECT_EQ(copy->m_Duration, 1234.5f);
  EXPECT_TRUE(copy->m_Loop);
  EXPECT_TRUE(copy->m_Bounce);
  EXPECT_EQ(copy->m_MaxT, 3.0f);
  EXPECT_EQ(copy->m_LimitMinT, 0.1f);
  EXPECT_EQ(copy->m_LimitMaxT, 0.9f);
  EXPECT_EQ(copy->EaseType(), ESlowEaseInAndOut);
  EXPECT_TRUE(copy->m_IsPlayingInReverse);
  EXPECT_TRUE(copy->m_bypassReset);
  EXPECT_FALSE(copy->DisposeListenersOnDestroy());
  EXPECT_EQ(copy->angle, -90.5f);
  // The running state, the node and the elapsed time are not part of the record, so a decoded
  // animation starts with none of them.
  EXPECT_FALSE(copy->IsRunning());
  EXPECT_EQ(copy->GetSceneNode(), nullptr);
  EXPECT_EQ(copy->TimeElasped(), 0.0f);
}

TEST_F(AnimationRecordTest, UnknownKindStopsTheReadWithAFormatError) {
  // Two records: one that is not rebuilt from files, then one that is.
  TBaseTimeAnimation warble(EWarbleAmpAnim, 100, false, false, 1.0f, ELinear);
  AngleTimeAnim angle;
  int32_t handle = -1, size = 0, position = 0;
  OpenFichier(dir_ / "two.bin", handle, size);
  EncodeAnim(warble, handle, position);
  EncodeAnim(angle, handle, position);
  CloseFichier(handle);

  OpenFichierRead(dir_ / "two.bin", handle, size);
  position = 0;
  EXPECT_THROW(DecodeAnim(handle, position), EAnimFormatError);
  // Only the kind byte was consumed before the refusal; the position is not moved on to the next
  // record.
  EXPECT_EQ(position, 1);
  // A registered kind without a decoder is refused the same way.
  RegisterAnimDecoder(ERotateByTimeAnim, nullptr);
  position = 23;
  EXPECT_THROW(DecodeAnim(handle, position), EAnimFormatError);
  // Reading past the end raises the file error.
  RegisterAnimDecoder(ERotateByTimeAnim, &AngleTimeAnim::CreateDecode);
  position = 23 + 27;
  EXPECT_THROW(DecodeAnim(handle, position), EEngineError);
  CloseFichier(handle);
  // Kinds that are never read from files cannot be registered.
  EXPECT_EQ(RegisterAnimDecoder(EWarbleAmpAnim, &AngleTimeAnim::CreateDecode), nullptr);
}

TEST_F(AnimationRecordTest, CurveFunctionsRoundTripAndOverlongPolylineIsRefused) {
  TLineSegmentFunction line;
  line.m_Nodes.push_back(std::make_unique<TVec3>(1, 2, 3));
  line.m_Nodes.push_back(std::make_unique<TVec3>(4, 5, 6));
  // The points are really about 5.2 apart; 7.5 shows that the lengths are read from the record and
  // not worked out from the points.
  line.m_TotalLength = 7.5f;
  line.m_NodeLength[0] = 7.5f;
  TBezierFunction bezier(new TVec3(0, 0, 0), new TVec3(1, 2, 0), new TVec3(3, 3, 3));

  int32_t handle = -1, size = 0, position = 0;
  OpenFichier(dir_ / "curves.bin", handle, size);
  line.Encode(handle, position);
  // Point count, two points of three floats, total length, then a table of 255 segment lengths
  // that is written at full size (255 * 4 = 1020) however few points there are.
  EXPECT_EQ(position, 4 + 2 * 12 + 4 + 1020);
  bezier.Encode(handle, position);
  // A polyline record claiming 300 points, then a marker.
  const int32_t overlong = 300;
  WriteVariable(overlong, handle, position);
  // Follows the same layout: 900 point floats, the total length and the 255 table entries. The
  // reader has to skip all 1156 floats to land on the marker.
  for (int i = 0; i < 300 * 3 + 1 + 255; ++i) WriteVariable(1.0f, handle, position);
  const int32_t marker = 0x5A5A;
  WriteVariable(marker, handle, position);
  CloseFichier(handle);

  OpenFichierRead(dir_ / "curves.bin", handle, size);
  position = 0;
  std::unique_ptr<TLineSegmentFunction> readLine(TLineSegmentFunction::CreateDecode(handle, position));
  std::unique_ptr<TBezierFunction> readBezier(TBezierFunction::CreateDecode(handle, position));
  std::unique_ptr<TLineSegmentFunction> refused(TLineSegmentFunction::CreateDecode(handle, position));
  int32_t readMarker = 0;
  ReadVariable(readMarker, handle, position);
  CloseFichier(handle);

  ASSERT_EQ(readLine->GetNodeCount(), 2);
  EXPECT_TRUE(readLine->GetPoint(1)->Equals(4, 5, 6, 1e-6f));
  EXPECT_EQ(readLine->m_TotalLength, 7.5f);
  EXPECT_EQ(readLine->m_NodeLength[0], 7.5f);
  ASSERT_EQ(readBezier->m_Nodes.size(), 3u);
  EXPECT_TRUE(readBezier->m_Nodes[2]->Equals(3, 3, 3, 1e-6f));
  EXPECT_EQ(refused->GetNodeCount(), 0);
  EXPECT_EQ(readMarker, marker);  // the refused record was passed over whole
}

}  // namespace
