/*
 * Checks the hit volumes (circle, box, ring, polygon and pixel mask) together with the segment,
 * plane and mouse-ray helpers near them. The random tests send local points to world space through
 * a node placement, ask the volume, and compare its answer with a plain formula applied to the
 * same point taken back to local space. Fixed tables then pin down borders, volume pairs and
 * degenerate input, and the last tests check stored bytes and camera rays. Volumes refer to the
 * matrices given to Update, so those must stay alive while a volume is queried. Some tests set
 * process-wide state, the content root or the frame lookup, and reset it before they end.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "platform/render/sprite.h"
#include "scene/collision/bounding_volume.h"
#include "test_support.h"

namespace {

// A node placement: scale s, rotation (degrees, clockwise on screen), then translation.
struct Placement {
  // s is the same for x and y, so circles stay circles in world space. It must not be zero,
  // because ToLocal divides by it.
  float s, angle, tx, ty;
  TMatrix World() const {
    TMatrix m;
    // The order matters: ToLocal undoes these steps backwards, first the shift, then the turn,
    // then the scale.
    m.Scale(s, s, 1).Rotate(angle).Translate(tx, ty, 0);
    return m;
  }
  // The oracle's own inverse, by plain trigonometry.
  void ToLocal(double x, double y, double& lx, double& ly) const {
    // The negated angle undoes the turn. With s = 2, angle = 90 and a world offset of (0, 10) from
    // the node, c is 0 and sn is -1, so the local point is (5, 0): local +x points down the
    // screen.
    const double a = -angle * M_PI / 180.0;
    x -= tx;
    y -= ty;
    const double c = std::cos(a), sn = std::sin(a);
    lx = (x * c - y * sn) / s;
    ly = (x * sn + y * c) / s;
  }
};

// The identity, an enlarging placement and a shrinking one with a negative angle, so a mistake in
// the sign, the order of steps or the direction of scaling shows in at least one of them.
const Placement kPlacements[] = {{1, 0, 0, 0}, {2, 30, 300, 200}, {0.5f, -120, 50, 700}};

// The volume with its node's matrices.
struct Placed {
  TMatrix world, inverse;
  // Both members start as the world matrix; then inverse is inverted in place.
  explicit Placed(const Placement& p) : world(p.World()), inverse(p.World()) { inverse.Invert(); }
  // Passes the addresses of the members, so this object has to outlive the queries made on v.
  void Apply(TBoundingVolume& v) { v.Update(&world, &inverse, nullptr); }
};

// Even-odd crossing test for simple polygons.
bool OracleInPolygon(const std::vector<TVec3>& vs, double x, double y) {
  bool inside = false;
  // j trails i by one and starts at the last vertex, so the closing edge is tested too. With an
  // empty list the body never runs and the answer is false.
  for (size_t i = 0, j = vs.size() - 1; i < vs.size(); j = i++) {
    const double xi = vs[i].m_X, yi = vs[i].m_Y, xj = vs[j].m_X, yj = vs[j].m_Y;
    // The strict comparison on both ends counts a shared vertex once and skips horizontal edges,
    // so the division never sees yj equal to yi. In the L shape below, (20, 5) lies between the
    // ends of the edges x = 0 and x = 40, but only the second is to its right: one toggle, inside.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// Returns the distance to the nearest edge, closing edge included, or 1e30 for an empty list. It
// relies on PointToSegmentDistance, which SegmentsAndPlanes checks on its own.
double DistToPolygonEdge(const std::vector<TVec3>& vs, double x, double y) {
  double best = 1e30;
  for (size_t i = 0, j = vs.size() - 1; i < vs.size(); j = i++) {
    best = std::min(best, static_cast<double>(PointToSegmentDistance(static_cast<float>(x), static_cast<float>(y),
                                                                       vs[j].m_X, vs[j].m_Y, vs[i].m_X, vs[i].m_Y)));
  }
  return best;
}

// Runs random world points through the volume and an oracle over local coordinates;
// points within margin of a border (as the oracle's distance says) are skipped.
template <typename Oracle>
void CheckAgainstOracle(TBoundingVolume& v, const Oracle& oracle, float extent) {
  // The fixed seed makes a failure repeatable. The generator runs on across the placements, so
  // each one gets different points.
  std::mt19937 rng(7);
  for (const Placement& p : kPlacements) {
    Placed placed(p);
    placed.Apply(v);
    // The extent is half the side of the sampled square in local units. It has to reach beyond the
    // shape, or there would be too few misses.
    std::uniform_real_distribution<double> d(-extent, extent);
    int hits = 0, misses = 0;
    for (int i = 0; i < 3000; ++i) {
      const double lxWanted = d(rng), lyWanted = d(rng);
      // Pick a local point, take it to world space through the placement.
      TVec3 w = placed.world.Transform(static_cast<float>(lxWanted), static_cast<float>(lyWanted), 0);
      double lx, ly;
      // The world point was rounded to float, so the oracle judges the local position of that
      // rounded point and not the one first drawn.
      p.ToLocal(w.m_X, w.m_Y, lx, ly);
      double border = 0;
      const bool expected = oracle(lx, ly, border);
      // The margin is in local units and far above float rounding at coordinates of a few hundred,
      // so only points where rounding could tip the answer are dropped.
      if (border < 1e-2) continue;
      (expected ? hits : misses)++;
      // A fatal assertion leaves only the function it stands in and needs that function to return
      // void. The first wrong point therefore ends this helper, and the remaining placements are
      // not tried.
      ASSERT_EQ(v.Intersect(w), expected) << "local (" << lx << "," << ly << ") scale " << p.s;
    }
    // Guards against a run that proves nothing, such as a wrong extent or an oracle with one
    // constant answer. The circle of radius 40 in a square of side 160 covers about a fifth of it,
    // so roughly 590 hits are expected.
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
  }
}

}  // namespace

// Takes a point forward by the matrix and back by trigonometry. Local (10, 20) scales to (20, 40),
// turns by 30 degrees to about (-2.7, 44.6) and lands near (297.3, 244.6). If this fails, the
// oracle comparisons below mean nothing.
TEST(HitVolumeTest, OracleSanity) {
  // The oracle's inverse agrees with the matrix inverse.
  Placed placed(kPlacements[1]);
  TVec3 w = placed.world.Transform(10, 20, 0);
  double lx, ly;
  kPlacements[1].ToLocal(w.m_X, w.m_Y, lx, ly);
  EXPECT_NEAR(lx, 10, 1e-3);
  EXPECT_NEAR(ly, 20, 1e-3);
}

TEST(HitVolumeTest, CirclePointsMatchOracle) {
  // The centre is off the origin, so a volume that ignored its centre would fail.
  TBoundingCircle c(TVec3(10, -5, 0), 40, "c");
  CheckAgainstOracle(c, [](double x, double y, double& border) {
    const double d = std::hypot(x - 10, y + 5);
    border = std::fabs(d - 40);
    return d <= 40;
  }, 80);
}

TEST(HitVolumeTest, BoxPointsMatchOracle) {
  TBoundingBox b(TVec3(-20, -10, 0), TVec3(30, 15, 0), "b");
  CheckAgainstOracle(b, [](double x, double y, double& border) {
    // Measures to the four side lines extended without end, not to the sides themselves. A point
    // such as (30, 50) is skipped although it is 35 from the box, which costs a few samples but
    // never a wrong verdict.
    border = std::min({std::fabs(x + 20), std::fabs(x - 30), std::fabs(y + 10), std::fabs(y - 15)});
    return x >= -20 && x <= 30 && y >= -10 && y <= 15;
  }, 60);
}

TEST(HitVolumeTest, RingPointsMatchOracle) {
  // The outer radius comes first, then the inner one.
  TBoundingRing r(TVec3(0, 0, 0), 40, 15, "r");
  CheckAgainstOracle(r, [](double x, double y, double& border) {
    const double d = std::hypot(x, y);
    // A ring has two borders, and a point close to either of them is skipped.
    border = std::min(std::fabs(d - 40), std::fabs(d - 15));
    return d >= 15 && d <= 40;
  }, 60);
}

TEST(HitVolumeTest, PolygonPointsMatchOracleInBothOrders) {
  // A concave L shape.
  const std::vector<TVec3> shape = {TVec3(0, 0, 0),   TVec3(40, 0, 0),  TVec3(40, 10, 0),
                                    TVec3(10, 10, 0), TVec3(10, 40, 0), TVec3(0, 40, 0)};
  // The winding of the vertices must not change the answer. The shape covers 700 of the 10000
  // square units sampled, so about 210 of 3000 points hit, well above the required 50.
  for (bool reversed : {false, true}) {
    TBoundingPolygon poly("p");
    std::vector<TVec3> vs = shape;
    if (reversed) std::reverse(vs.begin(), vs.end());
    for (const TVec3& v : vs) poly.AddVertex(v);
    CheckAgainstOracle(poly, [&](double x, double y, double& border) {
      border = DistToPolygonEdge(vs, x, y);
      return OracleInPolygon(vs, x, y);
    }, 50);
  }
}

// None of these volumes gets an Update, so local and world coordinates are the same and the border
// values are exact floats.
TEST(HitVolumeTest, RimsBordersAndVerticesAreInside) {
  TBoundingCircle c(TVec3(0, 0, 0), 10, "");
  EXPECT_TRUE(c.Intersect(10, 0, 0));
  // The rim belongs to the disc, but there is no tolerance as wide as 0.01 beyond it.
  EXPECT_FALSE(c.Intersect(10.01f, 0, 0));
  TBoundingBox b(TVec3(0, 0, 0), TVec3(10, 20, 0), "");
  EXPECT_TRUE(b.Intersect(10, 20, 5));  // z is ignored
  EXPECT_TRUE(b.Intersect(0, 7, 0));
  TBoundingRing r(TVec3(0, 0, 0), 10, 5, "");
  // Both radii of a ring count as inside, while its centre lies in the hole.
  EXPECT_TRUE(r.Intersect(5, 0, 0));
  EXPECT_TRUE(r.Intersect(0, -10, 0));
  EXPECT_FALSE(r.Intersect(0, 0, 0));
  TBoundingPolygon p("");
  // Only the first pair is spelled out: it fixes the element type, and the other braces convert to
  // it.
  for (auto [x, y] : {std::pair{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 10.f}}) p.AddVertex(x, y, 0);
  EXPECT_TRUE(p.Intersect(10, 10, 0));
  EXPECT_TRUE(p.Intersect(5, 0, 0));   // on an edge
  EXPECT_TRUE(p.Intersect(0, 5, 0));   // on the closing edge
  EXPECT_FALSE(p.Intersect(5, -0.5f, 0));
  // A polygon with one vertex hits on it only; one without vertices never.
  TBoundingPolygon one("");
  one.AddVertex(3, 4, 0);
  EXPECT_TRUE(one.Intersect(3, 4, 0));
  EXPECT_FALSE(one.Intersect(3, 5, 0));
  TBoundingPolygon none("");
  EXPECT_FALSE(none.Intersect(0, 0, 0));
}

// The distance is taken in three dimensions, unlike the box test, which ignores z. A centre 1 off
// the plane with radius 2 leaves a disc of radius sqrt(4 - 1), about 1.732, in the plane z = 0.
TEST(HitVolumeTest, CircleCentreOffThePlaneShrinksTheDisc) {
  TBoundingCircle c(TVec3(0, 0, 1), 2, "");
  const float inner = std::sqrt(3.0f);
  EXPECT_TRUE(c.Intersect(inner - 0.001f, 0, 0));
  EXPECT_FALSE(c.Intersect(inner + 0.001f, 0, 0));
}

TEST(HitVolumeTest, ScratchIdentityUntilFirstUpdateAndNoMatrixNoHit) {
  TBoundingCircle c(TVec3(0, 0, 0), 10, "");
  // A new volume points at the shared TmpMatrix1, so it can be queried before any Update as long
  // as that matrix holds the identity. Here (5, 5) is about 7.07 from the centre and inside radius
  // 10.
  EXPECT_EQ(c.m_WorldMatrix, &TmpMatrix1);
  EXPECT_TRUE(c.Intersect(5, 5, 0));
  // Update also accepts null matrices. The volume then misses at its own centre, and against
  // another volume in the same place.
  c.Update(nullptr, nullptr, nullptr);
  EXPECT_FALSE(c.Intersect(0, 0, 0));
  TBoundingCircle other(TVec3(0, 0, 0), 10, "");
  EXPECT_FALSE(c.Intersect(&other));
}

TEST(HitVolumeTest, WorldRadiusFollowsTheXAxis) {
  // Only x is stretched, yet the world radius becomes 10 * 3 = 30 in all directions: the y scale
  // plays no part.
  TMatrix w = TMatrix::CreateScaleMatrix(3, 1, 1);
  TMatrix inv = w;
  inv.Invert();
  TBoundingCircle a(TVec3(0, 0, 0), 10, "");
  a.Update(&w, &inv, nullptr);
  EXPECT_FLOAT_EQ(a.GetWorldRadius(), 30);
  TBoundingCircle b(TVec3(59, 0, 0), 30, "");  // identity, world radius 30
  EXPECT_TRUE(a.Intersect(&b));
  // The radii add up to 60, so a distance of 59 meets and 61 does not. The centre is changed
  // without a new Update, so the volume has to read it afresh at each query.
  b.m_Center.m_X = 61;
  EXPECT_FALSE(a.Intersect(&b));
}

// Fixes the answer for each pair as asked of the host, and the order matters: a ring asked about a
// circle compares its outer disc, while a circle asked about a ring answers false. Touching also
// differs by kind: circles at distance 20 with radii 10 and 10 meet, boxes sharing an edge do not.
TEST(HitVolumeTest, PairTable) {
  auto circle = [](float x, float y, float r) { return new TBoundingCircle(TVec3(x, y, 0), r, ""); };
  auto box = [](float x0, float y0, float x1, float y1) { return new TBoundingBox(TVec3(x0, y0, 0), TVec3(x1, y1, 0), ""); };
  auto square = [](float x0, float y0, float size) {
    auto* p = new TBoundingPolygon("");
    p->AddVertex(x0, y0, 0);
    p->AddVertex(x0 + size, y0, 0);
    p->AddVertex(x0 + size, y0 + size, 0);
    p->AddVertex(x0, y0 + size, 0);
    return p;
  };
  // A square on its tip around (5, 5) with no vertical edges, so inside the box it does not set
  // off the vertical-edge rule that the upright square does.
  auto diamond = [] {
    auto* p = new TBoundingPolygon("");
    for (auto [x, y] : {std::pair{5.f, 3.f}, {7.f, 5.f}, {5.f, 7.f}, {3.f, 5.f}}) p->AddVertex(x, y, 0);
    return p;
  };
  struct Case {
    const char* what;
    TBoundingVolume* host;
    TBoundingVolume* other;
    bool expected;
  } cases[] = {
      {"touching circles meet", circle(0, 0, 10), circle(20, 0, 10), true},
      {"circles apart", circle(0, 0, 10), circle(20.1f, 0, 10), false},
      {"boxes touching edge to edge do not meet", box(0, 0, 10, 10), box(10, 0, 20, 10), false},
      {"overlapping boxes", box(0, 0, 10, 10), box(9, 9, 20, 20), true},
      {"box inside box", box(0, 0, 10, 10), box(2, 2, 3, 3), true},
      {"box and circle on its edge", box(0, 0, 10, 10), circle(15, 5, 5), true},
      {"box and circle apart", box(0, 0, 10, 10), circle(16, 5, 5), false},
      {"circle asked about box", circle(15, 5, 6), box(0, 0, 10, 10), true},
      {"circle inside box", circle(5, 5, 1), box(0, 0, 10, 10), true},
      {"box corner near circle", box(0, 0, 10, 10), circle(14, 14, 5), false},
      {"small polygon inside large", square(2, 2, 2), square(0, 0, 10), true},
      {"large polygon around small", square(0, 0, 10), square(2, 2, 2), true},
      {"box wholly inside polygon", square(0, 0, 10), box(2, 2, 4, 4), true},
      {"polygon wholly inside box does not count", box(0, 0, 10, 10), diamond(), false},
      // Two vertical edges meet whenever their y ranges overlap, so an upright square
      // inside a box touches its sides.
      {"upright square inside box meets by its vertical edges", box(0, 0, 10, 10), square(2, 2, 2), true},
      {"polygon crossing box", square(8, 8, 5), box(0, 0, 10, 10), true},
      {"polygon and circle crossing", square(0, 0, 10), circle(12, 5, 3), true},
      {"circle inside polygon", circle(5, 5, 1), square(0, 0, 10), true},
      {"polygon and circle apart", square(0, 0, 10), circle(14, 5, 3), false},
      {"ring asked about circle sees its outer disc", new TBoundingRing(TVec3(0, 0, 0), 10, 8, ""), circle(0, 0, 2), true},
      {"circle asked about ring answers false", circle(0, 0, 2), new TBoundingRing(TVec3(0, 0, 0), 10, 8, ""), false},
      {"ring against box", new TBoundingRing(TVec3(0, 0, 0), 10, 8, ""), box(9, -1, 20, 1), true},
      {"box asked about ring", box(9, -1, 20, 1), new TBoundingRing(TVec3(0, 0, 0), 10, 8, ""), false},
      {"ring against polygon", new TBoundingRing(TVec3(0, 0, 0), 10, 8, ""), square(5, 5, 5), true},
      {"rings never meet", new TBoundingRing(TVec3(0, 0, 0), 10, 0, ""), new TBoundingRing(TVec3(0, 0, 0), 10, 0, ""), false},
      {"pixel mask meets nothing", new TPixelPerfectCollision(nullptr, 0, ""), circle(0, 0, 10), false},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.host->Intersect(c.other), c.expected) << c.what;
    // Each row owns both of its volumes and they are freed here, so a volume must not be shared
    // between two rows.
    delete c.host;
    delete c.other;
  }
}

TEST(HitVolumeTest, RotatedBoxesUseTheSeparatingAxes) {
  // A diamond (box turned 45 degrees) near the corner of an upright box.
  TBoundingBox upright(TVec3(0, 0, 0), TVec3(10, 10, 0), "");
  TBoundingBox turned(TVec3(-5, -5, 0), TVec3(5, 5, 0), "");
  TMatrix w;
  // The centre is 3.7 * 1.414, about 5.23, from the corner (10, 10), more than the half side of 5.
  // Along x and y the two still overlap, since the turned box reaches back about 7.07 from 13.7 to
  // 6.6, so only an axis of the turned box can separate them.
  w.Rotate(45).Translate(10 + 3.7f, 10 + 3.7f, 0);  // its edge lies 5 from its centre: apart
  TMatrix inv = w;
  inv.Invert();
  turned.Update(&w, &inv, nullptr);
  EXPECT_FALSE(upright.Intersect(&turned));
  EXPECT_FALSE(turned.Intersect(&upright));
  // The volume holds pointers to w and inv, so writing new values into them moves it without
  // another Update. The centre is now about 4.67 from the corner, less than 5. Both matrices must
  // change together.
  w = TMatrix();
  w.Rotate(45).Translate(10 + 3.3f, 10 + 3.3f, 0);  // the edge crosses the corner
  inv = w;
  inv.Invert();
  EXPECT_TRUE(upright.Intersect(&turned));
  EXPECT_TRUE(turned.Intersect(&upright));
}

TEST(HitVolumeTest, PixelMask) {
  TSprite sprite;
  sprite.Width = 3;
  sprite.Height = 2;
  // Stored row by row: 0, 128, 255 on top and 255, 10, 0 below. A pixel hits when alpha / 255
  // reaches the threshold, so 128 (about 0.502) passes 0.5 and fails 0.51, and alpha 0 passes a
  // threshold of 0.
  uint8_t alpha[] = {0, 128, 255, 255, 10, 0};
  sprite.AlphaData = alpha;
  struct Case {
    float x, y, threshold;
    bool expected;
  } cases[] = {{0, 0, 0, true},     {0, 0, 0.01f, false}, {1, 0, 0.5f, true},  {1, 0, 0.51f, false},
               {-0.4f, 0, 0, false}, {0.5f, 0, 0.9f, false}, {1.5f, 0, 1, true}, {2.4f, 1.4f, 0, true},
               {2.6f, 0, 0, false}, {0, 1.6f, 0, false},  {0, 1, 1, true}};
  // Coordinates go to the nearest pixel, with 1.5 going to column 2, and 2.6 falls outside the
  // width of 3. Negative values miss outright, even -0.4, which would round to column 0.
  for (const Case& c : cases) {
    EXPECT_EQ(TPixelPerfectCollision::HitsSprite(&sprite, TVec3(c.x, c.y, 0), c.threshold), c.expected)
        << c.x << "," << c.y << " threshold " << c.threshold;
  }
  EXPECT_FALSE(TPixelPerfectCollision::HitsSprite(nullptr, TVec3(0, 0, 0), 0));
  // An image loaded without alpha is opaque, whatever its (meaningless) alpha plane says.
  sprite.NoAlphaMode = true;
  EXPECT_TRUE(TPixelPerfectCollision::HitsSprite(&sprite, TVec3(0, 0, 0), 1));
  sprite.NoAlphaMode = false;
  sprite.AlphaData = nullptr;
  // Without an alpha plane the image is opaque too: this pixel had alpha 0 and still passes the
  // threshold of 1.
  EXPECT_TRUE(TPixelPerfectCollision::HitsSprite(&sprite, TVec3(2, 1, 0), 1));

  // Through the volume: the image node's lookup finds the frame, in the node's space.
  static TSprite* frame = nullptr;
  sprite.AlphaData = alpha;
  frame = &sprite;
  // The lambda captures nothing and can reach frame only because frame is static. It ignores its
  // argument.
  CurrentFrameSpriteLookup = [](TSceneNode*) { return frame; };
  // This address does not belong to a scene node, so it may be passed around but not read through.
  auto* fakeNode = reinterpret_cast<TSceneNode*>(&sprite);
  TPixelPerfectCollision mask(fakeNode, 0.5f, "m");
  TMatrix w = TMatrix::CreateTranslationMatrix(100, 50, 0);
  TMatrix inv = w;
  inv.Invert();
  mask.Update(&w, &inv, nullptr);
  // World (102, 50) is local (2, 0) with alpha 255, a hit at threshold 0.5. World (100, 50) is
  // local (0, 0) with alpha 0.
  EXPECT_TRUE(mask.Intersect(102, 50, 0));
  EXPECT_FALSE(mask.Intersect(100, 50, 0));
  // With no lookup there is no frame and so no hit. Clearing it also keeps the pointer to the
  // local sprite from reaching later tests.
  CurrentFrameSpriteLookup = nullptr;
  EXPECT_FALSE(mask.Intersect(102, 50, 0));
}

TEST(HitVolumeTest, SegmentsAndPlanes) {
  // The parallel rows record a coarse rule: such segments meet when their ranges overlap, however
  // far apart the lines are. This is what makes the upright square in PairTable meet the box
  // around it.
  struct Case {
    TVec3 a, b, c, d;
    bool expected;
    const char* what;
  } cases[] = {
      {TVec3(0, 0, 0), TVec3(10, 10, 0), TVec3(0, 1, 0), TVec3(10, 11, 0), true, "parallel, ranges overlap"},
      {TVec3(0, 0, 0), TVec3(10, 0, 0), TVec3(0, 5, 0), TVec3(10, 5, 0), false, "parallel, y ranges apart"},
      {TVec3(0, 0, 0), TVec3(10, 10, 0), TVec3(0, 10, 0), TVec3(10, 0, 0), true, "crossing"},
      {TVec3(0, 0, 0), TVec3(4, 4, 0), TVec3(0, 10, 0), TVec3(10, 0, 0), false, "would cross further on"},
      {TVec3(5, 0, 0), TVec3(5, 10, 0), TVec3(0, 5, 0), TVec3(10, 5, 0), true, "vertical and horizontal"},
      {TVec3(5, 0, 0), TVec3(5, 10, 0), TVec3(7, 0, 0), TVec3(7, 10, 0), true, "two verticals, x not compared"},
      {TVec3(0, 5, 0), TVec3(10, 5, 0), TVec3(5, 0, 0), TVec3(5, 4, 0), false, "vertical stops short"},
      {TVec3(2, 2, 0), TVec3(2, 2, 0), TVec3(2, 2, 0), TVec3(8, 8, 0), true, "degenerate at an end point"},
      {TVec3(5, 5, 0), TVec3(5, 5, 0), TVec3(0, 0, 0), TVec3(10, 10, 0), false, "degenerate in the middle"},
  };
  for (const Case& c : cases) EXPECT_EQ(TwoLineSegmentIntersection(c.a, c.b, c.c, c.d), c.expected) << c.what;

  // In turn: the foot of the perpendicular lies on the segment; it lies before the start, so the
  // distance goes to the end point (a 3-4-5 triangle); and a segment of no length is treated as a
  // point.
  EXPECT_FLOAT_EQ(PointToSegmentDistance(5, 5, 0, 0, 10, 0), 5);
  EXPECT_FLOAT_EQ(PointToSegmentDistance(-3, 4, 0, 0, 10, 0), 5);
  EXPECT_FLOAT_EQ(PointToSegmentDistance(3, 4, 0, 0, 0, 0), 5);

  // Parallel answers true and writes nothing; a crossing answers false with the point.
  TVec3 point(-1, -1, -1);
  float t = -1;
  EXPECT_TRUE(PlaneLineIntersection(TVec3(0, 0, 1), TVec3(1, 0, 1), TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(0, 1, 0),
                                    point, t));
  EXPECT_FLOAT_EQ(t, -1);
  // The line drops by 1 in z for each unit of t, so from z = 5 it reaches the plane at t = 5. t
  // may pass 1: the two points define a line, not a segment.
  EXPECT_FALSE(PlaneLineIntersection(TVec3(2, 3, 5), TVec3(2, 3, 4), TVec3(0, 0, 0), TVec3(1, 0, 0),
                                     TVec3(0, 1, 0), point, t));
  EXPECT_FLOAT_EQ(t, 5);
  EXPECT_NEAR(point.m_Z, 0, 1e-6);
  EXPECT_FLOAT_EQ(point.m_X, 2);
}

namespace {

// Encodes the volume into a fresh file and returns its bytes.
// The file is named inside the content root.
std::string EncodeToBytes(TBoundingVolume& v, const std::string& path) {
  int32_t handle = -1, size = 0, position = 0;
  // Opening takes a bare file name, which is looked up under the content root, while ReadWholeFile
  // below gets the full path. Both reach the same file only when the path lies directly in that
  // root.
  OpenFichier(std::filesystem::path(path).filename().string(), handle, size);
  // An EXPECT and not an ASSERT, since a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_GE(handle, 0);
  v.Encode(handle, position);
  // The file is closed before it is read back, so that all written bytes are in it.
  CloseFichier(handle);
  std::string bytes = ReadWholeFile(path);
  // Encode has to advance position by exactly the number of bytes it wrote.
  EXPECT_EQ(static_cast<int32_t>(bytes.size()), position);
  return bytes;
}

float FloatAt(const std::string& bytes, size_t offset) {
  float f;
  // Copying avoids an unaligned read, since offsets after the tint bytes are not multiples of 4.
  // The caller must keep offset + 4 within the string.
  std::memcpy(&f, bytes.data() + offset, 4);
  return f;
}

}  // namespace

TEST(HitVolumeTest, StoredFormsToTheByte) {
  TempDir dir;
  SetContentRoot(dir.path());
  TBoundingCircle circle(TVec3(1, 2, 3), 4.5f, "round");
  circle.m_RedTint = 10;
  circle.m_GreenTint = 20;
  circle.m_BlueTint = 30;
  std::string b = EncodeToBytes(circle, dir / "c.bin");
  // The name takes 256 bytes, one for the length and 255 for the text. Then come the radius (4),
  // the centre (12) and the tints (3): 275.
  ASSERT_EQ(b.size(), 275u);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b.substr(1, 5), "round");
  EXPECT_EQ(b[6], 0);
  EXPECT_FLOAT_EQ(FloatAt(b, 256), 4.5f);
  EXPECT_FLOAT_EQ(FloatAt(b, 260), 1);
  EXPECT_FLOAT_EQ(FloatAt(b, 268), 3);
  EXPECT_EQ(b.substr(272), std::string("\x0a\x14\x1e", 3));  // red, green, blue

  TBoundingBox box(TVec3(-1, -2, 0), TVec3(7, 8, 0), "b");
  b = EncodeToBytes(box, dir / "b.bin");
  // Two corners of 12 bytes replace the radius and centre: 256 + 24 + 3 = 283.
  ASSERT_EQ(b.size(), 283u);
  EXPECT_FLOAT_EQ(FloatAt(b, 256), -1);
  EXPECT_FLOAT_EQ(FloatAt(b, 268), 7);
  // The explicit length keeps the zero bytes, at which a plain literal would end. Red 255 with no
  // green or blue is the tint of a volume nobody coloured.
  EXPECT_EQ(b.substr(280), std::string("\xff\x00\x00", 3));

  TBoundingPolygon poly("p");
  for (int i = 0; i < 4; ++i) poly.AddVertex(static_cast<float>(i), 0, 0);
  poly.m_GreenTint = 9;
  b = EncodeToBytes(poly, dir / "p.bin");
  ASSERT_EQ(b.size(), 311u);
  EXPECT_EQ(b.substr(256, 3), std::string("\xff\x09\x00", 3));  // colour before the count
  EXPECT_EQ(b.substr(259, 4), std::string("\x04\x00\x00\x00", 4));
  // Vertices take 12 bytes each after the count, so the fourth begins 36 bytes in and its x is 3.
  EXPECT_FLOAT_EQ(FloatAt(b, 263 + 36), 3);

  TBoundingRing ring(TVec3(1, 1, 0), 9, 4, "r");
  b = EncodeToBytes(ring, dir / "r.bin");
  // The outer and inner radius come before the centre: 256 + 8 + 12 + 3 = 279.
  ASSERT_EQ(b.size(), 279u);
  EXPECT_FLOAT_EQ(FloatAt(b, 256), 9);
  EXPECT_FLOAT_EQ(FloatAt(b, 260), 4);

  TPixelPerfectCollision mask(nullptr, 0.5f, "m");
  b = EncodeToBytes(mask, dir / "m.bin");
  // A mask stores its three tint bytes and nothing else: neither the name nor the threshold is in
  // the record.
  EXPECT_EQ(b, std::string("\xff\x00\x00", 3));

  // A name longer than 255 characters is cut.
  TBoundingCircle longName(TVec3(), 1, std::string(300, 'x'));
  EXPECT_EQ(longName.Name().size(), 255u);
  b = EncodeToBytes(longName, dir / "l.bin");
  // The cast is needed because char may be signed, and the byte 255 would then compare as -1.
  EXPECT_EQ(static_cast<uint8_t>(b[0]), 255);
  SetContentRoot("");
}

TEST(HitVolumeTest, MouseRayThroughTheCamera) {
  TCamera camera(nullptr, nullptr, nullptr, 90, 4.0f / 3.0f, 10, 1000);  // at (0, 0, -200) looking down +z
  TVec3 nearPoint, farPoint;
  GetMousePositionOnNearAndFarPlane(&camera, nearPoint, farPoint, 512, 384);
  EXPECT_NEAR(nearPoint.m_X, 0, 1e-4);
  // The near plane is 10 in front of the camera, -200 + 10, and the far plane 1000, -200 + 1000.
  EXPECT_NEAR(nearPoint.m_Z, -190, 1e-4);
  EXPECT_NEAR(farPoint.m_Z, 800, 1e-3);
  // The right edge of the screen lies w = h * aspect = 10 * 4/3 to the side on the near
  // plane; the far point continues the same ray.
  GetMousePositionOnNearAndFarPlane(&camera, nearPoint, farPoint, 1024, 384);
  // Only the size is checked; which side the right screen edge maps to is left open.
  EXPECT_NEAR(std::fabs(nearPoint.m_X), 40.0f / 3.0f, 1e-3);
  // Sideways distance over depth is the same at both points of one ray, here 4/3 in size, so the
  // far point lies about 1333 to the side at depth 1000.
  EXPECT_NEAR(farPoint.m_X / (farPoint.m_Z + 200), nearPoint.m_X / 10.0f, 1e-4);
  // No camera: nothing is written.
  nearPoint.SetVec(1, 2, 3);
  GetMousePositionOnNearAndFarPlane(nullptr, nearPoint, farPoint, 0, 0);
  EXPECT_FLOAT_EQ(nearPoint.m_Y, 2);
}
