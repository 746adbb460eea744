/*
 * Checks trees of bounding volumes in three respects: hit tests, ownership and the stored form.
 * Most cases start from a small tree built on the heap, then query it, copy it or write it to a
 * file in a temporary content folder and read it back. The comparing helpers walk two trees side
 * by side, and a running byte position shows how much was written or read. Damaged or too deeply
 * nested files must end in an engine error, with the reason in the log for an unknown kind and for
 * excess depth.
 */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "platform/logger.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "test_support.h"

namespace {

// The blue tint differs from the default colour, so a reader or writer that drops it is noticed.
// The ring in SampleTree gets a green tint for the same reason.
TBoundingPolygon* Triangle(const std::string& name) {
  auto* p = new TBoundingPolygon(name);
  p->AddVertex(0, 0, 0);
  p->AddVertex(30, 0, 0);
  p->AddVertex(0, 30, 0);
  p->m_BlueTint = 77;
  return p;
}

// Two levels with every kind that has a stored form.
TBoundingHierarchy* SampleTree() {
  // Volumes and children are handed over to their hierarchy, so the caller frees the whole tree by
  // deleting the root.
  auto* root = new TBoundingHierarchy(new TBoundingCircle(TVec3(5, 6, 0), 50, "outer"), "root");
  root->AddBoundingVolume(new TBoundingBox(TVec3(-1, -2, 0), TVec3(3, 4, 0), "box"));
  auto* a = new TBoundingHierarchy("childA");
  a->AddBoundingVolume(Triangle("tri"));
  auto* ring = new TBoundingRing(TVec3(1, 2, 3), 8, 3, "ring");
  ring->m_GreenTint = 200;
  a->AddBoundingVolume(ring);
  auto* b = new TBoundingHierarchy("childB");
  // Has no sprite and no geometry; in the file it takes just its kind byte and three more.
  b->AddBoundingVolume(new TPixelPerfectCollision(nullptr, 0, ""));
  b->AddBoundingVolume(new TBoundingCircle("small", 1, 1, 0, 2));
  root->AddBoundingHierarchy(a);
  root->AddBoundingHierarchy(b);
  return root;
}

// Compares type, name and tints first, then the geometry that belongs to the type. A kind without
// a case below is compared by the common part alone.
void ExpectSameVolume(TBoundingVolume* x, TBoundingVolume* y) {
  // Must be an ASSERT: it leaves the helper before a cast to the wrong class could follow.
  ASSERT_EQ(x->GetType(), y->GetType());
  EXPECT_EQ(x->Name(), y->Name());
  EXPECT_EQ(x->m_RedTint, y->m_RedTint);
  EXPECT_EQ(x->m_GreenTint, y->m_GreenTint);
  EXPECT_EQ(x->m_BlueTint, y->m_BlueTint);
  auto same = [](const TVec3& a, const TVec3& b) { return a.Equals(b, 1e-6f); };
  switch (x->GetType()) {
    case tBoundingCircleType: {
      auto *a = static_cast<TBoundingCircle*>(x), *b = static_cast<TBoundingCircle*>(y);
      EXPECT_TRUE(same(a->m_Center, b->m_Center));
      EXPECT_EQ(a->m_Radius, b->m_Radius);
      break;
    }
    case tBoundingBoxType: {
      auto *a = static_cast<TBoundingBox*>(x), *b = static_cast<TBoundingBox*>(y);
      EXPECT_TRUE(same(a->m_Min, b->m_Min));
      EXPECT_TRUE(same(a->m_Max, b->m_Max));
      break;
    }
    case tBoundingPolygonType: {
      auto *a = static_cast<TBoundingPolygon*>(x), *b = static_cast<TBoundingPolygon*>(y);
      // Stops here on different lengths, since the loop indexes both lists with the first one's
      // size.
      ASSERT_EQ(a->m_Vertex.size(), b->m_Vertex.size());
      for (size_t i = 0; i < a->m_Vertex.size(); ++i) EXPECT_TRUE(same(a->m_Vertex[i], b->m_Vertex[i]));
      break;
    }
    case tBoundingRingType: {
      auto *a = static_cast<TBoundingRing*>(x), *b = static_cast<TBoundingRing*>(y);
      EXPECT_TRUE(same(a->m_Center, b->m_Center));
      EXPECT_EQ(a->m_RadiusOuter, b->m_RadiusOuter);
      EXPECT_EQ(a->m_RadiusInner, b->m_RadiusInner);
      break;
    }
    default: break;
  }
}

// Walks both trees in step. With colours off, volumes are compared by kind only, which is what
// clones need because they do not take over the tints.
void ExpectSameTree(const TBoundingHierarchy* x, const TBoundingHierarchy* y, bool colours = true) {
  EXPECT_EQ(x->Name(), y->Name());
  ASSERT_EQ(x->BoundingVolumes().size(), y->BoundingVolumes().size());
  for (size_t i = 0; i < x->BoundingVolumes().size(); ++i) {
    if (colours) {
      ExpectSameVolume(x->BoundingVolumes()[i], y->BoundingVolumes()[i]);
    } else {
      EXPECT_EQ(x->BoundingVolumes()[i]->GetType(), y->BoundingVolumes()[i]->GetType());
    }
  }
  ASSERT_EQ(x->BoundingHierarchies().size(), y->BoundingHierarchies().size());
  for (size_t i = 0; i < x->BoundingHierarchies().size(); ++i) {
    // Checks the link upwards as well: each child in the second tree must name its new parent
    // there, not the one in the first tree.
    EXPECT_EQ(y->BoundingHierarchies()[i]->Parent(), y);
    ExpectSameTree(x->BoundingHierarchies()[i], y->BoundingHierarchies()[i], colours);
  }
}

// Returns the number of bytes written, since Encode moves the position on from 0. The open is
// checked with EXPECT because an ASSERT cannot be used in a function that returns a value.
int32_t EncodeTo(const TBoundingHierarchy& h, const std::string& path) {
  int32_t handle = -1, size = 0, position = 0;
  OpenFichier(path, handle, size);
  EXPECT_GE(handle, 0);
  h.Encode(handle, position);
  CloseFichier(handle);
  return position;
}

// Files are written in a fresh content root.
class HierarchyFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir;
};

}  // namespace

