// The emitter shapes' two stored forms: the binary bytes inside an emitter record, spelled
// out field by field for every kind and read back to the same bytes, and the INI keys,
// written, read back, and read when damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../platform/render_test_support.h"
#include "../platform/sprite_test_images.h"
#include "platform/factorials.h"
#include "platform/os/ini_file.h"
#include "platform/random.h"
#include "scene/animation/curve_functions.h"
#include "scene/particles/emitter_shapes.h"
#include "stored_form_support.h"

namespace {

using ShapeMaker = std::function<std::unique_ptr<TBaseEmitterShape>()>;

// Nodes go in through AddNode in the order given, so the list index is the node's index in the
// curve.
std::unique_ptr<TBezierFunction> Curve(std::vector<TVec3> nodes) {
  auto curve = std::make_unique<TBezierFunction>();
  for (const TVec3& n : nodes) curve->AddNode(n.m_X, n.m_Y, n.m_Z);
  return curve;
}

// A polyline of three points with its stored lengths, radius 1.5 and rotation -90.
Golden PolylineBytes() {
  Golden g;
  // The count comes first, then the points and the total length: 50 from (0, 0) to (30, 40), since
  // 30 and 40 are the sides of a right triangle, and 60 straight on to (30, 100).
  g.I32(3).Vec(0, 0, 0).Vec(30, 40, 0).Vec(30, 100, 0).F32(110);
  g.F32(50).F32(60);
  // The length table is stored at its full 255 entries whatever the number of points, so two
  // lengths are followed by 253 zeros. This makes the fixed part 4 + 4 + 1020 + 8 = 1036 bytes,
  // with 12 more for each point.
  for (int i = 2; i < 255; ++i) g.F32(0);
  return g.F32(1.5f).F32(-90);
}

class ShapeForms : public StoredFormFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first; the steps after it seed the random numbers and fill the
    // factorial table before a test makes or samples a shape.
    StoredFormFixture::SetUp();
    RandSeed(11);
    InitFactorialArray();
  }

 public:
  // The kind number and the shape's bytes.
  std::string Stored(const TBaseEmitterShape& shape) {
    // This goes through the free function, which puts the kind number in front; the shape's own
    // EncodeBinary writes the fields without it.
    return Write([&](TBinaryWriter& out) { EncodeEmitterShape(out, shape); });
  }
  // Public, like Stored, because the table rows call it through a plain ShapeForms reference, and
  // C++ does not let a derived test class reach protected members that way.
  std::unique_ptr<TBaseEmitterShape> Decoded(const std::string& bytes) {
    std::unique_ptr<TBaseEmitterShape> shape;
    // The kind number at the front of the bytes selects the class to build, so a caller that knows
    // the kind it wrote may cast the result down.
    Read(bytes, [&](TBinaryReader& in) { shape = CreateEmitterShape(in); });
    return shape;
  }
  // A w x h image in the content folder, white but for the black pixels listed (x, y).
  std::string ImageFile(const std::string& name, int w, int h, std::vector<std::pair<int, int>> black) {
    // The pixel function may capture the list by reference because the encoding is finished before
    // this call returns.
    WriteWholeFile(dir_ / name, sprite_images::EncodePng(w, h, 6, [&](int x, int y) {
                     for (auto [bx, by] : black) {
                       if (bx == x && by == y) return sprite_images::TRgba{0, 0, 0, 255};
                     }
                     return sprite_images::TRgba{255, 255, 255, 255};
                   }));
    return name;
  }
  TestLog log;
};

// One kind of shape with its expected bytes. The maker is given the fixture because the polyline
// row has to decode its shape instead of constructing it.
struct BinaryRow {
  const char* what;
  TBaseEmitterShapeType kind;
  std::function<std::unique_ptr<TBaseEmitterShape>(ShapeForms&)> make;
  Golden bytes;  // after the kind number
  size_t size;
};

