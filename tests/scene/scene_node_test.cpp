/*
 * Checks the base node of the scene tree: how position, anchor, pivot, scale, rotation and flip
 * combine into a world matrix, and how parents pass placement, visibility, alpha and lightness
 * down. Most checks build a small tree, run one update over it and then read world points or
 * render callbacks, because world matrices are only refreshed by an update or a forced update.
 * Other tests cover the links between parents and children, hit volumes, copying and mouse
 * switches. Parents normally free their children, so nodes made with new are deleted by hand only
 * after they have been detached.
 */
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene_test_support.h"

namespace {

// Runs one update from the root with a frame time of 16. The size check proves that each matrix
// pushed on the way down was popped again; a leftover one would misplace whatever is updated next
// with the same stack.
void UpdateTree(TBaseSceneNode& root) {
  TMatrix base;
  TMatrixStack stack{&base};
  root.Update(stack, nullptr, 16);
  EXPECT_EQ(stack.size(), 1u);
}

// Takes a point in the node's own space to world space, with z fixed at 0. The result is stale
// until the node has been updated.
TVec3 Map(const TBaseSceneNode& node, float x, float y) { return node.WorldMatrix().Transform(x, y, 0); }

}  // namespace

TEST(SceneNodeTest, PlacementTable) {
  // Each row maps one local point to its expected world point. For the scaled row, (11, 11) is 1
  // away from the anchor (10, 10), so scales 2 and 3 give (200 + 2, 200 + 3). For the flip, 40 is
  // 8 right of the anchor 32 and lands at -8. For the quarter turn, the offset (-10, 0) from the
  // pivot becomes (0, -10), giving (10, -10).
  struct Case {
    const char* what;
    // The pivot is given before scaling. In the last row the pivot 10 sits at 20 once the scale of
    // 2 is applied, and a half turn about 20 takes 0 to 40. Turning about an unscaled 10 would
    // give 20 instead.
    TVec3 position, anchor, pivot, scale;
    float rotation;
    bool flipX;
    TVec3 local, world;
  } cases[] = {
      {"anchor lands on the position", TVec3(100, 50, 0), TVec3(10, 20, 0), TVec3(), TVec3(1, 1, 1), 0, false,
       TVec3(10, 20, 0), TVec3(100, 50, 0)},
      {"image corner", TVec3(100, 50, 0), TVec3(10, 20, 0), TVec3(), TVec3(1, 1, 1), 0, false, TVec3(0, 0, 0),
       TVec3(90, 30, 0)},
      {"pivot stays put", TVec3(), TVec3(), TVec3(10, 0, 0), TVec3(1, 1, 1), 90, false, TVec3(10, 0, 0),
       TVec3(10, 0, 0)},
      {"turning clockwise about the pivot", TVec3(), TVec3(), TVec3(10, 0, 0), TVec3(1, 1, 1), 90, false,
       TVec3(0, 0, 0), TVec3(10, -10, 0)},
      {"scale about the anchor", TVec3(200, 200, 0), TVec3(10, 10, 0), TVec3(), TVec3(2, 3, 1), 0, false,
       TVec3(11, 11, 0), TVec3(202, 203, 0)},
      {"flip about the anchor", TVec3(), TVec3(32, 0, 0), TVec3(), TVec3(1, 1, 1), 0, true, TVec3(40, 0, 0),
       TVec3(-8, 0, 0)},
      {"flip keeps the anchor", TVec3(500, 0, 0), TVec3(32, 0, 0), TVec3(), TVec3(1, 1, 1), 0, true,
       TVec3(32, 0, 0), TVec3(500, 0, 0)},
      {"pivot is measured in unscaled units", TVec3(), TVec3(), TVec3(10, 0, 0), TVec3(2, 2, 1), 180, false,
       TVec3(0, 0, 0), TVec3(40, 0, 0)},
  };
  // Each row gets a fresh node so that no setting carries over, and the row's text is added to a
  // failure to tell which one broke.
  for (const Case& c : cases) {
    TBaseSceneNode node;
    TTransform& t = *node.Transform();
    t.Position() = c.position;
    t.Anchor() = c.anchor;
    t.Pivot() = c.pivot;
    t.Scale() = c.scale;
    t.SetRotation(c.rotation);
    t.m_FlipX = c.flipX;
    UpdateTree(node);
    const TVec3 w = Map(node, c.local.m_X, c.local.m_Y);
    EXPECT_NEAR(w.m_X, c.world.m_X, 1e-3) << c.what;
    EXPECT_NEAR(w.m_Y, c.world.m_Y, 1e-3) << c.what;
  }
}

