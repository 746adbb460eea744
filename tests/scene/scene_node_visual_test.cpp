// Image nodes and their visuals: frame timing, looping, bounce and reverse play, the
// visual map, hit volumes per visual, copies, and the frame the pixel-mask volume sees.
#include <gtest/gtest.h>

#include <vector>

#include "platform/hash_map.h"
#include "platform/sprite_wrappers.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

// A frame list of count blank images, frame i being (i + 1) x 10 pixels wide.
TFrameSprite* MakeFrames(int32_t count, int32_t height = 10) {
  auto* frames = new TFrameSprite(std::string(), true);
  // The growing widths tell the tests which frame is current: a width of 30 means frame 2, for
  // example.
  for (int32_t i = 0; i < count; ++i) frames->m_Frames.push_back(new TSpriteWrp((i + 1) * 10, height, false, true, false));
  return frames;
}

// Notes the frame index after each update, so the first entry is the frame shown after one step,
// not the starting frame.
std::vector<int32_t> Step(TVisual& visual, float frameTime, int count) {
  std::vector<int32_t> shown;
  for (int i = 0; i < count; ++i) {
    visual.Update(frameTime);
    shown.push_back(visual.CurrentFrameIndex());
  }
  return shown;
}

}  // namespace

TEST(SceneNodeVisual, FrameTimingLoopingBounceAndReverse) {
  {
    // 100 ms frames stepped by 30 ms: the fourth update shows frame 1; the rest of a
    // frame time is dropped, and after frame 3 the loop returns to the start.
    TVisual visual(MakeFrames(4), 100, true, true);
    EXPECT_EQ(visual.NumFrames(), 4);
    EXPECT_EQ(visual.EndFrame(), 3);
    // The elapsed time goes 30, 60, 90, 120, and only the fourth value reaches 100. The 20 left
    // over does not count towards the next frame.
    EXPECT_EQ(Step(visual, 30, 4), (std::vector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(Step(visual, 100, 4), (std::vector<int32_t>{2, 3, 0, 1}));
  }
  {
    // A frame time far past several frames advances exactly one.
    TVisual visual(MakeFrames(5), 33, true, true);
    // 1000 ms would be about 30 frames of 33 ms, yet each update moves one frame on, so a long
    // stall never skips frames.
    EXPECT_EQ(Step(visual, 1000, 2), (std::vector<int32_t>{1, 2}));
  }
  {
    // Bounce on three frames: 0, 1, 2, 1, 0, 1, 2 ...
    TVisual visual(MakeFrames(3), 33, true, true);
    visual.m_Bounce = true;
    EXPECT_EQ(Step(visual, 33, 6), (std::vector<int32_t>{1, 2, 1, 0, 1, 2}));
    // The sixth step has just arrived at the end frame 2, and the direction is already turned
    // round; it is switched on arrival, not on the step after.
    EXPECT_TRUE(visual.m_IsPlayingInReverse);
    EXPECT_TRUE(visual.m_AnimationIsPlaying);
  }
  {
    // Reverse play wraps from frame 0 to the end frame.
    TVisual visual(MakeFrames(4), 10, true, true);
    visual.m_IsPlayingInReverse = true;
    EXPECT_EQ(Step(visual, 10, 5), (std::vector<int32_t>{3, 2, 1, 0, 3}));
  }
  {
    // Not looping: with reset-on-end the visual stops on frame 0, without it on the last.
    TVisual reset(MakeFrames(3), 10, false, true);
    // The third step would go past frame 2, so it returns to 0 and clears the playing flag. The
    // extra step below shows that a stopped visual ignores further time.
    EXPECT_EQ(Step(reset, 10, 3), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_FALSE(reset.m_AnimationIsPlaying);
    EXPECT_EQ(Step(reset, 10, 1), (std::vector<int32_t>{0}));
    TVisual hold(MakeFrames(3), 10, false, true);
    hold.m_ResetAnimationOnEndFrame = false;
    // Here the third step stays on frame 2 and still clears the playing flag, so only the frame it
    // rests on differs.
    EXPECT_EQ(Step(hold, 10, 3), (std::vector<int32_t>{1, 2, 2}));
    EXPECT_FALSE(hold.m_AnimationIsPlaying);
    // Not looping in reverse: stops on frame 0.
    TVisual back(MakeFrames(3), 10, false, true);
    // From frame 1 the first step reaches 0, and the second finds nothing before it and stops
    // there.
    back.SetCurrentFrameIndex(1);
    back.m_IsPlayingInReverse = true;
    EXPECT_EQ(Step(back, 10, 2), (std::vector<int32_t>{0, 0}));
    EXPECT_FALSE(back.m_AnimationIsPlaying);
  }
  {
    // Not playing, or without frames: nothing moves.
    TVisual stopped(MakeFrames(3), 10, true, false);
    EXPECT_EQ(Step(stopped, 50, 2), (std::vector<int32_t>{0, 0}));
    TVisual empty;
    EXPECT_EQ(empty.NumFrames(), 0);
    EXPECT_EQ(empty.GetFrame(), nullptr);
    // Playing is forced on so that the lack of frames is the only thing that can hold the index at
    // 0.
    empty.m_AnimationIsPlaying = true;
    EXPECT_EQ(Step(empty, 50, 1), (std::vector<int32_t>{0}));
  }
}

TEST(SceneNodeVisual, FrameIndexClampStartAndStop) {
  TVisual visual(MakeFrames(4), 10, true, false);
  // Indexes out of range are clamped rather than refused: -3 becomes 0, and 9 becomes 3, the last
  // of four frames, which is 40 pixels wide.
  visual.SetCurrentFrameIndex(-3);
  EXPECT_EQ(visual.CurrentFrameIndex(), 0);
  visual.SetCurrentFrameIndex(9);
  EXPECT_EQ(visual.CurrentFrameIndex(), 3);
  EXPECT_EQ(visual.GetFrame()->Width, 40);
  visual.StartVisual();
  EXPECT_TRUE(visual.m_AnimationIsPlaying);
  visual.StopVisual();
  EXPECT_FALSE(visual.m_AnimationIsPlaying);
  // The index stood at 3 before the start and stop, so a stopped visual is back at its first frame
  // and does not hold the last one shown.
  EXPECT_EQ(visual.CurrentFrameIndex(), 0);
}

TEST(SceneNodeVisual, VisualCopyIsDeep) {
  TVisual visual(MakeFrames(3), 50, true, true);
  visual.SetCurrentFrameIndex(2);
  visual.m_Bounce = true;
  visual.AddFrameBoundingBox(0);
  std::unique_ptr<TVisual> copy(visual.Clone());
  EXPECT_EQ(copy->CurrentFrameIndex(), 2);
  EXPECT_TRUE(copy->m_Bounce);
  EXPECT_EQ(copy->FrameDuration(), 50);
  ASSERT_EQ(copy->m_BoundingHierarchies.size(), 1u);
  // The hit volumes, the frame list and the frames must all be separate objects, so that changing
  // or freeing one visual leaves the other intact. The width of 30 shows that the copied list
  // still has the right image at index 2.
  EXPECT_NE(copy->m_BoundingHierarchies[0], visual.m_BoundingHierarchies[0]);
  EXPECT_NE(copy->Sprite(), visual.Sprite());
  EXPECT_NE(copy->GetFrame(), visual.GetFrame());
  EXPECT_EQ(copy->GetFrame()->Width, 30);
}

TEST(SceneNodeVisual, FrameBoundingBoxAndHierarchyIndexes) {
  TVisual visual(MakeFrames(2, 20), 10, true, true);
  visual.AddFrameBoundingBox(1);  // neither 0 nor valid: nothing
  EXPECT_TRUE(visual.m_BoundingHierarchies.empty());
  // The argument picks a hierarchy, not a frame: 1 was refused above although the visual has two
  // frames. Index 0 is accepted on an empty list and creates the first hierarchy.
  visual.AddFrameBoundingBox(0);
  ASSERT_EQ(visual.m_BoundingHierarchies.size(), 1u);
  EXPECT_EQ(visual.m_BoundingHierarchies[0]->Name(), "Bounding Box Frame");
  auto* box = static_cast<TBoundingBox*>(visual.m_BoundingHierarchies[0]->BoundingVolumes()[0]);
  // The box takes the size of the current frame, which is frame 0 here: 10 wide and 20 high.
  EXPECT_FLOAT_EQ(box->m_Max.m_X, 10);
  EXPECT_FLOAT_EQ(box->m_Max.m_Y, 20);
  auto* circle = new TBoundingCircle(TVec3(0, 0, 0), 5, "c");
  // The refused circle still belongs to the caller, which is why the same object can be offered
  // again with index 0.
  EXPECT_FALSE(visual.AddBoundingVolume(circle, 3));
  EXPECT_TRUE(visual.AddBoundingVolume(circle, 0));
  EXPECT_EQ(visual.m_BoundingHierarchies[0]->BoundingVolumes().size(), 2u);
  auto* nested = new TBoundingHierarchy("nested");
  EXPECT_FALSE(visual.AddBoundingHierarchy(nested, 4));
  // An index that exists nests the new hierarchy inside that one, so the visual's own list does
  // not grow.
  EXPECT_TRUE(visual.AddBoundingHierarchy(nested, 0));
  EXPECT_EQ(visual.m_BoundingHierarchies[0]->BoundingHierarchies().size(), 1u);
}

TEST(SceneNodeImage, VisualMapAndCurrentName) {
  TSceneNode node("idle", MakeFrames(2), 10, false);
  EXPECT_EQ(node.GetCurrentVisualWidth(), 10);
  auto* other = new TVisual(MakeFrames(1, 50), 10, true, true);
  EXPECT_TRUE(node.AddVisual("walk", other));
  auto* duplicate = new TVisual();
  EXPECT_FALSE(node.AddVisual("walk", duplicate));  // the caller keeps it
  delete duplicate;
  EXPECT_EQ(node.GetVisual("walk"), other);
  // An unknown name is ignored and the current visual stays, so a wrong name cannot leave the node
  // without a picture.
  node.SetCurrentVisualName("missing");
  EXPECT_EQ(node.CurrentVisualName(), "idle");
  node.SetCurrentVisualName("walk");
  EXPECT_EQ(node.GetCurrentVisual(), other);
  // The height, unlike the width, is the same for all frames of a list, so 50 identifies the
  // visual that was switched to.
  EXPECT_EQ(node.GetCurrentVisualHeight(), 50);
  // Visual names are case-sensitive.
  EXPECT_EQ(node.GetVisual("WALK"), nullptr);
  // An empty current name hides every visual.
  node.m_CurrentVisualName.clear();
  EXPECT_EQ(node.GetVisual("walk"), nullptr);
  EXPECT_EQ(node.GetCurrentVisualWidth(), 0);
  node.ClearVisuals(true);
  EXPECT_EQ(node.m_Visuals->getCount(), 0);
  // The empty node renders nothing and has no size.
  TSceneNode empty;
  EXPECT_NE(empty.m_Visuals->getValue(""), nullptr);
  EXPECT_EQ(empty.GetCurrentVisual(), nullptr);
  EXPECT_EQ(empty.GetCurrentVisualWidth(), 0);
}

TEST(SceneNodeImage, AnchorToImageCentreKeepsHalfPixels) {
  auto* frames = new TFrameSprite(std::string(), true);
  frames->m_Frames.push_back(new TSpriteWrp(101, 50, false, true, false));
  TSceneNode node("v", frames, 33, false);
  node.SetAnchorToImageCenter();
  // 101 / 2 must be 50.5. Halving in whole numbers would give 50 and shift odd-sized images by
  // half a pixel.
  EXPECT_FLOAT_EQ(node.Transform()->Anchor().m_X, 50.5f);
  EXPECT_FLOAT_EQ(node.Transform()->Anchor().m_Y, 25.0f);
  EXPECT_FLOAT_EQ(node.Transform()->Anchor().m_Z, 0.0f);
}

TEST(SceneNodeImage, UpdateAdvancesOnlyVisibleNodes) {
  TSceneNode node("v", MakeFrames(3), 10, false);
  TMatrix base;
  TMatrixStack stack{&base};
  node.Update(stack, nullptr, 10);
  EXPECT_EQ(node.GetCurrentVisual()->CurrentFrameIndex(), 1);
  node.Transform()->m_Visible = false;
  // A hidden node's animation stands still, so it resumes on frame 1 when shown again.
  node.Update(stack, nullptr, 10);
  EXPECT_EQ(node.GetCurrentVisual()->CurrentFrameIndex(), 1);
  // Inactive but visible: the animation still runs.
  node.Transform()->m_Visible = true;
  node.Transform()->m_Active = false;
  // The inactive switch freezes matrices and the update of the subtree, but not the frames of the
  // node's own visual, so the index moves on to 2.
  node.Update(stack, nullptr, 10);
  EXPECT_EQ(node.GetCurrentVisual()->CurrentFrameIndex(), 2);
}

TEST(SceneNodeImage, HitVolumesFollowTheCurrentVisual) {
  TSceneNode node("a", MakeFrames(1, 40), 10, false);
  node.AddVisual("b", new TVisual(MakeFrames(2, 40), 10, true, true));
  node.AddVisual("c", new TVisual(MakeFrames(1, 40), 10, true, true));
  // The last argument gives the volume to every visual in the map, not just the current one. They
  // were all added beforehand so that each one receives it.
  EXPECT_TRUE(node.AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(5, 5, 0), "box"), 0, true));
  for (const char* name : {"a", "b", "c"}) {
    ASSERT_EQ(node.GetVisual(name)->m_BoundingHierarchies.size(), 1u) << name;
  }
  // Each visual has a volume object of its own; a shared one would be freed more than once when
  // the visuals go.
  EXPECT_NE(node.GetVisual("a")->m_BoundingHierarchies[0]->BoundingVolumes()[0],
            node.GetVisual("b")->m_BoundingHierarchies[0]->BoundingVolumes()[0]);
  // Only the current visual gets a plain volume.
  EXPECT_TRUE(node.AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(5, 5, 0), "box2"), 0));
  EXPECT_EQ(node.GetVisual("a")->m_BoundingHierarchies[0]->BoundingVolumes().size(), 2u);
  EXPECT_EQ(node.GetVisual("b")->m_BoundingHierarchies[0]->BoundingVolumes().size(), 1u);
  // Adds a box of the frame's size to all visuals. For c that is the second volume, next to the
  // one given to every visual above.
  node.AddFrameBoundingFrame(0, true);
  EXPECT_EQ(node.GetVisual("c")->m_BoundingHierarchies[0]->BoundingVolumes().size(), 2u);
  // The node's hierarchies are the current visual's.
  node.SetCurrentVisualName("b");
  // The node hands out the address of the current visual's own list, so a pointer kept from before
  // a switch still refers to the former visual.
  EXPECT_EQ(node.GetBoundingHierarchies(), &node.GetVisual("b")->m_BoundingHierarchies);
  // A world-space hit goes through the current visual's volumes once the node is updated.
  node.Transform()->Position() = TVec3(100, 100, 0);
  TMatrix base;
  TMatrixStack stack{&base};
  // With the node at (100, 100), the point (102, 102) is (2, 2) in its own space and inside the 5
  // x 5 box. The frame time of 0 refreshes the matrix without advancing the frames.
  node.Update(stack, nullptr, 0);
  EXPECT_TRUE(node.CheckCollision(102, 102, 0));
  EXPECT_FALSE(node.CheckCollision(50, 50, 0));
}