// A point hits when it lies in one of the node's own volumes and, if there are children, in one of
// them too. At (5, 5) the distance is about 7.1, inside the circle of radius 10 and the box; (-5,
// -5) is as near but outside the box, and (15, 15) is about 21.2 away.
TEST(HierarchyTest, PointWalkRefinesThroughChildren) {
  TBoundingHierarchy h(new TBoundingCircle(TVec3(0, 0, 0), 10, ""), "h");
  auto* child = new TBoundingHierarchy(new TBoundingBox(TVec3(0, 0, 0), TVec3(20, 20, 0), ""), "c");
  h.AddBoundingHierarchy(child);
  EXPECT_FALSE(h.Intersect(-5, -5, 0));  // circle only
  EXPECT_TRUE(h.Intersect(5, 5, 0));     // both
  EXPECT_FALSE(h.Intersect(15, 15, 0));  // box only
  EXPECT_TRUE(h.Intersect(TVec3(1, 1, 0)));

  // Without volumes nothing hits, whatever the children hold.
  TBoundingHierarchy empty("e");
  // This circle does contain the origin, so the miss below comes from the parent having no volume
  // of its own.
  empty.AddBoundingHierarchy(new TBoundingHierarchy(new TBoundingCircle(TVec3(), 100, ""), "c"));
  EXPECT_FALSE(empty.Intersect(0, 0, 0));
  TBoundingCircle probe(TVec3(), 1, "");
  EXPECT_FALSE(empty.Intersect(&probe));
  EXPECT_TRUE(h.Intersect(&probe));
}