TEST(SceneNodeTest, ChildrenArePlacedFromTheParentsAnchor) {
  TBaseSceneNode parent(TVec3(100, 50, 0), nullptr);
  parent.Transform()->Anchor() = TVec3(10, 20, 0);
  auto* child = new TBaseSceneNode(TVec3(5, 0, 0), &parent);
  UpdateTree(parent);
  // The child's origin is the parent's position plus its own, 100 + 5 and 50 + 0. The parent's
  // anchor shifts the parent's own image but not its children; if it did, the child would be at
  // (95, 30).
  const TVec3 w = Map(*child, 0, 0);
  EXPECT_NEAR(w.m_X, 105, 1e-4);
  EXPECT_NEAR(w.m_Y, 50, 1e-4);
  // The forced update agrees with the frame's update.
  child->Transform()->Position().m_X = 7;
  // Only the child is recomputed here, on top of the matrix its parent kept from the last update:
  // 100 + 7 = 107.
  child->ForceUpdateWorldMatrix();
  EXPECT_NEAR(Map(*child, 0, 0).m_X, 107, 1e-4);
}

TEST(SceneNodeTest, InactiveFreezesUpdatesInvisibleSkipsRendering) {
  TBaseSceneNode root;
  auto* node = new TBaseSceneNode(TVec3(10, 0, 0), &root);
  // This plain node sits between the switched node and the counter, so the test shows that both
  // switches reach deeper than direct children.
  auto* child = new TBaseSceneNode(TVec3(1, 0, 0), node);
  int childUpdates = 0, childRenders = 0;
  // Counts how often the tree update reaches this node. The counter lives in the test, so it can
  // be read without going through the node.
  struct Counting : TBaseSceneNode {
    int* updates;
    explicit Counting(int* u) : updates(u) {}
    void OnUpdate(float) override { ++*updates; }
  };
  auto* counter = new Counting(&childUpdates);
  child->AddChild(counter, true);
  counter->SetOnRenderCallBackFunction([&] { ++childRenders; });
  auto render = [&] { root.Render(1024, 768, 1, 1, false, false, false, nullptr, false, nullptr); };

  UpdateTree(root);
  render();
  EXPECT_EQ(childUpdates, 1);
  EXPECT_EQ(childRenders, 1);

  // Inactive: matrices frozen, subtree not updated, still rendered.
  node->Transform()->m_Active = false;
  // The move is made while the node is inactive, so its world x must stay at 10. It shows up as 50
  // only after the node is active again and updated.
  node->Transform()->Position().m_X = 50;
  UpdateTree(root);
  render();
  EXPECT_EQ(childUpdates, 1);
  EXPECT_EQ(childRenders, 2);
  EXPECT_NEAR(Map(*node, 0, 0).m_X, 10, 1e-4);

  // Invisible but active: updated, nothing of the subtree rendered.
  node->Transform()->m_Active = true;
  node->Transform()->m_Visible = false;
  UpdateTree(root);
  render();
  EXPECT_EQ(childUpdates, 2);
  EXPECT_EQ(childRenders, 2);
  EXPECT_NEAR(Map(*node, 0, 0).m_X, 50, 1e-4);
  // The counter's own visible flag was never touched; the answer comes from the hidden node above
  // it.
  EXPECT_FALSE(counter->IsGloballyVisible());
  EXPECT_TRUE(node->Transform()->Active());

  // An inactive node still gets its first update.
  TBaseSceneNode fresh(TVec3(3, 0, 0), nullptr);
  // Without this first update the node would have no valid world matrix, and a node created
  // inactive would be drawn in the wrong place.
  fresh.Transform()->m_Active = false;
  UpdateTree(fresh);
  EXPECT_TRUE(fresh.FirstUpdateCompleted());
  EXPECT_NEAR(Map(fresh, 0, 0).m_X, 3, 1e-4);
}

