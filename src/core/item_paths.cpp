/*
 * Turns an item's path data into a pose and moves the item along its path over time. NodePose
 * converts one node from file units to pose units, the linear or the Bezier function blends such
 * nodes, and StorePose rounds the colour bytes last, so the blending stays in floats. StepItemPath
 * runs the clock of the current step, writes the pose into the item and raises the path events
 * through callbacks. Those callbacks may run scripts that change the screen set, so the item is
 * looked up again after a callback before it is used further.
 */
#include "core/item_paths.h"

#include <cmath>

#include "core/screen_set.h"

// All zeros until InitFactorialArray has run.
double FactorialArray[kFactorialCount];

namespace {

constexpr float kPi = 3.14159265358979f;

// A node's pose before rounding: every output as a float.
struct TNodePose {
  // An array, so that both blending loops can treat the ten outputs alike; the enum below gives
  // the slot of each.
  float v[10];
};

// The order is free, but the number of names must match the size of v and the bound of both
// blending loops.
enum { PX, PY, PANGLE, PZX, PZY, PALPHA, PDARK, PRED, PGREEN, PBLUE };

// isAbsolute decides only whether position and angle are offset by the item's start values; zoom
// is scaled by the start zoom in both cases. With XStart 0.25, a relative node at x 512 gives 512
// / 1024 + 0.25 = 0.75, an absolute one 0.5.
TNodePose NodePose(const TItemCoreStuff& item, const TMoveStep& s) {
  TNodePose p{};
  if (s.isAbsolute) {
    p.v[PX] = s.x / 1024.0f;
    p.v[PY] = s.y / 768.0f;
    p.v[PANGLE] = kPi * s.angle / 180.0f;
  } else {
    p.v[PX] = s.x / 1024.0f + item.XStart;
    p.v[PY] = s.y / 768.0f + item.YStart;
    p.v[PANGLE] = kPi * (item.ANStart + s.angle) / 180.0f;
  }
  // Both factors are percentages, hence the 10000: a start zoom of 50 and a node zoom of 200 give
  // a scale of 1.0.
  p.v[PZX] = item.ZoomStartX * s.zoomx / 10000.0f;
  p.v[PZY] = item.ZoomStartY * s.zoomy / 10000.0f;
  p.v[PALPHA] = s.alpha / 100.0f;
  p.v[PDARK] = s.darkness;
  p.v[PRED] = s.red;
  p.v[PGREEN] = s.green;
  p.v[PBLUE] = s.blue;
  return p;
}

// After the last node a looping path goes on to node 0; any other path stays on its last node, so
// blending towards the "next" node there just holds the pose.
int32_t NextNode(const TItemMove& m, int32_t k) {
  if (k + 1 < static_cast<int32_t>(m.step.size())) return k + 1;
  return m.MoveLoop ? 0 : k;
}

// Round to the nearest integer, halves to the even neighbour, kept within a byte.
uint8_t RoundByte(float value) {
  float r = std::nearbyint(value);
  // Written as a negated test so that a NaN also becomes 0; converting a NaN or an out-of-range
  // float to a byte would be undefined.
  if (!(r >= 0.0f)) r = 0.0f;
  if (r > 255.0f) r = 255.0f;
  return static_cast<uint8_t>(r);
}

void StorePose(const TNodePose& p, TItemPose& pose) {
  pose.x = p.v[PX];
  pose.y = p.v[PY];
  pose.angle = p.v[PANGLE];
  pose.zoomx = p.v[PZX];
  pose.zoomy = p.v[PZY];
  pose.alpha = p.v[PALPHA];
  pose.darkness = RoundByte(p.v[PDARK]);
  pose.red = RoundByte(p.v[PRED]);
  pose.green = RoundByte(p.v[PGREEN]);
  pose.blue = RoundByte(p.v[PBLUE]);
}

// The path and step to interpolate; null when the path is empty or the step is not
// one of its nodes.
const TItemMove* PathOf(const TItemCoreStuff& item, int32_t move, int32_t step) {
  if (move < 0 || move >= static_cast<int32_t>(item.move.size())) return nullptr;
  const TItemMove& m = item.move[static_cast<size_t>(move)];
  if (m.step.empty() || step < 0 || step >= static_cast<int32_t>(m.step.size())) return nullptr;
  return &m;
}

bool ValidItem(int32_t item) { return item >= 0 && item < static_cast<int32_t>(CurrentScreenSet.item.size()); }

}  // namespace

void GetLinearPathCoord(const TItemCoreStuff& item, int32_t move, int32_t step, float frac, TItemPose& pose) {
  const TItemMove* m = PathOf(item, move, step);
  if (m == nullptr) return;
  const TNodePose a = NodePose(item, m->step[static_cast<size_t>(step)]);
  const TNodePose b = NodePose(item, m->step[static_cast<size_t>(NextNode(*m, step))]);
  TNodePose r{};
  // The angle is blended as a plain number, not along the shorter arc: halfway from 350 to 10
  // degrees is 180.
  for (int i = 0; i < 10; ++i) r.v[i] = (1.0f - frac) * a.v[i] + frac * b.v[i];
  StorePose(r, pose);
}

