/*
 * Checks the arithmetic, rounding and text form of TVec3, and how it is stored in ini files and as
 * raw bytes. The arithmetic tests compare results component by component within a small tolerance.
 * The storage tests write a vector into a temporary content root, inspect the exact file contents
 * and decode them again.
 */
#include "platform/vectors.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "platform/os/ini_file.h"
#include "test_support.h"

namespace {

// An eps of 0 demands exactly equal components, which the rounding and ini tests use.
void ExpectVec(const TVec3& v, float x, float y, float z, float eps = 1e-6f) {
  EXPECT_NEAR(v.X(), x, eps);
  EXPECT_NEAR(v.Y(), y, eps);
  EXPECT_NEAR(v.Z(), z, eps);
}

class VectorsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir;
};

TEST(VectorsTest, NormalizeOnlyShortensLongVectors) {
  struct Case {
    TVec3 in;
    TVec3 out;
    bool normalizedBefore;
  };
  // A vector of length 1 or less stays as it is, such as (0.3, 0.4, 0) with length 0.5. Longer
  // ones are divided by their length: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). The zero
  // vector counts as normalized, so it is left unchanged.
  const Case cases[] = {{{0.3f, 0.4f, 0}, {0.3f, 0.4f, 0}, true},
                        {{3, 4, 0}, {0.6f, 0.8f, 0}, false},
                        {{0, 0, 0}, {0, 0, 0}, true},
                        {{1, 0, 0}, {1, 0, 0}, true},
                        {{0, 0, -5}, {0, 0, -1}, false}};
  for (const Case& c : cases) {
    TVec3 v = c.in;
    EXPECT_EQ(v.IsNormalized(), c.normalizedBefore) << v.ToString();
    v.Normalize();
    ExpectVec(v, c.out.X(), c.out.Y(), c.out.Z());
  }
  // Just above 1 is not normalized.
  EXPECT_FALSE(TVec3(1.0001f, 0, 0).IsNormalized());
  // SetLength inherits it: a short vector only grows by the factor.
  TVec3 half(0.5f, 0, 0);
  // Length 0.5 is not stretched to 1 first, so the result is 0.5 * 10 = 5. The next vector has
  // length 50, is shortened to 1 and ends at exactly 10.
  EXPECT_FLOAT_EQ(half.SetLength(10).GetLength(), 5.0f);
  TVec3 big(0, 30, 40);
  EXPECT_FLOAT_EQ(big.SetLength(10).GetLength(), 10.0f);
}

TEST(VectorsTest, RotateProjectAndFriends) {
  TVec3 v(1, 0, 5);
  // Angles are in degrees and turn from x towards y.
  v.Rotate(90);
  ExpectVec(v, 0, 1, 5);
  TVec3 p(3, 2, 7);
  p.RotateAboutPoint(180, 2, 2);  // about (2, 2): x-y only, z untouched
  ExpectVec(p, 1, 2, 7, 1e-5f);
  TVec3 q(3, 2, 7);
  // The offset from the centre is (1, 0); turned by -90 it becomes (0, -1), giving (2, 1). The
  // centre's z of 100 plays no part.
  q.RotateAboutPoint(TVec3(2, 2, 100), -90);
  ExpectVec(q, 2, 1, 7, 1e-5f);

  // The result is the dot product times the argument's unit direction: 2 * 3 = 6 along x here, and
  // 5 * 2 = 10 along y in the next line.
  ExpectVec(TVec3(2, 0, 0).GetProjection(TVec3(3, 0, 0)), 6, 0, 0);
  ExpectVec(TVec3(2, 5, 0).GetProjection(0, 2, 0), 0, 10, 0);
  ExpectVec(TVec3(1, 2, 3).GetRHNormal(), -2, 1, 3);
  ExpectVec(TVec3(1, 0, 0).GetCross(TVec3(0, 1, 0)), 0, 0, 1);
  ExpectVec(TVec3(1, 2, 3).Cross(4, 5, 6), -3, 6, -3);
  EXPECT_FLOAT_EQ(TVec3(1, 2, 3).GetDot(4, 5, 6), 32);
  EXPECT_FLOAT_EQ(TVec3(1, 2, 2).GetLengthSq(), 9);
  EXPECT_FLOAT_EQ(TVec3(1, 1, 1).GetDistance(TVec3(4, 5, 1)), 5);
  ExpectVec(TVec3(1, 2, 3).GetAdd(1, 1, 1).Sub(TVec3(0, 0, 4)).Scale(2), 4, 6, 0);

  // A Get operation leaves its source alone.
  const TVec3 src(1, 2, 3);
  const TVec3 scaled = src.GetScale(3);
  ExpectVec(src, 1, 2, 3);
  ExpectVec(scaled, 3, 6, 9);
}

