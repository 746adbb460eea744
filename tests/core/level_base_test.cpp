/*
 * Exercises the three node layers of a level and the calls that scripts make on it. Probe nodes
 * and a recording level note what is done to them, so the tests can check order and ownership from
 * outside. Layer 0 is the background, 1 the main ground and 2 the foreground; hit tests and name
 * lookups start at the foreground. Nodes are handed over with new, and the level frees them.
 */
#include "core/level_base.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/sprite.h"
#include "scene/animation/base_animation.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

// A root node that notes every hit test the layers give it (the walk asks each node for
// its hit volumes) and every node freed.
std::vector<std::string> HitTested;
// Holds names and not pointers, so it can still be read once the nodes are gone.
std::vector<std::string> Freed;

class ProbeNode : public TBaseSceneNode {
 public:
  ProbeNode(const std::string& name, int32_t z) {
    m_name = name;
    m_LevelZOrder = z;
    m_FirstUpdateCompleted = true;  // hit tests wait for the first update
  }
  ~ProbeNode() override { Freed.push_back(m_name); }
  // Null offers no volumes to hit. The visit is recorded all the same, and the walk goes on to the
  // next node.
  std::vector<TBoundingHierarchy*>* GetBoundingHierarchies() override {
    HitTested.push_back(m_name);
    return nullptr;
  }
};

// A level whose hooks note their calls and whose ExecuteFunction notes its parameters.
class NotingLevel : public TBaseLevelSceneGraph {
 public:
  NotingLevel() : TBaseLevelSceneGraph("HALL", ELTreeRoom) {}
  void OnUpdate(float dt) override { updates.push_back(dt); }
  void ExecuteFunction(const std::string& name, const std::vector<std::string>& params, std::string& result) override {
    calls.push_back(name);
    received = params;
    // The parameters are noted first; the base then empties result, which the CallFunction test
    // relies on.
    TBaseLevelSceneGraph::ExecuteFunction(name, params, result);
  }
  std::vector<float> updates;
  std::vector<std::string> calls;
  std::vector<std::string> received;
};

std::vector<std::string> Names(const TLevelSceneGraphLayer& layer) {
  std::vector<std::string> out;
  for (const TBaseSceneNode* node : layer.Nodes()) out.push_back(node->m_name);
  return out;
}

class LevelBaseTest : public ::testing::Test {
 protected:
  // Both lists are global, so names from an earlier test, including nodes freed when its level
  // ended, would otherwise show up in the next one.
  void SetUp() override {
    HitTested.clear();
    Freed.clear();
  }
};

TEST_F(LevelBaseTest, NodesAreOrderedByLevelZOrderAndEqualOnesKeepTheirAddingOrder) {
  TLevelSceneGraphLayer layer;
  // Traced: 1 goes before 5a, 5b goes behind its equal, and 3 lands between 1 and 5a.
  for (auto [name, z] : std::vector<std::pair<std::string, int32_t>>{{"5a", 5}, {"1", 1}, {"5b", 5}, {"3", 3}})
    layer.AddNode(new ProbeNode(name, z));
  EXPECT_EQ(Names(layer), (std::vector<std::string>{"1", "3", "5a", "5b"}));
  // The place is fixed when added: a later change of the value does not move the node.
  layer.Nodes()[0]->m_LevelZOrder = 9;
  // The stored values now read 9, 3, 5, 5. A new node goes before the first larger value, here the
  // 9 at the front, so the 4 ends up ahead of the 3 as well.
  layer.AddNode(new ProbeNode("4", 4));
  EXPECT_EQ(Names(layer), (std::vector<std::string>{"4", "1", "3", "5a", "5b"}));
}

TEST_F(LevelBaseTest, TheIteratorWalksALayerAndAnEmptyLayerYieldsNothing) {
  NotingLevel level;
  level.ResetIndexIterator(1);
  EXPECT_EQ(level.GetCurrentNode(1), nullptr);
  EXPECT_FALSE(level.IncrementIterator(1));

  level.AddNode(10, new ProbeNode("only", 0), 0);
  level.ResetIndexIterator(0);
  EXPECT_EQ(level.GetCurrentNode(0)->m_name, "only");
  EXPECT_FALSE(level.IncrementIterator(0));  // one node: no further one at once
  // A refused step leaves the iterator on a valid node.
  EXPECT_EQ(level.GetCurrentNode(0)->m_name, "only");

  level.AddNode(20, new ProbeNode("second", 0), 0);
  level.ResetIndexIterator(0);
  std::vector<std::string> walked;
  // The node is read before the first step because the reset already stands on it; stepping first
  // would skip "only".
  do walked.push_back(level.GetCurrentNode(0)->m_name);
  while (level.IncrementIterator(0));
  EXPECT_EQ(walked, (std::vector<std::string>{"only", "second"}));

  // These are the numbers just outside the valid layers 0 to 2.
  for (int32_t layer : {-1, 3}) {
    EXPECT_FALSE(level.IncrementIterator(layer));
    EXPECT_EQ(level.GetCurrentNode(layer), nullptr);
  }
}