TEST(SceneNodeImage, PixelMaskSeesTheCurrentFrame) {
  auto* frames = MakeFrames(2, 4);
  frames->GetFrame(1)->AlphaData[0] = 255;  // frame 1's top-left pixel is opaque
  TSceneNode node("v", frames, 10, false);
  // The lookup is a function pointer that the next line calls, so the test must stop here if it
  // has not been set.
  ASSERT_NE(CurrentFrameSpriteLookup, nullptr);
  EXPECT_EQ(CurrentFrameSpriteLookup(&node), node.GetCurrentVisual()->GetFrame());
  node.AddBoundingVolume(new TPixelPerfectCollision(&node, 0.5f, "mask"), 0);
  TMatrix base;
  TMatrixStack stack{&base};
  node.GetCurrentVisual()->m_AnimationIsPlaying = false;
  node.Update(stack, nullptr, 0);
  // The point falls in the top-left pixel, which was made opaque in frame 1 only, so frame 0 gives
  // no hit.
  EXPECT_FALSE(node.CheckCollision(0.5f, 0.5f, 0));
  node.GetCurrentVisual()->SetCurrentFrameIndex(1);
  EXPECT_EQ(CurrentFrameSpriteLookup(&node), frames->GetFrame(1));
  // There is no update between the frame change and this check: the mask looks the frame up at the
  // time of the test and keeps no copy of an earlier one.
  EXPECT_TRUE(node.CheckCollision(0.5f, 0.5f, 0));
}

