// The mouse-driven animations fed by the mouse handler's frame samples (the handler maps
// the test window 1:1 onto the design screen): where they put or turn the node, the drag
// progress handed to time animations, clones and the tracker's stored form.
#include "scene/animation/mouse_anims.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation_test_support.h"
#include "platform/binary_codec.h"
#include "platform/factorials.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "scene/animation/time_animation.h"
#include "scene_test_support.h"
#include "test_support.h"

namespace {

class MouseAnims : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFactorialArray();
    handler = std::make_unique<TMouseHandler>();
    node = new TBaseSceneNode(TVec3(0, 0, 0), SceneRoot);
    roots.UpdateTrees();
  }
  // One frame: the handler takes the sample, the trees are laid out, the animations run.
  void Frame(int32_t x, int32_t y) {
    handler->Update(x, y, false, false, false, 0);
    roots.UpdateTrees();
    engine.animations().Update(16);
  }
  TVec3& Position() { return node->Transform()->Position(); }
  float Rotation() { return node->Transform()->Rotation(); }

  AnimationEngineScope engine;
  SceneRoots roots;
  std::unique_ptr<TMouseHandler> handler;
  TBaseSceneNode* node = nullptr;  // owned by the scene root
};

}  // namespace

TEST_F(MouseAnims, StraightDragsInMousePositionModeClampToTheEndPoints) {
  THorizontalMouseDragAnim horizontal(node, true, true, 637, 687, 0);
  horizontal.StartAnimation();
  struct Row {
    int32_t mouse;
    float expected;
  } rows[] = {{600, 637}, {650, 650}, {700, 687}, {660, 660}};
  for (const Row& row : rows) {
    Frame(row.mouse, 300);
    EXPECT_EQ(Position().X(), row.expected) << row.mouse;
    EXPECT_EQ(Position().Y(), 0);
  }
  horizontal.StopAnimation();

  // The vertical twin, with an offset and no end points.
  Position().SetVec(0, 0, 0);
  TVerticalMouseDragAnim vertical(node, true, false, 100, 200, -20);
  vertical.StartAnimation();
  Frame(10, 700);
  EXPECT_EQ(Position().Y(), 680);
  EXPECT_EQ(Position().X(), 0);
}

TEST_F(MouseAnims, StraightDragsInMovementModeMoveByTheMouseAndStillClamp) {
  Position().SetVec(300, 300, 0);
  Frame(500, 500);
  THorizontalMouseDragAnim horizontal(node, false, true, 250, 320, 0);
  TVerticalMouseDragAnim vertical(node, false, true, 290, 400, 0);
  horizontal.StartAnimation();
  vertical.StartAnimation();
  Frame(505, 497);
  EXPECT_EQ(Position().X(), 305);
  EXPECT_EQ(Position().Y(), 297);
  // The mouse rests: nothing moves...
  Frame(505, 497);
  EXPECT_EQ(Position().X(), 305);
  EXPECT_EQ(Position().Y(), 297);
  // ...but a coordinate that other code moved outside is pulled back.
  Position().SetVec(900, 100, 0);
  Frame(505, 497);
  EXPECT_EQ(Position().X(), 320);
  EXPECT_EQ(Position().Y(), 290);
  // Movements past an end point are held there.
  Frame(405, 697);
  EXPECT_EQ(Position().X(), 250);
  EXPECT_EQ(Position().Y(), 400);
}