TEST(HierarchyTest, TreeAgainstTree) {
  TBoundingHierarchy a(new TBoundingCircle(TVec3(0, 0, 0), 10, ""), "a");
  TBoundingHierarchy b(new TBoundingCircle(TVec3(15, 0, 0), 10, ""), "b");
  // The centres are 15 apart and the radii add up to 20, so the two circles overlap.
  EXPECT_TRUE(a.Intersect(&b));
  // When the other has children, only a hit on one of them counts.
  auto* far = new TBoundingHierarchy(new TBoundingCircle(TVec3(100, 0, 0), 1, ""), "far");
  b.AddBoundingHierarchy(far);
  // The roots still overlap, but the child is 100 away with radii adding up to 11. The next child,
  // 8 away, is within that sum and makes the trees hit again.
  EXPECT_FALSE(a.Intersect(&b));
  b.AddBoundingHierarchy(new TBoundingHierarchy(new TBoundingCircle(TVec3(8, 0, 0), 1, ""), "near"));
  EXPECT_TRUE(a.Intersect(&b));
  // Only this tree has children: one of them has to hit the other tree.
  TBoundingHierarchy c(new TBoundingCircle(TVec3(0, 0, 0), 10, ""), "c");
  c.AddBoundingHierarchy(new TBoundingHierarchy(new TBoundingCircle(TVec3(-9, 0, 0), 1, ""), "left"));
  TBoundingHierarchy d(new TBoundingCircle(TVec3(15, 0, 0), 10, ""), "d");
  // The left child is 24 from the other circle, more than 10 + 1, so the overlap of the roots is
  // not enough.
  EXPECT_FALSE(c.Intersect(&d));
  TBoundingHierarchy noVolumes("n");
  EXPECT_FALSE(noVolumes.Intersect(&d));
}

TEST(HierarchyTest, FreeingAChildLeavesTheParentList) {
  TBoundingHierarchy parent("p");
  auto* child = new TBoundingHierarchy("c");
  auto* grandChild = new TBoundingHierarchy("g");
  child->AddBoundingHierarchy(grandChild);
  parent.AddBoundingHierarchy(child);
  EXPECT_EQ(child->Parent(), &parent);
  // The destructor has to take the child out of its parent's list, or the parent would keep a
  // dangling pointer and free it again.
  delete child;
  EXPECT_TRUE(parent.BoundingHierarchies().empty());
  auto* kept = new TBoundingHierarchy("k");
  parent.AddBoundingHierarchy(kept);
  // Removal clears the parent link and hands ownership back, so the test deletes the node itself.
  parent.RemoveBoundingHierarchy(kept);
  EXPECT_EQ(kept->Parent(), nullptr);
  delete kept;
}

TEST(HierarchyTest, CloneIsDeepAndOutlivesTheSource) {
  TBoundingHierarchy* source = SampleTree();
  // Released from its smart pointer so that both trees are freed by hand, the source first.
  TBoundingHierarchy* copy = source->Clone().release();
  ExpectSameTree(source, copy, /*colours=*/false);  // clones take the default colours
  EXPECT_NE(copy->BoundingVolumes()[0], source->BoundingVolumes()[0]);
  delete source;
  // The point lies outside the root's box, which ends at (3, 4), so one hit among a node's own
  // volumes is enough. In the triangle 5 + 6 is below 30.
  EXPECT_TRUE(copy->Intersect(5, 6, 0));  // outer circle and childA's triangle
  EXPECT_EQ(static_cast<TBoundingCircle*>(copy->BoundingVolumes()[0])->m_Radius, 50);
  delete copy;
}

