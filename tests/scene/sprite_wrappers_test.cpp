/*
 * Checks how sprite wrappers, frame lists and batch items name their files, what their clones own,
 * and when pixels are built again or loaded into video memory. The first tests use a hand-filled
 * sprite or plain values. The later ones share a fixture that makes a temporary folder the content
 * root, where a test can write small PNGs and load them by path. Each PNG carries its shade in the
 * red channel, so one byte tells which file a frame came from.
 */
#include <gtest/gtest.h>

#include "platform/os/content_path.h"
#include "platform/sprite_test_images.h"
#include "platform/sprite_wrappers.h"
#include "scene/batch_sprite_item.h"
#include "scene/transform.h"
#include "test_support.h"

// The digit count is a minimum: 7 with three digits becomes "007", while 1234 with two digits
// keeps all four.
TEST(SpriteWrappersTest, AddLeadingZero) {
  EXPECT_EQ(TFrameSprite::AddLeadingZero(7, 3), "007");
  EXPECT_EQ(TFrameSprite::AddLeadingZero(1234, 2), "1234");
  EXPECT_EQ(TFrameSprite::AddLeadingZero(0, 0), "0");
  EXPECT_EQ(TFrameSprite::AddLeadingZero(12, 2), "12");
}

TEST(SpriteWrappersTest, NumberedFrameFiles) {
  // Frames 1..12 with two digits, a "\" added after the folder.
  const std::string folder = "data\\Art\\UI\\HeartStairsMoon";
  EXPECT_EQ(TFrameSprite::FrameFileName(folder, "HeartStairMoon", 1, 2), folder + "\\HeartStairMoon01.png");
  EXPECT_EQ(TFrameSprite::FrameFileName(folder, "HeartStairMoon", 12, 2), folder + "\\HeartStairMoon12.png");
  // A folder that already ends in the separator gets no second one, and with a digit count of 1
  // the number 3 stays unpadded.
  EXPECT_EQ(TFrameSprite::FrameFileName(folder + "\\", "x", 3, 1), folder + "\\x3.png");
}

TEST(SpriteWrappersTest, WrappedSpritesAndTheirClones) {
  TSprite outside;
  outside.Width = 4;
  outside.Height = 2;
  {
    TSpriteWrp wrapper(&outside);
    EXPECT_EQ(wrapper.GetSprite(), &outside);
    EXPECT_TRUE(wrapper.IsWrappingOutsideSprite());
    // The clone of a wrapper shows the image the source shows.
    TSpriteWrp* clone = wrapper.Clone();
    EXPECT_EQ(clone->GetSprite(), &outside);
    delete clone;
  }
  EXPECT_EQ(outside.Width, 4);  // an outside sprite is never disposed by a wrapper

  TFrameSprite frames(&outside);
  ASSERT_EQ(frames.GetNumFrames(), 1);
  EXPECT_EQ(frames.GetFrame(0), &outside);
  // A single sprite makes one frame, so index 1 is past the end and gives null.
  EXPECT_EQ(frames.GetFrame(1), nullptr);
  TFrameSprite* copy = frames.Clone();
  ASSERT_EQ(copy->GetNumFrames(), 1);
  // The clone must hold its own frame object, because both lists are destroyed separately.
  EXPECT_NE(copy->m_Frames[0], frames.m_Frames[0]);
  EXPECT_EQ(copy->GetFrame(0)->Width, 4);
  delete copy;

  TFrameSprite none("", false);
  EXPECT_EQ(none.GetNumFrames(), 0);
}

TEST(SpriteWrappersTest, BatchItem) {
  TBatchSpriteItem item(TVec3(3, 4, 0), 370, true);
  // The angle is brought into one turn: 370 - 360 = 10.
  EXPECT_FLOAT_EQ(item.m_Transform->Rotation(), 10);
  TBatchSpriteItem* clone = item.Clone();
  EXPECT_TRUE(clone->m_UseCenterAsAnchor);
  EXPECT_NE(clone->m_Transform.get(), item.m_Transform.get());
  EXPECT_FLOAT_EQ(clone->m_Transform->Position().m_Y, 4);
  clone->Init(new TTransform(TVec3(9, 9, 0)), false);
  EXPECT_FLOAT_EQ(clone->m_Transform->Position().m_X, 9);
  EXPECT_FALSE(clone->m_UseCenterAsAnchor);
  delete clone;
}

namespace {

using sprite_images::EncodePng;
using sprite_images::TRgba;

// Images in a fresh content root.
class SpriteWrappersFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir.path()); }
  void TearDown() override { SetContentRoot(""); }
  // Red is the shade all over the image, green is the column and alpha is 200.
  void WritePng(const std::string& name, int w, int h, uint8_t shade) {
    WriteWholeFile(dir / name, EncodePng(w, h, 6, [shade](int x, int) {
      return TRgba{shade, static_cast<uint8_t>(x), 0, 200};
    }));
  }
  TempDir dir;
};

}  // namespace

