#include <gtest/gtest.h>

#include "platform/sprite_wrappers.h"
#include "scene/transform.h"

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
  EXPECT_EQ(frames.GetFrame(1), nullptr);
  TFrameSprite* copy = frames.Clone();
  ASSERT_EQ(copy->GetNumFrames(), 1);
  EXPECT_NE(copy->m_Frames[0], frames.m_Frames[0]);
  EXPECT_EQ(copy->GetFrame(0)->Width, 4);
  delete copy;

  TFrameSprite none("", false);
  EXPECT_EQ(none.GetNumFrames(), 0);
}

TEST(SpriteWrappersTest, BatchItem) {
  TBatchSpriteItem item(TVec3(3, 4, 0), 370, true);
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