TEST_F(HierarchyFileTest, StoredSizes) {
  TBoundingHierarchy one(new TBoundingCircle(TVec3(), 1, "c"), "one");
  // 540 is a header of 264 bytes (256 for the name, two counts of 4 each) plus one circle of 276:
  // kind 1, name 256, radius 4, centre 12 and tints 3.
  EXPECT_EQ(EncodeTo(one, "one.bin"), 540);
  const std::string bytes = ReadWholeFile(dir / "one.bin");
  ASSERT_EQ(bytes.size(), 540u);
  // One volume, no children, then kind 0 for the circle. The explicit length of 9 is needed
  // because the text contains zero bytes.
  EXPECT_EQ(bytes.substr(256, 9), std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00", 9));  // counts, kind
  // 256 + 8, then kinds and bodies: circle 1 + 275, box 1 + 283, and a child of
  // 264 + 1 + (263 + 36) + 1 + 279 + a grandchild-free second child of 264 + 1 + 3 + 1 + 275.
  TBoundingHierarchy* tree = SampleTree();
  // Comes to 2212 bytes. The triangle's body is 263 bytes plus 12 for each of its three vertices.
  const int32_t expected = 264 + 276 + 284 + (264 + 300 + 280) + (264 + 4 + 276);
  EXPECT_EQ(EncodeTo(*tree, "tree.bin"), expected);
  delete tree;
}

TEST_F(HierarchyFileTest, EncodeDecodeGivesAnEqualTree) {
  TBoundingHierarchy* tree = SampleTree();
  const int32_t written = EncodeTo(*tree, "tree.bin");
  int32_t handle = -1, size = 0, position = 0;
  OpenFichierRead("tree.bin", handle, size);
  // The stored name wins over the argument: the comparison below expects the root's own name.
  TBoundingHierarchy decoded(handle, position, "ignored");
  CloseFichier(handle);
  // The reader must stop exactly where the writer did, or anything stored after the tree would be
  // read from the wrong place.
  EXPECT_EQ(position, written);
  ExpectSameTree(tree, &decoded);
  delete tree;
}

TEST_F(HierarchyFileTest, UnknownKindStopsTheReadWithAFormatError) {
  TempDir logDir;
  // Set before the logger starts and removed at the end, as the environment is shared by the whole
  // test process.
  setenv("XDG_DATA_HOME", logDir.path().c_str(), 1);
  InitializeLogger(logDir / "scrivel");
  TBoundingHierarchy h(new TBoundingCircle(TVec3(), 1, "c"), "h");
  h.AddBoundingVolume(new TBoundingCircle(TVec3(), 2, "d"));
  const std::string path = "h.bin";
  EncodeTo(h, path);
  std::string bytes = ReadWholeFile(dir / path);
  ASSERT_EQ(bytes.size(), 264u + 2 * 276u);
  // The header takes 264 bytes and the first circle 276, so byte 540 is the second volume's kind.
  // The first volume has already been read when the error comes up.
  bytes[264 + 276] = 5;  // the second volume's kind: one that no volume has
  WriteWholeFile(dir / path, bytes);
  int32_t handle = -1, size = 0, position = 0;
  OpenFichierRead(path, handle, size);
  EXPECT_THROW(TBoundingHierarchy(handle, position, ""), EEngineError);
  // The failed constructor leaves the handle open; closing it remains the caller's job.
  CloseFichier(handle);
  // Read while the logger still exists, because the file's name comes from it.
  const std::string log = ReadWholeFile(Logger->LogFileName());
  EXPECT_NE(log.find("** ERROR **:"), std::string::npos);
  EXPECT_NE(log.find("Unknown bounding volume kind 5"), std::string::npos);
  UninitializeLogger();
  unsetenv("XDG_DATA_HOME");

  // A cut file raises the end-of-file error from inside a nested volume.
  WriteWholeFile(dir / path, bytes.substr(0, 300));
  OpenFichierRead(path, handle, size);
  // The failed read above moved the position on, so it has to start from 0 again for the new file.
  position = 0;
  EXPECT_THROW(TBoundingHierarchy(handle, position, ""), EEngineError);
  CloseFichier(handle);
}

// The matrices go down through every level by pointer.
TEST(HierarchyTest, UpdateReachesEveryLevel) {
  TBoundingHierarchy* tree = SampleTree();
  TMatrix w = TMatrix::CreateTranslationMatrix(1000, 0, 0);
  TMatrix inv = w;
  inv.Invert();
  tree->UpdateBoundingVolumes(&w, &inv, nullptr);
  // Compares addresses: the volume keeps the pointer and not a copy, so the matrix must live for
  // as long as the tree is queried.
  EXPECT_EQ(tree->BoundingHierarchies()[1]->BoundingVolumes()[1]->GetWorldMatrix(), &w);
  EXPECT_TRUE(tree->Intersect(1001, 1, 0));   // outer circle, then childB's small circle
  // This point hit before the update; after a shift by 1000 it lies outside the outer circle.
  EXPECT_FALSE(tree->Intersect(1, 1, 0));
  delete tree;
}

namespace {

// A chain of `levels` hierarchies, each the only child of the one before: name, no
// volumes, one child (the last none); 264 bytes per level. The deepest holds a circle.
std::string NestedChainBytes(int32_t levels) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(levels) * 264 + 276);
  const auto i32 = [&bytes](int32_t v) {
    // Lowest byte first. The cast to unsigned keeps the shift free of sign extension.
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k));
  };
  for (int32_t level = 1; level <= levels; ++level) {
    std::string name = "L" + std::to_string(level);
    bytes += static_cast<char>(name.size());
    bytes += name;
    // One length byte plus 255 bytes of padded text make every name 256 bytes long, whatever the
    // level's number.
    bytes.append(255 - name.size(), '\0');
    const bool last = level == levels;
    i32(last ? 1 : 0);
    i32(last ? 0 : 1);
    if (last) {
      bytes += '\0';  // a circle: empty name, radius 7, centre 0, default colour
      bytes.append(256, '\0');
      const float radius = 7;
      std::string r(4, '\0');
      std::memcpy(r.data(), &radius, 4);
      bytes += r;
      bytes.append(12, '\0');
      bytes += std::string("\xff\x00\x00", 3);
    }
  }
  return bytes;
}

}  // namespace