TEST_F(LevelBaseTest, NodesInFrontOfTheItemTakeTheMouseByItemLayerAndZOrder) {
  TMouseHandler handler;
  struct Row {
    int32_t itemLayer;
    int32_t itemZ;
    std::vector<std::string> tested;  // in test order: foreground, main ground, background, each from the top
    bool result;
  };
  // A node is asked only if its layer is not behind the item's and its z-order is larger than the
  // item's. Both conditions count: for a background item at 50, fg20 is skipped although its layer
  // lies in front. In the row with layer 3, the z-order of -100 would let every node through, but
  // the layer rules them all out.
  const std::vector<Row> rows = {
      {0, 50, {"fg80", "mg60", "bg70"}, true},  // background item: all three layers
      {1, 50, {"fg80", "mg60"}, true},          // main-ground item: never the background
      {2, 50, {"fg80"}, true},                  // foreground item: the foreground only
      {3, -100, {}, false},                     // no layer of the level lies in front
      {0, 60, {"fg80", "bg70"}, true},          // equal z-order is not in front
      {0, 80, {}, false},
      {0, INT32_MIN, {"fg80", "fg20", "mg60", "mg10", "bg70", "bg0"}, true},  // no item under the mouse
  };
  NotingLevel level;
  // The first argument sets the z-order that counts. With the 0 given to each probe, none would be
  // in front of an item at 50.
  level.AddNode(0, new ProbeNode("bg0", 0), 0);
  level.AddNode(70, new ProbeNode("bg70", 0), 0);
  level.AddNode(10, new ProbeNode("mg10", 0), 1);
  level.AddNode(60, new ProbeNode("mg60", 0), 1);
  level.AddNode(20, new ProbeNode("fg20", 0), 2);
  level.AddNode(80, new ProbeNode("fg80", 0), 2);
  for (const Row& row : rows) {
    HitTested.clear();
    // The result tells that some node in front was asked, not that one was hit: the probes have no
    // volumes, yet the rows with tested nodes expect true.
    EXPECT_EQ(level.UpdateMouseEvents(&handler, row.itemZ, row.itemLayer), row.result)
        << "layer " << row.itemLayer << " z " << row.itemZ;
    EXPECT_EQ(HitTested, row.tested) << "layer " << row.itemLayer << " z " << row.itemZ;
  }
}

TEST_F(LevelBaseTest, LayersOwnTheirNodesAndAnUnknownLayerFreesTheNode) {
  {
    // The level has its own block so that its destructor runs before the last check; that
    // destructor frees "kept".
    NotingLevel level;
    level.AddNode(1, new ProbeNode("kept", 0), 2);
    // The caller has already given up the pointer, so the level deletes the node at once instead
    // of leaking it. A caller must not use a node after adding it to a layer number that may be
    // invalid.
    level.AddNode(1, new ProbeNode("stray", 0), 3);
    EXPECT_EQ(Freed, (std::vector<std::string>{"stray"}));
    EXPECT_EQ(level.GetNode("stray"), nullptr);
  }
  EXPECT_EQ(Freed, (std::vector<std::string>{"stray", "kept"}));
}

TEST_F(LevelBaseTest, NodeLookUpsSearchForegroundFirstAndAnswerRoots) {
  NotingLevel level;
  auto* back = new ProbeNode("Twin", 0);
  auto* front = new ProbeNode("Twin", 0);
  auto* middle = new ProbeNode("Lamp", 0);
  level.AddNode(back, 0);
  level.AddNode(middle, 1);
  level.AddNode(front, 2);
  // The background twin was added first, yet the foreground one is found: the layer decides, not
  // the order of adding.
  EXPECT_EQ(level.GetNode("Twin"), front);
  EXPECT_EQ(level.GetNode("Lamp"), middle);
  EXPECT_EQ(level.GetNode("lamp"), nullptr);  // node names compare exactly
  EXPECT_TRUE(level.IsBaseSceneNodeARoot(back));
  EXPECT_TRUE(level.IsBaseSceneNodeARoot(middle));
  // Shares its name with two roots but was never added, so the root check has to compare the node
  // itself and not its name.
  ProbeNode outsider("Twin", 0);
  EXPECT_FALSE(level.IsBaseSceneNodeARoot(&outsider));
  level.SetRenderBoundingVolumes(true);
  EXPECT_TRUE(back->m_IsRenderingBoundingVolumes && middle->m_IsRenderingBoundingVolumes &&
              front->m_IsRenderingBoundingVolumes);
}