TEST_F(ShapeForms, EveryKindStoresItsFieldsInOrderAndReadsThemBack) {
  const Golden polyline = PolylineBytes();
  Golden bezier;
  // A Bezier shape stores its radius before the node count and its rotation after the nodes,
  // unlike the polyline, whose radius and rotation both follow the curve. The size is 4 + 4 + 3 *
  // 12 + 4 = 48.
  bezier.F32(2.5f).I32(3).Vec(0, 0, 0).Vec(50, -20, 0).Vec(100, 0, 1).F32(30);
  const BinaryRow rows[] = {
      {"point", TPointEmitterShapeType,
       [](ShapeForms&) { return std::make_unique<TPointEmitterShape>(TVec3(1.5f, -2, 3)); },
       Golden().Vec(1.5f, -2, 3), 12},
      {"circle", TCircleEmitterShapeType,
       [](ShapeForms&) { return std::make_unique<TCircleEmitterShape>(40, 10, TVec3(3, -4, 0.5f)); },
       Golden().F32(40).F32(10).Vec(3, -4, 0.5f), 20},
      {"line", TLineEmitterShapeType,
       [](ShapeForms&) { return std::make_unique<TLineEmitterShape>(TVec3(1, 2, 3), TVec3(4, 5, 6), 7); },
       Golden().Vec(1, 2, 3).Vec(4, 5, 6).F32(7), 28},
      {"rectangle", TRectangleEmitterShapeType,
       [](ShapeForms&) {
         // Four corners of 12 bytes and the rotation make 52. Every corner has its own values, so
         // two swapped corners would show in the bytes.
         return std::make_unique<TRectangleEmitterShape>(TVec3(-100, -50, 0), TVec3(100, 50, 0), TVec3(-80, -30, 1),
                                                         TVec3(80, 30, 2), 15);
       },
       Golden().Vec(-100, -50, 0).Vec(100, 50, 0).Vec(-80, -30, 1).Vec(80, 30, 2).F32(15), 52},
      {"Bezier", TBezierEmitterShapeType,
       [](ShapeForms&) {
         // The constructor takes the curve first, while the stored form begins with the radius.
         return std::make_unique<TBezierEmitterShape>(Curve({{0, 0, 0}, {50, -20, 0}, {100, 0, 1}}), 2.5f, 30);
       },
       bezier, 12 + 3 * 12},
      {"image", TImageEmitterShapeType,
       [](ShapeForms&) {
         // No file of this name is created: the stored fields must survive even when the image
         // cannot be loaded. The path takes a full 256-byte name buffer, so the size is 256 + 12 +
         // 12 + 4 = 284.
         return std::make_unique<TImageEmitterShape>("data\\Art\\none.png", TVec3(2, 3, 0), TVec3(4, 5, 1), 45);
       },
       Golden().Name("data\\Art\\none.png").Vec(2, 3, 0).Vec(4, 5, 1).F32(45), 284},
      // The polyline shape is made only from its stored form.
      {"line segment", TLineSegmentEmitterShapeType,
       [&polyline](ShapeForms& f) { return f.Decoded(Golden().I32(TLineSegmentEmitterShapeType).Then(polyline).bytes); },
       polyline, 1036 + 3 * 12},
  };
  for (const BinaryRow& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<TBaseEmitterShape> shape = row.make(*this);
    ASSERT_NE(shape, nullptr);
    // This checks the expected bytes themselves against a size worked out separately, so a slip in
    // spelling them out is not mistaken for a fault of the encoder.
    EXPECT_EQ(row.bytes.bytes.size(), row.size);
    EXPECT_EQ(Write([&](TBinaryWriter& out) { shape->EncodeBinary(out); }), row.bytes.bytes);

    const std::string record = Golden().I32(row.kind).Then(row.bytes).bytes;
    // The same fields with the kind number in front, which is how a shape stands inside an emitter
    // record.
    EXPECT_EQ(Stored(*shape), record);
    std::unique_ptr<TBaseEmitterShape> back = Decoded(record);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), row.kind);
    // Comparing bytes covers all stored fields at once, without a comparison written for each
    // kind.
    EXPECT_EQ(Stored(*back), record) << "what was read stores the same bytes";
  }
}