TEST(SceneNodeTest, RenderOrderAndInheritedAlphaAndLightness) {
  std::vector<std::string> order;
  std::vector<float> alphas, lightnesses;
  TBaseSceneNode root;
  root.Transform()->m_Alpha = 0.5f;
  root.Transform()->m_Lightness = 0.8f;
  auto* a = new TBaseSceneNode(TVec3(), &root);
  a->Transform()->m_Alpha = 0.5f;
  auto* b = new TBaseSceneNode(TVec3(), &root);
  auto* bChild = new TBaseSceneNode(TVec3(), b);
  b->m_Smoothed = true;
  // Builds a render callback that logs under the given name. The name is captured by value because
  // the argument is a temporary that is gone before Render runs, while the logs are captured by
  // reference and outlive the callbacks' use.
  auto record = [&](const std::string& name) {
    return [&, name](int32_t w, int32_t h, float alpha, float light, bool, bool smoothed, bool, TMatrix*, bool,
                     TCamera*) {
      EXPECT_EQ(w, 1024);
      EXPECT_EQ(h, 768);
      order.push_back(name + (smoothed ? "+s" : ""));
      alphas.push_back(alpha);
      lightnesses.push_back(light);
    };
  };
  root.AddRenderFunctionCallBack(record("root"));
  a->AddRenderFunctionCallBack(record("a"));
  b->AddRenderFunctionCallBack(record("b"));
  bChild->AddRenderFunctionCallBack(record("bChild"));
  // The with-arguments list runs before the parameterless one.
  root.SetOnRenderCallBackFunction([&] { order.push_back("root-noparam"); });
  root.Render(1024, 768, 1.0f, 1.0f, false, false, false, nullptr, false, nullptr);
  // Smoothing set on b shows up on bChild but not on b's own callback, just like alpha: a callback
  // sees what was inherited, not the node's own setting.
  EXPECT_EQ(order, (std::vector<std::string>{"root", "root-noparam", "a", "b", "bChild+s"}));
  // OnRender gets the inherited values; children get them multiplied by the node's own.
  EXPECT_FLOAT_EQ(alphas[0], 1.0f);
  // The root's 0.5 reaches a as 1.0 x 0.5. For bChild it is still 0.5: the alpha of its sibling
  // branch a does not leak over, which would have given 0.25.
  EXPECT_FLOAT_EQ(alphas[1], 0.5f);
  EXPECT_FLOAT_EQ(alphas[3], 0.5f);
  EXPECT_FLOAT_EQ(lightnesses[3], 0.8f);
}

TEST(SceneNodeTest, TreeOperations) {
  TBaseSceneNode p1, p2;
  auto* child = new TBaseSceneNode(TVec3(), &p1);
  EXPECT_EQ(child->GetParent(), &p1);
  // Adding with the parent link also takes the node out of its old parent's list, so it is never
  // owned by two parents.
  p2.AddChild(child, true);  // moves
  EXPECT_TRUE(p1.Children().empty());
  EXPECT_EQ(child->GetParent(), &p2);
  p2.AddChild(child, true);  // already a child: nothing
  EXPECT_EQ(p2.Children().size(), 1u);
  // A node refuses itself as a child; accepting it would put a loop in the tree that updating and
  // rendering could not leave.
  p2.AddChild(&p2, true);
  EXPECT_EQ(p2.Children().size(), 1u);
  // Without setting the parent neither link changes.
  TBaseSceneNode p3;
  p3.AddChild(child, false);
  EXPECT_EQ(child->GetParent(), &p2);
  EXPECT_EQ(p3.Children().size(), 1u);
  // The borrowed entry must be taken out again, because a node frees whatever is in its child list
  // when it is destroyed, even children whose parent link points elsewhere.
  p3.RemoveChild(child, false);
  EXPECT_EQ(child->GetParent(), &p2);

  child->MoveToTopLayer();  // the only child
  EXPECT_EQ(p2.Children()[0], child);
  auto* second = new TBaseSceneNode(TVec3(), &p2);
  auto* third = new TBaseSceneNode(TVec3(), &p2);
  // There are three children, so layer 5 is out of range and the order stays as it was.
  child->ChangeLayer(5);
  EXPECT_EQ(p2.Children()[0], child);
  // Children are drawn in list order, so the top layer is the end of the list and the bottom layer
  // is index 0.
  child->MoveToTopLayer();
  EXPECT_EQ(p2.Children(), (std::vector<TBaseSceneNode*>{second, third, child}));
  child->MoveToBottomLayer();
  EXPECT_EQ(p2.Children(), (std::vector<TBaseSceneNode*>{child, second, third}));
  // third moves from index 2 to index 1 and pushes second back one place.
  third->ChangeLayer(1);
  EXPECT_EQ(p2.Children(), (std::vector<TBaseSceneNode*>{child, third, second}));

  child->ChangeParent(nullptr);
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(p2.Children().size(), 2u);
  // Once detached, no parent frees the node, so the test has to.
  delete child;

  child = new TBaseSceneNode(TVec3(), nullptr);
  child->Transform()->SetRotation(30);
  p2.Transform()->SetRotation(20);
  child->ChangeParent(&p2);
  // The parent's 20 degrees and the child's own 30 add up.
  EXPECT_FLOAT_EQ(child->GetCumulativeRotation(), 50);
}