TEST_F(MouseAnims, LineDragMapsTheMouseOntoTheSegment) {
  struct Row {
    const char* what;
    TVec3 min, max;
    bool useX, useY;
    int32_t mouseX, mouseY;
    float t;
  } rows[] = {
      {"middle", {100, 200, 0}, {300, 200, 0}, true, false, 200, 200, 0.5f},
      {"at the start", {100, 200, 0}, {300, 200, 0}, true, false, 100, 200, 0},
      {"before the start", {100, 200, 0}, {300, 200, 0}, true, false, 90, 200, 0},
      {"at the end", {100, 200, 0}, {300, 200, 0}, true, false, 300, 200, 1},
      {"past the end", {100, 200, 0}, {300, 200, 0}, true, false, 310, 200, 1},
      {"the y axis is not asked", {100, 100, 0}, {300, 300, 0}, true, false, 150, 290, 0.25f},
      {"both axes: the larger share", {100, 100, 0}, {300, 300, 0}, true, true, 150, 250, 0.75f},
      {"both axes: the larger share, x", {100, 100, 0}, {300, 300, 0}, true, true, 250, 150, 0.75f},
      {"min above max: only 0", {300, 200, 0}, {100, 200, 0}, true, false, 250, 200, 0},
      {"min above max: only 1", {300, 200, 0}, {100, 200, 0}, true, false, 301, 200, 1},
      {"an axis whose ends coincide gives 0", {200, 100, 0}, {200, 300, 0}, true, false, 250, 200, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Position().SetVec(row.mouseX, row.mouseY, 9);  // within any grab radius
    roots.UpdateTrees();
    TMouseDragOnLineAnim drag(node, row.min, row.max, row.useX, row.useY, 50);
    drag.StartAnimation();
    Frame(row.mouseX, row.mouseY);
    EXPECT_FLOAT_EQ(drag.T(), row.t);
    EXPECT_FLOAT_EQ(Position().X(), row.min.X() + (row.max.X() - row.min.X()) * row.t);
    EXPECT_FLOAT_EQ(Position().Y(), row.min.Y() + (row.max.Y() - row.min.Y()) * row.t);
    EXPECT_EQ(Position().Z(), 9);
    drag.StopAnimation();
  }
}

TEST_F(MouseAnims, LineDragWorksInTheParentsSpaceWithinItsGrabRadius) {
  // The parent's reference point is its position (its origin moved by its anchor).
  auto* parent = new TBaseSceneNode(TVec3(50, 20, 0), SceneRoot);
  parent->Transform()->Anchor().SetVec(10, 10, 0);
  auto* knob = new TBaseSceneNode(TVec3(100, 200, 0), parent);
  roots.UpdateTrees();
  TMouseDragOnLineAnim drag(knob, TVec3(100, 200, 0), TVec3(300, 200, 0), true, false, 30);
  drag.StartAnimation();
  // The knob's origin is at (150, 220) on the screen; the mouse at x 170 is x 120 in the
  // parent's space.
  Frame(170, 220);
  EXPECT_FLOAT_EQ(drag.T(), 0.1f);
  EXPECT_FLOAT_EQ(knob->Transform()->Position().X(), 120);
  Frame(190, 225);
  EXPECT_FLOAT_EQ(drag.T(), 0.2f);
  // Farther than 30 from the knob: nothing changes and t keeps its value.
  Frame(250, 220);
  EXPECT_FLOAT_EQ(drag.T(), 0.2f);
  EXPECT_FLOAT_EQ(knob->Transform()->Position().X(), 140);
}

TEST_F(MouseAnims, RelativeRotationFollowsTheSweptAngle) {
  struct Row {
    const char* what;
    bool limit;
    float upper;
    float rotation;  // after the quarter turn
    float delta;
  } rows[] = {{"free", false, 0, 90, 90}, {"limited to 45", true, 45, 45, 45}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    node->Transform()->SetRotation(0);
    TMouseRotationFixedPositionAnim turn(node, TVec3(500, 400, 0), false, 0, false);
    turn.SetLimitRotation(row.limit);
    turn.SetLowerBound(-45);
    turn.SetUpperBound(row.upper);
    Frame(600, 400);  // right of the centre
    turn.StartAnimation();
    Frame(600, 400);  // the first step acts though the mouse rests: no angle to sweep
    EXPECT_EQ(Rotation(), 0);
    Frame(500, 500);  // below the centre: a quarter turn clockwise on the screen
    EXPECT_FLOAT_EQ(Rotation(), row.rotation);
    EXPECT_TRUE(turn.Clockwise());
    EXPECT_FLOAT_EQ(turn.PrevFrameRotationDelta(), row.delta);
    // A mouse that has not moved (within 0.1) changes nothing.
    Frame(500, 500);
    EXPECT_FLOAT_EQ(Rotation(), row.rotation);
    EXPECT_EQ(turn.PrevFrameRotationDelta(), 0);
    // Back to the right: anticlockwise.
    Frame(600, 400);
    EXPECT_NEAR(Rotation(), row.rotation - 90, 1e-4f);
    EXPECT_FALSE(turn.Clockwise());
    EXPECT_NEAR(turn.PrevFrameRotationDelta(), -90, 1e-4f);
    turn.StopAnimation();
  }
}

TEST_F(MouseAnims, AbsoluteRotationIsTheMouseAngleClockwiseFromUp) {
  struct Row {
    int32_t x, y;
    float rotation;
  } rows[] = {{500, 300, 0}, {600, 400, 90}, {400, 400, -90}, {500, 500, -180}, {600, 300, 45}};
  for (const bool relativeCentre : {false, true}) {
    SCOPED_TRACE(relativeCentre);
    // The same centre on the screen, given either way: relative to the node it is its
    // anchor point, which stays where it is while the node turns.
    Position().SetVec(relativeCentre ? 500 : 0, relativeCentre ? 400 : 0, 0);
    node->Transform()->Anchor().SetVec(relativeCentre ? 5 : 0, relativeCentre ? 5 : 0, 0);
    roots.UpdateTrees();
    const TVec3 centre = relativeCentre ? TVec3(0, 0, 0) : TVec3(500, 400, 0);
    TMouseRotationFixedPositionAnim turn(node, centre, true, 0, relativeCentre);
    turn.StartAnimation();
    for (const Row& row : rows) {
      Frame(row.x, row.y);
      EXPECT_NEAR(Rotation(), row.rotation, 1e-3f) << row.x << "," << row.y;
    }
    // With an offset, and on the first step after a start even when the mouse rests.
    turn.StopAnimation();
    Frame(600, 300);
    turn.SetAbsoluteMousePositionRotationOffset(10);
    turn.StartAnimation();
    Frame(600, 300);
    EXPECT_NEAR(Rotation(), 55, 1e-3f);
    turn.StopAnimation();
  }
}

TEST_F(MouseAnims, TrackerStaysWithinItsCircle) {
  TTrackMouseAnim tracker(node, TVec3(100, 100, 0), 8);
  tracker.StartAnimation();
  Frame(200, 100);
  EXPECT_FLOAT_EQ(Position().X(), 108);
  EXPECT_FLOAT_EQ(Position().Y(), 100);
  Frame(103, 104);
  EXPECT_FLOAT_EQ(Position().X(), 103);
  EXPECT_FLOAT_EQ(Position().Y(), 104);
  Frame(100, 0);
  EXPECT_FLOAT_EQ(Position().X(), 100);
  EXPECT_FLOAT_EQ(Position().Y(), 92);
}

namespace {

// A time animation that records what EvalT receives.
class RecordingTimeAnim : public TBaseTimeAnimation {
 public:
  RecordingTimeAnim(std::vector<std::string>* log, std::string name, float duration)
      : TBaseTimeAnimation(EScaleTimeAnim, duration, false, false, 1.0f, EEaseIn), log_(log), name_(std::move(name)) {}
  bool EvalT(float t, float prevT, float deltaMs) override {
    log_->push_back(name_ + " " + std::to_string(t) + " " + std::to_string(prevT) + " " + std::to_string(deltaMs));
    return false;
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

}  // namespace

TEST_F(MouseAnims, ProgressListenerHandsTheDragsProgressToTimeAnimations) {
  std::vector<std::string> log;
  RecordingTimeAnim first(&log, "a", 1000);
  RecordingTimeAnim second(&log, "b", 200);
  first.SetTimeElasped(100);  // T 0.1
  Position().SetVec(200, 200, 0);
  roots.UpdateTrees();
  TMouseDragOnLineAnim drag(node, TVec3(100, 200, 0), TVec3(500, 200, 0), true, false, 500);
  auto* listener = new TMouseDragProgressListener(&drag);
  listener->AddAnimation(&first);
  listener->AddAnimation(&second);

  drag.SetT(0.25f);
  listener->Run();
  EXPECT_EQ(first.TimeElasped(), 250);
  EXPECT_EQ(second.TimeElasped(), 50);
  // No ease and no maximum T: the drag's t as it is.
  EXPECT_EQ(log, (std::vector<std::string>{"a 0.250000 0.100000 150.000000", "b 0.250000 0.000000 50.000000"}));

  // A copy drives the same animations in the same order.
  std::unique_ptr<TBaseAnimationListener> copy = listener->Clone();
  log.clear();
  drag.SetT(0.5f);
  copy->Run();
  EXPECT_EQ(log, (std::vector<std::string>{"a 0.500000 0.250000 250.000000", "b 0.500000 0.250000 50.000000"}));
  EXPECT_EQ(first.TimeElasped(), 500);

  // As the drag's frame listener it applies the t of the previous frame: the engine
  // delivers the frame event before the drag's step.
  drag.AddOnFrameListener(listener);
  drag.StartAnimation();
  log.clear();
  Frame(300, 200);
  EXPECT_FLOAT_EQ(drag.T(), 0.5f);
  Frame(400, 200);
  EXPECT_FLOAT_EQ(drag.T(), 0.75f);
  EXPECT_EQ(log, (std::vector<std::string>{"a 0.500000 0.500000 0.000000", "b 0.500000 0.500000 0.000000",
                                           "a 0.500000 0.500000 0.000000", "b 0.500000 0.500000 0.000000"}));
  log.clear();
  Frame(400, 200);
  EXPECT_EQ(log, (std::vector<std::string>{"a 0.750000 0.500000 250.000000", "b 0.750000 0.500000 50.000000"}));
  drag.StopAnimation();
}

TEST_F(MouseAnims, ClonesKeepTheTargetAndStartTheirStateAnew) {
  THorizontalMouseDragAnim horizontal(node, true, true, 1, 2, 3);
  auto h = std::unique_ptr<THorizontalMouseDragAnim>(
      static_cast<THorizontalMouseDragAnim*>(horizontal.Clone().release()));
  EXPECT_EQ(h->m_sceneNode, node);
  EXPECT_EQ(h->AnimationType(), EHorizontalMouseDragAnim);
  EXPECT_TRUE(h->UseMousePosition());
  EXPECT_TRUE(h->UseEndPoints());
  EXPECT_EQ(h->LeftEndPoint(), 1);
  EXPECT_EQ(h->RightEndPoint(), 2);
  EXPECT_EQ(h->PositionOffset(), 3);

  TVerticalMouseDragAnim vertical(node, false, true, 4, 5, 6);
  auto v = std::unique_ptr<TVerticalMouseDragAnim>(static_cast<TVerticalMouseDragAnim*>(vertical.Clone().release()));
  EXPECT_EQ(v->m_sceneNode, node);
  EXPECT_EQ(v->AnimationType(), EVerticalMouseDragAnim);
  EXPECT_FALSE(v->UseMousePosition());
  EXPECT_EQ(v->TopEndPoint(), 4);
  EXPECT_EQ(v->DownEndPoint(), 5);
  EXPECT_EQ(v->PositionOffset(), 6);

  TMouseDragOnLineAnim line(node, TVec3(1, 2, 3), TVec3(4, 5, 6), false, true, 7);
  line.SetT(0.6f);
  auto l = std::unique_ptr<TMouseDragOnLineAnim>(static_cast<TMouseDragOnLineAnim*>(line.Clone().release()));
  EXPECT_EQ(l->m_sceneNode, node);
  EXPECT_TRUE(l->Min().Equals(TVec3(1, 2, 3), 1e-9f));
  EXPECT_TRUE(l->Max().Equals(TVec3(4, 5, 6), 1e-9f));
  EXPECT_FALSE(l->UseMouseXPos());
  EXPECT_TRUE(l->UseMouseYPos());
  EXPECT_EQ(l->MaxMouseDist(), 7);
  EXPECT_EQ(l->T(), 0) << "a copy's progress starts at 0";

  TMouseRotationFixedPositionAnim turn(node, TVec3(8, 9, 0), true, 11, true);
  turn.SetLimitRotation(true);
  turn.SetLowerBound(-12);
  turn.SetUpperBound(13);
  turn.m_clockwise = true;
  turn.m_FirstUpdate = false;
  turn.m_PrevFrameRotationDelta = 14;
  auto r = std::unique_ptr<TMouseRotationFixedPositionAnim>(
      static_cast<TMouseRotationFixedPositionAnim*>(turn.Clone().release()));
  EXPECT_EQ(r->m_sceneNode, node);
  EXPECT_TRUE(r->FixedPosition().Equals(TVec3(8, 9, 0), 1e-9f));
  EXPECT_TRUE(r->UseAbsoluteMousePosition());
  EXPECT_EQ(r->AbsoluteMousePositionRotationOffset(), 11);
  EXPECT_TRUE(r->UseRelativeFixedPosition());
  EXPECT_TRUE(r->LimitRotation());
  EXPECT_EQ(r->LowerBound(), -12);
  EXPECT_EQ(r->UpperBound(), 13);
  EXPECT_FALSE(r->Clockwise());
  EXPECT_TRUE(r->m_FirstUpdate);
  EXPECT_EQ(r->PrevFrameRotationDelta(), 0);

  TTrackMouseAnim tracker(node, TVec3(15, 16, 17), 18);
  auto t = std::unique_ptr<TTrackMouseAnim>(static_cast<TTrackMouseAnim*>(tracker.Clone().release()));
  EXPECT_EQ(t->m_sceneNode, node);
  EXPECT_TRUE(t->AnchorPosition().Equals(TVec3(15, 16, 17), 1e-9f));
  EXPECT_EQ(t->MaxDistance(), 18);

  for (const TBaseAnimation* copy : std::initializer_list<const TBaseAnimation*>{h.get(), v.get(), l.get(), r.get(),
                                                                                 t.get()}) {
    EXPECT_FALSE(copy->IsRunning());
  }
}

TEST_F(MouseAnims, StoredForms) {
  TempDir dir;
  SetContentRoot(dir.path());
  const auto encode = [&](const TBaseAnimation& animation) {
    int32_t handle = -1, size = 0, position = 0;
    OpenFichier(dir / "anim.bin", handle, size);
    EncodeAnim(animation, handle, position);
    CloseFichier(handle);
    return ReadWholeFile(dir / "anim.bin");
  };
  const auto f32 = [](float v) { return std::string(reinterpret_cast<const char*>(&v), 4); };

  TTrackMouseAnim tracker(node, TVec3(1.5f, -2, 3), 8);
  tracker.SetDisposeListenersOnDestroy(false);
  const std::string bytes = encode(tracker);
  EXPECT_EQ(bytes, std::string("\x22\x00", 2) + f32(1.5f) + f32(-2) + f32(3) + f32(8));
  ASSERT_EQ(bytes.size(), 18u);

  // The animation decoder does not rebuild the tracker; a reader that knows the kind reads
  // the rest of the record with Decode.
  int32_t handle = -1, size = 0, position = 0;
  OpenFichierRead(dir / "anim.bin", handle, size);
  EXPECT_THROW(DecodeAnim(handle, position), EAnimFormatError);
  EXPECT_EQ(position, 1);
  TTrackMouseAnim read(nullptr, TVec3(0, 0, 0), 0);
  read.Decode(handle, position);
  CloseFichier(handle);
  EXPECT_EQ(position, 18);
  EXPECT_FALSE(read.DisposeListenersOnDestroy());
  EXPECT_TRUE(read.AnchorPosition().Equals(TVec3(1.5f, -2, 3), 1e-9f));
  EXPECT_EQ(read.MaxDistance(), 8);
  EXPECT_EQ(read.GetSceneNode(), nullptr);

  // The others store the common head only.
  THorizontalMouseDragAnim horizontal(node, true, true, 1, 2, 3);
  TVerticalMouseDragAnim vertical(node, true, true, 1, 2, 3);
  TMouseDragOnLineAnim line(node, TVec3(1, 2, 3), TVec3(4, 5, 6), true, true, 7);
  TMouseRotationFixedPositionAnim turn(node, TVec3(8, 9, 0), true, 11, true);
  for (const TBaseAnimation* animation :
       std::initializer_list<const TBaseAnimation*>{&horizontal, &vertical, &line, &turn}) {
    EXPECT_EQ(encode(*animation), std::string({static_cast<char>(animation->AnimationType()), '\x01'}));
  }
  SetContentRoot("");
}