void GetBezierPathCoord(const TItemCoreStuff& item, int32_t move, int32_t step, float frac, TItemPose& pose) {
  const TItemMove* m = PathOf(item, move, step);
  if (m == nullptr) return;
  // Three steps make one cubic segment, which starts at a multiple of 3: steps 3, 4 and 5 all use
  // nodes 3 to 6, and node 6 also starts the next segment.
  const int32_t i0 = (step / 3) * 3;
  // Chaining NextNode keeps an incomplete last segment inside the path. With five nodes and step 4
  // the indexes are 3, 4, 4, 4, or 3, 4, 0, 1 when the path loops.
  const int32_t i1 = NextNode(*m, i0);
  const int32_t i2 = NextNode(*m, i1);
  const int32_t i3 = NextNode(*m, i2);
  const TNodePose p0 = NodePose(item, m->step[static_cast<size_t>(i0)]);
  const TNodePose p1 = NodePose(item, m->step[static_cast<size_t>(i1)]);
  const TNodePose p2 = NodePose(item, m->step[static_cast<size_t>(i2)]);
  const TNodePose p3 = NodePose(item, m->step[static_cast<size_t>(i3)]);
  // Each step covers a third of the curve parameter: step 4 at frac 0.5 gives 1/3 + 1/6 = 0.5.
  float u = frac / 3.0f;
  if (step % 3 == 1) u = 1.0f / 3.0f + frac / 3.0f;
  if (step % 3 == 2) u = 2.0f / 3.0f + frac / 3.0f;
  const float v = 1.0f - u;
  TNodePose r{};
  for (int i = 0; i < 10; ++i) {
    // The weights add up to 1; at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8. The curve passes through
    // p0 and p3 but is only drawn towards p1 and p2, so the end of a step is not always the
    // position of a node.
    r.v[i] = p3.v[i] * u * u * u + 3.0f * p2.v[i] * u * u * v + 3.0f * p1.v[i] * u * v * v + p0.v[i] * v * v * v;
  }
  if (r.v[PALPHA] > 1.0f) r.v[PALPHA] = 1.0f;
  if (r.v[PZX] < 0.0f) r.v[PZX] = 0.0f;
  if (r.v[PZY] < 0.0f) r.v[PZY] = 0.0f;
  StorePose(r, pose);
}

void GetItemPathCoord(const TItemCoreStuff& item, int32_t move, int32_t step, float frac, TItemPose& pose) {
  // The declared count and the real size are both tested, since the path is indexed below.
  if (move < 0 || move >= item.nbMoves || move >= static_cast<int32_t>(item.move.size())) {
    pose.x = item.XStart;
    pose.y = item.YStart;
    pose.angle = kPi * item.ANStart / 180.0f;
    pose.zoomx = item.ZoomStartX / 100.0f;
    pose.zoomy = item.ZoomStartY / 100.0f;
    pose.alpha = 1.0f;
    pose.darkness = 255;
    return;
  }
  if (item.move[static_cast<size_t>(move)].doBezier) {
    GetBezierPathCoord(item, move, step, frac, pose);
  } else {
    GetLinearPathCoord(item, move, step, frac, pose);
  }
}

void GetItemPathCoord(int32_t item, int32_t move, int32_t step, float frac, float& x, float& y, float& angle,
                      float& zoomx, float& zoomy, float& alpha, uint8_t& darkness, uint8_t& red, uint8_t& green,
                      uint8_t& blue) {
  if (!ValidItem(item)) return;
  // Filled with the caller's values first, so that outputs the path code does not set are copied
  // back unchanged.
  TItemPose pose{x, y, angle, zoomx, zoomy, alpha, darkness, red, green, blue};
  GetItemPathCoord(CurrentScreenSet.item[static_cast<size_t>(item)], move, step, frac, pose);
  x = pose.x;
  y = pose.y;
  angle = pose.angle;
  zoomx = pose.zoomx;
  zoomy = pose.zoomy;
  alpha = pose.alpha;
  darkness = pose.darkness;
  red = pose.red;
  green = pose.green;
  blue = pose.blue;
}

TItemPose CurrentPoseOf(const TItemCoreStuff& item) {
  return TItemPose{item.X, item.Y, item.Angle, item.SizeX, item.SizeY, item.Alpha,
                   item.Darkness, item.Red, item.Green, item.Blue};
}

void SetCurrentPose(TItemCoreStuff& item, const TItemPose& pose) {
  item.X = pose.x;
  item.Y = pose.y;
  item.Angle = pose.angle;
  item.SizeX = pose.zoomx;
  item.SizeY = pose.zoomy;
  item.Alpha = pose.alpha;
  item.Darkness = pose.darkness;
  item.Red = pose.red;
  item.Green = pose.green;
  item.Blue = pose.blue;
}