// Trees are read up to 64 levels deep; a deeper one (a few kilobytes of file suffice to
// describe thousands of levels) is refused with the format error before the reader's
// recursion can exhaust the stack. The deepest accepted tree is written back unchanged
// and freed.
TEST_F(HierarchyFileTest, NestingDeeperThanTheLimitIsRefused) {
  TempDir logDir;
  setenv("XDG_DATA_HOME", logDir.path().c_str(), 1);
  InitializeLogger(logDir / "scrivel");
  ASSERT_EQ(TBoundingHierarchy::MaxNestingDepth, 64);
  // The smallest tree, one below the limit and the limit itself.
  for (int32_t levels : {1, 63, 64}) {
    SCOPED_TRACE(levels);
    const std::string bytes = NestedChainBytes(levels);
    WriteWholeFile(dir / "deep.bin", bytes);
    int32_t handle = -1, size = 0, position = 0;
    OpenFichierRead("deep.bin", handle, size);
    std::unique_ptr<TBoundingHierarchy> tree = TBoundingHierarchy::CreateDecode(handle, position, "");
    CloseFichier(handle);
    // The whole file was consumed, so no level or volume was skipped.
    EXPECT_EQ(position, static_cast<int32_t>(bytes.size()));
    const TBoundingHierarchy* deepest = tree.get();
    int32_t depth = 1;
    while (!deepest->BoundingHierarchies().empty()) {
      deepest = deepest->BoundingHierarchies()[0];
      ++depth;
    }
    EXPECT_EQ(depth, levels);
    EXPECT_EQ(deepest->Name(), "L" + std::to_string(levels));
    ASSERT_EQ(deepest->BoundingVolumes().size(), 1u);
    EXPECT_EQ(static_cast<TBoundingCircle*>(deepest->BoundingVolumes()[0])->m_Radius, 7);
    EXPECT_EQ(EncodeTo(*tree, "again.bin"), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(ReadWholeFile(dir / "again.bin"), bytes);
  }
  // The first depth past the limit, and one so large that the refusal must come early and not
  // after reading the whole chain.
  for (int32_t levels : {65, 22000}) {
    SCOPED_TRACE(levels);
    WriteWholeFile(dir / "deep.bin", NestedChainBytes(levels));
    int32_t handle = -1, size = 0, position = 0;
    OpenFichierRead("deep.bin", handle, size);
    // Caught by hand and not with EXPECT_THROW, so that the message can be checked as well.
    try {
      TBoundingHierarchy::CreateDecode(handle, position, "");
      ADD_FAILURE() << "a tree of " << levels << " levels was read";
    } catch (const EEngineError& e) {
      // A search backwards from position 0 can match at the start only, so this tests that the
      // message begins with the text.
      EXPECT_EQ(std::string(e.what()).rfind("Bounding hierarchy nested deeper than 64 levels", 0), 0u) << e.what();
    }
    // 16896 bytes: 64 headers were read and nothing of the next level, so the depth is checked
    // before a level's bytes are.
    EXPECT_EQ(position, 64 * 264);  // stopped where the 65th level begins
    // Starts over on the same handle to show that the public constructor keeps the limit just as
    // CreateDecode does.
    position = 0;
    EXPECT_THROW(TBoundingHierarchy(handle, position, ""), EEngineError);
    CloseFichier(handle);
  }
  const std::string log = ReadWholeFile(Logger->LogFileName());
  EXPECT_NE(log.find("** ERROR **:"), std::string::npos);
  EXPECT_NE(log.find("nested deeper than 64"), std::string::npos);
  UninitializeLogger();
  unsetenv("XDG_DATA_HOME");
}
