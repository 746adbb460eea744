/*
 * Keeps the mouse state of two consecutive frames in design units and delivers the events that
 * nodes recorded for the current one. Update shifts the new state into the old and maps pixels
 * through MapToDesign; nodes then write flags and targets straight into the handler's fields, and
 * ExecuteEvents fires them. The node walk must fall between ResetEvents and ExecuteEvents, or its
 * flags would be wiped before they fire. Node pointers are borrowed, so a node being freed has to
 * go through ForgetNode.
 */
#include "scene/mouse_handler.h"

#include <cmath>

#include "platform/render/renderer.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

TMouseHandler* MouseHandler = nullptr;

namespace {

// A float to int32, with values beyond the range held at its ends.
int32_t ToInt32(double v) {
  // These tests come before the cast because converting NaN or an out-of-range double to int32_t
  // is undefined in C++.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

}  // namespace

// Buttons and scroll keep their sampled values, so a button already held now is old state at the
// first Update and does not count as a press. Only X and Y are rescaled: pixel 960 at a configured
// width of 1920 gives 960 / 1920 * 1024 = 512. A configured size of zero or less gives 0 instead
// of a division by zero.
TMouseHandler::TMouseHandler() {
  TMouse sample;
  GetMouseInput(sample);
  m_NewMouseState = sample;
  // Before the first frame the window's picture is not known: the configured
  // resolution stands for it.
  m_NewMouseState.X = ConfiguredScreenWidth > 0
                          ? ToInt32(std::trunc(static_cast<double>(sample.X) / ConfiguredScreenWidth * 1024.0))
                          : 0;
  m_NewMouseState.Y = ConfiguredScreenHeight > 0
                          ? ToInt32(std::trunc(static_cast<double>(sample.Y) / ConfiguredScreenHeight * 768.0))
                          : 0;
  m_NewMousePos.SetVec(static_cast<float>(m_NewMouseState.X), static_cast<float>(m_NewMouseState.Y), 0);
  m_OldMousePos = m_NewMousePos;
  MouseHandler = this;
}

TMouseHandler::~TMouseHandler() {
  // The test keeps the destruction of an older handler from clearing the global after a newer one
  // has taken it.
  if (MouseHandler == this) MouseHandler = nullptr;
}

int32_t TMouseHandler::MapToDesign(int32_t pixel, float picture, int32_t target, int32_t design) {
  // Before the renderer knows its target the pixels are taken as design units.
  if (target <= 0) return pixel;
  const double x = pixel;
  const double w = target;
  // A share below 1 leaves an equal bar on both sides, and positions in a bar stick to the nearer
  // edge. With picture 0.75, target 1920 and design 1024 the bar is 240 pixels: x 200 gives 0, x
  // 1700 gives 1024, and x 600 gives (600 - 240) / 1440 * 1024 = 256. At picture 0 the two edge
  // tests catch every x, so the zero width is not divided by.
  if (picture < 1.0f) {
    const double m = (1.0 - picture) / 2.0 * w;
    if (x <= m) return 0;
    if (x >= w - m) return design;
    return ToInt32(std::nearbyint((x - m) / (w - 2 * m) * design));
  }
  // Nothing is clamped here: with a full picture, a pixel outside the window maps outside 0 to
  // design.
  return ToInt32(std::nearbyint(x / w * design));
}

void TMouseHandler::Update(int32_t x, int32_t y, bool left, bool middle, bool right, int32_t scroll) {
  // The shift must precede the new values; nodes compare both states to find presses, releases and
  // drag distance.
  m_OldMouseState = m_NewMouseState;
  m_OldMousePos = m_NewMousePos;
  m_NewMouseState.X = MapToDesign(x, PictureWidth, TargetWidth, 1024);
  m_NewMouseState.Y = MapToDesign(y, PictureHeight, TargetHeight, 768);
  m_NewMouseState.Left = left;
  m_NewMouseState.Right = right;
  m_NewMouseState.Middle = middle;
  m_NewMouseState.Scroll = scroll;
  m_NewMousePos.SetVec(static_cast<float>(m_NewMouseState.X), static_cast<float>(m_NewMouseState.Y), 0);

  // A node that is hidden, inactive, detached or barred from mouse events may not reach its own
  // out test in the node walk, so its out is queued here. Emptying the over slot also lets another
  // node take it this frame without overwriting the waiting out target.
  TBaseSceneNode* over = m_CurrentMouseOverTarget;
  if (over != nullptr && (!over->IsGloballyVisible() || !over->GetIsExecutingMouseEvents() ||
                          !over->Transform()->Active() || !over->IsAttachedToRoot())) {
    m_CurrentMouseOutTarget = over;
    m_ExecuteMouseOutEvent = true;
    m_CurrentMouseOverTarget = nullptr;
  }
}

void TMouseHandler::ResetEvents() {
  // Down targets have to survive from the frame of the press to that of the release, so only flags
  // are cleared. A release target left from an earlier frame cannot fire while its flag is false.
  m_MouseLeftButtonDownAlreadyProccessed = false;
  m_MouseMiddleButtonDownAlreadyProccessed = false;
  m_MouseRightButtonDownAlreadyProccessed = false;
  m_MouseOverAlreadyProcessed = false;
  m_MouseLeftButtonReleasedAlreadyProcessed = false;
  m_MouseMiddleButtonReleasedAlreadyProcessed = false;
  m_MouseRightButtonReleasedAlreadyProcessed = false;
  m_ExecuteMouseOverEvent = false;
  m_ExecuteMouseOutEvent = false;
  m_ExecuteMouseLeftButtonDownEvent = false;
  m_ExecuteMouseLeftButtonPressEvent = false;
  m_ExecuteMouseLeftButtonReleaseEvent = false;
  m_ExecuteMouseLeftButtonReleaseOutsideEvent = false;
  m_ExecuteMouseLeftButotnReleaseWithoutPressEvent = false;
  m_ExecuteMouseMiddleButtonDownEvent = false;
  m_ExecuteMouseMiddleButtonPressEvent = false;
  m_ExecuteMouseMiddleButtonReleaseEvent = false;
  m_ExecuteMouseMiddleButtonReleaseOutsideEvent = false;
  m_ExecuteMouseMiddleButotnReleaseWithoutPressEvent = false;
  m_ExecuteMouseRightButtonDownEvent = false;
  m_ExecuteMouseRightButtonPressEvent = false;
  m_ExecuteMouseRightButtonReleaseEvent = false;
  m_ExecuteMouseRightButtonReleaseOutsideEvent = false;
  m_ExecuteMouseRightButotnReleaseWithoutPressEvent = false;
}

void TMouseHandler::ExecuteEvents() {
  // Targets are read again before every call: a callback may free a node, which drops
  // every reference the handler holds to it.
  // The out target is set only together with its flag and cleared once fired, so a
  // target still waiting here gets its out even when ResetEvents ran in between: the
  // over target that Update found hidden or detached is named before ResetEvents, and
  // its out would otherwise be lost.
  if (m_CurrentMouseOutTarget != nullptr) {
    TBaseSceneNode* target = m_CurrentMouseOutTarget;
    // Emptied before the call, so the same out does not fire again next frame.
    m_CurrentMouseOutTarget = nullptr;
    target->OnMouseOut(target);
  }
  if (m_CurrentMouseOverTarget != nullptr && m_ExecuteMouseOverEvent) {
    m_CurrentMouseOverTarget->OnMouseOver(m_CurrentMouseOverTarget);
  }
  struct Button {
    // References into the handler, not copies: when a callback frees a node, ForgetNode nulls the
    // slot and the next use through this struct sees the null.
    bool& down;
    bool& press;
    bool& release;
    bool& releaseOutside;
    bool& releaseWithoutPress;
    TBaseSceneNode*& downTarget;
    TBaseSceneNode*& releaseTarget;
    TBaseSceneNode*& releaseWithoutPressTarget;
    void (TBaseSceneNode::*onDown)(TObject*);
    void (TBaseSceneNode::*onPress)(TObject*);
    void (TBaseSceneNode::*onRelease)(TObject*);
    void (TBaseSceneNode::*onReleaseOutside)(TObject*);
    void (TBaseSceneNode::*onReleaseWithoutPress)(TObject*);
  };
  Button buttons[3] = {
      {m_ExecuteMouseLeftButtonDownEvent, m_ExecuteMouseLeftButtonPressEvent, m_ExecuteMouseLeftButtonReleaseEvent,
       m_ExecuteMouseLeftButtonReleaseOutsideEvent, m_ExecuteMouseLeftButotnReleaseWithoutPressEvent,
       m_CurrentMouseLeftButtonDownTarget, m_CurrentMouseLeftButtonReleaseTarget,
       m_CurrentMouseLeftButtonReleaseWithoutPressTarget, &TBaseSceneNode::OnMouseLeftButtonDown,
       &TBaseSceneNode::OnMouseLeftButtonPress, &TBaseSceneNode::OnMouseLeftButtonRelease,
       &TBaseSceneNode::OnMouseLeftButtonReleaseOutside, &TBaseSceneNode::OnMouseLeftButtonReleaseWithoutPress},
      {m_ExecuteMouseMiddleButtonDownEvent, m_ExecuteMouseMiddleButtonPressEvent,
       m_ExecuteMouseMiddleButtonReleaseEvent, m_ExecuteMouseMiddleButtonReleaseOutsideEvent,
       m_ExecuteMouseMiddleButotnReleaseWithoutPressEvent, m_CurrentMouseMiddleButtonDownTarget,
       m_CurrentMouseMiddleButtonReleaseTarget, m_CurrentMouseMiddleButtonReleaseWithoutPressTarget,
       &TBaseSceneNode::OnMouseMiddleButtonDown, &TBaseSceneNode::OnMouseMiddleButtonPress,
       &TBaseSceneNode::OnMouseMiddleButtonRelease, &TBaseSceneNode::OnMouseMiddleButtonReleaseOutside,
       &TBaseSceneNode::OnMouseMiddleButtonReleaseWithoutPress},
      {m_ExecuteMouseRightButtonDownEvent, m_ExecuteMouseRightButtonPressEvent, m_ExecuteMouseRightButtonReleaseEvent,
       m_ExecuteMouseRightButtonReleaseOutsideEvent, m_ExecuteMouseRightButotnReleaseWithoutPressEvent,
       m_CurrentMouseRightButtonDownTarget, m_CurrentMouseRightButtonReleaseTarget,
       m_CurrentMouseRightButtonReleaseWithoutPressTarget, &TBaseSceneNode::OnMouseRightButtonDown,
       &TBaseSceneNode::OnMouseRightButtonPress, &TBaseSceneNode::OnMouseRightButtonRelease,
       &TBaseSceneNode::OnMouseRightButtonReleaseOutside, &TBaseSceneNode::OnMouseRightButtonReleaseWithoutPress},
  };
  auto fire = [](TBaseSceneNode* target, bool flag, void (TBaseSceneNode::*event)(TObject*)) {
    if (target != nullptr && flag) (target->*event)(target);
  };
  // On the frame of a press both down and press are flagged, and down fires first; while the
  // button stays held only down repeats.
  for (Button& b : buttons) {
    fire(b.downTarget, b.down, b.onDown);
    fire(b.downTarget, b.press, b.onPress);
    fire(b.releaseTarget, b.release, b.onRelease);
    fire(b.releaseTarget, b.releaseOutside, b.onReleaseOutside);
    fire(b.releaseWithoutPressTarget, b.releaseWithoutPress, b.onReleaseWithoutPress);
  }
}

// Compares addresses without touching the node, so it can run from the node's destructor. Flags
// stay set, since ExecuteEvents skips a null target. A new target field has to join this list, or
// it could dangle after its node is freed.
void TMouseHandler::ForgetNode(const TBaseSceneNode* node) {
  for (TBaseSceneNode** ref :
       {&m_CurrentMouseLeftButtonDownTarget, &m_CurrentMouseMiddleButtonDownTarget, &m_CurrentMouseRightButtonDownTarget,
        &m_CurrentMouseLeftButtonReleaseTarget, &m_CurrentMouseMiddleButtonReleaseTarget,
        &m_CurrentMouseRightButtonReleaseTarget, &m_CurrentMouseLeftButtonReleaseWithoutPressTarget,
        &m_CurrentMouseMiddleButtonReleaseWithoutPressTarget, &m_CurrentMouseRightButtonReleaseWithoutPressTarget,
        &m_CurrentMouseOverTarget, &m_CurrentMouseOutTarget}) {
    if (*ref == node) *ref = nullptr;
  }
}