TEST(SceneNodeImage, CloneCopiesEveryVisual) {
  TBaseSceneNode parent;
  auto* node = new TSceneNode("a", MakeFrames(2), 10, true);
  // The stack parent now owns the node and frees it, while the copy made below has no parent and
  // is freed by its own pointer.
  parent.AddChild(node, true);
  node->AddVisual("b", new TVisual(MakeFrames(3), 20, true, true));
  node->SetCurrentVisualName("b");
  node->GetCurrentVisual()->SetCurrentFrameIndex(2);
  node->m_RenderToStencilBuffer = true;
  std::unique_ptr<TBaseSceneNode> copy(node->Clone());
  auto* image = dynamic_cast<TSceneNode*>(copy.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetParent(), nullptr);
  EXPECT_EQ(image->CurrentVisualName(), "b");
  EXPECT_TRUE(image->m_RenderToStencilBuffer);
  EXPECT_EQ(image->m_Visuals->getCount(), 2);
  EXPECT_NE(image->GetVisual("a"), node->GetVisual("a"));
  EXPECT_EQ(image->GetCurrentVisual()->CurrentFrameIndex(), 2);
  // The copy keeps its place in the animation as well: frame 2 of visual b is (2 + 1) x 10 = 30
  // pixels wide.
  EXPECT_EQ(image->GetCurrentVisualWidth(), 30);
}

TEST(SceneNodeImage, RenderOfFadedNodeStillRunsCallbacksAndChildren) {
  TSceneNode node("v", MakeFrames(1), 10, false);
  node.Transform()->m_Alpha = 0;
  int callbacks = 0;
  // The explicit type picks the parameterless kind of callback, as the same method also takes
  // callbacks that receive all the render arguments.
  node.AddRenderFunctionCallBack(TNoParamCallBack([&] { ++callbacks; }));
  auto* child = new TSceneNode("v", MakeFrames(1), 10, false);
  int childCallbacks = 0;
  child->AddRenderFunctionCallBack(TNoParamCallBack([&] { ++childCallbacks; }));
  node.AddChild(child, true);
  node.Render(1024, 768, 1, 1, false, false, false, nullptr, false, nullptr);
  // An alpha of 0 drops only the node's own image, so code hooked to its rendering still runs.
  // Hiding the node, as done below, skips the callbacks too, and the count stays at 1.
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(childCallbacks, 1);
  node.Transform()->m_Visible = false;
  node.Render(1024, 768, 1, 1, false, false, false, nullptr, false, nullptr);
  EXPECT_EQ(callbacks, 1);
}