// The stored form carries what the shape needs to work: a read image shape loads its
// image, a read polyline keeps its stored lengths.
TEST_F(ShapeForms, ReadShapesWorkLikeTheirOriginals) {
  // One black pixel gives the image something to emit from; the tests' counts show that white ones
  // add nothing to the random limit.
  const std::string image = ImageFile("dot.png", 4, 2, {{3, 1}});
  TImageEmitterShape original(image, TVec3(0, 0, 0), TVec3(10, 10, 1), 0);
  ASSERT_TRUE(original.m_canEmit);
  // Checked first, because if the original had not loaded its image, the comparison with the shape
  // read back would prove nothing.
  std::unique_ptr<TBaseEmitterShape> back = Decoded(Stored(original));
  auto& read = static_cast<TImageEmitterShape&>(*back);
  // One entry for each pixel, 4 x 2 = 8. The pixels are not part of the record, so the shape must
  // have loaded the file again by its stored path.
  EXPECT_EQ(read.m_ArrayLength, 8);
  EXPECT_EQ(read.m_RandomLimit, original.m_RandomLimit);
  EXPECT_TRUE(read.m_canEmit);

  std::unique_ptr<TBaseEmitterShape> polyline = Decoded(Golden().I32(TLineSegmentEmitterShapeType).Then(PolylineBytes()).bytes);
  auto& line = static_cast<TLineSegmentEmitterShape&>(*polyline);
  ASSERT_EQ(line.m_LineSegmentFunction->GetNodeCount(), 3);
  EXPECT_FLOAT_EQ(line.m_LineSegmentFunction->m_TotalLength, 110);
  // Index 1 is the segment from the second point to the third.
  EXPECT_FLOAT_EQ(line.m_LineSegmentFunction->GetSegmentLength(1), 60);
  EXPECT_FLOAT_EQ(line.m_Radius, 1.5f);
  EXPECT_FLOAT_EQ(line.m_Rotation, -90);
}

// --- INI form ----------------------------------------------------------------------------

struct IniKey {
  const char* key;
  double value;
};

// One kind of shape for the INI round trip. The keys listed are a sample checked by name; the
// comparison of stored bytes at the end covers the remaining fields.
struct IniRow {
  const char* what;
  ShapeMaker make;
  ShapeMaker blank;  // a shape of the same kind with other values, to read into
  std::vector<IniKey> keys;
};