TEST(SceneNodeTest, ClearChildrenClearsTheParentLinks) {
  TBaseSceneNode parent;
  auto* a = new TBaseSceneNode(TVec3(), &parent);
  auto* grandChild = new TBaseSceneNode(TVec3(), a);
  auto* b = new TBaseSceneNode(TVec3(), &parent);
  // The children are kept alive, and the second argument carries the clearing down to the
  // grandchild as well. From here on the test owns all three nodes.
  parent.ClearChildren(false, true);
  EXPECT_TRUE(parent.Children().empty());
  EXPECT_TRUE(a->Children().empty());
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(grandChild->GetParent(), nullptr);
  // Freeing them later must not reach back into a parent that no longer lists them.
  delete a;
  delete b;
  delete grandChild;
  // Disposing frees them (AddressSanitizer watches the rest).
  new TBaseSceneNode(TVec3(), &parent);
  // The inner node is created first and hung on parent, then gets a child of its own, so disposal
  // has to free two levels.
  new TBaseSceneNode(TVec3(), new TBaseSceneNode(TVec3(), &parent));
  parent.ClearChildren(true, true);
  EXPECT_TRUE(parent.Children().empty());
}

TEST(SceneNodeTest, DestroyWithoutDisposingLeavesChildrenDetached) {
  auto* parent = new TBaseSceneNode();
  // With this off, deleting the parent only cuts the child's link, and the child must be deleted
  // separately.
  parent->m_DisposeChildrenOnDestroy = false;
  auto* child = new TBaseSceneNode(TVec3(), parent);
  TBaseSceneNode grand;
  grand.AddChild(parent, true);
  // The deleted node also removes itself from the node above; otherwise grand would hold a
  // dangling pointer and free it a second time.
  delete parent;
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_TRUE(grand.Children().empty());
  delete child;
}

TEST(SceneNodeTest, BoundingVolumesAndCollisions) {
  TBaseSceneNode node(TVec3(100, 100, 0), nullptr);
  auto* ignored = new TBoundingCircle(TVec3(), 10, "");
  // There is no hierarchy at index 2, so the volume is refused and stays with the caller, who must
  // delete it.
  EXPECT_FALSE(node.AddBoundingVolume(ignored, 2));
  delete ignored;
  // Index 0 is accepted even with no hierarchy yet: the first one is created for it, and the box
  // added below joins the same one.
  EXPECT_TRUE(node.AddBoundingVolume(new TBoundingCircle(TVec3(), 10, ""), 0));
  ASSERT_EQ(node.GetBoundingHierarchies()->size(), 1u);
  EXPECT_TRUE(node.AddBoundingVolume(new TBoundingBox(TVec3(50, 50, 0), TVec3(60, 60, 0), ""), 0));
  EXPECT_EQ((*node.GetBoundingHierarchies())[0]->BoundingVolumes().size(), 2u);
  auto* extra = new TBoundingHierarchy("x");
  EXPECT_FALSE(node.AddBoundingHierarchy(extra, 3));
  // The refused hierarchy is still the test's to hand over. Index -1 puts it beside the existing
  // one instead of inside it.
  EXPECT_TRUE(node.AddBoundingHierarchy(extra, -1));
  EXPECT_EQ(node.GetBoundingHierarchies()->size(), 2u);

  // Volumes follow the node's world matrix once it has been updated.
  UpdateTree(node);
  // The circle of radius 10 is centred on the node at (100, 100), so (105, 100) is 5 from its
  // centre. (5, 0) would hit only if the point were wrongly read in the node's own space.
  EXPECT_TRUE(node.CheckCollision(105, 100, 0));
  EXPECT_FALSE(node.CheckCollision(5, 0, 0));
  TBaseSceneNode other(TVec3(115, 100, 0), nullptr);
  other.AddBoundingVolume(new TBoundingCircle(TVec3(), 6, ""), 0);
  UpdateTree(other);
  // The centres are 15 apart and the radii add up to 10 + 6 = 16, so the circles just overlap.
  // Hiding the other node is enough to end the hit, without another update.
  EXPECT_TRUE(node.CheckCollision(&other));
  other.Transform()->m_Visible = false;
  EXPECT_FALSE(node.CheckCollision(&other));
}