TEST_F(SpriteWrappersFileTest, BlankImagesAndSetDimensions) {
  // After the size come the render-target, alpha and video-memory flags, in the same order as in
  // SetDimensions below.
  TSpriteWrp blank(4, 3, true, true, false);
  TSprite* s = blank.GetSprite();
  ASSERT_NE(s->AlphaData, nullptr);
  EXPECT_EQ(s->Width, 4);
  EXPECT_EQ(s->Height, 3);
  EXPECT_TRUE(s->isTarget);
  EXPECT_FALSE(s->NoAlphaMode);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s->AlphaData[i], 0);

  // Same size and alpha mode: the pixels stay, the render-target flag too.
  s->ColorData[0] = 77;
  // The call asks for no render target, yet the flag stays true because a matching size and alpha
  // mode leave the sprite as it is. The 77 written before would be lost in a rebuild.
  blank.SetDimensions(4, 3, false, true, false);
  EXPECT_EQ(blank.GetSprite()->ColorData[0], 77);
  EXPECT_TRUE(blank.GetSprite()->isTarget);
  // Another alpha mode or size: built again.
  blank.SetDimensions(4, 3, false, false, false);
  EXPECT_TRUE(blank.GetSprite()->NoAlphaMode);
  EXPECT_FALSE(blank.GetSprite()->isTarget);
  EXPECT_EQ(blank.GetSprite()->ColorData[0], 0);
  blank.SetDimensions(6, 2, false, false, true);
  EXPECT_EQ(blank.GetSprite()->Width, 6);
  EXPECT_TRUE(blank.GetSprite()->isLoadedInVRAM);
}

TEST_F(SpriteWrappersFileTest, CloneOfAnImageFileIsItsOwnCopy) {
  WritePng("art/door.png", 5, 4, 120);
  auto* source = new TSpriteWrp("ART\\Door.png", false);
  ASSERT_EQ(source->GetSprite()->Width, 5);
  EXPECT_FALSE(source->GetSprite()->isLoadedInVRAM);
  TSpriteWrp* clone = source->Clone();
  EXPECT_FALSE(clone->IsWrappingOutsideSprite());
  EXPECT_NE(clone->GetSprite(), source->GetSprite());
  EXPECT_NE(clone->GetSprite()->ColorData, source->GetSprite()->ColorData);
  // The source goes first, so the checks after it read pixels that the clone must own.
  delete source;
  ASSERT_EQ(clone->GetSprite()->Width, 5);
  // The image has 5 * 4 = 20 pixels with one alpha byte each, so index 19 is the last.
  EXPECT_EQ(clone->GetSprite()->AlphaData[19], 200);
  EXPECT_EQ(clone->GetSprite()->ColorData[3 * 4 + 2], 120);  // red of pixel (4, 0)
  delete clone;
}

TEST_F(SpriteWrappersFileTest, NumberedFramesLoadInOrder) {
  const std::string folder = "data\\Art\\UI\\HeartStairsMoon";
  for (int i = 1; i <= 12; ++i) {
    WritePng("data/Art/UI/HeartStairsMoon/HeartStairMoon" + TFrameSprite::AddLeadingZero(i, 2) + ".png", 2, 2,
             static_cast<uint8_t>(i));
  }
  // The files on disk are PNGs although ".jpg" is passed, and the names checked below end in
  // ".png". Frame index i holds file number i + 1.
  TFrameSprite frames(folder, "HeartStairMoon", 12, ".jpg", 1, 2, true);
  ASSERT_EQ(frames.GetNumFrames(), 12);
  for (int i = 0; i < 12; ++i) {
    TSprite* s = frames.GetFrame(i);
    EXPECT_EQ(s->m_Name, folder + "\\HeartStairMoon" + TFrameSprite::AddLeadingZero(i + 1, 2) + ".png");
    EXPECT_EQ(s->ColorData[2], i + 1);  // red of the first pixel
    EXPECT_FALSE(s->isLoadedInVRAM);  // deferred
  }
  frames.LoadImageIntoVRAM();
  EXPECT_TRUE(frames.GetFrame(11)->isLoadedInVRAM);
  frames.UnloadImageFromVRAM();
  EXPECT_NE(frames.GetFrame(11)->ColorData, nullptr);  // the pixels stay

  TFrameSprite single("data\\Art\\UI\\HeartStairsMoon\\HeartStairMoon03.png", false);
  ASSERT_EQ(single.GetNumFrames(), 1);
  EXPECT_EQ(single.GetFrame(0)->ColorData[2], 3);
}