namespace {

// The item at that index, looked up again after every script event (a script may
// change the item's fields).
TItemCoreStuff* ItemAt(int32_t item) {
  return ValidItem(item) ? &CurrentScreenSet.item[static_cast<size_t>(item)] : nullptr;
}

std::string MoveName(const TItemCoreStuff& it, int32_t move) {
  if (move < 0 || move >= static_cast<int32_t>(it.move.size())) return {};
  return it.move[static_cast<size_t>(move)].key.key;
}

// Starts from the current pose for the same reason: a start pose has no tint, and the item keeps
// its own.
void PlacePose(TItemCoreStuff& it, int32_t move, int32_t step, float frac) {
  TItemPose pose = CurrentPoseOf(it);
  GetItemPathCoord(it, move, step, frac, pose);
  SetCurrentPose(it, pose);
}

}  // namespace

void PlayItemPathStart(int32_t item, const TItemPathEvents& events) {
  TItemCoreStuff* it = ItemAt(item);
  // The ONPATHSTART flag gates all three events: without it the node and frame events are not
  // raised here either, and MustPlayStartPathEvent stays set.
  if (it == nullptr || !it->handleEvent[EVT_ONPATHSTART] || !it->MustPlayStartPathEvent) return;
  if (events.OnPathStart) events.OnPathStart(item, MoveName(*it, it->currentMove));
  it = ItemAt(item);
  if (it == nullptr) return;
  if (it->handleEvent[EVT_ONPATHNODEREACH] && events.OnPathNodeReach) {
    // Path and step are read after the start handler, so a path it switched to is the one
    // reported.
    events.OnPathNodeReach(item, MoveName(*it, it->currentMove), it->currentStep);
    it = ItemAt(item);
    if (it == nullptr) return;
  }
  if (it->handleEvent[EVT_ONANIMATIONFRAME] && events.OnAnimationFrame) {
    std::string animation;
    if (it->currentAnimation >= 0 && it->currentAnimation < kMaxItemAnimations) {
      animation = it->animation[static_cast<size_t>(it->currentAnimation)].key.key;
    }
    events.OnAnimationFrame(item, animation, it->currentFrame);
    it = ItemAt(item);
    if (it == nullptr) return;
  }
  // Cleared after the handlers, so a value they give this flag does not last.
  it->MustPlayStartPathEvent = false;
}

void StepItemPath(int32_t item, float elapsedMs, const TItemPathEvents& events) {
  TItemCoreStuff* it = ItemAt(item);
  if (it == nullptr || it->MoveFinished) return;
  if (it->currentMove < 0 || it->currentMove >= it->nbMoves || it->currentMove >= static_cast<int32_t>(it->move.size())) {
    return;
  }
  const TItemMove* path = &it->move[static_cast<size_t>(it->currentMove)];
  const int32_t nbSteps = static_cast<int32_t>(path->step.size());
  if (it->currentStep < 0 || it->currentStep >= nbSteps) return;

  it->StepChrono += elapsedMs;
  float d = static_cast<float>(path->step[static_cast<size_t>(it->currentStep)].dt);
  // A step lasts at least 1 ms, which also keeps a dt of 0 out of the division.
  if (d < 1.0f) d = 1.0f;
  const float f = it->StepChrono / d;
  if (f < 1.0f) {
    PlacePose(*it, it->currentMove, it->currentStep, f);
    return;
  }
  // Placed at exactly 1.0, so a late frame does not carry the item past the end of the step.
  PlacePose(*it, it->currentMove, it->currentStep, 1.0f);
  it->currentStep += 1;
  if (it->currentStep >= nbSteps) {
    // Back on the last node, so that the end handler sees a valid step.
    it->currentStep -= 1;
    // Remembered to detect a handler that starts another path; the loop and finish handling below
    // is then skipped.
    const int32_t m = it->currentMove;
    if (it->handleEvent[EVT_ONPATHEND] && events.OnPathEnd) {
      // A copy, because the handler may change the path that holds the name.
      const std::string name = path->key.key;
      events.OnPathEnd(item, name);
      it = ItemAt(item);
      if (it == nullptr) return;
    }
    if (it->currentMove == m && m >= 0 && m < static_cast<int32_t>(it->move.size())) {
      if (it->move[static_cast<size_t>(m)].MoveLoop) {
        it->currentStep = 0;
        // Makes PlayItemPathStart raise the start events again for each round of the loop.
        it->MustPlayStartPathEvent = true;
        it->MoveFinished = false;
      } else {
        it->MoveFinished = true;
      }
    }
  }
  // Time beyond the step is dropped and at most one step ends per call: 210 ms on a 200 ms step
  // starts the next one at 0, not 10.
  it->StepChrono = 0.0f;
  if (it->handleEvent[EVT_ONPATHNODEREACH] && !it->MoveFinished && events.OnPathNodeReach) {
    events.OnPathNodeReach(item, MoveName(*it, it->currentMove), it->currentStep);
  }
}

void InitFactorialArray() {
  FactorialArray[0] = 1.0;
  for (int32_t n = 1; n < kFactorialCount; ++n) FactorialArray[n] = n * FactorialArray[n - 1];
}