TEST(SceneNodeTest, CloneCopiesTheTreeAndMouseCallbacksButNotRenderCallbacks) {
  TBaseSceneNode parent(TVec3(), nullptr);
  TBaseSceneNode source(TVec3(4, 5, 0), &parent);
  source.m_IsExecutingMouseEvents = true;
  source.SetName("named");
  source.AddBoundingVolume(new TBoundingCircle(TVec3(), 3, ""), 0);
  int overs = 0, renders = 0;
  source.SetOnMouseOverCallBackFunction([&] { ++overs; });
  source.SetOnRenderCallBackFunction([&] { ++renders; });
  new TBaseSceneNode(TVec3(1, 0, 0), &source);
  new TBaseSceneNode(TVec3(2, 0, 0), &source);
  // The copy comes back in an owning pointer. Releasing it puts the node in the test's hands, and
  // it is deleted at the end.
  TBaseSceneNode* copy = source.Clone().release();
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(source.GetParent(), &parent);
  ASSERT_EQ(copy->Children().size(), 2u);
  for (TBaseSceneNode* c : copy->Children()) EXPECT_EQ(c->GetParent(), copy);
  EXPECT_NE(copy->Children()[0], source.Children()[0]);
  EXPECT_FLOAT_EQ(copy->Children()[1]->Transform()->Position().m_X, 2);
  EXPECT_TRUE(copy->m_IsExecutingMouseEvents);
  EXPECT_EQ(copy->Name(), "");
  EXPECT_EQ(copy->GetBoundingHierarchies()->size(), 1u);
  EXPECT_NE((*copy->GetBoundingHierarchies())[0], (*source.GetBoundingHierarchies())[0]);
  // The copied callback runs the same reaction on the same captured counter, so overs rises
  // although the event goes to the copy.
  copy->OnMouseOver(copy);
  EXPECT_EQ(overs, 1);
  copy->Render(1024, 768, 1, 1, false, false, false, nullptr, false, nullptr);
  EXPECT_EQ(renders, 0);
  copy->Transform()->Position().m_X = 99;
  EXPECT_FLOAT_EQ(source.Transform()->Position().m_X, 4);
  delete copy;
}

TEST(SceneNodeTest, PlaceSceneNodeUsesTheCameraScale) {
  TCamera camera(nullptr, nullptr, nullptr, 45, 4.0f / 3.0f, 1, 1000);
  TBaseSceneNode node;
  // The screen centre is (512, 384), so 612 is 100 to the right and 284 is 100 above it. Screen y
  // grows downwards but the result is +100, so y is turned over; both offsets are then multiplied
  // by the camera's scale.
  node.PlaceSceneNode(&camera, 612, 284, 0, 1024, 768);
  const float s = camera.GetCorrectiveScale(200);
  EXPECT_FLOAT_EQ(node.Transform()->Scale().m_X, s);
  EXPECT_FLOAT_EQ(node.Transform()->Position().m_X, 100 * s);
  EXPECT_FLOAT_EQ(node.Transform()->Position().m_Y, 100 * s);
}

TEST(SceneNodeTest, AttachedToRootAndInheritedMouseSwitch) {
  SceneRoots roots;
  auto* layer = new TBaseSceneNode(TVec3(), SceneRoot);
  auto* node = new TBaseSceneNode(TVec3(), layer);
  node->m_IsExecutingMouseEvents = true;
  EXPECT_TRUE(node->IsAttachedToRoot());
  EXPECT_TRUE(node->GetIsExecutingMouseEvents());
  // The node's own flag is still on. A switch on the parent overrides it for everything below.
  layer->m_ChildrenMouseEventsDisabled = true;
  EXPECT_FALSE(node->GetIsExecutingMouseEvents());
  TBaseSceneNode loose;
  EXPECT_FALSE(loose.IsAttachedToRoot());
  auto* overlayChild = new TBaseSceneNode(TVec3(), OverlayRoot);
  EXPECT_TRUE(overlayChild->IsAttachedToRoot());
}

TEST(SceneNodeTest, FreeingANodeListedTwiceLeavesItsOwnParentClean) {
  TBaseSceneNode owner;
  auto* child = new TBaseSceneNode(TVec3(), &owner);
  auto* viewer = new TBaseSceneNode();
  viewer->AddChild(child, false);  // listed, parent link untouched
  // The child's destructor has to take it off owner's list through the untouched parent link.
  // Otherwise owner would free it again at the end of the test.
  delete viewer;                   // frees its children, this one included
  EXPECT_TRUE(owner.Children().empty());
}