TEST(VectorsTest, EqualsRoundAndText) {
  const TVec3 a(1, 2, 3);
  EXPECT_FALSE(a.Equals(TVec3(1, 2, 3), 0));  // epsilon 0 is never equal
  EXPECT_TRUE(a.Equals(TVec3(1.05f, 2, 3), 0.1f));
  EXPECT_FALSE(a.Equals(1, 2, 3.2f, 0.1f));

  // Halves go to the even neighbour: 2.5 becomes 2, but 3.5 becomes 4.
  TVec3 r(2.5f, 3.5f, -0.5f);
  r.Round();
  ExpectVec(r, 2, 4, 0, 0);
  EXPECT_FALSE(std::signbit(r.X()));

  struct Case {
    TVec3 v;
    const char* text;
  };
  // Three decimals with halves rounded away from zero, so 0.0625 prints as 0.063. A negative value
  // that rounds to zero prints without its sign.
  const Case cases[] = {{{1.5f, -2, 0}, "(1.500,-2.000,0.000)"},
                        {{0.0625f, -0.0625f, 1234.5678f}, "(0.063,-0.063,1234.568)"},
                        {{-0.0001f, 0.0004f, 1e6f}, "(0.000,0.000,1000000.000)"}};
  for (const Case& c : cases) EXPECT_EQ(c.v.ToString(), c.text);
}

TEST_F(VectorsFileTest, IniFormUsesPrefixedKeys) {
  const std::string path = dir / "shape.ini";
  {
    TIniFile ini(path);
    TVec3(1.5f, -2, 0.1f).Encode(ini, "Shape", "Point");
  }
  // 0.1f has no exact binary form; 15 significant digits of its value are written, enough for the
  // comparison with tolerance 0 below.
  EXPECT_EQ(ReadWholeFile(path),
            "[Shape]\r\nPointX=1.5\r\nPointY=-2\r\nPointZ=0.100000001490116\r\n");
  const TIniFile ini(path);
  ExpectVec(TVec3::CreateDecode(ini, "Shape", "Point", 9, 9, 9), 1.5f, -2, 0.1f, 0);
  // Missing keys keep the defaults.
  ExpectVec(TVec3::CreateDecode(ini, "Other", "Point", 7, 8, 9), 7, 8, 9, 0);
  TVec3 partial(0, 0, 0);
  WriteWholeFile(dir / "p.ini", "[S]\nPX=3\nPY=oops\n");
  // The defaults come from the arguments, not from the vector's old zeros: "oops" is no number, so
  // y becomes -2, and the missing z becomes -3.
  partial.Decode(TIniFile(dir / "p.ini"), "S", "P", -1, -2, -3);
  ExpectVec(partial, 3, -2, -3, 0);
}

}  // namespace

namespace {

TEST_F(VectorsFileTest, TwelveBytesLittleEndianFloats) {
  int32_t handle = -1, size = -1;
  OpenFichier("v.bin", handle, size);
  ASSERT_GE(handle, 0);
  int32_t pos = 0;
  // Each component takes four bytes, low byte first, and moves pos along, so pos ends at 12.
  TVec3(1, -2, 0.5f).Encode(handle, pos);
  EXPECT_EQ(pos, 12);
  CloseFichier(handle);
  EXPECT_EQ(ReadWholeFile(dir / "v.bin"),
            std::string("\x00\x00\x80\x3F\x00\x00\x00\xC0\x00\x00\x00\x3F", 12));

  OpenFichierRead("v.bin", handle, size);
  ASSERT_GE(handle, 0);
  pos = 0;
  const TVec3 back = TVec3::CreateDecode(handle, pos);
  EXPECT_EQ(back.ToString(), "(1.000,-2.000,0.500)");
  EXPECT_EQ(pos, 12);
  TVec3 more;
  // The first decode left pos at 12, the end of the file, so there are no bytes for another
  // vector.
  EXPECT_THROW(more.Decode(handle, pos), EEngineError);  // past the end
  CloseFichier(handle);
}

}  // namespace
