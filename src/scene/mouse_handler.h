#pragma once
// Turns one mouse sample per frame into node mouse events. Each frame the game core
// hands it the input layer's sample (Update), clears the frame's flags (ResetEvents),
// walks the node trees top-most first (TBaseSceneNode::UpdateMouseEvents), where every
// node that takes part records in the handler which event it gets, and then fires the
// recorded events in a fixed order (ExecuteEvents).
#include <cstdint>

#include "platform/base_object.h"
#include "platform/input.h"
#include "platform/vectors.h"

class TBaseSceneNode;

class TMouseHandler : public TObject {
 public:
  // Takes the input layer's current sample, mapped from the configured resolution to
  // the design screen, and becomes the global MouseHandler.
  TMouseHandler();
  // Clears the global when it refers to this handler.
  ~TMouseHandler() override;
  TMouseHandler(const TMouseHandler&) = delete;
  TMouseHandler& operator=(const TMouseHandler&) = delete;

  // x and y in window pixels; mapped through the letter-box to the 1024 x 768 design
  // screen.
  void Update(int32_t x, int32_t y, bool left, bool middle, bool right, int32_t scroll);
  // Clears the already-processed and the execute flags; the targets stay.
  void ResetEvents();
  // Out, over, then the left, middle and right buttons' down, press, release,
  // release-outside and release-without-press, each on its target when flagged.
  void ExecuteEvents();
  int32_t GetCurrentMouseX() const { return m_NewMouseState.X; }
  int32_t GetCurrentMouseY() const { return m_NewMouseState.Y; }
  int32_t MouseX() const { return m_NewMouseState.X; }
  int32_t MouseY() const { return m_NewMouseState.Y; }
  // Drops every reference to the node (a node calls it when it is freed).
  void ForgetNode(const TBaseSceneNode* node);

  // Window pixels to design units on one axis: picture is the share of the window the
  // picture covers, target the window's size in pixels, design 1024 or 768.
  static int32_t MapToDesign(int32_t pixel, float picture, int32_t target, int32_t design);

  // Fields in their declared order.
  TMouse m_OldMouseState;
  TVec3 m_OldMousePos;
  TMouse m_NewMouseState;
  TVec3 m_NewMousePos;
  bool m_MouseLeftButtonDownAlreadyProccessed = false;
  bool m_MouseMiddleButtonDownAlreadyProccessed = false;
  bool m_MouseRightButtonDownAlreadyProccessed = false;
  bool m_MouseOverAlreadyProcessed = false;
  bool m_MouseLeftButtonReleasedAlreadyProcessed = false;
  bool m_MouseMiddleButtonReleasedAlreadyProcessed = false;
  bool m_MouseRightButtonReleasedAlreadyProcessed = false;
  bool m_ExecuteMouseOverEvent = false;
  bool m_ExecuteMouseOutEvent = false;
  bool m_ExecuteMouseLeftButtonDownEvent = false;
  bool m_ExecuteMouseLeftButtonPressEvent = false;
  bool m_ExecuteMouseLeftButtonReleaseEvent = false;
  bool m_ExecuteMouseLeftButtonReleaseOutsideEvent = false;
  bool m_ExecuteMouseLeftButotnReleaseWithoutPressEvent = false;
  bool m_ExecuteMouseMiddleButtonDownEvent = false;
  bool m_ExecuteMouseMiddleButtonPressEvent = false;
  bool m_ExecuteMouseMiddleButtonReleaseEvent = false;
  bool m_ExecuteMouseMiddleButtonReleaseOutsideEvent = false;
  bool m_ExecuteMouseMiddleButotnReleaseWithoutPressEvent = false;
  bool m_ExecuteMouseRightButtonDownEvent = false;
  bool m_ExecuteMouseRightButtonPressEvent = false;
  bool m_ExecuteMouseRightButtonReleaseEvent = false;
  bool m_ExecuteMouseRightButtonReleaseOutsideEvent = false;
  bool m_ExecuteMouseRightButotnReleaseWithoutPressEvent = false;
  TBaseSceneNode* m_CurrentMouseLeftButtonDownTarget = nullptr;  // none of the targets is owned
  TBaseSceneNode* m_CurrentMouseMiddleButtonDownTarget = nullptr;
  TBaseSceneNode* m_CurrentMouseRightButtonDownTarget = nullptr;
  TBaseSceneNode* m_CurrentMouseLeftButtonReleaseTarget = nullptr;
  TBaseSceneNode* m_CurrentMouseMiddleButtonReleaseTarget = nullptr;
  TBaseSceneNode* m_CurrentMouseRightButtonReleaseTarget = nullptr;
  TBaseSceneNode* m_CurrentMouseLeftButtonReleaseWithoutPressTarget = nullptr;
  TBaseSceneNode* m_CurrentMouseMiddleButtonReleaseWithoutPressTarget = nullptr;
  TBaseSceneNode* m_CurrentMouseRightButtonReleaseWithoutPressTarget = nullptr;
  TBaseSceneNode* m_CurrentMouseOverTarget = nullptr;
  TBaseSceneNode* m_CurrentMouseOutTarget = nullptr;
};

// The one mouse handler; null while none exists.
extern TMouseHandler* MouseHandler;