TEST_F(ShapeForms, EveryKindWithAnIniFormWritesItsKeysAndReadsThemBack) {
  const std::string image = ImageFile("spot.png", 3, 3, {{1, 1}});
  const IniRow rows[] = {
      {"point", [] { return std::make_unique<TPointEmitterShape>(TVec3(1.5f, -2, 3)); },
       [] { return std::make_unique<TPointEmitterShape>(TVec3(9, 9, 9)); },
       {{"PointX", 1.5}, {"PointY", -2}, {"PointZ", 3}}},
      {"line", [] { return std::make_unique<TLineEmitterShape>(TVec3(1, 2, 3), TVec3(4, 5, 6), 7.25f); },
       [] { return std::make_unique<TLineEmitterShape>(TVec3(), TVec3(), 0); },
       {{"Point1X", 1}, {"Point1Y", 2}, {"Point1Z", 3}, {"Point2X", 4}, {"Point2Y", 5}, {"Point2Z", 6},
        {"Radius", 7.25}}},
      {"circle", [] { return std::make_unique<TCircleEmitterShape>(40, 10.5f, TVec3(3, -4, 0.5f)); },
       [] { return std::make_unique<TCircleEmitterShape>(1, 1); },
       {{"OuterRadius", 40}, {"InnerRadius", 10.5}, {"CenterX", 3}, {"CenterY", -4}, {"CenterZ", 0.5}}},
      {"rectangle",
       [] {
         // The rotation 0.1 has no exact binary form, so this row also shows that the text keeps
         // enough digits to give back the same float.
         return std::make_unique<TRectangleEmitterShape>(TVec3(-100, -50, 0), TVec3(100, 50, 0), TVec3(-80, -30, 1),
                                                         TVec3(80, 30, 2), 0.1f);
       },
       [] { return std::make_unique<TRectangleEmitterShape>(TVec3(), TVec3(), TVec3(), TVec3(), 0); },
       {{"OuterMinX", -100}, {"OuterMinY", -50}, {"OuterMaxX", 100}, {"OuterMaxY", 50}, {"InnerMinZ", 1},
        {"InnerMaxX", 80}, {"InnerMaxY", 30}, {"InnerMaxZ", 2}, {"Rotation", 0.1f}}},
      {"Bezier",
       [] {
         // Four nodes are read into a shape that has three, so the count must come from the file.
         // Node keys count from 0: BezierPoint1X is the second node's 50.
         return std::make_unique<TBezierEmitterShape>(Curve({{0, 0, 0}, {50, -20, 0}, {100, 0, 1}, {7, 8, 9}}), 2.5f,
                                                      -30);
       },
       // The curve read replaces the one there.
       [] { return std::make_unique<TBezierEmitterShape>(Curve({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), 0, 0); },
       {{"Radius", 2.5}, {"BezierNodeCount", 4}, {"BezierPoint1X", 50}, {"BezierPoint1Y", -20}, {"BezierPoint3Z", 9},
        {"Rotation", -30}}},
      {"image", [&] { return std::make_unique<TImageEmitterShape>(image, TVec3(1, 1, 0), TVec3(4, 5, 1), 45); },
       [] { return std::make_unique<TImageEmitterShape>("", TVec3(), TVec3(1, 1, 1), 0); },
       {{"CenterX", 1}, {"CenterY", 1}, {"ScaleX", 4}, {"ScaleY", 5}, {"ScaleZ", 1}, {"Rotation", 45}}},
  };
  for (const IniRow& row : rows) {
    SCOPED_TRACE(row.what);
    // The file takes the row's name, which is why the image row's file can be opened again as
    // image.ini after the loop.
    const std::string file = std::string(row.what) + ".ini";
    std::unique_ptr<TBaseEmitterShape> shape = row.make();
    {
      // The inner block ends the writing object's life before the file is opened again for
      // reading.
      TIniFile ini(file);
      shape->Encode(ini, "Sparks");
    }
    const TIniFile ini(file);
    // The section is the name passed in with "Shape" added, so one file can hold the shapes of
    // several emitters.
    ASSERT_TRUE(ini.SectionExists("SparksShape"));
    for (const IniKey& k : row.keys) {
      // NAN is the default because it equals nothing, itself included: a missing key fails here
      // instead of passing as a zero. Both sides are narrowed to float, the precision the shapes
      // store.
      EXPECT_EQ(static_cast<float>(ini.ReadFloat("SparksShape", k.key, NAN)), static_cast<float>(k.value)) << k.key;
    }
    std::unique_ptr<TBaseEmitterShape> back = row.blank();
    back->Decode(ini, "Sparks");
    // Fields without a row in the key list, such as the rectangle's OuterMinZ, are covered here;
    // the blank shape began with other values, so a key that was not read would mostly show as a
    // difference.
    EXPECT_EQ(Stored(*back), Stored(*shape)) << "the INI form keeps every stored field";
  }

  // The image shape names its file and rebuilds its tables from it when read.
  const TIniFile ini("image.ini");
  EXPECT_EQ(ini.ReadString("SparksShape", "ImagePath", ""), image);
  TImageEmitterShape read("", TVec3(), TVec3(1, 1, 1), 0);
  read.Decode(ini, "Sparks");
  // The shape began with an empty path, so the 3 x 3 = 9 entries come from the image named in the
  // file.
  EXPECT_EQ(read.m_ArrayLength, 9);
  // The single black pixel adds 255 to the limit and the eight white ones add 0.
  EXPECT_EQ(read.m_RandomLimit, 255);
  EXPECT_TRUE(read.m_canEmit);
}

TEST_F(ShapeForms, ThePolylineShapeHasNoIniForm) {
  std::unique_ptr<TBaseEmitterShape> polyline = Decoded(Golden().I32(TLineSegmentEmitterShapeType).Then(PolylineBytes()).bytes);
  // Taken before either INI call, so the last comparison covers both.
  const std::string before = Stored(*polyline);
  {
    TIniFile ini("polyline.ini");
    // A radius is planted where a reader would look for it: if Decode took any notice of the
    // section, the stored 1.5 would become 99.
    ini.WriteFloat("SparksShape", "Radius", 99);
    // Encoding under another name keeps the planted section apart, so a section OtherShape could
    // come from this call alone.
    polyline->Encode(ini, "Other");
  }
  const TIniFile ini("polyline.ini");
  EXPECT_FALSE(ini.SectionExists("OtherShape"));
  polyline->Decode(ini, "Sparks");
  EXPECT_EQ(Stored(*polyline), before);
}

// --- damaged INI values ------------------------------------------------------------------

struct DamagedRow {
  const char* what;
  const char* lines;  // the body of [SparksShape]
  ShapeMaker blank;
  std::function<void(TBaseEmitterShape&)> check;
};

TEST_F(ShapeForms, DamagedOrMissingIniValuesReadAsTheirDefaults) {
  // The starting values are 5 and not 0, so a zero found after reading was set by Decode and is
  // not left over.
  auto circle = [] { return std::make_unique<TCircleEmitterShape>(5, 5, TVec3(5, 5, 5)); };
  auto bezier = [] { return std::make_unique<TBezierEmitterShape>(Curve({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), 5, 5); };
  auto image = [] { return std::make_unique<TImageEmitterShape>("", TVec3(7, 7, 7), TVec3(7, 7, 7), 7); };
  // These casts do no checking at run time; each row must pair its blank shape with the matching
  // one.
  auto asCircle = [](TBaseEmitterShape& s) -> TCircleEmitterShape& { return static_cast<TCircleEmitterShape&>(s); };
  auto asBezier = [](TBaseEmitterShape& s) -> TBezierEmitterShape& { return static_cast<TBezierEmitterShape&>(s); };
  auto asImage = [](TBaseEmitterShape& s) -> TImageEmitterShape& { return static_cast<TImageEmitterShape&>(s); };
  const DamagedRow rows[] = {
      {"an empty section", "", circle,
       [&](TBaseEmitterShape& s) {
         EXPECT_EQ(asCircle(s).m_OuterRadius, 0);
         EXPECT_EQ(asCircle(s).m_InnerRadius, 0);
         EXPECT_TRUE(asCircle(s).m_Center.Equals(0, 0, 0, 1e-6f));
       }},
      {"words, empty values, commas and hexadecimal are no numbers",
       "OuterRadius=wide\nInnerRadius=\nCenterX=1,5\nCenterY=0x10\nCenterZ=nan\n", circle,
       [&](TBaseEmitterShape& s) {
         // A value counts as a number when the whole of it is one: 1,5 does not give 1, and 0x10
         // gives neither 16 nor an error but the default 0.
         EXPECT_EQ(asCircle(s).m_OuterRadius, 0);
         EXPECT_EQ(asCircle(s).m_InnerRadius, 0);
         EXPECT_TRUE(asCircle(s).m_Center.Equals(0, 0, 0, 1e-6f)) << asCircle(s).m_Center.ToString();
       }},
      {"blanks around a number and an exponent are read", "OuterRadius =  12.5  \nInnerRadius=2e1\n", circle,
       [&](TBaseEmitterShape& s) {
         EXPECT_EQ(asCircle(s).m_OuterRadius, 12.5f);
         EXPECT_EQ(asCircle(s).m_InnerRadius, 20.0f);
       }},
      {"a node count that is no number reads three nodes at the origin", "BezierNodeCount=many\n", bezier,
       [&](TBaseEmitterShape& s) {
         // A count that cannot be read falls back to 3, and the three nodes have no keys of their
         // own, so their coordinates become 0 and replace the old 1, 2 and 3.
         ASSERT_EQ(asBezier(s).m_BezierFunction->m_Nodes.size(), 3u);
         for (const auto& n : asBezier(s).m_BezierFunction->m_Nodes) EXPECT_TRUE(n->Equals(0, 0, 0, 1e-6f));
         EXPECT_EQ(asBezier(s).m_Radius, 0);
       }},
      {"a negative node count reads no node", "BezierNodeCount=-4\nRadius=3\n", bezier,
       [&](TBaseEmitterShape& s) {
         EXPECT_TRUE(asBezier(s).m_BezierFunction->m_Nodes.empty());
         // The radius is still read, so a refused node count does not end the decoding of the
         // other keys.
         EXPECT_EQ(asBezier(s).m_Radius, 3);
       }},
      {"a node count beyond any usable curve reads no node", "BezierNodeCount=1000000\n", bezier,
       [&](TBaseEmitterShape& s) { EXPECT_TRUE(asBezier(s).m_BezierFunction->m_Nodes.empty()); }},
      {"a curve of two nodes reads and still clones", "BezierNodeCount=2\nBezierPoint1X=10\n", bezier,
       [&](TBaseEmitterShape& s) {
         // Two nodes are fewer than the three of the other curves here, so cloning is tried on
         // this length too.
         ASSERT_EQ(asBezier(s).m_BezierFunction->m_Nodes.size(), 2u);
         EXPECT_NE(s.Clone(), nullptr);
       }},
      {"a missing image path names the default image, a damaged scale reads as 1",
       "ScaleX=big\nScaleY=\nCenterX=2\n", image,
       [&](TBaseEmitterShape& s) {
         EXPECT_EQ(asImage(s).m_ImagePath, "data\\Art\\Particles\\EmitterShapes\\Smile.jpg");
         // Scale has its own default of 1, where centre and rotation fall back to 0. ScaleZ is
         // missing altogether and reads as 1 just as the two damaged values do.
         EXPECT_TRUE(asImage(s).m_Scale.Equals(1, 1, 1, 1e-6f)) << asImage(s).m_Scale.ToString();
         EXPECT_TRUE(asImage(s).m_Center.Equals(2, 0, 0, 1e-6f));
         EXPECT_EQ(asImage(s).m_Rotation, 0);
         EXPECT_FALSE(asImage(s).m_canEmit) << "the sample has no such image";
       }},
      {"an image path outside the content folder loads nothing", "ImagePath=..\\..\\..\\etc\\passwd\n", image,
       [&](TBaseEmitterShape& s) {
         EXPECT_EQ(asImage(s).m_ArrayLength, 0);
         EXPECT_FALSE(asImage(s).m_canEmit);
       }},
  };
  for (const DamagedRow& row : rows) {
    SCOPED_TRACE(row.what);
    // The section before it holds an OuterRadius of 99, so a reader that ignored section names
    // would give 99 where the empty section must give 0.
    WriteWholeFile(dir_ / "damaged.ini", std::string("[Other]\nOuterRadius=99\n[SparksShape]\n") + row.lines);
    const TIniFile ini("damaged.ini");
    std::unique_ptr<TBaseEmitterShape> shape = row.blank();
    shape->Decode(ini, "Sparks");
    row.check(*shape);
    // Whatever was read, the shape gives positions.
    for (int i = 0; i < 20; ++i) {
      // Positions are drawn at random, so one call could miss a bad case. The rows include curves
      // with no nodes and images with no pixels, where a division by a zero count or limit would
      // show up as a value that is not finite.
      const TVec3 p = shape->GetParticlePosition(false, 1);
      ASSERT_TRUE(std::isfinite(p.m_X) && std::isfinite(p.m_Y)) << p.ToString();
    }
  }
}

}  // namespace