TEST_F(LevelBaseTest, ScriptsReachNodesByNameAndUnknownNamesGiveTheDefaults) {
  NotingLevel level;
  TSprite closed, open;
  auto* door = new TSceneNode("Closed", &closed, false);
  door->AddVisual("Open", &open);
  // The script calls below find the node by m_name, so it must be set before they can reach it.
  door->m_name = "Door";
  level.AddNode(1, door, 1);
  level.AddNode(2, new ProbeNode("Plain", 0), 1);

  level.SetNodePosition("Door", 0.25f, 0.75f);
  level.SetNodeRotation("Door", 30.0f);
  level.SetNodeScale("Door", 2.0f, 3.0f);
  level.SetNodeVisible("Door", false);
  level.SetNodeCurrentVisual("Door", "Open");
  EXPECT_FLOAT_EQ(level.GetNodeXPosition("Door"), 0.25f);
  EXPECT_FLOAT_EQ(level.GetNodeYPosition("Door"), 0.75f);
  // Scripts pass only x and y. The third axis must end at 0 for the position and, below, at 1 for
  // the scale, since a depth scale of 0 would flatten the node.
  EXPECT_FLOAT_EQ(door->Transform()->Position().Z(), 0.0f);
  EXPECT_FLOAT_EQ(level.GetNodeRotation("Door"), 30.0f);
  EXPECT_FLOAT_EQ(level.GetNodeXScale("Door"), 2.0f);
  EXPECT_FLOAT_EQ(level.GetNodeYScale("Door"), 3.0f);
  EXPECT_FLOAT_EQ(door->Transform()->Scale().Z(), 1.0f);
  EXPECT_FALSE(level.GetNodeVisible("Door"));
  EXPECT_EQ(level.GetNodeCurrentVisual("Door"), "Open");

  // A node that is no image node has no visuals: asked for one, it is left alone.
  level.SetNodeCurrentVisual("Plain", "Open");
  EXPECT_EQ(level.GetNodeCurrentVisual("Plain"), "");

  level.SetNodeVisible("Nobody", true);
  level.SetNodePosition("Nobody", 1, 1);
  level.SetNodeCurrentVisual("Nobody", "Open");
  EXPECT_FALSE(level.GetNodeVisible("Nobody"));
  // The numeric getters answer 0 for an unknown name, so a caller cannot tell a missing node from
  // one whose value really is 0.
  EXPECT_EQ(level.GetNodeXPosition("Nobody"), 0.0f);
  EXPECT_EQ(level.GetNodeYScale("Nobody"), 0.0f);
  EXPECT_EQ(level.GetNodeRotation("Nobody"), 0.0f);
  EXPECT_EQ(level.GetNodeCurrentVisual("Nobody"), "");

  // Nothing registers animations: by-name access finds none.
  level.StartAnimation("Swing");
  level.StopAnimation("Swing");
  EXPECT_FALSE(level.IsAnimationRunning("Swing"));
  EXPECT_EQ(level.GetAnimation("Swing"), nullptr);
}

TEST_F(LevelBaseTest, CallFunctionSplitsTheParametersAndTheBaseAnswersEmpty) {
  struct Row {
    std::string params;
    std::vector<std::string> expected;
  };
  // Commas separate parameters and the blank after one is dropped. Quotes protect a comma and are
  // removed themselves, so the last row has two commas but yields two parameters. An empty text
  // yields no parameters, not a single empty one.
  const std::vector<Row> rows = {
      {"a, b", {"a", "b"}},
      {"", {}},
      {"\"a, b\",c", {"a, b", "c"}},
  };
  NotingLevel level;
  for (const Row& row : rows) {
    // Starting from a non-empty text shows that the call clears result and does not merely leave
    // it alone.
    std::string result = "stale";
    level.CallFunction("TestFunction", row.params, result);
    EXPECT_EQ(level.received, row.expected) << row.params;
    // The split list is also kept in the level, where it can be read after the call.
    EXPECT_EQ(level.ParamList(), row.expected) << row.params;
    EXPECT_EQ(result, "") << row.params;
  }
  std::string result = "stale";
  // Called directly, without CallFunction, so the clearing seen here is the work of
  // ExecuteFunction itself.
  level.ExecuteFunction("UNKNOWN", {}, result);
  EXPECT_EQ(result, "");
}

TEST_F(LevelBaseTest, UpdateRunsTheLayersThenOnUpdate) {
  NotingLevel level;
  TMatrixStack stack;
  level.Update(stack, 16.0f);
  // A second, different step shows that OnUpdate runs once per Update and gets the time unchanged,
  // which is why the floats can be compared exactly.
  level.Update(stack, 20.0f);
  EXPECT_EQ(level.updates, (std::vector<float>{16.0f, 20.0f}));
  EXPECT_EQ(level.LocationName(), "HALL");
  EXPECT_EQ(level.LevelKind(), ELTreeRoom);
}

}  // namespace
