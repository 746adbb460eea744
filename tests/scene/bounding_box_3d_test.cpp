// The 3-D hit box: the ray under the mouse against its faces, and its stored form.
#include "scene/collision/bounding_box_3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/camera.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "scene/collision/bounding_hierarchy.h"
#include "test_support.h"

namespace {

// The camera node's camera: at (0, 0, -200) looking along +z, y up. The ray under the
// middle of the design screen runs exactly along the z axis.
TCamera NodeCamera() { return TCamera(nullptr, nullptr, nullptr, 45, 4.0f / 3.0f, 1, 5000); }

TEST(BoundingBox3D, TheRayHitsAFaceWithItsEdgesIncluded) {
  TCamera camera = NodeCamera();
  struct Case {
    const char* what;
    TVec3 min, max;
    bool hit;
  };
  const Case cases[] = {
      {"around the ray", {-1, -1, -1}, {1, 1, 1}, true},
      {"ray on the edge x = min", {0, -1, -1}, {2, 1, 1}, true},
      {"ray on the edge x = max", {-2, -1, -1}, {0, 1, 1}, true},
      {"ray on the edge y = min", {-1, 0, -1}, {1, 2, 1}, true},
      {"ray on the edge y = max", {-1, -2, -1}, {1, 0, 1}, true},
      {"ray on a corner", {0, 0, -1}, {1, 1, 1}, true},
      {"just beside in x", {0.001f, -1, -1}, {2, 1, 1}, false},
      {"just beside in y", {-1, -2, -1}, {1, -0.001f, 1}, false},
      {"behind the camera", {-1, -1, -300}, {1, 1, -250}, false},
      {"beyond the far plane", {-1, -1, 6000}, {1, 1, 6001}, false},
      {"a flat box across the ray", {-1, -1, 0}, {1, 1, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBoundingBox3D box(c.min, c.max, "b");
    box.Update(&TmpMatrix1, &TmpMatrix1, &camera);
    EXPECT_EQ(box.Intersect(512, 384, 0), c.hit);
    // The point form answers the same, and z plays no part.
    EXPECT_EQ(box.Intersect(TVec3(512, 384, 99)), c.hit);
  }
}

TEST(BoundingBox3D, TheRayIsTakenIntoTheBoxSpaceAndNeedsACamera) {
  TCamera camera = NodeCamera();
  // The box sits 30 units up in the world; the mouse above the middle of the screen finds
  // it (y grows upwards in 3-D, downwards on the screen).
  TBoundingBox3D box(TVec3(-10, -10, -10), TVec3(10, 10, 10), "b");
  TMatrix world = TMatrix::CreateTranslationMatrix(0, 30, 0);
  TMatrix inverse = world;
  inverse.Invert();
  box.Update(&world, &inverse, &camera);
  EXPECT_FALSE(box.Intersect(512, 384, 0));
  EXPECT_TRUE(box.Intersect(512, 384 - 150, 0));
  EXPECT_FALSE(box.Intersect(512, 384 + 150, 0));
  // No camera, no world matrix: no hit.
  box.Update(&world, &inverse, nullptr);
  EXPECT_FALSE(box.Intersect(512, 384 - 150, 0));
  box.Update(nullptr, &inverse, &camera);
  EXPECT_FALSE(box.Intersect(512, 384 - 150, 0));
}

TEST(BoundingBox3D, NeverTouchesAnotherVolume) {
  TCamera camera = NodeCamera();
  TBoundingBox3D box(TVec3(-1000, -1000, -1000), TVec3(1000, 1000, 1000), "b");
  box.Update(&TmpMatrix1, &TmpMatrix1, &camera);
  std::unique_ptr<TBoundingVolume> others[] = {
      std::make_unique<TBoundingCircle>(TVec3(0, 0, 0), 100, "c"),
      std::make_unique<TBoundingBox>(TVec3(-10, -10, 0), TVec3(10, 10, 0), "b2"),
      std::make_unique<TBoundingRing>(TVec3(0, 0, 0), 10, 5, "r"),
      std::make_unique<TBoundingBox3D>(TVec3(-1, -1, -1), TVec3(1, 1, 1), "b3"),
  };
  for (auto& other : others) {
    EXPECT_FALSE(box.Intersect(other.get())) << other->Name();
    // Nor does a 2-D kind find it.
    if (other->GetType() != tBoundingBox3DType) {
      EXPECT_FALSE(other->Intersect(&box)) << other->Name();
    }
  }
}

class BoundingBox3DFile : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir;
};

TEST_F(BoundingBox3DFile, StoredFormDecodeAndCloneKeepEveryField) {
  TBoundingBox3D box(TVec3(-1, 0.5f, 2), TVec3(3, 4, 5.25f), "Lid");
  box.m_RedTint = 10;
  box.m_GreenTint = 20;
  box.m_BlueTint = 30;
  TBoundingHierarchy tree(new TBoundingBox3D(box), "tree");

  int32_t handle = -1, size = 0, position = 0;
  OpenFichier("box.bin", handle, size);
  ASSERT_GE(handle, 0);
  box.Encode(handle, position);
  CloseFichier(handle);
  EXPECT_EQ(position, 283);
  const std::string bytes = ReadWholeFile(dir / "box.bin");
  ASSERT_EQ(bytes.size(), 283u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03Lid", 4));
  auto floatAt = [&](size_t at) {
    float f = 0;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
  };
  const float corners[6] = {-1, 0.5f, 2, 3, 4, 5.25f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(floatAt(256 + 4 * static_cast<size_t>(i)), corners[i]) << i;
  EXPECT_EQ(bytes.substr(280), std::string("\x0a\x14\x1e", 3));  // red, green, blue

  // Inside a hierarchy: kind byte 4, then the 283 bytes; read back as a 3-D box.
  position = 0;
  OpenFichier("tree.bin", handle, size);
  tree.Encode(handle, position);
  CloseFichier(handle);
  EXPECT_EQ(position, 264 + 1 + 283);
  EXPECT_EQ(ReadWholeFile(dir / "tree.bin")[264], '\x04');
  position = 0;
  OpenFichierRead("tree.bin", handle, size);
  TBoundingHierarchy decoded(handle, position, "");
  CloseFichier(handle);
  EXPECT_EQ(position, 264 + 1 + 283);

  ASSERT_EQ(decoded.BoundingVolumes().size(), 1u);
  const TBoundingVolume* read = decoded.BoundingVolumes()[0];
  std::unique_ptr<TBoundingVolume> clone(box.Clone());
  for (const TBoundingVolume* v : {read, static_cast<const TBoundingVolume*>(clone.get())}) {
    ASSERT_EQ(v->GetType(), tBoundingBox3DType);
    const auto* b = static_cast<const TBoundingBox3D*>(v);
    EXPECT_EQ(b->Name(), "Lid");
    EXPECT_TRUE(b->m_Min.Equals(-1, 0.5f, 2, 1e-7f));
    EXPECT_TRUE(b->m_Max.Equals(3, 4, 5.25f, 1e-7f));
    EXPECT_EQ(b->m_RedTint, 10);
    EXPECT_EQ(b->m_GreenTint, 20);
    EXPECT_EQ(b->m_BlueTint, 30);
  }
  EXPECT_NE(clone.get(), &box);
}

}  // namespace
